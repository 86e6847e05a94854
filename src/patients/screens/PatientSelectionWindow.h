#pragma once

#include "patients/PatientImport.h"
#include "patients/PatientSelection.h"
#include "print/screens/PrintJob.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tesmarin {

class PatientGridModel;
class PatientGridView;
class SharedAccess;

// Opens the plan editor of a revision (1 = 2022, 2 = 2024, 3 = 2026) for a
// patient and returns when it closes.
using PlanEditorOpener =
    std::function<void(QWidget* parent, SharedAccess& access, int revision, const PlanEditorCall& call)>;

// What the patient selection needs from the rest of the program.
struct PatientScreenServices {
    // Set by the program once the plan editors exist; while it is unset,
    // double-clicking a patient or a plan opens nothing.
    PlanEditorOpener openPlanEditor;
    // Where sheets and lists are printed (the default printer when empty).
    PrintOutput printOutput;
};

// "患者選択": the patient selection screen.
class PatientSelectionWindow : public QDialog {
    Q_OBJECT
public:
    PatientSelectionWindow(SharedAccess& access, PatientScreenServices services = {},
                           QWidget* parent = nullptr);
    ~PatientSelectionWindow() override;

    // Shows the screen modally; returns true.
    static bool run(QWidget* parent, SharedAccess& access, PatientScreenServices services = {});

    void prepare();
    // Rebuilds the patient grid with a search kind; the search text is read
    // from the search box (the text argument is not used).
    void fillList(int kind, const QString& text = QString());
    // Rebuilds the plan grid for one patient.
    void fillPlanList(const QString& chartNo);
    void clearList();
    void clearPlanList();
    // Fills the patient table from a receipt file as long work beside the
    // window (progress panel, キャンセル), showing the count of receipts read
    // as it goes; tells the user what went wrong, or how far a cancelled
    // import got.
    PatientImportResult importPatientFile(const QString& file);

    // The buttons and other controls.
    void searchPatients(); // "検索"
    void changeSearchKind(int index);
    void togglePlannedOnly(); // "計画書登録済のみ"
    void onPatientClicked(int row, int column);
    void onPatientDoubleClicked(int row);
    void onPlanDoubleClicked(int row);
    void onDeletePlanClicked();           // "計画削除"
    void toggleSelectAll();               // "全て選択" / "全て解除"
    void printMarkedSheets();             // "一括印刷"
    void onPatientListPrintClicked();     // "患者一覧印刷"
    void registerNewPatient();            // "新規"
    void editSelectedPatient();           // "患者削除・変更"
    void importPatientsFromReceiptFile(); // "レセ電データ選択"

    void deleteSelectedPlan();
    void deletePatient(const QString& chartNo);
    bool changeChartNumber(const QString& oldNo, const QString& newNo);

    PatientGridModel& patientModel() { return *m_model; }
    PatientGridView& patientGrid() { return *m_grid; }
    QTableWidget& planGrid() { return *m_planGrid; }
    const PlanListing& planListing() const { return m_plans; }
    QString selectedChartNo() const { return m_selectedChartNo; }
    // The count box.
    QString countText() const;

protected:
    // Every way of closing ends here: the match mode goes to PARAM/KNSK.
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void currentPatientChanged(int row);
    void openEditor(const PlanEditorCall& call, const QString& chartNoAfter);
    // Rebuilds the patient grid for a request, kept for the return from the
    // editor.
    void showPatientList(const PatientListRequest& request);
    // After the editor closed: the list it was opened from with the
    // patient's row current and shown, and the patient's plans.
    void showPatientAfterEditing(const QString& chartNo);
    // Makes the patient's row of the list current, shown and its plans
    // listed; false when the list does not hold the patient.
    bool selectPatient(const QString& chartNo);
    int selectedPlanRow() const;
    int selectedPatientRow() const;
    void setCount(int count);
    // False, after saying so, when printing would go straight to a printer
    // and none is installed.
    bool printerReady() const;
    // The rows "一括印刷" would print this run that are not wholly in the
    // visible part of the list.
    int bulkPrintRowsOutsideView() const;
    // The walk of "一括印刷" to PDF files or the printer, on a worker thread;
    // the marks of the sheets printed are cleared on the list afterwards.
    BulkPrintOutcome
    bulkPrintBesideTheWindow(const std::function<bool(const PatientRow&, const PrintOutput&)>& printSheet,
                             bool pdf);
    // Runs a dialog of the patient buttons, then rebuilds the list (kind 0)
    // however it ended, also when a database error escaped it.
    void rebuildAfterDialog(const std::function<void()>& dialog);

    SharedAccess& m_access;
    PatientScreenServices m_services;
    PatientGridModel* m_model = nullptr;
    PatientGridView* m_grid = nullptr;
    QTableWidget* m_planGrid = nullptr;
    QComboBox* m_searchKind = nullptr;
    QComboBox* m_matchMode = nullptr;
    QLineEdit* m_searchBox = nullptr;
    QLineEdit* m_countBox = nullptr;
    QLineEdit* m_fileNameBox = nullptr;
    QCheckBox* m_plannedOnly = nullptr;
    QCheckBox* m_pdf = nullptr;
    QPushButton* m_search = nullptr;
    QPushButton* m_selectAll = nullptr;
    PlanListing m_plans;
    PatientListRequest m_listRequest;
    QString m_selectedChartNo;
    bool m_firstClickAfterRebuild = true;
};

} // namespace tesmarin
