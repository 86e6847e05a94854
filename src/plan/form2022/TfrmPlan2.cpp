/*
 * Builds and runs the second sheet of the 2022 plan, covering diet, exercise, smoking, other
 * lifestyle, medication, problems, other facilities, the three 有/無 questions, and the staff and
 * doctor names. OpenSheet binds the sheet to a TTESMARIN record owned by the caller, clears the
 * controls, refills the name lists and shows the patient. It then either fills in remembered names
 * for a new plan or shows the values stored in the record. Tables tie boxes and fields to the
 * boxes they tick. 戻る and 印刷 first check the number fields, then SaveData writes the screen back
 * into that same record.
 */
#include "plan/form2022/TfrmPlan2.h"

#include "core/AppSettings.h"
#include "core/Settings.h"
#include "db/ClinicStores.h"
#include "plan/PlanWidgets.h"
#include "plan/form2022/Plan2022Layout.h"
#include "plan/form2022/Plan2022Record.h"
#include "plan/shared/PlanLayout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tesmarin {

namespace {

// The staff name fields and the lists beside them; the last pair is the
// doctor of the second sheet.
struct NamePair {
    const char* field;
    const char* list;
};
// The order matters: NewData pairs settings keys 0 to 4 with the first five entries by index, and
// fillStaffLists finds the doctor list by the name "ComboBox15", so the doctor pair must stay
// last.
constexpr NamePair kNamePairs[] = {{"Edit13", "ComboBox10"}, {"Edit21", "ComboBox11"},
                                   {"Edit22", "ComboBox12"}, {"Edit24", "ComboBox13"},
                                   {"Edit25", "ComboBox14"}, {"Edit28", "ComboBox15"}};

// What ticking a box ticks with it.
constexpr std::pair<const char*, const char*> kBoxTicks[] = {
    // Diet: every measure ticks the section; the meal times tick their heading.
    {"CheckBox5", "CheckBox4"},
    {"CheckBox6", "CheckBox4"},
    {"CheckBox7", "CheckBox4"},
    {"CheckBox8", "CheckBox4"},
    {"CheckBox10", "CheckBox4"},
    {"CheckBox11", "CheckBox4"},
    {"CheckBox13", "CheckBox4"},
    {"CheckBox12", "CheckBox4"},
    {"CheckBox18", "CheckBox4"},
    {"CheckBox14", "CheckBox4"},
    {"CheckBox15", "CheckBox13"},
    {"CheckBox16", "CheckBox13"},
    {"CheckBox17", "CheckBox13"},
    // Exercise.
    {"CheckBox20", "CheckBox19"},
    {"CheckBox21", "CheckBox19"},
    {"CheckBox48", "CheckBox19"},
    // Smoking.
    {"CheckBox23", "CheckBox22"},
    {"CheckBox24", "CheckBox22"},
    {"CheckBox25", "CheckBox22"},
    // Other lifestyle.
    {"CheckBox27", "CheckBox26"},
    {"CheckBox28", "CheckBox26"},
    {"CheckBox29", "CheckBox26"},
    {"CheckBox31", "CheckBox26"},
    {"CheckBox32", "CheckBox26"},
    {"CheckBox30", "CheckBox29"},
    {"CheckBox34", "CheckBox33"},
    {"CheckBox35", "CheckBox33"},
    {"CheckBox36", "CheckBox33"},
    {"CheckBox37", "CheckBox33"},
};

// What filling a field ticks, on leaving it.
constexpr FieldTick kFieldTicks[] = {
    {"Edit6", "CheckBox8"},   {"Edit8", "CheckBox10"},  {"Edit10", "CheckBox11"}, {"Edit11", "CheckBox18"},
    {"Edit12", "CheckBox14"}, {"Edit14", "CheckBox20"}, {"Edit15", "CheckBox20"}, {"Edit17", "CheckBox20"},
    {"Edit19", "CheckBox21"}, {"Edit20", "CheckBox48"}, {"Edit23", "CheckBox38"},
};

} // namespace

// buildScreen must run first, because wireRules and nameNumberFields look the controls up by the
// object names that buildScreen gives them.
TfrmPlan2::TfrmPlan2(ClinicStores& access, QWidget* parent) : PlanScreen(access, parent) {
    setObjectName(QStringLiteral("TfrmPlan2"));
    setWindowTitle(QStringLiteral("生活習慣病療養計画書入力（重点を置く領域）"));
    buildScreen();
    wireRules();
    static constexpr NumberField kGuidanceNumbers[] = {
        {"Edit7", "節酒（週の回数）", true},
        {"Edit9", "間食（週の回数）", true},
        {"Edit16", "運動の頻度（日）", true},
        {"Edit17", "運動の強度（拍/分）", true},
    };
    nameNumberFields(kGuidanceNumbers);
    // The sheet is a fixed tool window, 681 wide and 763 high.
    makeToolWindow(this, ToolWindowStyle::NoBorderIcons, 681, 763);
}

// Every control is created under an object name, and the tables, DspData2 and SaveData find it
// again by that name. Renaming a control here silently detaches it from those rules.
void TfrmPlan2::buildScreen() {
    auto label = [this](const QString& caption) { return new QLabel(caption, this); };
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 3, 6, 3);
    outer->setSpacing(2);

    // The patient, as on the first sheet; it is only shown here.
    auto* patient = new QWidget(this);
    patient->setObjectName(QStringLiteral("Panel1"));
    patient->setLayout(patientRow2022(this, makePatientControls(100, false)));
    patient->layout()->setContentsMargins(0, 0, 0, 0);
    // The patient panel is only a display; DspData fills it from the record, and disabling it
    // keeps it from being edited here.
    patient->setEnabled(false);
    outer->addWidget(patient);

    const QStringList kindOrAmount = {QStringLiteral("種類"), QStringLiteral("量")};
    auto staffRow = [&](const char* field, const char* list, const QString& caption) {
        return planRow(
            {nullptr, label(caption), makeEdit(field, 120, false, 40), makeCombo(list, {}, true, 120)});
    };

    // Diet.
    auto* diet = new QGroupBox(this);
    QVBoxLayout* d = sectionRows(diet, 1, 1);
    d->addLayout(planRow(
        {makeCheck("CheckBox4", QStringLiteral("食事")),
         makeCheck("CheckBox5", QStringLiteral("食事摂取量を適正にする")),
         makeCheck("CheckBox6", QStringLiteral("野菜・きのこ・海藻などの食物繊維の摂取を増やす")), nullptr}));
    d->addLayout(
        planRow({makeCheck("CheckBox7", QStringLiteral("油を使った料理（揚げ物や炒め物等）の摂取を減らす")),
                 nullptr}));
    // Edit7 and Edit9 hold weekly counts and are among the fields checked as numbers before
    // saving.
    d->addLayout(planRow(
        {makeCheck("CheckBox8", QStringLiteral("節酒：")), makeCombo("ComboBox3", kindOrAmount, false, 56),
         makeEdit("Edit6", 0, false, 50), label(QStringLiteral("（週")), makeEdit("Edit7", 30, true, 2),
         label(QStringLiteral("回）")), makeCheck("CheckBox10", QStringLiteral("間食：")),
         makeCombo("ComboBox4", kindOrAmount, false, 56), makeEdit("Edit8", 0, false, 50),
         label(QStringLiteral("（週")), makeEdit("Edit9", 30, true, 2), label(QStringLiteral("回）"))}));
    // ComboBox5 is not in kFieldTicks; onLeave handles it separately, ticking CheckBox11 once an
    // entry is chosen.
    d->addLayout(planRow(
        {makeCheck("CheckBox11", QStringLiteral("食べ方：")),
         makeCombo("ComboBox5", {QStringLiteral("ゆっくり食べる"), QStringLiteral("その他")}, false, 120),
         makeEdit("Edit10", 0, false, 50), makeCheck("CheckBox13", QStringLiteral("食事時間：")),
         makeCheck("CheckBox15", QStringLiteral("朝食")), makeCheck("CheckBox16", QStringLiteral("昼食")),
         makeCheck("CheckBox17", QStringLiteral("夕食")), nullptr}));
    d->addLayout(planRow({makeCheck("CheckBox12", QStringLiteral("食塩・調味料を控える")),
                          makeCheck("CheckBox18", QStringLiteral("外食の際の注意事項")),
                          makeEdit("Edit11", 0, false, 100)}));
    d->addLayout(
        planRow({makeCheck("CheckBox14", QStringLiteral("その他")), makeEdit("Edit12", 0, false, 100)}));
    d->addLayout(staffRow("Edit13", "ComboBox10", QStringLiteral("担当者の氏名")));
    outer->addWidget(diet);

    // Exercise.
    auto* exercise = new QGroupBox(this);
    QVBoxLayout* e = sectionRows(exercise, 1, 1);
    e->addLayout(planRow({makeCheck("CheckBox19", QStringLiteral("運動")),
                          makeCheck("CheckBox20", QStringLiteral("運動処方")), label(QStringLiteral("種類")),
                          makeCombo("ComboBox6", {QStringLiteral("ウォーキング")}, false, 110),
                          makeEdit("Edit14", 0, false, 50), label(QStringLiteral("時間")),
                          makeCombo("ComboBox7", {QStringLiteral("３０分以上")}, false, 90),
                          makeEdit("Edit15", 0, false, 50)}));
    e->addLayout(planRow(
        {label(QStringLiteral("頻度")),
         makeCombo("ComboBox8", {QStringLiteral("ほぼ毎日"), QStringLiteral("週")}, false, 90),
         makeEdit("Edit16", 40, true, 10), label(QStringLiteral("日　強度")),
         makeCombo("ComboBox9", {QStringLiteral("息がはずむが会話が可能な強さ"), QStringLiteral("脈拍")},
                   false, 200),
         makeEdit("Edit17", 40, true, 10), label(QStringLiteral("拍/分")),
         makeEdit("Edit18", 0, false, 50)}));
    e->addLayout(planRow({makeCheck("CheckBox21", QStringLiteral("日常生活の活動量増加")),
                          makeEdit("Edit19", 0, false, 100)}));
    e->addLayout(planRow({makeCheck("CheckBox48", QStringLiteral("運動時の注意事項など")),
                          makeEdit("Edit20", 0, false, 100)}));
    e->addLayout(staffRow("Edit21", "ComboBox11", QStringLiteral("担当者の氏名")));
    outer->addWidget(exercise);

    // Smoking.
    auto* smoking = new QGroupBox(this);
    QVBoxLayout* s = sectionRows(smoking, 1, 1);
    s->addLayout(planRow({makeCheck("CheckBox22", QStringLiteral("たばこ")),
                          makeCheck("CheckBox23", QStringLiteral("非喫煙者である")),
                          makeCheck("CheckBox24", QStringLiteral("禁煙・節煙の有効性")),
                          makeCheck("CheckBox25", QStringLiteral("禁煙の実施方法等")), nullptr}));
    s->addLayout(staffRow("Edit22", "ComboBox12", QStringLiteral("担当者の氏名")));
    outer->addWidget(smoking);

    // Other lifestyle.
    auto* other = new QGroupBox(this);
    QVBoxLayout* o = sectionRows(other, 1, 1);
    o->addLayout(planRow(
        {makeCheck("CheckBox26", QStringLiteral("その他")), makeCheck("CheckBox27", QStringLiteral("仕事")),
         makeCheck("CheckBox28", QStringLiteral("余暇")),
         makeCheck("CheckBox29", QStringLiteral("睡眠の確保")), makeCheck("CheckBox30", QStringLiteral("質")),
         makeCheck("CheckBox31", QStringLiteral("量")), makeCheck("CheckBox32", QStringLiteral("減量")),
         nullptr}));
    o->addLayout(planRow(
        {makeCheck("CheckBox33", QStringLiteral("家庭での計測")),
         makeCheck("CheckBox34", QStringLiteral("歩数")), makeCheck("CheckBox35", QStringLiteral("体重")),
         makeCheck("CheckBox36", QStringLiteral("血圧")), makeCheck("CheckBox37", QStringLiteral("腹囲")),
         makeCheck("CheckBox38", QStringLiteral("その他")), makeEdit("Edit23", 0, false, 100)}));
    o->addLayout(staffRow("Edit24", "ComboBox13", QStringLiteral("担当者の氏名")));
    outer->addWidget(other);

    // Medication.
    auto* medication = new QGroupBox(this);
    QVBoxLayout* m = sectionRows(medication, 1, 1);
    m->addLayout(
        planRow({label(QStringLiteral("【服薬指導】")), makeCheck("CheckBox39", QStringLiteral("処方なし")),
                 makeCheck("CheckBox40", QStringLiteral("薬の説明")), nullptr}));
    m->addLayout(staffRow("Edit25", "ComboBox14", QStringLiteral("担当者の氏名")));
    outer->addWidget(medication);

    outer->addWidget(label(QStringLiteral("【療養を行うにあたっての問題点】")));
    outer->addWidget(makeEdit("Edit26", 0, false, 200));
    outer->addWidget(label(QStringLiteral("【他の施設の利用状況について】")));
    outer->addWidget(makeEdit("Edit27", 0, false, 200));
    // Each question has a 有 box and a 無 box; DspData2 ticks exactly one of each pair from the
    // record.
    outer->addLayout(planRow({label(QStringLiteral("【特定健康診査の受診の有無】")), nullptr,
                              makeCheck("CheckBox41", QStringLiteral("有")),
                              makeCheck("CheckBox42", QStringLiteral("無"))}));
    outer->addLayout(planRow({label(QStringLiteral("【特定保健指導の利用の有無】")), nullptr,
                              makeCheck("CheckBox43", QStringLiteral("有")),
                              makeCheck("CheckBox44", QStringLiteral("無"))}));
    outer->addLayout(planRow({label(QStringLiteral("【保険者からの情報提供の求めに対する協力の同意】")),
                              nullptr, makeCheck("CheckBox45", QStringLiteral("有")),
                              makeCheck("CheckBox46", QStringLiteral("無"))}));
    QPushButton* printButton = makeButton("Button1", QStringLiteral("印刷"));
    QPushButton* back = makeButton("BitBtn1", QStringLiteral("戻る"));
    // ComboBox15 receives doctor names, while the other five lists receive staff names (see
    // fillStaffLists).
    outer->addLayout(planRow({label(QStringLiteral("医師氏名")), makeEdit("Edit28", 120, false, 40),
                              makeCombo("ComboBox15", {}, true, 120), nullptr, printButton, back}));
    outer->addStretch(1);

    connect(printButton, &QPushButton::clicked, this, &TfrmPlan2::Button1Click);
    connect(back, &QPushButton::clicked, this, &TfrmPlan2::BitBtn1Click);
}

// Ticks only ever add: turning a box off leaves its target ticked. QCheckBox emits toggled only on
// a change, so if tick checks the target through the widget, ticks can cascade, for example
// CheckBox15 to CheckBox13 to CheckBox4, or CheckBox30 to CheckBox29 to CheckBox26.
void TfrmPlan2::wireRules() {
    for (const auto& [box, target] : kBoxTicks) {
        const char* ticked = target;
        connect(check(box), &QCheckBox::toggled, this, [this, ticked](bool on) {
            if (on)
                tick(ticked);
        });
    }
    // Choosing a name copies it into its field.
    for (const NamePair& pair : kNamePairs) {
        QComboBox* list = combo(pair.list);
        QLineEdit* field = edit(pair.field);
        // Qt emits activated only when the user chooses an item, so the preselected sole doctor in
        // fillStaffLists is not copied into Edit28 by this handler. The chosen text is trimmed
        // before it is copied.
        connect(list, &QComboBox::activated, this,
                [list, field](int index) { field->setText(list->itemText(index).trimmed()); });
    }
}

void TfrmPlan2::onLeave(const QString& name) {
    // ComboBox5 is a list, not a text field, so it is handled here: any chosen entry (index 0 or
    // more) ticks CheckBox11. Typing in Edit10 ticks the same box through the table.
    if (name == u"ComboBox5") {
        if (combo("ComboBox5")->currentIndex() >= 0)
            tick("CheckBox11");
        return;
    }
    tickOnLeave(kFieldTicks, name);
}

// ---- opening ----

bool TfrmPlan2::DspSet(int pinNewKbn, TTESMARIN& plan) {
    // Changes reach the record only through SaveData (戻る or 印刷), never by closing the window any
    // other way.
    OpenSheet(pinNewKbn, plan);
    exec();
    // Always returns true, whether the user pressed 戻る or closed the window otherwise.
    return true;
}

void TfrmPlan2::OpenSheet(int pinNewKbn, TTESMARIN& plan) {
    // Only a pointer to the caller's record is kept, so the caller must keep that record alive for
    // as long as SaveData or ClearData can run.
    m_plan = &plan;
    // The lists are cleared and refilled before anything is shown. With pinNewKbn 1 the remembered
    // names are shown; any other value, for example 2, shows the record through DspData2.
    InitSet();
    DspData();
    if (pinNewKbn == 1)
        NewData();
    else
        DspData2();
}

void TfrmPlan2::InitSet() {
    clearControls();
    fillStaffLists();
}

void TfrmPlan2::fillStaffLists() {
    DoctorRecords rows;
    // If the read fails, every list is hidden and the name fields remain the only input.
    const bool read = m_access.doctors.listAll(rows);
    // Kind 2 rows fill the five staff lists and kind 1 rows fill the doctor list.
    const QStringList staff = namesOfKind(rows, 2);
    const QStringList doctors = namesOfKind(rows, 1);
    for (const NamePair& pair : kNamePairs) {
        QComboBox* list = combo(pair.list);
        list->clear();
        // The comparison is by string content, because the table holds C strings.
        list->addItems(qstrcmp(pair.list, "ComboBox15") == 0 ? doctors : staff);
        list->setCurrentIndex(-1);
        // Each list starts with nothing chosen and an empty edit text, so an old name does not
        // carry over between openings.
        list->clearEditText();
        list->setVisible(read);
    }
    // Only with exactly one doctor is that doctor preselected; with none or with two or more, the
    // list stays empty.
    if (doctors.size() == 1)
        combo("ComboBox15")->setCurrentIndex(0);
}

void TfrmPlan2::NewData() {
    const QList<settings::TextSetting>& keys = staffNameKeys();
    // keys must hold at least five entries. A remembered name that is blank or only spaces leaves
    // its list empty. Names go into the list's edit text, not the field, and SaveData picks them
    // up from there.
    for (int i = 0; i < 5; ++i) {
        const QString remembered = settings::readText(keys.at(i));
        if (!remembered.trimmed().isEmpty())
            combo(kNamePairs[i].list)->setEditText(remembered);
    }
    const QString doctor = settings::readText(settings::param::lastDoctorName2);
    if (!doctor.trimmed().isEmpty())
        combo("ComboBox15")->setEditText(doctor);
}

void TfrmPlan2::DspData() {
    // Without a bound record there is nothing to show, and the sheet keeps its cleared controls.
    if (m_plan == nullptr)
        return;
    edit("Edit1")->setText(m_plan->PATIENT_NO);
    showPatient(m_plan->PATIENT_NO);
}

void TfrmPlan2::DspData2() {
    if (m_plan == nullptr)
        return;
    const TTESMARIN& r = *m_plan;
    // Each section of the sheet is filled from its columns with StoredTicks::Exactly. The lines
    // below then add the heading ticks that depend on several values at once.
    for (PlanSection section : secondSheetSections2022())
        showColumns(section, r, StoredTicks::Exactly);
    // The sleep heading is ticked when either sleep flag is 1.
    if (r.SONOTA3_KBN == 1 || r.SONOTA3_KBN2 == 1)
        tick("CheckBox29");
    tickWhenFilled("Edit23", "CheckBox38");
    // The 'other' heading is ticked if any of these nine values is exactly 1. For example, with
    // only SONOTA4 equal to 1, CheckBox26 is still ticked.
    const int others[] = {r.SONOTA1,     r.SONOTA2,      r.SONOTA3_KBN,  r.SONOTA3_KBN2, r.SONOTA4,
                          r.SONOTA5_KBN, r.SONOTA5_KBN2, r.SONOTA5_KBN3, r.SONOTA5_KBN4};
    if (std::any_of(std::begin(others), std::end(others), [](int value) { return value == 1; }))
        tick("CheckBox26");

    // Any value other than 1, including 0, ticks 無, so one box of each pair is always ticked after
    // a stored plan is shown.
    check(r.TOKUTEI1 == 1 ? "CheckBox41" : "CheckBox42")->setChecked(true);
    check(r.TOKUTEI2 == 1 ? "CheckBox43" : "CheckBox44")->setChecked(true);
    check(r.DOUI == 1 ? "CheckBox45" : "CheckBox46")->setChecked(true);

    // A stored name shows in its field; its list steps aside.
    for (const NamePair& pair : kNamePairs) {
        // A field that already shows a stored name hides its list. The list stays hidden until
        // fillStaffLists makes it visible again on the next opening.
        if (!edit(pair.field)->text().trimmed().isEmpty())
            combo(pair.list)->hide();
    }
}

// ---- saving ----

void TfrmPlan2::ClearData() {
    if (m_plan != nullptr)
        Plan2022_ClearSheet2(*m_plan);
}

void TfrmPlan2::SaveData() {
    if (m_plan == nullptr)
        return;
    // Each field is set to the name resolved from the field and its list's current text, so the
    // saved record holds a single name for each role.
    for (const NamePair& pair : kNamePairs) {
        QLineEdit* field = edit(pair.field);
        field->setText(nameFromFieldOrList(field->text(), combo(pair.list)->currentText()));
    }
    // The screen values are written into the caller's record.
    Plan2022_SaveSheet2(screenValues(), *m_plan);
}

void TfrmPlan2::BitBtn1Click() {
    // If a number field does not hold a number, the sheet stays open and the record is left
    // unchanged.
    if (!numberFieldsHoldNumbers())
        return;
    SaveData();
    // accept ends the exec loop started in DspSet.
    accept();
}

void TfrmPlan2::Button1Click() {
    if (!numberFieldsHoldNumbers())
        return;
    // The record is updated before printing, so the printout reflects the screen. The sheet stays
    // open, and nothing prints if no print callback is set.
    SaveData();
    if (m_print)
        m_print();
}

} // namespace tesmarin
