// The texts the sheets compute: measurement line, BMI, dates, file names.

#include "print/PlanPrintText.h"

#include "core/AppSettings.h"
#include "core/Clock.h"
#include "core/Settings.h"
#include "db/ClinicRecords.h"
#include "support/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

namespace tesmarin {
namespace {

// One row of the BMI table: height in centimetres and weight in kilograms as typed, and the text
// expected back, where an empty text means no BMI is printed.
struct BmiCase {
    const char* height;
    const char* weight;
    const char* bmi;
};

// Worked values: 65 / 1.70² = 65 / 2.89 ≈ 22.49 gives 22.5, 89.8 / 2.00² = 22.45 rounds half up to
// 22.5, and 89.78 / 4 = 22.445 gives 22.4. A whole result such as 64 / 1.60² = 25 loses its ".0".
// Blanks around the numbers and full-width digits are accepted, while zero, negative or
// non-numeric input gives no text.
TEST(PlanBmi, IsRoundedHalfUpToOneDecimalInTheShortestForm) {
    const BmiCase cases[] = {
        {"170", "65", "22.5"},     // 22.49...
        {"160", "64", "25"},       // exactly 25.0: no ".0"
        {"150", "50.625", "22.5"}, // exactly 22.5
        {"200", "89.8", "22.5"},   // 22.45: half up
        {"200", "89.78", "22.4"},  // 22.445
        {" 170 ", " 65 ", "22.5"},
        {"", "65", ""},
        {"170", "", ""},
        {"0", "65", ""}, // no meaningful BMI without a height
        {"170", "0", ""},
        {"-170", "65", ""},
        {"abc", "65", ""}, // typed text that is not a number
        {"１７０", "６５", "22.5"},
        {"１７０．０", "65", "22.5"}, // full width counts
    };
    for (const BmiCase& c : cases) {
        EXPECT_EQ(planBmiText(QString::fromUtf8(c.height), QString::fromUtf8(c.weight)),
                  QString::fromUtf8(c.bmi))
            << c.height << " / " << c.weight;
    }
}

// Each case is checked twice: once with the height shown and once without it, matching the two
// kinds of sheet.
struct MeasurementCase {
    const char* what;
    const char* height;
    const char* weight;
    const char* systolic;
    const char* diastolic;
    const char* withHeight;    // first-visit sheet
    const char* withoutHeight; // continuation and 2026 sheets
};

// Each value is followed by two spaces, and the blood pressure needs both numbers. A lone systolic
// or diastolic value is dropped. The "現在:" prefix appears only when at least one value follows, so
// a height alone on a sheet without height gives an empty text.
TEST(PlanMeasurementText, BuildsTheCurrentValuesInFrontOfTheGoalText) {
    const MeasurementCase cases[] = {
        {"height and weight", "170", "65", "", "", "現在:身長 170 cm  体重 65 kg  BMI 22.5  ",
         "現在:体重 65 kg  BMI 22.5  "},
        {"no height: no BMI", "", "65", "", "", "現在:体重 65 kg  ", "現在:体重 65 kg  "},
        {"height only", "170", "", "", "", "現在:身長 170 cm  ", ""},
        {"both pressures", "", "", "130", "80", "現在:血圧 130/80 mmHg", "現在:血圧 130/80 mmHg"},
        {"systolic only", "", "", "130", "", "", ""},
        {"diastolic only", "170", "", "", "80", "現在:身長 170 cm  ", ""},
        {"everything", "170", "65", "130", "80", "現在:身長 170 cm  体重 65 kg  BMI 22.5  血圧 130/80 mmHg",
         "現在:体重 65 kg  BMI 22.5  血圧 130/80 mmHg"},
        {"nothing", "", "", "", "", "", ""},
        {"blanks only", "  ", " ", " ", "", "", ""},
    };
    for (const MeasurementCase& c : cases) {
        StoredPlan plan;
        plan.SINCHO = QString::fromUtf8(c.height);
        plan.TAIJYU1 = QString::fromUtf8(c.weight);
        plan.SYUSYUKU1 = QString::fromUtf8(c.systolic);
        plan.KAKUCHO1 = QString::fromUtf8(c.diastolic);
        EXPECT_EQ(planMeasurementText(plan, true), QString::fromUtf8(c.withHeight)) << c.what;
        EXPECT_EQ(planMeasurementText(plan, false), QString::fromUtf8(c.withoutHeight)) << c.what;
    }
}

// KDATE alone does not date the entry. PDATE is split into era, year, month and day, with the year
// padded to four characters by two leading spaces. 2019-04-30, the last day of 平成, still gives 平成
// 31.
TEST(PlanEntryDate, ComesFromThePrintedDateOfADatedPlan) {
    StoredPlan plan;
    plan.KDATE = QStringLiteral("20240401");
    plan.PDATE = QStringLiteral("20240401");
    EraDateParts date = planEntryDate(plan);
    EXPECT_EQ(date.gengo, QStringLiteral("令和"));
    EXPECT_EQ(date.year, QStringLiteral("  06"));
    EXPECT_EQ(date.month, QStringLiteral("04"));
    EXPECT_EQ(date.day, QStringLiteral("01"));

    plan.PDATE = QStringLiteral("20190430");
    date = planEntryDate(plan);
    EXPECT_EQ(date.gengo, QStringLiteral("平成"));
    EXPECT_EQ(date.year, QStringLiteral("  31"));

    // Cases that must leave all four parts empty: a PDATE that is empty or only blanks, and a
    // KDATE of 99999999 even when PDATE holds a date.
    const struct {
        const char* what;
        const char* kdate;
        const char* pdate;
    } blanks[] = {{"blank PDATE", "20240401", ""},
                  {"blank PDATE with blanks", "20240401", "   "},
                  {"working copy", "99999999", "20240401"}};
    for (const auto& blank : blanks) {
        plan.KDATE = QString::fromUtf8(blank.kdate);
        plan.PDATE = QString::fromUtf8(blank.pdate);
        date = planEntryDate(plan);
        EXPECT_TRUE(date.gengo.isEmpty() && date.year.isEmpty() && date.month.isEmpty() && date.day.isEmpty())
            << blank.what;
    }
}

// Unlike planEntryDate, eraDateParts keeps the two padding blanks of the year when it cannot print
// an era. For 99999999 that leaves only "  ". For 1989-01-07, the last day of 昭和, the year 64 is
// kept but the era name stays empty.
TEST(PlanEntryDate, TheCreationDateOfThe2022SheetLeavesTwoBlanksWhenItIsNoDate) {
    const EraDateParts working = eraDateParts(QStringLiteral("99999999"));
    EXPECT_EQ(working.gengo, QString());
    EXPECT_EQ(working.year, QStringLiteral("  "));
    EXPECT_EQ(working.month, QString());
    const EraDateParts showa = eraDateParts(QStringLiteral("19890107"));
    EXPECT_EQ(showa.gengo, QString()); // only 令和 and 平成 are printed
    EXPECT_EQ(showa.year, QStringLiteral("  64"));
}

// The fixed clock puts today at 2024-04-01, so a birthday of 1958-06-15, not yet reached that
// year, gives 65 rather than 66. 1958 is 昭和 33, written with the letter S. With true, a nonzero
// AGE replaces the computed age.
TEST(PlanBirthdayAndAge, SplitTheShortEraFormAndPreferTheOverride) {
    FixedClock clock(QDateTime(QDate(2024, 4, 1), QTime(10, 0)));
    const BirthdayParts parts = planBirthday(QStringLiteral("19580615"));
    EXPECT_EQ(parts.eraLetter, QLatin1Char('S'));
    EXPECT_EQ(parts.year, QStringLiteral("33"));
    EXPECT_EQ(parts.month, QStringLiteral("06"));
    EXPECT_EQ(parts.day, QStringLiteral("15"));
    EXPECT_TRUE(planBirthday(QString()).eraLetter.isNull());

    StoredPlan plan;
    plan.BIRTHDAY = QStringLiteral("19580615");
    EXPECT_EQ(planAgeText(plan, true), QStringLiteral("65"));
    plan.AGE = 70;
    EXPECT_EQ(planAgeText(plan, true), QStringLiteral("70"));
    EXPECT_EQ(planAgeText(plan, false), QStringLiteral("65")); // the 2022 sheet ignores the override
    plan.AGE = 0;
    plan.BIRTHDAY.clear();
    EXPECT_EQ(planAgeText(plan, true), QString()) << "no age rather than -1";
}

// SAIKETUDAY is read as YYYYMMDD. A value of only four characters leaves month and day empty
// rather than failing.
TEST(PlanTexts, CountsAndBloodDrawDate) {
    EXPECT_EQ(fullWidthNumber(2), QStringLiteral("２"));
    EXPECT_EQ(fullWidthNumber(12), QStringLiteral("１２"));
    EXPECT_EQ(countText(0), QString());
    EXPECT_EQ(countText(3), QStringLiteral("3"));
    StoredPlan plan;
    plan.SAIKETUDAY = QStringLiteral("20240325");
    EXPECT_EQ(bloodDrawMonth(plan), QStringLiteral("03"));
    EXPECT_EQ(bloodDrawDay(plan), QStringLiteral("25"));
    plan.SAIKETUDAY = QStringLiteral("2024"); // month and day left empty on the screen
    EXPECT_EQ(bloodDrawMonth(plan), QString());
    EXPECT_EQ(bloodDrawDay(plan), QString());
}

struct StemCase {
    const char* what;
    const char* stem;
    const char* safe;
};

// Every path separator and control character becomes one underscore, and a run of two or more dots
// becomes a single underscore. For example, "../../etc/x" turns into "_", "_", "_", "_", "etc",
// "_", "x". A lone dot stays, and an empty or blank stem becomes "_".
TEST(PlanFileName, UnsafeCharactersOfTheStemBecomeUnderscores) {
    const StemCase cases[] = {
        {"ordinary", "123_見本　花子_20240401", "123_見本　花子_20240401"},
        {"parent folder", "123_../../etc/x_20240401", "123_____etc_x_20240401"},
        {"backslash", "123_a\\b_20240401", "123_a_b_20240401"},
        {"dots only", "..", "_"},
        {"many dots", "a....b", "a_b"},
        {"one dot is kept", "a.b", "a.b"},
        {"control characters",
         "a\tb\nc\x01"
         "d",
         "a_b_c_d"},
        {"separators only", "///", "___"},
        {"empty", "", "_"},
        {"blank", "   ", "_"},
    };
    for (const StemCase& c : cases)
        EXPECT_EQ(safeFileStem(QString::fromUtf8(c.stem)), QString::fromUtf8(c.safe)) << c.what;

    // Each 花 takes three UTF-8 bytes, so the 200-byte limit leaves at most 66 whole characters.
    // The result must be a prefix of the input, so no character is cut in half.
    const QString longStem = QString(300, QChar(0x82B1)); // 花 × 300, 900 bytes
    const QString cut = safeFileStem(longStem);
    EXPECT_LE(cut.toUtf8().size(), 200);
    EXPECT_TRUE(longStem.startsWith(cut));
}

// The settings are written into a temporary program folder. Showing chart number characters 8 to
// 10 turns 0000000123 into 123. The name loses its outer blanks but keeps the full-width space
// inside.
TEST(PlanFileName, StemIsTheDisplayedChartNumberNameAndDate) {
    test::TempFolder folder;
    test::ScopedProgramFolder scope(folder.path());
    settings::writeText(settings::param::chartShownFrom, QStringLiteral("8"));
    settings::writeText(settings::param::chartShownTo, QStringLiteral("10"));
    StoredPlan plan;
    plan.PATIENT_NO = QStringLiteral("0000000123");
    plan.PATIENT_NM = QStringLiteral(" 見本　花子 ");
    plan.KDATE = QStringLiteral("20240401");
    EXPECT_EQ(planFileStem(plan), QStringLiteral("123_見本　花子_20240401"));

    // PARAM/PDF blank: the program folder; otherwise that folder.
    EXPECT_EQ(planPdfPath(planFileStem(plan)),
              QDir(folder.path()).filePath(QStringLiteral("123_見本　花子_20240401.pdf")));
    // The folder setting is trimmed before use, and planPdfPath passes the stem through the same
    // replacement, so "a/b" is saved as a_b.pdf.
    const QString pdfFolder = folder.filePath(QStringLiteral("PDF"));
    settings::writeText(settings::param::pdfFolder, QStringLiteral(" ") + pdfFolder + QStringLiteral(" "));
    EXPECT_EQ(planPdfPath(QStringLiteral("a/b")), QDir(pdfFolder).filePath(QStringLiteral("a_b.pdf")));
}

} // namespace
} // namespace tesmarin
