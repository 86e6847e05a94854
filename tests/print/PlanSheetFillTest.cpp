// The fill rules of the sheets, checked on the filled state of the engine:
// for one column at a time, exactly the objects of its rule change.

#include "PrintTestSupport.h"
#include "core/AppSettings.h"
#include "core/Clock.h"
#include "core/Settings.h"
#include "print/PlanSheets.h"
#include "print/SamplePlan.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tesmarin {
namespace {

using Changes = QHash<QString, QString>;

// One row of the table-driven checks: a label for failure messages, a mutation applied to a copy
// of the base plan, and the map from object name to the fill state that the mutation alone is
// expected to produce on the sheet.
struct Rule {
    const char* what;
    std::function<void(StoredPlan&)> set;
    Changes expected;
};

// Fill-state values compared by the tests: kChecked for a ticked check box, kShown for a visible
// ellipse. An empty QString stands for unticked or hidden, as the Sex_2 and HealthCheckNo
// expectations use it.
const QString kChecked = QStringLiteral("checked");
const QString kShown = QStringLiteral("shown");

// Builds the expected map for rules that only tick boxes, each name mapped to kChecked;
// ticks({"WaistBox"}) gives {WaistBox: "checked"}. An empty list gives an empty map, which means
// no object may change.
Changes ticks(std::initializer_list<const char*> names) {
    Changes changes;
    for (const char* name : names)
        changes.insert(QLatin1String(name), kChecked);
    return changes;
}

// Takes the map by value and returns the extended copy, so calls can nest as with(with(...)). A
// name already present is overwritten, because QHash::insert replaces the existing value.
Changes with(Changes changes, const char* name, const QString& value) {
    changes.insert(QLatin1String(name), value);
    return changes;
}

// Rules of the guidance, test and goal items: the same on the 2024 sheets
// and the 2026 sheet.
QList<Rule> bodyRules() {
    // Every rule is applied to the same base plan, so each expected map lists only what that
    // rule's own columns change. The three helpers below cover the common shapes and append
    // straight into this list.
    QList<Rule> rules;
    // Sets the int column through the member pointer to 1 and expects only the named box to become
    // ticked.
    auto tick = [&](const char* what, int StoredPlan::*column, const char* box) {
        rules.append({what, [column](StoredPlan& p) { p.*column = 1; }, ticks({box})});
    };
    // Writes a chosen value, so one column can drive several ellipses: SHOKUJI4_KBN = 1 shows
    // AlcoholKindOrAmount_1, and SHOKUJI4_KBN = 2 shows AlcoholKindOrAmount_2.
    auto circle = [&](const char* what, int StoredPlan::*column, int value, const char* ellipse) {
        rules.append({what, [column, value](StoredPlan& p) { p.*column = value; },
                      Changes{{QLatin1String(ellipse), kShown}}});
    };
    // Writes a value padded with spaces and expects the sheet to show it trimmed: "  値あり " prints
    // as "値あり". This checks trimming for every text column that uses the helper.
    auto text = [&](const char* what, QString StoredPlan::*column, const char* object) {
        rules.append({what, [column](StoredPlan& p) { p.*column = QStringLiteral("  値あり "); },
                      Changes{{QLatin1String(object), QStringLiteral("値あり")}}});
    };

    // Goals: ticked when the goal is set.
    rules.append({"goal weight", [](StoredPlan& p) { p.TAIJYU2 = QStringLiteral("60"); },
                  with(ticks({"GoalWeight_Filled"}), "GoalWeight", QStringLiteral("60"))});
    // A goal value fills its text object and also ticks the matching _Filled box, so both appear
    // in the expected map.
    rules.append({"goal BMI", [](StoredPlan& p) { p.BMI = QStringLiteral("22"); },
                  with(ticks({"GoalBmi_Filled"}), "GoalBmi", QStringLiteral("22"))});
    // The systolic and diastolic goals share one box, and either goal alone is enough to tick
    // BloodPressureBox.
    rules.append({"goal systolic", [](StoredPlan& p) { p.SYUSYUKU2 = QStringLiteral("130"); },
                  with(ticks({"BloodPressureBox"}), "GoalSystolic", QStringLiteral("130"))});
    rules.append({"goal diastolic", [](StoredPlan& p) { p.KAKUCHO2 = QStringLiteral("80"); },
                  with(ticks({"BloodPressureBox"}), "GoalDiastolic", QStringLiteral("80"))});
    rules.append({"goal HbA1c", [](StoredPlan& p) { p.HBA1C2 = QStringLiteral("7.0"); },
                  with(ticks({"GoalHbA1c_Filled"}), "GoalHbA1c", QStringLiteral("7.0"))});
    // Setting only these CB columns must leave every object as it is in the blank fill, which the
    // empty map demands.
    rules.append({"goal box flags alone print nothing",
                  [](StoredPlan& p) { p.CB5 = p.CB6 = p.CB9 = p.CB16 = 1; },
                  {}});
    rules.append({"action goal", [](StoredPlan& p) { p.KODO = QStringLiteral("毎日歩く"); },
                  Changes{{QStringLiteral("ActionGoal"), QStringLiteral("毎日歩く")}}});
    // Each main-disease column ticks one box of its own.
    rules.append({"main disease 糖尿病", [](StoredPlan& p) { p.SYUBYO1 = 1; }, ticks({"Diabetes"})});
    rules.append({"main disease 高血圧症", [](StoredPlan& p) { p.SYUBYO2 = 1; }, ticks({"Hypertension"})});
    rules.append({"main disease 脂質異常症", [](StoredPlan& p) { p.SYUBYO3 = 1; }, ticks({"Dyslipidaemia"})});

    // 食事
    tick("食事", &StoredPlan::CB27, "DietBox");
    tick("食事摂取量", &StoredPlan::SHOKUJI1, "DietAmount");
    tick("野菜", &StoredPlan::SHOKUJI2, "DietFibre");
    tick("油", &StoredPlan::SHOKUJI3, "DietLessOil");
    tick("節酒", &StoredPlan::SHOKUJI4, "Alcohol");
    // SHOKUJI4_KBN_3 is a column separate from SHOKUJI4_KBN, so the "less" ellipse and the
    // kind-or-amount ellipses are checked independently.
    circle("節酒 減らす", &StoredPlan::SHOKUJI4_KBN_3, 1, "AlcoholLess");
    circle("節酒 種類", &StoredPlan::SHOKUJI4_KBN, 1, "AlcoholKindOrAmount_1");
    circle("節酒 量", &StoredPlan::SHOKUJI4_KBN, 2, "AlcoholKindOrAmount_2");
    text("節酒 item", &StoredPlan::SHOKUJI4_KOMOKU, "AlcoholItem");
    // The integer count is printed as its decimal text, here "3".
    rules.append({"節酒 times", [](StoredPlan& p) { p.SHOKUJI4_KIS = 3; },
                  Changes{{QStringLiteral("AlcoholTimesAWeek"), QStringLiteral("3")}}});
    tick("間食", &StoredPlan::CB32, "Snack");
    // SHOKUJI5 set alone changes nothing; the Snack box is ticked from CB32 by the rule above, not
    // from this flag.
    rules.append({"間食 flag alone is not printed", [](StoredPlan& p) { p.SHOKUJI5 = 1; }, {}});
    circle("間食 減らす", &StoredPlan::SHOKUJI5_KBN_3, 1, "SnackLess");
    circle("間食 種類", &StoredPlan::SHOKUJI5_KBN, 1, "SnackKindOrAmount_1");
    circle("間食 量", &StoredPlan::SHOKUJI5_KBN, 2, "SnackKindOrAmount_2");
    text("間食 item", &StoredPlan::SHOKUJI5_KOMOKU, "SnackItem");
    rules.append({"間食 times", [](StoredPlan& p) { p.SHOKUJI5_KIS = 2; },
                  Changes{{QStringLiteral("SnackTimesAWeek"), QStringLiteral("2")}}});
    tick("食べ方", &StoredPlan::CB33, "EatingWay");
    circle("ゆっくり食べる", &StoredPlan::SHOKUJI6, 1, "EatingWayChoice_1");
    circle("食べ方 その他", &StoredPlan::SHOKUJI6, 2, "EatingWayChoice_2");
    text("食べ方 text", &StoredPlan::SHOKUJI6_ETC, "EatingWayText");
    tick("食事時間", &StoredPlan::SHOKUJI7, "MealTimes");
    circle("朝食", &StoredPlan::SHOKUJI7_ASA, 1, "Breakfast");
    circle("昼食", &StoredPlan::SHOKUJI7_HIRU, 1, "Lunch");
    circle("夕食", &StoredPlan::SHOKUJI7_YU, 1, "Dinner");
    tick("食塩", &StoredPlan::SHOKUJI8, "LessSalt");
    tick("外食", &StoredPlan::CB36, "EatingOut");
    text("外食 text", &StoredPlan::SHOKUJI9_NAIYO, "EatingOutText");
    tick("食事 その他", &StoredPlan::SHOKUJI10, "OtherDiet");
    text("食事 その他 text", &StoredPlan::SHOKUJI10_ETC, "OtherDietText");

    // 運動
    tick("運動", &StoredPlan::CB41, "ExerciseBox");
    tick("運動処方", &StoredPlan::CB42, "ExercisePrescription");
    // Choosing 1 both circles ExerciseKind_1 and writes the default kind text ウォーキング.
    rules.append({"walking chosen: circled default", [](StoredPlan& p) { p.UNDO1_KND = 1; },
                  Changes{{QStringLiteral("ExerciseKind_1"), kShown},
                          {QStringLiteral("ExerciseKind"), QStringLiteral("ウォーキング")}}});
    // A typed kind is enough to circle ExerciseKind_1 even though this rule sets no choice column.
    rules.append({"typed kind: circled even without the choice",
                  [](StoredPlan& p) { p.UNDO1_KND_NAIYO2 = QStringLiteral("水泳"); },
                  Changes{{QStringLiteral("ExerciseKind_1"), kShown},
                          {QStringLiteral("ExerciseKind"), QStringLiteral("水泳")}}});
    // With both the choice and a typed kind set, the typed text replaces the default in
    // ExerciseKind.
    rules.append({"typed kind wins over the default",
                  [](StoredPlan& p) {
                      p.UNDO1_KND = 1;
                      p.UNDO1_KND_NAIYO2 = QStringLiteral("水泳");
                  },
                  Changes{{QStringLiteral("ExerciseKind_1"), kShown},
                          {QStringLiteral("ExerciseKind"), QStringLiteral("水泳")}}});
    text("kind text", &StoredPlan::UNDO1_KND_NAIYO, "ExerciseKindText");
    // This follows the same pattern as the kind: choice 1 circles ExerciseTime_1 and writes the
    // default text ３０分以上, while a typed time replaces it.
    rules.append({"30 minutes chosen", [](StoredPlan& p) { p.UNDO1_TIME = 1; },
                  Changes{{QStringLiteral("ExerciseTime_1"), kShown},
                          {QStringLiteral("ExerciseTime"), QStringLiteral("３０分以上")}}});
    rules.append({"typed time", [](StoredPlan& p) { p.UNDO1_TIME_NAIYO2 = QStringLiteral("２０分"); },
                  Changes{{QStringLiteral("ExerciseTime_1"), kShown},
                          {QStringLiteral("ExerciseTime"), QStringLiteral("２０分")}}});
    text("time text", &StoredPlan::UNDO1_TIME_NAIYO, "ExerciseTimeText");
    // UNDO1_HIND picks one of two ellipses by value, 1 or 2. The 2022 sheet draws no circle for
    // value 2.
    circle("ほぼ毎日", &StoredPlan::UNDO1_HIND, 1, "ExerciseFrequency_1");
    circle("週", &StoredPlan::UNDO1_HIND, 2, "ExerciseFrequency_2");
    text("days", &StoredPlan::UNDO1_HIND_NAIYO, "ExerciseDays");
    circle("会話が可能な強さ", &StoredPlan::UNDO1_KYOD, 1, "ExerciseIntensity_1");
    circle("脈拍", &StoredPlan::UNDO1_KYOD, 2, "ExerciseIntensity_2");
    text("pulse", &StoredPlan::UNDO1_KYOD_HAKU, "ExercisePulse");
    text("intensity text", &StoredPlan::UNDO1_KYOD_NAIYO, "ExerciseIntensityText");
    tick("活動量増加", &StoredPlan::CB43, "DailyActivity");
    // The expected text keeps the example prefix because this test never writes the
    // hideStepsExample setting, and the stored value's spaces are trimmed.
    // ActivityExampleFollowsTheSetting covers the other settings.
    rules.append({"活動量 text after the example",
                  [](StoredPlan& p) { p.UNDO2_ZOKA_NAIYO = QStringLiteral(" 散歩 "); },
                  Changes{{QStringLiteral("DailyActivityText"), QStringLiteral("例：１日１万歩・散歩")}}});
    tick("注意事項", &StoredPlan::CB44, "ExerciseCaution");
    text("注意事項 text", &StoredPlan::UNDO3_NAIYO, "ExerciseCautionText");

    // たばこ, その他
    tick("たばこ", &StoredPlan::CB45, "SmokingBox");
    tick("非喫煙者", &StoredPlan::TABAKO1, "NonSmoker");
    tick("禁煙・節煙の有効性", &StoredPlan::TABAKO2, "QuitSmokingBenefit");
    tick("禁煙の実施方法等", &StoredPlan::TABAKO3, "QuitSmokingMethod");
    tick("その他", &StoredPlan::CB49, "OtherLifestyleBox");
    tick("仕事", &StoredPlan::SONOTA1, "Work");
    tick("余暇", &StoredPlan::SONOTA2, "Leisure");
    // Sleep quality and sleep quantity each tick the shared Sleep box and show their own ellipse,
    // so Sleep appears in both maps.
    rules.append({"睡眠 質", [](StoredPlan& p) { p.SONOTA3_KBN = 1; },
                  with(ticks({"Sleep"}), "SleepQuality", kShown)});
    rules.append({"睡眠 量", [](StoredPlan& p) { p.SONOTA3_KBN2 = 1; },
                  with(ticks({"Sleep"}), "SleepQuantity", kShown)});
    // SONOTA3 alone changes nothing on these sheets. On the 2022 sheet, by contrast, it ticks
    // OtherLifestyleBox.
    rules.append({"sleep flag no screen sets", [](StoredPlan& p) { p.SONOTA3 = 1; }, {}});
    tick("減量", &StoredPlan::SONOTA4, "WeightLoss");
    tick("家庭での計測", &StoredPlan::KATEI, "HomeMeasurement");
    circle("歩数", &StoredPlan::SONOTA5_KBN, 1, "HomeSteps");
    circle("体重", &StoredPlan::SONOTA5_KBN2, 1, "HomeWeight");
    circle("血圧", &StoredPlan::SONOTA5_KBN3, 1, "HomeBloodPressure");
    circle("腹囲等", &StoredPlan::SONOTA5_KBN4, 1, "HomeWaist");
    tick("その他 box", &StoredPlan::CB61, "OtherLifestyle");
    text("その他 text", &StoredPlan::SONOTA6_NAIYO, "OtherLifestyleText");

    // 検査
    rules.append({"blood draw date", [](StoredPlan& p) { p.SAIKETUDAY = QStringLiteral("20240325"); },
                  Changes{{QStringLiteral("BloodDrawMonth"), QStringLiteral("03")},
                          {QStringLiteral("BloodDrawDay"), QStringLiteral("25")}}});
    // The glucose group box follows CB12 here. On the 2022 sheet, each of KUHUKU, ZUIJI and
    // SYOKUGO ticks GlucoseBox itself.
    tick("血糖", &StoredPlan::CB12, "GlucoseBox");
    tick("空腹時", &StoredPlan::KUHUKU, "Fasting");
    tick("随時", &StoredPlan::ZUIJI, "AnyTime");
    tick("食後", &StoredPlan::SYOKUGO, "AfterMeal");
    text("hours", &StoredPlan::KTIME, "HoursAfterMeal");
    text("glucose", &StoredPlan::KETTO, "Glucose");
    tick("HbA1c box", &StoredPlan::CB62, "HbA1cBox");
    text("HbA1c now", &StoredPlan::HBA1C1, "HbA1c");
    tick("総コレステロール", &StoredPlan::SOKORE_2, "TotalCholesterolBox");
    tick("中性脂肪", &StoredPlan::CHUSEI_2, "TriglyceridesBox");
    tick("HdlCholesterol", &StoredPlan::HDL_2, "HdlCholesterolBox");
    tick("LdlCholesterol", &StoredPlan::LDL_2, "LdlCholesterolBox");
    text("総コレステロール value", &StoredPlan::SOKORE, "TotalCholesterol");
    text("中性脂肪 value", &StoredPlan::CHUSEI, "Triglycerides");
    text("HDL value", &StoredPlan::HDL, "HdlCholesterol");
    text("LDL value", &StoredPlan::LDL, "LdlCholesterol");
    tick("血液 その他", &StoredPlan::ETC2_2, "OtherBloodTestBox");
    text("血液 その他 text", &StoredPlan::ETC2, "OtherBloodTest");
    tick("栄養状態", &StoredPlan::CB8, "NutritionBox");
    circle("低栄養状態の恐れ", &StoredPlan::EIYO, 1, "Nutrition_1");
    circle("良好", &StoredPlan::EIYO, 2, "Nutrition_2");
    circle("肥満", &StoredPlan::EIYO, 3, "Nutrition_3");
    tick("検査 その他", &StoredPlan::CB11, "OtherTestBox");
    // On these sheets OtherTest is filled from KNS_ETC, and the next rule shows that ETC alone
    // prints nothing. The 2022 sheet fills OtherTest from ETC instead.
    text("検査 その他 text from KNS_ETC", &StoredPlan::KNS_ETC, "OtherTest");
    rules.append({"ETC itself is not printed", [](StoredPlan& p) { p.ETC = QStringLiteral("眼底"); }, {}});
    text("doctor", &StoredPlan::DR_NM, "Doctor");

    // Patient.
    rules.append({"男", [](StoredPlan& p) { p.SEX = 1; },
                  Changes{{QStringLiteral("Sex_1"), kShown}, {QStringLiteral("Sex_2"), QString()}}});
    // The name is printed with the suffix 様 after two spaces, and the full-width space inside the
    // name is kept.
    rules.append({"name", [](StoredPlan& p) { p.PATIENT_NM = QStringLiteral("試験　次郎"); },
                  Changes{{QStringLiteral("PatientNameOnSheet"), QStringLiteral("試験　次郎  様")}}});
    // Each entry pairs a YYYYMMDD birthday with the era ellipse expected to be circled and the
    // two-digit year within that era.
    const struct {
        const char* birthday;
        const char* ellipse;
        const char* year;
    } eras[] = {{"19000101", "BirthEra_1", "33"},
                {"19200101", "BirthEra_2", "09"},
                {"19890107", "BirthEra_4", "01"},
                {"20200101", "BirthEra_5", "02"}};
    // For each birthday, the month and day are cut from positions 4–5 and 6–7 of the text;
    // "19200101" gives month "01" and day "01". BirthEra_3, circled in the blank fill, is expected
    // to be hidden.
    for (const auto& era : eras) {
        const QString birthday = QString::fromLatin1(era.birthday);
        const QString ellipse = QLatin1String(era.ellipse);
        const QString year = QLatin1String(era.year);
        // 19890107 is the last day of Shōwa; the plan's own birthday is Shōwa.
        Changes changes{{QStringLiteral("BirthEra_3"), QString()},
                        {ellipse, kShown},
                        {QStringLiteral("BirthYear"), year},
                        {QStringLiteral("BirthMonth"), birthday.mid(4, 2)},
                        {QStringLiteral("BirthDay"), birthday.mid(6, 2)}};
        // Because that day falls in the base plan's own era, BirthEra_3 stays circled and
        // BirthEra_4 is never shown, so neither object changes. Only the year does, and it becomes
        // 64.
        if (ellipse == QLatin1String("BirthEra_4")) {
            changes.remove(QStringLiteral("BirthEra_3"));
            changes.remove(QStringLiteral("BirthEra_4"));
            changes.insert(QStringLiteral("BirthYear"), QStringLiteral("64"));
        }
        // The raw birthday string serves as the label. AGE is set to 50 as in the base, so only
        // the objects derived from the birthday can differ.
        rules.append({era.birthday,
                      [birthday](StoredPlan& p) {
                          p.BIRTHDAY = birthday;
                          p.AGE = 50;
                      },
                      changes});
    }
    return rules;
}

// The test parameter: a display name for failure messages, the template to load, and the fill
// function. All three fill functions share this signature, so a single test body runs against
// every sheet.
struct SheetKind {
    const char* name;
    PlanSheet sheet;
    std::function<void(Report&, const StoredPlan&, const PlanFillOptions&)> fill;
};

class BodyFillRules : public ::testing::TestWithParam<SheetKind> {};

// For every rule, this fills a fresh template from a mutated copy of the base plan and compares it
// with the blank fill. The objects that differ must be exactly those the rule expects.
TEST_P(BodyFillRules, EachColumnChangesExactlyTheObjectsOfItsRule) {
    test::TempFolder folder;
    test::ScopedProgramFolder scope(folder.path());
    // Pins the clock for both the blank fill and every rule's fill, so nothing derived from the
    // current time can differ between them.
    FixedClock clock(QDateTime(QDate(2024, 4, 1), QTime(10, 0)));
    const SheetKind& kind = GetParam();
    // Uses continuation count 1 and goal text size 1 for every fill in this test.
    const PlanFillOptions options = planFillOptionsFromSettings(1, 1);
    StoredPlan base = test::particularsOnly();
    base.AGE = 50; // the birthday rules change the birthday; the age stays
    // The reference fill is the template filled from the unmodified base plan. Each rule's fill is
    // compared with it object by object.
    Report blank = loadPlanSheet(kind.sheet);
    kind.fill(blank, base, options);

    for (const Rule& rule : bodyRules()) {
        // Each rule starts from a fresh copy of the base plan and a freshly loaded template, so
        // one rule's changes cannot leak into the next.
        StoredPlan plan = base;
        rule.set(plan);
        Report filled = loadPlanSheet(kind.sheet);
        kind.fill(filled, plan, options);
        // changedObjects maps each object whose fill state differs from the blank fill to its new
        // state; objects that match the blank fill are left out.
        Changes changed = test::changedObjects(blank, filled);
        Changes expected = rule.expected;
        // Objects whose rule leaves them as they were in the blank fill.
        for (auto it = rule.expected.constBegin(); it != rule.expected.constEnd(); ++it) {
            if (test::fillState(blank).value(it.key()) == it.value())
                expected.remove(it.key());
        }
        // The failure message names both the sheet and the rule, so a mismatch points to one row
        // of the table.
        EXPECT_EQ(changed, expected) << kind.name << ": " << rule.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, BodyFillRules,
    ::testing::Values(SheetKind{"2024 first visit", PlanSheet::First2024, fillPlan2024First},
                      SheetKind{"2024 continuation", PlanSheet::Continuation2024, fillPlan2024Continuation},
                      SheetKind{"2026", PlanSheet::Sheet2026, fillPlan2026}),
    [](const ::testing::TestParamInfo<SheetKind>& sheet) {
        // Test parameter names may contain only letters, digits and underscores, while the display
        // names contain spaces, so the suffix is derived from the enum instead.
        return std::string(sheet.param.sheet == PlanSheet::First2024          ? "First2024"
                           : sheet.param.sheet == PlanSheet::Continuation2024 ? "Continuation2024"
                                                                              : "Sheet2026");
    });

// With count 1 the first 2024 sheet prints 初回用 and shows no confirmation. With count 3 it prints
// 継続用 and shows the confirmation objects, but never ticks them.
TEST(PlanSheetFill, HeaderOfThe2024SheetsShowsKindCountAndDate) {
    test::TempFolder folder;
    test::ScopedProgramFolder scope(folder.path());
    StoredPlan plan = test::particularsOnly();
    Report first = loadPlanSheet(PlanSheet::First2024);
    fillPlan2024First(first, plan, planFillOptionsFromSettings(1, 1));
    EXPECT_EQ(first.text(QStringLiteral("FirstOrContinuationWord")), QStringLiteral("初回用"));
    // The count is printed in full-width digits: 1 becomes １.
    EXPECT_EQ(first.text(QStringLiteral("ContinuationCount")), QStringLiteral("１"));
    EXPECT_EQ(first.text(QStringLiteral("EntryDateEra")), QStringLiteral("令和"));
    // The era year is printed with two leading spaces before its two digits.
    EXPECT_EQ(first.text(QStringLiteral("EntryDateYear")), QStringLiteral("  06"));
    EXPECT_EQ(first.text(QStringLiteral("EntryDateMonth")), QStringLiteral("04"));
    EXPECT_EQ(first.text(QStringLiteral("EntryDateDay")), QStringLiteral("01"));
    // The confirmation is for counts other than 1.
    for (const char* name : {"Confirmation", "ConfirmationText1", "ConfirmationText2"})
        EXPECT_FALSE(first.isVisible(QLatin1String(name))) << name;

    Report again = loadPlanSheet(PlanSheet::First2024);
    // The same template and plan with count 3 flips the heading word and makes the three
    // confirmation objects visible.
    fillPlan2024First(again, plan, planFillOptionsFromSettings(3, 1));
    EXPECT_EQ(again.text(QStringLiteral("FirstOrContinuationWord")), QStringLiteral("継続用"));
    EXPECT_EQ(again.text(QStringLiteral("ContinuationCount")), QStringLiteral("３"));
    for (const char* name : {"Confirmation", "ConfirmationText1", "ConfirmationText2"})
        EXPECT_TRUE(again.isVisible(QLatin1String(name))) << name;
    EXPECT_FALSE(again.isChecked(QStringLiteral("Confirmation"))) << "never ticked by the program";
}

// CB70 ticks ExplanationConfirmed only when the count is above 1. At count 1 that box and its text
// are hidden whatever CB70 holds.
TEST(PlanSheetFill, ContinuationSheetTicksItsConfirmationFromCB70) {
    test::TempFolder folder;
    test::ScopedProgramFolder scope(folder.path());
    StoredPlan plan = test::particularsOnly();
    plan.CB70 = 1;
    // CB65 and CB66 are set as well, so the sheet's two no-guidance boxes are checked too.
    plan.CB65 = 1;
    plan.CB66 = 1;
    Report sheet = loadPlanSheet(PlanSheet::Continuation2024);
    fillPlan2024Continuation(sheet, plan, planFillOptionsFromSettings(2, 1));
    EXPECT_TRUE(sheet.isVisible(QStringLiteral("ExplanationConfirmed")));
    EXPECT_TRUE(sheet.isChecked(QStringLiteral("ExplanationConfirmed")));
    EXPECT_TRUE(sheet.isChecked(QStringLiteral("DietNoGuidance")));
    EXPECT_TRUE(sheet.isChecked(QStringLiteral("ExerciseNoGuidance")));

    // The plan is unchanged and only the count drops to 1, which hides the confirmation.
    Report firstCount = loadPlanSheet(PlanSheet::Continuation2024);
    fillPlan2024Continuation(firstCount, plan, planFillOptionsFromSettings(1, 1));
    EXPECT_FALSE(firstCount.isVisible(QStringLiteral("ExplanationConfirmed")));
    EXPECT_FALSE(firstCount.isVisible(QStringLiteral("ConfirmationText1")));
}

// The 2026 sheet marks first versus continued with two check boxes instead of printed words, and
// it lacks the confirmation and no-guidance objects entirely.
TEST(PlanSheetFill, The2026SheetTicksFirstOrContinuedAndHasNoConsent) {
    test::TempFolder folder;
    test::ScopedProgramFolder scope(folder.path());
    StoredPlan plan = test::particularsOnly();
    plan.CB70 = 1;
    for (int count : {1, 2}) {
        Report sheet = loadPlanSheet(PlanSheet::Sheet2026);
        fillPlan2026(sheet, plan, planFillOptionsFromSettings(count, 1));
        // Count 1 ticks only FirstPlan, and count 2 ticks only ContinuedPlan.
        EXPECT_EQ(sheet.isChecked(QStringLiteral("FirstPlan")), count == 1);
        EXPECT_EQ(sheet.isChecked(QStringLiteral("ContinuedPlan")), count != 1);
        // findObject returns nullptr for each of these names, so the template does not contain
        // them. Setting CB70 therefore has nothing to tick here.
        for (const char* absent : {"FirstOrContinuationWord", "ContinuationCount", "ExplanationConfirmed",
                                   "Confirmation", "DietNoGuidance", "ExerciseNoGuidance"})
            EXPECT_EQ(sheet.findObject(QLatin1String(absent)), nullptr) << absent;
    }
}

// The first 2024 sheet puts the current measurements, the BMI and TASSEI into one AchievementGoal
// line. The continuation and 2026 sheets split the measurements into GoalStatus. The second
// options argument picks the goal font size.
TEST(PlanSheetFill, GoalTextsAndTheirSizeRule) {
    test::TempFolder folder;
    test::ScopedProgramFolder scope(folder.path());
    StoredPlan plan = test::particularsOnly();
    plan.SINCHO = QStringLiteral("170");
    plan.TAIJYU1 = QStringLiteral("65");
    plan.TASSEI = QStringLiteral("体重を減らす");
    plan.JYOKYO = QStringLiteral("順調");
    plan.KODO = QStringLiteral("歩く");

    Report first = loadPlanSheet(PlanSheet::First2024);
    fillPlan2024First(first, plan, planFillOptionsFromSettings(1, 1));
    // The BMI is computed from height and weight: 65 / 1.70² = 65 / 2.89 ≈ 22.49, printed to one
    // decimal as 22.5.
    EXPECT_EQ(first.text(QStringLiteral("AchievementGoal")),
              QStringLiteral("現在:身長 170 cm  体重 65 kg  BMI 22.5  体重を減らす"));
    EXPECT_EQ(first.text(QStringLiteral("ActionGoal")), QStringLiteral("歩く"));
    // At size 1 the first sheet keeps its designed size, which is checked in pixels as 15.
    EXPECT_DOUBLE_EQ(first.object(QStringLiteral("AchievementGoal")).fontSizePx, 15)
        << "as designed for goalTextSize 1";

    // Size 3 on the continuation and 2026 sheets gives 8 pt. GoalStatus drops the height and ends
    // with JYOKYO, and AchievementGoal carries TASSEI alone.
    for (PlanSheet kind : {PlanSheet::Continuation2024, PlanSheet::Sheet2026}) {
        Report sheet = loadPlanSheet(kind);
        if (kind == PlanSheet::Sheet2026)
            fillPlan2026(sheet, plan, planFillOptionsFromSettings(2, 3));
        else
            fillPlan2024Continuation(sheet, plan, planFillOptionsFromSettings(2, 3));
        EXPECT_EQ(sheet.text(QStringLiteral("GoalStatus")),
                  QStringLiteral("現在:体重 65 kg  BMI 22.5  順調"));
        EXPECT_EQ(sheet.text(QStringLiteral("AchievementGoal")), QStringLiteral("体重を減らす"));
        for (const char* name : {"GoalStatus", "AchievementGoal", "ActionGoal"})
            EXPECT_DOUBLE_EQ(sheet.object(QLatin1String(name)).fontSizePt(), 8) << name;
    }
    // Size 2 on the first sheet gives 10 pt for both goal texts.
    Report medium = loadPlanSheet(PlanSheet::First2024);
    fillPlan2024First(medium, plan, planFillOptionsFromSettings(1, 2));
    EXPECT_DOUBLE_EQ(medium.object(QStringLiteral("AchievementGoal")).fontSizePt(), 10);
    EXPECT_DOUBLE_EQ(medium.object(QStringLiteral("ActionGoal")).fontSizePt(), 10);
}

// The steps example before the daily-activity text depends on the hideStepsExample setting. When
// the setting is unset or "0" the example stays; "1", even with surrounding spaces, drops it.
TEST(PlanSheetFill, ActivityExampleFollowsTheSetting) {
    test::TempFolder folder;
    test::ScopedProgramFolder scope(folder.path());
    StoredPlan plan = test::particularsOnly();
    plan.UNDO2_ZOKA_NAIYO = QStringLiteral("散歩");
    const struct {
        const char* kbn3;
        const char* text;
    } cases[] = {
        {nullptr, "例：１日１万歩・散歩"}, {"0", "例：１日１万歩・散歩"}, {"1", "散歩"}, {" 1 ", "散歩"}};
    for (const auto& c : cases) {
        if (c.kbn3 != nullptr)
            settings::writeText(settings::param::hideStepsExample, QLatin1String(c.kbn3));
        // Each case loads a fresh template and reads the setting anew through
        // planFillOptionsFromSettings.
        Report sheet = loadPlanSheet(PlanSheet::First2024);
        fillPlan2024First(sheet, plan, planFillOptionsFromSettings(1, 1));
        EXPECT_EQ(sheet.text(QStringLiteral("DailyActivityText")), QString::fromUtf8(c.text))
            << (c.kbn3 ? c.kbn3 : "unset");
    }
}

// For each sheet, a normal fill keeps the stamp grid (Shape12–Shape52 and
// StampCaption95–StampCaption113) with only the listed cells hidden. hideStampGrid, by contrast,
// hides every shape and caption of it.
TEST(PlanSheetFill, StampGridIsHiddenWholeOrKeptWithItsUnusedCellsHidden) {
    test::TempFolder folder;
    test::ScopedProgramFolder scope(folder.path());
    const StoredPlan plan = test::particularsOnly();
    const struct {
        PlanSheet sheet;
        // These grid cells are expected to be hidden after a normal fill, and every other shape in
        // the range is expected to be visible.
        QStringList alwaysHidden;
    } sheets[] = {
        {PlanSheet::First2024,
         {QStringLiteral("Shape23"), QStringLiteral("Shape27"), QStringLiteral("Shape33"),
          QStringLiteral("Shape42"), QStringLiteral("Shape44")}},
        {PlanSheet::Continuation2024,
         {QStringLiteral("Shape25"), QStringLiteral("Shape32"), QStringLiteral("Shape39"),
          QStringLiteral("Shape42")}},
        {PlanSheet::Sheet2026,
         {QStringLiteral("Shape25"), QStringLiteral("Shape32"), QStringLiteral("Shape39"),
          QStringLiteral("Shape42")}},
    };
    for (const auto& s : sheets) {
        Report kept = loadPlanSheet(s.sheet);
        if (s.sheet == PlanSheet::First2024)
            fillPlan2024First(kept, plan, planFillOptionsFromSettings(1, 1));
        else if (s.sheet == PlanSheet::Continuation2024)
            fillPlan2024Continuation(kept, plan, planFillOptionsFromSettings(1, 1));
        else
            fillPlan2026(kept, plan, planFillOptionsFromSettings(1, 1));
        // This checks 41 shapes; visibility must equal "not in alwaysHidden" for each one.
        for (int n = 12; n <= 52; ++n) {
            const QString name = QStringLiteral("Shape%1").arg(n);
            EXPECT_EQ(kept.isVisible(name), !s.alwaysHidden.contains(name)) << name.toStdString();
        }
        // All 19 captions stay visible, and the first of them carries 達成目標.
        for (int n = 95; n <= 113; ++n)
            EXPECT_TRUE(kept.isVisible(QStringLiteral("StampCaption%1").arg(n)));
        EXPECT_EQ(kept.text(QStringLiteral("StampCaption95")), QStringLiteral("達成目標"));

        // hideStampGrid is applied to an unfilled template and must hide every grid shape and
        // caption.
        Report hidden = loadPlanSheet(s.sheet);
        hideStampGrid(hidden);
        for (int n = 12; n <= 52; ++n)
            EXPECT_FALSE(hidden.isVisible(QStringLiteral("Shape%1").arg(n)));
        for (int n = 95; n <= 113; ++n)
            EXPECT_FALSE(hidden.isVisible(QStringLiteral("StampCaption%1").arg(n)));
    }
}

// The 2022 sheet: its own rules.
TEST(PlanSheet2022Fill, EachColumnChangesExactlyTheObjectsOfItsRule) {
    // The 2022 sheet has its own rules and its own fill function, which takes the count as a plain
    // int instead of fill options.
    test::TempFolder folder;
    test::ScopedProgramFolder scope(folder.path());
    FixedClock clock(QDateTime(QDate(2024, 4, 1), QTime(10, 0)));
    const StoredPlan base = test::particularsOnly();
    Report blank = loadPlanSheet(PlanSheet::Sheet2022);
    fillPlan2022(blank, base, 1);

    QList<Rule> rules;
    // Here tick takes an explicit expected map, because on this sheet a column can also tick its
    // group box. For example, KUHUKU ticks both Fasting and GlucoseBox.
    auto tick = [&](const char* what, int StoredPlan::*column, Changes expected) {
        rules.append({what, [column](StoredPlan& p) { p.*column = 1; }, expected});
    };
    // The text object is named after the rule's label. Its expected value, the trimmed "値", is
    // added to the extra ticks the caller passes.
    auto text = [&](const char* what, QString StoredPlan::*column, Changes extra) {
        const QString name = QString::fromLatin1(what);
        extra.insert(name, QStringLiteral("値"));
        rules.append({what, [column](StoredPlan& p) { p.*column = QStringLiteral(" 値 "); }, extra});
    };
    text("Height", &StoredPlan::SINCHO, ticks({"Height_Filled"}));
    text("Weight", &StoredPlan::TAIJYU1, ticks({"WeightBox"}));
    text("GoalWeight", &StoredPlan::TAIJYU2, ticks({"WeightBox"}));
    // With height 170 and weight 65 the sheet computes BMI 22.5 and ticks BmiBox, alongside the
    // height and weight boxes.
    rules.append(
        {"BMI from height and weight",
         [](StoredPlan& p) {
             p.SINCHO = QStringLiteral("170");
             p.TAIJYU1 = QStringLiteral("65");
         },
         with(with(with(ticks({"Height_Filled", "WeightBox", "BmiBox"}), "Height", QStringLiteral("170")),
                   "Weight", QStringLiteral("65")),
              "BmiFromHeightAndWeight", QStringLiteral("22.5"))});
    // The stored BMI column is ignored on this sheet: only the value computed from height and
    // weight is printed.
    rules.append({"stored BMI is not used", [](StoredPlan& p) { p.BMI = QStringLiteral("30"); }, {}});
    // A height of 0 still prints and ticks the height and weight, but produces no BMI and leaves
    // BmiBox unticked.
    rules.append({"height 0 gives no BMI",
                  [](StoredPlan& p) {
                      p.SINCHO = QStringLiteral("0");
                      p.TAIJYU1 = QStringLiteral("65");
                  },
                  with(with(ticks({"Height_Filled", "WeightBox"}), "Height", QStringLiteral("0")), "Weight",
                       QStringLiteral("65"))});
    text("Waist", &StoredPlan::HUKUI1, ticks({"WaistBox"}));
    text("GoalWaist", &StoredPlan::HUKUI2, ticks({"WaistBox"}));
    rules.append(
        {"EIYO 2", [](StoredPlan& p) { p.EIYO = 2; }, with(ticks({"NutritionBox"}), "Nutrition_2", kShown)});
    // The systolic value alone changes only its text, while the diastolic value also ticks
    // BloodPressureBox; the goal pair behaves the same way.
    text("Systolic", &StoredPlan::SYUSYUKU1, {});
    text("Diastolic", &StoredPlan::KAKUCHO1, ticks({"BloodPressureBox"}));
    text("GoalSystolic", &StoredPlan::SYUSYUKU2, {});
    text("GoalDiastolic", &StoredPlan::KAKUCHO2, ticks({"BloodPressureBox"}));
    tick("運動負荷心電図", &StoredPlan::UNDOHUKA, ticks({"ExerciseEcg"}));
    // On this sheet OtherTest is filled from ETC, and a set value ticks OtherTest_Filled.
    text("OtherTest", &StoredPlan::ETC, ticks({"OtherTest_Filled"}));
    tick("空腹時", &StoredPlan::KUHUKU, ticks({"Fasting", "GlucoseBox"}));
    tick("随時", &StoredPlan::ZUIJI, ticks({"AnyTime", "GlucoseBox"}));
    tick("食後", &StoredPlan::SYOKUGO, ticks({"AfterMeal", "GlucoseBox"}));
    text("HoursAfterMeal", &StoredPlan::KTIME, {});
    text("Glucose", &StoredPlan::KETTO, {});
    text("HbA1c", &StoredPlan::HBA1C1, ticks({"HbA1c_Filled"}));
    text("GoalHbA1c", &StoredPlan::HBA1C2, {});
    text("TotalCholesterol", &StoredPlan::SOKORE, ticks({"TotalCholesterol_Filled"}));
    text("Triglycerides", &StoredPlan::CHUSEI, ticks({"Triglycerides_Filled"}));
    text("HdlCholesterol", &StoredPlan::HDL, ticks({"HdlCholesterol_Filled"}));
    text("LdlCholesterol", &StoredPlan::LDL, ticks({"LdlCholesterol_Filled"}));
    text("OtherBloodTest", &StoredPlan::ETC2, ticks({"OtherBloodTest_Filled"}));
    tick("問診 1", &StoredPlan::MONSIN1, ticks({"InterviewDiet"}));
    tick("問診 5", &StoredPlan::MONSIN5, ticks({"InterviewOtherLife"}));
    text("Doctor", &StoredPlan::DR_NM, {});
    tick("食事摂取量", &StoredPlan::SHOKUJI1, ticks({"DietAmount", "DietBox"}));
    tick("節酒", &StoredPlan::SHOKUJI4, ticks({"Alcohol", "DietBox"}));
    rules.append({"節酒 量", [](StoredPlan& p) { p.SHOKUJI4_KBN = 2; },
                  Changes{{QStringLiteral("AlcoholKindOrAmount_2"), kShown}}});
    rules.append({"食べ方 その他", [](StoredPlan& p) { p.SHOKUJI6 = 2; },
                  with(ticks({"EatingWay"}), "EatingWayChoice_2", kShown)});
    rules.append(
        {"昼食", [](StoredPlan& p) { p.SHOKUJI7_HIRU = 1; }, with(ticks({"MealTimes"}), "Lunch", kShown)});
    text("EatingOutText", &StoredPlan::SHOKUJI9_NAIYO, ticks({"EatingOutText_Filled"}));
    text("DietStaff", &StoredPlan::TANTO_NM, {});
    // Choosing walking here ticks ExerciseBox and ExercisePrescription and circles ExerciseKind_1,
    // but writes no kind text.
    rules.append({"walking", [](StoredPlan& p) { p.UNDO1_KND = 1; },
                  with(ticks({"ExerciseBox", "ExercisePrescription"}), "ExerciseKind_1", kShown)});
    rules.append({"weekly (no circle on this sheet)", [](StoredPlan& p) { p.UNDO1_HIND = 2; }, {}});
    rules.append({"脈拍", [](StoredPlan& p) { p.UNDO1_KYOD = 2; },
                  Changes{{QStringLiteral("ExerciseIntensity_2"), kShown}}});
    // The activity flag alone ticks the exercise group box.
    rules.append({"activity flag", [](StoredPlan& p) { p.UNDO2_ZOKA = 1; }, ticks({"ExerciseBox"})});
    text("DailyActivityText", &StoredPlan::UNDO2_ZOKA_NAIYO, ticks({"DailyActivityText_Filled"}));
    text("ExerciseCautionText", &StoredPlan::UNDO3_NAIYO,
         ticks({"ExerciseCautionText_Filled", "ExerciseBox"}));
    tick("禁煙の実施方法等", &StoredPlan::TABAKO3, ticks({"QuitSmokingMethod", "SmokingBox"}));
    text("SmokingStaff", &StoredPlan::TANTO_NM3, {});
    rules.append({"睡眠 量", [](StoredPlan& p) { p.SONOTA3_KBN2 = 1; },
                  with(ticks({"Sleep"}), "SleepQuantity", kShown)});
    rules.append({"sleep flag", [](StoredPlan& p) { p.SONOTA3 = 1; }, ticks({"OtherLifestyleBox"})});
    rules.append({"血圧 at home", [](StoredPlan& p) { p.SONOTA5_KBN3 = 1; },
                  with(ticks({"HomeMeasurement", "OtherLifestyleBox"}), "HomeBloodPressure", kShown)});
    text("OtherLifestyleText", &StoredPlan::SONOTA6_NAIYO,
         ticks({"OtherLifestyleText_Filled", "OtherLifestyleBox"}));
    tick("処方なし", &StoredPlan::HUKUYAKU, ticks({"NoPrescription"}));
    tick("薬の説明", &StoredPlan::HUKUYAKU2, ticks({"MedicineExplained"}));
    text("MedicationStaff", &StoredPlan::TANTO_NM5, {});
    text("Problems", &StoredPlan::MONDAITEN, {});
    text("OtherFacilities", &StoredPlan::RIYOJYOKYO, {});
    // Each yes/no pair is exclusive. Setting the column ticks Yes and unticks No, which the blank
    // fill had ticked.
    rules.append({"健診 有", [](StoredPlan& p) { p.TOKUTEI1 = 1; },
                  Changes{{QStringLiteral("HealthCheckYes"), kChecked},
                          {QStringLiteral("HealthCheckNo"), QString()}}});
    rules.append({"保健指導 有", [](StoredPlan& p) { p.TOKUTEI2 = 1; },
                  Changes{{QStringLiteral("HealthGuidanceYes"), kChecked},
                          {QStringLiteral("HealthGuidanceNo"), QString()}}});
    rules.append(
        {"同意 有", [](StoredPlan& p) { p.DOUI = 1; },
         Changes{{QStringLiteral("ConsentYes"), kChecked}, {QStringLiteral("ConsentNo"), QString()}}});
    text("SecondDoctor", &StoredPlan::DR_NM2, {});
    // Changing AGE leaves every object as in the blank fill.
    rules.append({"age override is ignored", [](StoredPlan& p) { p.AGE = 80; }, {}});

    // This loop has no step that drops unchanged objects, so every entry in a 2022 rule must
    // really differ from the blank fill.
    for (const Rule& rule : rules) {
        StoredPlan plan = base;
        rule.set(plan);
        Report filled = loadPlanSheet(PlanSheet::Sheet2022);
        fillPlan2022(filled, plan, 1);
        EXPECT_EQ(test::changedObjects(blank, filled), rule.expected) << "2022: " << rule.what;
    }
}

// For a plan with no answers, the sheet ticks the "no" boxes. Its entry date and count heading are
// also checked here, including how counts 0 and 1 are printed and what a date that cannot be read
// gives.
TEST(PlanSheet2022Fill, BlankPlanTicksTheNoBoxesAndDatesFromTheCreationDate) {
    test::TempFolder folder;
    test::ScopedProgramFolder scope(folder.path());
    // The setting is written before the fill so that the sheet reads it.
    settings::writeText(settings::data::creationDateOnSheet, QStringLiteral("2"));
    StoredPlan plan = test::particularsOnly();
    plan.PDATE.clear(); // the 2022 sheet prints KDATE whatever PDATE holds
    plan.TOKUTEI2 = 1;
    Report sheet = loadPlanSheet(PlanSheet::Sheet2022);
    // Count 2 prints 継続用 with the full-width ２.
    fillPlan2022(sheet, plan, 2);
    // HealthCheckNo is still ticked although TOKUTEI2 is set, because TOKUTEI2 drives the guidance
    // pair, not the health-check pair.
    EXPECT_TRUE(sheet.isChecked(QStringLiteral("HealthCheckNo"))) << "無 whatever TOKUTEI2 says";
    EXPECT_FALSE(sheet.isChecked(QStringLiteral("HealthCheckYes")));
    EXPECT_TRUE(sheet.isChecked(QStringLiteral("ConsentNo")));
    EXPECT_EQ(sheet.text(QStringLiteral("EntryDateEra")), QStringLiteral("令和"));
    EXPECT_EQ(sheet.text(QStringLiteral("EntryDateYear")), QStringLiteral("  06"));
    EXPECT_EQ(sheet.text(QStringLiteral("FirstOrContinuationWord")), QStringLiteral("継続用"));
    EXPECT_EQ(sheet.text(QStringLiteral("ContinuationCount")), QStringLiteral("２"));

    // A patient's first plan reaches the sheet with the count 0: it is
    // printed as the first plan, not as continuation 0.
    for (const int firstCount : {0, 1}) {
        // Each count gets a fresh template, so the two fills are compared separately.
        Report first = loadPlanSheet(PlanSheet::Sheet2022);
        fillPlan2022(first, plan, firstCount);
        EXPECT_EQ(first.text(QStringLiteral("FirstOrContinuationWord")), QStringLiteral("初回用"))
            << firstCount;
        EXPECT_EQ(first.text(QStringLiteral("ContinuationCount")), QStringLiteral("１")) << firstCount;
    }
    // This plan carries no BMI either: BmiBox stays unticked and the BMI text stays empty.
    EXPECT_FALSE(sheet.isChecked(QStringLiteral("BmiBox")));
    EXPECT_EQ(sheet.text(QStringLiteral("BmiFromHeightAndWeight")), QString());

    // A KDATE that is not a valid date leaves the era and month empty.
    plan.KDATE = QStringLiteral("99999999");
    Report working = loadPlanSheet(PlanSheet::Sheet2022);
    fillPlan2022(working, plan, 1);
    EXPECT_EQ(working.text(QStringLiteral("EntryDateEra")), QString());
    // The year object keeps its two-space padding even with no digits.
    EXPECT_EQ(working.text(QStringLiteral("EntryDateYear")), QStringLiteral("  "));
    EXPECT_EQ(working.text(QStringLiteral("EntryDateMonth")), QString());
}

// The sample plan, built for counts 1 and 3, must fill all four sheets without any fill function
// throwing.
TEST(PlanSheetFill, TheSamplePlanFillsEverySheetWithoutATemplateFault) {
    test::TempFolder folder;
    test::ScopedProgramFolder scope(folder.path());
    for (int count : {1, 3}) {
        // The plan is rebuilt for each count, and the same count is passed to the options or, on
        // the 2022 sheet, directly.
        const StoredPlan plan = samplePlan(count);
        Report a = loadPlanSheet(PlanSheet::First2024);
        EXPECT_NO_THROW(fillPlan2024First(a, plan, planFillOptionsFromSettings(count, 1)));
        Report b = loadPlanSheet(PlanSheet::Continuation2024);
        EXPECT_NO_THROW(fillPlan2024Continuation(b, plan, planFillOptionsFromSettings(count, 1)));
        Report c = loadPlanSheet(PlanSheet::Sheet2026);
        EXPECT_NO_THROW(fillPlan2026(c, plan, planFillOptionsFromSettings(count, 1)));
        Report d = loadPlanSheet(PlanSheet::Sheet2022);
        EXPECT_NO_THROW(fillPlan2022(d, plan, count));
    }
}

// All four printable sheets, shared by the object checks below.
const PlanSheet kEverySheet[] = {PlanSheet::First2024, PlanSheet::Continuation2024, PlanSheet::Sheet2026,
                                 PlanSheet::Sheet2022};

// Every object a template names by a field is filled: from the field's
// stored column, or by the rule the sheet has for the field.
TEST(PlanSheetObjects, EveryObjectNamedByAFieldIsFilled) {
    // unfilledPlanSheetObjects lists the template objects that are named by a field but that the
    // fill cannot handle; each unmodified template must give an empty list. The enum is printed as
    // its number in the failure message.
    for (PlanSheet sheet : kEverySheet) {
        EXPECT_EQ(unfilledPlanSheetObjects(loadPlanSheet(sheet), sheet), QStringList())
            << static_cast<int>(sheet);
    }
    // The home waist is a plain field: its circle on every sheet shows its
    // column with no rule of its own.
    for (PlanSheet sheet : kEverySheet)
        EXPECT_EQ(planSheetObjectsOf(sheet, PlanField::HomeWaist), QStringList{QStringLiteral("HomeWaist")});
}

// Adds a bare object of the given name and kind to a loaded template. The checks look at objects
// only by name, so the rect here just gives the object a size.
void addObject(Report& sheet, const char* name, ReportObjectKind kind) {
    ReportObject object;
    object.name = QLatin1String(name);
    object.kind = kind;
    object.rect = QRectF(0, 0, 30, 5);
    sheet.addObject(object);
}

// An object named by a field is filled from the field's column by its kind
// and name alone; one whose kind does not fit the column, or whose field has
// neither a column nor a rule on the sheet, is named as a template fault.
TEST(PlanSheetObjects, AnObjectShowsItsFieldsColumnByItsKindAndName) {
    test::TempFolder folder;
    test::ScopedProgramFolder scope(folder.path());
    // Starts from the unmodified 2026 template, which has no unfilled objects, so the returned
    // list contains only the added objects that do not fit.
    Report sheet = loadPlanSheet(PlanSheet::Sheet2026);
    addObject(sheet, "MedicationStaff", ReportObjectKind::Text);     // a text column
    addObject(sheet, "Problems_Filled", ReportObjectKind::CheckBox); // ticked when the text is set
    addObject(sheet, "InterviewDental", ReportObjectKind::Ellipse);  // a tick column, circled
    addObject(sheet, "DietStaff", ReportObjectKind::CheckBox);       // a text column has no tick
    addObject(sheet, "InterviewSmoking", ReportObjectKind::Text);    // a tick column has no text
    addObject(sheet, "PdfOutput", ReportObjectKind::CheckBox);       // no column
    addObject(sheet, "ConsentYes", ReportObjectKind::CheckBox);      // its rule is the 2022 sheet's
    // The list order follows the order in which the objects were added. The three objects that fit
    // their fields' columns are absent from it.
    EXPECT_EQ(unfilledPlanSheetObjects(sheet, PlanSheet::Sheet2026),
              (QStringList{QStringLiteral("DietStaff"), QStringLiteral("InterviewSmoking"),
                           QStringLiteral("PdfOutput"), QStringLiteral("ConsentYes")}));

    StoredPlan plan = test::particularsOnly();
    // The staff name is printed trimmed, as "佐藤".
    plan.TANTO_NM5 = QStringLiteral(" 佐藤 ");
    plan.MONDAITEN = QStringLiteral("通院が難しい");
    plan.MONSIN4 = 1;
    // The ellipse is hidden before the fill, so that the following check shows the fill itself
    // turning it visible from MONSIN4.
    sheet.setVisible(QStringLiteral("InterviewDental"), false);
    fillPlan2026(sheet, plan, planFillOptionsFromSettings(1, 1));
    EXPECT_EQ(sheet.text(QStringLiteral("MedicationStaff")), QStringLiteral("佐藤"));
    EXPECT_TRUE(sheet.isChecked(QStringLiteral("Problems_Filled")));
    EXPECT_TRUE(sheet.isVisible(QStringLiteral("InterviewDental")));
    // The faulty ones are left as the template draws them.
    EXPECT_FALSE(sheet.isChecked(QStringLiteral("DietStaff")));
    EXPECT_EQ(sheet.text(QStringLiteral("InterviewSmoking")), QString());

    // The same, already filled sheet is filled again with the values cleared. The box becomes
    // unticked and the ellipse hidden, so the fill sets both states rather than only switching
    // objects on.
    plan.MONDAITEN.clear();
    plan.MONSIN4 = 0;
    fillPlan2026(sheet, plan, planFillOptionsFromSettings(1, 1));
    EXPECT_FALSE(sheet.isChecked(QStringLiteral("Problems_Filled")));
    EXPECT_FALSE(sheet.isVisible(QStringLiteral("InterviewDental")));
}

} // namespace
} // namespace tesmarin
