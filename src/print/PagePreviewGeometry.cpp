#include "print/PagePreviewGeometry.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tesmarin {

namespace {

// The zoom ladder of the preview's buttons.
constexpr std::array<double, 12> zoomSteps = {0.1, 0.25, 1.0 / 3, 0.5, 2.0 / 3, 0.75,
                                              1.0, 1.25, 1.5,     2.0, 3.0,     4.0};

// Below this two zooms count as the same step.
constexpr double sameStep = 1e-3;

} // namespace

PagePreviewGeometry::PagePreviewGeometry(QSizeF paperSize, int pageCount)
    : m_paperSize(paperSize.width() > 0 && paperSize.height() > 0 ? paperSize : QSizeF(1, 1)),
      m_pageCount(std::max(0, pageCount)) {}

void PagePreviewGeometry::setZoom(double zoom) {
    m_zoom = std::isfinite(zoom) ? std::clamp(zoom, minimumZoom, maximumZoom) : 1.0;
}

double PagePreviewGeometry::zoomInStep(double zoom) {
    for (double step : zoomSteps) {
        if (step > zoom + sameStep)
            return step;
    }
    return maximumZoom;
}

double PagePreviewGeometry::zoomOutStep(double zoom) {
    for (auto step = zoomSteps.rbegin(); step != zoomSteps.rend(); ++step) {
        if (*step < zoom - sameStep)
            return *step;
    }
    return minimumZoom;
}

double PagePreviewGeometry::fitWidthZoom(QSize viewport) const {
    const double room = std::max(1, viewport.width() - 2 * gap);
    return std::clamp(room / m_paperSize.width(), minimumZoom, maximumZoom);
}

double PagePreviewGeometry::fitPageZoom(QSize viewport) const {
    const double width = std::max(1, viewport.width() - 2 * gap) / m_paperSize.width();
    const double height = std::max(1, viewport.height() - 2 * gap) / m_paperSize.height();
    return std::clamp(std::min(width, height), minimumZoom, maximumZoom);
}

QSize PagePreviewGeometry::pageSize() const {
    return QSize(std::max(1, int(std::lround(m_paperSize.width() * m_zoom))),
                 std::max(1, int(std::lround(m_paperSize.height() * m_zoom))));
}

int PagePreviewGeometry::scrollMaximum(QSize viewport) const {
    if (m_pageCount == 0)
        return 0;
    return std::max(contentSize(viewport.width()).height() - viewport.height(), topOfPage(m_pageCount - 1));
}

QSize PagePreviewGeometry::contentSize(int viewportWidth) const {
    const QSize page = pageSize();
    const int width = std::max(viewportWidth, page.width() + 2 * gap);
    return QSize(width, m_pageCount == 0 ? 0 : m_pageCount * pitch() + gap);
}

QRect PagePreviewGeometry::pageRect(int page, int viewportWidth) const {
    const QSize size = pageSize();
    const int left = (contentSize(viewportWidth).width() - size.width()) / 2;
    return QRect(QPoint(left, gap + page * pitch()), size);
}

QList<int> PagePreviewGeometry::pagesInView(int top, int height) const {
    QList<int> pages;
    if (m_pageCount == 0 || height <= 0)
        return pages;
    const int bottom = top + height; // exclusive
    // A page occupies [gap + i * pitch, gap + i * pitch + page height).
    const int first = std::clamp((top - gap - pageSize().height()) / pitch() + 1, 0, m_pageCount - 1);
    for (int page = std::max(0, first - 1); page < m_pageCount; ++page) {
        const int pageTop = gap + page * pitch();
        if (pageTop >= bottom)
            break;
        if (pageTop + pageSize().height() > top)
            pages.append(page);
    }
    return pages;
}

int PagePreviewGeometry::currentPage(int top, int height) const {
    if (m_pageCount == 0)
        return 0;
    // A page and the gap above it make one pitch. The reading line is a
    // third down the view, but no further than half a pitch: with several
    // small pages in view the one at the top is the one read.
    const int reading = top + std::min(std::max(0, height) / 3, pitch() / 2);
    return std::clamp(reading / pitch(), 0, m_pageCount - 1);
}

int PagePreviewGeometry::topOfPage(int page) const {
    if (m_pageCount == 0)
        return 0;
    return std::clamp(page, 0, m_pageCount - 1) * pitch();
}

} // namespace tesmarin
