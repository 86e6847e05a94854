#pragma once

#include "print/PagePreviewGeometry.h"
#include "print/PreparedPages.h"
#include "report/screens/ReportOutput.h"

#include <QAbstractScrollArea>
#include <QDialog>
#include <QHash>
#include <QImage>
#include <functional>
#include <optional>

class QAction;
class QLabel;
class QPrinter;
class QSpinBox;
class QToolBar;

namespace tesmarin {

// The pages of a preview, one under the other. Only the pages in view are
// painted, each from its picture straight at the zoom shown (kept as an
// image while it stays near the view), so opening a preview of a long list
// costs about one page, whatever the number of pages.
class PreparedPagesView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit PreparedPagesView(const PreparedPages& prepared, QWidget* parent = nullptr);

    const PagePreviewGeometry& geometry() const { return m_geometry; }
    // The zoom (1.0 = the paper's size on the screen); fitting follows the
    // view's size until the zoom is set by hand.
    void setZoom(double zoom);
    void fitToWidth();
    void fitToPage();
    bool fitsWidth() const { return m_fit == Fit::Width; }
    bool fitsPage() const { return m_fit == Fit::Page; }
    // 0-based.
    int currentPage() const;
    void showPage(int page);
    // Pages drawn into images since the view was made (tests, benchmarks).
    int pagesRendered() const { return m_pagesRendered; }
    // While held, the view draws no page from the pictures (pages not drawn
    // yet show as blank sheets until it is released): another thread is
    // replaying them.
    void holdDrawing(bool held);

Q_SIGNALS:
    void zoomChanged(double zoom);
    void currentPageChanged(int page);
    // Emitted after a paint that showed at least one page.
    void pagesShown();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class Fit { None, Width, Page };
    void applyZoom(double zoom, Fit fit);
    void updateScrollRange();
    void announceCurrentPage();
    const QImage& pageImage(int page);

    const PreparedPages& m_prepared;
    PagePreviewGeometry m_geometry;
    Fit m_fit = Fit::Width;
    QHash<int, QImage> m_images; // at the zoom shown
    int m_pagesRendered = 0;
    bool m_drawingHeld = false;
    int m_lastAnnouncedPage = -1;
};

// The print preview of prepared pages: zoom (拡大, 縮小, 幅に合わせる,
// ページ全体), page navigation (最初, 前へ, the page number out of all, 次へ,
// 最後), 印刷 (the printer dialog, then the pages replayed onto the chosen
// printer beside the window), "PDF出力" (when a PDF is offered) and
// "閉じる". Esc closes it.
class PreparedPagesPreview : public QDialog {
    Q_OBJECT
public:
    PreparedPagesPreview(const PreparedPages& prepared, QPrinter& printer, const PreviewPdf* pdf,
                         QWidget* parent = nullptr);

    PreparedPagesView* view() const { return m_view; }
    int pageCount() const { return m_view->geometry().pageCount(); }

    // 印刷 after the printer dialog: replays every page onto the printer on
    // a worker thread (progress panel), then tells the user when the
    // printer could not be started or the PDF it wrote not corrected.
    // Returns whether every page was printed.
    bool printPages();
    // "PDF出力": asks for the file and writes the prepared pages there.
    QString exportPdf();

private:
    // Runs replay (which replays the pages onto a printer or into a file)
    // on a worker with the progress panel titled title, the view drawing
    // nothing from the pictures meanwhile; replay's result.
    bool replayBesideTheWindow(const QString& title, const std::function<bool()>& replay);
    void printWithDialog();
    void updatePageControls();
    void updateZoomLabel(double zoom);

    const PreparedPages& m_prepared;
    QPrinter& m_printer;
    std::optional<PreviewPdf> m_pdf;
    PreparedPagesView* m_view = nullptr;
    QToolBar* m_tools = nullptr;
    QSpinBox* m_pageBox = nullptr;
    QLabel* m_pageTotal = nullptr;
    QLabel* m_zoomLabel = nullptr;
    QAction* m_first = nullptr;
    QAction* m_previous = nullptr;
    QAction* m_next = nullptr;
    QAction* m_last = nullptr;
};

// Shows the prepared pages in the preview above (modal; on the window's
// thread) after setting their paper and margins on the printer; returns when
// the preview closes. With pdf, the preview offers "PDF出力" proposing
// pdf's file.
void previewPreparedPages(const PreparedPages& prepared, QPrinter& printer, QWidget* parent = nullptr,
                          const PreviewPdf* pdf = nullptr);

// A sheet of the program's own in the preview above: its pages drawn by paint
// (as preparePaintedPages draws them) at a printer's resolution on the page
// layout, "PDF出力" proposing a file named title in the PDF folder
// (planPdfPath), the document titled title. Returns when the preview closes.
void previewPaintedPages(const QPageLayout& pageLayout, const QString& title,
                         const std::function<void(QPainter&, const std::function<void()>& newPage)>& paint,
                         QWidget* parent = nullptr);

} // namespace tesmarin
