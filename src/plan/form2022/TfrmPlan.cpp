/*
 * Runs the first sheet of the 2022 lifestyle plan. It builds named controls, ticks check boxes as
 * values are entered and keeps the plan being edited in m_plan. InitSet clears the screen and the
 * record, then NewData or DspData fill it for a new or stored plan. SaveData writes the screen
 * into m_plan through Plan2022_SaveSheet1 and collects the names to remember. Toroku checks the
 * entries and stores m_plan with savePlan2022; the second sheet and printing both save into m_plan
 * before they use it.
 */
#include "plan/form2022/TfrmPlan.h"

#include "core/AppSettings.h"
#include "core/Clock.h"
#include "core/DateHelpers.h"
#include "core/Messenger.h"
#include "core/Settings.h"
#include "db/ClinicStores.h"
#include "plan/PlanWidgets.h"
#include "plan/dialogs/TfrmCalender.h"
#include "plan/form2022/Plan2022Layout.h"
#include "plan/form2022/Plan2022Record.h"
#include "plan/form2022/TfrmPlan2.h"
#include "plan/phrases/TfrmTeikei.h"
#include "plan/shared/PlanLayout.h"
#include "plan/shared/PlanPrinting.h"
#include "plan/shared/PlanRules.h"
#include "plan/shared/PlanSaver.h"
#include "print/TfrmPrint2.h"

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

// What a filled field ticks, on leaving it and on showing a stored plan
// (height and weight tick theirs too, with the BMI worked out).
constexpr FieldTick kFieldTicks[] = {
    {"Edit8", "CheckBox5"},   {"Edit10", "CheckBox7"},  {"Edit11", "CheckBox7"},  {"Edit12", "CheckBox9"},
    {"Edit13", "CheckBox9"},  {"Edit14", "CheckBox9"},  {"Edit15", "CheckBox9"},  {"Edit16", "CheckBox11"},
    {"Edit19", "CheckBox12"}, {"Edit21", "CheckBox16"}, {"Edit22", "CheckBox16"}, {"Edit23", "CheckBox17"},
    {"Edit24", "CheckBox18"}, {"Edit25", "CheckBox19"}, {"Edit26", "CheckBox20"}, {"Edit27", "CheckBox21"},
};

QLabel* text(QWidget* parent, const QString& caption) {
    return new QLabel(caption, parent);
}

} // namespace

TfrmPlan::TfrmPlan(ClinicStores& access, QWidget* parent)
    : PlanEditingScreen(access, parent, TypedListText::QtDefault) {
    setObjectName(QStringLiteral("TfrmPlan"));
    setWindowTitle(QStringLiteral("生活習慣病療養計画書入力"));
    // buildScreen must run first, because wireRules and nameNumberFields look the controls up by
    // name.
    buildScreen();
    wireRules();
    nameNumberFields(commonNumberFields());
    makeToolWindow(this, ToolWindowStyle::CloseBox, 695, 610);
}

void TfrmPlan::buildScreen() {
    // This is the common width of the number fields; the blood pressure fields use a narrower 36.
    constexpr int kNumber = 46;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 4, 6, 4);
    outer->setSpacing(3);

    // Patient, diseases, date.
    outer->addLayout(patientRow2022(this, makePatientControls(100, false)));
    QPushButton* dateButton = makeButton("Button2", QStringLiteral("記入日"));
    QLineEdit* date = makeEdit("Edit29", 120, false);
    // The creation date cannot be typed. It changes only through the 記入日 button, which calls
    // chooseCreationDate.
    date->setReadOnly(true);
    date->setFocusPolicy(Qt::ClickFocus);
    QLineEdit* ymd = makeEdit("Edit30", 0, true);
    ymd->hide();
    // Kept as a member because InitSet, NewData and DspData each relabel it.
    m_label31 = makeLabel("Label31", QStringLiteral("新規"));
    outer->addLayout(planRow({makeCheck("CheckBox1", QStringLiteral("糖尿病")),
                              makeCheck("CheckBox2", QStringLiteral("高血圧症")),
                              makeCheck("CheckBox3", QStringLiteral("脂質異常症")), nullptr, dateButton, date,
                              m_label31, makeButton("Button6", QStringLiteral("前回DO"))}));

    // Tests (left) and blood tests (right).
    auto* columns = new QHBoxLayout;
    columns->setSpacing(4);
    auto* tests = new QGroupBox(QStringLiteral("【検査・問診】"), this);
    QGridLayout* t = sectionGrid(tests);
    int r = 0;
    t->addWidget(makeCheck("CheckBox4", QStringLiteral("身長")), r, 0);
    t->addLayout(planRow({makeEdit("Edit6", kNumber, true, 5), text(this, QStringLiteral("cm")), nullptr}),
                 r++, 1);
    t->addWidget(makeCheck("CheckBox5", QStringLiteral("体重：")), r, 0);
    t->addLayout(planRow({makeEdit("Edit7", kNumber, true, 5), text(this, QStringLiteral("kg →")),
                          makeEdit("Edit8", kNumber, true, 5), text(this, QStringLiteral("kg")), nullptr}),
                 r++, 1);
    // BMI is read-only and is filled only by currentBmi.
    QLineEdit* bmi = makeEdit("Edit9", kNumber, true, 5);
    bmi->setReadOnly(true);
    bmi->setFocusPolicy(Qt::ClickFocus);
    t->addWidget(makeCheck("CheckBox6", QStringLiteral("BMI")), r, 0);
    t->addLayout(planRow({bmi, nullptr}), r++, 1);
    t->addWidget(makeCheck("CheckBox7", QStringLiteral("腹囲：")), r, 0);
    t->addLayout(planRow({makeEdit("Edit10", kNumber, true, 5), text(this, QStringLiteral("cm →")),
                          makeEdit("Edit11", kNumber, true, 5), text(this, QStringLiteral("cm")), nullptr}),
                 r++, 1);
    t->addWidget(makeCheck("CheckBox8", QStringLiteral("栄養状態")), r, 0);
    t->addWidget(
        makeCombo("ComboBox3",
                  {QStringLiteral("低栄養状態の恐れ"), QStringLiteral("良好"), QStringLiteral("肥満")}, false,
                  140),
        r++, 1);
    t->addWidget(makeCheck("CheckBox9", QStringLiteral("収縮期／拡張期血圧：")), r++, 0, 1, 2);
    t->addLayout(planRow({makeEdit("Edit12", 36, true, 3), text(this, QStringLiteral("/")),
                          makeEdit("Edit13", 36, true, 3), text(this, QStringLiteral("→")),
                          makeEdit("Edit14", 36, true, 3), text(this, QStringLiteral("/")),
                          makeEdit("Edit15", 36, true, 3), text(this, QStringLiteral("mmHg")), nullptr}),
                 r++, 0, 1, 2);
    t->addWidget(makeCheck("CheckBox10", QStringLiteral("運動負荷心電図")), r++, 0, 1, 2);
    t->addWidget(makeCheck("CheckBox11", QStringLiteral("その他")), r, 0);
    t->addWidget(makeEdit("Edit16", 0, false, 100), r++, 1);
    t->addWidget(text(this, QStringLiteral("【問診 】")), r++, 0, 1, 2);
    t->addLayout(planRow({makeCheck("CheckBox22", QStringLiteral("食事の状況")),
                          makeCheck("CheckBox23", QStringLiteral("運動の状況")),
                          makeCheck("CheckBox24", QStringLiteral("たばこ")), nullptr}),
                 r++, 0, 1, 2);
    t->addLayout(planRow({makeCheck("CheckBox25", QStringLiteral("歯科の受診状況")),
                          makeCheck("CheckBox26", QStringLiteral("その他の生活")), nullptr}),
                 r++, 0, 1, 2);
    t->setRowStretch(r, 1);
    columns->addWidget(tests, 1);

    auto* blood = new QGroupBox(QStringLiteral("【血液検査】"), this);
    QGridLayout* b = sectionGrid(blood);
    r = 0;
    b->addLayout(planRow({text(this, QStringLiteral("採血日")), makeEdit("Edit17", 26, true, 2),
                          text(this, QStringLiteral("月")), makeEdit("Edit18", 26, true, 2),
                          text(this, QStringLiteral("日")), nullptr}),
                 r++, 0, 1, 2);
    b->addLayout(planRow({makeCheck("CheckBox12", QStringLiteral("血糖")),
                          makeCheck("CheckBox13", QStringLiteral("空腹時")),
                          makeCheck("CheckBox14", QStringLiteral("随時")),
                          makeCheck("CheckBox15", QStringLiteral("食後")), nullptr}),
                 r++, 0, 1, 2);
    b->addLayout(planRow({text(this, QStringLiteral("（")), makeEdit("Edit19", 30, true, 4),
                          text(this, QStringLiteral("）時間")), makeEdit("Edit20", kNumber, true, 6),
                          text(this, QStringLiteral("mg/dl")), nullptr}),
                 r++, 0, 1, 2);
    b->addWidget(makeCheck("CheckBox16", QStringLiteral("HbA1ｃ：")), r, 0);
    b->addLayout(planRow({makeEdit("Edit21", kNumber, true, 5), text(this, QStringLiteral("％ →")),
                          makeEdit("Edit22", kNumber, true, 5), text(this, QStringLiteral("％")), nullptr}),
                 r++, 1);
    // The three arrays run in parallel. Entry i pairs CheckBox17+i with Edit23+i, the same pairs
    // kFieldTicks uses.
    const char* boxes[] = {"CheckBox17", "CheckBox18", "CheckBox19", "CheckBox20"};
    const char* values[] = {"Edit23", "Edit24", "Edit25", "Edit26"};
    const QString captions[] = {QStringLiteral("総コレステロール"), QStringLiteral("中性脂肪"),
                                QStringLiteral("HDLコレステロール"), QStringLiteral("LDLコレステロール")};
    for (int i = 0; i < 4; ++i) {
        b->addWidget(makeCheck(boxes[i], captions[i]), r, 0);
        b->addLayout(
            planRow({makeEdit(values[i], kNumber, true, 6), text(this, QStringLiteral("mg/dl")), nullptr}),
            r++, 1);
    }
    b->addWidget(makeCheck("CheckBox21", QStringLiteral("その他")), r, 0);
    b->addWidget(makeEdit("Edit27", 0, false, 100), r++, 1);
    b->setRowStretch(r, 1);
    columns->addWidget(blood, 1);
    outer->addLayout(columns);

    // Goals.
    const QString goalCaption = QStringLiteral("【①達成目標】：患者と相談した目標");
    const QString actionCaption = QStringLiteral("【②行動目標】：患者と相談した目標");
    QPlainTextEdit* goal = makeMemo("Memo1");
    goal->setFixedHeight(64);
    QPlainTextEdit* action = makeMemo("Memo2");
    action->setFixedHeight(64);
    // limitToPlanColumn records the memo against TASSEI in m_limitedTexts, which Toroku checks
    // with textsFitTheirColumns before saving.
    outer->addLayout(planRow({text(this, goalCaption), nullptr,
                              limitToPlanColumn(m_limitedTexts, goal, goalCaption, "TASSEI", this),
                              makeButton("Button4", QStringLiteral("定型文"))}));
    outer->addWidget(goal);
    outer->addLayout(planRow({text(this, actionCaption), nullptr,
                              limitToPlanColumn(m_limitedTexts, action, actionCaption, "KODO", this),
                              makeButton("Button5", QStringLiteral("定型文"))}));
    outer->addWidget(action);

    // Doctor and buttons.
    QLineEdit* doctor = makeEdit("Edit28", 150, false, 40);
    // The editable doctor list and Edit28 take turns being visible, as set by fillDoctorList and
    // DspData.
    QComboBox* doctors = makeCombo("ComboBox4", {}, true, 150);
    QPushButton* printButton = makeButton("Button1", QStringLiteral("印刷"));
    QPushButton* secondSheet = makeButton("Button3", QStringLiteral("重点を置く領域"));
    QPushButton* closeButton = makeButton("BitBtn1", QStringLiteral("閉じる(&C)"));
    outer->addLayout(planRow({text(this, QStringLiteral("医師氏名")), doctor, doctors, nullptr, secondSheet,
                              printButton, closeButton}));

    connect(dateButton, &QPushButton::clicked, this, &TfrmPlan::Button2Click);
    // Buttons created inside planRow lists are kept in no local, so they are fetched by name.
    // qobject_cast gives null if the named control is not a push button.
    connect(qobject_cast<QPushButton*>(control(QStringLiteral("Button6"))), &QPushButton::clicked, this,
            &TfrmPlan::Button6Click);
    connect(qobject_cast<QPushButton*>(control(QStringLiteral("Button4"))), &QPushButton::clicked, this,
            &TfrmPlan::Button4Click);
    connect(qobject_cast<QPushButton*>(control(QStringLiteral("Button5"))), &QPushButton::clicked, this,
            &TfrmPlan::Button5Click);
    connect(printButton, &QPushButton::clicked, this, &TfrmPlan::Button1Click);
    connect(secondSheet, &QPushButton::clicked, this, &TfrmPlan::Button3Click);
    connect(closeButton, &QPushButton::clicked, this, &TfrmPlan::BitBtn1Click);
}

void TfrmPlan::wireRules() {
    // A glucose timing ticked ticks "血糖".
    for (const char* name : {"CheckBox13", "CheckBox14", "CheckBox15"}) {
        // The rule only ticks. Clearing a timing leaves 血糖 ticked.
        connect(check(name), &QCheckBox::toggled, this, [this](bool on) {
            if (on)
                tick("CheckBox12");
        });
    }
}

void TfrmPlan::onLeave(const QString& name) {
    // Height and weight tick their own boxes and also recompute the BMI, so they are handled
    // before the table.
    if (name == u"Edit6") {
        tickWhenFilled("Edit6", "CheckBox4");
        currentBmi();
        return;
    }
    if (name == u"Edit7") {
        tickWhenFilled("Edit7", "CheckBox5");
        currentBmi();
        return;
    }
    // Any chosen entry ticks 栄養状態; index -1 (nothing chosen) leaves it alone.
    if (name == u"ComboBox3") {
        if (combo("ComboBox3")->currentIndex() >= 0)
            tick("CheckBox8");
        return;
    }
    // All other fields go through the kFieldTicks table.
    tickOnLeave(kFieldTicks, name);
}

void TfrmPlan::currentBmi() {
    const BmiOutcome bmi = computeBmi(edit("Edit6")->text(), edit("Edit7")->text());
    // Any outcome other than these two leaves Edit9 and CheckBox6 as they were.
    if (bmi.kind == BmiOutcome::NotANumber) {
        messenger().show(warningTitle(), bmi.message, MessageIcon::Warning);
    } else if (bmi.kind == BmiOutcome::Computed) {
        edit("Edit9")->setText(bmi.text);
        tick("CheckBox6");
    }
}

// ---- opening ----

void TfrmPlan::showOpenedPlan() {
    // InitSet runs first so that showPlanOfOpening starts from a cleared screen and an empty
    // record.
    InitSet();
    showPlanOfOpening();
}

void TfrmPlan::InitSet() {
    clearControls();
    m_label31->setText(QStringLiteral("新規"));
    bErr = false;
    // Resetting this flag makes a fresh plan offer the remembered names on the second sheet again.
    m_secondSheetWritten = false;
    m_plan = TTESMARIN();
    // m_storedKDate is passed to replacingAgreed on save. It stays empty until a save succeeds.
    m_storedKDate.clear();
    edit("Edit1")->setText(mstPatient_No);
    showPatient(mstPatient_No);
    showToday();
    fillDoctorList();
}

void TfrmPlan::fillDoctorList() {
    DoctorRecords rows;
    const bool read = m_access.doctors.listAll(rows);
    const QStringList names = namesOfKind(rows, 1);
    QComboBox* list = combo("ComboBox4");
    list->clear();
    list->addItems(names);
    // Exactly one doctor is preselected. With zero or two or more doctors, nothing is chosen and
    // the text is blank.
    list->setCurrentIndex(names.size() == 1 ? 0 : -1);
    if (names.size() != 1)
        list->clearEditText();
    // If the table cannot be read, the list is hidden and the free-text Edit28 is shown instead.
    list->setVisible(read);
    edit("Edit28")->setVisible(!read);
}

void TfrmPlan::NewData() {
    m_label31->setText(countLabel(1));
    const QString remembered = settings::readText(settings::param::lastDoctorName);
    // Only a non-blank remembered name replaces the list text.
    if (!remembered.trimmed().isEmpty())
        combo("ComboBox4")->setEditText(remembered);
}

void TfrmPlan::DspData() {
    const TTESMARIN& r = m_plan;
    showStoredCreationDate(r.KDATE, true);
    // The count label falls back to 1 when minCnt is 0 or less.
    m_label31->setText(countLabel(minCnt > 0 ? minCnt : 1));

    showColumns(diseaseColumns(), r, StoredTicks::Exactly);
    showColumns(measuredValueColumns(), r, StoredTicks::Exactly);
    showColumns(nutritionColumns(), r, StoredTicks::Exactly);
    edit("Edit16")->setText(r.ETC);
    // Characters 5–6 and 7–8 of SAIKETUDAY go to the month and day fields.
    edit("Edit17")->setText(r.SAIKETUDAY.mid(4, 2));
    edit("Edit18")->setText(r.SAIKETUDAY.mid(6, 2));
    showColumns(bloodTestColumns(), r, StoredTicks::Exactly);
    showColumns(interviewColumns(), r, StoredTicks::Exactly);
    showColumns(goalTextColumns2022(), r, StoredTicks::Exactly);

    // The marks of the values present.
    tickFilled(kFieldTicks);
    // Height and weight are not in kFieldTicks, because leaving them also drives the BMI, so they
    // are ticked here.
    tickWhenFilled("Edit7", "CheckBox5");
    tickWhenFilled("Edit6", "CheckBox4");
    if (r.EIYO > 0)
        tick("CheckBox8");
    if (r.KUHUKU == 1 || r.ZUIJI == 1 || r.SYOKUGO == 1)
        tick("CheckBox12");
    // BMI is recomputed rather than read from the record, and only when both the stored height and
    // weight are present.
    if (!r.SINCHO.trimmed().isEmpty() && !r.TAIJYU1.trimmed().isEmpty())
        currentBmi();

    // A stored doctor shows in the text field; the list steps aside.
    edit("Edit28")->setText(r.DR_NM);
    // An empty stored doctor leaves the list as fillDoctorList set it.
    if (!r.DR_NM.trimmed().isEmpty()) {
        combo("ComboBox4")->hide();
        edit("Edit28")->show();
    }
}

// ---- "前回DO", date, templates ----

void TfrmPlan::DoSet() {
    prepareNextPlan();
}

void TfrmPlan::Button6Click() {
    DoSet();
}

void TfrmPlan::Button2Click() {
    chooseCreationDate();
}

void TfrmPlan::openTemplates(const QString& kind, const char* target) {
    TfrmTeikei templates(m_access, this);
    // The current memo text is passed in, and the dialog edits chosen in place.
    QString chosen = memo(target)->toPlainText();
    // The memo changes only when the dialog reports success and the text is not blank; the text is
    // stored trimmed.
    if (templates.DspSet(kind, chosen) && !chosen.trimmed().isEmpty())
        memo(target)->setPlainText(chosen.trimmed());
}

void TfrmPlan::Button4Click() {
    openTemplates(QStringLiteral("0"), "Memo1");
}

void TfrmPlan::Button5Click() {
    openTemplates(QStringLiteral("1"), "Memo2");
}

void TfrmPlan::Button3Click() {
    // Sheet 1 is saved into m_plan first, so the second sheet works on a record that holds both
    // sheets.
    SaveData();
    TfrmPlan2 second(m_access, this);
    // The second sheet prints through this sheet's Print, which saves and reads back the whole
    // record.
    second.setPrintHandler([this] { Print(); });
    // A new plan offers the remembered names until the second sheet has
    // written the record once; after that it shows what was entered there.
    second.DspSet(minKbn == 1 && !m_secondSheetWritten ? 1 : 0, m_plan);
    m_secondSheetWritten = true;
    // Back to this sheet, so that its keys (Alt+C) work at once.
    activateWindow();
}

// ---- saving ----

void TfrmPlan::SaveData() {
    // The doctor name is resolved before screenValues is read, so a blank field takes the list's
    // text.
    if (edit("Edit28")->text().trimmed().isEmpty()) {
        const QString listed = combo("ComboBox4")->currentText().trimmed();
        edit("Edit28")->setText(listed);
    }
    Plan2022_SaveSheet1(screenValues(), mstPatient_No, m_plan);

    const std::pair<QString, settings::TextSetting> doctors[] = {
        {m_plan.DR_NM, settings::param::lastDoctorName}, {m_plan.DR_NM2, settings::param::lastDoctorName2}};
    // The names are remembered for the next plan only once the plan is
    // saved (Toroku).
    m_namesToRemember.clear();
    // Each non-blank name goes to SaveDctr with kind 1 for doctors and kind 2 for staff, the kinds
    // namesOfKind filters on.
    for (const auto& [name, key] : doctors) {
        if (name.trimmed().isEmpty())
            continue;
        SaveDctr(name, 1);
        m_namesToRemember.append({key, name.trimmed()});
    }
    const QString staff[] = {m_plan.TANTO_NM, m_plan.TANTO_NM2, m_plan.TANTO_NM3, m_plan.TANTO_NM4,
                             m_plan.TANTO_NM5};
    for (int i = 0; i < 5; ++i) {
        if (staff[i].trimmed().isEmpty())
            continue;
        SaveDctr(staff[i], 2);
        // Staff name i is paired with staffNameKeys().at(i), so both lists must keep the TANTO_NM
        // to TANTO_NM5 order.
        m_namesToRemember.append({staffNameKeys().at(i), staff[i].trimmed()});
    }
}

void TfrmPlan::Toroku() {
    bErr = false;
    // An empty plan is skipped silently and leaves bErr false.
    if (plan2022IsEmpty(screenValues()))
        return;
    // The date is the key: a save under the date of another plan of the
    // patient would replace that plan.
    if (!numberFieldsHoldNumbers() || !bloodDrawDateIsReal() || !textsFitTheirColumns(m_limitedTexts) ||
        !replacingAgreed(mstPatient_No, m_storedKDate)) {
        // The checks stop at the first failure, so the replace question is asked only after the
        // numbers, the blood draw date and the text lengths pass.
        bErr = true;
        return;
    }
    // The screen is written into m_plan only after every check has passed.
    SaveData();
    Result saved = savePlan2022(m_access, m_plan);
    if (!saved) {
        // The stored plan is untouched and the screen keeps what was typed.
        bErr = true;
        reportSaveFailure(saved);
        return;
    }
    // The stored date is kept as the key that the next save passes to replacingAgreed.
    m_storedKDate = m_plan.KDATE;
    // Names are remembered only after a committed save; each rememberSetting call receives the
    // save's Result.
    for (const auto& [key, name] : m_namesToRemember)
        rememberSetting(saved, key, name);
    showWarnings(saved, warningTitle());
}

void TfrmPlan::BitBtn1Click() {
    Toroku();
    // The sheet closes whenever Toroku reports no error, and that includes the case where an empty
    // plan was skipped.
    if (!bErr)
        accept();
}

// ---- printing ----

void TfrmPlan::Button1Click() {
    // Printing needs at least one of the three main diseases ticked.
    if (!check("CheckBox1")->isChecked() && !check("CheckBox2")->isChecked() &&
        !check("CheckBox3")->isChecked()) {
        messenger().show(warningTitle(), QStringLiteral("主病のチェックがありません"), MessageIcon::Warning);
        return;
    }
    Print();
}

void TfrmPlan::Print() {
    TTESMARIN saved;
    // Printing works from the record as stored and read back, and nothing prints when saving or
    // reading fails.
    if (!saveAndReadBack(saved))
        return;
    const int revision = settings::readInt(settings::data::formRevision);
    // Form revision 1 prints the 2022 sheet directly, and revisions 2 and 3 go through TfrmPrint2
    // with kPrintPreview. Any other value prints nothing.
    if (revision == 1) {
        printPlan2022Sheet(saved, minCnt, printOutput());
    } else if (revision == 2 || revision == 3) {
        TfrmPrint2 form;
        form.setOutput(printOutput());
        form.PrintSet(saved, minCnt, 0, kPrintPreview, 0, 0, 1);
    }
}

} // namespace tesmarin
