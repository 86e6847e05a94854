// The receipt screens offscreen: import through "レセ電データ選択", the month
// list, the simulation list (sort, filter, marks, red differences, CSV),
// the receipt detail and the longitudinal view, and the graph.

#include "PdfTools.h"
#include "ReceiptTestSupport.h"
#include "core/Clock.h"
#include "core/TextHelpers.h"
#include "db/ClinicStores.h"
#include "db/WorkerDatabases.h"
#include "print/PlanPrintText.h"
#include "print/screens/PreparedPagesPreview.h"
#include "receipts/screens/PatientReceiptsWindow.h"
#include "receipts/screens/ReceiptDetailWindow.h"
#include "receipts/screens/ReceiptMonthsWindow.h"
#include "receipts/screens/SimulationGraphWindow.h"
#include "receipts/screens/SimulationListWindow.h"
#include "receipts/screens/SimulationYearWindow.h"
#include "support/StoreRows.h"
#include "ui/FileDialog.h"
#include "ui/LongWorkRunner.h"
#include "ui/ScreenFit.h"

#include <QAbstractBarSeries>
#include <QAction>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QStackedBarSeries>
#include <QTableWidget>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>

using namespace tesmarin;
using namespace tesmarin::test;

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

QStringList monthLines() {
    return {
        s("IR,1,13,1,1234567,,さくら内科,202407,00"),
        reLine(s("1112"), s("202406"), s("損　一"), s("11")),
        s("HO,06130012,１２,３４５,1,5000,,,"),
        s("SY,2500015,20180401,1,2052,,01,"),
        s("SI,13,1,113000010,,800,1,"),
        s("CO,,1,810000001,自由文"),
        reLine(s("1112"), s("202406"), s("得　二"), s("9")) + s("001"),
        s("HO,06130012,１２,３４５,1,1200,,,"),
        s("SY,8840107,20180401,1,,,01,"),
        s("SI,13,1,113000010,,100,1,"),
        reLine(s("1113"), s("202406"), s("脂　三"), s("30")),
        s("HO,06130012,１２,３４５,1,900,,,"),
        s("SY,8844446,20180401,1,,,01,"),
        s("SI,60,1,160000010,,20,1,"),
        s("GO,3,7100,99"),
    };
}

// On the next preview of prepared pages: its pages, "PDF出力" and "閉じる"
// checked, the PDF written to pdfFile, the preview closed; shown is set when
// it came.
void exportPdfFromNextPreview(const QString& pdfFile, bool& shown) {
    whenModal<PreparedPagesPreview>([pdfFile, &shown](PreparedPagesPreview& preview) {
        shown = true;
        EXPECT_EQ(preview.pageCount(), 1);
        auto* exportPdf = preview.findChild<QAction*>(s("actionPdfExport"));
        auto* close = preview.findChild<QAction*>(s("actionClose"));
        ASSERT_NE(exportPdf, nullptr);
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(exportPdf->text(), s("PDF出力"));
        EXPECT_EQ(close->text(), s("閉じる"));
        FileDialog::setNextAnswer(pdfFile);
        exportPdf->trigger();
        close->trigger();
    });
}

class ReceiptScreens : public ReceiptDatabaseTest {
protected:
    ReceiptScreens() {
        setMessenger(&messages);
        FileDialog::clear();
    }
    ~ReceiptScreens() override {
        setMessenger(nullptr);
        FileDialog::clear();
    }

    void importMonth() {
        FileDialog::setNextAnswer(writeReceiptFile(s("month.UKE"), monthLines()));
        ReceiptMonthsWindow screen(access);
        screen.fillList();
        child<QPushButton>(screen, "btnSelect").click();
        ASSERT_EQ(screen.grid().rowCount(), 1);
        EXPECT_EQ(screen.grid().item(0, 1)->text(), s("令和06年06月 [社]  "));
        EXPECT_EQ(screen.countText(), s("3"));
        // The import ends with its counts.
        EXPECT_EQ(messages.texts(), QStringList{s("レセ電データの取込が終わりました。\n読込: レセプト 3件\n"
                                                  "登録: 対象レセプト 3件、患者 3件\n読み飛ばし: 0行\n"
                                                  "登録できず: 0件")});
        EXPECT_EQ(messages.entries().value(0).icon, MessageIcon::Information);
        messages.clear();
    }

    RecordingMessenger messages;
    FixedClock clock{QDateTime(QDate(2024, 7, 10), QTime(9, 0))};
};

QStringList column(const QTableWidget& grid, int c) {
    QStringList out;
    for (int r = 0; r < grid.rowCount(); ++r)
        out.append(grid.item(r, c)->text());
    return out;
}

} // namespace

TEST_F(ReceiptScreens, ImportListSortFilterAndCsv) {
    importMonth();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(s("\n")).toStdString();

    SimulationListWindow list(access, 3);
    list.prepare(s("202406"));
    EXPECT_EQ(list.windowTitle(), s("生活習慣病管理料置換えシミュレーション2024"));
    QTableWidget& grid = list.grid();
    EXPECT_EQ(column(grid, 2), (QStringList{s("9"), s("11"), s("30")}));
    // 11: 5000 + 720 - 800 = 4920, -800円 in red, co-payment -240円.
    EXPECT_EQ(grid.item(1, 14)->text(), s("-800円"));
    EXPECT_EQ(grid.item(1, 15)->text(), s("-240円"));
    EXPECT_EQ(grid.item(1, 14)->foreground().color(), QColor(Qt::red));
    EXPECT_NE(grid.item(0, 14)->foreground().color(), QColor(Qt::red));
    EXPECT_EQ(child<QLineEdit>(list, "edtTotalReceipts").text(), s("3件"));

    // Chart number descending, then difference ascending.
    grid.horizontalHeader()->sectionClicked(2);
    EXPECT_EQ(column(grid, 2), (QStringList{s("30"), s("11"), s("9")}));
    EXPECT_EQ(grid.horizontalHeaderItem(2)->text(), s("カルテ番号▼"));
    grid.horizontalHeader()->sectionClicked(14);
    EXPECT_EQ(column(grid, 2), (QStringList{s("11"), s("9"), s("30")}));

    // The filter changes rows and counts, not the header totals.
    child<QRadioButton>(list, "rbFilter2").click();
    EXPECT_EQ(column(grid, 2), QStringList{s("9")});
    EXPECT_EQ(child<QLineEdit>(list, "edtTotalReceipts").text(), s("3件"));
    EXPECT_TRUE(child<QLineEdit>(list, "edtTargetCount").text().startsWith(s("1件")));
    child<QRadioButton>(list, "rbFilter0").click();

    auto& selectAll = child<QPushButton>(list, "btnSelectAll");
    selectAll.click();
    EXPECT_EQ(selectAll.text(), s("全て解除"));
    EXPECT_EQ(column(grid, 1), (QStringList{s("*"), s("*"), s("*")}));
    selectAll.click();
    EXPECT_EQ(column(grid, 1), (QStringList{QString(), QString(), QString()}));

    const QString csv = folder.filePath(s("list.csv"));
    FileDialog::setNextAnswer(csv);
    child<QPushButton>(list, "btnCsv").click();
    EXPECT_EQ(messages.texts(), QStringList{s("CSV保存場所を指定します。")});
    EXPECT_EQ(readCp932File(csv).trimmed().split(s("\r\n")).size(), 4);
}

TEST_F(ReceiptScreens, DetailAndLongitudinalViews) {
    importMonth();
    SimulationListWindow list(access, 1);
    list.prepare(s("202406"));
    // The row of chart number 9 (first in chart order), pregnant.
    bool shown = false;
    whenModal<ReceiptDetailWindow>([&](ReceiptDetailWindow& detail) {
        shown = true;
        EXPECT_EQ(detail.windowTitle(), s("レセプト詳細"));
        EXPECT_EQ(detail.conditionText(), s("妊婦"));
        EXPECT_EQ(child<QLineEdit>(detail, "edtPatientNo").text(), s("9"));
        EXPECT_EQ(child<QLineEdit>(detail, "edtClaimedPoints0").text(), s("1200"));
        EXPECT_EQ(detail.diseaseGrid().rowCount(), 1);
        EXPECT_EQ(detail.diseaseGrid().item(0, 5)->text(), s("主"));
        EXPECT_EQ(detail.procedureGrid().rowCount(), 1);
        EXPECT_EQ(detail.procedureGrid().item(0, 11)->text(), s("1")); // category 13 is included
        detail.close();
    });
    list.openReceiptDetail(0);
    EXPECT_TRUE(shown);

    // A comment line shows its text.
    whenModal<ReceiptDetailWindow>([&](ReceiptDetailWindow& detail) {
        EXPECT_EQ(detail.procedureGrid().rowCount(), 2);
        EXPECT_EQ(detail.procedureGrid().item(1, 2)->text(), s("自由文"));
        EXPECT_EQ(detail.conditionText(), QString());
        detail.close();
    });
    list.openReceiptDetail(1);

    // A second month for chart number 11.
    TargetReceiptRecord earlier = list.list().rows().at(1).receipt;
    earlier.SRYNGT = s("202405");
    addTargetReceipt(earlier);
    earlier.SRYNGT = s("202404");
    earlier.KOHI = s("54");
    addTargetReceipt(earlier);
    PatientReceiptsWindow view(access);
    view.prepare(s("11"), 96);
    EXPECT_EQ(view.grid().rowCount(), 3);
    EXPECT_EQ(view.grid().item(0, 2)->text(), s("令和06年06月"));
    EXPECT_EQ(view.grid().item(2, 12)->text(), s("-"));
    // Two receipts without public expense: -240円 each.
    EXPECT_EQ(view.summaryText(), s("損　一［11］    差額合計 (-480円／３か月)"));
    child<QCheckBox>(view, "DataAddOn").setChecked(true);
    EXPECT_EQ(view.grid().item(0, 5)->text(), s("50"));
    EXPECT_EQ(view.summaryText(), s("損　一［11］    差額合計 (-180円／３か月)"));
}

TEST_F(ReceiptScreens, GraphShowsBandsAndPrintsTheChartAsAPicture) {
    importMonth();
    SimulationGraphWindow graph(access);
    graph.resize(1000, 730);
    graph.prepare(s("202406"));
    EXPECT_EQ(graph.boxText("edtTotalReceipts"), s("3件"));
    QStringList bars;
    for (const GraphBar& bar : graph.data().bars)
        bars.append(bar.label + QLatin1Char('=') + QString::number(bar.value));
    // 11: -800 yen; 30: 5,700 - 200 = +5,500 yen; 9: 6,200 - 1,000 = +5,200 yen.
    EXPECT_EQ(bars, (QStringList{s("-1=-1"), s("5,000=2")}));
    EXPECT_EQ(graph.chartView().chart()->series().size(), 1);

    // The page the preview prints: the chart drawn into the page.
    const QString pdf = folder.filePath(s("graph.pdf"));
    {
        QPdfWriter writer(pdf);
        QPainter painter(&writer);
        graph.paintChartPage(painter, painter.viewport());
    }
    EXPECT_GT(QFile(pdf).size(), 1000);
}

TEST_F(ReceiptScreens, YearSummaryShowsMonthsChartAndPrint) {
    // April +5,500 yen, June -800 yen, May not imported.
    for (const auto& [month, ten1, included] :
         {std::tuple{"202404", 620, 70}, std::tuple{"202406", 720, 800}}) {
        ReceiptMonthRecord h;
        h.SRYNGT = s(month);
        h.SNSKBN = s("1");
        h.GKNS = 10;
        h.GTNS = 20000;
        addHeader(h);
        TargetReceiptRecord r;
        r.SRYNGT = s(month);
        r.SNSKBN = s("1");
        r.RECESBT = s("1112");
        r.PATIENT_NO = s("11");
        r.PATIENT_NM = s("損　一");
        r.BKBN = 1;
        r.FTN = 30;
        r.TEN1 = ten1;
        r.TEN2 = 50; // counted only with the add-on
        r.TEN3 = included;
        r.TEN6 = 3000;
        addTargetReceipt(r);
    }
    ReceiptMonthsWindow months(access);
    EXPECT_FALSE(child<QPushButton>(months, "btnYear").isHidden());

    SimulationYearWindow screen(access);
    screen.prepare();
    QTableWidget& grid = screen.grid();
    ASSERT_EQ(grid.rowCount(), 4); // April, May, June, totals
    EXPECT_EQ(column(grid, 0),
              (QStringList{s("令和06年04月"), s("令和06年05月"), s("令和06年06月"), s("合計")}));
    EXPECT_EQ(grid.item(1, 1)->text(), s("取込なし"));
    EXPECT_EQ(grid.item(1, summaryDifferenceColumn)->text(), QString());
    EXPECT_EQ(grid.item(0, summaryDifferenceColumn)->text(), s("5,500"));
    EXPECT_EQ(grid.item(2, summaryDifferenceColumn)->text(), s("-800"));
    EXPECT_EQ(grid.item(2, summaryDifferenceColumn)->foreground().color(), QColor(Qt::red));
    EXPECT_EQ(grid.item(3, summaryDifferenceColumn)->text(), s("4,700"));
    EXPECT_EQ(screen.patientsText(), s("対象患者数（実人数）：1人    3か月以上対象の患者：0人"));
    screen.setMinMonths(2);
    EXPECT_EQ(screen.patientsText(), s("対象患者数（実人数）：1人    2か月以上対象の患者：1人"));

    // One bar per month: blue above zero, red below, none for May.
    const auto* series = qobject_cast<QStackedBarSeries*>(screen.chartView().chart()->series().value(0));
    ASSERT_NE(series, nullptr);
    ASSERT_EQ(series->barSets().size(), 2);
    QBarSet* blue = series->barSets().at(0);
    QBarSet* red = series->barSets().at(1);
    EXPECT_EQ(blue->color(), QColor(Qt::blue));
    EXPECT_EQ(red->color(), QColor(Qt::red));
    EXPECT_EQ((QList<double>{blue->at(0), blue->at(1), blue->at(2)}), (QList<double>{5500, 0, 0}));
    EXPECT_EQ((QList<double>{red->at(0), red->at(1), red->at(2)}), (QList<double>{0, 0, -800}));

    // A filter that leaves no receipt keeps the months imported, with zeros.
    screen.setFilter(3);
    EXPECT_EQ(grid.item(0, 1)->text(), QString());
    EXPECT_EQ(grid.item(0, summaryDifferenceColumn)->text(), s("0"));
    screen.setFilter(0);

    // The month's list opens with the summary's filter and add-on choice.
    SimulationListWindow june(access, 1);
    june.setConditions(2, true);
    june.prepare(s("202406"));
    EXPECT_TRUE(june.list().rows().isEmpty()); // no hypertension receipt
    june.setConditions(1, true);
    ASSERT_EQ(june.list().rows().size(), 1);
    EXPECT_EQ(june.list().rows().first().cells.at(6), s("50")); // TEN2, shown with the add-on only
    EXPECT_TRUE(child<QCheckBox>(june, "DataAddOn").isChecked());
    EXPECT_TRUE(child<QRadioButton>(june, "rbFilter1").isChecked());

    // A missing month does not open a list.
    screen.openSimulationList(1);
    EXPECT_EQ(messages.texts(), QStringList{s("令和06年05月 のレセプトは取り込まれていません")});

    // The print: title, the months and the chart on one page.
    const QString pdf = folder.filePath(s("year.pdf"));
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageOrientation(QPageLayout::Landscape);
        screen.paintPages(printer);
    }
    EXPECT_EQ(pdfInfo(pdf, s("Pages")), s("1"));
    const QString text = withoutBlanks(pdfText(pdf));
    for (const char* expected : {"年間集計", "取込なし1か", "合計", "5,500", "-800", "R06.04", "R06.05"})
        EXPECT_TRUE(text.contains(s(expected))) << expected << "\n" << text.toStdString();
}

TEST_F(ReceiptScreens, AMasterFailureDuringTheImportIsReportedAndTheCursorRestored) {
    FileDialog::setNextAnswer(writeReceiptFile(s("month.UKE"), monthLines()));
    ReceiptMonthsWindow screen(access);
    screen.fillList();
    // The master database is gone before the first disease is looked up
    // (the import opens connections of its own: the file itself goes).
    dataModule.closeMaster();
    const QString masterFile = folder.masterPath();
    ASSERT_TRUE(QFile::rename(masterFile, masterFile + s(".gone")));
    const Qt::CursorShape before = screen.cursor().shape();
    child<QPushButton>(screen, "btnSelect").click();
    ASSERT_TRUE(QFile::rename(masterFile + s(".gone"), masterFile));
    EXPECT_EQ(screen.cursor().shape(), before);
    EXPECT_NE(screen.cursor().shape(), Qt::WaitCursor);
    ASSERT_EQ(messages.texts().size(), 1) << messages.texts().join(s("\n")).toStdString();
    const QString shown = messages.texts().first();
    EXPECT_TRUE(shown.contains(s("0件目のレセプトまで"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(s("マスターデータベースを読めません"))) << shown.toStdString();
    EXPECT_EQ(screen.grid().rowCount(), 0);
    dataModule.openMaster();
}

namespace {
// Clicks the progress panel's "キャンセル" once the running work has read
// `done` units (polled on the window's thread, as a user would see it).
void cancelWhenDone(QTimer& poll, qint64 done) {
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&poll, done] {
        LongWorkRunner* runner = LongWorkRunner::active();
        if (runner == nullptr || runner->control().done() < done)
            return;
        runner->panel()->findChild<QPushButton*>(QStringLiteral("btnLongWorkCancel"))->click();
        poll.stop();
    });
    poll.start();
}
} // namespace

TEST_F(ReceiptScreens, CancelKeepsTheCommittedReceiptsAndSaysHowFarItGot) {
    const QString file = folder.filePath(s("generated.UKE"));
    writeGeneratedMonth(file, 8000);
    ReceiptMonthsWindow screen(access);
    screen.show();
    const QStringList connectionsBefore = QSqlDatabase::connectionNames();
    QTimer poll;
    cancelWhenDone(poll, 2500);
    const ReceiptImportResult result = screen.importReceiptFile(file);

    ASSERT_TRUE(result.cancelled);
    EXPECT_FALSE(result.complete());
    EXPECT_FALSE(result.databaseFailed);
    // Stopped after a committed transaction of 2000 receipts, after the
    // cancel, before the end.
    EXPECT_EQ(result.committedReceipts % 2000, 0) << result.committedReceipts;
    EXPECT_GE(result.committedReceipts, 2000);
    EXPECT_LT(result.committedReceipts, 8000);
    // Exactly the committed receipts are stored: the last one committed is,
    // the next one is not (chart numbers 300000 + receipt index).
    auto chartOf = [](int receipt) { return QString::number(300000 + receipt - 1).rightJustified(8, u'0'); };
    EXPECT_TRUE(hasTargetReceipt(s("202406"), chartOf(result.committedReceipts)));
    EXPECT_FALSE(hasTargetReceipt(s("202406"), chartOf(result.committedReceipts + 1)));
    // 5 lines per receipt after the IR line.
    EXPECT_EQ(result.committedLine, 1 + 5 * qint64(result.committedReceipts));
    // No header: the month is not listed as imported; the count box shows
    // the receipts kept.
    EXPECT_TRUE(headers().isEmpty());
    EXPECT_EQ(screen.countText(), QString::number(result.committedReceipts));
    ASSERT_EQ(messages.entries().size(), 1);
    EXPECT_EQ(messages.entries().first().icon, MessageIcon::Warning);
    EXPECT_TRUE(messages.texts().first().startsWith(
        s("キャンセルしたため、取込を途中で中止しました。\n登録済み: "
          "%1件目のレセプトまで（ファイルの%2行目まで）\n診療月 202406 の集計は登録していないため、"
          "この月は一覧に表示されません。もう一度取り込んでください。")
            .arg(result.committedReceipts)
            .arg(result.committedLine)))
        << messages.texts().first().toStdString();
    // Then its counts: the targets stored are those of the kept receipts.
    EXPECT_TRUE(messages.texts().first().contains(
        s("【取込結果】\n読込: レセプト %1件\n").arg(groupDigits(qint64(result.receipts)))))
        << messages.texts().first().toStdString();
    // The import's own connections are gone with it; the window's buttons
    // work again.
    EXPECT_EQ(QSqlDatabase::connectionNames(), connectionsBefore);
    EXPECT_TRUE(child<QPushButton>(screen, "btnSelect").isEnabled());

    // Imported again to the end, the month is complete and listed.
    messages.clear();
    const ReceiptImportResult again = screen.importReceiptFile(file);
    EXPECT_TRUE(again.complete());
    EXPECT_EQ(again.receipts, 8000);
    EXPECT_EQ(headers().size(), 1);
}

// The import's panel is the long-work panel of every screen: the receipts
// of the file counted first give it a bar, "n / N 件" and the time left.
TEST_F(ReceiptScreens, TheImportPanelShowsABarAgainstTheReceiptsOfTheFile) {
    const QString file = folder.filePath(s("generated.UKE"));
    writeGeneratedMonth(file, 3000);
    ReceiptMonthsWindow screen(access);
    screen.show();
    QTimer poll;
    poll.setInterval(5);
    bool barShown = false;
    QString countLine;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        LongWorkRunner* runner = LongWorkRunner::active();
        if (runner == nullptr || runner->panel() == nullptr || runner->control().done() == 0)
            return;
        runner->panel()->layout()->activate();
        const auto* bar = runner->panel()->findChild<QProgressBar*>(s("barLongWork"));
        barShown = barShown || (bar != nullptr && bar->isVisible() && bar->value() > 0);
        countLine = runner->panel()->findChild<QLabel*>(s("lblLongWorkCount"))->text();
    });
    poll.start();
    const ReceiptImportResult result = screen.importReceiptFile(file);
    poll.stop();
    ASSERT_TRUE(result.complete());
    EXPECT_TRUE(barShown);
    EXPECT_TRUE(countLine.endsWith(s(" / 3000 件"))) << countLine.toStdString();
    ASSERT_EQ(messages.entries().size(), 1);
    EXPECT_TRUE(messages.texts().first().startsWith(
        s("レセ電データの取込が終わりました。\n読込: レセプト 3,000件\n")))
        << messages.texts().first().toStdString();
}

// Another workstation holds a row of a month imported before: the import
// meets it when it replaces the month at its end; the retries say so in the
// work's status line, and a stop during the wait ends it at once, leaving
// the month as it was.
TEST_F(ReceiptScreens, AStopWhileWaitingForAHeldRowEndsTheWaitAndKeepsTheCommittedReceipts) {
    const QString file = folder.filePath(s("held.UKE"));
    writeGeneratedMonth(file, 30);
    TargetReceiptRecord held;
    held.SRYNGT = s("202406");
    held.SNSKBN = s("1");
    held.RECESBT = s("1112");
    held.PATIENT_NO = s("00300014"); // receipt 15
    held.TEN6 = 7;
    ASSERT_TRUE(test::insertTargetReceipt(access.clinic()->receipts, held));
    Connections other;
    other.openClinic();
    Transaction stuck(other.clinic());
    other.clinic().changeUncommitted(s("update \"KNJINF\" set \"TEN6\" = 8 where \"PATIENT_NO\" = :sData1"),
                                     {{s("sData1"), held.PATIENT_NO}});

    QDialog window;
    window.show();
    LongWorkRunner runner(&window, {s("レセ電データ取込")});
    QString statusSeen;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        LongWorkRunner* running = LongWorkRunner::active();
        if (running == nullptr || !running->control().status().startsWith(s("他の端末の処理を待っています")))
            return;
        statusSeen = running->control().status();
        running->requestCancel();
        poll.stop();
    });
    poll.start();
    QElapsedTimer elapsed;
    elapsed.start();
    const ReceiptImportResult result = runner.run([&file](WorkControl&) {
        WorkerDatabases databases;
        ReceiptImporter importer(databases.clinic(), databases.master());
        importer.setBatchSize(10);
        importer.setLockTimeout(1);
        // Waiting through every attempt would take 20 s and more.
        importer.setBatchAttempts(20);
        return importer.importReceiptFile(file);
    });

    EXPECT_EQ(statusSeen, s("他の端末の処理を待っています (2/20)"));
    EXPECT_TRUE(runner.control().status().isEmpty());
    EXPECT_LT(elapsed.elapsed(), 15000);
    ASSERT_TRUE(result.cancelled);
    EXPECT_FALSE(result.databaseFailed);
    EXPECT_EQ(result.committedReceipts, 30);
    EXPECT_EQ(result.targets, 0);
    EXPECT_EQ(
        receiptImportMessage(result),
        s("キャンセルしたため、取込を途中で中止しました。\n患者の登録済み: 30件目のレセプトまで（ファイルの%1"
          "行目まで）\n診療月 202406 のレセプトと集計は、取込前のまま残しています。")
            .arg(result.committedLine));
    EXPECT_EQ(targetReceiptRows(s("202406")).size(), 1);
    EXPECT_EQ(targetReceiptRow(s("202406"), s("00300014")).TEN6, 7);
}

// "印刷" of the list: the marked rows are drawn beside the window and shown
// in the preview of prepared pages, which offers "PDF出力" (proposing the
// list's title and month in the PDF folder; the file has the rows as
// searchable text) and "閉じる".
TEST_F(ReceiptScreens, ListPrintPreviewWritesThePdfAndCloses) {
    importMonth();
    SimulationListWindow list(access, 3);
    list.prepare(s("202406"));
    list.show();
    child<QPushButton>(list, "btnSelectAll").click();
    const QString pdfFile = folder.filePath(s("一覧の控え.pdf"));
    bool shown = false;
    exportPdfFromNextPreview(pdfFile, shown);
    child<QPushButton>(list, "btnPrint").click();
    ASSERT_TRUE(shown);
    // After the import's own file dialog.
    EXPECT_EQ(FileDialog::requestedProposals().last(),
              QDir(planPdfFolder()).filePath(s("生活習慣病管理料置換えシミュレーション令和06年06月.pdf")));
    ASSERT_TRUE(QFile::exists(pdfFile));
    EXPECT_EQ(messages.texts(),
              QStringList{s("PDFファイルを保存しました。\n") + QDir::toNativeSeparators(pdfFile)});
    const QString text = withoutBlanks(pdfText(pdfFile));
    EXPECT_TRUE(text.contains(s("生活習慣病管理料置換えシミュレーション")));
    for (const char* name : {"損一", "得二", "脂三"})
        EXPECT_TRUE(text.contains(s(name))) << name;
}

// Every caption of the list's header is whole in each revision: a column is
// at least as wide as the longest line of its caption ("包括対象（点）" over the
// narrow "医学管理等" column lost its first character).
TEST_F(ReceiptScreens, ListHeaderCaptionsAreWhole) {
    importMonth();
    for (int revision : {1, 2, 3}) {
        SimulationListWindow list(access, revision);
        list.prepare(s("202406"));
        QTableWidget& grid = list.grid();
        const QFontMetrics metrics = grid.horizontalHeader()->fontMetrics();
        bool sawGroupCaption = false;
        for (int column = 0; column < grid.columnCount(); ++column) {
            if (grid.isColumnHidden(column) || grid.horizontalHeaderItem(column) == nullptr)
                continue;
            const QStringList lines = grid.horizontalHeaderItem(column)->text().split(QLatin1Char('\n'));
            sawGroupCaption = sawGroupCaption || lines.contains(s("包括対象（点）"));
            for (const QString& line : lines)
                EXPECT_GT(grid.columnWidth(column), metrics.horizontalAdvance(line))
                    << "revision " << revision << ", column " << column << ": " << line.toStdString();
        }
        EXPECT_TRUE(sawGroupCaption) << "revision " << revision;
    }
}

// Twenty-two bands, from -10,000 to 10,000 yen, one of them with a single
// receipt and one with sixty: every band label is drawn whole (on the screen
// and in the print), and with "値を表示" every bar's value is written in
// black outside the bar's end, the count of 1 included.
TEST_F(ReceiptScreens, GraphLabelsAndValuesAreWholeAtManyBands) {
    ReceiptMonthRecord h;
    h.SRYNGT = s("202406");
    h.SNSKBN = s("1");
    h.GKNS = 200;
    h.GTNS = 500000;
    addHeader(h);
    int chart = 100;
    auto receipt = [&](int ten1, int ten3) {
        TargetReceiptRecord r;
        r.SRYNGT = s("202406");
        r.SNSKBN = s("1");
        r.RECESBT = s("1112");
        r.PATIENT_NO = QString::number(++chart);
        r.PATIENT_NM = s("帯　確認");
        r.BKBN = 1;
        r.TEN1 = ten1;
        r.TEN3 = ten3;
        r.TEN6 = 3000;
        addTargetReceipt(r);
    };
    for (int k = 0; k <= 10; ++k) {
        const int points = 100 * k + 50; // k,500 yen either way
        const int receipts = k == 5 ? 60 : (k == 0 ? 1 : 2);
        for (int i = 0; i < receipts; ++i) {
            receipt(points, 0);
            receipt(0, points);
        }
    }
    SimulationGraphWindow graph(access);
    graph.resize(1000, 730);
    graph.show();
    graph.prepare(s("202406"));
    ASSERT_EQ(graph.data().bars.size(), 22);
    child<QCheckBox>(graph, "cbValues").setChecked(true);
    QCoreApplication::processEvents();
    QChart& chartItem = *graph.chartView().chart();

    QStringList axisTexts;
    QList<QGraphicsSimpleTextItem*> values;
    for (QGraphicsItem* item : graph.chartView().scene()->items()) {
        if (auto* text = dynamic_cast<QGraphicsTextItem*>(item); text != nullptr && text->isVisible())
            axisTexts.append(text->toPlainText());
        if (auto* value = dynamic_cast<QGraphicsSimpleTextItem*>(item);
            value != nullptr && value->isVisible())
            values.append(value);
    }
    for (const GraphBar& bar : graph.data().bars)
        EXPECT_TRUE(axisTexts.contains(bar.label))
            << bar.label.toStdString() << " in " << axisTexts.join(s(" | ")).toStdString();

    auto* series = qobject_cast<QAbstractBarSeries*>(chartItem.series().value(0));
    ASSERT_NE(series, nullptr);
    EXPECT_FALSE(series->isLabelsVisible()); // Qt's own labels sit inside the bars
    const QRectF visible = graph.chartView().sceneRect();
    for (int i = 0; i < graph.data().bars.size(); ++i) {
        const GraphBar& bar = graph.data().bars.at(i);
        const auto found = std::find_if(values.begin(), values.end(), [&](QGraphicsSimpleTextItem* v) {
            return v->text() == QString::number(bar.value) &&
                   std::abs(v->sceneBoundingRect().center().x() -
                            chartItem.mapToPosition(QPointF(i, bar.value), series).x()) < 1;
        });
        ASSERT_NE(found, values.end()) << "no value for band " << bar.label.toStdString();
        const QRectF box = (*found)->sceneBoundingRect();
        const qreal end = chartItem.mapToPosition(QPointF(i, bar.value), series).y();
        if (bar.value > 0)
            EXPECT_LE(box.bottom(), end) << bar.label.toStdString();
        else
            EXPECT_GE(box.top(), end) << bar.label.toStdString();
        EXPECT_TRUE(visible.contains(box)) << bar.label.toStdString();
        EXPECT_EQ((*found)->brush().color(), QColor(Qt::black));
    }

    // The print shows the same labels and values.
    const QString pdf = folder.filePath(s("bands.pdf"));
    {
        QPdfWriter writer(pdf);
        QPainter painter(&writer);
        graph.paintChartPage(painter, painter.viewport());
    }
    const QString printed = pdfRawText(pdf);
    for (const char* label : {"-10,000", "10,000", "-5,000", "60", "-60"})
        EXPECT_TRUE(printed.split(QRegularExpression(s("\\s+"))).contains(s(label))) << label << "\n"
                                                                                     << printed.toStdString();
}

namespace {

constexpr double pointsPerMm = 72.0 / 25.4;

// The print's page: A4 landscape with 10 mm margins.
constexpr double printMarginMm = 10;

// A month's header of payer kind 1.
ReceiptMonthRecord monthHeader(const QString& month, int receipts, int points) {
    ReceiptMonthRecord h;
    h.SRYNGT = month;
    h.SNSKBN = QStringLiteral("1");
    h.GKNS = receipts;
    h.GTNS = points;
    return h;
}

// A diabetes receipt of payer kind 1 with its management fee (TEN1), the
// included fees (TEN3) and the points billed (TEN6).
TargetReceiptRecord targetReceipt(const QString& month, const QString& chartNo, int ten1, int ten3,
                                  int ten6) {
    TargetReceiptRecord r;
    r.SRYNGT = month;
    r.SNSKBN = QStringLiteral("1");
    r.RECESBT = QStringLiteral("1112");
    r.PATIENT_NO = chartNo;
    r.PATIENT_NM = QStringLiteral("損　一");
    r.BKBN = 1;
    r.FTN = 30;
    r.TEN1 = ten1;
    r.TEN3 = ten3;
    r.TEN6 = ten6;
    return r;
}

// The figures of a printed table ("999,999,999", "-90,000,000", "12.34").
bool isFigure(const QString& word) {
    static const QRegularExpression figure(QStringLiteral("^-?[0-9][0-9,]*(\\.[0-9]+)?$"));
    return figure.match(word).hasMatch();
}

} // namespace

// Twelve months of a large clinic: total points of 999,999,999 over the
// year, yen differences beyond that. The year's print keeps every digit of
// every figure inside its cell: each figure's box in the PDF lies within the
// printed column its centre is in (a right-aligned figure too wide for its
// column would reach into the column to its left), the columns fit the page,
// and the totals are printed whole.
TEST_F(ReceiptScreens, YearPrintKeepsEveryFigureWholeInsideItsCell) {
    for (int m = 1; m <= 12; ++m) {
        const QString month = QStringLiteral("2024%1").arg(m, 2, 10, QLatin1Char('0'));
        addHeader(monthHeader(month, 99999, m < 12 ? 83000000 : 999999999 - 11 * 83000000));
        // A gain of 83,333,330 yen a month, a loss of 90,000,000 in March.
        addTargetReceipt(targetReceipt(month, s("11"), m == 3 ? 0 : 8333333, m == 3 ? 9000000 : 0, 80000000));
    }
    SimulationYearWindow screen(access);
    screen.prepare();
    ASSERT_TRUE(screen.setRange(s("202401"), s("202412")));
    child<QCheckBox>(screen, "cbValues").setChecked(true);
    const QStringList totals = screen.summary().totalsCells();
    ASSERT_EQ(totals.at(3), s("999,999,999"));
    ASSERT_EQ(totals.at(summaryDifferenceColumn), s("826,666,630"));

    const QString pdf = folder.filePath(s("year-large.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    screen.paintPages(printer);
    const SummaryPrintColumns table = screen.printColumns();

    double pageWidth = 0;
    for (double width : table.widths)
        pageWidth += width;
    EXPECT_LE(pageWidth, 277.01);
    QList<double> edges{printMarginMm};
    for (double width : table.widths)
        edges.append(edges.last() + width);
    const double tableTop = printMarginMm + table.top + table.headerHeight;
    const double tableBottom = tableTop + 13 * table.rowHeight;

    QStringList printed;
    int figures = 0;
    for (const PdfWord& word : pdfWords(pdf)) {
        const double top = word.box.top() / pointsPerMm;
        if (word.page != 1 || top < tableTop || top > tableBottom || !isFigure(word.text))
            continue;
        printed.append(word.text);
        ++figures;
        const double left = word.box.left() / pointsPerMm;
        const double right = word.box.right() / pointsPerMm;
        const double centre = (left + right) / 2;
        const auto column = std::upper_bound(edges.begin(), edges.end(), centre) - edges.begin() - 1;
        ASSERT_GE(column, 0) << word.text.toStdString();
        ASSERT_LT(column, table.widths.size()) << word.text.toStdString();
        EXPECT_GE(left, edges.at(column) - 0.1) << word.text.toStdString() << " in column " << column;
        EXPECT_LE(right, edges.at(column + 1) + 0.1) << word.text.toStdString() << " in column " << column;
    }
    // Every month's and the totals' figures are there, whole.
    EXPECT_GT(figures, 12 * 10);
    for (const QString& total : totals) {
        if (isFigure(total)) {
            EXPECT_TRUE(printed.contains(total)) << total.toStdString();
        }
    }
    EXPECT_TRUE(printed.contains(s("-90,000,000")));

    // The chart's values below the table: separated, never in exponent form.
    const QString text = pdfRawText(pdf);
    EXPECT_TRUE(text.contains(s("83,333,330"))) << text.toStdString();
    EXPECT_FALSE(text.contains(s("e+"))) << text.toStdString();
}

// "値を表示" on the year's chart: each month's difference with thousands
// separators, in black, outside its bar's end (above a gain, below a loss),
// as the month's graph writes its counts; Qt's own labels (inside the bars,
// in exponent form for millions) are off.
TEST_F(ReceiptScreens, YearChartValuesAreSeparatedAndOutsideTheirBars) {
    for (const auto& [month, ten1, included] :
         {std::tuple{"202404", 956302, 0}, std::tuple{"202405", 0, 80}, std::tuple{"202406", 720, 800}}) {
        addHeader(monthHeader(s(month), 10, 2000000));
        addTargetReceipt(targetReceipt(s(month), s("11"), ten1, included, 3000));
    }
    SimulationYearWindow screen(access);
    screen.resize(1340, 720);
    screen.show();
    screen.prepare();
    child<QCheckBox>(screen, "cbValues").setChecked(true);
    QCoreApplication::processEvents();
    QChart& chart = *screen.chartView().chart();
    // Every label of the yen axis whole (none shortened to "…").
    for (QGraphicsItem* item : screen.chartView().scene()->items()) {
        if (auto* text = dynamic_cast<QGraphicsTextItem*>(item); text != nullptr && text->isVisible()) {
            EXPECT_FALSE(text->toPlainText().contains(s("…")) || text->toPlainText().contains(s("...")))
                << text->toPlainText().toStdString();
        }
    }

    auto* series = qobject_cast<QAbstractBarSeries*>(chart.series().value(0));
    ASSERT_NE(series, nullptr);
    EXPECT_FALSE(series->isLabelsVisible());
    QList<QGraphicsSimpleTextItem*> values;
    for (QGraphicsItem* item : screen.chartView().scene()->items()) {
        if (auto* value = dynamic_cast<QGraphicsSimpleTextItem*>(item);
            value != nullptr && value->isVisible())
            values.append(value);
    }
    // 9,563,020 yen up in April, 800 down in May, 800 down in June.
    const std::pair<QString, double> expected[] = {
        {s("9,563,020"), 9563020}, {s("-800"), -800}, {s("-800"), -800}};
    for (int i = 0; i < 3; ++i) {
        const auto& [text, yen] = expected[i];
        const QPointF end = chart.mapToPosition(QPointF(i, yen), series);
        const auto found = std::find_if(values.begin(), values.end(), [&](QGraphicsSimpleTextItem* v) {
            return v->text() == text && std::abs(v->sceneBoundingRect().center().x() - end.x()) < 1;
        });
        ASSERT_NE(found, values.end()) << text.toStdString();
        const QRectF box = (*found)->sceneBoundingRect();
        if (yen > 0)
            EXPECT_LE(box.bottom(), end.y()) << text.toStdString();
        else
            EXPECT_GE(box.top(), end.y()) << text.toStdString();
        EXPECT_EQ((*found)->brush().color(), QColor(Qt::black));
        EXPECT_TRUE(screen.chartView().sceneRect().contains(box)) << text.toStdString();
    }
    for (QGraphicsSimpleTextItem* value : values)
        EXPECT_FALSE(value->text().contains(s("e+"))) << value->text().toStdString();
}

// "印刷" of the year and "グラフ印刷" of the month's graph show their sheets in
// the preview of prepared pages with "PDF出力" (proposing the sheet's title
// in the PDF folder, not a file in the home folder) and "閉じる"; the graph's
// sheet carries its title, the month and the month's figures.
TEST_F(ReceiptScreens, YearAndGraphPreviewsOfferPdfInThePdfFolderAndClose) {
    importMonth();
    struct Case {
        const char* what;
        std::function<void()> print;
        QString proposed;
        QStringList texts;
    };
    SimulationYearWindow year(access);
    year.prepare();
    SimulationGraphWindow graph(access);
    graph.resize(1000, 730);
    graph.show();
    graph.prepare(s("202406"));
    const Case cases[] = {
        {"year",
         [&] { child<QPushButton>(year, "btnPrint").click(); },
         s("生活習慣病管理料置換えシミュレーション年間集計令和06年06月～令和06年06月.pdf"),
         {s("年間集計"), s("令和06年06月")}},
        {"graph",
         [&] { child<QPushButton>(graph, "btnPrint").click(); },
         s("生活習慣病管理料置換えシミュレーショングラフ令和06年06月.pdf"),
         {s("グラフ"), s("対象年月：令和06年06月"), s("総レセプト件数：3件"), s("対象患者リスト全て")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        const QString pdfFile = folder.filePath(QString::fromUtf8(c.what) + s(".pdf"));
        bool shown = false;
        exportPdfFromNextPreview(pdfFile, shown);
        c.print();
        ASSERT_TRUE(shown);
        EXPECT_EQ(FileDialog::requestedProposals().last(), QDir(planPdfFolder()).filePath(c.proposed));
        ASSERT_TRUE(QFile::exists(pdfFile));
        // A4 across.
        const QStringList size = pdfInfo(pdfFile, s("Page size")).split(QLatin1Char(' '));
        ASSERT_GE(size.size(), 3);
        EXPECT_NEAR(size.at(0).toDouble(), 842, 1);
        EXPECT_NEAR(size.at(2).toDouble(), 595, 1);
        const QString text = withoutBlanks(pdfText(pdfFile));
        for (const QString& expected : c.texts)
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    }
}

// The simulation list on a 1366×768 screen: the window fits without being
// put into a scroll area, its buttons are whole in a bar below the grid, and
// a preview leaves the grid where it was scrolled to and the buttons where
// they were.
TEST_F(ReceiptScreens, ListFitsA1366By768ScreenWithItsButtonsInAFixedBar) {
    importMonth();
    for (int i = 0; i < 80; ++i)
        addTargetReceipt(targetReceipt(s("202406"), QString::number(1000 + i), 720, 100, 3000));
    const QRect screenArea(0, 32, 1366, 736); // a panel of 32 pixels at the top
    for (int revision : {1, 3}) {
        SCOPED_TRACE(revision);
        SimulationListWindow list(access, revision);
        list.prepare(s("202406"));
        list.move(0, 0);
        fitWindowWithin(&list, screenArea);
        EXPECT_EQ(list.findChild<QWidget*>(s("fitScrollArea")), nullptr);
        EXPECT_LE(list.width() + assumedWindowFrame().left() + assumedWindowFrame().right(),
                  screenArea.width());
        EXPECT_LE(list.height() + assumedWindowFrame().top() + assumedWindowFrame().bottom(),
                  screenArea.height());
        list.show();
        QCoreApplication::processEvents();

        auto& bar = child<QWidget>(list, "buttonBar");
        QTableWidget& grid = list.grid();
        EXPECT_GE(bar.mapTo(&list, QPoint(0, 0)).y(), grid.mapTo(&list, QPoint(0, grid.height())).y());
        const QList<QPushButton*> buttons = bar.findChildren<QPushButton*>();
        ASSERT_EQ(buttons.size(), 8);
        for (QPushButton* button : buttons) {
            EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
            EXPECT_TRUE(list.rect().contains(QRect(button->mapTo(&list, QPoint(0, 0)), button->size())))
                << button->text().toStdString();
        }
        EXPECT_EQ(child<QPushButton>(list, "btnClose").text(), s("閉じる"));

        // Scrolled down and right, then a preview: nothing moves.
        grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum() / 2);
        grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
        ASSERT_GT(grid.verticalScrollBar()->value(), 0);
        const int down = grid.verticalScrollBar()->value();
        const int right = grid.horizontalScrollBar()->value();
        auto& print = child<QPushButton>(list, "btnPrint");
        const QPoint printAt = print.mapTo(&list, QPoint(0, 0));
        child<QPushButton>(list, "btnSelectAll").click();
        whenModal<PreparedPagesPreview>([](PreparedPagesPreview& preview) { preview.reject(); });
        print.click();
        QCoreApplication::processEvents();
        EXPECT_EQ(grid.verticalScrollBar()->value(), down);
        EXPECT_EQ(grid.horizontalScrollBar()->value(), right);
        EXPECT_EQ(print.mapTo(&list, QPoint(0, 0)), printAt);
    }
}
