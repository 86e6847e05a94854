// Drawing of the page objects, checked on the pixels of a rendered page.

#include "report/Report.h"
#include "report/ReportFonts.h"
#include "report/ReportPainter.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace tesmarin {
namespace {

constexpr int kDpi = 200;

// The printable area of a sheet drawn on a white image.
QImage render(const Report& report) {
    const QSizeF size = report.printableSize();
    QImage image(qRound(size.width() / 25.4 * kDpi), qRound(size.height() / 25.4 * kDpi),
                 QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(kDpi / 0.0254));
    image.setDotsPerMeterY(qRound(kDpi / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    report.paintPage(painter, 0);
    painter.end();
    return image;
}

QRect pixels(const QRectF& mm) {
    const qreal f = kDpi / 25.4;
    return QRect(qFloor(mm.left() * f), qFloor(mm.top() * f), qCeil(mm.width() * f), qCeil(mm.height() * f));
}

// The bounding box of the ink (non-white pixels) of an image area.
QRect inkIn(const QImage& image, const QRect& area) {
    QRect ink;
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            if (qGray(image.pixel(x, y)) < 160)
                ink = ink.united(QRect(x, y, 1, 1));
        }
    }
    return ink;
}

// A painter on a small image with the resolution of the rendered pages, for
// the layout questions of the engine.
struct Probe {
    Probe() : image(10, 10, QImage::Format_RGB32) {
        image.setDotsPerMeterX(qRound(kDpi / 0.0254));
        image.setDotsPerMeterY(qRound(kDpi / 0.0254));
        painter.begin(&image);
    }
    QImage image;
    QPainter painter;
};

Report sheet(const QByteArray& objects) {
    return Report::fromJson(R"({"page": {"size": "A4"}, "objects": [)" + objects + "]}",
                            QStringLiteral("drawing"));
}

TEST(ReportFonts, TemplateFamiliesAreDrawnWithTheIpaexFaces) {
    const ReportFontFamilies& families = reportFontFamilies();
    ASSERT_TRUE(families.loaded) << "IPAex fonts not found";
    EXPECT_EQ(families.mincho, QStringLiteral("IPAexMincho"));
    EXPECT_EQ(families.gothic, QStringLiteral("IPAexGothic"));
    EXPECT_EQ(substituteFontFamily(QStringLiteral("ＭＳ 明朝")), families.mincho);
    EXPECT_EQ(substituteFontFamily(QStringLiteral("@HGS明朝B")), families.mincho);
    EXPECT_EQ(substituteFontFamily(QStringLiteral("ＭＳ Ｐゴシック")), families.gothic);
    EXPECT_EQ(substituteFontFamily(QStringLiteral("Arial")), families.gothic);
}

TEST(ReportDrawing, LongTextWrapsInsideItsBoxAndNothingIsDrawnOutside) {
    const QRectF box(20, 20, 40, 12);
    QString longText;
    for (int i = 0; i < 12; ++i)
        longText += QStringLiteral("血圧を毎朝測り記録する。");
    Report report = sheet(R"({"name": "T", "rect": [20, 20, 40, 12], "size": 15, "valign": "top"})");
    report.setText(QStringLiteral("T"), longText);
    const QImage image = render(report);

    const QRect inside = pixels(box);
    const QRect ink = inkIn(image, image.rect());
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_TRUE(inside.adjusted(-1, -1, 1, 1).contains(ink)) << "ink outside the box";
    // Wrapped: ink on at least two lines, down to the lower part of the box.
    EXPECT_GT(ink.height(), inside.height() / 2);
    EXPECT_GT(ink.width(), inside.width() * 3 / 4);
    Probe probe;
    EXPECT_FALSE(reportTextFits(report.object(QStringLiteral("T")), longText, probe.painter));
}

TEST(ReportFit, OneLineBoxShrinksItsFontUntilTheWholeValueFits) {
    Report report = sheet(R"({"name": "T", "rect": [0, 0, 40, 5], "size": 15, "wrap": false})");
    Probe probe;
    QPainter& painter = probe.painter;
    const ReportObject& object = report.object(QStringLiteral("T"));
    const QRectF box = object.rect.adjusted(-0.01, -0.01, 0.01, 0.01);
    const struct {
        const char* text;
        qreal smallestPt; // the size it takes at least
        qreal maxPt;      // and at most
    } cases[] = {
        {"105.5", 11.25, 11.25},                 // fits as designed (15 px)
        {"体重を半年で４キロ減らす", 8.0, 10.0}, // 12 ems in a 10-em box
        {"100-120 拍/分 100-120 拍/分", 6.75, 11.0},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const ReportTextFit fit = fitReportText(object, text, &probe.image);
        EXPECT_TRUE(fit.complete) << c.text;
        EXPECT_EQ(fit.lines, QStringList{text});
        EXPECT_GE(fit.pointSize, c.smallestPt - 1e-6) << c.text;
        EXPECT_LE(fit.pointSize, c.maxPt + 1e-6) << c.text;
        const QList<QRectF> cells = reportGlyphCells(object, text, painter);
        EXPECT_EQ(cells.size(), text.size() - text.count(u' '));
        for (const QRectF& cell : cells)
            EXPECT_TRUE(box.contains(cell)) << c.text;
    }
    // The floor is 60 % of the template's size: a longer value is cut with
    // the mark, inside the box.
    const QString tooLong = QStringLiteral("体重を半年で４キロ減らし、毎日三十分歩く");
    const ReportTextFit fit = fitReportText(object, tooLong, &probe.image);
    EXPECT_FALSE(fit.complete);
    EXPECT_NEAR(fit.pointSize, 11.25 * 0.6, 0.01);
    ASSERT_EQ(fit.lines.size(), 1);
    EXPECT_TRUE(fit.lines.first().endsWith(QChar(0x2026)));
    EXPECT_TRUE(tooLong.startsWith(fit.lines.first().chopped(1)));
    for (const QRectF& cell : reportGlyphCells(object, tooLong, painter))
        EXPECT_TRUE(box.contains(cell));
    EXPECT_FALSE(reportTextFits(object, tooLong, painter)) << "at its own size";
}

TEST(ReportFit, AMeasurementKeptForOneBoxIsNotGivenToAnother) {
    // The fitted lines are kept per box and text: the same text in a box of
    // another width or size is measured on its own, and measuring again
    // gives the first answer.
    Report report = sheet(R"({"name": "A", "rect": [0, 0, 40, 12], "size": 15},
                             {"name": "B", "rect": [0, 0, 25, 12], "size": 15})");
    Probe probe;
    const QString text = QStringLiteral("毎日三十分歩き、間食を控え、体重を半年で四キロ減らす");
    const ReportObject& a = report.object(QStringLiteral("A"));
    const ReportTextFit first = fitReportText(a, text, &probe.image);
    const ReportTextFit narrow = fitReportText(report.object(QStringLiteral("B")), text, &probe.image);
    // The narrow box needs a smaller size or other line breaks.
    EXPECT_TRUE(narrow.pointSize < first.pointSize || narrow.lines != first.lines);
    const ReportTextFit again = fitReportText(a, text, &probe.image);
    EXPECT_EQ(again.lines, first.lines);
    EXPECT_EQ(again.pointSize, first.pointSize);

    // The object set to another starting size fits as a new one of that size.
    ReportObject smaller = a;
    smaller.setFontSizePt(7);
    Report fresh = sheet(R"({"name": "A", "rect": [0, 0, 40, 12], "size": 15})");
    fresh.setFontSizePt(QStringLiteral("A"), 7);
    const ReportTextFit sized = fitReportText(smaller, text, &probe.image);
    EXPECT_EQ(sized.pointSize, 7);
    EXPECT_LT(sized.lines.size(), first.lines.size());
    Probe other;
    EXPECT_EQ(fitReportText(fresh.object(QStringLiteral("A")), text, &other.image).lines, sized.lines);
}

TEST(ReportFit, MultiLineBoxStepsThroughTheSheetSizesAndDrawsOnlyWholeLines) {
    // 100 x 20 mm at 15 px (11.25 pt): four lines of 25 ems as designed.
    Report report =
        sheet(R"({"name": "G", "rect": [10, 10, 100, 20], "size": 15, "valign": "top", "label": "【目標】"},
                             {"name": "C", "rect": [10, 40, 60, 5], "text": "見出し"})");
    Probe probe;
    const ReportObject& object = report.object(QStringLiteral("G"));
    const QString sentence = QStringLiteral("血圧を毎朝測り記録する。");
    auto repeated = [&](int times) {
        QString text;
        for (int i = 0; i < times; ++i)
            text += sentence;
        return text;
    };
    const struct {
        int sentences;
        qreal points;
    } steps[] = {{8, 11.25}, {9, 10.0}, {14, 8.0}, {18, 7.5}};
    for (const auto& step : steps) {
        const ReportTextFit fit = fitReportText(object, repeated(step.sentences), &probe.image);
        EXPECT_TRUE(fit.complete) << step.sentences;
        EXPECT_NEAR(fit.pointSize, step.points, 0.01) << step.sentences << " sentences";
        EXPECT_EQ(fit.lines.join(QString()), repeated(step.sentences));
    }
    // The editors' smaller starting size is where the steps begin.
    report.setFontSizePt(QStringLiteral("G"), 8);
    EXPECT_NEAR(fitReportText(report.object(QStringLiteral("G")), repeated(10), &probe.image).pointSize, 8,
                0.01);
    report.setFontSizePt(QStringLiteral("G"), 11.25);

    // Too long for the floor: whole lines only, the last ending with the mark.
    const QString tooLong = repeated(60);
    report.setText(QStringLiteral("G"), tooLong);
    const ReportTextFit fit = fitReportText(object, tooLong, &probe.image);
    EXPECT_FALSE(fit.complete);
    EXPECT_NEAR(fit.pointSize, 6.75, 0.01);
    ASSERT_GE(fit.lines.size(), 2);
    EXPECT_TRUE(fit.lines.last().endsWith(QChar(0x2026)));
    const QRectF box = object.rect.adjusted(-0.01, -0.01, 0.01, 0.01);
    const QList<QRectF> cells = reportGlyphCells(object, tooLong, probe.painter);
    for (const QRectF& cell : cells)
        EXPECT_TRUE(box.contains(cell)) << "a line reaches below the box at y " << cell.y();
    // The ink of the page stays inside the box and ends within one leading
    // of the last line's cells.
    const QImage image = render(report);
    const QRect ink = inkIn(image, pixels(QRectF(0, 0, 120, 35)));
    EXPECT_TRUE(pixels(object.rect).adjusted(-1, -1, 1, 1).contains(ink));
    EXPECT_EQ(report.cutTextLabels(), QStringList{QStringLiteral("【目標】")});
    ASSERT_EQ(report.cutTextObjects().size(), 1);
    EXPECT_EQ(report.cutTextObjects().first()->name, QStringLiteral("G"));

    report.setText(QStringLiteral("G"), repeated(14));
    EXPECT_TRUE(report.cutTextObjects().isEmpty());
}

TEST(ReportDrawing, FontSizeRuleMakesTheTextSmaller) {
    Report report = sheet(R"({"name": "T", "rect": [10, 10, 100, 10], "size": 16, "valign": "top"})");
    report.setText(QStringLiteral("T"), QStringLiteral("目標目標目標目標"));
    const QRect designed = inkIn(render(report), pixels(QRectF(10, 10, 100, 10)));
    report.setFontSizePt(QStringLiteral("T"), 8);
    const QRect small = inkIn(render(report), pixels(QRectF(10, 10, 100, 10)));
    ASSERT_FALSE(designed.isEmpty());
    ASSERT_FALSE(small.isEmpty());
    // 16 px = 12 pt; 8 pt is two thirds of that.
    EXPECT_NEAR(double(small.width()) / designed.width(), 8.0 / 12.0, 0.05);
}

TEST(ReportDrawing, VerticalCaptionsStackUprightCharactersTopToBottom) {
    Report report =
        sheet(R"({"name": "V", "rect": [0, 20, 8, 60], "text": "【重点を置く領域】", "font": "@HGS明朝B",
                  "size": 16, "rotation": 270, "align": "center"})");
    const QImage image = render(report);
    const QRect ink = inkIn(image, image.rect());
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_TRUE(pixels(QRectF(0, 20, 8, 60)).adjusted(-1, -1, 1, 1).contains(ink));
    // Nine characters of 4.23 mm in one column (the ink leaves out the empty
    // parts of the first and last cells).
    const qreal em = 16 * 25.4 / 96;
    EXPECT_GT(ink.height(), ink.width() * 5);
    EXPECT_GT(ink.height() * 25.4 / kDpi, 7 * em);
    EXPECT_LT(ink.height() * 25.4 / kDpi, 9 * em);
}

TEST(ReportDrawing, HiddenObjectsDrawNothingAndTicksShowOnlyWhenChecked) {
    Report report = sheet(R"({"name": "C", "kind": "check", "rect": [10, 10, 5, 5]},
                             {"name": "E", "kind": "ellipse", "rect": [30, 10, 10, 5]},
                             {"name": "T", "rect": [50, 10, 30, 5], "text": "見本"})");
    const QRect boxInside = pixels(QRectF(11, 11, 3, 3));
    EXPECT_TRUE(inkIn(render(report), boxInside).isEmpty()) << "an unticked box is empty inside";
    report.setChecked(QStringLiteral("C"), true);
    EXPECT_FALSE(inkIn(render(report), boxInside).isEmpty()) << "a ticked box shows its tick";

    EXPECT_FALSE(inkIn(render(report), pixels(QRectF(29, 9, 12, 7))).isEmpty());
    report.setVisible(QStringLiteral("E"), false);
    report.setVisible(QStringLiteral("T"), false);
    report.setVisible(QStringLiteral("C"), false);
    EXPECT_TRUE(inkIn(render(report), render(report).rect()).isEmpty());
}

TEST(ReportDrawing, GlyphCellsFollowAlignmentAndLeaveBlanksOut) {
    Report report = sheet(R"({"name": "L", "rect": [10, 0, 60, 6], "size": 15},
                             {"name": "R", "rect": [10, 10, 60, 6], "size": 15, "align": "right"})");
    Probe probe;
    QPainter& painter = probe.painter;
    const QList<QRectF> left =
        reportGlyphCells(report.object(QStringLiteral("L")), QStringLiteral("年　月"), painter);
    const QList<QRectF> right =
        reportGlyphCells(report.object(QStringLiteral("R")), QStringLiteral("年　月"), painter);
    ASSERT_EQ(left.size(), 2); // the full-width blank is left out
    ASSERT_EQ(right.size(), 2);
    const qreal gap = 2 * 25.4 / 96;
    EXPECT_NEAR(left.first().left(), 10 + gap, 0.05);
    EXPECT_NEAR(right.last().right(), 70 - gap, 0.05);
    // Two ems apart (glyph sizes are whole device pixels: within one pixel).
    EXPECT_NEAR(left.last().left() - left.first().left(), 2 * 15 * 25.4 / 96, 25.4 / kDpi);
}

} // namespace
} // namespace tesmarin
