// The pages of a list drawn ahead of printing (on a worker thread) replay as
// the same pages as the list drawn directly: same text, same picture; a stop
// request ends the drawing between pages.

#include "print/PreparedPages.h"

#include "PdfTools.h"
#include "PrintTestSupport.h"
#include "core/Clock.h"
#include "core/WorkControl.h"
#include "print/PlanSheets.h"
#include "print/screens/PlanSheet2022Print.h"
#include "report/screens/ReportOutput.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QThread>
#include <gtest/gtest.h>

namespace tesmarin {
using test::compatible;
using test::differingShare;
using test::filledSimulationList;
using test::pageImage;

namespace {

// The prepared pages replayed into a PDF file at the resolution of the
// program's PDF files.
void writePreparedPdf(const PreparedPages& prepared, const QString& file, int resolution) {
    QPdfWriter writer(file);
    writer.setResolution(resolution);
    writer.setPageLayout(prepared.pageLayout);
    QPainter painter(&writer);
    paintPreparedPages(prepared, painter, writer);
    painter.end();
}

} // namespace

TEST(PreparedPages, DrawnOnAWorkerThreadTheyReplayAsTheListItself) {
    test::TempFolder folder;
    FixedClock clock(QDateTime(QDate(2024, 4, 15), QTime(9, 5, 3)));
    const Report report = filledSimulationList(70);
    ASSERT_GE(report.pageCount(), 2);
    constexpr int resolution = 1200;

    WorkControl control;
    PreparedPages prepared;
    QThread* worker = QThread::create([&] {
        WorkControlScope scope(&control);
        prepared = prepareReportPages(report, resolution);
    });
    worker->start();
    ASSERT_TRUE(worker->wait(60000));
    delete worker;
    ASSERT_TRUE(prepared.complete);
    ASSERT_EQ(prepared.pages.size(), report.pageCount());
    EXPECT_EQ(control.total(), report.pageCount());
    EXPECT_EQ(control.done(), report.pageCount());

    const QString direct = folder.filePath(QStringLiteral("direct.pdf"));
    const QString replayed = folder.filePath(QStringLiteral("replayed.pdf"));
    PdfSettings settings;
    settings.resolution = resolution;
    ASSERT_TRUE(exportReportPdf(report, direct, settings));
    writePreparedPdf(prepared, replayed, resolution);
    for (int page = 1; page <= report.pageCount(); ++page) {
        SCOPED_TRACE(page);
        // The program's PDF files map their glyphs to text with a fix-up of
        // their own; a plain PDF writer names some by their radicals, which
        // the compatibility form takes back.
        EXPECT_EQ(compatible(test::withoutBlanks(test::pdfText(replayed, page))),
                  compatible(test::withoutBlanks(test::pdfText(direct, page))));
        const QImage a = pageImage(direct, page, folder.filePath(QStringLiteral("direct%1").arg(page)));
        const QImage b = pageImage(replayed, page, folder.filePath(QStringLiteral("replayed%1").arg(page)));
        EXPECT_LT(differingShare(a, b), 0.002);
    }
    EXPECT_TRUE(
        compatible(test::withoutBlanks(test::pdfText(replayed, 1))).contains(QStringLiteral("2001受診者1")));

    // Replayed on a device of another resolution the pages are scaled to it.
    const QString lower = folder.filePath(QStringLiteral("lower.pdf"));
    writePreparedPdf(prepared, lower, 600);
    const QImage a = pageImage(direct, 1, folder.filePath(QStringLiteral("direct-again")));
    const QImage c = pageImage(lower, 1, folder.filePath(QStringLiteral("lower1")));
    EXPECT_LT(differingShare(a, c), 0.01);
}

TEST(PreparedPages, StopRequestEndsTheDrawingBetweenPages) {
    const Report report = filledSimulationList(70);
    WorkControl control;
    WorkControlScope scope(&control);
    control.requestCancel();
    const PreparedPages prepared = prepareReportPages(report, 300);
    EXPECT_FALSE(prepared.complete);
    EXPECT_TRUE(prepared.pages.isEmpty());
    EXPECT_EQ(control.total(), report.pageCount());
    EXPECT_EQ(control.done(), 0);
}

} // namespace tesmarin
