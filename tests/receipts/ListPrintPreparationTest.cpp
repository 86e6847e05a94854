// The preparation behind "印刷" of the simulation list, as it runs beside the
// window: the list filled with the printed lines and its pages drawn; a stop
// before the pages shows nothing.

#include "receipts/screens/ListPrintPreparation.h"

#include "DbTestSupport.h"
#include "core/WorkControl.h"
#include "report/Report.h"
#include "support/TestSupport.h"

#include <QThread>
#include <gtest/gtest.h>

using namespace tesmarin;
using namespace tesmarin::test;

namespace {

// Builds count rows of 14 columns with chart numbers from 3001 up, so the 45th row (index 44)
// carries 3045.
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

// The list's titles; the first, the month, is expected in the report's M1 field.
const QStringList titles = {QStringLiteral("令和06年04月"),
                            QStringLiteral("1,200件"),
                            QStringLiteral("1,180件"),
                            QStringLiteral("300件"),
                            QStringLiteral("290件"),
                            QStringLiteral("250件"),
                            QStringLiteral("対象患者リスト　全て   外来データ提供加算あり")};

} // namespace

// Runs the preparation on a worker thread with the control installed in that thread by
// WorkControlScope, as beside the window.
TEST(ListPrintPreparation, OnAWorkerThreadFillsAndDrawsEveryPage) {
    InstalledFolder folder;
    WorkControl control;
    PreparedListPrint prepared;
    // prepared is captured by reference and written in the thread; it is read only after wait()
    // returns.
    QThread* worker = QThread::create([&] {
        WorkControlScope scope(&control);
        prepared = prepareSimulationListPrint(printedLines(45), titles, {}, 600);
    });
    worker->start();
    ASSERT_TRUE(worker->wait(60000));
    delete worker;
    EXPECT_FALSE(prepared.cancelled);
    EXPECT_EQ(prepared.report.text(QStringLiteral("M1")), titles.at(0));
    ASSERT_EQ(prepared.report.dataset().rows.size(), 45);
    EXPECT_EQ(prepared.report.dataset().rows.at(44).value(0), QStringLiteral("3045"));
    EXPECT_TRUE(prepared.pages.complete);
    // 45 rows fill at least two pages, and each page of the report must be drawn.
    EXPECT_EQ(prepared.pages.pages.size(), prepared.report.pageCount());
    EXPECT_GE(prepared.pages.pages.size(), 2);
    // The requested resolution of 600 reaches the drawn pages.
    EXPECT_EQ(prepared.pages.resolution, 600);
    // The control's done count matches the page count: one step per page drawn.
    EXPECT_EQ(control.done(), prepared.report.pageCount());
}

TEST(ListPrintPreparation, StopBeforeThePagesShowsNothing) {
    InstalledFolder folder;
    WorkControl control;
    WorkControlScope scope(&control);
    // The cancel is requested before the call, on this thread's installed control, so the
    // preparation stops before drawing any page.
    control.requestCancel();
    const PreparedListPrint prepared = prepareSimulationListPrint(printedLines(45), titles, {}, 300);
    EXPECT_TRUE(prepared.cancelled);
    EXPECT_TRUE(prepared.pages.pages.isEmpty());
}
