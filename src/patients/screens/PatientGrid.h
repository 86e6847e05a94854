#pragma once

#include "patients/PatientSelection.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QHash>
#include <QTableView>

namespace tesmarin {

// The patient grid's rows as a table model: 11 columns with the grid's
// titles; an empty list still has one blank row. Column 1 carries the print
// mark as a check state, so the view draws it as a check box.
class PatientGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit PatientGridModel(QObject* parent = nullptr);

    void setRows(PatientRows rows);
    PatientRows& rows() { return m_rows; }
    const PatientRows& rows() const { return m_rows; }
    // The patient of a grid row; nullptr for the blank row.
    const PatientRow* patientAt(int row) const;
    // The row of the patient with the stored chart number; -1 when none.
    int rowOfChartNo(const QString& chartNo) const;
    // The cell text of the grid ("*" for a mark); empty outside the rows.
    QString cellText(int row, int column) const;

    void setMarked(int row, bool marked);
    void setAllMarked(bool marked);
    // Tells the views that the mark of a row changed in rows().
    void markChanged(int row);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    PatientRows m_rows;
};

// The grid view of the patient list: fixed 20-pixel rows, the widths and
// hidden columns of the grid, and the mouse wheel scrolling one row per
// notch instead of three.
class PatientGridView : public QTableView {
    Q_OBJECT
public:
    explicit PatientGridView(QWidget* parent = nullptr);
    // Applies the widths and hidden columns (after the model is set).
    void applyLayout();
    // Widens the chart-number column to the longest number of the rows, so
    // that no number is cut; it never gets narrower than its 80 pixels.
    void fitChartNumberColumn();
    // The width that shows every visible column and the scroll bar.
    int widthForColumns() const;

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    int m_wheelRemainder = 0;
    // The advances of the chart numbers measured so far in the font they
    // were measured in: the list is rebuilt on every search, mostly with
    // numbers it has shown before.
    QHash<QString, int> m_chartNumberAdvances;
    QFont m_chartNumberFont;
};

} // namespace tesmarin
