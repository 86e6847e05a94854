#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QSizeF>

namespace tesmarin {

// Where the pages of a preview lie: one column of sheets, one under the
// other with a gap around each, centred across the view. Everything is in
// the view's pixels; the zoom is the size of a sheet against its size at
// 100 % (paperSize). Plain arithmetic, so that which pages are in view, where
// a page starts and what the zoom steps do can be checked without a window.
class PagePreviewGeometry {
public:
    static constexpr int gap = 12;
    static constexpr double minimumZoom = 0.1;
    static constexpr double maximumZoom = 4.0;

    // paperSize: a sheet at 100 % in view pixels (the paper's inches times
    // the screen's dots per inch).
    PagePreviewGeometry(QSizeF paperSize, int pageCount);

    int pageCount() const { return m_pageCount; }
    QSizeF paperSize() const { return m_paperSize; }
    double zoom() const { return m_zoom; }
    // Held between minimumZoom and maximumZoom.
    void setZoom(double zoom);
    // The next step of the zoom ladder above / below the zoom now.
    static double zoomInStep(double zoom);
    static double zoomOutStep(double zoom);
    // The zoom at which a sheet fills the width of the view, or shows whole
    // in it (gaps included).
    double fitWidthZoom(QSize viewport) const;
    double fitPageZoom(QSize viewport) const;

    // A sheet's size at the zoom now (whole pixels, at least 1).
    QSize pageSize() const;
    // The whole column of sheets, for the view's scroll range; at least as
    // wide as viewportWidth, the sheets centred in it.
    QSize contentSize(int viewportWidth) const;
    // How far the view scrolls: to the end of the content, and at least so
    // far that the last page can stand at the top of the view (a page
    // chosen by number always comes to the top, whatever the zoom).
    int scrollMaximum(QSize viewport) const;
    // Where page (0-based) lies in the content.
    QRect pageRect(int page, int viewportWidth) const;
    // The pages that a view of the given height scrolled to top shows, in
    // order (none when there are no pages).
    QList<int> pagesInView(int top, int height) const;
    // The page a reader is on at that scroll position: the one under the
    // upper third of the view (or half a page down, when pages are small),
    // the gap above a page counting as its own (0-based; 0 without pages).
    int currentPage(int top, int height) const;
    // The scroll position that shows page (clamped to the pages) at the top
    // of the view, its gap above it.
    int topOfPage(int page) const;
    // From the top of one page to the top of the next: a sheet and a gap.
    int pitch() const { return pageSize().height() + gap; }

private:
    QSizeF m_paperSize;
    int m_pageCount;
    double m_zoom = 1.0;
};

} // namespace tesmarin
