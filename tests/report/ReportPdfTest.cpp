// PDF files and printers: what the engine writes, checked with the poppler
// tools on the written files.

#include "PdfTools.h"
#include "core/Clock.h"
#include "report/PdfTextMap.h"
#include "report/Report.h"
#include "report/ReportFonts.h"
#include "report/screens/ReportOutput.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPrinter>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace tesmarin {
namespace {

using test::pdfFonts;
using test::pdfInfo;
using test::pdfText;
using test::TempFolder;

// Title, author and creator for the written files; the tests read the creator and the title back
// through pdfinfo and the XMP metadata.
PdfSettings settings() {
    PdfSettings result;
    result.title = QStringLiteral("見本の帳票");
    result.author = QStringLiteral("療養計画");
    result.creator = QStringLiteral("療養計画");
    return result;
}

// A one-page sheet: a bold title, a text set in a gothic face, an empty Value box for each test to
// fill, and a check box.
Report sampleSheet() {
    return Report::fromJson(R"({"name": "sample", "page": {"size": "A4"}, "objects": [
        {"name": "Title", "rect": [0, 0, 100, 8], "text": "生活習慣病　療養計画書", "size": 19, "bold": true},
        {"name": "Gothic", "rect": [0, 10, 100, 6], "text": "患者一覧", "font": "ＭＳ Ｐゴシック"},
        {"name": "Value", "rect": [0, 20, 100, 6]},
        {"name": "Box", "kind": "check", "rect": [0, 30, 3.5, 3.5]}]})",
                            QStringLiteral("sample"));
}

// A list template whose page header holds the date and time fields and whose footer holds the page
// number and page count. The detail band takes two dataset columns, and %1 chooses the
// orientation.
QString listJson(const char* orientation) {
    return QStringLiteral(R"({"name": "list", "page": {"size": "A4", "orientation": "%1"}, "bands": [
        {"band": "pageHeader", "height": 10, "objects": [{"name": "Head", "rect": [0, 0, 100, 8], "text": "一覧 [DATE] [TIME]"}]},
        {"band": "detail", "height": 7, "objects": [{"name": "LINE1", "rect": [0, 0, 60, 7], "field": "LINE1"},
                                                     {"name": "LINE2", "rect": [60, 0, 60, 7], "field": "LINE2"}]},
        {"band": "pageFooter", "height": 8, "objects": [{"name": "Page", "rect": [0, 0, 190, 8], "text": "[PAGE#]/[TOTALPAGES#]", "align": "center"}]}]})")
        .arg(QLatin1String(orientation));
}

// Rows are numbered from 1 with two digits, such as 行07 and 患者7. The padding keeps one label from
// being part of another: 行3 would also be found inside 行37, while 行03 is not.
ReportDataset numberedRows(int count, const QString& label = QStringLiteral("行")) {
    ReportDataset rows;
    rows.columns = {QStringLiteral("LINE1"), QStringLiteral("LINE2")};
    for (int i = 1; i <= count; ++i)
        rows.rows.append(
            {label + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("患者%1").arg(i)});
    return rows;
}

TEST(ReportPdf, WritesTheFilledTextsWithEmbeddedIpaexFontsOnA4) {
    TempFolder folder;
    Report report = sampleSheet();
    report.setText(QStringLiteral("Value"), QStringLiteral("現在:身長 170 cm"));
    report.setChecked(QStringLiteral("Box"), true);
    const QString file = folder.filePath(QStringLiteral("sheet.pdf"));
    QString error;
    ASSERT_TRUE(exportReportPdf(report, file, settings(), &error)) << error.toStdString();

    const QString text = pdfText(file);
    // The title holds a full-width space, which the extracted text may give in another form, so
    // blanks are removed before matching.
    EXPECT_TRUE(test::withoutBlanks(text).contains(QStringLiteral("生活習慣病療養計画書")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("現在:身長 170 cm"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("患者一覧")));

    // pdffonts gives one line per font; the sheet uses two faces, the default one and the gothic
    // one, and both must be IPAex.
    const QStringList fonts = pdfFonts(file);
    ASSERT_EQ(fonts.size(), 2) << fonts.join(QLatin1Char('\n')).toStdString();
    for (const QString& line : fonts) {
        EXPECT_TRUE(line.startsWith(QLatin1String("IPAex"))) << line.toStdString();
        // Columns: name, type, encoding, emb, sub, uni, object ID.
        const QStringList columns = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        ASSERT_GE(columns.size(), 7);
        EXPECT_EQ(columns.at(columns.size() - 5), QStringLiteral("yes"))
            << "not embedded: " << line.toStdString();
    }
    EXPECT_EQ(pdfInfo(file, QStringLiteral("Pages")), QStringLiteral("1"));
    // 595 x 842 points is A4 upright.
    EXPECT_TRUE(pdfInfo(file, QStringLiteral("Page size")).startsWith(QLatin1String("595 x 842")));
    EXPECT_EQ(pdfInfo(file, QStringLiteral("Creator")), QStringLiteral("療養計画"));
    EXPECT_EQ(pdfInfo(file, QStringLiteral("Title")), QStringLiteral("見本の帳票"));
    // The creator must also appear in the XMP metadata, not only in the document information read
    // by pdfinfo.
    const QString xmp = test::pdfMetadata(file);
    EXPECT_TRUE(xmp.contains(QStringLiteral("<dc:creator><rdf:Seq><rdf:li>療養計画</rdf:li>")))
        << xmp.toStdString();
    EXPECT_TRUE(xmp.contains(QStringLiteral("<xmp:CreatorTool>療養計画</xmp:CreatorTool>")));
}

// A character no font of the machine has is drawn as "〓", never as
// nothing; the characters the fonts hold stay as they are, a decomposed
// "が" composed.
TEST(ReportPdf, CharactersNoFontHasAreDrawnAsTheSubstitute) {
    TempFolder folder;
    Report report = sampleSheet();
    // The text holds a character outside the basic plane, a full-width space, a か followed by a
    // combining sound mark, and 髙.
    report.setText(QStringLiteral("Value"), QStringLiteral("𠮷田　か\u3099んばる髙"));
    const QString file = folder.filePath(QStringLiteral("sheet.pdf"));
    QString error;
    ASSERT_TRUE(exportReportPdf(report, file, settings(), &error)) << error.toStdString();
    const QString text = pdfText(file);
    // What is expected depends on whether the mincho face in use holds U+20BB7, which differs from
    // machine to machine.
    if (QFontMetricsF(QFont(reportFontFamilies().mincho)).inFontUcs4(0x20BB7)) {
        // A font with 𠮷 is installed: the glyph is drawn.
        EXPECT_TRUE(text.contains(QStringLiteral("𠮷田"))) << text.toStdString();
    } else {
        EXPECT_TRUE(text.contains(QStringLiteral("〓田"))) << text.toStdString();
    }
    // The combining mark written after か must read as the single composed character.
    EXPECT_TRUE(test::withoutBlanks(text).contains(QStringLiteral("がんばる髙"))) << text.toStdString();
    // The substitute mark must come from an IPAex face too, so no other font may appear in the
    // file.
    for (const QString& line : pdfFonts(file))
        EXPECT_TRUE(line.startsWith(QLatin1String("IPAex"))) << line.toStdString();
}

TEST(ReportPdf, ListRowsRunOntoFurtherPagesWithPageNumbers) {
    TempFolder folder;
    // With the clock fixed, the header's date and time fields print as 2024/04/15 09:05 and the
    // seconds are left out.
    FixedClock clock(QDateTime(QDate(2024, 4, 15), QTime(9, 5, 3)));
    Report report = Report::fromJson(listJson("portrait").toUtf8(), QStringLiteral("list"));
    report.setDataset(numberedRows(60));
    // 277 mm less 18 mm of header and footer: 37 rows of 7 mm per page.
    ASSERT_EQ(report.rowsPerPage(), 37);
    const QString file = folder.filePath(QStringLiteral("list.pdf"));
    ASSERT_TRUE(exportReportPdf(report, file, settings()));

    // 60 rows at 37 a page fill one page and put the last 23 rows on a second page.
    EXPECT_EQ(pdfInfo(file, QStringLiteral("Pages")), QStringLiteral("2"));
    const QString first = pdfText(file, 1);
    const QString second = pdfText(file, 2);
    EXPECT_TRUE(first.contains(QStringLiteral("一覧 2024/04/15 09:05")));
    EXPECT_TRUE(second.contains(QStringLiteral("一覧 2024/04/15 09:05")))
        << "the header repeats on every page";
    EXPECT_TRUE(first.contains(QStringLiteral("行01")));
    EXPECT_TRUE(first.contains(QStringLiteral("行37")));
    // The first page stops after its 37th row.
    EXPECT_FALSE(first.contains(QStringLiteral("行38")));
    EXPECT_TRUE(second.contains(QStringLiteral("行38")));
    EXPECT_TRUE(second.contains(QStringLiteral("行60")));
    EXPECT_TRUE(second.contains(QStringLiteral("患者60")));
    // The page count is known on the first page already, so the footer there reads 1/2.
    EXPECT_TRUE(first.contains(QStringLiteral("1/2")));
    EXPECT_TRUE(second.contains(QStringLiteral("2/2")));
    // Rows keep the dataset's order.
    EXPECT_LT(first.indexOf(QStringLiteral("行09")), first.indexOf(QStringLiteral("行10")));
}

TEST(ReportPdf, ALandscapeListIsWrittenOnLandscapeA4) {
    TempFolder folder;
    Report report = Report::fromJson(listJson("landscape").toUtf8(), QStringLiteral("list"));
    report.setDataset(numberedRows(3));
    const QString file = folder.filePath(QStringLiteral("landscape.pdf"));
    ASSERT_TRUE(exportReportPdf(report, file, settings()));
    // 842 x 595 points is A4 turned on its side.
    EXPECT_TRUE(pdfInfo(file, QStringLiteral("Page size")).startsWith(QLatin1String("842 x 595")))
        << pdfInfo(file, QStringLiteral("Page size")).toStdString();
    EXPECT_EQ(pdfInfo(file, QStringLiteral("Pages")), QStringLiteral("1"));
}

TEST(ReportPdf, SeveralReportsGoIntoOneFileEachOnItsOwnPaper) {
    TempFolder folder;
    Report sheet = sampleSheet();
    sheet.setText(QStringLiteral("Value"), QStringLiteral("一枚目"));
    Report landscape = Report::fromJson(listJson("landscape").toUtf8(), QStringLiteral("list"));
    // 190 mm less 18 mm of bands leaves 172 mm, 24 rows of 7 mm, so 30 rows take two pages.
    landscape.setDataset(numberedRows(30)); // two landscape pages
    Report second = sampleSheet();
    second.setText(QStringLiteral("Value"), QStringLiteral("最後"));
    const QString file = folder.filePath(QStringLiteral("batch.pdf"));
    ASSERT_TRUE(exportReportsPdf({&sheet, &landscape, &second}, file, settings()));
    // One sheet, two list pages and one sheet make four pages.
    EXPECT_EQ(pdfInfo(file, QStringLiteral("Pages")), QStringLiteral("4"));
    // With a first and last page given, pdfinfo writes one size line for each page, so each page's
    // paper can be checked.
    const QString sizes =
        test::runTool(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                                  QStringLiteral("-l"), QStringLiteral("4"), file})
            .out;
    EXPECT_TRUE(sizes.contains(QRegularExpression(QStringLiteral("Page +1 size: +595 x 842"))));
    EXPECT_TRUE(sizes.contains(QRegularExpression(QStringLiteral("Page +2 size: +842 x 595"))));
    EXPECT_TRUE(sizes.contains(QRegularExpression(QStringLiteral("Page +3 size: +842 x 595"))));
    EXPECT_TRUE(sizes.contains(QRegularExpression(QStringLiteral("Page +4 size: +595 x 842"))))
        << sizes.toStdString();
    EXPECT_TRUE(pdfText(file, 1).contains(QStringLiteral("一枚目")));
    EXPECT_TRUE(pdfText(file, 3).contains(QStringLiteral("行30")));
    EXPECT_TRUE(pdfText(file, 4).contains(QStringLiteral("最後")));
    QString error;
    // An empty list of reports fails and must not create the file.
    EXPECT_FALSE(exportReportsPdf({}, folder.filePath(QStringLiteral("none.pdf")), settings(), &error));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("none.pdf"))));
}

TEST(ReportPdf, AnEmptyListStillPrintsItsHeaderPage) {
    TempFolder folder;
    Report report = Report::fromJson(listJson("portrait").toUtf8(), QStringLiteral("list"));
    const QString file = folder.filePath(QStringLiteral("empty.pdf"));
    ASSERT_TRUE(exportReportPdf(report, file, settings()));
    EXPECT_EQ(pdfInfo(file, QStringLiteral("Pages")), QStringLiteral("1"));
    EXPECT_TRUE(pdfText(file).contains(QStringLiteral("1/1")));
}

TEST(ReportPdf, AFailedExportReturnsFalseAndLeavesNoFile) {
    TempFolder folder;
    QFile plain(folder.filePath(QStringLiteral("plain.txt")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("x");
    plain.close();
    QDir().mkpath(folder.filePath(QStringLiteral("taken.pdf")));

    const struct {
        const char* what;
        QString path;
    } cases[] = {
        {"missing folder", folder.filePath(QStringLiteral("missing/sheet.pdf"))},
        {"folder under a file", folder.filePath(QStringLiteral("plain.txt/sheet.pdf"))},
        {"a folder of that name", folder.filePath(QStringLiteral("taken.pdf"))},
        {"empty name", QString()},
    };
    // The folder listing is taken before the failing exports, so that any file or partial output
    // they leave behind shows up in the comparison.
    const QStringList before =
        QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const auto& c : cases) {
        QString error;
        // Every failure must both return false and explain itself in the error text.
        EXPECT_FALSE(exportReportPdf(sampleSheet(), c.path, settings(), &error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
    }
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    // The export must not create a missing folder on the way to the file.
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("missing"))));
    // A folder that stands where the file would go is left as it was.
    EXPECT_TRUE(QFileInfo(folder.filePath(QStringLiteral("taken.pdf"))).isDir());
}

TEST(ReportPdf, ExportReplacesAnEarlierFileOfTheSameName) {
    TempFolder folder;
    const QString file = folder.filePath(QStringLiteral("sheet.pdf"));
    Report report = sampleSheet();
    report.setText(QStringLiteral("Value"), QStringLiteral("一回目"));
    ASSERT_TRUE(exportReportPdf(report, file, settings()));
    report.setText(QStringLiteral("Value"), QStringLiteral("二回目"));
    ASSERT_TRUE(exportReportPdf(report, file, settings()));
    const QString text = pdfText(file);
    EXPECT_TRUE(text.contains(QStringLiteral("二回目")));
    EXPECT_FALSE(text.contains(QStringLiteral("一回目")));
    // The second export leaves only the one file, with no temporary or backup copy beside it.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("sheet.pdf")});
}

TEST(ReportPrinter, PrintsEveryPageOnThePrinterWithTheReportsPaper) {
    TempFolder folder;
    Report report = Report::fromJson(listJson("landscape").toUtf8(), QStringLiteral("list"));
    // The printer's own PDF output keeps the radicals in its text map: labels
    // without ideographs that have a radical twin.
    report.setDataset(numberedRows(40, QStringLiteral("No."))); // 190 mm less 18: 24 rows a page
    // The printer writes its pages to a PDF file, so the same poppler tools can check what it
    // printed.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString file = folder.filePath(QStringLiteral("printed.pdf"));
    printer.setOutputFileName(file);
    // 40 rows at 24 a page give two pages, and the last row falls on the second.
    ASSERT_TRUE(printReport(report, printer));
    EXPECT_EQ(pdfInfo(file, QStringLiteral("Pages")), QStringLiteral("2"));
    EXPECT_TRUE(pdfInfo(file, QStringLiteral("Page size")).startsWith(QLatin1String("842 x 595")));
    EXPECT_TRUE(pdfText(file, 2).contains(QStringLiteral("No.40")));
    EXPECT_FALSE(pdfText(file, 1).contains(QStringLiteral("No.40")));
}

TEST(PdfTextMap, MapsRadicalsToTheirIdeographsInDestinationsOnly) {
    // A small file with one map: a range, a range with an array of destinations, and one single
    // entry, followed by the same hex code outside the map.
    QByteArray pdf("%PDF\n/CMapName /Adobe-Identity-UCS def\nbegincmap\n2 beginbfrange\n"
                   "<2F63> <2F63> <2F63>\n<0001> <0002> [<2F63> <0041>]\nendbfrange\n"
                   "1 beginbfchar\n<2F00> <2F00>\nendbfchar\nendcmap\n<2F63> outside\n");
    const qsizetype size = pdf.size();
    // Three destinations are changed: the range's, the first one in the array and the single
    // entry's. The source codes keep their values.
    EXPECT_EQ(fixRadicalsInToUnicodeMaps(pdf), 3);
    // Each four-digit code is replaced by another four-digit code, so the file keeps its length.
    EXPECT_EQ(pdf.size(), size) << "no offset of the file may move";
    EXPECT_TRUE(pdf.contains("<2F63> <2F63> <751F>")) << pdf.constData(); // 生
    EXPECT_TRUE(pdf.contains("[<751F> <0041>]"));
    EXPECT_TRUE(pdf.contains("<2F00> <4E00>")); // 一
    // The copy of the code after endcmap lies outside the map and must stay as it is.
    EXPECT_TRUE(pdf.contains("<2F63> outside")) << "text outside the map stays";
}

TEST(ReportDataset, ReadsEveryRowOfAQueryInItsOrder) {
    TempFolder folder;
    {
        // A named connection keeps the test away from the default connection of the process.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dataset-test"));
        db.setDatabaseName(folder.filePath(QStringLiteral("rep.db")));
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(QStringLiteral("create table REP (LINE1 text, LINE2 text)")));
        // The rows are inserted out of order, so rows kept in query order cannot be mistaken for
        // sorted ones.
        for (const char* value : {"三", "一", "二"}) {
            ASSERT_TRUE(query.prepare(QStringLiteral("insert into REP values (:a, NULL)")));
            query.bindValue(QStringLiteral(":a"), QString::fromUtf8(value));
            ASSERT_TRUE(query.exec());
        }
        ASSERT_TRUE(query.exec(QStringLiteral("select * from REP")));
        const ReportDataset rows = ReportDataset::fromQuery(query);
        EXPECT_EQ(rows.columns, (QStringList{QStringLiteral("LINE1"), QStringLiteral("LINE2")}));
        ASSERT_EQ(rows.rows.size(), 3);
        EXPECT_EQ(rows.value(0, QStringLiteral("LINE1")), QStringLiteral("三"));
        EXPECT_EQ(rows.value(2, QStringLiteral("LINE1")), QStringLiteral("二"));
        // A NULL column reads as an empty string.
        EXPECT_EQ(rows.value(1, QStringLiteral("LINE2")), QString());
        db.close();
    }
    // The connection is removed only after the block ends, when the database object and the query
    // that use it are gone.
    QSqlDatabase::removeDatabase(QStringLiteral("dataset-test"));
}

} // namespace
} // namespace tesmarin
