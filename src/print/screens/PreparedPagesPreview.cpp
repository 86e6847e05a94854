/*
 * Shows prepared pages in a scrolling, zoomable preview dialog and replays them onto a printer or
 * into a PDF. PreparedPagesView lays the pages out through PagePreviewGeometry and draws only the
 * pages in view into images cached in m_images at the current zoom. It drops images more than
 * keptAroundView pages from the view. PreparedPagesPreview wraps the view in a toolbar whose
 * actions drive zoom and navigation. It keeps its page box and buttons in step through the view's
 * currentPageChanged and zoomChanged signals. Printing and PDF export replay the pages on a worker
 * while the view's drawing is held.
 */
#include "print/screens/PreparedPagesPreview.h"

#include "core/Messenger.h"
#include "print/PlanPdf.h"
#include "print/PlanPrintText.h"
#include "ui/LongWorkRunner.h"
#include "ui/ScreenFit.h"

#include <QAction>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

namespace tesmarin {

namespace {

// A sheet at 100 %: the paper's inches at the screen's dots per inch.
QSizeF paperOnScreen(const PreparedPages& prepared, const QWidget& widget) {
    // fullRect includes the margins, so 100 % shows the whole sheet. For example, a layout of 8.27
    // by 11.69 inches at 96 dots per inch comes to about 794 by 1122 pixels.
    const QSizeF inches = prepared.pageLayout.fullRect(QPageLayout::Inch).size();
    return QSizeF(inches.width() * widget.logicalDpiX(), inches.height() * widget.logicalDpiY());
}

// Pages drawn as images are kept this many pages around the view, so that
// scrolling back and forth does not draw them again.
constexpr int keptAroundView = 2;

} // namespace

PreparedPagesView::PreparedPagesView(const PreparedPages& prepared, QWidget* parent)
    : QAbstractScrollArea(parent), m_prepared(prepared),
      m_geometry(paperOnScreen(prepared, *this), int(prepared.pages.size())) {
    setObjectName(QStringLiteral("previewPages"));
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent fills every exposed rectangle grey itself, so the viewport's own background fill
    // would only be painted over.
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(24);
    horizontalScrollBar()->setSingleStep(24);
}

void PreparedPagesView::setZoom(double zoom) {
    // A zoom set by hand clears the remembered fit, so later resizes keep this zoom instead of
    // refitting.
    applyZoom(zoom, Fit::None);
}

void PreparedPagesView::fitToWidth() {
    // Fit::Width is remembered, so resizeEvent refits the width each time the viewport changes
    // size.
    applyZoom(m_geometry.fitWidthZoom(viewport()->size()), Fit::Width);
}

void PreparedPagesView::fitToPage() {
    applyZoom(m_geometry.fitPageZoom(viewport()->size()), Fit::Page);
}

int PreparedPagesView::currentPage() const {
    // The current page is not stored; it is worked out from the scroll position and the viewport
    // height on every call.
    return m_geometry.currentPage(verticalScrollBar()->value(), viewport()->height());
}

void PreparedPagesView::showPage(int page) {
    // announceCurrentPage is called here too because setting the bar to its current value does not
    // scroll, and scrollContentsBy would not run.
    verticalScrollBar()->setValue(m_geometry.topOfPage(page));
    announceCurrentPage();
}

void PreparedPagesView::applyZoom(double zoom, Fit fit) {
    // The reader stays on the same spot of the same page.
    const int page = currentPage();
    // within is the offset into the page as a fraction of the pitch. For example, 250 pixels into
    // a page with pitch 1000 gives 0.25. If the pitch becomes 2000, the top lands 500 pixels into
    // the same page.
    const double within =
        double(verticalScrollBar()->value() - m_geometry.topOfPage(page)) / m_geometry.pitch();
    const double before = m_geometry.zoom();
    m_fit = fit;
    m_geometry.setZoom(zoom);
    // The zoom is compared after setZoom, so a request the geometry leaves unchanged keeps the
    // cached images, which are only valid at the zoom they were drawn at.
    if (m_geometry.zoom() != before)
        m_images.clear();
    // The range is updated before the position is restored; otherwise setValue would be clamped to
    // the old, smaller or larger range.
    updateScrollRange();
    verticalScrollBar()->setValue(m_geometry.topOfPage(page) + int(std::lround(within * m_geometry.pitch())));
    viewport()->update();
    Q_EMIT zoomChanged(m_geometry.zoom());
    announceCurrentPage();
}

void PreparedPagesView::updateScrollRange() {
    const QSize view = viewport()->size();
    const QSize content = m_geometry.contentSize(view.width());
    verticalScrollBar()->setRange(0, m_geometry.scrollMaximum(view));
    verticalScrollBar()->setPageStep(view.height());
    // The horizontal range is the overflow of the content past the viewport. Content 1200 pixels
    // wide in a 900-pixel view scrolls 0 to 300, and it is 0 when the pages fit.
    horizontalScrollBar()->setRange(0, std::max(0, content.width() - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
}

void PreparedPagesView::announceCurrentPage() {
    const int page = currentPage();
    // Only changes are signalled, so scrolling within a page does not refresh the toolbar on every
    // step. The -1 start makes the first call always signal.
    if (page == m_lastAnnouncedPage)
        return;
    m_lastAnnouncedPage = page;
    Q_EMIT currentPageChanged(page);
}

void PreparedPagesView::holdDrawing(bool held) {
    m_drawingHeld = held;
    // On release the viewport repaints, so the blank sheets drawn while held get their images.
    if (!held)
        viewport()->update();
}

// Returns a reference into m_images or to the static empty image. A reference into the hash lasts
// only until m_images is next inserted into, erased from or cleared, so callers use it at once.
const QImage& PreparedPagesView::pageImage(int page) {
    static const QImage none;
    auto kept = m_images.find(page);
    if (kept != m_images.end())
        return *kept;
    // Images already cached are still returned while held, since they are plain images. Only new
    // drawing from the pictures is withheld.
    if (m_drawingHeld)
        return none;
    // The image is drawn at the page width times the device pixel ratio: at ratio 2, a 794-pixel
    // page is drawn 1588 pixels wide. The ratio set on the image paints it back at 794 logical
    // pixels. The width is at least 1.
    const qreal ratio = devicePixelRatioF();
    QImage image = preparedPageImage(m_prepared, page,
                                     std::max(1, int(std::lround(m_geometry.pageSize().width() * ratio))));
    image.setDevicePixelRatio(ratio);
    ++m_pagesRendered;
    return *m_images.insert(page, image);
}

void PreparedPagesView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    painter.fillRect(event->rect(), QColor(0x80, 0x80, 0x80));
    const int top = verticalScrollBar()->value();
    const int left = horizontalScrollBar()->value();
    const int width = viewport()->width();
    const QList<int> pages = m_geometry.pagesInView(top, viewport()->height());
    for (int page : pages) {
        // Page rectangles come in content coordinates and are shifted by both scroll offsets into
        // viewport coordinates.
        const QRect sheet = m_geometry.pageRect(page, width).translated(-left, -top);
        // Pages outside the exposed region are skipped before pageImage, so a small repaint draws
        // no images for them.
        if (!sheet.intersects(event->rect()))
            continue;
        // A dark rectangle offset 3 pixels down and right, drawn before the page, shows as a
        // shadow along two edges.
        painter.fillRect(sheet.translated(3, 3), QColor(0x40, 0x40, 0x40));
        const QImage& image = pageImage(page);
        if (image.isNull())
            painter.fillRect(sheet, Qt::white); // drawn once the pictures are free again
        else
            painter.drawImage(sheet.topLeft(), image);
    }
    // Images far from the view are dropped; a long list keeps a handful.
    if (!pages.isEmpty()) {
        for (auto it = m_images.begin(); it != m_images.end();) {
            // With 10 as the first and 11 as the last page in view, images of pages 8 to 13 stay
            // and the rest are erased.
            if (it.key() < pages.first() - keptAroundView || it.key() > pages.last() + keptAroundView)
                it = m_images.erase(it);
            else
                ++it;
        }
        Q_EMIT pagesShown();
    }
}

void PreparedPagesView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // A remembered fit is recomputed for the new viewport size. With a zoom set by hand, only the
    // scroll ranges change.
    if (m_fit == Fit::Width)
        applyZoom(m_geometry.fitWidthZoom(viewport()->size()), Fit::Width);
    else if (m_fit == Fit::Page)
        applyZoom(m_geometry.fitPageZoom(viewport()->size()), Fit::Page);
    else
        updateScrollRange();
}

void PreparedPagesView::scrollContentsBy(int, int) {
    // The deltas are ignored and the whole viewport is repainted, because every page position
    // moves with the scroll values read in paintEvent.
    viewport()->update();
    announceCurrentPage();
}

void PreparedPagesView::keyPressEvent(QKeyEvent* event) {
    // Home and End go to the first and the last page; the arrows and the
    // page keys scroll as in any view.
    if (event->key() == Qt::Key_Home) {
        showPage(0);
        return;
    }
    if (event->key() == Qt::Key_End) {
        showPage(m_geometry.pageCount() - 1);
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void PreparedPagesView::wheelEvent(QWheelEvent* event) {
    // Ctrl with the wheel zooms, as in other viewers.
    if (event->modifiers() & Qt::ControlModifier) {
        // Only the sign of the vertical delta counts, so each wheel event moves one zoom step
        // whatever the size of the turn.
        const int steps = event->angleDelta().y();
        if (steps > 0)
            setZoom(PagePreviewGeometry::zoomInStep(m_geometry.zoom()));
        else if (steps < 0)
            setZoom(PagePreviewGeometry::zoomOutStep(m_geometry.zoom()));
        // Accepted even with a zero delta, so a Ctrl-wheel event never reaches the base class and
        // scrolls.
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

PreparedPagesPreview::PreparedPagesPreview(const PreparedPages& prepared, QPrinter& printer,
                                           const PreviewPdf* pdf, QWidget* parent)
    : QDialog(parent), m_prepared(prepared), m_printer(printer) {
    // The optional holds its own copy, so the caller's pdf need not outlive the constructor. An
    // empty m_pdf means no PDF export.
    if (pdf != nullptr)
        m_pdf = *pdf;
    setObjectName(QStringLiteral("PreparedPagesPreview"));
    setWindowTitle(QStringLiteral("印刷プレビュー"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_tools = new QToolBar(this);
    m_tools->setObjectName(QStringLiteral("previewTools"));
    m_tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_view = new PreparedPagesView(prepared, this);

    // Adds a text-only toolbar action with an object name and connects its triggered signal to
    // slot, with this dialog as the context.
    auto action = [this](const QString& text, const char* name, auto slot) {
        QAction* added = m_tools->addAction(text);
        added->setObjectName(QLatin1String(name));
        connect(added, &QAction::triggered, this, slot);
        return added;
    };
    action(QStringLiteral("幅に合わせる"), "actionFitWidth", [this] { m_view->fitToWidth(); });
    action(QStringLiteral("ページ全体"), "actionFitPage", [this] { m_view->fitToPage(); });
    // The zoom steps read the view's current zoom each time, so they also step on from a fitted
    // zoom.
    QAction* zoomOut = action(QStringLiteral("縮小"), "actionZoomOut", [this] {
        m_view->setZoom(PagePreviewGeometry::zoomOutStep(m_view->geometry().zoom()));
    });
    zoomOut->setShortcut(QKeySequence::ZoomOut);
    m_zoomLabel = new QLabel(this);
    m_zoomLabel->setObjectName(QStringLiteral("zoomLabel"));
    m_zoomLabel->setAlignment(Qt::AlignCenter);
    // The label is sized for "0000 %", so its width does not jump as the number of digits changes.
    m_zoomLabel->setMinimumWidth(m_zoomLabel->fontMetrics().horizontalAdvance(QStringLiteral("0000 %")));
    m_tools->addWidget(m_zoomLabel);
    QAction* zoomIn = action(QStringLiteral("拡大"), "actionZoomIn", [this] {
        m_view->setZoom(PagePreviewGeometry::zoomInStep(m_view->geometry().zoom()));
    });
    zoomIn->setShortcuts({QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    m_tools->addSeparator();

    m_first = action(QStringLiteral("最初"), "actionFirstPage", [this] { m_view->showPage(0); });
    m_previous = action(QStringLiteral("前へ"), "actionPreviousPage",
                        [this] { m_view->showPage(m_view->currentPage() - 1); });
    m_pageBox = new QSpinBox(this);
    m_pageBox->setObjectName(QStringLiteral("pageNumber"));
    // Shown numbers are 1-based; with no pages the box runs from 0 to 0.
    m_pageBox->setRange(pageCount() > 0 ? 1 : 0, pageCount());
    m_pageBox->setAlignment(Qt::AlignRight);
    // valueChanged then fires only when typing ends, so typing 12 does not first jump to page 1.
    m_pageBox->setKeyboardTracking(false);
    m_pageBox->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_tools->addWidget(m_pageBox);
    m_pageTotal = new QLabel(QStringLiteral(" / %1 ").arg(pageCount()), this);
    m_pageTotal->setObjectName(QStringLiteral("pageTotal"));
    m_tools->addWidget(m_pageTotal);
    m_next = action(QStringLiteral("次へ"), "actionNextPage",
                    [this] { m_view->showPage(m_view->currentPage() + 1); });
    m_last = action(QStringLiteral("最後"), "actionLastPage", [this] { m_view->showPage(pageCount() - 1); });
    m_tools->addSeparator();
    action(QStringLiteral("印刷"), "actionPrint", [this] { printWithDialog(); });
    // addPreviewButtons receives the export callback only when a PDF was passed in.
    if (m_pdf)
        addPreviewButtons(*m_tools, *this, [this] { exportPdf(); });
    else
        addPreviewButtons(*m_tools, *this, {});

    // The box is 1-based and the view 0-based. 0 (no pages) is ignored, and a value already
    // matching the current page causes no move.
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int page) {
        if (page >= 1 && page - 1 != m_view->currentPage())
            m_view->showPage(page - 1);
    });
    // The box and buttons follow the view whether the page changed by scrolling, keys or the
    // toolbar.
    connect(m_view, &PreparedPagesView::currentPageChanged, this, [this] { updatePageControls(); });
    connect(m_view, &PreparedPagesView::zoomChanged, this, [this](double zoom) { updateZoomLabel(zoom); });

    layout->addWidget(m_tools);
    layout->addWidget(m_view, 1);
    // Called once here, since currentPageChanged fires only on a later change.
    updatePageControls();
    updateZoomLabel(m_view->geometry().zoom());

    // Most of the screen, so that a sheet fitted to the width is readable.
    QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
    // Without any screen, a 1024 by 700 area is assumed.
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 700);
    // On a 1920 by 1040 area, 90 % gives 1728 by 936; the width is capped at 1280, so the window
    // is 1280 by 936.
    resize(std::min(area.width() * 9 / 10, 1280), area.height() * 9 / 10);
    fitWindowToScreen(this);
    // Focus starts on the view so Home, End, the arrows and the page keys work at once.
    m_view->setFocus();
}

void PreparedPagesPreview::updatePageControls() {
    const int page = m_view->currentPage();
    const int count = pageCount();
    {
        // The blocker keeps this setValue from firing valueChanged, which would call showPage back
        // into the view.
        const QSignalBlocker quiet(m_pageBox);
        m_pageBox->setValue(count > 0 ? page + 1 : 0);
    }
    m_first->setEnabled(page > 0);
    m_previous->setEnabled(page > 0);
    // Next and last stay disabled on the last page and when there are no pages.
    m_next->setEnabled(page + 1 < count);
    m_last->setEnabled(page + 1 < count);
}

void PreparedPagesPreview::updateZoomLabel(double zoom) {
    // Rounded to whole percent; for example, a zoom of 1.234 shows 123 %.
    m_zoomLabel->setText(QStringLiteral("%1 %").arg(std::lround(zoom * 100)));
}

void PreparedPagesPreview::printWithDialog() {
    // The printer is set back to the prepared layout before the dialog, so settings left by an
    // earlier dialog do not carry over. Page ranges are off because printPages replays every page.
    m_printer.setFullPage(false);
    m_printer.setPageLayout(m_prepared.pageLayout);
    QPrintDialog dialog(&m_printer, this);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    // A cancelled dialog prints nothing and shows no message.
    if (dialog.exec() != QDialog::Accepted)
        return;
    printPages();
}

bool PreparedPagesPreview::replayBesideTheWindow(const QString& title, const std::function<bool()>& replay) {
    // Two threads replaying the same picture at once garble both: while the
    // worker replays the pages, the view draws none from them. A job half
    // sent to a printer cannot be taken back, so stopping is not offered.
    m_view->holdDrawing(true);
    // The guard releases the hold however run returns, so the view does not stay blank after a
    // failure.
    const auto release = qScopeGuard([this] { m_view->holdDrawing(false); });
    LongWorkRunner runner(this, {title, QStringLiteral("ページ"), false});
    return runner.run([&replay](WorkControl&) { return replay(); });
}

bool PreparedPagesPreview::printPages() {
    // Painting on a printer works on any thread; the pages are sent beside
    // the window, counted on the progress panel.
    QString error;
    // error is filled by paintOnPrinter on the worker and read only after run has returned.
    const bool printed = replayBesideTheWindow(QStringLiteral("印刷"), [this, &error] {
        return paintOnPrinter(
            m_printer, [this](QPainter& painter) { paintPreparedPages(m_prepared, painter, m_printer); },
            &error);
    });
    // The message shows the printer's own error text under the fixed first line.
    if (!printed)
        messenger().show(QStringLiteral("エラー"), QStringLiteral("印刷できませんでした。\n") + error,
                         MessageIcon::Warning);
    return printed;
}

QString PreparedPagesPreview::exportPdf() {
    // With no PDF offered, nothing is exported and an empty path is returned.
    if (!m_pdf)
        return QString();
    // The callback writes the file through the same held replay as printing, using the stored PDF
    // settings; the path returned is exportPdfFromPreview's.
    return exportPdfFromPreview(*m_pdf, this, [this](const QString& path, QString* error) {
        return replayBesideTheWindow(QStringLiteral("PDF出力"), [&] {
            return exportPreparedPagesPdf(m_prepared, path, m_pdf->settings, error);
        });
    });
}

void previewPreparedPages(const PreparedPages& prepared, QPrinter& printer, QWidget* parent,
                          const PreviewPdf* pdf) {
    printer.setFullPage(false);
    // Setting the layout before the dialog opens means that printing without changes in the print
    // dialog uses the pages' paper and margins.
    printer.setPageLayout(prepared.pageLayout);
    // The dialog keeps references to prepared and printer; exec blocks until it closes, so both
    // outlive it.
    PreparedPagesPreview preview(prepared, printer, pdf, parent);
    preview.exec();
}

void previewPaintedPages(const QPageLayout& pageLayout, const QString& title,
                         const std::function<void(QPainter&, const std::function<void()>& newPage)>& paint,
                         QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    // The pages are prepared at this printer's resolution, and the same printer then serves the
    // preview's print button.
    const PreparedPages prepared = preparePaintedPages(pageLayout, printer.resolution(), paint);
    PreviewPdf pdf;
    pdf.settings.title = title;
    pdf.settings.author = pdfAuthor();
    pdf.settings.creator = pdfAuthor();
    // The proposed file takes the title as its name in the PDF folder.
    pdf.proposedPath = planPdfPath(title);
    previewPreparedPages(prepared, printer, parent, &pdf);
}

} // namespace tesmarin
