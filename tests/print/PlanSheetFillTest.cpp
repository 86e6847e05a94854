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

struct Rule {
    const char* what;
    std::function<void(StoredPlan&)> set;
    Changes expected;
};

const QString kChecked = QStringLiteral("checked");
const QString kShown = QStringLiteral("shown");

Changes ticks(std::initializer_list<const char*> names) {
    Changes changes;
    for (const char* name : names)
        changes.insert(QLatin1String(name), kChecked);
    return changes;
}

Changes with(Changes changes, const char* name, const QString& value) {
    changes.insert(QLatin1String(name), value);
    return changes;
}

// Rules of the guidance, test and goal items: the same on the 2024 sheets
// and the 2026 sheet.
QList<Rule> bodyRules() {
    QList<Rule> rules;
    auto tick = [&](const char* what, int StoredPlan::*column, const char* box) {
        rules.append({what, [column](StoredPlan& p) { p.*column = 1; }, ticks({box})});
    };
    auto circle = [&](const char* what, int StoredPlan::*column, int value, const char* ellipse) {
        rules.append({what, [column, value](StoredPlan& p) { p.*column = value; },
                      Changes{{QLatin1String(ellipse), kShown}}});
    };
    auto text = [&](const char* what, QString StoredPlan::*column, const char* object) {
        rules.append({what, [column](StoredPlan& p) { p.*column = QStringLiteral("  値あり "); },
                      Changes{{QLatin1String(object), QStringLiteral("値あり")}}});
    };

    // Goals: ticked when the goal is set.
    rules.append({"goal weight", [](StoredPlan& p) { p.TAIJYU2 = QStringLiteral("60"); },
                  with(ticks({"CheckBox_TAIJYU2"}), "TAIJYU2", QStringLiteral("60"))});
    rules.append({"goal BMI", [](StoredPlan& p) { p.BMI = QStringLiteral("22"); },
                  with(ticks({"CheckBox_BMI"}), "BMI", QStringLiteral("22"))});
    rules.append({"goal systolic", [](StoredPlan& p) { p.SYUSYUKU2 = QStringLiteral("130"); },
                  with(ticks({"CheckBox_SYUSYUKU2"}), "SYUSYUKU2", QStringLiteral("130"))});
    rules.append({"goal diastolic", [](StoredPlan& p) { p.KAKUCHO2 = QStringLiteral("80"); },
                  with(ticks({"CheckBox_SYUSYUKU2"}), "KAKUCHO2", QStringLiteral("80"))});
    rules.append({"goal HbA1c", [](StoredPlan& p) { p.HBA1C2 = QStringLiteral("7.0"); },
                  with(ticks({"CheckBox_HBA1C2"}), "HBA1C2", QStringLiteral("7.0"))});
    rules.append(
        {"goal box flags alone print nothing", [](StoredPlan& p) { p.CB5 = p.CB6 = p.CB9 = p.CB16 = 1; }, {}});
    rules.append({"action goal", [](StoredPlan& p) { p.KODO = QStringLiteral("毎日歩く"); },
                  Changes{{QStringLiteral("KODO"), QStringLiteral("毎日歩く")}}});
    rules.append({"main disease 糖尿病", [](StoredPlan& p) { p.SYUBYO1 = 1; }, ticks({"CheckBox_SYUBYO1"})});
    rules.append({"main disease 高血圧症", [](StoredPlan& p) { p.SYUBYO2 = 1; }, ticks({"CheckBox_SYUBYO2"})});
    rules.append(
        {"main disease 脂質異常症", [](StoredPlan& p) { p.SYUBYO3 = 1; }, ticks({"CheckBox_SYUBYO3"})});

    // 食事
    tick("食事", &StoredPlan::CB27, "CheckBox_CB27");
    tick("食事摂取量", &StoredPlan::SHOKUJI1, "CheckBox_SHOKUJI1");
    tick("野菜", &StoredPlan::SHOKUJI2, "CheckBox_SHOKUJI2");
    tick("油", &StoredPlan::SHOKUJI3, "CheckBox_SHOKUJI3");
    tick("節酒", &StoredPlan::SHOKUJI4, "CheckBox_SHOKUJI4");
    circle("節酒 減らす", &StoredPlan::SHOKUJI4_KBN_3, 1, "SHOKUJI4_KBN_3");
    circle("節酒 種類", &StoredPlan::SHOKUJI4_KBN, 1, "SHOKUJI4_KBN_1");
    circle("節酒 量", &StoredPlan::SHOKUJI4_KBN, 2, "SHOKUJI4_KBN_2");
    text("節酒 item", &StoredPlan::SHOKUJI4_KOMOKU, "SHOKUJI4_KOMOKU");
    rules.append({"節酒 times", [](StoredPlan& p) { p.SHOKUJI4_KIS = 3; },
                  Changes{{QStringLiteral("SHOKUJI4_KIS"), QStringLiteral("3")}}});
    tick("間食", &StoredPlan::CB32, "CheckBox_CB32");
    rules.append({"間食 flag alone is not printed", [](StoredPlan& p) { p.SHOKUJI5 = 1; }, {}});
    circle("間食 減らす", &StoredPlan::SHOKUJI5_KBN_3, 1, "SHOKUJI5_KBN_3");
    circle("間食 種類", &StoredPlan::SHOKUJI5_KBN, 1, "SHOKUJI5_KBN_1");
    circle("間食 量", &StoredPlan::SHOKUJI5_KBN, 2, "SHOKUJI5_KBN_2");
    text("間食 item", &StoredPlan::SHOKUJI5_KOMOKU, "SHOKUJI5_KOMOKU");
    rules.append({"間食 times", [](StoredPlan& p) { p.SHOKUJI5_KIS = 2; },
                  Changes{{QStringLiteral("SHOKUJI5_KIS"), QStringLiteral("2")}}});
    tick("食べ方", &StoredPlan::CB33, "CheckBox_CB33");
    circle("ゆっくり食べる", &StoredPlan::SHOKUJI6, 1, "SHOKUJI6_1");
    circle("食べ方 その他", &StoredPlan::SHOKUJI6, 2, "SHOKUJI6_2");
    text("食べ方 text", &StoredPlan::SHOKUJI6_ETC, "SHOKUJI6_ETC");
    tick("食事時間", &StoredPlan::SHOKUJI7, "CheckBox_SHOKUJI7");
    circle("朝食", &StoredPlan::SHOKUJI7_ASA, 1, "SHOKUJI7_ASA");
    circle("昼食", &StoredPlan::SHOKUJI7_HIRU, 1, "SHOKUJI7_HIRU");
    circle("夕食", &StoredPlan::SHOKUJI7_YU, 1, "SHOKUJI7_YU");
    tick("食塩", &StoredPlan::SHOKUJI8, "CheckBox_SHOKUJI8");
    tick("外食", &StoredPlan::CB36, "CheckBox_CB36");
    text("外食 text", &StoredPlan::SHOKUJI9_NAIYO, "SHOKUJI9_NAIYO");
    tick("食事 その他", &StoredPlan::SHOKUJI10, "CheckBox_SHOKUJI10");
    text("食事 その他 text", &StoredPlan::SHOKUJI10_ETC, "SHOKUJI10_ETC");

    // 運動
    tick("運動", &StoredPlan::CB41, "CheckBox_CB41");
    tick("運動処方", &StoredPlan::CB42, "CheckBox_CB42");
    rules.append({"walking chosen: circled default", [](StoredPlan& p) { p.UNDO1_KND = 1; },
                  Changes{{QStringLiteral("UNDO1_KND"), kShown},
                          {QStringLiteral("UNDO1_KND_NAIYO2"), QStringLiteral("ウォーキング")}}});
    rules.append({"typed kind: circled even without the choice",
                  [](StoredPlan& p) { p.UNDO1_KND_NAIYO2 = QStringLiteral("水泳"); },
                  Changes{{QStringLiteral("UNDO1_KND"), kShown},
                          {QStringLiteral("UNDO1_KND_NAIYO2"), QStringLiteral("水泳")}}});
    rules.append({"typed kind wins over the default",
                  [](StoredPlan& p) {
                      p.UNDO1_KND = 1;
                      p.UNDO1_KND_NAIYO2 = QStringLiteral("水泳");
                  },
                  Changes{{QStringLiteral("UNDO1_KND"), kShown},
                          {QStringLiteral("UNDO1_KND_NAIYO2"), QStringLiteral("水泳")}}});
    text("kind text", &StoredPlan::UNDO1_KND_NAIYO, "UNDO1_KND_NAIYO");
    rules.append({"30 minutes chosen", [](StoredPlan& p) { p.UNDO1_TIME = 1; },
                  Changes{{QStringLiteral("UNDO1_TIME"), kShown},
                          {QStringLiteral("UNDO1_TIME_NAIYO2"), QStringLiteral("３０分以上")}}});
    rules.append({"typed time", [](StoredPlan& p) { p.UNDO1_TIME_NAIYO2 = QStringLiteral("２０分"); },
                  Changes{{QStringLiteral("UNDO1_TIME"), kShown},
                          {QStringLiteral("UNDO1_TIME_NAIYO2"), QStringLiteral("２０分")}}});
    text("time text", &StoredPlan::UNDO1_TIME_NAIYO, "UNDO1_TIME_NAIYO");
    circle("ほぼ毎日", &StoredPlan::UNDO1_HIND, 1, "UNDO1_HIND_1");
    circle("週", &StoredPlan::UNDO1_HIND, 2, "UNDO1_HIND_2");
    text("days", &StoredPlan::UNDO1_HIND_NAIYO, "UNDO1_HIND_NAIYO");
    circle("会話が可能な強さ", &StoredPlan::UNDO1_KYOD, 1, "UNDO1_KYOD_1");
    circle("脈拍", &StoredPlan::UNDO1_KYOD, 2, "UNDO1_KYOD_2");
    text("pulse", &StoredPlan::UNDO1_KYOD_HAKU, "UNDO1_KYOD_HAKU");
    text("intensity text", &StoredPlan::UNDO1_KYOD_NAIYO, "UNDO1_KYOD_NAIYO");
    tick("活動量増加", &StoredPlan::CB43, "CheckBox_CB43");
    rules.append({"活動量 text after the example",
                  [](StoredPlan& p) { p.UNDO2_ZOKA_NAIYO = QStringLiteral(" 散歩 "); },
                  Changes{{QStringLiteral("UNDO2_ZOKA_NAIYO"), QStringLiteral("例：１日１万歩・散歩")}}});
    tick("注意事項", &StoredPlan::CB44, "CheckBox_CB44");
    text("注意事項 text", &StoredPlan::UNDO3_NAIYO, "UNDO3_NAIYO");

    // たばこ, その他
    tick("たばこ", &StoredPlan::CB45, "CheckBox_CB45");
    tick("非喫煙者", &StoredPlan::TABAKO1, "CheckBox_TABAKO1");
    tick("禁煙・節煙の有効性", &StoredPlan::TABAKO2, "CheckBox_TABAKO2");
    tick("禁煙の実施方法等", &StoredPlan::TABAKO3, "CheckBox_TABAKO3");
    tick("その他", &StoredPlan::CB49, "CheckBox_CB49");
    tick("仕事", &StoredPlan::SONOTA1, "CheckBox_SONOTA1");
    tick("余暇", &StoredPlan::SONOTA2, "CheckBox_SONOTA2");
    rules.append({"睡眠 質", [](StoredPlan& p) { p.SONOTA3_KBN = 1; },
                  with(ticks({"CheckBox_SONOTA3"}), "SONOTA3_KBN", kShown)});
    rules.append({"睡眠 量", [](StoredPlan& p) { p.SONOTA3_KBN2 = 1; },
                  with(ticks({"CheckBox_SONOTA3"}), "SONOTA3_KBN2", kShown)});
    rules.append({"sleep flag no screen sets", [](StoredPlan& p) { p.SONOTA3 = 1; }, {}});
    tick("減量", &StoredPlan::SONOTA4, "CheckBox_SONOTA4");
    tick("家庭での計測", &StoredPlan::KATEI, "CheckBox_KATEI");
    circle("歩数", &StoredPlan::SONOTA5_KBN, 1, "SONOTA5_KBN");
    circle("体重", &StoredPlan::SONOTA5_KBN2, 1, "SONOTA5_KBN2");
    circle("血圧", &StoredPlan::SONOTA5_KBN3, 1, "SONOTA5_KBN3");
    circle("腹囲等", &StoredPlan::SONOTA5_KBN4, 1, "SONOTA5_KBN4");
    tick("その他 box", &StoredPlan::CB61, "CheckBox_CB61");
    text("その他 text", &StoredPlan::SONOTA6_NAIYO, "SONOTA6_NAIYO");

    // 検査
    rules.append({"blood draw date", [](StoredPlan& p) { p.SAIKETUDAY = QStringLiteral("20240325"); },
                  Changes{{QStringLiteral("SMM"), QStringLiteral("03")},
                          {QStringLiteral("SDD"), QStringLiteral("25")}}});
    tick("血糖", &StoredPlan::CB12, "CheckBox_CB12");
    tick("空腹時", &StoredPlan::KUHUKU, "CheckBox_KUHUKU");
    tick("随時", &StoredPlan::ZUIJI, "CheckBox_ZUIJI");
    tick("食後", &StoredPlan::SYOKUGO, "CheckBox_SYOKUGO");
    text("hours", &StoredPlan::KTIME, "KTIME");
    text("glucose", &StoredPlan::KETTO, "KETTO");
    tick("HbA1c box", &StoredPlan::CB62, "CheckBox_CB62");
    text("HbA1c now", &StoredPlan::HBA1C1, "HBA1C1");
    tick("総コレステロール", &StoredPlan::SOKORE_2, "CheckBox_SOKORE_2");
    tick("中性脂肪", &StoredPlan::CHUSEI_2, "CheckBox_CHUSEI_2");
    tick("HDL", &StoredPlan::HDL_2, "CheckBox_HDL_2");
    tick("LDL", &StoredPlan::LDL_2, "CheckBox_LDL_2");
    text("総コレステロール value", &StoredPlan::SOKORE, "SOKORE");
    text("中性脂肪 value", &StoredPlan::CHUSEI, "CHUSEI");
    text("HDL value", &StoredPlan::HDL, "HDL");
    text("LDL value", &StoredPlan::LDL, "LDL");
    tick("血液 その他", &StoredPlan::ETC2_2, "CheckBox_ETC2_2");
    text("血液 その他 text", &StoredPlan::ETC2, "ETC2");
    tick("栄養状態", &StoredPlan::CB8, "CheckBox_CB8");
    circle("低栄養状態の恐れ", &StoredPlan::EIYO, 1, "EIYO_1");
    circle("良好", &StoredPlan::EIYO, 2, "EIYO_2");
    circle("肥満", &StoredPlan::EIYO, 3, "EIYO_3");
    tick("検査 その他", &StoredPlan::CB11, "CheckBox_CB11");
    text("検査 その他 text from KNS_ETC", &StoredPlan::KNS_ETC, "ETC");
    rules.append({"ETC itself is not printed", [](StoredPlan& p) { p.ETC = QStringLiteral("眼底"); }, {}});
    text("doctor", &StoredPlan::DR_NM, "DR_NM");

    // Patient.
    rules.append({"男", [](StoredPlan& p) { p.SEX = 1; },
                  Changes{{QStringLiteral("S_MAN"), kShown}, {QStringLiteral("S_WOMAN"), QString()}}});
    rules.append({"name", [](StoredPlan& p) { p.PATIENT_NM = QStringLiteral("試験　次郎"); },
                  Changes{{QStringLiteral("Patient_NM"), QStringLiteral("試験　次郎  様")}}});
    const struct {
        const char* birthday;
        const char* ellipse;
        const char* year;
    } eras[] = {{"19000101", "S_M", "33"},
                {"19200101", "S_T", "09"},
                {"19890107", "S_H", "01"},
                {"20200101", "S_R", "02"}};
    for (const auto& era : eras) {
        const QString birthday = QString::fromLatin1(era.birthday);
        const QString ellipse = QLatin1String(era.ellipse);
        const QString year = QLatin1String(era.year);
        // 19890107 is the last day of Shōwa; the plan's own birthday is Shōwa.
        Changes changes{{QStringLiteral("S_S"), QString()},
                        {ellipse, kShown},
                        {QStringLiteral("BYY"), year},
                        {QStringLiteral("BMM"), birthday.mid(4, 2)},
                        {QStringLiteral("BDD"), birthday.mid(6, 2)}};
        if (ellipse == QLatin1String("S_H")) {
            changes.remove(QStringLiteral("S_S"));
            changes.remove(QStringLiteral("S_H"));
            changes.insert(QStringLiteral("BYY"), QStringLiteral("64"));
        }
        rules.append({era.birthday,
                      [birthday](StoredPlan& p) {
                          p.BIRTHDAY = birthday;
                          p.AGE = 50;
                      },
                      changes});
    }
    return rules;
}

struct SheetKind {
    const char* name;
    PlanSheet sheet;
    std::function<void(Report&, const StoredPlan&, const PlanFillOptions&)> fill;
};

class BodyFillRules : public ::testing::TestWithParam<SheetKind> {};

TEST_P(BodyFillRules, EachColumnChangesExactlyTheObjectsOfItsRule) {
    test::TempFolder folder;
    test::ScopedProgramFolder scope(folder.path());
    FixedClock clock(QDateTime(QDate(2024, 4, 1), QTime(10, 0)));
    const SheetKind& kind = GetParam();
    const PlanFillOptions options = planFillOptionsFromSettings(1, 1);
    StoredPlan base = test::particularsOnly();
    base.AGE = 50; // the birthday rules change the birthday; the age stays
    Report blank = loadPlanSheet(kind.sheet);
    kind.fill(blank, base, options);

    for (const Rule& rule : bodyRules()) {
        StoredPlan plan = base;
        rule.set(plan);
        Report filled = loadPlanSheet(kind.sheet);
        kind.fill(filled, plan, options);
        Changes changed = test::changedObjects(blank, filled);
        Changes expected = rule.expected;
        // Objects whose rule leaves them as they were in the blank fill.
        for (auto it = rule.expected.constBegin(); it != rule.expected.constEnd(); ++it) {
            if (test::fillState(blank).value(it.key()) == it.value())
                expected.remove(it.key());
        }
        EXPECT_EQ(changed, expected) << kind.name << ": " << rule.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, BodyFillRules,
    ::testing::Values(SheetKind{"2024 first visit", PlanSheet::First2024, fillPlan2024First},
                      SheetKind{"2024 continuation", PlanSheet::Continuation2024, fillPlan2024Continuation},
                      SheetKind{"2026", PlanSheet::Sheet2026, fillPlan2026}),
    [](const ::testing::TestParamInfo<SheetKind>& sheet) {
        return std::string(sheet.param.sheet == PlanSheet::First2024          ? "First2024"
                           : sheet.param.sheet == PlanSheet::Continuation2024 ? "Continuation2024"
                                                                              : "Sheet2026");
    });

TEST(PlanSheetFill, HeaderOfThe2024SheetsShowsKindCountAndDate) {
    test::TempFolder folder;
    test::ScopedProgramFolder scope(folder.path());
    StoredPlan plan = test::particularsOnly();
    Report first = loadPlanSheet(PlanSheet::First2024);
    fillPlan2024First(first, plan, planFillOptionsFromSettings(1, 1));
    EXPECT_EQ(first.text(QStringLiteral("kaisu")), QStringLiteral("初回用"));
    EXPECT_EQ(first.text(QStringLiteral("CNT")), QStringLiteral("１"));
    EXPECT_EQ(first.text(QStringLiteral("GENGO")), QStringLiteral("令和"));
    EXPECT_EQ(first.text(QStringLiteral("KYY")), QStringLiteral("  06"));
    EXPECT_EQ(first.text(QStringLiteral("KMM")), QStringLiteral("04"));
    EXPECT_EQ(first.text(QStringLiteral("KDD")), QStringLiteral("01"));
    // The confirmation is for counts other than 1.
    for (const char* name : {"Confirmation", "Kakunin1", "Kakunin2"})
        EXPECT_FALSE(first.isVisible(QLatin1String(name))) << name;

    Report again = loadPlanSheet(PlanSheet::First2024);
    fillPlan2024First(again, plan, planFillOptionsFromSettings(3, 1));
    EXPECT_EQ(again.text(QStringLiteral("kaisu")), QStringLiteral("継続用"));
    EXPECT_EQ(again.text(QStringLiteral("CNT")), QStringLiteral("３"));
    for (const char* name : {"Confirmation", "Kakunin1", "Kakunin2"})
        EXPECT_TRUE(again.isVisible(QLatin1String(name))) << name;
    EXPECT_FALSE(again.isChecked(QStringLiteral("Confirmation"))) << "never ticked by the program";
}

TEST(PlanSheetFill, ContinuationSheetTicksItsConfirmationFromCB70) {
    test::TempFolder folder;
    test::ScopedProgramFolder scope(folder.path());
    StoredPlan plan = test::particularsOnly();
    plan.CB70 = 1;
    plan.CB65 = 1;
    plan.CB66 = 1;
    Report sheet = loadPlanSheet(PlanSheet::Continuation2024);
    fillPlan2024Continuation(sheet, plan, planFillOptionsFromSettings(2, 1));
    EXPECT_TRUE(sheet.isVisible(QStringLiteral("CheckBox_CB70")));
    EXPECT_TRUE(sheet.isChecked(QStringLiteral("CheckBox_CB70")));
    EXPECT_TRUE(sheet.isChecked(QStringLiteral("CheckBox_CB65")));
    EXPECT_TRUE(sheet.isChecked(QStringLiteral("CheckBox_CB66")));

    Report firstCount = loadPlanSheet(PlanSheet::Continuation2024);
    fillPlan2024Continuation(firstCount, plan, planFillOptionsFromSettings(1, 1));
    EXPECT_FALSE(firstCount.isVisible(QStringLiteral("CheckBox_CB70")));
    EXPECT_FALSE(firstCount.isVisible(QStringLiteral("Kakunin1")));
}

TEST(PlanSheetFill, The2026SheetTicksFirstOrContinuedAndHasNoConsent) {
    test::TempFolder folder;
    test::ScopedProgramFolder scope(folder.path());
    StoredPlan plan = test::particularsOnly();
    plan.CB70 = 1;
    for (int count : {1, 2}) {
        Report sheet = loadPlanSheet(PlanSheet::Sheet2026);
        fillPlan2026(sheet, plan, planFillOptionsFromSettings(count, 1));
        EXPECT_EQ(sheet.isChecked(QStringLiteral("FirstPlan")), count == 1);
        EXPECT_EQ(sheet.isChecked(QStringLiteral("ContinuedPlan")), count != 1);
        for (const char* absent :
             {"kaisu", "CNT", "CheckBox_CB70", "Confirmation", "CheckBox_CB65", "CheckBox_CB66"})
            EXPECT_EQ(sheet.findObject(QLatin1String(absent)), nullptr) << absent;
    }
}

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
    EXPECT_EQ(first.text(QStringLiteral("TASSEI")),
              QStringLiteral("現在:身長 170 cm  体重 65 kg  BMI 22.5  体重を減らす"));
    EXPECT_EQ(first.text(QStringLiteral("KODO")), QStringLiteral("歩く"));
    EXPECT_DOUBLE_EQ(first.object(QStringLiteral("TASSEI")).fontSizePx, 15) << "as designed for moji 1";

    for (PlanSheet kind : {PlanSheet::Continuation2024, PlanSheet::Sheet2026}) {
        Report sheet = loadPlanSheet(kind);
        if (kind == PlanSheet::Sheet2026)
            fillPlan2026(sheet, plan, planFillOptionsFromSettings(2, 3));
        else
            fillPlan2024Continuation(sheet, plan, planFillOptionsFromSettings(2, 3));
        EXPECT_EQ(sheet.text(QStringLiteral("JYOKYO")), QStringLiteral("現在:体重 65 kg  BMI 22.5  順調"));
        EXPECT_EQ(sheet.text(QStringLiteral("TASSEI")), QStringLiteral("体重を減らす"));
        for (const char* name : {"JYOKYO", "TASSEI", "KODO"})
            EXPECT_DOUBLE_EQ(sheet.object(QLatin1String(name)).fontSizePt(), 8) << name;
    }
    Report medium = loadPlanSheet(PlanSheet::First2024);
    fillPlan2024First(medium, plan, planFillOptionsFromSettings(1, 2));
    EXPECT_DOUBLE_EQ(medium.object(QStringLiteral("TASSEI")).fontSizePt(), 10);
    EXPECT_DOUBLE_EQ(medium.object(QStringLiteral("KODO")).fontSizePt(), 10);
}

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
        Report sheet = loadPlanSheet(PlanSheet::First2024);
        fillPlan2024First(sheet, plan, planFillOptionsFromSettings(1, 1));
        EXPECT_EQ(sheet.text(QStringLiteral("UNDO2_ZOKA_NAIYO")), QString::fromUtf8(c.text))
            << (c.kbn3 ? c.kbn3 : "unset");
    }
}

TEST(PlanSheetFill, StampGridIsHiddenWholeOrKeptWithItsUnusedCellsHidden) {
    test::TempFolder folder;
    test::ScopedProgramFolder scope(folder.path());
    const StoredPlan plan = test::particularsOnly();
    const struct {
        PlanSheet sheet;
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
        for (int n = 12; n <= 52; ++n) {
            const QString name = QStringLiteral("Shape%1").arg(n);
            EXPECT_EQ(kept.isVisible(name), !s.alwaysHidden.contains(name)) << name.toStdString();
        }
        for (int n = 95; n <= 113; ++n)
            EXPECT_TRUE(kept.isVisible(QStringLiteral("StampCaption%1").arg(n)));
        EXPECT_EQ(kept.text(QStringLiteral("StampCaption95")), QStringLiteral("達成目標"));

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
    test::TempFolder folder;
    test::ScopedProgramFolder scope(folder.path());
    FixedClock clock(QDateTime(QDate(2024, 4, 1), QTime(10, 0)));
    const StoredPlan base = test::particularsOnly();
    Report blank = loadPlanSheet(PlanSheet::Sheet2022);
    fillPlan2022(blank, base, 1);

    QList<Rule> rules;
    auto tick = [&](const char* what, int StoredPlan::*column, Changes expected) {
        rules.append({what, [column](StoredPlan& p) { p.*column = 1; }, expected});
    };
    auto text = [&](const char* what, QString StoredPlan::*column, Changes extra) {
        const QString name = QString::fromLatin1(what);
        extra.insert(name, QStringLiteral("値"));
        rules.append({what, [column](StoredPlan& p) { p.*column = QStringLiteral(" 値 "); }, extra});
    };
    text("SINCHO", &StoredPlan::SINCHO, ticks({"CheckBox_SINCHO"}));
    text("TAIJYU1", &StoredPlan::TAIJYU1, ticks({"CheckBox_TAIJYU"}));
    text("TAIJYU2", &StoredPlan::TAIJYU2, ticks({"CheckBox_TAIJYU"}));
    rules.append({"BMI from height and weight",
                  [](StoredPlan& p) {
                      p.SINCHO = QStringLiteral("170");
                      p.TAIJYU1 = QStringLiteral("65");
                  },
                  with(with(with(ticks({"CheckBox_SINCHO", "CheckBox_TAIJYU", "CheckBox_BMI"}), "SINCHO",
                                 QStringLiteral("170")),
                            "TAIJYU1", QStringLiteral("65")),
                       "BMI", QStringLiteral("22.5"))});
    rules.append({"stored BMI is not used", [](StoredPlan& p) { p.BMI = QStringLiteral("30"); }, {}});
    rules.append({"height 0 gives no BMI",
                  [](StoredPlan& p) {
                      p.SINCHO = QStringLiteral("0");
                      p.TAIJYU1 = QStringLiteral("65");
                  },
                  with(with(ticks({"CheckBox_SINCHO", "CheckBox_TAIJYU"}), "SINCHO", QStringLiteral("0")),
                       "TAIJYU1", QStringLiteral("65"))});
    text("HUKUI1", &StoredPlan::HUKUI1, ticks({"CheckBox_HUKUI"}));
    text("HUKUI2", &StoredPlan::HUKUI2, ticks({"CheckBox_HUKUI"}));
    rules.append(
        {"EIYO 2", [](StoredPlan& p) { p.EIYO = 2; }, with(ticks({"CheckBox_EIYO"}), "EIYO_2", kShown)});
    text("SYUSYUKU1", &StoredPlan::SYUSYUKU1, {});
    text("KAKUCHO1", &StoredPlan::KAKUCHO1, ticks({"CheckBox_KETUATU"}));
    text("SYUSYUKU2", &StoredPlan::SYUSYUKU2, {});
    text("KAKUCHO2", &StoredPlan::KAKUCHO2, ticks({"CheckBox_KETUATU"}));
    tick("運動負荷心電図", &StoredPlan::UNDOHUKA, ticks({"CheckBox_UNDOHUKA"}));
    text("ETC", &StoredPlan::ETC, ticks({"CheckBox_ETC"}));
    tick("空腹時", &StoredPlan::KUHUKU, ticks({"CheckBox_KUHUKU", "CheckBox_KETTO"}));
    tick("随時", &StoredPlan::ZUIJI, ticks({"CheckBox_ZUIJI", "CheckBox_KETTO"}));
    tick("食後", &StoredPlan::SYOKUGO, ticks({"CheckBox_SYOKUGO", "CheckBox_KETTO"}));
    text("KTIME", &StoredPlan::KTIME, {});
    text("KETTO", &StoredPlan::KETTO, {});
    text("HBA1C1", &StoredPlan::HBA1C1, ticks({"CheckBox_HBA1C"}));
    text("HBA1C2", &StoredPlan::HBA1C2, {});
    text("SOKORE", &StoredPlan::SOKORE, ticks({"CheckBox_SOKORE"}));
    text("CHUSEI", &StoredPlan::CHUSEI, ticks({"CheckBox_CHUSEI"}));
    text("HDL", &StoredPlan::HDL, ticks({"CheckBox_HDL"}));
    text("LDL", &StoredPlan::LDL, ticks({"CheckBox_LDL"}));
    text("ETC2", &StoredPlan::ETC2, ticks({"CheckBox_ETC2"}));
    tick("問診 1", &StoredPlan::MONSIN1, ticks({"CheckBox_MONSIN1"}));
    tick("問診 5", &StoredPlan::MONSIN5, ticks({"CheckBox_MONSIN5"}));
    text("DR_NM", &StoredPlan::DR_NM, {});
    tick("食事摂取量", &StoredPlan::SHOKUJI1, ticks({"CheckBox_SHOKUJI1", "CheckBox_SHOKUJI"}));
    tick("節酒", &StoredPlan::SHOKUJI4, ticks({"CheckBox_SHOKUJI4", "CheckBox_SHOKUJI"}));
    rules.append({"節酒 量", [](StoredPlan& p) { p.SHOKUJI4_KBN = 2; },
                  Changes{{QStringLiteral("SHOKUJI4_KBN_2"), kShown}}});
    rules.append({"食べ方 その他", [](StoredPlan& p) { p.SHOKUJI6 = 2; },
                  with(ticks({"CheckBox_SHOKUJI6"}), "SHOKUJI6_2", kShown)});
    rules.append({"昼食", [](StoredPlan& p) { p.SHOKUJI7_HIRU = 1; },
                  with(ticks({"CheckBox_SHOKUJI7"}), "SHOKUJI7_HIRU", kShown)});
    text("SHOKUJI9_NAIYO", &StoredPlan::SHOKUJI9_NAIYO, ticks({"CheckBox_SHOKUJI9"}));
    text("TANTO_NM", &StoredPlan::TANTO_NM, {});
    rules.append({"walking", [](StoredPlan& p) { p.UNDO1_KND = 1; },
                  with(ticks({"CheckBox_UNDO", "CheckBox_UNDO1"}), "UNDO1_KND", kShown)});
    rules.append({"weekly (no circle on this sheet)", [](StoredPlan& p) { p.UNDO1_HIND = 2; }, {}});
    rules.append(
        {"脈拍", [](StoredPlan& p) { p.UNDO1_KYOD = 2; }, Changes{{QStringLiteral("UNDO1_KYOD_2"), kShown}}});
    rules.append({"activity flag", [](StoredPlan& p) { p.UNDO2_ZOKA = 1; }, ticks({"CheckBox_UNDO"})});
    text("UNDO2_ZOKA_NAIYO", &StoredPlan::UNDO2_ZOKA_NAIYO, ticks({"CheckBox_UNDO2"}));
    text("UNDO3_NAIYO", &StoredPlan::UNDO3_NAIYO, ticks({"CheckBox_UNDO3", "CheckBox_UNDO"}));
    tick("禁煙の実施方法等", &StoredPlan::TABAKO3, ticks({"CheckBox_TABAKO3", "CheckBox_TABAKO"}));
    text("TANTO_NM3", &StoredPlan::TANTO_NM3, {});
    rules.append({"睡眠 量", [](StoredPlan& p) { p.SONOTA3_KBN2 = 1; },
                  with(ticks({"CheckBox_SONOTA3"}), "SONOTA3_KBN2", kShown)});
    rules.append({"sleep flag", [](StoredPlan& p) { p.SONOTA3 = 1; }, ticks({"CheckBox_SONOTA"})});
    rules.append({"血圧 at home", [](StoredPlan& p) { p.SONOTA5_KBN3 = 1; },
                  with(ticks({"CheckBox_SONOTA5", "CheckBox_SONOTA"}), "SONOTA5_KBN3", kShown)});
    text("SONOTA6_NAIYO", &StoredPlan::SONOTA6_NAIYO, ticks({"CheckBox_SONOTA6", "CheckBox_SONOTA"}));
    tick("処方なし", &StoredPlan::HUKUYAKU, ticks({"CheckBox_HUKUYAKU"}));
    tick("薬の説明", &StoredPlan::HUKUYAKU2, ticks({"CheckBox_HUKUYAKU2"}));
    text("TANTO_NM5", &StoredPlan::TANTO_NM5, {});
    text("MONDAITEN", &StoredPlan::MONDAITEN, {});
    text("RIYOJYOKYO", &StoredPlan::RIYOJYOKYO, {});
    rules.append({"健診 有", [](StoredPlan& p) { p.TOKUTEI1 = 1; },
                  Changes{{QStringLiteral("CheckBox_TOKUTEI1_ARI"), kChecked},
                          {QStringLiteral("CheckBox_TOKUTEI1_NASI"), QString()}}});
    rules.append({"保健指導 有", [](StoredPlan& p) { p.TOKUTEI2 = 1; },
                  Changes{{QStringLiteral("CheckBox_TOKUTEI2_ARI"), kChecked},
                          {QStringLiteral("CheckBox_TOKUTEI2_NASI"), QString()}}});
    rules.append({"同意 有", [](StoredPlan& p) { p.DOUI = 1; },
                  Changes{{QStringLiteral("CheckBox_DOUI_ARI"), kChecked},
                          {QStringLiteral("CheckBox_DOUI_NASI"), QString()}}});
    text("DR_NM2", &StoredPlan::DR_NM2, {});
    rules.append({"age override is ignored", [](StoredPlan& p) { p.AGE = 80; }, {}});

    for (const Rule& rule : rules) {
        StoredPlan plan = base;
        rule.set(plan);
        Report filled = loadPlanSheet(PlanSheet::Sheet2022);
        fillPlan2022(filled, plan, 1);
        EXPECT_EQ(test::changedObjects(blank, filled), rule.expected) << "2022: " << rule.what;
    }
}

TEST(PlanSheet2022Fill, BlankPlanTicksTheNoBoxesAndDatesFromTheCreationDate) {
    test::TempFolder folder;
    test::ScopedProgramFolder scope(folder.path());
    settings::writeText(settings::data::creationDateOnSheet, QStringLiteral("2"));
    StoredPlan plan = test::particularsOnly();
    plan.PDATE.clear(); // the 2022 sheet prints KDATE whatever PDATE holds
    plan.TOKUTEI2 = 1;
    Report sheet = loadPlanSheet(PlanSheet::Sheet2022);
    fillPlan2022(sheet, plan, 2);
    EXPECT_TRUE(sheet.isChecked(QStringLiteral("CheckBox_TOKUTEI1_NASI"))) << "無 whatever TOKUTEI2 says";
    EXPECT_FALSE(sheet.isChecked(QStringLiteral("CheckBox_TOKUTEI1_ARI")));
    EXPECT_TRUE(sheet.isChecked(QStringLiteral("CheckBox_DOUI_NASI")));
    EXPECT_EQ(sheet.text(QStringLiteral("GENGO")), QStringLiteral("令和"));
    EXPECT_EQ(sheet.text(QStringLiteral("KYY")), QStringLiteral("  06"));
    EXPECT_EQ(sheet.text(QStringLiteral("kaisu")), QStringLiteral("継続用"));
    EXPECT_EQ(sheet.text(QStringLiteral("CNT")), QStringLiteral("２"));

    // A patient's first plan reaches the sheet with the count 0: it is
    // printed as the first plan, not as continuation 0.
    for (const int firstCount : {0, 1}) {
        Report first = loadPlanSheet(PlanSheet::Sheet2022);
        fillPlan2022(first, plan, firstCount);
        EXPECT_EQ(first.text(QStringLiteral("kaisu")), QStringLiteral("初回用")) << firstCount;
        EXPECT_EQ(first.text(QStringLiteral("CNT")), QStringLiteral("１")) << firstCount;
    }
    EXPECT_FALSE(sheet.isChecked(QStringLiteral("CheckBox_BMI")));
    EXPECT_EQ(sheet.text(QStringLiteral("BMI")), QString());

    plan.KDATE = QStringLiteral("99999999");
    Report working = loadPlanSheet(PlanSheet::Sheet2022);
    fillPlan2022(working, plan, 1);
    EXPECT_EQ(working.text(QStringLiteral("GENGO")), QString());
    EXPECT_EQ(working.text(QStringLiteral("KYY")), QStringLiteral("  "));
    EXPECT_EQ(working.text(QStringLiteral("KMM")), QString());
}

TEST(PlanSheetFill, TheSamplePlanFillsEverySheetWithoutATemplateFault) {
    test::TempFolder folder;
    test::ScopedProgramFolder scope(folder.path());
    for (int count : {1, 3}) {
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

} // namespace
} // namespace tesmarin
