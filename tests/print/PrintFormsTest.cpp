// The print forms of the 2024 and 2026 sheets: PDF file names and folders,
// export failures, direct printing, the printer dialog and the preview.

#include "PdfTools.h"
#include "PrintTestSupport.h"
#include "core/AppSettings.h"
#include "core/Clock.h"
#include "core/Settings.h"
#include "print/SamplePlan.h"
#include "print/screens/PlanSheet2022Print.h"
#include "print/screens/PlanSheet2026Print.h"
#include "print/screens/PlanSheets2024Print.h"
#include "support/TestSupport.h"
#include "ui/FileDialog.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <gtest/gtest.h>

namespace tesmarin {
namespace {

using test::filesIn;
using test::withoutBlanks;

// Each test runs with a temporary folder as the program folder. The clock is fixed, so any date
// the forms read from it is the same on every run. The chart-number settings make the displayed
// number the last three digits of the stored one.
class PrintForms : public ::testing::Test {
protected:
    // m_scope is built from m_folder's path, which works only because m_folder is declared first
    // and members are initialised in declaration order. Swapping the two declarations would hand
    // the scope a folder that does not exist yet.
    PrintForms() : m_scope(m_folder.path()) {
        // The displayed chart number is characters 8-10 of the stored one.
        settings::writeText(settings::param::chartShownFrom, QStringLiteral("8"));
        // Worked example: from the stored number "0000000123", counting from 1, characters 8 to 10
        // are "123", the prefix of every expected file name below.
        settings::writeText(settings::param::chartShownTo, QStringLiteral("10"));
    }
    QString path(const QString& name) const { return QDir(m_folder.path()).filePath(name); }

    test::TempFolder m_folder;
    test::ScopedProgramFolder m_scope;
    FixedClock m_clock{QDateTime(QDate(2024, 4, 1), QTime(10, 0))};
};

// With no PDF folder setting, the 2024 form writes into the program folder and records the job as
// exported but not printed. Once pdfFolder names an existing folder, the 2026 form writes the same
// file name there.
TEST_F(PrintForms, PdfIsNamedAfterTheDisplayedChartNumberNameAndDateInTheProgramFolder) {
    const StoredPlan plan = test::particularsOnly(QStringLiteral("0000000123"));
    PlanSheets2024Print form;
    // Options left out of the designated initialiser keep their defaults; only the destination is
    // chosen here.
    ASSERT_TRUE(form.printFirstSheet(plan, PlanPrintOptions{.destination = PrintDestination::PdfFile}));
    const QString expected = path(QStringLiteral("123_見本　花子_20240401.pdf"));
    EXPECT_EQ(form.lastPdfPath(), expected);
    EXPECT_TRUE(QFileInfo(expected).isFile());
    EXPECT_TRUE(form.lastJob().exported);
    EXPECT_FALSE(form.lastJob().printed);

    PlanSheet2026Print form2026;
    const QString pdfFolder = path(QStringLiteral("PDF"));
    ASSERT_TRUE(QDir().mkpath(pdfFolder));
    settings::writeText(settings::param::pdfFolder, pdfFolder);
    ASSERT_TRUE(form2026.print(
        plan, PlanPrintOptions{.continuationCount = 2, .destination = PrintDestination::PdfFile}));
    EXPECT_EQ(form2026.lastPdfPath(),
              QDir(pdfFolder).filePath(QStringLiteral("123_見本　花子_20240401.pdf")));
    EXPECT_TRUE(QFileInfo(form2026.lastPdfPath()).isFile());
}

TEST_F(PrintForms, APatientNameWithPathCharactersStaysInsideThePdfFolder) {
    const QString pdfFolder = path(QStringLiteral("out/PDF"));
    ASSERT_TRUE(QDir().mkpath(pdfFolder));
    settings::writeText(settings::param::pdfFolder, pdfFolder);
    // The expected names show how the patient name is sanitised: each ".." and each slash or
    // backslash becomes one underscore. For example, "../../../evil" gives six underscores after
    // the separator and before "evil".
    const struct {
        const char* name;
        const char* file;
    } cases[] = {
        {"../花子", "123___花子_20240401.pdf"},
        {"../../../evil", "123_______evil_20240401.pdf"},
        {"a/b\\c", "123_a_b_c_20240401.pdf"},
        {"..", "123___20240401.pdf"},
        {"/", "123___20240401.pdf"},
    };
    for (const auto& c : cases) {
        StoredPlan plan = test::particularsOnly(QStringLiteral("0000000123"));
        plan.PATIENT_NM = QString::fromUtf8(c.name);
        PlanSheets2024Print form;
        ASSERT_TRUE(form.printFirstSheet(plan, PlanPrintOptions{.destination = PrintDestination::PdfFile}))
            << c.name;
        EXPECT_EQ(form.lastPdfPath(), QDir(pdfFolder).filePath(QString::fromUtf8(c.file))) << c.name;
        EXPECT_TRUE(QFileInfo(form.lastPdfPath()).isFile()) << c.name;
        // The file's directory must be the PDF folder itself, not a folder reached through the
        // name.
        EXPECT_EQ(QFileInfo(form.lastPdfPath()).absolutePath(), QFileInfo(pdfFolder).absoluteFilePath());
    }
    // Nothing was written beside or above the PDF folder.
    EXPECT_EQ(filesIn(path(QStringLiteral("out"))), QStringList());
    // The "out" folder holds no files of its own, and the program folder holds only user.ini and
    // its lock file.
    EXPECT_EQ(filesIn(m_folder.path()),
              (QStringList{QStringLiteral("user.ini"), QStringLiteral("user.ini.lock")}));
}

// When pdfFolder names a folder that does not exist, both forms return false. The 2024 form
// records a job that is not ok and not printed and that carries an error text, and neither form
// creates the folder or writes a file.
TEST_F(PrintForms, AFailedExportReturnsFalseAndWritesNothing) {
    settings::writeText(settings::param::pdfFolder, path(QStringLiteral("no such folder")));
    const StoredPlan plan = test::particularsOnly();
    PlanSheets2024Print form;
    EXPECT_FALSE(form.printFirstSheet(plan, PlanPrintOptions{.destination = PrintDestination::PdfFile}));
    EXPECT_FALSE(form.lastJob().ok);
    EXPECT_FALSE(form.lastJob().printed);
    EXPECT_FALSE(form.lastJob().error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("no such folder"))));
    PlanSheet2026Print form2026;
    EXPECT_FALSE(form2026.print(plan, PlanPrintOptions{.destination = PrintDestination::PdfFile}));
    EXPECT_EQ(filesIn(m_folder.path()),
              (QStringList{QStringLiteral("user.ini"), QStringLiteral("user.ini.lock")}));
}

TEST_F(PrintForms, PreviewModeIgnoresThePdfRequest) {
    const StoredPlan plan = samplePlan(2);
    PlanSheets2024Print form;
    int pages = 0;
    bool result = false;
    // The helper runs the print call and, while the preview dialog is open, calls the inspector
    // before closing it. The inspector reads the preview's page count, which must be 1 for a
    // continuation sheet.
    const bool shown = test::closeModalDialogWhile(
        "QPrintPreviewDialog",
        [&] {
            result = form.printContinuationSheet(
                plan, PlanPrintOptions{.continuationCount = 2, .destination = PrintDestination::Preview});
        },
        [&](QWidget* dialog) {
            // If the dialog has no preview widget, pages stays 0 and the page-count check fails.
            if (auto* preview = dialog->findChild<QPrintPreviewWidget*>())
                pages = preview->pageCount();
        });
    EXPECT_TRUE(shown);
    EXPECT_TRUE(result);
    EXPECT_EQ(pages, 1);
    EXPECT_TRUE(form.lastJob().previewed);
    // A preview writes no PDF: lastPdfPath stays empty and no file is added to the folder.
    EXPECT_TRUE(form.lastPdfPath().isEmpty());
    EXPECT_EQ(filesIn(m_folder.path()),
              (QStringList{QStringLiteral("user.ini"), QStringLiteral("user.ini.lock")}));
}

TEST_F(PrintForms, DirectPrintingGoesToThePrinterAndAnUnknownModeDoesNothing) {
    const StoredPlan plan = test::particularsOnly();
    // A printer set to PDF output lets the test read back what was printed. 595 x 842 points is
    // the A4 page size in PDF units.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString printed = path(QStringLiteral("printer-output.pdf"));
    printer.setOutputFileName(printed);

    PlanSheets2024Print form;
    // The form gets this printer through setOutput, so default options, with no destination named,
    // print to it.
    form.setOutput(PrintOutput{&printer, nullptr, {}});
    ASSERT_TRUE(form.printFirstSheet(plan, PlanPrintOptions{}));
    EXPECT_TRUE(form.lastJob().printed);
    EXPECT_EQ(test::pdfInfo(printed, QStringLiteral("Pages")), QStringLiteral("1"));
    EXPECT_TRUE(test::pdfInfo(printed, QStringLiteral("Page size")).startsWith(QLatin1String("595 x 842")));
    // (The printer's own PDF output maps some ideographs to their radicals;
    // this text has none of them.)
    EXPECT_TRUE(withoutBlanks(test::pdfText(printed)).contains(QStringLiteral("検査結果を理解")));

    PlanSheet2026Print other;
    other.setOutput(PrintOutput{&printer, nullptr, {}});
    // The Nowhere destination still returns true, but the job is marked as neither printed,
    // exported nor previewed.
    EXPECT_TRUE(other.print(plan, PlanPrintOptions{.destination = PrintDestination::Nowhere}));
    EXPECT_FALSE(other.lastJob().printed);
    EXPECT_FALSE(other.lastJob().exported);
    EXPECT_FALSE(other.lastJob().previewed);
}

// A sheet printed into a PDF file through a printer (the print dialog's
// "print to file") extracts as it is printed: the title and the patient's
// name, not the radicals the fonts also map to those glyphs ("⽣", "⾒").
TEST_F(PrintForms, APrinterPdfIsSearchableForTheTitleAndThePatient) {
    const StoredPlan plan = test::particularsOnly();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString printed = path(QStringLiteral("printer-output.pdf"));
    printer.setOutputFileName(printed);
    PlanSheets2024Print form;
    form.setOutput(PrintOutput{&printer, nullptr, {}});
    ASSERT_TRUE(form.printFirstSheet(plan, PlanPrintOptions{}));
    ASSERT_TRUE(form.lastJob().printed);
    const QString text = test::pdfRawText(printed);
    EXPECT_TRUE(withoutBlanks(text).contains(QStringLiteral("生活習慣病療養計画書"))) << text.toStdString();
    EXPECT_TRUE(withoutBlanks(text).contains(QStringLiteral("見本花子"))) << text.toStdString();
    // U+2E80 to U+2FDF covers the CJK Radicals Supplement and Kangxi Radicals blocks, so any
    // radical in the raw text fails the test and is printed in hex.
    for (const QChar c : text)
        EXPECT_FALSE(c.unicode() >= 0x2E80 && c.unicode() <= 0x2FDF)
            << "radical U+" << std::hex << int(c.unicode());
}

// The sheets shown only in the preview (the 2022 sheet, and every sheet with
// PARAM/PRINT 2) are exported from it: "PDF出力" proposes the file the editors
// write (the PDF folder, chart number, name and date), and the file holds the
// sheet's text exactly as the program's own export writes it.
TEST_F(PrintForms, ThePreviewExportsTheSheetUnderTheEditorsName) {
    const StoredPlan plan = test::particularsOnly(QStringLiteral("0000000123"));
    const QString pdfFolder = path(QStringLiteral("PDF"));
    ASSERT_TRUE(QDir().mkpath(pdfFolder));
    settings::writeText(settings::param::pdfFolder, pdfFolder);
    const QString proposed = QDir(pdfFolder).filePath(QStringLiteral("123_見本　花子_20240401.pdf"));

    // The 2024 sheet: the editors' own export first, to compare with.
    PlanSheets2024Print direct;
    ASSERT_TRUE(direct.printFirstSheet(plan, PlanPrintOptions{.destination = PrintDestination::PdfFile}));
    ASSERT_EQ(direct.lastPdfPath(), proposed);
    const QString own = path(QStringLiteral("own2024.pdf"));
    // The form's own export is moved aside, which keeps a copy to compare with and frees the
    // proposed name. If it stayed, the later checks on the proposed file would pass even if the
    // preview exported nothing.
    ASSERT_TRUE(QFile::rename(proposed, own));

    test::RecordingMessenger messages;
    // FileDialog keeps its recorded captions, proposals and next answer across calls, so it is
    // cleared before each export and again at the end, leaving later tests a clean state.
    FileDialog::clear();
    FileDialog::setNextAnswer(proposed); // the user keeps the proposed name
    PlanSheets2024Print form;
    bool exported = false;
    EXPECT_TRUE(test::closeModalDialogWhile(
        "QPrintPreviewDialog",
        [&] {
            EXPECT_TRUE(
                form.printFirstSheet(plan, PlanPrintOptions{.destination = PrintDestination::Preview}));
        },
        [&](QWidget* dialog) {
            // exported is set only when the preview has the export action, so the ASSERT that
            // follows catches a preview without it.
            if (auto* action = dialog->findChild<QAction*>(QStringLiteral("actionPdfExport"))) {
                action->trigger();
                exported = true;
            }
        }));
    ASSERT_TRUE(exported);
    EXPECT_EQ(FileDialog::requestedCaptions(), QStringList{QStringLiteral("PDF出力")});
    EXPECT_EQ(FileDialog::requestedProposals(), QStringList{proposed});
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("PDFファイルを保存しました。\n") + proposed});
    // The preview's export must match the form's own export in both the raw text and the extracted
    // text.
    EXPECT_EQ(test::pdfRawText(proposed), test::pdfRawText(own));
    EXPECT_EQ(test::pdfText(proposed), test::pdfText(own));
    EXPECT_TRUE(withoutBlanks(test::pdfText(proposed)).contains(QStringLiteral("見本花子様")));

    // The 2022 sheet, shown only in the preview: a cancelled dialog writes
    // nothing and says nothing.
    messages.clear();
    FileDialog::clear();
    // An empty answer stands for a cancelled file dialog.
    FileDialog::setNextAnswer(QString());
    PlanSheet2022Print form2022;
    EXPECT_TRUE(test::closeModalDialogWhile(
        "QPrintPreviewDialog", [&] { form2022.preview(plan, 1); },
        [&](QWidget* dialog) {
            if (auto* action = dialog->findChild<QAction*>(QStringLiteral("actionPdfExport")))
                action->trigger();
        }));
    EXPECT_EQ(FileDialog::requestedProposals(), QStringList{proposed});
    EXPECT_TRUE(messages.texts().isEmpty());
    // Only the file from the 2024 preview export is in the folder, so the cancelled 2022 export
    // wrote nothing.
    EXPECT_EQ(filesIn(pdfFolder), QStringList{QStringLiteral("123_見本　花子_20240401.pdf")});
    FileDialog::clear();
}

TEST_F(PrintForms, ThePrinterDialogComesFirstAndCancellingPrintsNothing) {
    const StoredPlan plan = test::particularsOnly();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString printed = path(QStringLiteral("dialog-output.pdf"));
    printer.setOutputFileName(printed);
    PlanSheet2026Print form;
    form.setOutput(PrintOutput{&printer, nullptr, {}});
    bool result = false;
    EXPECT_TRUE(test::closeModalDialogWhile(
        "QPrintDialog", [&] { result = form.print(plan, PlanPrintOptions{.choosePrinter = true}); }));
    EXPECT_TRUE(result);
    EXPECT_FALSE(form.lastJob().printed);
    EXPECT_FALSE(QFileInfo::exists(printed));
}

// With stampGrid set, the first sheet keeps StampCaption95 and Shape12 visible and Shape23 hidden,
// and the grid's text reaches the PDF. A continuation sheet printed without stampGrid hides both
// objects and the grid's text.
TEST_F(PrintForms, TheStampGridIsKeptOnlyWhenAsked) {
    const StoredPlan plan = test::particularsOnly();
    PlanSheets2024Print kept;
    ASSERT_TRUE(kept.printFirstSheet(
        plan, PlanPrintOptions{.stampGrid = true, .destination = PrintDestination::PdfFile}));
    EXPECT_TRUE(kept.firstSheet().isVisible(QStringLiteral("StampCaption95")));
    EXPECT_TRUE(kept.firstSheet().isVisible(QStringLiteral("Shape12")));
    EXPECT_FALSE(kept.firstSheet().isVisible(QStringLiteral("Shape23")));
    EXPECT_TRUE(withoutBlanks(test::pdfText(kept.lastPdfPath())).contains(QStringLiteral("嗜好")));

    PlanSheets2024Print hidden;
    ASSERT_TRUE(hidden.printContinuationSheet(
        plan, PlanPrintOptions{.continuationCount = 2, .destination = PrintDestination::PdfFile}));
    EXPECT_FALSE(hidden.continuationSheet().isVisible(QStringLiteral("StampCaption95")));
    EXPECT_FALSE(hidden.continuationSheet().isVisible(QStringLiteral("Shape12")));
    EXPECT_FALSE(withoutBlanks(test::pdfText(hidden.lastPdfPath())).contains(QStringLiteral("嗜好")));
}

TEST_F(PrintForms, BlankSheetsOfTheBatchPrintCarryTheLongEraDate) {
    // "一括印刷" builds the plan with KDATE in long era form and no PDATE.
    StoredPlan plan = test::particularsOnly(QStringLiteral("0000000123"));
    // KDATE is given in its long era form and PDATE is left empty. The entry-date fields then stay
    // blank, and KDATE goes into the file name as it is.
    plan.KDATE = QStringLiteral("令和06年04月01日");
    plan.PDATE.clear();
    PlanSheets2024Print form;
    ASSERT_TRUE(form.printFirstSheet(
        plan, PlanPrintOptions{.stampGrid = true, .destination = PrintDestination::PdfFile}));
    EXPECT_EQ(form.firstSheet().text(QStringLiteral("EntryDateEra")), QString());
    EXPECT_EQ(form.firstSheet().text(QStringLiteral("EntryDateYear")), QString());
    EXPECT_EQ(form.lastPdfPath(), path(QStringLiteral("123_見本　花子_令和06年04月01日.pdf")));
}

// The same form object prints two jobs. The first uses samplePlan(1) with goalTextSize 3 and ticks
// DietBox. The second, with particulars only and stampGrid set, must clear that tick, show the
// stamp caption and put AchievementGoal back at 15 px, so nothing from the first job carries over.
TEST_F(PrintForms, EachJobStartsFromTheUntouchedTemplate) {
    StoredPlan plan = samplePlan(1);
    PlanSheets2024Print form;
    ASSERT_TRUE(form.printFirstSheet(
        plan, PlanPrintOptions{.destination = PrintDestination::PdfFile, .goalTextSize = 3}));
    EXPECT_TRUE(form.firstSheet().isChecked(QStringLiteral("DietBox")));
    ASSERT_TRUE(
        form.printFirstSheet(test::particularsOnly(),
                             PlanPrintOptions{.stampGrid = true, .destination = PrintDestination::PdfFile}));
    EXPECT_FALSE(form.firstSheet().isChecked(QStringLiteral("DietBox")));
    EXPECT_TRUE(form.firstSheet().isVisible(QStringLiteral("StampCaption95")));
    EXPECT_DOUBLE_EQ(form.firstSheet().object(QStringLiteral("AchievementGoal")).fontSizePx, 15);
}

TEST(PrintDestinationTest, ThePrintModeAndThePdfBoxChooseWhereAJobGoes) {
    const struct {
        int printMode;
        bool pdf;
        PrintDestination destination;
    } cases[] = {
        {kPrintDirect, false, PrintDestination::Printer},
        {kPrintDirect, true, PrintDestination::PdfFile},
        {kPrintPreview, false, PrintDestination::Preview},
        {kPrintPreview, true, PrintDestination::Preview},
        {0, false, PrintDestination::Nowhere},
        {3, true, PrintDestination::Nowhere},
    };
    // In direct mode the PDF box chooses between the printer and a PDF file, while preview mode
    // ignores the box. Modes 0 and 3, which are neither kPrintDirect nor kPrintPreview, give
    // Nowhere whatever the box says.
    for (const auto& c : cases)
        EXPECT_EQ(printDestination(c.printMode, c.pdf), c.destination) << c.printMode << " pdf " << c.pdf;
}

} // namespace
} // namespace tesmarin
