// Texts longer than their boxes on every plan sheet: the fitting rule of the
// report engine keeps every value whole or names the box, never draws part
// of a line, and numbers typed in full width print and compute as typed.

#include "PdfTools.h"
#include "PrintTestSupport.h"
#include "core/Clock.h"
#include "db/ClinicRecords.h"
#include "print/PlanPdf.h"
#include "print/PlanSheets.h"
#include "print/SamplePlan.h"
#include "report/Report.h"
#include "report/ReportPainter.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <gtest/gtest.h>

namespace tesmarin {
namespace {

// A text of the given length made of a sentence that repeats.
QString longText(int length) {
    // The sentence is appended whole until the text is at least the asked length, then cut to
    // exactly that many characters; a length of zero or less skips the loop and returns an empty
    // string.
    const QString sentence = QStringLiteral("毎日三十分歩き、間食を減らして体重を記録する。");
    QString text;
    while (text.size() < length)
        text += sentence;
    return text.left(length);
}

// Every free text of the plan longer than any box, names of 30 characters,
// and measured values as people type them (half and full width, ranges).
StoredPlan overfilledPlan(int count) {
    // Starts from the sample plan for this count, so every field not set below keeps its sample
    // value.
    StoredPlan p = samplePlan(count);
    // One long name, set into each of the name fields below so that every name box on every sheet
    // gets more than it can hold.
    const QString name30 = QStringLiteral("長谷川左衛門太郎兵衛之助右衛門次郎三郎四郎五郎六郎七");
    p.PATIENT_NM = name30;
    p.DR_NM = name30;
    p.DR_NM2 = name30;
    p.TANTO_NM = name30;
    p.TANTO_NM2 = name30;
    p.TANTO_NM3 = name30;
    p.TANTO_NM4 = name30;
    p.TANTO_NM5 = name30;
    // Each goal text is given 600 characters, far more than any goal box holds, so these boxes
    // must be cut and reported.
    for (QString* goal : {&p.TASSEI, &p.KODO, &p.JYOKYO, &p.MONDAITEN, &p.RIYOJYOKYO})
        *goal = longText(600);
    // Each of these free texts is given 200 characters.
    for (QString* item : {&p.SHOKUJI4_KOMOKU, &p.SHOKUJI5_KOMOKU, &p.SHOKUJI6_ETC, &p.SHOKUJI9_NAIYO,
                          &p.SHOKUJI10_ETC, &p.UNDO1_KND_NAIYO, &p.UNDO1_TIME_NAIYO, &p.UNDO1_KYOD_NAIYO,
                          &p.UNDO2_ZOKA_NAIYO, &p.UNDO3_NAIYO, &p.SONOTA6_NAIYO, &p.ETC, &p.ETC2, &p.KNS_ETC})
        *item = longText(200);
    // Measured values in the forms people type: full-width digits such as １８８, a full-width
    // decimal such as １０．２, half-width decimals such as 105.5 and ranges such as 100-120. Every
    // one of them must still print whole in its value box.
    p.SINCHO = QStringLiteral("１８８");
    p.TAIJYU1 = QStringLiteral("105.5");
    p.TAIJYU2 = QStringLiteral("100.5");
    p.HUKUI1 = QStringLiteral("110.5");
    p.HUKUI2 = QStringLiteral("100.5");
    p.BMI = QStringLiteral("28.4");
    p.SYUSYUKU1 = QStringLiteral("１８８");
    p.KAKUCHO1 = QStringLiteral("１０５");
    p.SYUSYUKU2 = QStringLiteral("125");
    p.KAKUCHO2 = QStringLiteral("100-120");
    p.KTIME = QStringLiteral("１２");
    p.KETTO = QStringLiteral("１８８");
    p.HBA1C1 = QStringLiteral("１０．２");
    p.HBA1C2 = QStringLiteral("7.0");
    p.SOKORE = QStringLiteral("１８８");
    p.CHUSEI = QStringLiteral("1055.5");
    p.HDL = QStringLiteral("100-120");
    p.LDL = QStringLiteral("１８８");
    p.UNDO1_KYOD_HAKU = QStringLiteral("100-120");
    p.UNDO1_HIND_NAIYO = QStringLiteral("５");
    // Integer fields, set directly rather than as text.
    p.SHOKUJI4_KIS = 7;
    p.SHOKUJI5_KIS = 7;
    return p;
}

// The value boxes that must print their value whole.
const char* const kValueBoxes[] = {"Height",
                                   "Weight",
                                   "GoalWeight",
                                   "Waist",
                                   "GoalWaist",
                                   "GoalBmi",
                                   "BmiFromHeightAndWeight",
                                   "Systolic",
                                   "Diastolic",
                                   "GoalSystolic",
                                   "GoalDiastolic",
                                   "HoursAfterMeal",
                                   "Glucose",
                                   "HbA1c",
                                   "GoalHbA1c",
                                   "TotalCholesterol",
                                   "Triglycerides",
                                   "HdlCholesterol",
                                   "LdlCholesterol",
                                   "ExercisePulse",
                                   "ExerciseDays",
                                   "AlcoholTimesAWeek",
                                   "SnackTimesAWeek",
                                   "ContinuationCount",
                                   "AgeOnSheet",
                                   "BirthYear",
                                   "BirthMonth",
                                   "BirthDay",
                                   "EntryDateYear",
                                   "EntryDateMonth",
                                   "EntryDateDay",
                                   "BloodDrawMonth",
                                   "BloodDrawDay"};

// One filled report, with a short description that goes into every failure message.
struct FilledSheet {
    const char* what;
    Report report;
};

// Builds eight sheets: the four layouts for a count of 1 and again for a count of 2. The 2022 fill
// takes only the count and not the options, so goalTextSize changes only the 2024 and 2026 sheets.
QList<FilledSheet> overfilledSheets(int goalTextSize) {
    QList<FilledSheet> sheets;
    for (int count : {1, 2}) {
        const StoredPlan plan = overfilledPlan(count);
        // The options come from the count and the goal text size, and are shared by the three
        // sheets filled with options.
        const PlanFillOptions options = planFillOptionsFromSettings(count, goalTextSize);
        Report first = loadPlanSheet(PlanSheet::First2024);
        fillPlan2024First(first, plan, options);
        sheets.append({"2024 first visit", first});
        Report continuation = loadPlanSheet(PlanSheet::Continuation2024);
        fillPlan2024Continuation(continuation, plan, options);
        sheets.append({"2024 continuation", continuation});
        Report sheet2026 = loadPlanSheet(PlanSheet::Sheet2026);
        fillPlan2026(sheet2026, plan, options);
        sheets.append({"2026", sheet2026});
        Report sheet2022 = loadPlanSheet(PlanSheet::Sheet2022);
        fillPlan2022(sheet2022, plan, count);
        sheets.append({"2022", sheet2022});
    }
    return sheets;
}

// Members are built in the order they are declared, so the temporary folder exists before m_scope
// takes its path. The clock stays fixed for as long as each test runs.
class PlanSheetFit : public ::testing::Test {
protected:
    test::TempFolder m_folder;
    test::ScopedProgramFolder m_scope{m_folder.path()};
    FixedClock m_clock{QDateTime(QDate(2024, 4, 1), QTime(10, 0))};
};

// Runs over both goal text sizes, which gives sixteen filled sheets. For each sheet it checks the
// glyph cells of every text box, how the cut boxes end, that the value boxes are whole, and that
// the sheet's own list of cut boxes is the list found here.
TEST_F(PlanSheetFit, EveryTextStaysInsideItsBoxAndValuesAreDrawnWhole) {
    test::LayoutProbe probe;
    for (int goalTextSize : {1, 3}) {
        for (const FilledSheet& sheet : overfilledSheets(goalTextSize)) {
            const std::string what =
                std::string(sheet.what) + " (text size " + std::to_string(goalTextSize) + ")";
            QSet<QString> cutByFit;
            for (const ReportObject* object : sheet.report.objects()) {
                // Hidden boxes, boxes that hold no text and empty texts draw nothing, so they are
                // skipped.
                if (!object->visible || object->kind != ReportObjectKind::Text || object->text.isEmpty())
                    continue;
                const std::string name = object->name.toStdString();
                // No character cell of any drawn line reaches outside the box.
                const QRectF box = object->rect.adjusted(-0.01, -0.01, 0.01, 0.01);
                for (const QRectF& cell : reportGlyphCells(*object, object->text, probe.painter)) {
                    EXPECT_TRUE(box.contains(cell))
                        << what << ": " << name << " draws outside its box at y " << cell.y();
                }
                // fitReportText is run again on the box's text to learn independently whether the
                // fitting rule cut it.
                const ReportTextFit fit = fitReportText(*object, object->text, &probe.image);
                // A cut box must end its last line with an ellipsis (U+2026). It must have a label
                // that can name it, and its text must not have shrunk below 6 points; the 1e-6
                // absorbs rounding.
                if (!fit.complete) {
                    cutByFit.insert(object->name);
                    ASSERT_FALSE(fit.lines.isEmpty()) << what << ": " << name;
                    EXPECT_TRUE(fit.lines.last().endsWith(QChar(0x2026))) << what << ": " << name;
                    EXPECT_FALSE(object->label.isEmpty()) << what << ": " << name << " has no label";
                    EXPECT_GE(fit.pointSize, 6.0 - 1e-6) << what << ": " << name;
                }
            }
            // The values are printed whole, at whatever size that takes.
            for (const char* name : kValueBoxes) {
                const ReportObject* object = sheet.report.findObject(QLatin1String(name));
                if (object == nullptr || !object->visible || object->text.isEmpty())
                    continue;
                // Joining the fitted lines must give back the typed value character for character.
                // A value may be broken over lines, but no character may be dropped, added or
                // changed.
                const ReportTextFit fit = fitReportText(*object, object->text, &probe.image);
                EXPECT_TRUE(fit.complete)
                    << what << ": " << name << " \"" << object->text.toStdString() << "\"";
                EXPECT_EQ(fit.lines.join(QString()), object->text) << what << ": " << name;
            }
            // The sheet names exactly the boxes the fitting rule cuts.
            QSet<QString> reported;
            for (const ReportObject* object : sheet.report.cutTextObjects())
                reported.insert(object->name);
            // Set equality: the sheet must report every box the fit cut, and no other box.
            EXPECT_EQ(reported, cutByFit) << what;
            // The two 600-character goal texts are cut on every sheet at both text sizes.
            EXPECT_TRUE(reported.contains(QStringLiteral("ActionGoal"))) << what;
            EXPECT_TRUE(reported.contains(QStringLiteral("AchievementGoal"))) << what;
        }
    }
}

// Checks which captions each sheet reports for its cut boxes, and that goal texts of 95 and 185
// characters are printed smaller rather than cut.
TEST_F(PlanSheetFit, OverflowingBoxesAreNamedByTheirCaptions) {
    StoredPlan plan = samplePlan(1);
    plan.KODO = longText(600);
    Report first = loadPlanSheet(PlanSheet::First2024);
    fillPlan2024First(first, plan, planFillOptionsFromSettings(1, 1));
    // With only KODO overlong, the first 2024 sheet names exactly one box, by its caption label.
    EXPECT_EQ(first.cutTextLabels(), QStringList{QStringLiteral("【②行動目標】")});

    Report sheet2022 = loadPlanSheet(PlanSheet::Sheet2022);
    // plan still holds the 600-character KODO set above. A 30-character name is added, so the 2022
    // sheet lists the name caption and then the action goal caption, in that order.
    plan.PATIENT_NM = longText(30);
    fillPlan2022(sheet2022, plan, 1);
    EXPECT_EQ(sheet2022.cutTextLabels(),
              (QStringList{QStringLiteral("【患者氏名】"), QStringLiteral("【②行動目標】")}));

    // The goals of a real plan fit once they are printed smaller.
    plan = samplePlan(1);
    // The plan is reset to the sample first. Ninety-five characters in each goal fit the 2022
    // sheet.
    plan.TASSEI = longText(95);
    plan.KODO = longText(95);
    Report fitted2022 = loadPlanSheet(PlanSheet::Sheet2022);
    fillPlan2022(fitted2022, plan, 1);
    EXPECT_TRUE(fitted2022.cutTextLabels().isEmpty()) << fitted2022.cutTextLabels().join(u' ').toStdString();
    // KODO keeps its 95 characters while TASSEI grows to 185. The first 2024 sheet at text size 1
    // must still cut nothing.
    plan.TASSEI = longText(185);
    Report fitted2024 = loadPlanSheet(PlanSheet::First2024);
    fillPlan2024First(fitted2024, plan, planFillOptionsFromSettings(1, 1));
    EXPECT_TRUE(fitted2024.cutTextLabels().isEmpty()) << fitted2024.cutTextLabels().join(u' ').toStdString();
}

// Writes the 2022 sheet with full-width and decimal measurements, then reads the PDF's text to
// check that each value appears as typed and that the BMI is computed from the converted numbers.
TEST_F(PlanSheetFit, DecimalsAndFullWidthNumbersAreInThePdfText) {
    StoredPlan plan = samplePlan(1);
    plan.SINCHO = QStringLiteral("１７０");
    plan.TAIJYU1 = QStringLiteral("105.5");
    plan.HUKUI1 = QStringLiteral("110.5");
    plan.KETTO = QStringLiteral("１８８");
    plan.HBA1C1 = QStringLiteral("１０．２");
    const QString pdf = QDir(m_folder.path()).filePath(QStringLiteral("2022.pdf"));
    QString error;
    QStringList cut;
    // cut receives the labels of any cut boxes, and no box may be cut here.
    ASSERT_TRUE(writePlanSheetPdf(plan, PlanSheet::Sheet2022, pdf, &error, false, &cut))
        << error.toStdString();
    EXPECT_TRUE(cut.isEmpty());
    // Blanks are removed so that spacing pdftotext inserts between glyphs does not split a value.
    const QString text = test::withoutBlanks(test::pdfText(pdf));
    // Full-width values are searched in full width: the sheet prints them as typed and does not
    // convert them.
    for (const char* value : {"105.5", "110.5", "１８８", "１０．２", "１７０"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(value))) << value;
    // BMI of 105.5 kg at 170 cm.
    EXPECT_TRUE(text.contains(QStringLiteral("36.5"))) << text.toStdString();
}

// Full-width height １７０ and weight ６５ must still yield a BMI: 65 / 1.70² = 65 / 2.89 ≈ 22.49,
// which prints as 22.5 on each of three sheets.
TEST_F(PlanSheetFit, BmiOfFullWidthHeightAndWeightIsPrinted) {
    StoredPlan plan = samplePlan(1);
    plan.SINCHO = QStringLiteral("１７０");
    plan.TAIJYU1 = QStringLiteral("６５");
    for (PlanSheet sheet : {PlanSheet::Sheet2022, PlanSheet::First2024, PlanSheet::Sheet2026}) {
        // The sheet's enum value is put into the file name, so each sheet writes its own file.
        const QString pdf =
            QDir(m_folder.path()).filePath(QStringLiteral("bmi%1.pdf").arg(static_cast<int>(sheet)));
        QString error;
        ASSERT_TRUE(writePlanSheetPdf(plan, sheet, pdf, &error)) << error.toStdString();
        const QString text = test::withoutBlanks(test::pdfText(pdf));
        // 2024: the measurement line of the goal box; 2022: the BMI box.
        EXPECT_TRUE(text.contains(sheet == PlanSheet::Sheet2022 ? QStringLiteral("（22.5）")
                                                                : QStringLiteral("BMI22.5")))
            << "sheet " << static_cast<int>(sheet) << ": " << text.toStdString();
    }
}

} // namespace
} // namespace tesmarin
