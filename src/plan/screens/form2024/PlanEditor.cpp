/*
 * Edits a lifestyle-disease plan on two stacked pages for the 2024 and 2026 forms. Here the two
 * forms differ in object name, window size and the editor kind passed to the print decision.
 * Opening clears the screen and m_plan, then fills in the patient, today's date and the plan;
 * showStoredPlan spreads a StoredPlan over the first page, the patient panel and the second page.
 * While the user types, one main disease stays ticked, the doctor is copied from the list and BMI
 * values are recomputed when height or weight fields are left. Saving runs checksPass and then
 * savePlan, which writes both pages into m_plan for PlanSaver. Printing saves the same way, reads
 * the plan back and prints that copy. m_saveFailed, m_count and m_storedKDate carry results
 * between these steps.
 */
#include "plan/screens/form2024/PlanEditor.h"

#include "core/AppSettings.h"
#include "core/Clock.h"
#include "core/DateHelpers.h"
#include "core/Messenger.h"
#include "core/Settings.h"
#include "core/TextHelpers.h"
#include "db/ClinicStores.h"
#include "plan/form2024/PlanRecordBuilder.h"
#include "plan/model/PlanRevision.h"
#include "plan/screens/PlanWidgets.h"
#include "plan/screens/dialogs/AgeDialog.h"
#include "plan/screens/dialogs/ContinuationCountDialog.h"
#include "plan/screens/dialogs/DatePickerDialog.h"
#include "plan/screens/dialogs/DoctorNamesDialog.h"
#include "plan/screens/phrases/PhraseDialog2024.h"
#include "plan/screens/shared/PlanPrinting.h"
#include "plan/shared/PlanGuidanceColumns.h"
#include "plan/shared/PlanRules.h"
#include "plan/shared/PlanSaver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <algorithm>

namespace tesmarin {

namespace {} // namespace

// m_form is kept for onPrintClicked, which picks the editor kind from it.
PlanEditor::PlanEditor(PlanForm form, ClinicStores& access, QWidget* parent)
    : PlanEditingScreen(access, parent, TypedListText::TextOnly), m_form(form) {
    // A plan of this editor counts from 1.
    m_count = 1;
    setObjectName(form == PlanForm::Form2026 ? QStringLiteral("Plan2026Editor")
                                             : QStringLiteral("Plan2024Editor"));
    setWindowTitle(QStringLiteral("生活習慣病療養計画書入力　"));

    buildScreen();
    wireRules();
    // Two batches of number fields are registered: the common ones and the four guidance fields of
    // the second page. checksPass refuses to save while numberFieldsHoldNumbers fails.
    nameNumberFields(commonNumberFields());
    static constexpr NumberField kGuidanceNumbers[] = {
        {PlanField::AlcoholTimesAWeek, "節酒（週の回数）", true},
        {PlanField::SnackTimesAWeek, "間食（週の回数）", true},
        {PlanField::ExerciseDays, "運動の頻度（日）", true},
        {PlanField::ExercisePulse, "運動の強度（拍/分）", true},
    };
    nameNumberFields(kGuidanceNumbers);
    makeToolWindow(this, ToolWindowStyle::CloseBox, form == PlanForm::Form2026 ? 704 : 707, 728);
    applyMaxSetting(this);
}

PlanEditor::~PlanEditor() = default;

// ---- rules while typing ----

void PlanEditor::wireRules() {
    // The main disease: one box at a time.
    for (PlanField disease : {PlanField::Diabetes, PlanField::Hypertension, PlanField::Dyslipidaemia}) {
        // Only a tick reacts: ticking one disease unticks the ones diseasesToUntick names. Those
        // unticks emit toggled(false), which is ignored, so the handler never loops, and the user
        // can still leave all three boxes empty.
        connect(check(disease), &QCheckBox::toggled, this, [this, disease](bool on) {
            if (on)
                diseaseTicked(disease);
        });
    }

    followTickRules(TickingScreen::Editor2024);

    // The doctor: a name chosen or typed in the list is the name saved.
    QComboBox* doctors = combo(PlanField::DoctorList);
    // Picking an entry and typing into the list's line edit both copy the trimmed text into the
    // Doctor field, so that field holds the latest name either way.
    connect(doctors, &QComboBox::activated, this,
            [this, doctors](int index) { doctorChosen(doctors->itemText(index)); });
    connect(doctors->lineEdit(), &QLineEdit::textEdited, this, &PlanEditor::doctorChosen);
}

void PlanEditor::diseaseTicked(PlanField ticked) {
    for (PlanField other : diseasesToUntick(ticked))
        check(other)->setChecked(false);
}

void PlanEditor::doctorChosen(const QString& text) {
    edit(PlanField::Doctor)->setText(text.trimmed());
}

void PlanEditor::onLeave(PlanField name) {
    // The tick rules run first, for every field that is left; only height, weight and goal weight
    // add BMI work.
    tickOnLeave(name);
    if (name == PlanField::Height || name == PlanField::Weight)
        currentBmi();
    else if (name == PlanField::GoalWeight)
        goalWeightLeft();
}

void PlanEditor::currentBmi() {
    // Any outcome other than NotANumber or Computed leaves the label as it was, with no message.
    const BmiOutcome bmi = computeBmi(edit(PlanField::Height)->text(), edit(PlanField::Weight)->text());
    if (bmi.kind == BmiOutcome::NotANumber)
        messenger().show(warningTitle(), bmi.message, MessageIcon::Warning);
    else if (bmi.kind == BmiOutcome::Computed)
        m_bmiLabel->setText(QStringLiteral("BMI：") + bmi.text);
}

void PlanEditor::goalWeightLeft() {
    // With both height and goal weight, the goal BMI is computed from them and both the weight box
    // and the BMI box are ticked. A goal weight that isn't a number shows the warning and ticks
    // nothing. With only a goal weight, just the weight box is ticked; with neither, nothing
    // happens.
    const bool weightGiven = !edit(PlanField::GoalWeight)->text().trimmed().isEmpty();
    if (!edit(PlanField::Height)->text().trimmed().isEmpty() && weightGiven) {
        const BmiOutcome bmi =
            computeBmi(edit(PlanField::Height)->text(), edit(PlanField::GoalWeight)->text(),
                       commonNumberFieldCaption(PlanField::GoalWeight));
        if (bmi.kind == BmiOutcome::NotANumber) {
            messenger().show(warningTitle(), bmi.message, MessageIcon::Warning);
            return;
        }
        tick(PlanField::WeightBox);
        edit(PlanField::GoalBmi)->setText(bmi.text);
        tick(PlanField::BmiBox);
        return;
    }
    if (weightGiven)
        tick(PlanField::WeightBox);
}

bool PlanEditor::eventFilter(QObject* watched, QEvent* event) {
    // A double-click on the age label opens the age dialog and the event is consumed. Every other
    // event goes on to PlanScreen.
    if (event->type() == QEvent::MouseButtonDblClick && watched == m_ageLabel) {
        onAgeDoubleClicked();
        return true;
    }
    return PlanScreen::eventFilter(watched, event);
}

// ---- opening ----

void PlanEditor::showOpenedPlan() {
    // A caller's count of 0 is raised to 1; any positive count is kept as given.
    if (m_count == 0)
        m_count = 1;
    showOpening();
}

void PlanEditor::showOpening() {
    // resetScreen also drops m_plan and m_storedKDate, so nothing of an earlier plan survives this
    // opening.
    resetScreen();
    // The chart number the plan is saved under is the caller's, also when
    // the patient row cannot be read.
    carryText(PlanField::StoredChartNumber, m_patientNo);
    // A blank chart number skips the patient lookup, and the stored chart number stays blank as
    // well.
    if (!m_patientNo.trimmed().isEmpty())
        fillPatientPanel();
    showToday();
    showPlanOfOpening();
    // A set PDF flag ticks the PDF box; an unset flag leaves the box as resetScreen left it.
    if (settings::readFlag(settings::param::pdfTicked))
        check(PlanField::PdfOutput)->setChecked(true);
    // Every opening starts on the first page, with the button pointing forward.
    m_pages->setCurrentIndex(0);
    qobject_cast<QPushButton*>(control(QStringLiteral("btnNextPage")))->setText(QStringLiteral("→次へ"));
}

void PlanEditor::showStoredPlan() {
    showFirstPage();
    showPatientPage();
    showSecondPage();
}

void PlanEditor::resetScreen() {
    // clearControls empties the fields; the lines that follow restore the text size to its first
    // entry, empty the doctor list and set the state and BMI labels. They also clear the failure
    // flag, the record and the saved date.
    clearControls();
    combo(PlanField::PrintTextSize)->setCurrentIndex(0);
    combo(PlanField::DoctorList)->clear();
    m_planStateLabel->setText(QStringLiteral("新規"));
    m_bmiLabel->setText(QStringLiteral("BMI："));
    m_saveFailed = false;
    m_plan = StoredPlan();
    // An empty m_storedKDate means this editing has saved nothing yet; replacingAgreed receives it
    // as is.
    m_storedKDate.clear();
}

void PlanEditor::fillPatientPanel() {
    // The record's patient number is used when it has one; otherwise the caller's number is used.
    const QString patientNo = m_plan.PATIENT_NO.isEmpty() ? m_patientNo : m_plan.PATIENT_NO;
    // When the patient can't be read, both chart number fields keep what they had. showOpening has
    // already carried the caller's number into the stored one.
    if (!showPatient(patientNo))
        return;
    // The shown number goes through shownChartNumber, while the stored number keeps the patient
    // row's own value.
    edit(PlanField::ChartNumber)->setText(shownChartNumber(m_patient.PATIENT_NO));
    carryText(PlanField::StoredChartNumber, m_patient.PATIENT_NO);
}

void PlanEditor::showToday() {
    PlanEditingScreen::showToday();
    // When the setting reads 2, the creation date is emptied after the base class has filled it.
    if (settings::readInt(settings::data::creationDateOnSheet) == 2)
        edit(PlanField::CreationDate)->clear();
}

void PlanEditor::showNewPlan() {
    showToday();
    m_planStateLabel->setText(QStringLiteral("初回"));
    // A new plan's doctor defaults to the last doctor saved. showDoctorChoice then sets up the
    // list and field from that name.
    edit(PlanField::Doctor)->setText(settings::readText(settings::param::lastDoctorName));
    showDoctorChoice();
}

void PlanEditor::showFirstPage() {
    const StoredPlan& r = m_plan;

    // Date and count: a working copy or a plan saved without the date
    // shows no date.
    showStoredCreationDate(r.KDATE, r.KDATE != workingCopyDate() && !r.PDATE.trimmed().isEmpty());
    // The label shows m_count, which showOpenedPlan has already raised to at least 1.
    m_planStateLabel->setText(countLabel(m_count));

    // Ticks, current values, goals and goal texts; the disease boxes
    // exclude each other, so the last one stays.
    showColumns(diseaseColumns(), r, StoredTicks::AddOnly);
    showColumns(goalColumns2024(), r, StoredTicks::AddOnly);
    showColumns(interviewColumns(), r, StoredTicks::AddOnly);
    showColumns(measuredValueColumns(), r, StoredTicks::Exactly);
    // The stored doctor goes into the field before showDoctorChoice, which decides from that text
    // what the field and the list show.
    edit(PlanField::Doctor)->setText(r.DR_NM);
    showDoctorChoice();

    // Blood tests and other tests; a lipid value ticks its box.
    edit(PlanField::BloodDrawMonth)->setText(r.SAIKETUDAY.mid(4, 2));
    edit(PlanField::BloodDrawDay)->setText(r.SAIKETUDAY.mid(6, 2));
    showColumns(bloodTestColumns(), r, StoredTicks::Exactly);
    showStoredPlanTicks(StoredPlanPart::FirstPage2024, r);
    showColumns(nutritionColumns(), r, StoredTicks::Exactly);
    edit(PlanField::OtherTest)->setText(r.ETC);

    // Values computed from the stored ones.
    const QString height = edit(PlanField::Height)->text();
    if (!height.trimmed().isEmpty() && !edit(PlanField::GoalWeight)->text().trimmed().isEmpty()) {
        const BmiOutcome goal = computeBmi(height, edit(PlanField::GoalWeight)->text(),
                                           commonNumberFieldCaption(PlanField::GoalWeight));
        if (goal.kind == BmiOutcome::Computed) {
            edit(PlanField::GoalBmi)->setText(goal.text);
            tick(PlanField::BmiBox);
        } else if (goal.kind == BmiOutcome::NotANumber) {
            // A goal weight that isn't a number warns as the plan opens; other outcomes are passed
            // over silently.
            messenger().show(warningTitle(), goal.message, MessageIcon::Warning);
        }
    }
    if (!height.trimmed().isEmpty() && !edit(PlanField::Weight)->text().trimmed().isEmpty())
        currentBmi();
}

void PlanEditor::showPatientPage() {
    fillPatientPanel();
}

void PlanEditor::showSecondPage() {
    const StoredPlan& r = m_plan;
    // An age of 0 or below leaves the typed age and the age label empty. onAgeDoubleClicked then
    // starts from the birthday.
    if (r.AGE > 0) {
        carryText(PlanField::TypedAge, QString::number(r.AGE));
        m_ageLabel->setText(ageLabel(r.AGE));
    }

    // Diet, with its section boxes as stored.
    showColumns(dietColumns(GuidanceForm::Form2024), r, StoredTicks::AddOnly);

    // Exercise: the boxes come back from what the section holds.
    showColumns(exerciseColumns(GuidanceForm::Form2024), r, StoredTicks::AddOnly);
    // A stored free text for the exercise kind or time replaces the list's edit text. A blank one
    // keeps what showColumns put there.
    if (!r.UNDO1_KND_NAIYO2.trimmed().isEmpty())
        combo(PlanField::ExerciseKind)->setEditText(r.UNDO1_KND_NAIYO2);
    if (!r.UNDO1_TIME_NAIYO2.trimmed().isEmpty())
        combo(PlanField::ExerciseTime)->setEditText(r.UNDO1_TIME_NAIYO2);

    // Smoking and other lifestyle ("睡眠の確保" comes back from its two
    // parts); the section boxes, blood glucose and HbA1c follow the values.
    showColumns(smokingColumns(GuidanceForm::Form2024), r, StoredTicks::AddOnly);
    showColumns(otherLifestyleColumns(GuidanceForm::Form2024), r, StoredTicks::AddOnly);
    showStoredPlanTicks(StoredPlanPart::SecondPage2024, r);

    // Other tests; the stored ticks of the heading boxes only ever add.
    chooseStored(PlanField::Nutrition, r.EIYO);
    edit(PlanField::OtherTest)->setText(r.KNS_ETC);
    showColumns(testFlagColumns2024(), r, StoredTicks::AddOnly);
}

// ---- "前回DO", date, count, age ----

void PlanEditor::startNextPlan() {
    prepareNextPlan();
    // The current BMI belonged to the weight just emptied.
    m_bmiLabel->setText(QStringLiteral("BMI："));
}

void PlanEditor::onCopyPreviousClicked() {
    startNextPlan();
}

void PlanEditor::onCreationDateClicked() {
    chooseCreationDate();
}

void PlanEditor::onCountClicked() {
    // The dialog works on a copy of the count. Only a positive count that differs from m_count is
    // taken; 0 or the same count leaves both the count and the label unchanged.
    ContinuationCountDialog dialog(this);
    int count = m_count;
    dialog.ask(count);
    if (count > 0 && count != m_count) {
        m_count = count;
        m_planStateLabel->setText(continuationLabel(m_count));
    }
}

void PlanEditor::onAgeDoubleClicked() {
    // The dialog starts from the typed age when it reads as a non-zero whole number, and otherwise
    // from today's age worked out from the birthday. An answer equal to that start changes
    // nothing.
    int start = wholeNumberOrZero(carriedText(PlanField::TypedAge));
    if (start == 0)
        start = ageToday(m_patient.BIRTHDAY);
    AgeDialog dialog(this);
    const int age = dialog.ask(start);
    if (age == start)
        return;
    carryText(PlanField::TypedAge, QString::number(age));
    m_ageLabel->setText(ageLabel(age));
}

void PlanEditor::revealControl(QWidget* control) {
    // Finds the page that holds the control. If that page isn't current, one turn shows it,
    // because onTurnPageClicked switches only between pages 0 and 1.
    for (int page = 0; page < m_pages->count(); ++page) {
        if (m_pages->widget(page)->isAncestorOf(control) && m_pages->currentIndex() != page) {
            onTurnPageClicked();
            return;
        }
    }
}

void PlanEditor::onTurnPageClicked() {
    auto* button = qobject_cast<QPushButton*>(control(QStringLiteral("btnNextPage")));
    // From page 0 the turn goes to page 1, and from any other index back to 0. The button always
    // names the direction of the next turn.
    const bool toSecond = m_pages->currentIndex() == 0;
    m_pages->setCurrentIndex(toSecond ? 1 : 0);
    button->setText(toSecond ? QStringLiteral("←前へ") : QStringLiteral("→次へ"));
}

void PlanEditor::onWeightFromBmiClicked() {
    // Works the other way from the goal BMI: the goal weight comes from the height and the goal
    // BMI. Outcomes other than NotANumber or Computed write nothing.
    const BmiOutcome weight =
        weightFromBmi(edit(PlanField::Height)->text(), edit(PlanField::GoalBmi)->text());
    if (weight.kind == BmiOutcome::NotANumber)
        messenger().show(warningTitle(), weight.message, MessageIcon::Warning);
    else if (weight.kind == BmiOutcome::Computed)
        edit(PlanField::GoalWeight)->setText(weight.text);
}

// ---- templates and doctors ----

void PlanEditor::openTemplates(const QString& kind, QPlainTextEdit* target) {
    // The dialog starts from the target's current text. The target is replaced with the trimmed
    // result only when the dialog accepts and the result isn't blank, so an empty choice never
    // clears a text.
    PhraseDialog2024 templates(m_access, this);
    QString text = target->toPlainText();
    if (templates.ask(kind, text) && !text.trimmed().isEmpty())
        target->setPlainText(text.trimmed());
}

void PlanEditor::onStatusPhrasesClicked() {
    openTemplates(QStringLiteral("0"), memo(PlanField::GoalStatus));
}

void PlanEditor::onGoalPhrasesClicked() {
    openTemplates(QStringLiteral("1"), memo(PlanField::AchievementGoal));
}

void PlanEditor::onPlanPhrasesClicked() {
    openTemplates(QStringLiteral("2"), memo(PlanField::ActionGoal));
}

// The plan phrases and the action phrases both go into the action goal text, each from its own
// kind.
void PlanEditor::onActionPhrasesClicked() {
    openTemplates(QStringLiteral("3"), memo(PlanField::ActionGoal));
}

void PlanEditor::onDoctorNamesClicked() {
    DoctorNamesDialog doctors(m_access, this);
    // The dialog may have changed the names, so the list and the field are rebuilt from the table
    // afterwards.
    doctors.ask();
    showDoctorChoice();
}

void PlanEditor::showDoctorChoice() {
    DoctorRecords rows;
    m_access.doctors.listAll(rows);
    // decideDoctorChoice works from the doctor rows and the current field text. It decides what
    // the list holds, which entry or edit text it shows, the field's text, and which of the two is
    // visible.
    const DoctorChoice choice = decideDoctorChoice(rows, edit(PlanField::Doctor)->text());
    QComboBox* list = combo(PlanField::DoctorList);
    list->clear();
    list->addItems(choice.names);
    if (!choice.listEditText.isEmpty()) {
        // findText gives -1 when the name isn't an entry. No item is then selected, while the edit
        // text still shows the name.
        list->setCurrentIndex(list->findText(choice.listEditText.trimmed()));
        list->setEditText(choice.listEditText);
    } else {
        list->setCurrentIndex(choice.listIndex);
    }
    edit(PlanField::Doctor)->setText(choice.text);
    edit(PlanField::Doctor)->setVisible(choice.textShown);
    list->setVisible(choice.listShown);
}

// ---- saving ----

bool PlanEditor::checksPass() {
    // The number fields and the blood draw date are checked before checkBeforeSave runs; either
    // failing marks the save as failed.
    if (!numberFieldsHoldNumbers() || !bloodDrawDateIsReal()) {
        m_saveFailed = true;
        return false;
    }
    PlanCheckInput input;
    input.diabetes = check(PlanField::Diabetes)->isChecked();
    input.hypertension = check(PlanField::Hypertension)->isChecked();
    input.dyslipidaemia = check(PlanField::Dyslipidaemia)->isChecked();
    input.goalWeight = edit(PlanField::GoalWeight)->text();
    input.goalBmi = edit(PlanField::GoalBmi)->text();
    input.goalSystolic = edit(PlanField::GoalSystolic)->text();
    input.goalDiastolic = edit(PlanField::GoalDiastolic)->text();
    input.goalHbA1c = edit(PlanField::GoalHbA1c)->text();
    // An empty refusal means the goals passed. Only then are the lengths of the limited texts
    // checked.
    const QString refusal = checkBeforeSave(input);
    if (refusal.isEmpty())
        return textsFit();
    messenger().show(warningTitle(), refusal, MessageIcon::Warning);
    m_saveFailed = true;
    return false;
}

bool PlanEditor::textsFit() {
    // Each limited text is measured with columnCharacters against its own limit; a single text
    // over its limit stops the save.
    const bool fit = std::all_of(m_limitedTexts.cbegin(), m_limitedTexts.cend(), [](const LimitedText& text) {
        return columnCharacters(text.memo->toPlainText()) <= text.limit;
    });
    if (fit)
        return true;
    // The goal texts stand on page 1: show it, so the cursor lands in the
    // text the message names.
    if (m_pages->currentIndex() != 0)
        onTurnPageClicked();
    textsFitTheirColumns(m_limitedTexts);
    m_saveFailed = true;
    return false;
}

bool PlanEditor::replacingAgreed() {
    // Passes the chart number the plan is stored under and the date of this editing's last save,
    // which is empty until a save has succeeded.
    return PlanEditingScreen::replacingAgreed(carriedText(PlanField::StoredChartNumber).trimmed(),
                                              m_storedKDate);
}

void PlanEditor::writeSecondPage() {
    writeSecondPageColumns(screenValues(), m_plan);
}

void PlanEditor::writeFirstPage() {
    QLineEdit* doctor = edit(PlanField::Doctor);
    QComboBox* list = combo(PlanField::DoctorList);
    // A typed name is kept. If the field is empty, the name resolved from the list's text and
    // entry count fills it, so screenValues carries that name into DR_NM.
    const QString name = resolveDoctorName(doctor->text(), list->currentText(), list->count());
    if (doctor->text().trimmed().isEmpty() && !name.isEmpty())
        doctor->setText(name);
    writeFirstPageColumns(screenValues(), m_plan);
    // The name is remembered for the next plan only once the plan is saved
    // (savePlan).
    if (!m_plan.DR_NM.isEmpty())
        addDoctorName(m_plan.DR_NM, 1);
}

void PlanEditor::savePlan() {
    // Cleared first, so a failure from an earlier attempt doesn't count against this one.
    m_saveFailed = false;
    // The date is the key: a save under the date of another plan of the
    // patient would replace that plan.
    if (!replacingAgreed()) {
        m_saveFailed = true;
        return;
    }
    // Both pages are written into m_plan before the main disease is read from the boxes. The
    // disease is then passed to PlanSaver with the count and the PDF choice.
    writeSecondPage();
    writeFirstPage();
    const bool diabetes = check(PlanField::Diabetes)->isChecked();
    const bool hypertension = check(PlanField::Hypertension)->isChecked();
    const bool dyslipidaemia = check(PlanField::Dyslipidaemia)->isChecked();
    PlanSaver saver(m_access);
    Result saved = saver.savePlan(m_plan, m_count, mainDiseaseOf(diabetes, hypertension, dyslipidaemia),
                                  check(PlanField::PdfOutput)->isChecked());
    if (!saved) {
        // The stored plan is untouched and the screen keeps what was typed:
        // the user can try again or leave through the close box.
        m_saveFailed = true;
        reportSaveFailure(saved);
        return;
    }
    // Later saves pass this date to replacingAgreed as the date this editing has already saved
    // under.
    m_storedKDate = m_plan.KDATE;
    // The last doctor is stored through rememberSetting, together with the save result, only after
    // a successful save.
    if (!m_plan.DR_NM.isEmpty())
        rememberSetting(saved, settings::param::lastDoctorName, m_plan.DR_NM);
    showWarnings(saved, warningTitle());
}

void PlanEditor::onCloseClicked() {
    // If the checks fail or the save fails, the editor stays open and keeps what was typed.
    if (!checksPass())
        return;
    savePlan();
    if (!m_saveFailed)
        accept();
}

// ---- printing ----

void PlanEditor::onPrintClicked() {
    if (!checksPass())
        return;
    // printDecision chooses the sheets from the editor kind, which follows m_form, and from the
    // form revision setting.
    const PrintDecision decision =
        printDecision(m_form == PlanForm::Form2026 ? PlanEditorKind::Editor2026 : PlanEditorKind::Editor2024,
                      settings::readInt(settings::data::formRevision));
    if (decision.sheets == PrintedSheets::None) {
        // Nothing is saved or printed; the editor says why.
        messenger().show(warningTitle(), decision.refusal, MessageIcon::Warning);
        return;
    }
    saveAndPrint(decision.sheets);
}

PlanPrintOptions PlanEditor::printOptions() const {
    PlanPrintOptions options;
    // The continuation count printed is m_count, the same value savePlan passes to PlanSaver.
    options.continuationCount = m_count;
    // The editors print the sheets without the stamp grid.
    options.stampGrid = false;
    options.destination = printDestination(settings::readInt(settings::param::printMode),
                                           check(PlanField::PdfOutput)->isChecked());
    options.choosePrinter = check(PlanField::ChoosePrinter)->isChecked();
    // The list index counts from 0 and the option from 1, so the first entry gives 1 and the
    // second gives 2.
    options.goalTextSize = combo(PlanField::PrintTextSize)->currentIndex() + 1;
    return options;
}

void PlanEditor::reportPrintFailure(const QString& error) {
    messenger().show(warningTitle(), QStringLiteral("PDFを出力できませんでした。\n") + error,
                     MessageIcon::Warning);
}

void PlanEditor::reportPrintResult(const PlanPrintResult& result) {
    // At most one message is shown: a missing printer first, then a failure, then the PDF path. A
    // successful print to a printer shows nothing.
    if (result.noPrinter)
        messenger().show(warningTitle(), noPrinterMessage(), MessageIcon::Warning);
    else if (!result.ok)
        reportPrintFailure(result.error);
    else if (!result.pdfPath.isEmpty())
        messenger().show(QStringLiteral("情報"),
                         QStringLiteral("PDFファイルを保存しました。\n") +
                             QDir::toNativeSeparators(result.pdfPath),
                         MessageIcon::Information);
}

void PlanEditor::saveAndPrint(PrintedSheets sheets) {
    StoredPlan saved;
    // What is printed is the record read back after saving, not the screen. When saving or reading
    // back fails, nothing is printed.
    if (!saveAndReadBack(saved))
        return;
    const PlanPrintResult result = printPlanSheets(sheets, saved, printOptions(), printOutput());
    // Only a produced PDF replaces the last path, so a run to a printer keeps the previous path.
    if (!result.pdfPath.isEmpty())
        m_lastPdfPath = result.pdfPath;
    reportPrintResult(result);
}

} // namespace tesmarin
