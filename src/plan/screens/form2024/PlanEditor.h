#pragma once

#include "plan/screens/shared/PlanEditingScreen.h"
#include "plan/screens/shared/PlanPrinting.h"

class QStackedWidget;

namespace tesmarin {

// The form revision an editor writes.
enum class PlanForm {
    Form2024, // Plan2024Editor
    Form2026, // Plan2026Editor
};

// The plan editor of the 2024 and 2026 forms ("生活習慣病療養計画書入力"): one
// treatment plan of one patient, on two pages, saved as one row of the plan
// table and printed with the sheet of the configured revision. The two
// revisions share this screen; they differ in the order and captions of the
// goal texts, three boxes shown only on the 2024 form, the place of the
// print-size choice and the printing they allow.
//
// Every control carries its name as objectName (PlanField::CreationDate, PlanField::DietBox).
// Which control holds which column is declared in PlanRecordBuilder's
// section tables (and the shared ones of PlanColumns); the save and fill
// rules live there, in PlanSaver and in PlanRules; this class keeps the
// operations and wires the controls.
class PlanEditor : public PlanEditingScreen {
    Q_OBJECT
public:
    PlanEditor(PlanForm form, ClinicStores& access, QWidget* parent = nullptr);
    ~PlanEditor() override;

    // ask/openPlan take a count of 0 as 1.

    PlanForm form() const { return m_form; }

    // Operations, in the order in which they run.
    void showOpening();
    void resetScreen();
    void showNewPlan() override;
    void showFirstPage();
    void showPatientPage();
    void showSecondPage();
    void startNextPlan();
    // Saves the plan on screen; sets m_saveFailed when the save was refused or failed.
    void savePlan() override;
    void writeFirstPage();
    void writeSecondPage();
    void showDoctorChoice();

    // Handlers of the controls.
    void onPrintClicked();         // 印刷
    void onCloseClicked();         // 閉じる(&C)
    void onCreationDateClicked();  // 記入日
    void onCopyPreviousClicked();  // 前回DO
    void onTurnPageClicked();      // →次へ / ←前へ
    void onCountClicked();         // 継続回数変更
    void onDoctorNamesClicked();   // 医師氏名
    void onWeightFromBmiClicked(); // BMから体重算出
    void onGoalPhrasesClicked();   // 目標
    void onPlanPhrasesClicked();   // 計画
    void onStatusPhrasesClicked(); // 状況
    void onActionPhrasesClicked(); // 行動
    void onAgeDoubleClicked();

    // State.
    bool saveRefused() const { return m_saveFailed; }
    const PatientRecord& patient() const { return m_patient; }

    // The PDF file of the last print job that wrote one.
    const QString& lastPdfPath() const { return m_lastPdfPath; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void onLeave(PlanField field) override;
    void revealControl(QWidget* control) override;
    void showOpenedPlan() override;
    // The first page's sections, then the second page's.
    void showStoredPlan() override;
    void showToday() override;

private:
    // Building the screen (PlanEditorLayout.cpp).
    void buildScreen();
    QWidget* buildTopBar();
    QWidget* buildPatientPanel();
    QWidget* buildDatePanel();
    QWidget* buildPage1();
    QWidget* buildPage2();
    QWidget* buildGoalTexts();
    QWidget* buildDiet();
    QWidget* buildExercise();
    QWidget* buildSmokingAndOther();
    QWidget* buildBloodTests();
    QWidget* buildOtherTests();
    QWidget* buildDoctor();
    void wireRules();

    // Rules while typing.
    void currentBmi();
    void goalWeightLeft();
    void doctorChosen(const QString& text);
    void diseaseTicked(PlanField ticked);

    // Pieces of the operations.
    void fillPatientPanel();
    bool checksPass();
    void openTemplates(const QString& kind, QPlainTextEdit* target);
    // Saves, reads the plan back and prints it on the sheets named; tells
    // the user where the PDF went.
    void saveAndPrint(PrintedSheets sheets);
    PlanPrintOptions printOptions() const;
    void reportPrintFailure(const QString& error);
    // After printing: no printer, a failed PDF, or where the PDF went.
    void reportPrintResult(const PlanPrintResult& result);
    // False, with the box named, when a text is longer than its column.
    bool textsFit();
    // False when the save would replace another plan of the same date and
    // the user does not want that.
    bool replacingAgreed();

    PlanForm m_form;
    QString m_lastPdfPath;

    QStackedWidget* m_pages = nullptr;
    QLabel* m_ageLabel = nullptr;
    QLabel* m_bmiLabel = nullptr;
};

// The 2026 editor (Data/VERSION 3).
class Plan2026Editor : public PlanEditor {
    Q_OBJECT
public:
    explicit Plan2026Editor(ClinicStores& access, QWidget* parent = nullptr)
        : PlanEditor(PlanForm::Form2026, access, parent) {}
};

// The 2024 editor (Data/VERSION 2).
class Plan2024Editor : public PlanEditor {
    Q_OBJECT
public:
    explicit Plan2024Editor(ClinicStores& access, QWidget* parent = nullptr)
        : PlanEditor(PlanForm::Form2024, access, parent) {}
};

} // namespace tesmarin
