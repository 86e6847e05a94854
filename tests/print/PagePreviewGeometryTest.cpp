// Where the pages of a preview lie at a zoom: which pages a view shows,
// which page the reader is on, where a page chosen by number comes, and the
// zoom steps and fits.

#include "print/PagePreviewGeometry.h"

#include <gtest/gtest.h>
#include <limits>

namespace tesmarin {
namespace {

// Sheets of 100 × 200 pixels at 100 %, a pitch of 212 (a page and the gap
// of 12 above it): page i covers [12 + 212 i, 212 + 212 i).
PagePreviewGeometry fivePages() {
    return PagePreviewGeometry(QSizeF(100, 200), 5);
}

TEST(PagePreviewGeometry, PagesInViewAreThoseTheViewOverlaps) {
    struct Case {
        int top;
        int height;
        QList<int> pages;
    };
    const Case cases[] = {
        {0, 12, {}},      // only the gap above the first page
        {0, 13, {0}},     // its first row of pixels
        {0, 300, {0, 1}}, // down into the second page
        {211, 1, {0}},    // the last row of the first page
        {212, 12, {}},    // the gap between the first and second
        {212, 13, {1}},   //
        {224, 700, {1, 2, 3, 4}},
        {900, 10000, {4}}, // past the end the last page alone
        {1060, 100, {}},   // below the last page
        {0, 0, {}},        // a view without height
        {-50, 70, {0}},    // a view above the content (bounce)
    };
    const PagePreviewGeometry geometry = fivePages();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.top << " + " << c.height);
        EXPECT_EQ(geometry.pagesInView(c.top, c.height), c.pages);
    }
    EXPECT_TRUE(PagePreviewGeometry(QSizeF(100, 200), 0).pagesInView(0, 1000).isEmpty());
}

TEST(PagePreviewGeometry, APageChosenByNumberComesToTheTopAndIsTheCurrentOneAtEveryZoom) {
    PagePreviewGeometry geometry(QSizeF(595, 842), 69);
    for (double zoom : {0.1, 0.25, 0.5, 1.0, 1.37, 4.0}) {
        geometry.setZoom(zoom);
        for (const QSize viewport : {QSize(1200, 600), QSize(300, 40), QSize(1300, 4000)}) {
            const int maximum = geometry.scrollMaximum(viewport);
            for (int page = 0; page < geometry.pageCount(); ++page) {
                SCOPED_TRACE(testing::Message()
                             << "zoom " << zoom << " page " << page << " view " << viewport.height());
                const int top = geometry.topOfPage(page);
                ASSERT_LE(top, maximum); // the scroll bar lets the view get there
                EXPECT_EQ(geometry.currentPage(top, viewport.height()), page);
                EXPECT_EQ(geometry.pagesInView(top, viewport.height()).value(0), page);
                EXPECT_EQ(geometry.pageRect(page, viewport.width()).top() - top, PagePreviewGeometry::gap);
            }
        }
    }
    // Numbers outside the pages come to the first or the last.
    geometry.setZoom(1);
    EXPECT_EQ(geometry.topOfPage(-3), 0);
    EXPECT_EQ(geometry.topOfPage(500), geometry.topOfPage(68));
}

TEST(PagePreviewGeometry, SheetsAreCentredAndTheContentCoversEveryPage) {
    PagePreviewGeometry geometry = fivePages();
    geometry.setZoom(2);
    EXPECT_EQ(geometry.pageSize(), QSize(200, 400));
    // A wide view: the sheet in the middle; a narrow one: the content is
    // wider than the view and scrolls sideways.
    EXPECT_EQ(geometry.pageRect(0, 1000), QRect(400, 12, 200, 400));
    EXPECT_EQ(geometry.contentSize(1000), QSize(1000, 5 * 412 + 12));
    EXPECT_EQ(geometry.contentSize(100).width(), 224);
    EXPECT_EQ(geometry.pageRect(4, 100), QRect(12, 12 + 4 * 412, 200, 400));
    // The content ends with a gap below the last page.
    EXPECT_EQ(geometry.contentSize(1000).height() - geometry.pageRect(4, 1000).bottom() - 1, 12);
    // The scroll range: to the end, or further so the last page can come
    // to the top.
    EXPECT_EQ(geometry.scrollMaximum(QSize(1000, 300)), 5 * 412 + 12 - 300);
    EXPECT_EQ(geometry.scrollMaximum(QSize(1000, 3000)), 4 * 412);
}

TEST(PagePreviewGeometry, ZoomStepsAndFits) {
    // Up and down the ladder, from a step and from between steps, held at
    // the ends.
    struct Step {
        double from;
        double in;
        double out;
    };
    const Step steps[] = {
        {1.0, 1.25, 0.75}, {0.8, 1.0, 0.75}, {0.1, 0.25, 0.1},
        {4.0, 4.0, 3.0},   {3.5, 4.0, 3.0},  {0.5, 2.0 / 3, 1.0 / 3},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.from);
        EXPECT_DOUBLE_EQ(PagePreviewGeometry::zoomInStep(step.from), step.in);
        EXPECT_DOUBLE_EQ(PagePreviewGeometry::zoomOutStep(step.from), step.out);
    }
    // Zooming in from the smallest to the largest and back passes every
    // step once and ends where it started.
    double zoom = PagePreviewGeometry::minimumZoom;
    int ups = 0;
    while (zoom < PagePreviewGeometry::maximumZoom && ups < 100) {
        const double next = PagePreviewGeometry::zoomInStep(zoom);
        ASSERT_GT(next, zoom);
        zoom = next;
        ++ups;
    }
    int downs = 0;
    while (zoom > PagePreviewGeometry::minimumZoom && downs < 100) {
        zoom = PagePreviewGeometry::zoomOutStep(zoom);
        ++downs;
    }
    EXPECT_EQ(ups, downs);
    EXPECT_GT(ups, 5);

    PagePreviewGeometry geometry = fivePages();
    // Width: the sheet fills the view but for a gap on each side.
    EXPECT_DOUBLE_EQ(geometry.fitWidthZoom(QSize(524, 300)), PagePreviewGeometry::maximumZoom); // 5 held at 4
    EXPECT_DOUBLE_EQ(geometry.fitWidthZoom(QSize(224, 300)), 2.0);
    geometry.setZoom(geometry.fitWidthZoom(QSize(224, 300)));
    EXPECT_EQ(geometry.pageSize().width() + 2 * PagePreviewGeometry::gap, 224);
    // Whole page: the narrower of height and width decides.
    EXPECT_DOUBLE_EQ(geometry.fitPageZoom(QSize(1000, 424)), 2.0);
    EXPECT_DOUBLE_EQ(geometry.fitPageZoom(QSize(124, 2000)), 1.0);
    geometry.setZoom(geometry.fitPageZoom(QSize(700, 524)));
    EXPECT_LE(geometry.pageSize().height() + 2 * PagePreviewGeometry::gap, 524);
    EXPECT_LE(geometry.pageSize().width() + 2 * PagePreviewGeometry::gap, 700);
    // A view too small for anything still gives a zoom in range.
    EXPECT_DOUBLE_EQ(geometry.fitPageZoom(QSize(0, 0)), PagePreviewGeometry::minimumZoom);
    geometry.setZoom(100);
    EXPECT_DOUBLE_EQ(geometry.zoom(), PagePreviewGeometry::maximumZoom);
    geometry.setZoom(std::numeric_limits<double>::quiet_NaN());
    EXPECT_DOUBLE_EQ(geometry.zoom(), 1.0);
}

} // namespace
} // namespace tesmarin
