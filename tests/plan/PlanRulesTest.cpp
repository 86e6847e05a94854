// The small rules of the plan editors: BMI arithmetic, labels, the checks
// before saving, the numbers typed into the side dialogs, the doctor choice.

#include "plan/shared/PlanRules.h"

#include "plan/shared/PlanSaver.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tesmarin {
namespace {

// BMI is weight divided by the square of height in metres, for example 65 / 1.7² = 22.49, which
// gives 22.5, and 92 / 2.0² = 23.0, which shows as "23". Full-width digits, the full-width point
// and the ideographic space are all accepted.
TEST(PlanRules, BmiIsRoundedToOneDecimalHalvesAwayFromZeroInShortestForm) {
    struct Case {
        QString height;
        QString weight;
        QString bmi;
    };
    const Case cases[] = {
        {QStringLiteral("170"), QStringLiteral("65"), QStringLiteral("22.5")},    // 22.49...
        {QStringLiteral("200"), QStringLiteral("92"), QStringLiteral("23")},      // exactly 23.0
        {QStringLiteral("100"), QStringLiteral("22.25"), QStringLiteral("22.3")}, // an exact half goes up
        {QStringLiteral("100"), QStringLiteral("22.35"), QStringLiteral("22.4")}, // binary 22.349999...
        {QStringLiteral(" 160.5 "), QStringLiteral("58.2"), QStringLiteral("22.6")},
        {QStringLiteral("150"), QStringLiteral("45"), QStringLiteral("20")},
        // Typed in full width.
        {QStringLiteral("１７０"), QStringLiteral("６５"), QStringLiteral("22.5")},
        {QStringLiteral("　１６０．５"), QStringLiteral("58.2"), QStringLiteral("22.6")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height.toStdString() + " / " + c.weight.toStdString());
        // ASSERT stops the loop at the first input that is not computed, since the text would be
        // meaningless then.
        const BmiOutcome outcome = computeBmi(c.height, c.weight);
        ASSERT_EQ(outcome.kind, BmiOutcome::Computed);
        EXPECT_EQ(outcome.text, c.bmi);
    }
}

// Weight is BMI times the square of height in metres, for example 22 × 1.7² = 63.58, which gives
// 63.6, and 20 × 1.5² = 45.0, which shows as "45".
TEST(PlanRules, WeightFromBmiUsesTheSameRounding) {
    struct Case {
        QString height;
        QString bmi;
        QString weight;
    };
    const Case cases[] = {
        {QStringLiteral("170"), QStringLiteral("22"), QStringLiteral("63.6")}, // 63.58
        {QStringLiteral("100"), QStringLiteral("22.25"), QStringLiteral("22.3")},
        {QStringLiteral("150"), QStringLiteral("20"), QStringLiteral("45")},
        {QStringLiteral("１７０"), QStringLiteral("２２"), QStringLiteral("63.6")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height.toStdString() + " / " + c.bmi.toStdString());
        const BmiOutcome outcome = weightFromBmi(c.height, c.bmi);
        ASSERT_EQ(outcome.kind, BmiOutcome::Computed);
        EXPECT_EQ(outcome.text, c.weight);
    }
}

// A blank or empty field gives Missing. Text that does not parse gives NotANumber, with a message
// that names the field and echoes what was typed.
TEST(PlanRules, BmiNeedsBothFieldsAndRefusesTextThatIsNotANumber) {
    EXPECT_EQ(computeBmi(QString(), QStringLiteral("65")).kind, BmiOutcome::Missing);
    EXPECT_EQ(computeBmi(QStringLiteral("170"), QStringLiteral("  ")).kind, BmiOutcome::Missing);
    EXPECT_EQ(weightFromBmi(QStringLiteral("170"), QString()).kind, BmiOutcome::Missing);

    const BmiOutcome height = computeBmi(QStringLiteral("１７０cm"), QStringLiteral("65"));
    EXPECT_EQ(height.kind, BmiOutcome::NotANumber);
    EXPECT_TRUE(height.message.contains(QStringLiteral("身長"))) << height.message.toStdString();
    EXPECT_TRUE(height.message.contains(QStringLiteral("１７０cm")));

    const BmiOutcome weight = computeBmi(QStringLiteral("170"), QStringLiteral("abc"));
    EXPECT_EQ(weight.kind, BmiOutcome::NotANumber);
    EXPECT_TRUE(weight.message.contains(QStringLiteral("体重")));

    const BmiOutcome bmi = weightFromBmi(QStringLiteral("170"), QStringLiteral("2 2"));
    EXPECT_EQ(bmi.kind, BmiOutcome::NotANumber);
    EXPECT_TRUE(bmi.message.contains(QStringLiteral("BMI")));

    // A zero height, which would divide by zero, also comes back NotANumber.
    EXPECT_EQ(computeBmi(QStringLiteral("0"), QStringLiteral("65")).kind, BmiOutcome::NotANumber);

    // A number parser reads "1e2" as 100; no one types a weight that way.
    const BmiOutcome exponent =
        computeBmi(QStringLiteral("170"), QStringLiteral("1e2"), QStringLiteral("目標体重"));
    EXPECT_EQ(exponent.kind, BmiOutcome::NotANumber);
    EXPECT_TRUE(exponent.message.startsWith(QStringLiteral("目標体重「1e2」")))
        << exponent.message.toStdString();
    EXPECT_EQ(weightFromBmi(QStringLiteral("170"), QStringLiteral("2.2e1")).kind, BmiOutcome::NotANumber);
}

// Month and day are checked against the calendar of the given year, so 2/29 passes in 2028 but
// fails on Day in 2026. When both are wrong, as in 13/32, Month is reported. When only one is
// filled, the empty one is reported. Signs, decimals and out-of-range full-width numbers are
// refused.
TEST(PlanRules, TheBloodDrawDateIsEmptyOrARealDateOfTheYear) {
    struct Case {
        QString month;
        QString day;
        int year;
        BloodDrawDateCheck::Field wrong;
    };
    using F = BloodDrawDateCheck;
    const Case cases[] = {
        {QString(), QString(), 2026, F::None},
        {QStringLiteral("4"), QStringLiteral("1"), 2026, F::None},
        {QStringLiteral("０４"), QStringLiteral("０１"), 2026, F::None},
        {QStringLiteral("2"), QStringLiteral("29"), 2028, F::None},
        {QStringLiteral("2"), QStringLiteral("29"), 2026, F::Day},
        {QStringLiteral("13"), QStringLiteral("32"), 2026, F::Month},
        {QStringLiteral("１３"), QStringLiteral("1"), 2026, F::Month},
        {QStringLiteral("00"), QStringLiteral("1"), 2026, F::Month},
        {QStringLiteral("4"), QStringLiteral("31"), 2026, F::Day},
        {QStringLiteral("4"), QStringLiteral("0"), 2026, F::Day},
        {QStringLiteral("4"), QStringLiteral("1.5"), 2026, F::Day},
        {QStringLiteral("+4"), QStringLiteral("1"), 2026, F::Month},
        {QStringLiteral("4"), QString(), 2026, F::Day},
        {QString(), QStringLiteral("   1"), 2026, F::Month},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.month + u'/' + c.day).toStdString() + " " + std::to_string(c.year));
        const BloodDrawDateCheck check = checkBloodDrawDate(c.month, c.day, c.year);
        EXPECT_EQ(check.field, c.wrong);
        EXPECT_EQ(check.accepted(), c.wrong == F::None);
        if (!check.accepted()) {
            EXPECT_TRUE(check.message.startsWith(QStringLiteral("採血日"))) << check.message.toStdString();
        }
    }
}

// Count 1 gives the first-time label, and higher counts give a continuation label with full-width
// digits. Ages from 0 up are shown as numbers, and every negative age gives the same label with
// full-width blanks in place of the number.
TEST(PlanRules, CountAndAgeLabels) {
    EXPECT_EQ(countLabel(1), QStringLiteral("初回"));
    EXPECT_EQ(countLabel(2), QStringLiteral("継続２回目"));
    EXPECT_EQ(countLabel(12), QStringLiteral("継続１２回目"));
    EXPECT_EQ(continuationLabel(1), QStringLiteral("継続１回目"));
    EXPECT_EQ(ageLabel(64), QStringLiteral("日生（64才） "));
    EXPECT_EQ(ageLabel(0), QStringLiteral("日生（0才） "));
    EXPECT_EQ(ageLabel(-1), QStringLiteral("日生（　　才） "));
    EXPECT_EQ(ageLabel(-4), QStringLiteral("日生（　　才） "));
}

// An empty string means the plan may be saved. A goal with no disease ticked is refused. Diabetes
// with only a blank BMI goal is refused. Dyslipidaemia alone needs no goal, and a diastolic or
// HbA1c goal alone is accepted.
TEST(PlanRules, ChecksBeforeSaving) {
    struct Case {
        const char* what;
        PlanCheckInput input;
        QString refusal;
    };
    PlanCheckInput none;
    none.goalWeight = QStringLiteral("60");
    PlanCheckInput diabetesNoGoal;
    diabetesNoGoal.diabetes = true;
    diabetesNoGoal.goalBmi = QStringLiteral("   ");
    PlanCheckInput lipidsNoGoal;
    lipidsNoGoal.dyslipidaemia = true;
    PlanCheckInput hypertensionDiastolic;
    hypertensionDiastolic.hypertension = true;
    hypertensionDiastolic.goalDiastolic = QStringLiteral("80");
    PlanCheckInput diabetesHbA1c;
    diabetesHbA1c.diabetes = true;
    diabetesHbA1c.goalHbA1c = QStringLiteral("7.0");
    const Case cases[] = {
        {"no disease", none, QStringLiteral("主病のチェックがありません")},
        {"diabetes without goal", diabetesNoGoal, QStringLiteral("目標を設定してください")},
        {"dyslipidaemia alone needs no goal", lipidsNoGoal, QString()},
        {"a diastolic goal is a goal", hypertensionDiastolic, QString()},
        {"an HbA1c goal is a goal", diabetesHbA1c, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(checkBeforeSave(c.input), c.refusal);
    }
}

// Only these four tick patterns are tested. They give 0 to 3, and no other combination is checked.
TEST(PlanRules, MainDiseaseStoredOnThePatient) {
    EXPECT_EQ(mainDiseaseOf(false, false, false), 0);
    EXPECT_EQ(mainDiseaseOf(true, false, false), 1);
    EXPECT_EQ(mainDiseaseOf(true, true, false), 2);
    EXPECT_EQ(mainDiseaseOf(true, true, true), 3);
}

// A count keeps its sign and gives 0 for text that is not a number. An age gives -1 for text and
// for 99999999999, which is beyond the int range, yet passes -5 through unchanged.
TEST(PlanRules, NumbersTypedIntoTheCountAndAgeDialogs) {
    EXPECT_EQ(countFromEntry(QStringLiteral(" 3 ")), 3);
    EXPECT_EQ(countFromEntry(QStringLiteral("abc")), 0);
    EXPECT_EQ(countFromEntry(QStringLiteral("-2")), -2);
    EXPECT_EQ(countFromEntry(QString()), 0);
    EXPECT_EQ(ageFromEntry(QStringLiteral("0")), 0);
    EXPECT_EQ(ageFromEntry(QStringLiteral("72")), 72);
    EXPECT_EQ(ageFromEntry(QStringLiteral("abc")), -1);
    EXPECT_EQ(ageFromEntry(QStringLiteral("-5")), -5);
    EXPECT_EQ(ageFromEntry(QStringLiteral("99999999999")), -1);
}

// Builds a doctor table row from its code, name and kind, leaving other columns at their defaults.
DoctorRecord doctor(int code, const QString& name, int kind) {
    DoctorRecord row;
    row.DR_CD = code;
    row.DR_NM = name;
    row.KBN = kind;
    return row;
}

// Only rows of kind 1 are offered, trimmed and in table order. The blank name and the 脈拍120 row
// are left out even though their kind is 1.
TEST(DoctorChoice, OffersDoctorsOnlyAndNeverAPulseEntry) {
    const DoctorRecords rows = {doctor(1, QStringLiteral(" 佐藤 "), 1),
                                doctor(2, QStringLiteral("看護 花子"), 2),
                                doctor(3, QStringLiteral("脈拍120"), 1), doctor(4, QStringLiteral("  "), 1),
                                doctor(5, QStringLiteral("鈴木"), 1)};
    EXPECT_EQ(doctorChoiceNames(rows), (QStringList{QStringLiteral("佐藤"), QStringLiteral("鈴木")}));
}

TEST(DoctorChoice, HowTheDoctorFieldShows) {
    const DoctorRecords two = {doctor(1, QStringLiteral("佐藤"), 1), doctor(2, QStringLiteral("鈴木"), 1)};
    // The kind-2 staff row does not count, so this two-row table offers one name.
    const DoctorRecords one = {doctor(1, QStringLiteral("佐藤"), 1), doctor(2, QStringLiteral("看護"), 2)};
    const DoctorRecords staffOnly = {doctor(2, QStringLiteral("看護"), 2)};

    // Two names and an empty text box: the list, first name chosen.
    DoctorChoice choice = decideDoctorChoice(two, QString());
    EXPECT_TRUE(choice.listShown);
    EXPECT_FALSE(choice.textShown);
    EXPECT_EQ(choice.listIndex, 0);
    EXPECT_EQ(choice.text, QString());

    // One name: it goes into the text box, which shows.
    choice = decideDoctorChoice(one, QString());
    EXPECT_TRUE(choice.textShown);
    EXPECT_FALSE(choice.listShown);
    EXPECT_EQ(choice.text, QStringLiteral("佐藤"));

    // A name in the text box shows in the list's edit text.
    choice = decideDoctorChoice(two, QStringLiteral("田中"));
    // The typed name is kept in both the edit text and the text, even though it is not among the
    // listed names.
    EXPECT_TRUE(choice.listShown);
    EXPECT_EQ(choice.listEditText, QStringLiteral("田中"));
    EXPECT_EQ(choice.text, QStringLiteral("田中"));

    // Staff rows only: no name offered, an empty text box.
    choice = decideDoctorChoice(staffOnly, QString());
    EXPECT_TRUE(choice.textShown);
    EXPECT_TRUE(choice.names.isEmpty());
    EXPECT_EQ(choice.text, QString());

    // An empty table: the text box keeps its name.
    choice = decideDoctorChoice({}, QStringLiteral("田中"));
    EXPECT_TRUE(choice.textShown);
    EXPECT_FALSE(choice.listShown);
    EXPECT_EQ(choice.text, QStringLiteral("田中"));
}

} // namespace
} // namespace tesmarin
