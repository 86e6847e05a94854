// The preview of prepared pages: it paints only the pages in view, shows
// them as they print, moves between pages and zooms, prints through a
// printer (a PDF file here) and writes the program's PDF, and offers
// "PDF出力" and "閉じる" as every preview does.

#include "print/screens/PreparedPagesPreview.h"

#include "PdfTools.h"
#include "PrintTestSupport.h"
#include "core/Clock.h"
#include "support/TestSupport.h"
#include "ui/FileDialog.h"
#include "ui/LongWorkRunner.h"
#include "ui/ScreenFit.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPrinter>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

namespace tesmarin {
namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

// How many dark pixels each row (or column) of a part of an image has.
QList<double> darkProfile(const QImage& image, const QRect& part, bool rows) {
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    QList<double> profile(rows ? part.height() : part.width(), 0.0);
    for (int y = part.top(); y <= part.bottom(); ++y)
        for (int x = part.left(); x <= part.right(); ++x)
            if (qGray(grey.pixel(x, y)) < 128)
                profile[rows ? y - part.top() : x - part.left()] += 1;
    return profile;
}

struct ProfileMatch {
    int offset = 0;
    double correlation = -1;
};

// The shift of b against a (within 12 pixels) at which their profiles agree
// best, and how well (Pearson correlation). Two renderers draw glyphs a
// little bolder or thinner, which changes the heights of the profile, not
// where its rules and lines of text lie.
ProfileMatch bestShift(const QList<double>& a, const QList<double>& b) {
    ProfileMatch best;
    for (int shift = -12; shift <= 12; ++shift) {
        double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
        int n = 0;
        for (int i = 0; i < a.size(); ++i) {
            const int j = i + shift;
            if (j < 0 || j >= b.size())
                continue;
            sa += a[i];
            sb += b[j];
            saa += a[i] * a[i];
            sbb += b[j] * b[j];
            sab += a[i] * b[j];
            ++n;
        }
        const double cov = sab - sa * sb / n;
        const double var = std::sqrt((saa - sa * sa / n) * (sbb - sb * sb / n));
        const double correlation = var > 0 ? cov / var : -1;
        if (correlation > best.correlation)
            best = {shift, correlation};
    }
    return best;
}

class PreparedPagesPreviewTest : public testing::Test {
protected:
    PreparedPagesPreviewTest() {
        setMessenger(&messages);
        FileDialog::clear();
        pdf.proposedPath = folder.filePath(s("一覧.pdf"));
        pdf.settings.title = s("生活習慣病管理料置換えシミュレーション令和06年04月");
    }
    ~PreparedPagesPreviewTest() override {
        setMessenger(nullptr);
        FileDialog::clear();
    }

    // The list of 400 made-up patients (20-odd pages), drawn at a printer's
    // resolution of 300 dots per inch.
    static const PreparedPages& listPages() {
        static const PreparedPages pages = [] {
            FixedClock clock(QDateTime(QDate(2024, 4, 15), QTime(9, 5, 3)));
            return prepareReportPages(test::filledSimulationList(400), 300);
        }();
        return pages;
    }

    // A preview shown and painted.
    std::unique_ptr<PreparedPagesPreview> shownPreview(const PreviewPdf* offer) {
        auto preview = std::make_unique<PreparedPagesPreview>(listPages(), printer, offer);
        preview->resize(1000, 700);
        preview->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(preview.get()));
        QCoreApplication::processEvents();
        return preview;
    }

    static QAction& action(QWidget& preview, const char* name) {
        auto* found = preview.findChild<QAction*>(QLatin1String(name));
        if (found == nullptr)
            throw std::runtime_error(std::string("no action ") + name);
        return *found;
    }

    test::TempFolder folder;
    test::RecordingMessenger messages;
    QPrinter printer{QPrinter::HighResolution};
    PreviewPdf pdf;
};

TEST_F(PreparedPagesPreviewTest, OpeningPaintsOnlyThePagesInView) {
    ASSERT_GE(listPages().pages.size(), 15);
    const auto preview = shownPreview(&pdf);
    PreparedPagesView& view = *preview->view();
    const QList<int> inView =
        view.geometry().pagesInView(view.verticalScrollBar()->value(), view.viewport()->height());
    ASSERT_FALSE(inView.isEmpty());
    EXPECT_EQ(inView.first(), 0);
    EXPECT_GE(view.pagesRendered(), 1);
    EXPECT_LE(view.pagesRendered(), inView.size());
    EXPECT_EQ(preview->pageCount(), listPages().pages.size());
    EXPECT_EQ(preview->findChild<QSpinBox*>(s("pageNumber"))->value(), 1);
    EXPECT_EQ(preview->findChild<QLabel*>(s("pageTotal"))->text().trimmed(),
              s("/ %1").arg(listPages().pages.size()));

    // Scrolling through the whole list paints every page once on the way,
    // and keeps only those near the view.
    for (int top = 0; top <= view.verticalScrollBar()->maximum(); top += view.viewport()->height() / 2) {
        view.verticalScrollBar()->setValue(top);
        view.viewport()->repaint();
    }
    EXPECT_EQ(view.pagesRendered(), listPages().pages.size());
}

TEST_F(PreparedPagesPreviewTest, PageButtonsAndTheNumberBoxMoveBetweenPages) {
    const auto preview = shownPreview(&pdf);
    PreparedPagesView& view = *preview->view();
    auto* number = preview->findChild<QSpinBox*>(s("pageNumber"));
    const int last = preview->pageCount();
    struct Step {
        const char* action; // or nullptr: type the page into the number box
        int typed;
        int page; // 1-based, as the number box shows it
    };
    const Step steps[] = {
        {"actionNextPage", 0, 2},
        {"actionNextPage", 0, 3},
        {"actionLastPage", 0, last},
        {"actionNextPage", 0, last},
        {"actionPreviousPage", 0, last - 1},
        {nullptr, 7, 7},
        {"actionFirstPage", 0, 1},
        {"actionPreviousPage", 0, 1},
        {nullptr, 999, last},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.action != nullptr ? step.action : "typed");
        if (step.action != nullptr) {
            QAction& pressed = action(*preview, step.action);
            pressed.trigger(); // a disabled action does nothing
        } else {
            number->setValue(step.typed);
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(number->value(), step.page);
        EXPECT_EQ(view.currentPage(), step.page - 1);
        // The page is at the top of the view.
        EXPECT_EQ(view.geometry()
                      .pagesInView(view.verticalScrollBar()->value(), view.viewport()->height())
                      .value(0),
                  step.page - 1);
        EXPECT_EQ(action(*preview, "actionFirstPage").isEnabled(), step.page > 1);
        EXPECT_EQ(action(*preview, "actionPreviousPage").isEnabled(), step.page > 1);
        EXPECT_EQ(action(*preview, "actionNextPage").isEnabled(), step.page < last);
        EXPECT_EQ(action(*preview, "actionLastPage").isEnabled(), step.page < last);
    }
    // Home and End on the pages, Page Down a screen further.
    QTest::keyClick(&view, Qt::Key_End);
    EXPECT_EQ(number->value(), last);
    QTest::keyClick(&view, Qt::Key_Home);
    EXPECT_EQ(number->value(), 1);
    QTest::keyClick(&view, Qt::Key_PageDown);
    EXPECT_EQ(view.verticalScrollBar()->value(), view.verticalScrollBar()->pageStep());
    // Scrolling by hand moves the number along.
    view.verticalScrollBar()->setValue(view.geometry().topOfPage(4) + 30);
    EXPECT_EQ(number->value(), 5);
}

TEST_F(PreparedPagesPreviewTest, ZoomKeepsThePageAndTheFitsFollowTheWindow) {
    const auto preview = shownPreview(&pdf);
    PreparedPagesView& view = *preview->view();
    auto* label = preview->findChild<QLabel*>(s("zoomLabel"));
    // Opened fitted to the width.
    EXPECT_TRUE(view.fitsWidth());
    EXPECT_NEAR(view.geometry().pageSize().width() + 2 * PagePreviewGeometry::gap, view.viewport()->width(),
                1);
    EXPECT_EQ(label->text(), s("%1 %").arg(std::lround(view.geometry().zoom() * 100)));

    view.showPage(5);
    double zoom = view.geometry().zoom();
    action(*preview, "actionZoomIn").trigger();
    EXPECT_DOUBLE_EQ(view.geometry().zoom(), PagePreviewGeometry::zoomInStep(zoom));
    EXPECT_FALSE(view.fitsWidth());
    EXPECT_EQ(view.currentPage(), 5);
    zoom = view.geometry().zoom();
    action(*preview, "actionZoomOut").trigger();
    action(*preview, "actionZoomOut").trigger();
    EXPECT_DOUBLE_EQ(view.geometry().zoom(),
                     PagePreviewGeometry::zoomOutStep(PagePreviewGeometry::zoomOutStep(zoom)));
    EXPECT_EQ(view.currentPage(), 5);
    EXPECT_EQ(label->text(), s("%1 %").arg(std::lround(view.geometry().zoom() * 100)));

    // The whole page, also after the window changes size.
    action(*preview, "actionFitPage").trigger();
    EXPECT_TRUE(view.fitsPage());
    EXPECT_EQ(view.currentPage(), 5);
    for (const QSize size : {QSize(1000, 700), QSize(700, 900), QSize(1300, 500)}) {
        preview->resize(size);
        QCoreApplication::processEvents();
        const QSize page = view.geometry().pageSize();
        EXPECT_LE(page.height() + 2 * PagePreviewGeometry::gap, view.viewport()->height() + 1);
        EXPECT_LE(page.width() + 2 * PagePreviewGeometry::gap, view.viewport()->width() + 1);
        // One side fills the view.
        EXPECT_TRUE(page.height() + 2 * PagePreviewGeometry::gap >= view.viewport()->height() - 1 ||
                    page.width() + 2 * PagePreviewGeometry::gap >= view.viewport()->width() - 1);
    }
    action(*preview, "actionFitWidth").trigger();
    EXPECT_NEAR(view.geometry().pageSize().width() + 2 * PagePreviewGeometry::gap, view.viewport()->width(),
                1);
}

TEST_F(PreparedPagesPreviewTest, TheSheetOnTheScreenIsThePagePrinted) {
    // The page as the preview draws it, at 150 dots per inch, against the
    // page of the program's PDF at the same resolution.
    const QString file = folder.filePath(s("pages.pdf"));
    ASSERT_TRUE(exportPreparedPagesPdf(listPages(), file, pdf.settings));
    const QImage printed = test::pageImage(file, 3, folder.filePath(s("page3")), 150);
    ASSERT_FALSE(printed.isNull());
    const QImage drawn = preparedPageImage(listPages(), 2, printed.width());
    // The paper in inches against the PDF's page in points: a pixel or two.
    ASSERT_LE(std::abs(drawn.height() - printed.height()), 2);
    ASSERT_LE(std::abs(drawn.width() - printed.width()), 2);
    // Rules and lines of text lie where they print, in each quarter of the
    // sheet (a sheet out of place, cut or scaled wrong shifts at least one).
    const int width = std::min(drawn.width(), printed.width());
    const int height = std::min(drawn.height(), printed.height());
    for (int quarter = 0; quarter < 4; ++quarter) {
        const QRect part(quarter % 2 * width / 2, quarter / 2 * height / 2, width / 2, height / 2);
        for (bool rows : {true, false}) {
            SCOPED_TRACE(testing::Message() << "quarter " << quarter << (rows ? " rows" : " columns"));
            const ProfileMatch match =
                bestShift(darkProfile(printed, part, rows), darkProfile(drawn, part, rows));
            EXPECT_LE(std::abs(match.offset), 2); // a third of a millimetre
            EXPECT_GT(match.correlation, 0.8);
        }
    }

    // The view shows that image where the page lies.
    const auto preview = shownPreview(&pdf);
    PreparedPagesView& view = *preview->view();
    view.setZoom(0.8);
    view.showPage(2);
    QCoreApplication::processEvents();
    const QImage screen = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect sheet =
        view.geometry()
            .pageRect(2, view.viewport()->width())
            .translated(-view.horizontalScrollBar()->value(), -view.verticalScrollBar()->value());
    const QImage expected = preparedPageImage(listPages(), 2, sheet.width());
    const QRect visible = sheet.intersected(view.viewport()->rect());
    ASSERT_GT(visible.height(), 100);
    EXPECT_LT(test::differingShare(screen.copy(visible), expected.copy(visible.translated(-sheet.topLeft()))),
              0.001);
    // Left of the sheet is the grey of the view, not paper.
    EXPECT_NE(screen.pixelColor(sheet.left() - 6, sheet.top() + 50), QColor(Qt::white));
}

TEST_F(PreparedPagesPreviewTest, PdfOutputWritesThePagesWithSearchableText) {
    const auto preview = shownPreview(&pdf);
    FileDialog::setNextAnswer(folder.filePath(s("一覧")));
    action(*preview, "actionPdfExport").trigger();
    EXPECT_EQ(FileDialog::requestedCaptions(), QStringList{s("PDF出力")});
    EXPECT_EQ(FileDialog::requestedProposals(), QStringList{pdf.proposedPath});
    const QString written = folder.filePath(s("一覧.pdf"));
    ASSERT_TRUE(QFile::exists(written));
    EXPECT_EQ(messages.texts(),
              QStringList{s("PDFファイルを保存しました。\n") + QDir::toNativeSeparators(written)});
    EXPECT_EQ(test::pdfInfo(written, s("Pages")).toInt(), listPages().pages.size());
    EXPECT_EQ(test::pdfInfo(written, s("Title")), pdf.settings.title);
    // The program's own text map: found as typed, no radicals.
    const QString text = test::withoutBlanks(test::pdfText(written));
    EXPECT_TRUE(text.contains(s("生活習慣病管理料置換えシミュレーション")));
    EXPECT_TRUE(text.contains(s("受診者1")));
    EXPECT_TRUE(text.contains(s("受診者400")));

    // A folder that cannot be made: the reason, and no file.
    messages.clear();
    QFile blocker(folder.filePath(s("ファイル")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    FileDialog::setNextAnswer(folder.filePath(s("ファイル/一覧.pdf")));
    action(*preview, "actionPdfExport").trigger();
    ASSERT_EQ(messages.entries().size(), 1);
    EXPECT_TRUE(messages.entries().at(0).text.startsWith(s("PDFファイルを保存できませんでした。\n")));
    EXPECT_EQ(messages.entries().at(0).icon, MessageIcon::Warning);
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(s("ファイル/一覧.pdf"))));

    // A cancelled file dialog writes nothing and says nothing.
    messages.clear();
    FileDialog::setNextAnswer(QString());
    action(*preview, "actionPdfExport").trigger();
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_F(PreparedPagesPreviewTest, PrintingReplaysEveryPageOntoThePrinter) {
    const auto preview = shownPreview(&pdf);
    // A printer that writes a PDF file, as "print to file" of the printer
    // dialog does: its text is set right like the program's own PDFs.
    const QString file = folder.filePath(s("printed.pdf"));
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setPageLayout(listPages().pageLayout);
    EXPECT_TRUE(preview->printPages());
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(s("\n")).toStdString();
    EXPECT_EQ(test::pdfInfo(file, s("Pages")).toInt(), listPages().pages.size());
    const QString last = test::withoutBlanks(test::pdfText(file, int(listPages().pages.size())));
    EXPECT_TRUE(last.contains(s("受診者400")));
    EXPECT_TRUE(
        test::withoutBlanks(test::pdfText(file, 1)).contains(s("生活習慣病管理料置換えシミュレーション")));

    // A printer that cannot start says so.
    printer.setOutputFileName(folder.filePath(s("ない/printed.pdf")));
    EXPECT_FALSE(preview->printPages());
    ASSERT_EQ(messages.entries().size(), 1);
    EXPECT_TRUE(messages.entries().at(0).text.startsWith(s("印刷できませんでした。\n")));
}

// Two threads replaying the same picture at once garble both, so while the
// worker prints, the view draws no page from the pictures: a page scrolled
// into view meanwhile shows blank and is drawn once the printing is done.
TEST_F(PreparedPagesPreviewTest, WhileTheWorkerPrintsTheViewDrawsNoPageFromThePictures) {
    const auto preview = shownPreview(&pdf);
    PreparedPagesView& view = *preview->view();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder.filePath(s("printed.pdf")));
    printer.setPageLayout(listPages().pageLayout);
    const int renderedBefore = view.pagesRendered();
    bool sawTheWork = false;
    int renderedDuringTheWork = -1;
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (LongWorkRunner::active() == nullptr || sawTheWork)
            return;
        sawTheWork = true;
        view.showPage(10);
        view.viewport()->repaint();
        renderedDuringTheWork = view.pagesRendered();
    });
    watch.start();
    EXPECT_TRUE(preview->printPages());
    watch.stop();
    ASSERT_TRUE(sawTheWork);
    EXPECT_EQ(renderedDuringTheWork, renderedBefore);
    view.viewport()->repaint();
    EXPECT_GT(view.pagesRendered(), renderedBefore);
    EXPECT_EQ(test::pdfInfo(folder.filePath(s("printed.pdf")), s("Pages")).toInt(), listPages().pages.size());
}

TEST_F(PreparedPagesPreviewTest, CloseAndEscapeEndThePreviewAndEveryButtonIsInJapanese) {
    const auto preview = shownPreview(&pdf);
    QStringList texts;
    for (QAction* each : preview->findChild<QToolBar*>()->actions()) {
        if (!each->isSeparator() && !each->text().isEmpty())
            texts.append(each->text());
    }
    EXPECT_EQ(texts, (QStringList{s("幅に合わせる"), s("ページ全体"), s("縮小"), s("拡大"), s("最初"),
                                  s("前へ"), s("次へ"), s("最後"), s("印刷"), s("PDF出力"), s("閉じる")}));
    action(*preview, "actionClose").trigger();
    EXPECT_FALSE(preview->isVisible());
    EXPECT_EQ(preview->result(), QDialog::Rejected);

    // Without a PDF on offer: "閉じる" only; Esc closes too, also from the
    // page number box.
    const auto plain = shownPreview(nullptr);
    EXPECT_EQ(plain->findChild<QAction*>(s("actionPdfExport")), nullptr);
    EXPECT_NE(plain->findChild<QAction*>(s("actionClose")), nullptr);
    plain->findChild<QSpinBox*>(s("pageNumber"))->setFocus();
    QTest::keyClick(plain->findChild<QSpinBox*>(s("pageNumber")), Qt::Key_Escape);
    EXPECT_FALSE(plain->isVisible());
}

TEST_F(PreparedPagesPreviewTest, FitsASmallScreen) {
    const auto preview = shownPreview(&pdf);
    const QRect small(0, 0, 1366, 768);
    EXPECT_LE(preview->minimumSizeHint().width(), small.width() - 20);
    EXPECT_LE(preview->findChild<QToolBar*>()->sizeHint().width(), small.width() - 20);
    fitWindowWithin(preview.get(), small);
    EXPECT_TRUE(small.contains(preview->frameGeometry()));
    // Every tool button is on the bar, none folded into its overflow menu.
    for (QAction* each : preview->findChild<QToolBar*>()->actions()) {
        if (!each->isSeparator()) {
            EXPECT_NE(preview->findChild<QToolBar*>()->widgetForAction(each), nullptr)
                << each->text().toStdString();
        }
    }
}

} // namespace
} // namespace tesmarin
