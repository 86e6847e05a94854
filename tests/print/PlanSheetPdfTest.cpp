// The sheets printed to PDF from plan records stored in and read back from
// a real clinic database; the filled texts checked with pdftotext.

#include "DbTestSupport.h"
#include "PdfTools.h"
#include "PrintTestSupport.h"
#include "core/AppSettings.h"
#include "core/Clock.h"
#include "core/Settings.h"
#include "db/ClinicStores.h"
#include "db/Connections.h"
#include "print/PlanPdf.h"
#include "print/PlanSheets.h"
#include "print/screens/PlanSheet2022Print.h"
#include "print/screens/PlanSheet2026Print.h"
#include "print/screens/PlanSheets2024Print.h"
#include "report/screens/ReportOutput.h"
#include "support/StoreRows.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace tesmarin {
namespace {

using test::withoutBlanks;

// A plan stored in the clinic database and read back as the editors do
// before printing.
class StoredPlanPrint : public ::testing::Test {
protected:
    // Removing any row with the same key first lets the insert succeed when a case reuses a key.
    // Only PATIENT_NO and KDATE are put into the lookup record, so the returned plan holds what
    // the store read back, not the values that were passed in.
    StoredPlan storeAndReadBack(StoredPlan plan) {
        ClinicStores access(m_dataModule);
        EXPECT_TRUE(access.plans.remove(plan));
        EXPECT_TRUE(test::insertPlan(access.plans, plan));
        StoredPlan read;
        read.PATIENT_NO = plan.PATIENT_NO;
        read.KDATE = plan.KDATE;
        EXPECT_TRUE(access.plans.find(read));
        return read;
    }

    // Prints through the print form of the sheet into a PDF; returns the
    // text of the file without blanks.
    QString printedText(const StoredPlan& plan, PlanSheet sheet, int count, QString* file = nullptr) {
        // ok and path are set in every branch. The checks after the branches therefore hold for
        // all four sheets.
        bool ok = false;
        QString path;
        // Both 2024 sheets are printed by one form with the same options and differ only in the
        // method called.
        if (sheet == PlanSheet::First2024 || sheet == PlanSheet::Continuation2024) {
            PlanSheets2024Print form;
            ok = sheet == PlanSheet::First2024
                     ? form.printFirstSheet(plan, PlanPrintOptions{.continuationCount = count,
                                                                   .destination = PrintDestination::PdfFile})
                     : form.printContinuationSheet(
                           plan, PlanPrintOptions{.continuationCount = count,
                                                  .destination = PrintDestination::PdfFile});
            path = form.lastPdfPath();
        } else if (sheet == PlanSheet::Sheet2026) {
            PlanSheet2026Print form;
            ok = form.print(
                plan, PlanPrintOptions{.continuationCount = count, .destination = PrintDestination::PdfFile});
            path = form.lastPdfPath();
        } else {
            // The 2022 sheet is only previewed by its form; its filled page
            // is exported here the way the preview's export would.
            PlanSheet2022Print form;
            const bool previewed =
                test::closeModalDialogWhile("QPrintPreviewDialog", [&] { form.preview(plan, count); });
            EXPECT_TRUE(previewed);
            path = m_folder.filePath(QStringLiteral("plan2022.pdf"));
            ok = exportReportPdf(form.sheet(), path, PdfSettings{});
        }
        EXPECT_TRUE(ok);
        EXPECT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
        // The caller may ask for the path, for checks on the file itself rather than on its text.
        if (file != nullptr)
            *file = path;
        return withoutBlanks(test::pdfText(path));
    }

    // Declared before m_dataModule, so the folder exists before the connections are built.
    test::InstalledFolder m_folder;
    Connections m_dataModule;
    FixedClock m_clock{QDateTime(QDate(2024, 4, 1), QTime(10, 0))};
};

// On the first 2024 sheet the measurement line is put in front of the achievement text in a single
// box. BMI 65 / 1.70² ≈ 22.49 prints as 22.5, and once blanks are stripped the PDF text runs
// straight into the goal.
TEST_F(StoredPlanPrint, MeasurementTextRunsDirectlyIntoTheAchievementText) {
    StoredPlan plan = test::particularsOnly();
    plan.SINCHO = QStringLiteral("170");
    plan.TAIJYU1 = QStringLiteral("65");
    plan.TASSEI = QStringLiteral("半年で体重を減らす");
    const StoredPlan stored = storeAndReadBack(plan);

    PlanSheets2024Print form;
    ASSERT_TRUE(form.printFirstSheet(stored, PlanPrintOptions{.destination = PrintDestination::PdfFile}));
    // The box text keeps its blanks; only the PDF text below is compared without them.
    EXPECT_EQ(form.firstSheet().text(QStringLiteral("AchievementGoal")),
              QStringLiteral("現在:身長 170 cm  体重 65 kg  BMI 22.5  半年で体重を減らす"));
    const QString text = withoutBlanks(test::pdfText(form.lastPdfPath()));
    EXPECT_TRUE(text.contains(QStringLiteral("現在:身長170cm体重65kgBMI22.5半年で体重を減らす")))
        << text.toStdString();
}

// A value that needs a partner is printed only with it. Without height there is no BMI, and one
// pressure value alone prints no pressure. When nothing is left to print, the "現在:" prefix is left
// out.
TEST_F(StoredPlanPrint, MeasurementsNeedTheirPartners) {
    const struct {
        const char* what;
        const char* height;
        const char* weight;
        const char* systolic;
        const char* diastolic;
        const char* present;
        const char* absent;
    } cases[] = {
        {"no height: no BMI", "", "65", "130", "80", "現在:体重65kg血圧130/80mmHg", "BMI"},
        {"systolic alone: no pressure", "170", "65", "130", "", "現在:身長170cm体重65kgBMI22.5目標",
         "血圧130"},
        {"diastolic alone: no pressure", "", "", "", "80", "", "現在:"},
    };
    for (const auto& c : cases) {
        StoredPlan plan = test::particularsOnly();
        plan.SINCHO = QString::fromUtf8(c.height);
        plan.TAIJYU1 = QString::fromUtf8(c.weight);
        plan.SYUSYUKU1 = QString::fromUtf8(c.systolic);
        plan.KAKUCHO1 = QString::fromUtf8(c.diastolic);
        plan.TASSEI = QStringLiteral("目標");
        const QString text = printedText(storeAndReadBack(plan), PlanSheet::First2024, 1);
        // An empty present string means the case only checks what must be absent.
        if (*c.present) {
            EXPECT_TRUE(text.contains(QString::fromUtf8(c.present))) << c.what << "\n" << text.toStdString();
        }
        EXPECT_FALSE(text.contains(QString::fromUtf8(c.absent))) << c.what;
    }
}

// Nine prints: three sheets, each with three cases. The date heading is filled only when PDATE is
// set and KDATE is a real date; the 99999999 KDATE prints the heading with its date fields empty.
TEST_F(StoredPlanPrint, EntryDateIsBlankForABlankPrintedDateAndForTheWorkingCopy) {
    const struct {
        const char* what;
        const char* kdate;
        const char* pdate;
        const char* heading;
    } cases[] = {
        {"dated", "20240401", "20240401", "（記入日：令和06年04月01日）"},
        {"blank PDATE", "20240401", "", "（記入日：年月日）"},
        {"working copy", "99999999", "20240401", "（記入日：年月日）"},
    };
    for (PlanSheet sheet : {PlanSheet::First2024, PlanSheet::Continuation2024, PlanSheet::Sheet2026}) {
        for (const auto& c : cases) {
            StoredPlan plan = test::particularsOnly();
            // The first two cases share a KDATE, so storeAndReadBack must replace the earlier row.
            plan.KDATE = QString::fromUtf8(c.kdate);
            plan.PDATE = QString::fromUtf8(c.pdate);
            const QString text = printedText(storeAndReadBack(plan), sheet, 2);
            EXPECT_TRUE(text.contains(QString::fromUtf8(c.heading))) << c.what << "\n"
                                                                     << text.left(200).toStdString();
        }
    }
}

// The setting is written again before each print so that every sheet is tested with the example
// both shown and hidden. Once hidden, the typed text still follows the caption's opening bracket.
TEST_F(StoredPlanPrint, ActivityExampleIsPrintedUnlessTheSettingLeavesItOut) {
    StoredPlan plan = test::particularsOnly();
    plan.CB43 = 1;
    plan.UNDO2_ZOKA_NAIYO = QStringLiteral("買い物は歩いて");
    const StoredPlan stored = storeAndReadBack(plan);
    for (PlanSheet sheet : {PlanSheet::First2024, PlanSheet::Continuation2024, PlanSheet::Sheet2026}) {
        settings::writeText(settings::param::hideStepsExample, QStringLiteral("0"));
        EXPECT_TRUE(printedText(stored, sheet, 2).contains(QStringLiteral("例：１日１万歩・買い物は歩いて")));
        settings::writeText(settings::param::hideStepsExample, QStringLiteral("1"));
        const QString text = printedText(stored, sheet, 2);
        EXPECT_FALSE(text.contains(QStringLiteral("例：１日１万歩・")));
        EXPECT_TRUE(text.contains(QStringLiteral("日常生活の活動量増加（買い物は歩いて")));
    }
    // The 2022 sheet always prints the example (it is part of its caption).
    settings::writeText(settings::param::hideStepsExample, QStringLiteral("1"));
    EXPECT_TRUE(printedText(stored, PlanSheet::Sheet2022, 1).contains(QStringLiteral("例：１日１万歩・")));
}

// With UNDO1_KND and UNDO1_TIME at 1, the default kind and time are printed. At 0 neither appears,
// and a text typed into UNDO1_KND_NAIYO2 takes the kind's place on the 2026 sheet.
TEST_F(StoredPlanPrint, WalkingIsPrintedAsTheDefaultKindOnlyWhenChosen) {
    StoredPlan plan = test::particularsOnly();
    plan.CB42 = 1;
    plan.UNDO1_KND = 1;
    plan.UNDO1_TIME = 1;
    QString text = printedText(storeAndReadBack(plan), PlanSheet::First2024, 1);
    EXPECT_TRUE(text.contains(QStringLiteral("種類（ウォーキング"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("時間（３０分以上")));

    plan.UNDO1_KND = 0;
    plan.UNDO1_TIME = 0;
    text = printedText(storeAndReadBack(plan), PlanSheet::First2024, 1);
    EXPECT_FALSE(text.contains(QStringLiteral("ウォーキング")));
    EXPECT_FALSE(text.contains(QStringLiteral("３０分以上")));

    plan.UNDO1_KND_NAIYO2 = QStringLiteral("水中歩行");
    // UNDO1_KND is still 0 from the step above, so the kind printed comes only from the typed
    // text.
    text = printedText(storeAndReadBack(plan), PlanSheet::Sheet2026, 1);
    EXPECT_TRUE(text.contains(QStringLiteral("種類（水中歩行")));
}

// Continuation sheets print weight, BMI and pressure without height, though BMI 22.5 still comes
// from the stored height of 170. The line runs into JYOKYO, while TASSEI is printed apart from it.
TEST_F(StoredPlanPrint, ContinuationSheetsPutTheMeasurementsIntoTheAchievementState) {
    StoredPlan plan = test::particularsOnly();
    plan.SINCHO = QStringLiteral("170");
    plan.TAIJYU1 = QStringLiteral("65");
    plan.SYUSYUKU1 = QStringLiteral("128");
    plan.KAKUCHO1 = QStringLiteral("78");
    plan.JYOKYO = QStringLiteral("順調に減量");
    plan.TASSEI = QStringLiteral("体重６０kg");
    plan.COUNT = 2;
    const StoredPlan stored = storeAndReadBack(plan);
    for (PlanSheet sheet : {PlanSheet::Continuation2024, PlanSheet::Sheet2026}) {
        const QString text = printedText(stored, sheet, 2);
        EXPECT_TRUE(text.contains(QStringLiteral("現在:体重65kgBMI22.5血圧128/78mmHg順調に減量")))
            << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("身長170")));
        EXPECT_TRUE(text.contains(QStringLiteral("体重６０kg")));
    }
}

// The count of 3 prints as the full-width (３). The expected names lack the ideographic space that
// the stored values contain.
TEST_F(StoredPlanPrint, The2022SheetPrintsItsOwnItems) {
    StoredPlan plan = test::particularsOnly();
    plan.SINCHO = QStringLiteral("170");
    plan.TAIJYU1 = QStringLiteral("65");
    plan.TANTO_NM = QStringLiteral("栄養　士子");
    plan.MONDAITEN = QStringLiteral("夜勤がある");
    plan.DR_NM2 = QStringLiteral("医師　一郎");
    const QString text = printedText(storeAndReadBack(plan), PlanSheet::Sheet2022, 3);
    EXPECT_TRUE(text.contains(QStringLiteral("継続用")));
    EXPECT_TRUE(text.contains(QStringLiteral("（３）回目")));
    EXPECT_TRUE(text.contains(QStringLiteral("（22.5）"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("栄養士子")));
    EXPECT_TRUE(text.contains(QStringLiteral("夜勤がある")));
    EXPECT_TRUE(text.contains(QStringLiteral("医師一郎")));
    EXPECT_TRUE(text.contains(QStringLiteral("見本花子様")));
}

// One page of 595 x 842 points, which is A4. Each font listed must carry the IPAexMincho name and
// a " yes " column in the font listing; an empty listing fails the test.
TEST_F(StoredPlanPrint, EverySheetIsA4WithEmbeddedFonts) {
    const StoredPlan stored = storeAndReadBack(test::particularsOnly());
    for (PlanSheet sheet :
         {PlanSheet::First2024, PlanSheet::Continuation2024, PlanSheet::Sheet2026, PlanSheet::Sheet2022}) {
        QString file;
        printedText(stored, sheet, 1, &file);
        EXPECT_EQ(test::pdfInfo(file, QStringLiteral("Pages")), QStringLiteral("1"));
        EXPECT_TRUE(test::pdfInfo(file, QStringLiteral("Page size")).startsWith(QLatin1String("595 x 842")));
        const QStringList fonts = test::pdfFonts(file);
        ASSERT_FALSE(fonts.isEmpty());
        for (const QString& font : fonts) {
            EXPECT_TRUE(font.startsWith(QLatin1String("IPAexMincho"))) << font.toStdString();
            EXPECT_TRUE(font.contains(QLatin1String(" yes "))) << font.toStdString();
        }
    }
}

} // namespace
} // namespace tesmarin
