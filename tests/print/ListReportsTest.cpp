// The list reports: the patient list (several pages)
// and the simulation result list with its header.

#include "PdfTools.h"
#include "PrintTestSupport.h"
#include "core/AppSettings.h"
#include "core/Clock.h"
#include "core/Settings.h"
#include "db/Installation.h"
#include "print/ListReportRows.h"
#include "print/screens/PlanSheet2022Print.h"
#include "print/screens/PlanSheets2024Print.h"
#include "report/screens/ReportOutput.h"
#include "support/TestSupport.h"
#include "ui/FileDialog.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <gtest/gtest.h>

namespace tesmarin {
namespace {

using test::withoutBlanks;

// A program folder of a new installation.
class ListReports : public ::testing::Test {
protected:
    // Each test runs in a fresh temporary program folder made current through ScopedProgramFolder,
    // with the installation run in it. m_folder is declared first, so it exists when m_scope is
    // built from its path.
    ListReports() : m_scope(m_folder.path()) {
        const InstallationReport report = installProgramFolder();
        EXPECT_TRUE(report.ok()) << report.error.toStdString();
    }

    test::TempFolder m_folder;
    test::ScopedProgramFolder m_scope;
    // The tests expect this clock's date and minute, 2024/04/15 and 09:05, on the printed pages.
    FixedClock m_clock{QDateTime(QDate(2024, 4, 15), QTime(9, 5, 3))};
};

// Declared ahead so the ListReportRows test can use it before its definition below.
QList<QStringList> simulationRows(int count);

// Row i holds five texts: chart number 1000 + i, a name with i padded to two digits after a
// full-width space, a fixed birth date, 男 for odd i and 女 for even i, and one disease.
QList<QStringList> patientRows(int count) {
    QList<QStringList> rows;
    for (int i = 1; i <= count; ++i) {
        rows.append({QString::number(1000 + i), QStringLiteral("患者　%1").arg(i, 2, 10, QLatin1Char('0')),
                     QStringLiteral("S33.06.15"), i % 2 ? QStringLiteral("男") : QStringLiteral("女"),
                     QStringLiteral("糖尿病")});
    }
    return rows;
}

TEST_F(ListReports, SixtyPatientsRunToTwoPages) {
    PlanSheets2024Print form;
    // 60 rows at 36 per page give two pages: rows 1 to 36 on the first, 37 to 60 on the second.
    ASSERT_TRUE(form.printPatientList(listReportRows(patientRows(60)), PrintDestination::PdfFile));
    // The PDF goes into the program folder under the list's fixed file name.
    const QString file = QDir(m_folder.path()).filePath(QStringLiteral("患者リスト.pdf"));
    EXPECT_EQ(form.lastPdfPath(), file);
    ASSERT_TRUE(QFileInfo(file).isFile());
    EXPECT_EQ(test::pdfInfo(file, QStringLiteral("Pages")), QStringLiteral("2"));
    // 595 x 842 points is A4 portrait.
    EXPECT_TRUE(test::pdfInfo(file, QStringLiteral("Page size")).startsWith(QLatin1String("595 x 842")));
    EXPECT_EQ(form.patientList().rowsPerPage(), 36);

    const QString first = withoutBlanks(test::pdfText(file, 1));
    const QString second = withoutBlanks(test::pdfText(file, 2));
    for (const QString& page : {first, second}) {
        EXPECT_TRUE(page.contains(QStringLiteral("患者一覧")));
        EXPECT_TRUE(page.contains(QStringLiteral("2024/04/15")));
        EXPECT_TRUE(page.contains(QStringLiteral("09:05")));
        // The title, the clock's date and time and the column titles repeat on each page.
        EXPECT_TRUE(page.contains(QStringLiteral("カルテ番号患者氏名生年月日性別生活習慣病")));
    }
    EXPECT_TRUE(first.contains(QStringLiteral("1001患者01S33.06.15男糖尿病")));
    EXPECT_TRUE(first.contains(QStringLiteral("1036患者36")));
    EXPECT_FALSE(first.contains(QStringLiteral("1037患者37")));
    EXPECT_TRUE(second.contains(QStringLiteral("1037患者37S33.06.15男糖尿病")));
    EXPECT_TRUE(second.contains(QStringLiteral("1060患者60S33.06.15女糖尿病")));
    // Each page's text ends with its page number.
    EXPECT_TRUE(first.endsWith(QLatin1String("1")));
    EXPECT_TRUE(second.endsWith(QLatin1String("2")));
}

TEST(ListReportRows, HoldFifteenTextsPerLineInOrder) {
    // Short lines and null texts give empty texts; the columns are the
    // templates' field names.
    const ReportDataset rows = listReportRows(
        {{QStringLiteral("1001"), QString(), QStringLiteral("S33.06.15")}, simulationRows(1).first()});
    // Every row is padded to 15 columns named LINE1 to LINE15: the three-text row gets 12 empty
    // texts, the 14-text simulation row one.
    ASSERT_EQ(rows.columns.size(), 15);
    EXPECT_EQ(rows.columns.first(), QStringLiteral("LINE1"));
    EXPECT_EQ(rows.columns.last(), QStringLiteral("LINE15"));
    ASSERT_EQ(rows.rows.size(), 2);
    EXPECT_EQ(rows.rows.at(0), (QStringList{QStringLiteral("1001"), QString(), QStringLiteral("S33.06.15")} +
                                QStringList(12, QString())));
    // A null input text comes out as an empty, non-null one.
    EXPECT_FALSE(rows.rows.at(0).at(1).isNull());
    EXPECT_EQ(rows.rows.at(1), simulationRows(1).first() + QStringList{QString()});
    // The column LINE14 is found as line14, so value matches names regardless of case; in a
    // simulation row it holds the last text, 430.
    EXPECT_EQ(rows.value(1, QStringLiteral("line14")), QStringLiteral("430"));
    // No input rows give a dataset without rows.
    EXPECT_TRUE(listReportRows({}).rows.isEmpty());
}

TEST_F(ListReports, ThePatientListPreviewShowsEveryPage) {
    PlanSheets2024Print form;
    int pages = 0;
    // The preview is a modal dialog; the second lambda reads its page count while it is open.
    EXPECT_TRUE(test::closeModalDialogWhile(
        "QPrintPreviewDialog",
        [&] {
            EXPECT_TRUE(form.printPatientList(listReportRows(patientRows(40)), PrintDestination::Preview));
        },
        [&](QWidget* dialog) { pages = dialog->findChild<QPrintPreviewWidget*>()->pageCount(); }));
    // 40 rows at 36 per page give two pages.
    EXPECT_EQ(pages, 2);
    // A preview writes no PDF file.
    EXPECT_FALSE(QFileInfo::exists(QDir(m_folder.path()).filePath(QStringLiteral("患者リスト.pdf"))));
}

TEST(SimulationTotals, AreWrittenInTheListsForm) {
    ReportTotalRow first{QStringLiteral("1234567"), QStringLiteral("12.5"), QStringLiteral("1234"),
                         QStringLiteral("5678"), QStringLiteral("1200")};
    // The layout is the amount with 円, then in parentheses the signed percentage, ＝ and the two
    // counts joined by ／, then the count with 件; true adds thousands separators to the numbers.
    EXPECT_EQ(simulationTotalText(first, false),
              QStringLiteral("1234567円    （   +12.5％ ＝  1234／5678）  (1200件)"));
    EXPECT_EQ(simulationTotalText(first, true),
              QStringLiteral("1,234,567円    （   +12.5％ ＝  1,234／5,678）  (1,200件)"));
    ReportTotalRow negative{QStringLiteral("-1234"), QStringLiteral("0"), QStringLiteral(""),
                            QStringLiteral("999"), QStringLiteral("abc")};
    // Texts pass through as given: the negative amount keeps its sign with separators, 0 still
    // gets "+", the empty count stays empty and the non-number "abc" is kept.
    EXPECT_EQ(simulationTotalText(negative, true),
              QStringLiteral("-1,234円    （   +0％ ＝  ／999）  (abc件)"));
}

// Each row holds 14 texts, one short of the 15 columns listReportRows fills.
QList<QStringList> simulationRows(int count) {
    QList<QStringList> rows;
    for (int i = 1; i <= count; ++i) {
        rows.append({QString::number(2000 + i), QStringLiteral("受診　者%1").arg(i),
                     QStringLiteral("54136015"), QStringLiteral("3割"), QStringLiteral("糖尿病"),
                     QStringLiteral("333"), QStringLiteral("10"), QStringLiteral("225"), QStringLiteral("0"),
                     QStringLiteral("120"), QStringLiteral("1,480"), QStringLiteral("1,623"),
                     QStringLiteral("1,430"), QStringLiteral("430")});
    }
    return rows;
}

TEST_F(ListReports, SimulationListFillsItsHeaderAndRowsOnLandscapePages) {
    // Seven header texts, expected below in the objects M1 to M6 and M9 in that order.
    const QStringList header = {QStringLiteral("令和06年04月"),
                                QStringLiteral("1,200件"),
                                QStringLiteral("1,180件"),
                                QStringLiteral("300件"),
                                QStringLiteral("290件"),
                                QStringLiteral("250件"),
                                QStringLiteral("※ 2割負担の患者を含む")};
    // Two total rows, expected in M7 and M8 in the list's total form.
    const QList<ReportTotalRow> totals = {
        {QStringLiteral("123456"), QStringLiteral("3.5"), QStringLiteral("100"), QStringLiteral("200"),
         QStringLiteral("250")},
        {QStringLiteral("1234567"), QStringLiteral("4.5"), QStringLiteral("1234"), QStringLiteral("5678"),
         QStringLiteral("1200")}};
    PlanSheet2022Print form;
    int pages = 0;
    EXPECT_TRUE(test::closeModalDialogWhile(
        "QPrintPreviewDialog",
        [&] { EXPECT_TRUE(form.previewSimulationList(listReportRows(simulationRows(25)), header, totals)); },
        [&](QWidget* dialog) { pages = dialog->findChild<QPrintPreviewWidget*>()->pageCount(); }));
    const Report& list = form.simulationList();
    // The preview shows as many pages as the report counts.
    EXPECT_EQ(pages, list.pageCount());
    const struct {
        const char* object;
        QString text;
    } expected[] = {{"M1", header.at(0)},
                    {"M2", header.at(1)},
                    {"M3", header.at(2)},
                    {"M4", header.at(3)},
                    {"M5", header.at(4)},
                    {"M6", header.at(5)},
                    {"M9", header.at(6)},
                    {"M7", QStringLiteral("123456円    （   +3.5％ ＝  100／200）  (250件)")},
                    {"M8", QStringLiteral("1,234,567円    （   +4.5％ ＝  1,234／5,678）  (1,200件)")}};
    for (const auto& e : expected)
        EXPECT_EQ(list.text(QLatin1String(e.object)), e.text) << e.object;
    ASSERT_EQ(list.dataset().rows.size(), 25);

    const QString file = QDir(m_folder.path()).filePath(QStringLiteral("simulation.pdf"));
    ASSERT_TRUE(exportReportPdf(list, file, PdfSettings{}));
    // 842 x 595 is A4 landscape; the 25 rows fill two pages.
    EXPECT_TRUE(test::pdfInfo(file, QStringLiteral("Page size")).startsWith(QLatin1String("842 x 595")));
    EXPECT_EQ(test::pdfInfo(file, QStringLiteral("Pages")), QStringLiteral("2"));
    const QString first = withoutBlanks(test::pdfText(file, 1));
    EXPECT_TRUE(first.contains(QStringLiteral("生活習慣病管理料置換えシミュレーション")));
    EXPECT_TRUE(first.contains(QStringLiteral("対象年月：令和06年04月")));
    // With blanks removed the total reads "1,234,567円（+4.5％＝1,234／5,678）(1,200件)".
    EXPECT_TRUE(first.contains(QStringLiteral("1,234,567円（+4.5％＝1,234／5,678）(1,200件)")))
        << first.toStdString();
    // The first row's 14 texts run together once blanks are removed.
    EXPECT_TRUE(first.contains(QStringLiteral("2001受診者1541360153割糖尿病3331022501201,4801,6231,430430")));
    EXPECT_TRUE(withoutBlanks(test::pdfText(file, 2)).contains(QStringLiteral("2025受診者25")));
    // Every font listed must be IPAexGothic and carry a "yes" in its listing.
    for (const QString& font : test::pdfFonts(file))
        EXPECT_TRUE(font.startsWith(QLatin1String("IPAexGothic")) && font.contains(QLatin1String(" yes ")))
            << font.toStdString();
}

// Characters of the Kangxi and CJK radical blocks in a text (none belongs in
// what the program prints).
QString radicalsIn(const QString& text) {
    // The range 0x2E80 to 0x2FDF spans both radical blocks; matching characters are collected in
    // their order.
    QString found;
    for (const QChar c : text) {
        if (c.unicode() >= 0x2E80 && c.unicode() <= 0x2FDF)
            found.append(c);
    }
    return found;
}

// The list's preview offers "PDF出力" with the name of the list's CSV file in
// the program's PDF folder; the file holds the text of the list as the
// program's own export writes it. Printed from the preview into a PDF file
// (the print dialog's "print to file"), the text is the printed one too:
// "生活習慣病", not its radical "⽣".
TEST_F(ListReports, SimulationListPreviewExportsAndPrintsSearchablePdf) {
    // Only the month and one count are given; the other header texts are null.
    const QStringList header = {QStringLiteral("令和06年04月"),
                                QStringLiteral("3件"),
                                QString(),
                                QString(),
                                QString(),
                                QString(),
                                QString()};
    // Two empty total rows.
    const QList<ReportTotalRow> totals = {{}, {}};
    const QString pdfFolder = QDir(m_folder.path()).filePath(QStringLiteral("PDF"));
    ASSERT_TRUE(QDir().mkpath(pdfFolder));
    // The export proposes its file name inside this folder.
    settings::writeText(settings::param::pdfFolder, pdfFolder);
    test::RecordingMessenger messages;
    // FileDialog keeps its answer and the proposals it saw across tests, so it is cleared before
    // use and at the end.
    FileDialog::clear();
    const QString chosen = QDir(m_folder.path()).filePath(QStringLiteral("chosen"));
    // The answer has no extension; the export adds ".pdf" to it.
    FileDialog::setNextAnswer(chosen);

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString printed = QDir(m_folder.path()).filePath(QStringLiteral("printed.pdf"));
    printer.setOutputFileName(printed);
    PlanSheet2022Print form;
    // The form prints through this printer, so the preview's print writes printed.pdf.
    form.setOutput(PrintOutput{&printer, nullptr, {}});
    bool exportOffered = false;
    EXPECT_TRUE(test::closeModalDialogWhile(
        "QPrintPreviewDialog",
        [&] { EXPECT_TRUE(form.previewSimulationList(listReportRows(simulationRows(3)), header, totals)); },
        [&](QWidget* dialog) {
            // The action is looked up by object name; the check also needs its caption PDF出力.
            auto* exportPdf = dialog->findChild<QAction*>(QStringLiteral("actionPdfExport"));
            exportOffered = exportPdf != nullptr && exportPdf->text() == QStringLiteral("PDF出力");
            if (exportPdf != nullptr)
                exportPdf->trigger();
            // What the preview's print does once the printer dialog chose a file.
            dialog->findChild<QPrintPreviewWidget*>()->print();
            auto* close = dialog->findChild<QAction*>(QStringLiteral("actionClose"));
            EXPECT_TRUE(close != nullptr && close->text() == QStringLiteral("閉じる"));
        }));
    ASSERT_TRUE(exportOffered);
    // The save dialog is offered one name in the PDF folder: the list title followed by the target
    // month.
    EXPECT_EQ(FileDialog::requestedProposals(),
              QStringList{QDir(pdfFolder).filePath(
                  QStringLiteral("生活習慣病管理料置換えシミュレーション令和06年04月.pdf"))});
    const QString written = chosen + QStringLiteral(".pdf");
    // One message reports the path of the saved file.
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("PDFファイルを保存しました。\n") + written});

    const QString own = QDir(m_folder.path()).filePath(QStringLiteral("own.pdf"));
    ASSERT_TRUE(exportReportPdf(form.simulationList(), own, PdfSettings{}));
    // The export from the preview must write the same text as exportReportPdf with default
    // settings.
    EXPECT_EQ(test::pdfRawText(written), test::pdfRawText(own));
    for (const QString& file : {written, printed}) {
        SCOPED_TRACE(file.toStdString());
        const QString text = withoutBlanks(test::pdfText(file));
        EXPECT_TRUE(text.contains(QStringLiteral("生活習慣病管理料置換えシミュレーション")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("受診者"))) << text.toStdString();
        // Neither file may contain characters of the radical blocks.
        EXPECT_EQ(radicalsIn(text), QString());
    }
    // Leaves FileDialog empty for later tests.
    FileDialog::clear();
}

} // namespace
} // namespace tesmarin
