#pragma once

#include "receipts/SimulationList.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tesmarin {

class SharedAccess;

// The fee-replacement simulation list of one month (SimulationListWindow and its
// 2024 and 2026 revisions, one class with the revision as a parameter):
// totals, the target receipts with their replacement, sort, filter, marks,
// row actions, CSV output and printing.
class SimulationListWindow : public QDialog {
    Q_OBJECT
public:
    // revision: 1 (2022), 2 (2024), 3 (2026).
    SimulationListWindow(SharedAccess& access, int revision, QWidget* parent = nullptr);

    // Shows the month "yyyymm" modally.
    void run(const QString& month);
    // The set-up of run without the modal loop.
    void prepare(const QString& month);
    // Sets the disease filter (0 all, 1 to 3) and the add-on box, as a
    // screen that opens the list for a month it has summarised asks.
    void setConditions(int filter, bool dataAddOn);
    // Rebuilds the grid with the current sort, filter and add-on box.
    void loadData();
    void saveCsv();
    void printList();
    // The row actions on a grid row.
    void openReceiptDetail(int row);
    void openPatientReceipts(int row);
    void openPlanOfRow(int row);

    const SimulationList& list() const { return m_list; }
    QTableWidget& grid() const { return *m_grid; }
    SimulationSort sortOrder() const { return m_sort; }

private:
    void headerClicked(int column);
    void cellClicked(int row, int column);
    void selectAll();
    int firstMarkedRow() const;

    SharedAccess& m_access;
    int m_revision;
    int m_dpi;
    SimulationList m_list;
    SimulationSort m_sort = SimulationSort::ChartAscending;
    int m_filter = 0;
    bool bFirst = false;
    bool m_allMarked = false;
    QLabel* m_monthLabel;
    QLineEdit* m_totalReceipts;
    QLineEdit* m_alreadyBilled;
    QLineEdit* m_totalPoints;
    QLineEdit* m_alreadyBilledDetail;
    QLineEdit* m_targetCount;
    QLineEdit* m_difference;
    QLineEdit* m_positiveDifference;
    QCheckBox* m_dataAddOn;
    QButtonGroup* m_filterGroup;
    QPushButton* m_selectAll;
    QTableWidget* m_grid;
};

// The window caption of a revision's list.
QString simulationListCaption(int revision);

} // namespace tesmarin
