/*
 * Edits one lifestyle-disease care plan of the 2022 form for a patient, using helpers of
 * PlanEditingScreen such as edit, combo, check and the tick rules. buildScreen lays out the
 * patient, diseases, tests, blood tests, goals and doctor. Each opening runs resetScreen, which
 * clears the controls and per-plan state, and then showPlanOfOpening fills them. writeFirstSheet
 * copies the screen into m_plan and gathers the names to remember. savePlan validates, stores the
 * plan, and remembers those names only after a successful save. Closing, the second sheet and
 * printing all write or save the plan first.
 */
#include "plan/screens/form2022/Plan2022Editor.h"

#include "core/AppSettings.h"
#include "core/Clock.h"
#include "core/DateHelpers.h"
#include "core/Messenger.h"
#include "core/Settings.h"
#include "db/ClinicStores.h"
#include "plan/form2022/Plan2022Record.h"
#include "plan/model/PlanRevision.h"
#include "plan/screens/PlanWidgets.h"
#include "plan/screens/dialogs/DatePickerDialog.h"
#include "plan/screens/form2022/Plan2022Layout.h"
#include "plan/screens/form2022/Plan2022SecondSheet.h"
#include "plan/screens/phrases/PhraseDialog2022.h"
#include "plan/screens/shared/PlanLayout.h"
#include "plan/screens/shared/PlanPrinting.h"
#include "plan/shared/PlanRules.h"
#include "plan/shared/PlanSaver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tesmarin {

namespace {

QLabel* text(QWidget* parent, const QString& caption) {
    // Captions are plain labels owned by parent.
    return new QLabel(caption, parent);
}

} // namespace

Plan2022Editor::Plan2022Editor(ClinicStores& access, QWidget* parent)
    : PlanEditingScreen(access, parent, TypedListText::QtDefault) {
    setObjectName(QStringLiteral("Plan2022Editor"));
    setWindowTitle(QStringLiteral("生活習慣病療養計画書入力"));
    // buildScreen runs first so that the controls exist when the rules are wired and the number
    // fields are named.
    buildScreen();
    wireRules();
    nameNumberFields(commonNumberFields());
    makeToolWindow(this, ToolWindowStyle::CloseBox, 695, 610);
}

void Plan2022Editor::buildScreen() {
    // Width passed to makeEdit for most measured-value fields.
    constexpr int kNumber = 46;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 4, 6, 4);
    outer->setSpacing(3);

    // Patient, diseases, date.
    outer->addLayout(patientRow2022(this, makePatientControls(100, false)));
    QPushButton* dateButton = makeButton("btnCreationDate", QStringLiteral("記入日"));
    QLineEdit* date = makeEdit(PlanField::CreationDate, 120, false);
    // The creation date changes only through the 記入日 button. ClickFocus also keeps Tab from
    // stopping on the field.
    date->setReadOnly(true);
    date->setFocusPolicy(Qt::ClickFocus);
    m_planStateLabel = makeLabel("lblPlanState", QStringLiteral("新規"));
    outer->addLayout(
        planRow({makeCheck(PlanField::Diabetes, QStringLiteral("糖尿病")),
                 makeCheck(PlanField::Hypertension, QStringLiteral("高血圧症")),
                 makeCheck(PlanField::Dyslipidaemia, QStringLiteral("脂質異常症")), nullptr, dateButton, date,
                 m_planStateLabel, makeButton("btnCopyPrevious", QStringLiteral("前回DO"))}));

    // Tests (left) and blood tests (right).
    auto* columns = new QHBoxLayout;
    columns->setSpacing(4);
    auto* tests = new QGroupBox(QStringLiteral("【検査・問診】"), this);
    QGridLayout* t = sectionGrid(tests);
    // r counts grid rows; each r++ moves on once the last cell of a row is placed.
    int r = 0;
    t->addWidget(makeCheck(PlanField::HeightBox, QStringLiteral("身長")), r, 0);
    t->addLayout(
        planRow({makeEdit(PlanField::Height, kNumber, true, 5), text(this, QStringLiteral("cm")), nullptr}),
        r++, 1);
    t->addWidget(makeCheck(PlanField::WeightBox, QStringLiteral("体重：")), r, 0);
    t->addLayout(planRow({makeEdit(PlanField::Weight, kNumber, true, 5), text(this, QStringLiteral("kg →")),
                          makeEdit(PlanField::GoalWeight, kNumber, true, 5), text(this, QStringLiteral("kg")),
                          nullptr}),
                 r++, 1);
    QLineEdit* bmi = makeEdit(PlanField::GoalBmi, kNumber, true, 5);
    // The BMI comes from height and weight (currentBmi) and is never typed.
    bmi->setReadOnly(true);
    bmi->setFocusPolicy(Qt::ClickFocus);
    t->addWidget(makeCheck(PlanField::BmiBox, QStringLiteral("BMI")), r, 0);
    t->addLayout(planRow({bmi, nullptr}), r++, 1);
    t->addWidget(makeCheck(PlanField::WaistBox, QStringLiteral("腹囲：")), r, 0);
    t->addLayout(planRow({makeEdit(PlanField::Waist, kNumber, true, 5), text(this, QStringLiteral("cm →")),
                          makeEdit(PlanField::GoalWaist, kNumber, true, 5), text(this, QStringLiteral("cm")),
                          nullptr}),
                 r++, 1);
    t->addWidget(makeCheck(PlanField::NutritionBox, QStringLiteral("栄養状態")), r, 0);
    t->addWidget(
        makeCombo(PlanField::Nutrition,
                  {QStringLiteral("低栄養状態の恐れ"), QStringLiteral("良好"), QStringLiteral("肥満")}, false,
                  140),
        r++, 1);
    // The blood-pressure check spans both columns, so its values take the next full row.
    t->addWidget(makeCheck(PlanField::BloodPressureBox, QStringLiteral("収縮期／拡張期血圧：")), r++, 0, 1,
                 2);
    t->addLayout(planRow({makeEdit(PlanField::Systolic, 36, true, 3), text(this, QStringLiteral("/")),
                          makeEdit(PlanField::Diastolic, 36, true, 3), text(this, QStringLiteral("→")),
                          makeEdit(PlanField::GoalSystolic, 36, true, 3), text(this, QStringLiteral("/")),
                          makeEdit(PlanField::GoalDiastolic, 36, true, 3), text(this, QStringLiteral("mmHg")),
                          nullptr}),
                 r++, 0, 1, 2);
    t->addWidget(makeCheck(PlanField::ExerciseEcg, QStringLiteral("運動負荷心電図")), r++, 0, 1, 2);
    t->addWidget(makeCheck(PlanField::OtherTestBox, QStringLiteral("その他")), r, 0);
    t->addWidget(makeEdit(PlanField::OtherTest, 0, false, 100), r++, 1);
    t->addWidget(text(this, QStringLiteral("【問診 】")), r++, 0, 1, 2);
    t->addLayout(planRow({makeCheck(PlanField::InterviewDiet, QStringLiteral("食事の状況")),
                          makeCheck(PlanField::InterviewExercise, QStringLiteral("運動の状況")),
                          makeCheck(PlanField::InterviewSmoking, QStringLiteral("たばこ")), nullptr}),
                 r++, 0, 1, 2);
    t->addLayout(planRow({makeCheck(PlanField::InterviewDental, QStringLiteral("歯科の受診状況")),
                          makeCheck(PlanField::InterviewOtherLife, QStringLiteral("その他の生活")), nullptr}),
                 r++, 0, 1, 2);
    // The stretch below the last row keeps the rows packed at the top of the group.
    t->setRowStretch(r, 1);
    columns->addWidget(tests, 1);

    auto* blood = new QGroupBox(QStringLiteral("【血液検査】"), this);
    QGridLayout* b = sectionGrid(blood);
    r = 0;
    b->addLayout(
        planRow({text(this, QStringLiteral("採血日")), makeEdit(PlanField::BloodDrawMonth, 26, true, 2),
                 text(this, QStringLiteral("月")), makeEdit(PlanField::BloodDrawDay, 26, true, 2),
                 text(this, QStringLiteral("日")), nullptr}),
        r++, 0, 1, 2);
    b->addLayout(planRow({makeCheck(PlanField::GlucoseBox, QStringLiteral("血糖")),
                          makeCheck(PlanField::Fasting, QStringLiteral("空腹時")),
                          makeCheck(PlanField::AnyTime, QStringLiteral("随時")),
                          makeCheck(PlanField::AfterMeal, QStringLiteral("食後")), nullptr}),
                 r++, 0, 1, 2);
    b->addLayout(
        planRow({text(this, QStringLiteral("（")), makeEdit(PlanField::HoursAfterMeal, 30, true, 4),
                 text(this, QStringLiteral("）時間")), makeEdit(PlanField::Glucose, kNumber, true, 6),
                 text(this, QStringLiteral("mg/dl")), nullptr}),
        r++, 0, 1, 2);
    b->addWidget(makeCheck(PlanField::HbA1cBox, QStringLiteral("HbA1ｃ：")), r, 0);
    b->addLayout(planRow({makeEdit(PlanField::HbA1c, kNumber, true, 5), text(this, QStringLiteral("％ →")),
                          makeEdit(PlanField::GoalHbA1c, kNumber, true, 5), text(this, QStringLiteral("％")),
                          nullptr}),
                 r++, 1);
    // boxes, values and captions are parallel: entry i of each makes one row of the loop.
    PlanField boxes[] = {PlanField::TotalCholesterolBox, PlanField::TriglyceridesBox,
                         PlanField::HdlCholesterolBox, PlanField::LdlCholesterolBox};
    PlanField values[] = {PlanField::TotalCholesterol, PlanField::Triglycerides, PlanField::HdlCholesterol,
                          PlanField::LdlCholesterol};
    const QString captions[] = {QStringLiteral("総コレステロール"), QStringLiteral("中性脂肪"),
                                QStringLiteral("HDLコレステロール"), QStringLiteral("LDLコレステロール")};
    for (int i = 0; i < 4; ++i) {
        b->addWidget(makeCheck(boxes[i], captions[i]), r, 0);
        b->addLayout(
            planRow({makeEdit(values[i], kNumber, true, 6), text(this, QStringLiteral("mg/dl")), nullptr}),
            r++, 1);
    }
    b->addWidget(makeCheck(PlanField::OtherBloodTestBox, QStringLiteral("その他")), r, 0);
    b->addWidget(makeEdit(PlanField::OtherBloodTest, 0, false, 100), r++, 1);
    b->setRowStretch(r, 1);
    columns->addWidget(blood, 1);
    outer->addLayout(columns);

    // Goals.
    const QString goalCaption = QStringLiteral("【①達成目標】：患者と相談した目標");
    const QString actionCaption = QStringLiteral("【②行動目標】：患者と相談した目標");
    QPlainTextEdit* goal = makeMemo(PlanField::AchievementGoal);
    goal->setFixedHeight(64);
    QPlainTextEdit* action = makeMemo(PlanField::ActionGoal);
    action->setFixedHeight(64);
    // The memo is registered in m_limitedTexts with its column (TASSEI, KODO below), which
    // savePlan checks through textsFitTheirColumns.
    outer->addLayout(planRow({text(this, goalCaption), nullptr,
                              limitToPlanColumn(m_limitedTexts, goal, goalCaption, "TASSEI", this),
                              makeButton("btnGoalPhrases", QStringLiteral("定型文"))}));
    outer->addWidget(goal);
    outer->addLayout(planRow({text(this, actionCaption), nullptr,
                              limitToPlanColumn(m_limitedTexts, action, actionCaption, "KODO", this),
                              makeButton("btnActionPhrases", QStringLiteral("定型文"))}));
    outer->addWidget(action);

    // Doctor and buttons.
    QLineEdit* doctor = makeEdit(PlanField::Doctor, 150, false, 40);
    QComboBox* doctors = makeCombo(PlanField::DoctorList, {}, true, 150);
    QPushButton* printButton = makeButton("btnPrint", QStringLiteral("印刷"));
    QPushButton* secondSheet = makeButton("btnSecondSheet", QStringLiteral("重点を置く領域"));
    QPushButton* closeButton = makeButton("btnClose", QStringLiteral("閉じる(&C)"));
    outer->addLayout(planRow({text(this, QStringLiteral("医師氏名")), doctor, doctors, nullptr, secondSheet,
                              printButton, closeButton}));

    connect(dateButton, &QPushButton::clicked, this, &Plan2022Editor::onCreationDateClicked);
    // These buttons are found again by the object names given in makeButton; qobject_cast yields
    // null if a name finds no button.
    connect(qobject_cast<QPushButton*>(control(QStringLiteral("btnCopyPrevious"))), &QPushButton::clicked,
            this, &Plan2022Editor::onCopyPreviousClicked);
    connect(qobject_cast<QPushButton*>(control(QStringLiteral("btnGoalPhrases"))), &QPushButton::clicked,
            this, &Plan2022Editor::onGoalPhrasesClicked);
    connect(qobject_cast<QPushButton*>(control(QStringLiteral("btnActionPhrases"))), &QPushButton::clicked,
            this, &Plan2022Editor::onActionPhrasesClicked);
    connect(printButton, &QPushButton::clicked, this, &Plan2022Editor::onPrintClicked);
    connect(secondSheet, &QPushButton::clicked, this, &Plan2022Editor::onSecondSheetClicked);
    connect(closeButton, &QPushButton::clicked, this, &Plan2022Editor::onCloseClicked);
}

void Plan2022Editor::wireRules() {
    followTickRules(TickingScreen::First2022);
}

void Plan2022Editor::onLeave(PlanField name) {
    tickOnLeave(name);
    // Only height and weight feed the BMI; every other field only gets its tick rule.
    if (name == PlanField::Height || name == PlanField::Weight)
        currentBmi();
}

void Plan2022Editor::currentBmi() {
    // A NotANumber outcome warns, Computed fills GoalBmi and ticks BmiBox, and any other outcome
    // leaves the screen unchanged.
    const BmiOutcome bmi = computeBmi(edit(PlanField::Height)->text(), edit(PlanField::Weight)->text());
    if (bmi.kind == BmiOutcome::NotANumber) {
        messenger().show(warningTitle(), bmi.message, MessageIcon::Warning);
    } else if (bmi.kind == BmiOutcome::Computed) {
        edit(PlanField::GoalBmi)->setText(bmi.text);
        tick(PlanField::BmiBox);
    }
}

// ---- opening ----

void Plan2022Editor::showOpenedPlan() {
    // The screen is cleared first so that nothing from the plan shown before survives into the
    // opened one.
    resetScreen();
    showPlanOfOpening();
}

void Plan2022Editor::resetScreen() {
    clearControls();
    m_planStateLabel->setText(QStringLiteral("新規"));
    // These flags belong to one opening and must not carry over to the next plan.
    m_saveFailed = false;
    m_secondSheetWritten = false;
    m_plan = StoredPlan();
    // Cleared so that replacingAgreed is not given the date of the plan shown before.
    m_storedKDate.clear();
    edit(PlanField::ChartNumber)->setText(m_patientNo);
    showPatient(m_patientNo);
    showToday();
    fillDoctorList();
}

void Plan2022Editor::fillDoctorList() {
    DoctorRecords rows;
    // read tells whether the doctor table could be read; if it could not, the free-text field
    // takes the place of the list.
    const bool read = m_access.doctors.listAll(rows);
    const QStringList names = namesOfKind(rows, 1);
    QComboBox* list = combo(PlanField::DoctorList);
    list->clear();
    list->addItems(names);
    // A single kind-1 name is preselected. With none or several, nothing is chosen and the edit
    // text is emptied. Example: names {A} select A, while {A, B} leave the box blank.
    list->setCurrentIndex(names.size() == 1 ? 0 : -1);
    if (names.size() != 1)
        list->clearEditText();
    list->setVisible(read);
    edit(PlanField::Doctor)->setVisible(!read);
}

void Plan2022Editor::showNewPlan() {
    // A new plan shows count 1.
    m_planStateLabel->setText(countLabel(1));
    const QString remembered = settings::readText(settings::param::lastDoctorName);
    // The doctor remembered from the last saved plan fills the list's edit text; a blank setting
    // leaves it empty.
    if (!remembered.trimmed().isEmpty())
        combo(PlanField::DoctorList)->setEditText(remembered);
}

void Plan2022Editor::showStoredPlan() {
    const StoredPlan& r = m_plan;
    showStoredCreationDate(r.KDATE, true);
    // A count of 0 or less still shows as 1.
    m_planStateLabel->setText(countLabel(m_count > 0 ? m_count : 1));

    showColumns(diseaseColumns(), r, StoredTicks::Exactly);
    showColumns(measuredValueColumns(), r, StoredTicks::Exactly);
    showColumns(nutritionColumns(), r, StoredTicks::Exactly);
    edit(PlanField::OtherTest)->setText(r.ETC);
    // mid(4, 2) and mid(6, 2) take the fifth–sixth and seventh–eighth characters; a shorter text
    // gives empty or partial fields.
    edit(PlanField::BloodDrawMonth)->setText(r.SAIKETUDAY.mid(4, 2));
    edit(PlanField::BloodDrawDay)->setText(r.SAIKETUDAY.mid(6, 2));
    showColumns(bloodTestColumns(), r, StoredTicks::Exactly);
    showColumns(interviewColumns(), r, StoredTicks::Exactly);
    showColumns(goalTextColumns2022(), r, StoredTicks::Exactly);

    // The marks of the values present.
    showStoredPlanTicks(StoredPlanPart::First2022, r);
    // The BMI is recomputed only when both height and weight were stored.
    if (!r.SINCHO.trimmed().isEmpty() && !r.TAIJYU1.trimmed().isEmpty())
        currentBmi();

    // A stored doctor shows in the text field; the list steps aside.
    edit(PlanField::Doctor)->setText(r.DR_NM);
    // A blank stored name leaves the list as fillDoctorList set it.
    if (!r.DR_NM.trimmed().isEmpty()) {
        combo(PlanField::DoctorList)->hide();
        edit(PlanField::Doctor)->show();
    }
}

// ---- "前回DO", date, templates ----

void Plan2022Editor::startNextPlan() {
    prepareNextPlan();
}

void Plan2022Editor::onCopyPreviousClicked() {
    startNextPlan();
}

void Plan2022Editor::onCreationDateClicked() {
    chooseCreationDate();
}

void Plan2022Editor::openTemplates(const QString& kind, PlanField target) {
    PhraseDialog2022 templates(m_access, this);
    QString chosen = memo(target)->toPlainText();
    // The memo's current text is offered to the dialog, and only a non-blank chosen text replaces
    // it, trimmed.
    if (templates.ask(kind, chosen) && !chosen.trimmed().isEmpty())
        memo(target)->setPlainText(chosen.trimmed());
}

void Plan2022Editor::onGoalPhrasesClicked() {
    // PhraseDialog2022 gets kind "0" for the achievement goal and "1" for the action goal.
    openTemplates(QStringLiteral("0"), PlanField::AchievementGoal);
}

void Plan2022Editor::onActionPhrasesClicked() {
    openTemplates(QStringLiteral("1"), PlanField::ActionGoal);
}

void Plan2022Editor::onSecondSheetClicked() {
    // The screen is copied into m_plan first, so the second sheet edits the current values.
    writeFirstSheet();
    Plan2022SecondSheet second(m_access, this);
    // The second sheet's print button runs this editor's printPlan, so printing from either sheet
    // saves and prints the same plan.
    second.setPrintHandler([this] { printPlan(); });
    // A new plan offers the remembered names until the second sheet has
    // written the record once; after that it shows what was entered there.
    second.editSheet(m_openKind == 1 && !m_secondSheetWritten ? 1 : 0, m_plan);
    // Once set, later openings of the second sheet in this opening pass 0.
    m_secondSheetWritten = true;
    // Back to this sheet, so that its keys (Alt+C) work at once.
    activateWindow();
}

// ---- saving ----

void Plan2022Editor::writeFirstSheet() {
    // An empty doctor field takes the name chosen or typed in the list, so a name from either
    // control is written.
    if (edit(PlanField::Doctor)->text().trimmed().isEmpty()) {
        const QString listed = combo(PlanField::DoctorList)->currentText().trimmed();
        edit(PlanField::Doctor)->setText(listed);
    }
    writeFirstSheetColumns(screenValues(), m_patientNo, m_plan);

    const std::pair<QString, settings::TextSetting> doctors[] = {
        {m_plan.DR_NM, settings::param::lastDoctorName}, {m_plan.DR_NM2, settings::param::lastDoctorName2}};
    // The names are remembered for the next plan only once the plan is
    // saved (savePlan).
    m_namesToRemember.clear();
    // Rebuilt on each call, so only the names of the latest write are remembered.
    for (const auto& [name, key] : doctors) {
        if (name.trimmed().isEmpty())
            continue;
        // Doctor names are registered with kind 1, which fillDoctorList offers; staff names below
        // use kind 2.
        addDoctorName(name, 1);
        m_namesToRemember.append({key, name.trimmed()});
    }
    const QString staff[] = {m_plan.TANTO_NM, m_plan.TANTO_NM2, m_plan.TANTO_NM3, m_plan.TANTO_NM4,
                             m_plan.TANTO_NM5};
    for (int i = 0; i < 5; ++i) {
        if (staff[i].trimmed().isEmpty())
            continue;
        addDoctorName(staff[i], 2);
        // staffNameKeys must hold at least five keys, one for each staff field, in order.
        m_namesToRemember.append({staffNameKeys().at(i), staff[i].trimmed()});
    }
}

void Plan2022Editor::savePlan() {
    m_saveFailed = false;
    // An empty plan is neither saved nor counted as a failure, so closing still goes ahead.
    if (plan2022IsEmpty(screenValues()))
        return;
    // The date is the key: a save under the date of another plan of the
    // patient would replace that plan.
    if (!numberFieldsHoldNumbers() || !bloodDrawDateIsReal() || !textsFitTheirColumns(m_limitedTexts) ||
        !replacingAgreed(m_patientNo, m_storedKDate)) {
        // Any failed check leaves m_saveFailed set, which keeps onCloseClicked from closing, and
        // nothing is written.
        m_saveFailed = true;
        return;
    }
    writeFirstSheet();
    Result saved = savePlan2022(m_access, m_plan);
    if (!saved) {
        // The stored plan is untouched and the screen keeps what was typed.
        m_saveFailed = true;
        reportSaveFailure(saved);
        return;
    }
    // This date is what replacingAgreed is given on the next save.
    m_storedKDate = m_plan.KDATE;
    for (const auto& [key, name] : m_namesToRemember)
        rememberSetting(saved, key, name);
    showWarnings(saved, warningTitle());
}

void Plan2022Editor::onCloseClicked() {
    // Close always tries to save first; the window stays open when the save failed.
    savePlan();
    if (!m_saveFailed)
        accept();
}

// ---- printing ----

void Plan2022Editor::onPrintClicked() {
    // At least one disease must be ticked before the plan is saved or printed.
    if (!check(PlanField::Diabetes)->isChecked() && !check(PlanField::Hypertension)->isChecked() &&
        !check(PlanField::Dyslipidaemia)->isChecked()) {
        messenger().show(warningTitle(), QStringLiteral("主病のチェックがありません"), MessageIcon::Warning);
        return;
    }
    printPlan();
}

void Plan2022Editor::printPlan() {
    StoredPlan saved;
    // The print uses the record filled by saveAndReadBack; when it returns false, nothing prints.
    if (!saveAndReadBack(saved))
        return;
    const PrintDecision decision =
        printDecision(PlanEditorKind::Editor2022, settings::readInt(settings::data::formRevision));
    if (decision.sheets != PrintedSheets::None) {
        // The sheets of this editor are shown in the preview.
        PlanPrintOptions options;
        // The continuation count of this opening goes to the printed sheets.
        options.continuationCount = m_count;
        options.destination = PrintDestination::Preview;
        printPlanSheets(decision.sheets, saved, options, printOutput());
    } else {
        // The plan is saved; the sheet of an unknown revision is not printed.
        messenger().show(warningTitle(), decision.refusal, MessageIcon::Warning);
    }
}

} // namespace tesmarin
