#pragma once

#include "db/ClinicRecords.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QTableWidget;

namespace tesmarin {

class SharedAccess;

// The longitudinal view of one patient's target receipts over the imported
// months, computed as the simulation list does.
class PatientReceiptsWindow : public QDialog {
    Q_OBJECT
public:
    explicit PatientReceiptsWindow(SharedAccess& access, QWidget* parent = nullptr);

    void run(const QString& patientNo, int dpi);
    // The set-up of run without the modal loop.
    void prepare(const QString& patientNo, int dpi);
    // Fills the grid and the label (also when the add-on box changes).
    void loadData();

    QTableWidget& grid() const { return *m_grid; }
    QString summaryText() const;

private:
    void cellClicked(int row, int column);

    SharedAccess& m_access;
    QString m_patientNo;
    int m_dpi = 96;
    TargetReceiptRecords m_receipts;
    QLabel* m_label;
    QCheckBox* m_dataAddOn;
    QTableWidget* m_grid;
};

} // namespace tesmarin
