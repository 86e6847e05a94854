#pragma once

// A plan screen that opens one plan of one patient, saves it and prints it:
// the first sheet of the 2022 editor (Plan2022Editor) and the 2024/2026 editor
// (PlanEditor). It keeps what the screen was opened with and the plan being
// edited, and runs the steps of opening and "前回DO" both editors share.

#include "core/Result.h"
#include "plan/screens/PlanWidgets.h"
#include "plan/screens/shared/PlanScreen.h"
#include "print/screens/PrintJob.h"

class QLabel;

namespace tesmarin {

class PlanEditingScreen : public PlanScreen {
    Q_OBJECT
public:
    // Opens the screen modally for the chart number and returns when it
    // closes. openKind 1: a new plan (kdate empty, the disease disease
    // ticked); 2: the stored plan of kdate. count: its count.
    bool editPlan(const QString& patientNo, const QString& kdate, int count, int disease, int openKind);
    // The set-up of editPlan without the modal loop: stores the arguments and
    // fills the screen (tests and the command line show it themselves).
    void openPlan(const QString& patientNo, const QString& kdate, int count, int disease, int openKind);

    void addDoctorName(const QString& name, int kind);
    // Saves the plan on screen; sets m_saveFailed when the save was refused or
    // failed.
    virtual void savePlan() = 0;
    // A new plan on screen: its count label and the remembered doctor.
    virtual void showNewPlan() = 0;

    int count() const { return m_count; }
    const StoredPlan& workingPlan() const { return m_plan; }
    // Where printing goes besides PDF files (tests print into a file).
    void setPrintOutput(const PrintOutput& output) { m_printOutput = output; }

protected:
    PlanEditingScreen(ClinicStores& access, QWidget* parent, TypedListText typedLists);

    // Fills the screen for the arguments openPlan stored.
    virtual void showOpenedPlan() = 0;
    // Today as the creation date.
    virtual void showToday();

    // The creation date: CreationDate as shown (era), CreationDateStored as
    // stored (carried: no control shows it).
    void showCreationDate(const QDate& date);
    // The creation date of a stored plan: CreationDateStored as stored, CreationDate in era
    // form when shown is true and the date converts, else empty.
    void showStoredCreationDate(const QString& kdate, bool shown);
    // "記入日": the date chosen in the calendar, when one was chosen.
    void chooseCreationDate();
    // "前回DO": empties the measured values for the next plan.
    void clearMeasuredValues();
    // True when saving under the date in CreationDateStored replaces no other plan of the
    // patient than the one shown (storedKDate), or the user agrees to it.
    bool replacingAgreed(const QString& patientNo, const QString& storedKDate);
    // Tells the user that the save failed and why; what was typed stays.
    static void reportSaveFailure(const Result& saved);
    // The plan saved under the chart number and the date in CreationDateStored, read
    // back for printing; false when there is none.
    bool readBackSaved(const QString& patientNo, StoredPlan& saved);
    // The print output given, with dialogs over this screen and the question
    // about texts that do not fit.
    PrintOutput printOutputOver(PrintOutput output);

    // The plan of the opening: a new plan (m_openKind 1) gets the disease of
    // the opening ticked and is shown by showNewPlan(); a stored one is read
    // into m_plan and shown by showStoredPlan(), and when there is none the
    // screen stays as it is with m_plan empty.
    void showPlanOfOpening();
    virtual void showStoredPlan() = 0;
    // "前回DO": the measured values emptied, today's date, the next count;
    // from here on the screen holds the next plan, which has no row yet.
    void prepareNextPlan();
    bool readBack(StoredPlan& saved) { return readBackSaved(m_patientNo, saved); }
    // Before printing: saves (savePlan) and reads the saved plan back; false
    // when the save did not happen or the plan cannot be read.
    bool saveAndReadBack(StoredPlan& saved);
    PrintOutput printOutput() { return printOutputOver(m_printOutput); }

    // What the screen was opened with.
    QString m_patientNo;
    QString m_kdate;
    int m_openKind = 1;
    int m_openingDisease = 0;
    int m_count = 0;
    // The last save was refused or failed.
    bool m_saveFailed = false;
    // The plan being edited.
    StoredPlan m_plan;
    // The creation date of the stored row the screen shows; empty for a plan
    // that has no row yet (a new plan, "前回DO").
    QString m_storedKDate;
    // The memos whose columns hold a limited number of characters.
    QList<LimitedText> m_limitedTexts;
    PrintOutput m_printOutput;
    // The count label ("新規", "初回", "継続 n 回目").
    QLabel* m_planStateLabel = nullptr;

private:
    // A new plan: the disease of the opening (m_openingDisease 1-3) ticked.
    void tickOpeningDisease();
    // The stored plan of the opening into m_plan; false, with m_plan
    // empty, when there is none.
    bool readOpenedPlan();
};

} // namespace tesmarin
