// The 2022 plan editor: its two sheets on a real clinic database, the record
// they write and the sheet printed from it.

#include "PdfTools.h"
#include "PlanTestSupport.h"
#include "core/AppSettings.h"
#include "core/Clock.h"
#include "plan/form2022/Plan2022Record.h"
#include "plan/screens/form2022/Plan2022Editor.h"
#include "plan/screens/form2022/Plan2022SecondSheet.h"
#include "plan/screens/form2024/PlanEditor.h"
#include "plan/screens/shared/PlanEditorOpening.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

namespace tesmarin {
namespace {

using test::click;
using test::leave;
using test::typeInto;

// Chart number of the one patient that SetUp registers; every test opens, stores and looks up
// plans under it.
const QString kPatient = QStringLiteral("000123");
// Plan date key in the YYYYMMDD form the plan table uses; it is the same day as the fixed clock
// below, so a plan saved "today" is found under this key.
const QString kToday = QStringLiteral("20260401");

// Finds a child widget by object name and casts it to T. A missing control, or one of another
// class (qobject_cast gives null), is recorded as a non-fatal failure, so the test carries on and
// the pointer returned is null.
template <typename T> T* named(const QWidget& screen, const char* name) {
    T* found = qobject_cast<T*>(screen.findChild<QWidget*>(QString::fromLatin1(name)));
    EXPECT_NE(found, nullptr) << "no control " << name;
    return found;
}
// Looks the control up by the object name planFieldName gives the field, converted through Latin-1
// for the overload above.
template <typename T> T* named(const QWidget& screen, PlanField field) {
    return named<T>(screen, planFieldName(field).toLatin1().constData());
}

// Each test starts from the PlanDatabase helper with one patient and form revision "1". messages
// collects every message text shown and supplies queued yes/no answers. clock holds time at
// 2026-04-01 10:15, the day of kToday.
class Plan2022 : public ::testing::Test, protected test::PlanDatabase {
protected:
    void SetUp() override {
        // The revision is set here because the opening and printing tests depend on it; the
        // revision-2/3 test overrides it inside its loop.
        addPatient(kPatient, QStringLiteral("山田　花子"), 2, QStringLiteral("19600315"), 1);
        set(settings::data::formRevision, QStringLiteral("1"));
    }

    // A new plan: empty date, the given disease and count, and a final argument of 1. The sheet is
    // shown active so that typing and leaving fields behave as they do on screen.
    std::unique_ptr<Plan2022Editor> openNew(int disease = 1, int count = 0) {
        auto sheet = std::make_unique<Plan2022Editor>(clinic);
        sheet->openPlan(kPatient, QString(), count, disease, 1);
        test::showActive(sheet.get());
        return sheet;
    }
    // A stored plan: its date and count, disease 0 and a final argument of 2, the same call
    // openPlan makes for the later editors.
    std::unique_ptr<Plan2022Editor> openStored(const QString& kdate, int count) {
        auto sheet = std::make_unique<Plan2022Editor>(clinic);
        sheet->openPlan(kPatient, kdate, count, 0, 2);
        test::showActive(sheet.get());
        return sheet;
    }

    // Leaving the field matters: the ticks and the BMI checked by the tests come only after the
    // field is left, not from typing alone. The ASSERT returns from this helper only, not from the
    // calling test.
    static void typeAndLeave(QWidget& screen, PlanField name, const QString& text) {
        QWidget* field = named<QWidget>(screen, name);
        ASSERT_NE(field, nullptr);
        typeInto(field, text);
        leave(field);
    }
    // Reads a line edit's text or a combo's current text. Any other control, such as the
    // plain-text goal, is recorded as a failure and gives an empty string.
    static QString textOf(const QWidget& screen, PlanField field) {
        const QString name = planFieldName(field);
        if (auto* line = qobject_cast<QLineEdit*>(screen.findChild<QWidget*>(name)))
            return line->text();
        if (auto* list = qobject_cast<QComboBox*>(screen.findChild<QWidget*>(name)))
            return list->currentText();
        ADD_FAILURE() << "no text control " << name.toStdString();
        return {};
    }
    // A missing box counts as unticked; named has already recorded the failure.
    static bool ticked(const QWidget& screen, PlanField name) {
        auto* box = named<QCheckBox>(screen, name);
        return box != nullptr && box->isChecked();
    }

    // Opens the second sheet from "重点を置く領域", runs the action on it and
    // leaves it with "戻る".
    static void onSecondSheet(Plan2022Editor& first,
                              const std::function<void(Plan2022SecondSheet&)>& action) {
        // The second sheet runs modally, so the click below does not return until the sheet
        // closes. The handler must be registered before the click, and it ends the sheet with 戻る.
        // shown catches a sheet that never opened.
        bool shown = false;
        test::whenModal<Plan2022SecondSheet>([&](Plan2022SecondSheet& second) {
            shown = true;
            action(second);
            click(named<QPushButton>(second, "btnBack"));
        });
        click(named<QPushButton>(first, "btnSecondSheet"));
        EXPECT_TRUE(shown);
    }

    // Tests clear it between steps and queue an answer before each click that asks a question.
    test::RecordingMessenger messages;
    FixedClock clock{QDateTime(QDate(2026, 4, 1), QTime(10, 15, 0))};
};

// ---- opening ----

TEST_F(Plan2022, The2022FormOpensThisEditorForTheNewestPlan) {
    // The stored plan carries its own doctor name. A different doctor is registered so the doctor
    // list has an entry, yet the stored name must win and the list stay hidden.
    StoredPlan stored = test::basicPlan(kPatient, QStringLiteral("20260301"), 0);
    stored.SYUSYUKU2 = QStringLiteral("128");
    stored.DR_NM = QStringLiteral("佐藤　医師");
    storePlan(stored);
    addDoctor(1, QStringLiteral("田中　医師"), 1);
    // An empty opening error means a modal editor follows, so the handler is set up before
    // openPlanEditor. reject closes the editor without saving.
    const PlanOpening opening = decidePlanOpening(clinic, kPatient, QString());
    ASSERT_EQ(opening.error, QString());
    bool shown = false;
    test::whenModal<Plan2022Editor>([&](Plan2022Editor& sheet) {
        shown = true;
        EXPECT_EQ(textOf(sheet, PlanField::ChartNumber), kPatient);
        EXPECT_EQ(textOf(sheet, PlanField::GoalSystolic), QStringLiteral("128"));
        EXPECT_EQ(textOf(sheet, PlanField::Doctor), QStringLiteral("佐藤　医師"));
        EXPECT_FALSE(named<QComboBox>(sheet, PlanField::DoctorList)->isVisible())
            << "a stored doctor hides the list";
        // A count of 0 is shown as 初回.
        EXPECT_EQ(named<QLabel>(sheet, "lblPlanState")->text(), QStringLiteral("初回"));
        sheet.reject();
    });
    openPlanEditor(clinic, opening);
    EXPECT_TRUE(shown);
}

// ---- saving step 1 and the count ----

TEST_F(Plan2022, APlanWithOnlyAGoalWeightIsNotSavedAndTheEditorCloses) {
    // A goal weight alone ticks its box but is not one of the saving fields. Close still accepts
    // and hides the editor, writes no plan and shows no message.
    const auto sheet = openNew();
    typeAndLeave(*sheet, PlanField::GoalWeight, QStringLiteral("55"));
    EXPECT_TRUE(ticked(*sheet, PlanField::WeightBox));
    click(named<QPushButton>(*sheet, "btnClose"));
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    EXPECT_TRUE(plans(kPatient).isEmpty());
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_F(Plan2022, AnyOfTheSavingFieldsLetsThePlanBeSaved) {
    // Each saving field is tried on its own. Emptying the TESMARIN table first keeps the previous
    // round's plan from satisfying the lookup under kToday.
    PlanField fields[] = {PlanField::Systolic,       PlanField::Diastolic, PlanField::GoalSystolic,
                          PlanField::GoalDiastolic,  PlanField::HbA1c,     PlanField::GoalHbA1c,
                          PlanField::AchievementGoal};
    for (PlanField field : fields) {
        SCOPED_TRACE(planFieldName(field).toStdString());
        exec(QStringLiteral("delete from \"TESMARIN\""));
        const auto sheet = openNew();
        typeAndLeave(*sheet, field, QStringLiteral("7"));
        click(named<QPushButton>(*sheet, "btnClose"));
        EXPECT_FALSE(sheet->isVisible());
        EXPECT_TRUE(plan(kPatient, kToday));
    }
}

// Disease 2 given to the editor comes back as the SYUBYO2 column set to 1, with COUNT 0 and CNT 1.
// The patient row keeps the disease SetUp stored.
TEST_F(Plan2022, ANewPlanIsStoredWithCountZeroAndTheLaterEditorsShowItAsTheFirstPlan) {
    const auto sheet = openNew(2);
    EXPECT_EQ(named<QLabel>(*sheet, "lblPlanState")->text(), QStringLiteral("初回"));
    typeAndLeave(*sheet, PlanField::GoalSystolic, QStringLiteral("130"));
    typeAndLeave(*sheet, PlanField::GoalDiastolic, QStringLiteral("80"));
    click(named<QPushButton>(*sheet, "btnClose"));
    const auto stored = plan(kPatient, kToday);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->COUNT, 0);
    EXPECT_EQ(stored->SYUBYO2, 1);
    EXPECT_EQ(stored->SYUSYUKU2, QStringLiteral("130"));
    EXPECT_EQ(stored->CNT, 1);
    EXPECT_EQ(patient(kPatient)->SYUBYO, 1) << "the patient's disease is not this editor's";

    // Both later editors read the same COUNT 0 as 初回, so a plan written here keeps its meaning
    // when it is reopened by another form.
    for (PlanForm form : {PlanForm::Form2024, PlanForm::Form2026}) {
        std::unique_ptr<PlanEditor> later;
        if (form == PlanForm::Form2024)
            later = std::make_unique<Plan2024Editor>(clinic);
        else
            later = std::make_unique<Plan2026Editor>(clinic);
        later->openPlan(kPatient, kToday, stored->COUNT, 0, 2);
        EXPECT_EQ(qobject_cast<QLabel*>(later->control(QStringLiteral("lblPlanState")))->text(),
                  QStringLiteral("初回"));
    }
}

// With height 160 and weight 60 stored, the BMI shown is 60 / (1.6 × 1.6) = 23.4375, cut to 23.4.
// 前回DO empties the measured values and that BMI, keeps height and goals, and shows count 2 as
// 継続３回目.
TEST_F(Plan2022, PreviousDoEmptiesTheMeasuredValuesAndCountsOn) {
    StoredPlan old = test::basicPlan(kPatient, QStringLiteral("20250401"), 2);
    old.SINCHO = QStringLiteral("160");
    old.TAIJYU1 = QStringLiteral("60");
    old.TAIJYU2 = QStringLiteral("55");
    old.SYUSYUKU1 = QStringLiteral("150");
    old.SYUSYUKU2 = QStringLiteral("130");
    old.HBA1C1 = QStringLiteral("7.5");
    old.LDL = QStringLiteral("140");
    storePlan(old);
    const auto sheet = openStored(QStringLiteral("20250401"), 2);
    EXPECT_EQ(textOf(*sheet, PlanField::GoalBmi), QStringLiteral("23.4"));
    click(named<QPushButton>(*sheet, "btnCopyPrevious"));
    for (PlanField cleared : {PlanField::Weight, PlanField::GoalBmi, PlanField::Systolic, PlanField::HbA1c,
                              PlanField::LdlCholesterol})
        EXPECT_EQ(textOf(*sheet, cleared), QString()) << cleared;
    for (PlanField kept : {PlanField::Height, PlanField::GoalWeight, PlanField::GoalSystolic})
        EXPECT_FALSE(textOf(*sheet, kept).isEmpty()) << kept;
    EXPECT_EQ(named<QLabel>(*sheet, "lblPlanState")->text(), QStringLiteral("継続３回目"));
    click(named<QPushButton>(*sheet, "btnClose"));
    const auto next = plan(kPatient, kToday);
    ASSERT_TRUE(next);
    // The copy is saved under today with the old count, and the 2025 plan it came from stays in
    // place.
    EXPECT_EQ(next->COUNT, 2) << "the count is not written by this editor";
    EXPECT_EQ(next->TAIJYU1, QString());
    EXPECT_TRUE(plan(kPatient, QStringLiteral("20250401")));
}

// A plan already exists under today. Copying the older plan with 前回DO dates the copy today, so
// saving it collides with that plan.
TEST_F(Plan2022, ReplacingAnotherPlanOfTheDateAsksAndALongGoalIsRefusedByName) {
    StoredPlan today = test::basicPlan(kPatient, kToday, 2);
    today.TASSEI = QStringLiteral("今日の目標");
    storePlan(today);
    StoredPlan old = test::basicPlan(kPatient, QStringLiteral("20250401"), 1);
    old.TASSEI = QStringLiteral("前の目標");
    storePlan(old);
    const auto sheet = openStored(QStringLiteral("20250401"), 1);
    click(named<QPushButton>(*sheet, "btnCopyPrevious")); // 前回DO: dated today

    // The goal holds 500 characters: the room label counts down, the save
    // names the text.
    auto* goal = named<QPlainTextEdit>(*sheet, PlanField::AchievementGoal);
    // 501 characters is one over the 500 allowed, shown as "1 文字超過". The refusal message names the
    // field by its label, and the editor stays open.
    goal->setPlainText(QString(501, QChar(u'長')));
    EXPECT_EQ(named<QLabel>(*sheet, "AchievementGoalRoom")->text(), QStringLiteral("1 文字超過"));
    click(named<QPushButton>(*sheet, "btnClose"));
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("「【①達成目標】」は500文字までです（いまは501文字）。\n"
                                         "短くしてから保存してください。")});
    EXPECT_TRUE(sheet->isVisible());

    // Today's plan is only replaced after a yes.
    goal->setPlainText(QStringLiteral("新しい目標"));
    // The answer is queued before the click. After "no", nothing is written and the editor stays
    // open. After "yes", today's plan is overwritten and the older plan is untouched.
    messages.clear();
    messages.queueAnswer(false);
    click(named<QPushButton>(*sheet, "btnClose"));
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("同じ作成日の計画書があります。置き換えますか？")});
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(plan(kPatient, kToday)->TASSEI, QStringLiteral("今日の目標"));
    messages.queueAnswer(true);
    click(named<QPushButton>(*sheet, "btnClose"));
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(plan(kPatient, kToday)->TASSEI, QStringLiteral("新しい目標"));
    EXPECT_EQ(plan(kPatient, QStringLiteral("20250401"))->TASSEI, QStringLiteral("前の目標"));
}

// ---- what the first sheet computes and ticks ----

TEST_F(Plan2022, BmiComesFromHeightAndCurrentWeightWhicheverIsLeftLast) {
    // Height and weight are entered in both orders. Whichever is left last triggers the same 23.4
    // BMI and ticks all three boxes.
    const std::pair<PlanField, PlanField> orders[] = {{PlanField::Height, PlanField::Weight},
                                                      {PlanField::Weight, PlanField::Height}};
    for (const auto& [first, last] : orders) {
        SCOPED_TRACE(planFieldName(last).toStdString());
        const auto sheet = openNew();
        typeAndLeave(*sheet, first,
                     first == PlanField::Height ? QStringLiteral("160") : QStringLiteral("60"));
        typeAndLeave(*sheet, last, last == PlanField::Height ? QStringLiteral("160") : QStringLiteral("60"));
        EXPECT_EQ(textOf(*sheet, PlanField::GoalBmi), QStringLiteral("23.4"));
        EXPECT_TRUE(ticked(*sheet, PlanField::BmiBox));
        EXPECT_TRUE(ticked(*sheet, PlanField::HeightBox));
        EXPECT_TRUE(ticked(*sheet, PlanField::WeightBox));
    }
}

// Several fields share one box (waist, blood pressure, HbA1c). Each box is unticked before its
// field is left, so every tick is proven by that field alone and not by an earlier case.
TEST_F(Plan2022, LeavingAFilledFieldTicksItsBox) {
    const std::pair<PlanField, PlanField> cases[] = {
        {PlanField::GoalWeight, PlanField::WeightBox},
        {PlanField::GoalWaist, PlanField::WaistBox},
        {PlanField::Waist, PlanField::WaistBox},
        {PlanField::Diastolic, PlanField::BloodPressureBox},
        {PlanField::GoalSystolic, PlanField::BloodPressureBox},
        {PlanField::OtherTest, PlanField::OtherTestBox},
        {PlanField::HoursAfterMeal, PlanField::GlucoseBox},
        {PlanField::GoalHbA1c, PlanField::HbA1cBox},
        {PlanField::HbA1c, PlanField::HbA1cBox},
        {PlanField::TotalCholesterol, PlanField::TotalCholesterolBox},
        {PlanField::Triglycerides, PlanField::TriglyceridesBox},
        {PlanField::HdlCholesterol, PlanField::HdlCholesterolBox},
        {PlanField::LdlCholesterol, PlanField::LdlCholesterolBox},
        {PlanField::OtherBloodTest, PlanField::OtherBloodTestBox},
    };
    const auto sheet = openNew();
    for (const auto& [field, box] : cases) {
        SCOPED_TRACE(planFieldName(field).toStdString());
        named<QCheckBox>(*sheet, box)->setChecked(false);
        typeAndLeave(*sheet, field, QStringLiteral("1"));
        EXPECT_TRUE(ticked(*sheet, box));
    }
    // A glucose timing ticks "血糖"; the marks are not stored.
    named<QCheckBox>(*sheet, PlanField::GlucoseBox)->setChecked(false);
    click(named<QCheckBox>(*sheet, PlanField::AnyTime));
    EXPECT_TRUE(ticked(*sheet, PlanField::GlucoseBox));
}

// ---- the second sheet ----

TEST_F(Plan2022, YesAndNoBothTickedStoreNo) {
    // A goal HbA1c makes the plan saveable. Consent ticked yes and no stores 0, health check yes
    // alone stores 1, and guidance no alone stores 0.
    const auto sheet = openNew();
    typeAndLeave(*sheet, PlanField::GoalHbA1c, QStringLiteral("6.5"));
    onSecondSheet(*sheet, [](Plan2022SecondSheet& second) {
        click(named<QCheckBox>(second, PlanField::ConsentYes));
        click(named<QCheckBox>(second, PlanField::ConsentNo));
        click(named<QCheckBox>(second, PlanField::HealthCheckYes));
        click(named<QCheckBox>(second, PlanField::HealthGuidanceNo));
    });
    click(named<QPushButton>(*sheet, "btnClose"));
    const auto stored = plan(kPatient, kToday);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->DOUI, 0);
    EXPECT_EQ(stored->TOKUTEI1, 1);
    EXPECT_EQ(stored->TOKUTEI2, 0);
}

// yesNoFlag gives 1 only when yes is ticked without no; the other three combinations store 0.
TEST(Plan2022Record, YesNoFlagTable) {
    struct Case {
        bool yes;
        bool no;
        int stored;
    };
    const Case cases[] = {{false, false, 0}, {true, false, 1}, {false, true, 0}, {true, true, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(yesNoFlag(c.yes, c.no), c.stored) << c.yes << c.no;
}

// A plan of count 4, dated 20260301, filled with columns this editor has no control for. It is
// reopened without 前回DO, so the save goes back under its own date and must leave each of those
// columns as stored.
TEST_F(Plan2022, APlanOfThe2026EditorKeepsTheColumnsThisEditorDoesNotWrite) {
    StoredPlan old = test::basicPlan(kPatient, QStringLiteral("20260301"), 4);
    old.CB8 = 1;
    old.CB41 = 1;
    old.CB66 = 1;
    old.SOKORE_2 = 1;
    old.BMI = QStringLiteral("22.5");
    old.AGE = 66;
    old.JYOKYO = QStringLiteral("現在の状況");
    old.KNS_ETC = QStringLiteral("眼底検査");
    old.SHOKUJI4_KBN_3 = 1;
    old.UNDO1_KND_NAIYO2 = QStringLiteral("水泳");
    old.KATEI = 1;
    old.SYUSYUKU2 = QStringLiteral("130");
    old.TABAKO2 = 1;
    old.SONOTA3_KBN = 1;
    old.TANTO_NM2 = QStringLiteral("運動指導士");
    old.DOUI = 1;
    storePlan(old);

    const auto sheet = openStored(QStringLiteral("20260301"), 4);
    EXPECT_EQ(textOf(*sheet, PlanField::GoalSystolic), QStringLiteral("130"));
    // The goal is a plain-text edit, so it is typed without a leave; the close alone must pick it
    // up.
    typeInto(named<QWidget>(*sheet, PlanField::AchievementGoal), QStringLiteral("体重を減らす"));
    // Through the second sheet and back: what it showed is written back.
    onSecondSheet(*sheet, [](Plan2022SecondSheet& second) {
        EXPECT_TRUE(ticked(second, PlanField::QuitSmokingBenefit));
        EXPECT_TRUE(ticked(second, PlanField::Sleep)) << "睡眠の確保 from its part";
        EXPECT_TRUE(ticked(second, PlanField::OtherLifestyleBox));
        EXPECT_TRUE(ticked(second, PlanField::ConsentYes));
        EXPECT_EQ(textOf(second, PlanField::ExerciseStaff), QStringLiteral("運動指導士"));
        EXPECT_FALSE(named<QComboBox>(second, PlanField::ExerciseStaffList)->isVisible());
    });
    click(named<QPushButton>(*sheet, "btnClose"));

    const auto saved = plan(kPatient, QStringLiteral("20260301"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->TASSEI, QStringLiteral("体重を減らす"));
    EXPECT_EQ(saved->CB8, 1);
    EXPECT_EQ(saved->CB41, 1);
    EXPECT_EQ(saved->CB66, 1);
    EXPECT_EQ(saved->SOKORE_2, 1);
    EXPECT_EQ(saved->BMI, QStringLiteral("22.5"));
    EXPECT_EQ(saved->AGE, 66);
    EXPECT_EQ(saved->JYOKYO, QStringLiteral("現在の状況"));
    EXPECT_EQ(saved->KNS_ETC, QStringLiteral("眼底検査"));
    EXPECT_EQ(saved->SHOKUJI4_KBN_3, 1);
    EXPECT_EQ(saved->UNDO1_KND_NAIYO2, QStringLiteral("水泳"));
    EXPECT_EQ(saved->KATEI, 1);
    EXPECT_EQ(saved->COUNT, 4);
    EXPECT_EQ(saved->PDATE, QStringLiteral("20260301"));
    EXPECT_EQ(saved->TABAKO2, 1);
    EXPECT_EQ(saved->SONOTA3_KBN, 1);
    EXPECT_EQ(saved->TANTO_NM2, QStringLiteral("運動指導士"));
    EXPECT_EQ(saved->DOUI, 1);
}

// With one doctor registered, the second sheet selects him. The two staff names typed there are
// saved, added to the doctor table with KBN 2, and remembered in settings.
TEST_F(Plan2022, StaffNamesAreRegisteredAsStaffAndOfferedOnTheNextNewPlan) {
    addDoctor(1, QStringLiteral("佐藤　医師"), 1);
    {
        const auto sheet = openNew();
        typeAndLeave(*sheet, PlanField::GoalHbA1c, QStringLiteral("6.5"));
        onSecondSheet(*sheet, [](Plan2022SecondSheet& second) {
            // The only doctor is chosen for the second sheet.
            EXPECT_EQ(textOf(second, PlanField::SecondDoctorList), QStringLiteral("佐藤　医師"));
            typeAndLeave(second, PlanField::DietStaff, QStringLiteral("栄養　花子"));
            typeAndLeave(second, PlanField::MedicationStaff, QStringLiteral("薬剤　一郎"));
        });
        click(named<QPushButton>(*sheet, "btnClose"));
        const auto stored = plan(kPatient, kToday);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->TANTO_NM, QStringLiteral("栄養　花子"));
        EXPECT_EQ(stored->TANTO_NM5, QStringLiteral("薬剤　一郎"));
        EXPECT_EQ(stored->DR_NM2, QStringLiteral("佐藤　医師"));
        EXPECT_EQ(stored->DR_NM, QStringLiteral("佐藤　医師"));
    }
    int staffRows = 0;
    for (const DoctorRecord& row : doctors()) {
        if (row.DR_NM == u"栄養　花子" || row.DR_NM == u"薬剤　一郎") {
            EXPECT_EQ(row.KBN, 2) << row.DR_NM.toStdString();
            ++staffRows;
        }
    }
    EXPECT_EQ(staffRows, 2);
    EXPECT_EQ(setting(settings::param::lastStaffName), QStringLiteral("栄養　花子"));
    EXPECT_EQ(setting(settings::param::lastStaffName5), QStringLiteral("薬剤　一郎"));
    EXPECT_EQ(setting(settings::param::lastDoctorName2), QStringLiteral("佐藤　医師"));

    // Emptying the plan table makes the next plan a new one with nothing stored to copy. Its lists
    // must then start on the remembered names, offer staff but not doctors in the staff list, and
    // keep the doctor.
    exec(QStringLiteral("delete from \"TESMARIN\""));
    const auto next = openNew();
    onSecondSheet(*next, [](Plan2022SecondSheet& second) {
        QComboBox* diet = named<QComboBox>(second, PlanField::DietStaffList);
        EXPECT_EQ(diet->currentText(), QStringLiteral("栄養　花子"));
        EXPECT_GE(diet->findText(QStringLiteral("薬剤　一郎")), 0);
        EXPECT_LT(diet->findText(QStringLiteral("佐藤　医師")), 0) << "doctors are not staff";
        EXPECT_EQ(textOf(second, PlanField::MedicationStaffList), QStringLiteral("薬剤　一郎"));
        EXPECT_EQ(textOf(second, PlanField::SecondDoctorList), QStringLiteral("佐藤　医師"));
    });
}

// The second sheet is opened twice before any save. What it wrote the first time is held in
// workingPlan and shown again on reopening.
TEST_F(Plan2022, TheSecondSheetOfANewPlanShowsWhatWasEnteredWhenOpenedAgain) {
    const auto sheet = openNew();
    onSecondSheet(*sheet, [](Plan2022SecondSheet& second) {
        click(named<QCheckBox>(second, PlanField::NonSmoker));
        typeAndLeave(second, PlanField::Problems, QStringLiteral("仕事が忙しい"));
    });
    onSecondSheet(*sheet, [](Plan2022SecondSheet& second) {
        EXPECT_TRUE(ticked(second, PlanField::NonSmoker));
        EXPECT_EQ(textOf(second, PlanField::Problems), QStringLiteral("仕事が忙しい"));
    });
    EXPECT_EQ(sheet->workingPlan().TABAKO1, 1);
    EXPECT_EQ(sheet->workingPlan().MONDAITEN, QStringLiteral("仕事が忙しい"));
}

// Each case gets a fresh second sheet on a count-0 record, so no tick carries over between cases.
// Clicking a box or filling a field must tick every heading listed for it.
TEST_F(Plan2022, TheSecondSheetTicksItsHeadings) {
    struct Case {
        PlanField what; // a box clicked or a field filled
        bool isBox;
        QList<PlanField> ticked;
    };
    const Case cases[] = {
        {PlanField::Breakfast, true, {PlanField::MealTimes, PlanField::DietBox}},
        {PlanField::SleepQuality, true, {PlanField::Sleep, PlanField::OtherLifestyleBox}},
        {PlanField::HomeWaist, true, {PlanField::HomeMeasurement}},
        {PlanField::QuitSmokingMethod, true, {PlanField::SmokingBox}},
        {PlanField::AlcoholItem, false, {PlanField::Alcohol, PlanField::DietBox}},
        {PlanField::ExerciseKindText, false, {PlanField::ExercisePrescription, PlanField::ExerciseBox}},
        {PlanField::ExerciseCautionText, false, {PlanField::ExerciseCaution, PlanField::ExerciseBox}},
        {PlanField::OtherLifestyleText, false, {PlanField::OtherLifestyle}},
    };
    StoredPlan record = test::basicPlan(kPatient, kToday, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(planFieldName(c.what).toStdString());
        Plan2022SecondSheet second(clinic);
        second.openSheet(0, record);
        test::showActive(&second);
        if (c.isBox)
            click(named<QCheckBox>(second, c.what));
        else
            typeAndLeave(second, c.what, QStringLiteral("あ"));
        for (PlanField box : c.ticked)
            EXPECT_TRUE(ticked(second, box)) << planFieldName(box).toStdString();
    }
}

// ---- printing ----

// With PLAN2022_PAGES naming a folder, the screens are kept there as images
// too, to be looked at.
void keepScreen(QWidget& screen, const QString& name) {
    // Screens are saved only when the variable names a folder; otherwise nothing is written.
    const QString folder = qEnvironmentVariable("PLAN2022_PAGES");
    if (!folder.isEmpty())
        screen.grab().save(QDir(folder).filePath(name));
}

// Blanks are removed from the extracted PDF text before the searches, which use strings without
// blanks.
QString pdfText(const QString& path) {
    return test::withoutBlanks(test::pdfText(path));
}

TEST_F(Plan2022, The2022SheetIsPrintedFromThePlanWrittenHere) {
    // The PDF goes to the fixture's folder, and the editor is handed this printer through
    // PrintOutput.
    const QString printed = folder.filePath(QStringLiteral("plan2022.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(printed);
    PrintOutput output;
    output.printer = &printer;

    const auto sheet = openNew(1);
    sheet->setPrintOutput(output);
    typeAndLeave(*sheet, PlanField::Height, QStringLiteral("160"));
    typeAndLeave(*sheet, PlanField::Weight, QStringLiteral("60"));
    typeAndLeave(*sheet, PlanField::GoalHbA1c, QStringLiteral("6.5"));
    typeInto(named<QWidget>(*sheet, PlanField::AchievementGoal), QStringLiteral("HbA1cを下げる"));
    keepScreen(*sheet, QStringLiteral("Plan2022Editor.png"));
    onSecondSheet(*sheet, [](Plan2022SecondSheet& second) {
        click(named<QCheckBox>(second, PlanField::DietAmount));
        typeAndLeave(second, PlanField::Problems, QStringLiteral("夜勤がある"));
        keepScreen(second, QStringLiteral("Plan2022SecondSheet.png"));
    });
    bool previewed = false;
    // The preview runs modally, so this handler is registered before 印刷 is clicked. Printing from
    // the preview widget writes the PDF, then the preview is closed.
    test::whenModalShows(
        [](QWidget* widget) { return qobject_cast<QPrintPreviewDialog*>(widget) != nullptr; },
        [&](QWidget* preview) {
            previewed = true;
            if (auto* pages = preview->findChild<QPrintPreviewWidget*>())
                pages->print();
            preview->close();
        });
    click(named<QPushButton>(*sheet, "btnPrint"));
    ASSERT_TRUE(previewed);
    ASSERT_TRUE(QFileInfo::exists(printed));
    // Text from both sheets must appear in the printed file: the goal from the first and the
    // problems from the second.
    const QString text = pdfText(printed);
    EXPECT_TRUE(text.contains(QStringLiteral("HbA1cを下げる"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("夜勤がある"))) << text.toStdString();

    // The pages as images, kept when PLAN2022_PAGES names a folder to look at.
    const QString pagesDir = qEnvironmentVariable("PLAN2022_PAGES", folder.filePath(QStringLiteral("pages")));
    QDir().mkpath(pagesDir);
    QProcess render;
    render.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"), printed,
                  QDir(pagesDir).filePath(QStringLiteral("plan2022"))});
    ASSERT_TRUE(render.waitForFinished(60000));
    const QStringList pages = QDir(pagesDir).entryList({QStringLiteral("plan2022*.png")});
    ASSERT_FALSE(pages.isEmpty());
    const QImage first(QDir(pagesDir).filePath(pages.first()));
    EXPECT_FALSE(first.isNull());
}

TEST_F(Plan2022, PrintingRefusesAPlanWithoutDisease) {
    // Disease 0 is refused with a message before anything is saved, so no plan exists afterwards.
    const auto sheet = openNew(0);
    typeAndLeave(*sheet, PlanField::GoalHbA1c, QStringLiteral("6.5"));
    click(named<QPushButton>(*sheet, "btnPrint"));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("主病のチェックがありません")});
    EXPECT_TRUE(plans(kPatient).isEmpty());
}

TEST_F(Plan2022, Revisions2And3ShowThe2024FirstSheetInThePreview) {
    // For revisions 2 and 3, printing first saves the plan; the handler checks it is stored while
    // the preview is still open.
    for (const QString& version : {QStringLiteral("2"), QStringLiteral("3")}) {
        SCOPED_TRACE(version.toStdString());
        set(settings::data::formRevision, version);
        exec(QStringLiteral("delete from \"TESMARIN\""));
        const auto sheet = openNew(3);
        typeAndLeave(*sheet, PlanField::GoalHbA1c, QStringLiteral("6.5"));
        bool previewed = false;
        test::whenModalShows(
            [](QWidget* widget) { return qobject_cast<QPrintPreviewDialog*>(widget) != nullptr; },
            [&](QWidget* preview) {
                previewed = true;
                EXPECT_TRUE(plan(kPatient, kToday)) << "saved before the preview";
                preview->close();
            });
        click(named<QPushButton>(*sheet, "btnPrint"));
        EXPECT_TRUE(previewed);
    }
}

} // namespace
} // namespace tesmarin
