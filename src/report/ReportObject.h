#pragma once

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>

namespace tesmarin {

// What a page object draws.
enum class ReportObjectKind {
    Text,      // a text box: wraps inside its box, optionally framed and filled
    CheckBox,  // a framed square, ticked when checked
    Ellipse,   // an outline circling printed words; usually hidden until filled
    Rectangle, // a frame, optionally filled
    Line,      // from the top-left to the bottom-right corner of its box
    BarChart,  // a bar chart of figures with its value axis (ReportChart)
};

// One bar of a bar chart: the category's label under it (lines broken with
// "\n"), the figure it reaches from zero, and the text written beside its
// end when the chart shows values (empty: nothing written).
struct ReportChartBar {
    QString label;
    double value = 0;
    QString valueText;
};

// What a bar chart object draws, set by the fill step: one bar per category
// from left to right, in positiveColor above zero and negativeColor below,
// on a value axis stepped in round figures (reportChartScale) titled
// valueAxisTitle; with showValues each bar's valueText just outside its end.
struct ReportChart {
    QList<ReportChartBar> bars;
    QString valueAxisTitle;
    bool showValues = false;
    QColor positiveColor = Qt::blue;
    QColor negativeColor = Qt::red;
};

// One named object of a page template. Positions and sizes are millimetres
// from the top-left corner of the band that holds the object (for a sheet: the
// printable area of the page). Font sizes and frame widths are given as the
// template gives them, in pixels at 96 dpi (15 px is about 11 pt).
struct ReportObject {
    QString name;
    ReportObjectKind kind = ReportObjectKind::Text;
    QRectF rect;

    // Text objects.
    QString text;
    QString fontFamily;    // the template's family ("ＭＳ 明朝"); substituted when drawn
    qreal fontSizePx = 15; // character height in 96-dpi pixels
    // The size the template gives; the fill step may set another starting
    // size, the smallest size a text is shrunk to stays tied to this one.
    qreal designFontSizePx = 15;
    // What the user calls the box ("【②行動目標】"), for messages about a
    // text that does not fit; empty for fixed captions.
    QString label;
    bool bold = false;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool wordWrap = true;
    int rotation = 0;  // 0, 90, 180 or 270 degrees, counter-clockwise
    QString dataField; // detail band of a list: the column whose value is the text
    QColor textColor = Qt::black;

    // Every kind.
    qreal frameWidthPx = 0; // 0: no frame (a check box, ellipse or line always draws at least 1 px)
    QColor frameColor = Qt::black;
    QColor fillColor; // invalid: not filled
    bool visible = true;

    // Check boxes.
    bool checked = false;

    // Bar charts (their labels are drawn in the object's font and size).
    ReportChart chart;

    // The family names a vertical-writing face with a leading "@"; with a
    // rotation of 270 the text then reads top to bottom with upright glyphs.
    bool isVerticalWriting() const { return fontFamily.startsWith(QLatin1Char('@')) && rotation == 270; }

    // Font size in points (1 px at 96 dpi = 0.75 pt).
    qreal fontSizePt() const { return fontSizePx * 0.75; }
    void setFontSizePt(qreal points) { fontSizePx = points / 0.75; }
};

} // namespace tesmarin
