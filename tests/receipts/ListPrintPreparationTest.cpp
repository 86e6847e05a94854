// The preparation behind "印刷" of the simulation list, as it runs beside the
// window: the report table refilled with the printed lines, the list filled
// and its pages drawn; a stop between pages shows nothing; a table that
// refuses the lines gives the list screen's message and keeps what it held.

#include "receipts/screens/ListPrintPreparation.h"

#include "DbTestSupport.h"
#include "core/AppSettings.h"
#include "core/Settings.h"
#include "core/WorkControl.h"
#include "db/SqlConnection.h"
#include "print/ReportDatabase.h"
#include "report/Report.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

using namespace tesmarin;
using namespace tesmarin::test;

namespace {

QList<QStringList> printedLines(int count) {
    QList<QStringList> lines;
    for (int i = 0; i < count; ++i)
        lines.append({QString::number(3001 + i), QStringLiteral("受診　者%1").arg(i + 1), QString(),
                      QStringLiteral("3割"), QStringLiteral("高血圧症"), QStringLiteral("333"),
                      QStringLiteral("10"), QStringLiteral("225"), QStringLiteral("0"), QStringLiteral("120"),
                      QStringLiteral("1,480"), QStringLiteral("1,623"), QStringLiteral("1,430円"),
                      QStringLiteral("430円")});
    return lines;
}

const QStringList titles = {QStringLiteral("令和06年04月"),
                            QStringLiteral("1,200件"),
                            QStringLiteral("1,180件"),
                            QStringLiteral("300件"),
                            QStringLiteral("290件"),
                            QStringLiteral("250件"),
                            QStringLiteral("対象患者リスト　全て   外来データ提供加算あり")};

int storedRows(const QString& reportFile) {
    std::unique_ptr<SqlConnection> reader = openReportDatabase(reportFile);
    ReportDataset rows;
    if (!reader || !readReportTable(*reader, rows, nullptr))
        return -1;
    return int(rows.rows.size());
}

} // namespace

TEST(ListPrintPreparation, OnAWorkerThreadRefillsFillsAndDrawsEveryPage) {
    InstalledFolder folder;
    const QString reportFile = settings::readText(settings::param::reportDatabase).trimmed();
    WorkControl control;
    PreparedListPrint prepared;
    QThread* worker = QThread::create([&] {
        WorkControlScope scope(&control);
        prepared = prepareSimulationListPrint(reportFile, printedLines(45), titles, {}, 600);
    });
    worker->start();
    ASSERT_TRUE(worker->wait(60000));
    delete worker;
    EXPECT_TRUE(prepared.refillError.isEmpty()) << prepared.refillError.toStdString();
    EXPECT_FALSE(prepared.cancelled);
    EXPECT_EQ(prepared.report.text(QStringLiteral("M1")), titles.at(0));
    ASSERT_EQ(prepared.report.dataset().rows.size(), 45);
    EXPECT_EQ(prepared.report.dataset().rows.at(44).value(0), QStringLiteral("3045"));
    EXPECT_TRUE(prepared.pages.complete);
    EXPECT_EQ(prepared.pages.pages.size(), prepared.report.pageCount());
    EXPECT_GE(prepared.pages.pages.size(), 2);
    EXPECT_EQ(prepared.pages.resolution, 600);
    EXPECT_EQ(control.done(), prepared.report.pageCount());
    EXPECT_EQ(storedRows(reportFile), 45);
}

TEST(ListPrintPreparation, StopBeforeThePagesShowsNothing) {
    InstalledFolder folder;
    const QString reportFile = settings::readText(settings::param::reportDatabase).trimmed();
    WorkControl control;
    WorkControlScope scope(&control);
    control.requestCancel();
    const PreparedListPrint prepared =
        prepareSimulationListPrint(reportFile, printedLines(45), titles, {}, 300);
    EXPECT_TRUE(prepared.cancelled);
    EXPECT_TRUE(prepared.refillError.isEmpty());
    EXPECT_TRUE(prepared.pages.pages.isEmpty());
}

TEST(ListPrintPreparation, RefusedRefillGivesTheListScreensMessageAndKeepsTheTable) {
    InstalledFolder folder;
    const QString reportFile = settings::readText(settings::param::reportDatabase).trimmed();
    ASSERT_FALSE(
        prepareSimulationListPrint(reportFile, printedLines(3), titles, {}, 300).pages.pages.isEmpty());
    {
        // The report table refuses a line of a certain name.
        SqlConnection writer(QStringLiteral("QSQLITE"), QStringLiteral("test"));
        ASSERT_TRUE(writer.open(reportFile, QString(), QString(), QString()));
        ASSERT_TRUE(
            writer.change(QStringLiteral("create trigger refuse before insert on REP when new.LINE1 = 'NG' "
                                         "begin select raise(abort, 'refused'); end")));
        writer.close();
    }
    QList<QStringList> lines = printedLines(2);
    lines.append({QStringLiteral("NG")});
    const PreparedListPrint prepared = prepareSimulationListPrint(reportFile, lines, titles, {}, 300);
    EXPECT_TRUE(prepared.refillError.contains(QStringLiteral("refused")))
        << prepared.refillError.toStdString();
    EXPECT_TRUE(prepared.pages.pages.isEmpty());
    EXPECT_EQ(storedRows(reportFile), 3);
    EXPECT_EQ(listRefillFailedMessage(prepared.refillError),
              QStringLiteral("印刷する一覧を作成できませんでした。\n理由: ") + prepared.refillError);

    // No report database: nothing is created and the reason is given.
    QFile::remove(reportFile);
    const PreparedListPrint missing = prepareSimulationListPrint(reportFile, lines, titles, {}, 300);
    EXPECT_FALSE(missing.refillError.isEmpty());
    EXPECT_FALSE(QFile::exists(reportFile));
}
