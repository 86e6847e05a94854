// The plan record built from what the editor shows, without a window.

#include "core/Clock.h"
#include "plan/form2024/PlanRecordBuilder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tesmarin {
namespace {

// Padded spaces around the chart number and name check trimming. Era 2, year 35, month 03 and day
// 15 are expected to store the birthday 19600315. Diabetes is the one disease ticked.
PlanScreenValues headerValues() {
    PlanScreenValues v;
    v.setText(PlanField::StoredChartNumber, QStringLiteral(" 000123 "));
    v.setText(PlanField::CreationDateStored, QStringLiteral("20260401"));
    v.setText(PlanField::CreationDate, QStringLiteral("令和08年04月01日"));
    v.setText(PlanField::PatientName, QStringLiteral(" 山田　花子 "));
    v.setChoice(PlanField::Sex, 1);
    v.setChoice(PlanField::BirthEra, 2);
    v.setText(PlanField::BirthYear, QStringLiteral("35"));
    v.setText(PlanField::BirthMonth, QStringLiteral("03"));
    v.setText(PlanField::BirthDay, QStringLiteral("15"));
    v.setChecked(PlanField::Diabetes, true);
    return v;
}

// The expected values are: sex choice 1 stores SEX 2, the lone Diabetes tick gives SYUBYO1 1 and 0
// for the other two, and the typed age is stored as 70.
TEST(PlanRecord, HeaderColumns) {
    const FixedClock clock(QDateTime(QDate(2026, 4, 1), QTime(10, 0)));
    PlanScreenValues v = headerValues();
    v.setText(PlanField::TypedAge, QStringLiteral("70"));
    StoredPlan r;
    // The stale values must come back empty, which shows that SaveData overwrites these columns
    // instead of keeping what the record held.
    r.PATIENT_KN = QStringLiteral("stale");
    r.ADDRESS = QStringLiteral("stale");
    SaveData(v, r);
    EXPECT_EQ(r.PATIENT_NO, QStringLiteral("000123"));
    EXPECT_EQ(r.KDATE, QStringLiteral("20260401"));
    EXPECT_EQ(r.PDATE, QStringLiteral("20260401"));
    EXPECT_EQ(r.PATIENT_NM, QStringLiteral("山田　花子"));
    EXPECT_EQ(r.SEX, 2);
    EXPECT_EQ(r.BIRTHDAY, QStringLiteral("19600315"));
    EXPECT_EQ(r.AGE, 70);
    EXPECT_EQ(r.SYUBYO1, 1);
    EXPECT_EQ(r.SYUBYO2, 0);
    EXPECT_EQ(r.SYUBYO3, 0);
    EXPECT_EQ(r.PATIENT_KN, QString());
    EXPECT_EQ(r.ADDRESS, QString());
}

// KDATE still comes from the stored date field, but PDATE stays empty because the shown date is
// blank.
TEST(PlanRecord, PrintedDateOnlyWhenTheDateFieldShowsOne) {
    PlanScreenValues v = headerValues();
    v.setText(PlanField::CreationDate, QStringLiteral("  "));
    StoredPlan r;
    SaveData(v, r);
    EXPECT_EQ(r.KDATE, QStringLiteral("20260401"));
    EXPECT_EQ(r.PDATE, QString());
}

// The era and two-digit parts give yyyymmdd, for example era 3 and year 01 on 01/08 giving
// 19890108. An era of -1 gives an empty string. So does a day that does not exist, as on 02/30.
TEST(PlanRecord, BirthdayFromThePanel) {
    struct Case {
        int era;
        QString year, month, day;
        QString birthday;
    };
    const Case cases[] = {
        {2, QStringLiteral("35"), QStringLiteral("03"), QStringLiteral("15"), QStringLiteral("19600315")},
        {3, QStringLiteral("01"), QStringLiteral("01"), QStringLiteral("08"), QStringLiteral("19890108")},
        {4, QStringLiteral("01"), QStringLiteral("05"), QStringLiteral("01"), QStringLiteral("20190501")},
        // A month typed with one digit is not a date.
        {2, QStringLiteral("35"), QStringLiteral("3"), QStringLiteral("15"), QString()},
        {-1, QStringLiteral("35"), QStringLiteral("03"), QStringLiteral("15"), QString()},
        {2, QStringLiteral("35"), QStringLiteral("02"), QStringLiteral("30"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.era);
        EXPECT_EQ(birthdayFromPanel(c.era, c.year, c.month, c.day), c.birthday);
    }
}

// The text is trimmed and then must be a plain integer, so " 3 " gives 3, while "2.5", "abc" or
// empty give 0. A kanji age and "abc" alcohol times both store 0. Both save functions run on the
// same record, second sheet first.
TEST(PlanRecord, AgeAndTimesPerWeekAreWholeNumbersOrZero) {
    EXPECT_EQ(wholeNumberOrZero(QStringLiteral(" 3 ")), 3);
    EXPECT_EQ(wholeNumberOrZero(QStringLiteral("abc")), 0);
    EXPECT_EQ(wholeNumberOrZero(QStringLiteral("2.5")), 0);
    EXPECT_EQ(wholeNumberOrZero(QString()), 0);

    PlanScreenValues v = headerValues();
    v.setText(PlanField::TypedAge, QStringLiteral("七十"));
    v.setText(PlanField::AlcoholTimesAWeek, QStringLiteral("abc"));
    StoredPlan r;
    Plan2_SaveData(v, r);
    SaveData(v, r);
    EXPECT_EQ(r.AGE, 0);
    EXPECT_EQ(r.SHOKUJI4_KIS, 0);
}

// The month and day carry no year, so the clock's year 2026 supplies it, and the single digits 4
// and 1 become "0401". With both fields empty, the column holds just "2026".
TEST(PlanRecord, BloodDrawDateTakesTheYearOfSaving) {
    const FixedClock clock(QDateTime(QDate(2026, 7, 1), QTime(9, 0)));
    PlanScreenValues v = headerValues();
    v.setText(PlanField::BloodDrawMonth, QStringLiteral("4"));
    v.setText(PlanField::BloodDrawDay, QStringLiteral("1"));
    StoredPlan r;
    SaveData(v, r);
    EXPECT_EQ(r.SAIKETUDAY, QStringLiteral("20260401"));

    v.setText(PlanField::BloodDrawMonth, QString());
    v.setText(PlanField::BloodDrawDay, QString());
    SaveData(v, r);
    EXPECT_EQ(r.SAIKETUDAY, QStringLiteral("2026"));
}

// The field has both a list index and a text. Choice 0 stores 1, and choice 1, the empty entry,
// stores 2. With no choice, the stored value is 0 and the trimmed text goes to the _NAIYO2 column.
// The exercise time below follows the same rule.
TEST(PlanRecord, ExerciseKindAndTimeTypedIntoTheirLists) {
    struct Case {
        const char* what;
        int choice;
        QString text;
        int stored;
        QString typed;
    };
    const Case cases[] = {
        {"walking chosen", 0, QStringLiteral("ウォーキング"), 1, QString()},
        {"a kind typed", -1, QStringLiteral(" 水泳 "), 0, QStringLiteral("水泳")},
        {"nothing", -1, QString(), 0, QString()},
        {"the empty entry", 1, QString(), 2, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlanScreenValues v;
        v.setChoice(PlanField::ExerciseKind, c.choice);
        v.setText(PlanField::ExerciseKind, c.text);
        StoredPlan r;
        Plan2_SaveData(v, r);
        EXPECT_EQ(r.UNDO1_KND, c.stored);
        EXPECT_EQ(r.UNDO1_KND_NAIYO2, c.typed);
    }
    PlanScreenValues v;
    v.setChoice(PlanField::ExerciseTime, 0);
    v.setText(PlanField::ExerciseTime, QStringLiteral("３０分以上"));
    StoredPlan r;
    Plan2_SaveData(v, r);
    EXPECT_EQ(r.UNDO1_TIME, 1);
    EXPECT_EQ(r.UNDO1_TIME_NAIYO2, QString());
    // The same record is reused, so the second save must replace the 1 from the first save with 0
    // and fill in the text.
    v.setChoice(PlanField::ExerciseTime, -1);
    v.setText(PlanField::ExerciseTime, QStringLiteral("１時間"));
    Plan2_SaveData(v, r);
    EXPECT_EQ(r.UNDO1_TIME, 0);
    EXPECT_EQ(r.UNDO1_TIME_NAIYO2, QStringLiteral("１時間"));
}

// SHOKUJI5 becomes 1 when any one of a chosen kind, an item or a number of times is present.
// Whitespace-only text counts as nothing.
TEST(PlanRecord, DerivedFlagsOfSnacksAndDailyActivity) {
    struct Case {
        const char* what;
        int kind;
        QString item;
        QString times;
        int snack;
    };
    const Case cases[] = {
        {"nothing", -1, QString(), QString(), 0},
        {"times only", -1, QString(), QStringLiteral("3"), 1},
        {"kind only", 1, QString(), QString(), 1},
        {"item only", -1, QStringLiteral("ケーキ"), QString(), 1},
        {"blanks", -1, QStringLiteral("  "), QStringLiteral(" "), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlanScreenValues v;
        v.setChoice(PlanField::SnackKindOrAmount, c.kind);
        v.setText(PlanField::SnackItem, c.item);
        v.setText(PlanField::SnackTimesAWeek, c.times);
        StoredPlan r;
        Plan2_SaveData(v, r);
        EXPECT_EQ(r.SHOKUJI5, c.snack);
        // The heading box is what the user left it as.
        EXPECT_EQ(r.CB32, 0);
    }
    // The times text "3" is stored as the number 3 in SHOKUJI5_KIS. The daily activity text sets
    // UNDO2_ZOKA to 1 and is copied as typed.
    PlanScreenValues v;
    v.setText(PlanField::SnackTimesAWeek, QStringLiteral("3"));
    v.setText(PlanField::DailyActivityText, QStringLiteral("１日８千歩"));
    StoredPlan r;
    Plan2_SaveData(v, r);
    EXPECT_EQ(r.SHOKUJI5_KIS, 3);
    EXPECT_EQ(r.UNDO2_ZOKA, 1);
    EXPECT_EQ(r.UNDO2_ZOKA_NAIYO, QStringLiteral("１日８千歩"));
}

// Ticking only the Sleep heading leaves all three sleep columns at 0. SleepQuantity, saved into
// the same record, sets only KBN2.
TEST(PlanRecord, TheSleepBoxItselfIsNotStored) {
    PlanScreenValues v;
    v.setChecked(PlanField::Sleep, true);
    StoredPlan r;
    Plan2_SaveData(v, r);
    EXPECT_EQ(r.SONOTA3, 0);
    EXPECT_EQ(r.SONOTA3_KBN, 0);
    EXPECT_EQ(r.SONOTA3_KBN2, 0);
    v.setChecked(PlanField::SleepQuantity, true);
    Plan2_SaveData(v, r);
    EXPECT_EQ(r.SONOTA3_KBN2, 1);
}

// Every column preset here holds a non-zero value or text that the screen values never set. After
// both saves, each reads 0 or empty.
TEST(PlanRecord, ColumnsOfThe2022FormAreClearedOnEverySave) {
    StoredPlan r;
    r.SHOKUJI9 = 1;
    r.SONOTA3 = 1;
    r.HUKUYAKU = 1;
    r.HUKUYAKU2 = 1;
    r.TOKUTEI1 = 1;
    r.TOKUTEI2 = 2;
    r.DOUI = 1;
    r.MONDAITEN = QStringLiteral("問題点");
    r.RIYOJYOKYO = QStringLiteral("利用");
    r.TANTO_NM = r.TANTO_NM2 = r.TANTO_NM3 = r.TANTO_NM4 = r.TANTO_NM5 = QStringLiteral("担当");
    r.DR_NM2 = QStringLiteral("医師2");
    r.CB70 = 1;
    PlanScreenValues v = headerValues();
    Plan2_SaveData(v, r);
    SaveData(v, r);
    EXPECT_EQ(r.SHOKUJI9, 0);
    EXPECT_EQ(r.SONOTA3, 0);
    EXPECT_EQ(r.HUKUYAKU, 0);
    EXPECT_EQ(r.HUKUYAKU2, 0);
    EXPECT_EQ(r.TOKUTEI1, 0);
    EXPECT_EQ(r.TOKUTEI2, 0);
    EXPECT_EQ(r.DOUI, 0);
    EXPECT_EQ(r.MONDAITEN, QString());
    EXPECT_EQ(r.RIYOJYOKYO, QString());
    for (const QString* staff :
         {&r.TANTO_NM, &r.TANTO_NM2, &r.TANTO_NM3, &r.TANTO_NM4, &r.TANTO_NM5, &r.DR_NM2})
        EXPECT_EQ(*staff, QString());
    // The consent box is the screen's: unticked there, 0 here.
    EXPECT_EQ(r.CB70, 0);
}

// The other-test text is trimmed and written to both ETC and KNS_ETC. The achievement goal keeps
// its spaces and line break unchanged.
TEST(PlanRecord, OtherTestTextGoesToBothColumnsAndMemosKeepTheirLines) {
    PlanScreenValues v = headerValues();
    v.setText(PlanField::OtherTest, QStringLiteral(" 眼底検査 "));
    v.setText(PlanField::AchievementGoal, QStringLiteral(" 体重を減らす\n血圧を下げる "));
    StoredPlan r;
    SaveData(v, r);
    EXPECT_EQ(r.ETC, QStringLiteral("眼底検査"));
    EXPECT_EQ(r.KNS_ETC, QStringLiteral("眼底検査"));
    EXPECT_EQ(r.TASSEI, QStringLiteral(" 体重を減らす\n血圧を下げる "));
}

// A non-blank typed name wins and is trimmed. Otherwise the list text is used, trimmed, with an
// index of 2. With an index of 0, the result is empty even though the list holds a name.
TEST(PlanRecord, DoctorNameFromTheTextBoxOrTheList) {
    EXPECT_EQ(resolveDoctorName(QStringLiteral(" 佐藤 "), QStringLiteral("鈴木"), 2), QStringLiteral("佐藤"));
    EXPECT_EQ(resolveDoctorName(QString(), QStringLiteral(" 鈴木 "), 2), QStringLiteral("鈴木"));
    EXPECT_EQ(resolveDoctorName(QString(), QStringLiteral("鈴木"), 0), QString());
}

} // namespace
} // namespace tesmarin
