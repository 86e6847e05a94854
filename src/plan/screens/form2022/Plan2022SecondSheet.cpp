/*
 * Shows and edits the second sheet of the 2022 plan as a modal dialog over a StoredPlan that the
 * caller owns and that m_plan points to. Opening clears the controls, refills the staff and doctor
 * lists from the doctor table and shows the plan's patient. It then shows either the names
 * remembered in the settings (new plan) or the record's second-sheet columns. "戻る" and "印刷" first
 * check the number fields, then merge each name field with its list and write the screen into that
 * same record; nothing here touches the plan table. kNamePairs ties each name field to its list
 * and drives wiring, filling, showing and writing alike.
 */
#include "plan/screens/form2022/Plan2022SecondSheet.h"

#include "core/AppSettings.h"
#include "core/Settings.h"
#include "db/ClinicStores.h"
#include "plan/form2022/Plan2022Record.h"
#include "plan/screens/PlanWidgets.h"
#include "plan/screens/form2022/Plan2022Layout.h"
#include "plan/screens/shared/PlanLayout.h"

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
    // The text field whose content is written into the record as the name.
    PlanField field;
    // The list beside the field, filled from the doctor table; choosing one of its entries copies
    // that entry into field.
    PlanField list;
};
// Order matters. offerRememberedNames pairs indexes 0 to 4 with the remembered staff keys, so the
// five staff pairs must stay first and in the keys' order. The doctor pair is told apart by its
// list field, both in fillStaffLists and in offerRememberedNames.
constexpr NamePair kNamePairs[] = {{PlanField::DietStaff, PlanField::DietStaffList},
                                   {PlanField::ExerciseStaff, PlanField::ExerciseStaffList},
                                   {PlanField::SmokingStaff, PlanField::SmokingStaffList},
                                   {PlanField::OtherLifestyleStaff, PlanField::OtherLifestyleStaffList},
                                   {PlanField::MedicationStaff, PlanField::MedicationStaffList},
                                   {PlanField::SecondDoctor, PlanField::SecondDoctorList}};

} // namespace

// buildScreen must run before wireRules, because wireRules finds the controls through combo() and
// edit() by their PlanField.
Plan2022SecondSheet::Plan2022SecondSheet(ClinicStores& access, QWidget* parent) : PlanScreen(access, parent) {
    setObjectName(QStringLiteral("Plan2022SecondSheet"));
    setWindowTitle(QStringLiteral("生活習慣病療養計画書入力（重点を置く領域）"));
    buildScreen();
    wireRules();
    // These are the four guidance fields that take only numbers, with their captions.
    // onBackClicked and onPrintClicked refuse to write while numberFieldsHoldNumbers fails.
    static constexpr NumberField kGuidanceNumbers[] = {
        {PlanField::AlcoholTimesAWeek, "節酒（週の回数）", true},
        {PlanField::SnackTimesAWeek, "間食（週の回数）", true},
        {PlanField::ExerciseDays, "運動の頻度（日）", true},
        {PlanField::ExercisePulse, "運動の強度（拍/分）", true},
    };
    nameNumberFields(kGuidanceNumbers);
    makeToolWindow(this, ToolWindowStyle::NoBorderIcons, 681, 763);
}

// Lays the sheet out from top to bottom. First the patient row, then five group boxes (diet,
// exercise, smoking, other lifestyle, medication), each ending in a staff row. Then come the two
// free texts, the three 有/無 questions and the doctor row with the buttons. Each control is created
// with its PlanField, and later code finds it again by that field.
void Plan2022SecondSheet::buildScreen() {
    auto label = [this](const QString& caption) { return new QLabel(caption, this); };
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 3, 6, 3);
    outer->setSpacing(2);

    // The patient, as on the first sheet; it is only shown here.
    auto* patient = new QWidget(this);
    patient->setObjectName(QStringLiteral("pnlPatient"));
    patient->setLayout(patientRow2022(this, makePatientControls(100, false)));
    patient->layout()->setContentsMargins(0, 0, 0, 0);
    // Disabled, so the patient can't be changed here; showPatientOfPlan fills these controls from
    // the record's chart number.
    patient->setEnabled(false);
    outer->addWidget(patient);

    // Shared by the alcohol and snack lists.
    const QStringList kindOrAmount = {QStringLiteral("種類"), QStringLiteral("量")};
    // Builds the closing row of a section: a caption, the name field and its list, matching one
    // kNamePairs entry.
    auto staffRow = [&](PlanField field, PlanField list, const QString& caption) {
        return planRow(
            {nullptr, label(caption), makeEdit(field, 120, false, 40), makeCombo(list, {}, true, 120)});
    };

    // Diet.
    auto* diet = new QGroupBox(this);
    QVBoxLayout* d = sectionRows(diet, 1, 1);
    d->addLayout(planRow(
        {makeCheck(PlanField::DietBox, QStringLiteral("食事")),
         makeCheck(PlanField::DietAmount, QStringLiteral("食事摂取量を適正にする")),
         makeCheck(PlanField::DietFibre, QStringLiteral("野菜・きのこ・海藻などの食物繊維の摂取を増やす")),
         nullptr}));
    d->addLayout(planRow({makeCheck(PlanField::DietLessOil,
                                    QStringLiteral("油を使った料理（揚げ物や炒め物等）の摂取を減らす")),
                          nullptr}));
    d->addLayout(planRow({makeCheck(PlanField::Alcohol, QStringLiteral("節酒：")),
                          makeCombo(PlanField::AlcoholKindOrAmount, kindOrAmount, false, 56),
                          makeEdit(PlanField::AlcoholItem, 0, false, 50), label(QStringLiteral("（週")),
                          makeEdit(PlanField::AlcoholTimesAWeek, 30, true, 2), label(QStringLiteral("回）")),
                          makeCheck(PlanField::Snack, QStringLiteral("間食：")),
                          makeCombo(PlanField::SnackKindOrAmount, kindOrAmount, false, 56),
                          makeEdit(PlanField::SnackItem, 0, false, 50), label(QStringLiteral("（週")),
                          makeEdit(PlanField::SnackTimesAWeek, 30, true, 2), label(QStringLiteral("回）"))}));
    d->addLayout(planRow({makeCheck(PlanField::EatingWay, QStringLiteral("食べ方：")),
                          makeCombo(PlanField::EatingWayChoice,
                                    {QStringLiteral("ゆっくり食べる"), QStringLiteral("その他")}, false, 120),
                          makeEdit(PlanField::EatingWayText, 0, false, 50),
                          makeCheck(PlanField::MealTimes, QStringLiteral("食事時間：")),
                          makeCheck(PlanField::Breakfast, QStringLiteral("朝食")),
                          makeCheck(PlanField::Lunch, QStringLiteral("昼食")),
                          makeCheck(PlanField::Dinner, QStringLiteral("夕食")), nullptr}));
    d->addLayout(planRow({makeCheck(PlanField::LessSalt, QStringLiteral("食塩・調味料を控える")),
                          makeCheck(PlanField::EatingOut, QStringLiteral("外食の際の注意事項")),
                          makeEdit(PlanField::EatingOutText, 0, false, 100)}));
    d->addLayout(planRow({makeCheck(PlanField::OtherDiet, QStringLiteral("その他")),
                          makeEdit(PlanField::OtherDietText, 0, false, 100)}));
    d->addLayout(staffRow(PlanField::DietStaff, PlanField::DietStaffList, QStringLiteral("担当者の氏名")));
    outer->addWidget(diet);

    // Exercise.
    auto* exercise = new QGroupBox(this);
    QVBoxLayout* e = sectionRows(exercise, 1, 1);
    e->addLayout(planRow({makeCheck(PlanField::ExerciseBox, QStringLiteral("運動")),
                          makeCheck(PlanField::ExercisePrescription, QStringLiteral("運動処方")),
                          label(QStringLiteral("種類")),
                          makeCombo(PlanField::ExerciseKind, {QStringLiteral("ウォーキング")}, false, 110),
                          makeEdit(PlanField::ExerciseKindText, 0, false, 50), label(QStringLiteral("時間")),
                          makeCombo(PlanField::ExerciseTime, {QStringLiteral("３０分以上")}, false, 90),
                          makeEdit(PlanField::ExerciseTimeText, 0, false, 50)}));
    e->addLayout(planRow(
        {label(QStringLiteral("頻度")),
         makeCombo(PlanField::ExerciseFrequency, {QStringLiteral("ほぼ毎日"), QStringLiteral("週")}, false,
                   90),
         makeEdit(PlanField::ExerciseDays, 40, true, 10), label(QStringLiteral("日　強度")),
         makeCombo(PlanField::ExerciseIntensity,
                   {QStringLiteral("息がはずむが会話が可能な強さ"), QStringLiteral("脈拍")}, false, 200),
         makeEdit(PlanField::ExercisePulse, 40, true, 10), label(QStringLiteral("拍/分")),
         makeEdit(PlanField::ExerciseIntensityText, 0, false, 50)}));
    e->addLayout(planRow({makeCheck(PlanField::DailyActivity, QStringLiteral("日常生活の活動量増加")),
                          makeEdit(PlanField::DailyActivityText, 0, false, 100)}));
    e->addLayout(planRow({makeCheck(PlanField::ExerciseCaution, QStringLiteral("運動時の注意事項など")),
                          makeEdit(PlanField::ExerciseCautionText, 0, false, 100)}));
    e->addLayout(
        staffRow(PlanField::ExerciseStaff, PlanField::ExerciseStaffList, QStringLiteral("担当者の氏名")));
    outer->addWidget(exercise);

    // Smoking.
    auto* smoking = new QGroupBox(this);
    QVBoxLayout* s = sectionRows(smoking, 1, 1);
    s->addLayout(
        planRow({makeCheck(PlanField::SmokingBox, QStringLiteral("たばこ")),
                 makeCheck(PlanField::NonSmoker, QStringLiteral("非喫煙者である")),
                 makeCheck(PlanField::QuitSmokingBenefit, QStringLiteral("禁煙・節煙の有効性")),
                 makeCheck(PlanField::QuitSmokingMethod, QStringLiteral("禁煙の実施方法等")), nullptr}));
    s->addLayout(
        staffRow(PlanField::SmokingStaff, PlanField::SmokingStaffList, QStringLiteral("担当者の氏名")));
    outer->addWidget(smoking);

    // Other lifestyle.
    auto* other = new QGroupBox(this);
    QVBoxLayout* o = sectionRows(other, 1, 1);
    o->addLayout(planRow({makeCheck(PlanField::OtherLifestyleBox, QStringLiteral("その他")),
                          makeCheck(PlanField::Work, QStringLiteral("仕事")),
                          makeCheck(PlanField::Leisure, QStringLiteral("余暇")),
                          makeCheck(PlanField::Sleep, QStringLiteral("睡眠の確保")),
                          makeCheck(PlanField::SleepQuality, QStringLiteral("質")),
                          makeCheck(PlanField::SleepQuantity, QStringLiteral("量")),
                          makeCheck(PlanField::WeightLoss, QStringLiteral("減量")), nullptr}));
    o->addLayout(planRow({makeCheck(PlanField::HomeMeasurement, QStringLiteral("家庭での計測")),
                          makeCheck(PlanField::HomeSteps, QStringLiteral("歩数")),
                          makeCheck(PlanField::HomeWeight, QStringLiteral("体重")),
                          makeCheck(PlanField::HomeBloodPressure, QStringLiteral("血圧")),
                          makeCheck(PlanField::HomeWaist, QStringLiteral("腹囲")),
                          makeCheck(PlanField::OtherLifestyle, QStringLiteral("その他")),
                          makeEdit(PlanField::OtherLifestyleText, 0, false, 100)}));
    o->addLayout(staffRow(PlanField::OtherLifestyleStaff, PlanField::OtherLifestyleStaffList,
                          QStringLiteral("担当者の氏名")));
    outer->addWidget(other);

    // Medication.
    auto* medication = new QGroupBox(this);
    QVBoxLayout* m = sectionRows(medication, 1, 1);
    m->addLayout(planRow({label(QStringLiteral("【服薬指導】")),
                          makeCheck(PlanField::NoPrescription, QStringLiteral("処方なし")),
                          makeCheck(PlanField::MedicineExplained, QStringLiteral("薬の説明")), nullptr}));
    m->addLayout(
        staffRow(PlanField::MedicationStaff, PlanField::MedicationStaffList, QStringLiteral("担当者の氏名")));
    outer->addWidget(medication);

    // The problems and the use of other facilities are single-line texts written with the rest of
    // the sheet.
    outer->addWidget(label(QStringLiteral("【療養を行うにあたっての問題点】")));
    outer->addWidget(makeEdit(PlanField::Problems, 0, false, 200));
    outer->addWidget(label(QStringLiteral("【他の施設の利用状況について】")));
    outer->addWidget(makeEdit(PlanField::OtherFacilities, 0, false, 200));
    outer->addLayout(planRow({label(QStringLiteral("【特定健康診査の受診の有無】")), nullptr,
                              makeCheck(PlanField::HealthCheckYes, QStringLiteral("有")),
                              makeCheck(PlanField::HealthCheckNo, QStringLiteral("無"))}));
    outer->addLayout(planRow({label(QStringLiteral("【特定保健指導の利用の有無】")), nullptr,
                              makeCheck(PlanField::HealthGuidanceYes, QStringLiteral("有")),
                              makeCheck(PlanField::HealthGuidanceNo, QStringLiteral("無"))}));
    outer->addLayout(planRow({label(QStringLiteral("【保険者からの情報提供の求めに対する協力の同意】")),
                              nullptr, makeCheck(PlanField::ConsentYes, QStringLiteral("有")),
                              makeCheck(PlanField::ConsentNo, QStringLiteral("無"))}));
    QPushButton* printButton = makeButton("btnPrint", QStringLiteral("印刷"));
    QPushButton* back = makeButton("btnBack", QStringLiteral("戻る"));
    // The doctor of this sheet is the last kNamePairs entry. It gets the same list filling,
    // copy-on-choose and merge-on-write as the staff names, but from the doctor rows.
    outer->addLayout(
        planRow({label(QStringLiteral("医師氏名")), makeEdit(PlanField::SecondDoctor, 120, false, 40),
                 makeCombo(PlanField::SecondDoctorList, {}, true, 120), nullptr, printButton, back}));
    outer->addStretch(1);

    // "印刷" and "戻る" both write the record; only "戻る" closes the sheet.
    connect(printButton, &QPushButton::clicked, this, &Plan2022SecondSheet::onPrintClicked);
    connect(back, &QPushButton::clicked, this, &Plan2022SecondSheet::onBackClicked);
}

void Plan2022SecondSheet::wireRules() {
    // Tick rules shared with other screens are selected by the Second2022 key. After that, each
    // list's activated signal copies its trimmed item text into the matching field, so choosing
    // from the list and typing into the field end in the same place.
    followTickRules(TickingScreen::Second2022);
    // Choosing a name copies it into its field.
    for (const NamePair& pair : kNamePairs) {
        QComboBox* list = combo(pair.list);
        QLineEdit* field = edit(pair.field);
        connect(list, &QComboBox::activated, this,
                [list, field](int index) { field->setText(list->itemText(index).trimmed()); });
    }
}

// Leaving a field only runs the tick rules; this sheet computes no values.
void Plan2022SecondSheet::onLeave(PlanField name) {
    tickOnLeave(name);
}

// ---- opening ----

bool Plan2022SecondSheet::editSheet(int newPlan, StoredPlan& plan) {
    // The set-up is the same as openSheet, then exec() blocks until the sheet closes. The result
    // is true in every case. The record holds the sheet's values only if "戻る" or "印刷" ran
    // writeSheet before the sheet closed.
    openSheet(newPlan, plan);
    exec();
    return true;
}

void Plan2022SecondSheet::openSheet(int newPlan, StoredPlan& plan) {
    // Only a pointer is kept, so later writes go straight into the caller's record. That record
    // must stay alive while the sheet uses it.
    m_plan = &plan;
    // Clearing first keeps the values of an earlier plan from showing through.
    resetScreen();
    showPatientOfPlan();
    // With newPlan 1, the record's columns stay unshown and the remembered names go into the
    // lists' edit texts. Any other value, 0 included, shows the record.
    if (newPlan == 1)
        offerRememberedNames();
    else
        showSheetColumns();
}

void Plan2022SecondSheet::resetScreen() {
    // clearControls empties the controls; fillStaffLists then rebuilds every list from the doctor
    // table.
    clearControls();
    fillStaffLists();
}

void Plan2022SecondSheet::fillStaffLists() {
    DoctorRecords rows;
    // If the table can't be read, each list is still cleared but hidden, which leaves only the
    // text fields for typing names.
    const bool read = m_access.doctors.listAll(rows);
    // Rows of kind 2 fill the five staff lists, and rows of kind 1 fill the doctor list.
    const QStringList staff = namesOfKind(rows, 2);
    const QStringList doctors = namesOfKind(rows, 1);
    for (const NamePair& pair : kNamePairs) {
        QComboBox* list = combo(pair.list);
        list->clear();
        list->addItems(pair.list == PlanField::SecondDoctorList ? doctors : staff);
        // No entry is selected and the edit text is empty, so a list adds nothing to the merge
        // unless the user picks or types.
        list->setCurrentIndex(-1);
        list->clearEditText();
        list->setVisible(read);
    }
    // With exactly one doctor row, that doctor is preselected at index 0. With none or with two or
    // more, the list starts empty.
    if (doctors.size() == 1)
        combo(PlanField::SecondDoctorList)->setCurrentIndex(0);
}

void Plan2022SecondSheet::offerRememberedNames() {
    // Only five keys are read, one per staff pair: key i goes into the list of kNamePairs[i]. A
    // blank or all-space setting leaves its list empty.
    const QList<settings::TextSetting>& keys = staffNameKeys();
    for (int i = 0; i < 5; ++i) {
        const QString remembered = settings::readText(keys.at(i));
        if (!remembered.trimmed().isEmpty())
            combo(kNamePairs[i].list)->setEditText(remembered);
    }
    // The doctor uses its own setting, lastDoctorName2. Like the staff names, it goes into the
    // list's edit text rather than the field, and writeSheet takes it from there.
    const QString doctor = settings::readText(settings::param::lastDoctorName2);
    if (!doctor.trimmed().isEmpty())
        combo(PlanField::SecondDoctorList)->setEditText(doctor);
}

void Plan2022SecondSheet::showPatientOfPlan() {
    // Without a record, the patient panel stays as resetScreen left it.
    if (m_plan == nullptr)
        return;
    // The chart number is set on its own; showPatient then fills the rest of the patient panel.
    edit(PlanField::ChartNumber)->setText(m_plan->PATIENT_NO);
    showPatient(m_plan->PATIENT_NO);
}

void Plan2022SecondSheet::showSheetColumns() {
    if (m_plan == nullptr)
        return;
    const StoredPlan& r = *m_plan;
    // The second-sheet sections use StoredTicks::Exactly, so each box matches the record instead
    // of adding to what was ticked. showStoredPlanTicks then applies the record's ticks for the
    // Second2022 part.
    for (PlanSection section : secondSheetSections2022())
        showColumns(section, r, StoredTicks::Exactly);
    showStoredPlanTicks(StoredPlanPart::Second2022, r);

    // A stored name shows in its field; its list steps aside.
    for (const NamePair& pair : kNamePairs) {
        // A record that already holds a name shows that name alone. An empty field keeps its list
        // visible for choosing.
        if (!edit(pair.field)->text().trimmed().isEmpty())
            combo(pair.list)->hide();
    }
}

// ---- saving ----

void Plan2022SecondSheet::clearSheetColumns() {
    // Empties the second-sheet columns of the working record; without a record it does nothing.
    if (m_plan != nullptr)
        clearSecondSheetColumns(*m_plan);
}

void Plan2022SecondSheet::writeSheet() {
    // Without a record nothing is written, and the screen keeps its values.
    if (m_plan == nullptr)
        return;
    // Each name field first takes the name merged from its own text and its list's current text.
    // screenValues is read only afterwards, so it carries that merged name into the record.
    for (const NamePair& pair : kNamePairs) {
        QLineEdit* field = edit(pair.field);
        field->setText(nameFromFieldOrList(field->text(), combo(pair.list)->currentText()));
    }
    // The whole screen is written into the caller's record; it reaches the plan table only when
    // the first sheet saves.
    writeSecondSheetColumns(screenValues(), *m_plan);
}

void Plan2022SecondSheet::onBackClicked() {
    // If a number field fails the check, the sheet stays open and the record is left unwritten.
    if (!numberFieldsHoldNumbers())
        return;
    writeSheet();
    // accept ends the exec loop that editSheet started.
    accept();
}

void Plan2022SecondSheet::onPrintClicked() {
    if (!numberFieldsHoldNumbers())
        return;
    writeSheet();
    // The sheet stays open after printing. Without a handler, "印刷" only writes the record.
    if (m_print)
        m_print();
}

} // namespace tesmarin
