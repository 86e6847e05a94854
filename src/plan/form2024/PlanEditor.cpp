/*
 * Runs the screen for entering a plan on the 2024 or 2026 form. Typing and leaving fields tick the
 * section boxes those fields belong to. Opening goes through FormShow, which resets the screen and
 * m_plan and then shows the patient and the plan. A stored plan comes back through DspData,
 * Plan2_DspData and Plan2_DspData2, in that order. Saving runs checksPass and then Toroku, which
 * writes m_plan from the controls and hands it to PlanSaver; bErr carries the outcome to
 * BitBtn1Click. Printing first checks and saves the plan, then prints the record read back, on the
 * sheet that the formRevision setting picks.
 */
#include "plan/form2024/PlanEditor.h"

#include "core/AppSettings.h"
#include "core/Clock.h"
#include "core/DateHelpers.h"
#include "core/Messenger.h"
#include "core/Settings.h"
#include "core/TextHelpers.h"
#include "db/ClinicStores.h"
#include "plan/PlanWidgets.h"
#include "plan/dialogs/TfrmAge.h"
#include "plan/dialogs/TfrmCalender.h"
#include "plan/dialogs/TfrmCount.h"
#include "plan/dialogs/TfrmDct.h"
#include "plan/form2024/PlanRecordBuilder.h"
#include "plan/phrases/TfrmTeikei2024.h"
#include "plan/shared/PlanGuidanceColumns.h"
#include "plan/shared/PlanPrinting.h"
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

// Builds the controls, wires the typing rules and names the number fields, then sizes the tool
// window: 704 wide for the 2026 form, 707 for any other form, 728 high in both cases.
PlanEditor::PlanEditor(PlanForm form, ClinicStores& access, QWidget* parent)
    : PlanEditingScreen(access, parent, TypedListText::TextOnly), m_form(form) {
    // A plan of this editor counts from 1.
    minCnt = 1;
    // The 2026 form gets its own object name; every other value of form gives TfrmPlan2024.
    setObjectName(form == PlanForm::Form2026 ? QStringLiteral("TfrmPlan2026")
                                             : QStringLiteral("TfrmPlan2024"));
    setWindowTitle(QStringLiteral("生活習慣病療養計画書入力　"));

    buildScreen();
    // wireRules looks each control up by its name, so the screen has to be built first.
    wireRules();
    nameNumberFields(commonNumberFields());
    static constexpr NumberField kGuidanceNumbers[] = {
        {"Edit32", "節酒（週の回数）", true},
        {"Edit34", "間食（週の回数）", true},
        {"Edit41", "運動の頻度（日）", true},
        {"Edit42", "運動の強度（拍/分）", true},
    };
    // Four guidance fields join the common number fields; each entry pairs a control name with
    // that field's caption.
    nameNumberFields(kGuidanceNumbers);
    makeToolWindow(this, ToolWindowStyle::CloseBox, form == PlanForm::Form2026 ? 704 : 707, 728);
    applyMaxSetting(this);
}

PlanEditor::~PlanEditor() = default;

// ---- rules while typing ----

void PlanEditor::wireRules() {
    // The main disease: one box at a time.
    for (const char* name : {"CheckBox1", "CheckBox2", "CheckBox3"}) {
        QCheckBox* box = check(name);
        // Only turning a box on unticks the other two; unticking leaves them alone, so a plan may
        // end up with no main disease ticked.
        connect(box, &QCheckBox::toggled, this, [this, box](bool on) {
            if (on)
                diseaseTicked(box);
        });
    }

    // The captured names are string literals with static storage, so the pointers stay valid for
    // the life of the connection.
    auto onText = [this](const char* field, const char* box) {
        connect(edit(field), &QLineEdit::textChanged, this,
                [this, field, box] { tickWhenFilled(field, box); });
    };
    auto onChoice = [this](const char* list, const char* box) {
        // An index of -1 means the list holds no choice, which happens when it is cleared; these
        // rules only ever tick and never untick.
        connect(combo(list), &QComboBox::currentIndexChanged, this, [this, box](int index) {
            if (index >= 0)
                tick(box);
        });
    };

    // Goals.
    onText("Edit15", "CheckBox9");
    onText("Edit22", "CheckBox16");
    // Diet.
    onChoice("ComboBox6", "CheckBox32");
    onText("Edit33", "CheckBox32");
    onChoice("ComboBox7", "CheckBox33");
    onText("Edit35", "CheckBox33");
    onText("Edit36", "CheckBox36");
    // Exercise: the prescription box carries the section box with it.
    connect(check("CheckBox42"), &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            tick("CheckBox41");
    });
    onText("Edit39", "CheckBox42");
    onText("Edit40", "CheckBox42");
    onText("Edit42", "CheckBox42");
    onChoice("ComboBox12", "CheckBox42");
    onText("Edit44", "CheckBox43");
    onText("Edit45", "CheckBox44");
    // Tests.
    onText("Edit21", "CheckBox62");
    onText("Edit16", "CheckBox11");
    onChoice("ComboBox3", "CheckBox8");

    // The doctor: a name chosen or typed in the list is the name saved.
    QComboBox* doctors = combo("ComboBox4");
    // activated and textEdited are emitted only for user actions, so DoctorSet can refill the list
    // from code without overwriting Edit28.
    connect(doctors, &QComboBox::activated, this,
            [this, doctors](int index) { doctorChosen(doctors->itemText(index)); });
    connect(doctors->lineEdit(), &QLineEdit::textEdited, this, &PlanEditor::doctorChosen);
}

// setChecked(false) emits toggled(false), which the rule in wireRules ignores, so there is no loop
// back into this method.
void PlanEditor::diseaseTicked(QCheckBox* ticked) {
    for (const char* name : {"CheckBox1", "CheckBox2", "CheckBox3"}) {
        QCheckBox* box = check(name);
        if (box != ticked)
            box->setChecked(false);
    }
}

void PlanEditor::doctorChosen(const QString& text) {
    // Typing "  A  " in the list stores "A" in Edit28.
    edit("Edit28")->setText(text.trimmed());
}

// Runs for the control whose name is given when focus leaves it; names not handled here go to the
// table of field ticks.
void PlanEditor::onLeave(const QString& name) {
    // What a filled field ticks when it is left.
    static constexpr FieldTick fieldTicks[] = {
        {"Edit14", "CheckBox9"},  {"Edit22", "CheckBox16"}, {"Edit35", "CheckBox33"},
        {"Edit19", "CheckBox12"}, {"Edit21", "CheckBox62"}, {"Edit16", "CheckBox11"},
        {"Edit23", "CheckBox17"}, {"Edit24", "CheckBox18"}, {"Edit25", "CheckBox19"},
        {"Edit26", "CheckBox20"}, {"Edit27", "CheckBox21"},
    };
    if (name == u"Edit6" || name == u"Edit7") {
        currentBmi();
    } else if (name == u"Edit8") {
        goalWeightLeft();
    } else if (name == u"CheckBox13" || name == u"CheckBox14") {
        // Picks whichever of the two boxes was left; either one ticked carries CheckBox12.
        if (check(name == u"CheckBox13" ? "CheckBox13" : "CheckBox14")->isChecked())
            tick("CheckBox12");
    } else if (name == u"ComboBox3") {
        if (combo("ComboBox3")->currentIndex() >= 0)
            tick("CheckBox8");
    } else {
        tickOnLeave(fieldTicks, name);
    }
}

// A non-numeric input raises a warning and a computed BMI goes into the label; any other outcome
// leaves the label as it was.
void PlanEditor::currentBmi() {
    const BmiOutcome bmi = computeBmi(edit("Edit6")->text(), edit("Edit7")->text());
    if (bmi.kind == BmiOutcome::NotANumber)
        messenger().show(warningTitle(), bmi.message, MessageIcon::Warning);
    else if (bmi.kind == BmiOutcome::Computed)
        m_label60->setText(QStringLiteral("BMI：") + bmi.text);
}

// With both height and goal weight, a valid goal BMI fills Edit9 and ticks CheckBox5 and
// CheckBox6, while a bad number warns and ticks nothing; with the goal weight alone, only
// CheckBox5 is ticked.
void PlanEditor::goalWeightLeft() {
    const bool weightGiven = !edit("Edit8")->text().trimmed().isEmpty();
    if (!edit("Edit6")->text().trimmed().isEmpty() && weightGiven) {
        const BmiOutcome bmi =
            computeBmi(edit("Edit6")->text(), edit("Edit8")->text(), commonNumberFieldCaption("Edit8"));
        if (bmi.kind == BmiOutcome::NotANumber) {
            messenger().show(warningTitle(), bmi.message, MessageIcon::Warning);
            return;
        }
        tick("CheckBox5");
        edit("Edit9")->setText(bmi.text);
        tick("CheckBox6");
        return;
    }
    if (weightGiven)
        tick("CheckBox5");
}

bool PlanEditor::eventFilter(QObject* watched, QEvent* event) {
    // The double-click is consumed by returning true; every other event goes to the base filter.
    if (event->type() == QEvent::MouseButtonDblClick && watched == m_label6) {
        Label6DblClick();
        return true;
    }
    return PlanScreen::eventFilter(watched, event);
}

// ---- opening ----

void PlanEditor::showOpenedPlan() {
    // The count never starts below 1.
    if (minCnt == 0)
        minCnt = 1;
    FormShow();
}

void PlanEditor::FormShow() {
    // InitSet resets m_plan, so its PATIENT_NO is empty here and fillPatientPanel falls back to
    // mstPatient_No.
    InitSet();
    Plan2_InitSet();
    // The chart number the plan is saved under is the caller's, also when
    // the patient row cannot be read.
    edit("Edit50")->setText(mstPatient_No);
    if (!mstPatient_No.trimmed().isEmpty())
        fillPatientPanel();
    showToday();
    showPlanOfOpening();
    if (settings::readFlag(settings::param::pdfTicked))
        check("CheckBox68")->setChecked(true);
    // Starts on page 1, with the button caption Button8Click uses for that page.
    m_pages->setCurrentIndex(0);
    qobject_cast<QPushButton*>(control(QStringLiteral("Button8")))->setText(QStringLiteral("→次へ"));
}

void PlanEditor::showStoredPlan() {
    // Plan2_DspData2 runs last because it recomputes CheckBox12 and CheckBox62 and replaces
    // Edit16, all of which DspData has already set.
    DspData();
    Plan2_DspData();
    Plan2_DspData2();
}

void PlanEditor::InitSet() {
    clearControls();
    combo("ComboBox16")->setCurrentIndex(0);
    combo("ComboBox4")->clear();
    m_label31->setText(QStringLiteral("新規"));
    m_label60->setText(QStringLiteral("BMI："));
    // Resetting m_storedKDate means the next save has no stored date of its own for
    // replacingAgreed to compare against.
    bErr = false;
    m_plan = TTESMARIN();
    m_storedKDate.clear();
}

void PlanEditor::Plan2_InitSet() {
    // The staff names of the 2022 form have no place on this form.
    for (const char* name : {"Edit38", "Edit46", "Edit47", "Edit48"}) {
        edit(name)->clear();
        edit(name)->hide();
    }
    for (const char* name : {"ComboBox10", "ComboBox13", "ComboBox14", "ComboBox15"}) {
        combo(name)->clear();
        combo(name)->hide();
    }
}

void PlanEditor::fillPatientPanel() {
    // Prefers the chart number of the loaded plan. If showPatient fails, the panel stays as it is
    // and Edit50 keeps the number the caller set.
    const QString patientNo = m_plan.PATIENT_NO.isEmpty() ? mstPatient_No : m_plan.PATIENT_NO;
    if (!showPatient(patientNo))
        return;
    // Edit1 shows the chart number in its display form, while Edit50 keeps the stored form that
    // the plan is saved under.
    edit("Edit1")->setText(shownChartNumber(mclPatient.PATIENT_NO));
    edit("Edit50")->setText(mclPatient.PATIENT_NO);
}

void PlanEditor::showToday() {
    PlanEditingScreen::showToday();
    // With this setting at 2, the creation date box starts empty.
    if (settings::readInt(settings::data::creationDateOnSheet) == 2)
        edit("Edit29")->clear();
}

void PlanEditor::NewData() {
    showToday();
    m_label31->setText(QStringLiteral("初回"));
    // A new plan starts with the doctor last remembered by Toroku, and DoctorSet then builds the
    // list around that name.
    edit("Edit28")->setText(settings::readText(settings::param::lastDoctorName));
    DoctorSet();
}

void PlanEditor::DspData() {
    const TTESMARIN& r = m_plan;

    // Date and count: a working copy or a plan saved without the date
    // shows no date.
    showStoredCreationDate(r.KDATE, r.KDATE != workingCopyDate() && !r.PDATE.trimmed().isEmpty());
    m_label31->setText(countLabel(minCnt));

    // Ticks, current values, goals and goal texts; the disease boxes
    // exclude each other, so the last one stays.
    showColumns(diseaseColumns(), r, StoredTicks::AddOnly);
    showColumns(goalColumns2024(), r, StoredTicks::AddOnly);
    showColumns(interviewColumns(), r, StoredTicks::AddOnly);
    showColumns(measuredValueColumns(), r, StoredTicks::Exactly);
    edit("Edit28")->setText(r.DR_NM);
    DoctorSet();

    // Blood tests and other tests; a lipid value ticks its box.
    edit("Edit17")->setText(r.SAIKETUDAY.mid(4, 2));
    edit("Edit18")->setText(r.SAIKETUDAY.mid(6, 2));
    showColumns(bloodTestColumns(), r, StoredTicks::Exactly);
    static const std::pair<const char*, const char*> lipids[] = {{"Edit23", "CheckBox17"},
                                                                 {"Edit24", "CheckBox18"},
                                                                 {"Edit25", "CheckBox19"},
                                                                 {"Edit26", "CheckBox20"},
                                                                 {"Edit27", "CheckBox21"}};
    for (const auto& [value, box] : lipids)
        tickWhenFilled(value, box);
    showColumns(nutritionColumns(), r, StoredTicks::Exactly);
    // Plan2_DspData2 later overwrites this with KNS_ETC; SaveData stores the same text in both
    // columns.
    edit("Edit16")->setText(r.ETC);

    // Values computed from the stored ones.
    const QString height = edit("Edit6")->text();
    // The goal BMI is recomputed from height and goal weight rather than read back from the
    // record, so it always matches the weights shown.
    if (!height.trimmed().isEmpty() && !edit("Edit8")->text().trimmed().isEmpty()) {
        const BmiOutcome goal = computeBmi(height, edit("Edit8")->text(), commonNumberFieldCaption("Edit8"));
        if (goal.kind == BmiOutcome::Computed) {
            edit("Edit9")->setText(goal.text);
            tick("CheckBox6");
        } else if (goal.kind == BmiOutcome::NotANumber) {
            messenger().show(warningTitle(), goal.message, MessageIcon::Warning);
        }
    }
    if (!height.trimmed().isEmpty() && !edit("Edit7")->text().trimmed().isEmpty())
        currentBmi();
}

void PlanEditor::Plan2_DspData() {
    fillPatientPanel();
}

void PlanEditor::Plan2_DspData2() {
    const TTESMARIN& r = m_plan;
    // An age of 0 is what an empty or non-numeric age field is saved as, so it leaves the age
    // field and label untouched.
    if (r.AGE > 0) {
        edit("Edit51")->setText(QString::number(r.AGE));
        m_label6->setText(ageLabel(r.AGE));
    }

    // Diet, with its section boxes as stored.
    showColumns(dietColumns(GuidanceForm::Form2024), r, StoredTicks::AddOnly);

    // Exercise: the boxes come back from what the section holds.
    for (const char* name : {"CheckBox41", "CheckBox42", "CheckBox43", "CheckBox44"})
        check(name)->setChecked(false);
    showColumns(exerciseColumns(GuidanceForm::Form2024), r, StoredTicks::AddOnly);
    // An empty column means the list's own wording was chosen and its position stands; a non-empty
    // one is a typed wording that goes back over the list.
    if (!r.UNDO1_KND_NAIYO2.trimmed().isEmpty())
        combo("ComboBox8")->setEditText(r.UNDO1_KND_NAIYO2);
    if (!r.UNDO1_TIME_NAIYO2.trimmed().isEmpty())
        combo("ComboBox9")->setEditText(r.UNDO1_TIME_NAIYO2);

    // Smoking.
    showColumns(smokingColumns(GuidanceForm::Form2024), r, StoredTicks::AddOnly);
    if (r.TABAKO1 == 1 || r.TABAKO2 == 1 || r.TABAKO3 == 1)
        tick("CheckBox45");

    // Other lifestyle; "睡眠の確保" comes back from its two parts.
    showColumns(otherLifestyleColumns(GuidanceForm::Form2024), r, StoredTicks::AddOnly);
    if (r.SONOTA3_KBN == 1 || r.SONOTA3_KBN2 == 1)
        tick("CheckBox52");
    // Any one of these nine columns set to 1 ticks the other-lifestyle section box.
    const int others[] = {r.SONOTA1,     r.SONOTA2,      r.SONOTA3_KBN,  r.SONOTA3_KBN2, r.SONOTA4,
                          r.SONOTA5_KBN, r.SONOTA5_KBN2, r.SONOTA5_KBN3, r.SONOTA5_KBN4};
    if (std::any_of(std::begin(others), std::end(others), [](int value) { return value == 1; }))
        tick("CheckBox49");

    // Blood glucose and HbA1c follow their values.
    check("CheckBox12")->setChecked(false);
    if (check("CheckBox13")->isChecked() || check("CheckBox14")->isChecked() ||
        check("CheckBox15")->isChecked() || !edit("Edit19")->text().trimmed().isEmpty() ||
        !edit("Edit20")->text().trimmed().isEmpty())
        tick("CheckBox12");
    check("CheckBox62")->setChecked(false);
    tickWhenFilled("Edit21", "CheckBox62");

    // Other tests; the stored ticks of the heading boxes only ever add.
    chooseStored("ComboBox3", r.EIYO);
    edit("Edit16")->setText(r.KNS_ETC);
    showColumns(testFlagColumns2024(), r, StoredTicks::AddOnly);
}

// ---- "前回DO", date, count, age ----

void PlanEditor::DoSet() {
    prepareNextPlan();
    // The current BMI belonged to the weight just emptied.
    m_label60->setText(QStringLiteral("BMI："));
}

void PlanEditor::Button6Click() {
    DoSet();
}

void PlanEditor::Button2Click() {
    chooseCreationDate();
}

void PlanEditor::Button11Click() {
    // The dialog works on a copy; minCnt and the label change only for a positive count that
    // differs from the current one.
    TfrmCount dialog(this);
    int count = minCnt;
    dialog.DspSet(count);
    if (count > 0 && count != minCnt) {
        minCnt = count;
        m_label31->setText(continuationLabel(minCnt));
    }
}

void PlanEditor::Label6DblClick() {
    // An empty or non-numeric age field gives 0, so the dialog starts from the age worked out from
    // the birthday.
    int start = wholeNumberOrZero(edit("Edit51")->text());
    if (start == 0)
        start = ageToday(mclPatient.BIRTHDAY);
    TfrmAge dialog(this);
    const int age = dialog.DspSet(start);
    // Returning the starting age leaves both the field and the label unchanged.
    if (age == start)
        return;
    edit("Edit51")->setText(QString::number(age));
    m_label6->setText(ageLabel(age));
}

// Button8Click toggles between pages 0 and 1, so one call reaches the control's page when it is
// not the page shown.
void PlanEditor::revealControl(QWidget* control) {
    for (int page = 0; page < m_pages->count(); ++page) {
        if (m_pages->widget(page)->isAncestorOf(control) && m_pages->currentIndex() != page) {
            Button8Click();
            return;
        }
    }
}

void PlanEditor::Button8Click() {
    auto* button = qobject_cast<QPushButton*>(control(QStringLiteral("Button8")));
    const bool toSecond = m_pages->currentIndex() == 0;
    m_pages->setCurrentIndex(toSecond ? 1 : 0);
    button->setText(toSecond ? QStringLiteral("←前へ") : QStringLiteral("→次へ"));
}

void PlanEditor::Button13Click() {
    // The reverse of goalWeightLeft: a goal weight is worked out from the height and the goal BMI.
    const BmiOutcome weight = weightFromBmi(edit("Edit6")->text(), edit("Edit9")->text());
    if (weight.kind == BmiOutcome::NotANumber)
        messenger().show(warningTitle(), weight.message, MessageIcon::Warning);
    else if (weight.kind == BmiOutcome::Computed)
        edit("Edit8")->setText(weight.text);
}

// ---- templates and doctors ----

void PlanEditor::openTemplates(const QString& kind, QPlainTextEdit* target) {
    TfrmTeikei2024 templates(m_access, this);
    QString text = target->toPlainText();
    // The memo keeps its text unless the dialog returns true with non-blank text, which then
    // replaces it trimmed.
    if (templates.DspSet(kind, text) && !text.trimmed().isEmpty())
        target->setPlainText(text.trimmed());
}

void PlanEditor::Button9Click() {
    openTemplates(QStringLiteral("0"), memo("Memo1"));
}

void PlanEditor::Button4Click() {
    openTemplates(QStringLiteral("1"), memo("Memo2"));
}

void PlanEditor::Button5Click() {
    openTemplates(QStringLiteral("2"), memo("Memo3"));
}

void PlanEditor::Button10Click() {
    // Kinds "2" and "3" both fill Memo3.
    openTemplates(QStringLiteral("3"), memo("Memo3"));
}

void PlanEditor::Button12Click() {
    TfrmDct doctors(m_access, this);
    doctors.DspSet();
    // The doctor dialog may have changed the stored names, so the list is rebuilt from them.
    DoctorSet();
}

void PlanEditor::DoctorSet() {
    DoctorRecords rows;
    m_access.doctors.listAll(rows);
    // decideDoctorChoice chooses the names in the list, the row or typed text to show, and which
    // of the text box and the list is visible.
    const DoctorChoice choice = decideDoctorChoice(rows, edit("Edit28")->text());
    QComboBox* list = combo("ComboBox4");
    list->clear();
    list->addItems(choice.names);
    if (!choice.listEditText.isEmpty()) {
        // findText gives -1 when the name is not in the list; setEditText then still puts the name
        // in the list's own text box.
        list->setCurrentIndex(list->findText(choice.listEditText.trimmed()));
        list->setEditText(choice.listEditText);
    } else {
        list->setCurrentIndex(choice.listIndex);
    }
    edit("Edit28")->setText(choice.text);
    edit("Edit28")->setVisible(choice.textShown);
    list->setVisible(choice.listShown);
}

// ---- saving ----

bool PlanEditor::checksPass() {
    // The checks run in order: numbers and blood-draw date, then the disease and goal rules, then
    // text lengths. Any failure sets bErr and stops the save.
    if (!numberFieldsHoldNumbers() || !bloodDrawDateIsReal()) {
        bErr = true;
        return false;
    }
    PlanCheckInput input;
    input.diabetes = check("CheckBox1")->isChecked();
    input.hypertension = check("CheckBox2")->isChecked();
    input.dyslipidaemia = check("CheckBox3")->isChecked();
    input.goalWeight = edit("Edit8")->text();
    input.goalBmi = edit("Edit9")->text();
    input.goalSystolic = edit("Edit14")->text();
    input.goalDiastolic = edit("Edit15")->text();
    input.goalHbA1c = edit("Edit22")->text();
    // An empty refusal means the rules pass; otherwise it is the message shown to the user.
    const QString refusal = checkBeforeSave(input);
    if (refusal.isEmpty())
        return textsFit();
    messenger().show(warningTitle(), refusal, MessageIcon::Warning);
    bErr = true;
    return false;
}

bool PlanEditor::textsFit() {
    // all_of stops at the first memo that is too long.
    const bool fit = std::all_of(m_limitedTexts.cbegin(), m_limitedTexts.cend(), [](const LimitedText& text) {
        return columnCharacters(text.memo->toPlainText()) <= text.limit;
    });
    if (fit)
        return true;
    // The goal texts stand on page 1: show it, so the cursor lands in the
    // text the message names.
    if (m_pages->currentIndex() != 0)
        Button8Click();
    textsFitTheirColumns(m_limitedTexts);
    bErr = true;
    return false;
}

bool PlanEditor::replacingAgreed() {
    return PlanEditingScreen::replacingAgreed(edit("Edit50")->text().trimmed(), m_storedKDate);
}

void PlanEditor::Plan2_SaveData() {
    tesmarin::Plan2_SaveData(screenValues(), m_plan);
}

void PlanEditor::SaveData() {
    QLineEdit* doctor = edit("Edit28");
    QComboBox* list = combo("ComboBox4");
    // When the text box is empty and the list holds names, the list's text is used: an empty box,
    // with "A" shown in a list of three, gives "A".
    const QString name = resolveDoctorName(doctor->text(), list->currentText(), list->count());
    if (doctor->text().trimmed().isEmpty() && !name.isEmpty())
        doctor->setText(name);
    // screenValues is read after the fallback name is written, so the record gets that name too.
    tesmarin::SaveData(screenValues(), m_plan);
    // The name is remembered for the next plan only once the plan is saved
    // (Toroku).
    if (!m_plan.DR_NM.isEmpty())
        SaveDctr(m_plan.DR_NM, 1);
}

void PlanEditor::Toroku() {
    // bErr is reset here so that BitBtn1Click sees only the outcome of this save.
    bErr = false;
    // The date is the key: a save under the date of another plan of the
    // patient would replace that plan.
    if (!replacingAgreed()) {
        bErr = true;
        return;
    }
    // Plan2_SaveData empties the guidance, test-flag and older-form columns before it writes them;
    // SaveData then writes the header, goals and tests.
    Plan2_SaveData();
    SaveData();
    const bool diabetes = check("CheckBox1")->isChecked();
    const bool hypertension = check("CheckBox2")->isChecked();
    const bool dyslipidaemia = check("CheckBox3")->isChecked();
    PlanSaver saver(m_access);
    Result saved = saver.Toroku(m_plan, minCnt, mainDiseaseOf(diabetes, hypertension, dyslipidaemia),
                                check("CheckBox68")->isChecked());
    if (!saved) {
        // The stored plan is untouched and the screen keeps what was typed:
        // the user can try again or leave through the close box.
        bErr = true;
        reportSaveFailure(saved);
        return;
    }
    // The date now stored becomes the date replacingAgreed compares against on the next save.
    m_storedKDate = m_plan.KDATE;
    if (!m_plan.DR_NM.isEmpty())
        rememberSetting(saved, settings::param::lastDoctorName, m_plan.DR_NM);
    showWarnings(saved, warningTitle());
}

void PlanEditor::BitBtn1Click() {
    if (!checksPass())
        return;
    Toroku();
    // The window closes only when the checks pass and the save succeeds.
    if (!bErr)
        accept();
}

// ---- printing ----

void PlanEditor::Button1Click() {
    if (!checksPass())
        return;
    // Revision 1 prints the 2022 sheet, 2 the 2024 sheet and 3 the 2026 sheet; any other value
    // does nothing.
    switch (settings::readInt(settings::data::formRevision)) {
    case 1:
        Print();
        break;
    case 2:
        Print2();
        break;
    case 3:
        // The 2024 editor has no 2026 sheet: nothing is saved or printed.
        if (m_form == PlanForm::Form2026)
            Print3();
        break;
    default:
        break;
    }
}

PlanPrintOptions PlanEditor::printOptions() const {
    PlanPrintOptions options;
    options.count = minCnt;
    // The flags are passed as 1 or 0.
    options.stamp = check("CheckBox67")->isChecked() ? 1 : 0;
    options.mode = settings::readInt(settings::param::printMode);
    options.pdf = check("CheckBox68")->isChecked() ? 1 : 0;
    options.choosePrinter = check("CheckBox69")->isChecked() ? 1 : 0;
    // The first size in the list, which InitSet selects, gives a text size of 1.
    options.textSize = combo("ComboBox16")->currentIndex() + 1;
    return options;
}

void PlanEditor::reportPrintFailure(const QString& error) {
    messenger().show(warningTitle(), QStringLiteral("PDFを出力できませんでした。\n") + error,
                     MessageIcon::Warning);
}

void PlanEditor::reportPrintResult(const PlanPrintResult& result) {
    // Only one message is shown, in this order: no printer, then failure, then the saved PDF path.
    // A successful print to paper shows nothing.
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

void PlanEditor::Print() {
    TTESMARIN saved;
    if (!saveAndReadBack(saved))
        return;
    // The 2022 sheet takes only the count, not printOptions, and saving a PDF here shows no
    // message.
    const PlanPrintResult result = printPlan2022Sheet(saved, minCnt, printOutput());
    if (!result.ok)
        reportPrintFailure(result.error);
}

void PlanEditor::Print2() {
    saveAndPrint(printPlan2024Sheet);
}

void PlanEditor::Print3() {
    saveAndPrint(printPlan2026Sheet);
}

void PlanEditor::saveAndPrint(PlanPrintResult (*printSheet)(const TTESMARIN&, const PlanPrintOptions&,
                                                            const PrintOutput&)) {
    TTESMARIN saved;
    // Prints the record read back after saving, not m_plan; if the save fails, nothing is printed.
    if (!saveAndReadBack(saved))
        return;
    const PlanPrintResult result = printSheet(saved, printOptions(), printOutput());
    // A print with no PDF keeps the last PDF path.
    if (!result.pdfPath.isEmpty())
        m_lastPdfPath = result.pdfPath;
    reportPrintResult(result);
}

} // namespace tesmarin
