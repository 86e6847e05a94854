/*
 * Works out the value axis of a bar chart and draws a BarChart object into its box.
 * paintReportChart measures the object's font and the bars' label lines first. It then gets the
 * scale from reportChartScale and reserves room for the axis title, the widest mark text and the
 * labels, which fixes the plot rectangle. It draws into that rectangle in order: the mark rules
 * and their figures, the upright title, the two axes, then each bar with its value text and label.
 * All painter changes sit between one save and its restore.
 */
#include "report/ReportChart.h"

#include "core/TextHelpers.h"
#include "report/ReportFonts.h"
#include "report/ReportObject.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace tesmarin {

namespace {

constexpr double kMmPerInch = 25.4;
// Room inside the chart's frame and between its parts, in millimetres.
constexpr double kPaddingMm = 2.5;
constexpr double kGapMm = 1.0;
// The share of a category's width its bar takes.
constexpr double kBarShare = 0.8;

// A round step for about `parts` axis intervals over span: 1, 2 or 5 times
// a power of ten.
double roundStep(double span, int parts) {
    // Example: span 3450 over 5 parts gives raw 690 and power 100. None of 100, 200 or 500 reaches
    // 690, so the step is 1000.
    const double raw = span / parts;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 5.0}) {
        if (raw <= factor * power)
            return factor * power;
    }
    return 10.0 * power;
}

} // namespace

// Stops half a step past top, so rounding in the repeated additions cannot drop the top mark.
QList<double> ReportChartScale::marks() const {
    QList<double> result;
    for (double v = bottom; v <= top + step / 2; v += step)
        result.append(v);
    return result;
}

ReportChartScale reportChartScale(const QList<double>& values, bool roomForValues) {
    // Both start at zero, so the scale always includes zero, whatever sign the values have.
    double lowest = 0;
    double highest = 0;
    for (double value : values) {
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
    }
    // With every value zero the span would be zero, and roundStep would take the logarithm of
    // zero.
    if (lowest == 0 && highest == 0)
        highest = 10000;
    if (roomForValues) {
        const double room = (highest - lowest) * 0.15;
        // Room is added only at an end that bars reach. With values 0 to 3000 the room is 450, so
        // highest becomes 3450, the step 1000 and top 4000.
        lowest -= lowest < 0 ? room : 0;
        highest += highest > 0 ? room : 0;
    }
    ReportChartScale scale;
    scale.step = roundStep(highest - lowest, 5);
    scale.bottom = std::floor(lowest / scale.step) * scale.step;
    scale.top = std::ceil(highest / scale.step) * scale.step;
    return scale;
}

QString reportChartMarkText(double value) {
    return groupDigits(qint64(std::llround(value)));
}

void paintReportChart(QPainter& painter, const ReportObject& object, const QRectF& box) {
    const ReportChart& chart = object.chart;
    // Device units per millimetre, taken from the vertical logical resolution.
    const double perMm = painter.device()->logicalDpiY() / kMmPerInch;
    const double padding = kPaddingMm * perMm;
    const double gap = kGapMm * perMm;
    const QFont font = reportFont(object);
    const QFontMetricsF metrics(font, painter.device());
    const double lineHeight = metrics.height();

    QList<double> values;
    int labelLines = 1;
    for (const ReportChartBar& bar : chart.bars) {
        values.append(bar.value);
        // A label with one "\n" needs two lines. The tallest label fixes the room left under the
        // plot for every label.
        labelLines = std::max(labelLines, int(bar.label.count(QLatin1Char('\n'))) + 1);
    }
    const ReportChartScale scale = reportChartScale(values, chart.showValues);
    const QList<double> marks = scale.marks();
    double markWidth = 0;
    for (double mark : marks)
        markWidth = std::max(markWidth, metrics.horizontalAdvance(reportChartMarkText(mark)));

    const double titleWidth = chart.valueAxisTitle.isEmpty() ? 0 : lineHeight + gap;
    // The left edge leaves room for the padding, the title column, the widest mark and a gap. The
    // top leaves half a line so the top mark's figure, centred on its rule, stays inside the box.
    const QRectF plot(
        QPointF(box.left() + padding + titleWidth + markWidth + gap, box.top() + padding + lineHeight / 2),
        QPointF(box.right() - padding, box.bottom() - padding - labelLines * lineHeight - gap));
    // A box too small for the plot draws nothing.
    if (plot.width() <= 0 || plot.height() <= 0)
        return;
    auto yOf = [&](double value) {
        // Linear mapping. With bottom 0, top 4000 and a plot 400 units high, the value 1000 lies
        // 100 units above plot.bottom().
        return plot.bottom() - (value - scale.bottom) / (scale.top - scale.bottom) * plot.height();
    };

    painter.save();
    painter.setFont(font);
    // Rules are 0.1 mm wide, but never thinner than one device unit.
    const double thin = std::max(1.0, 0.1 * perMm);

    // The marks with their rules across the plot; the zero rule darker.
    for (double mark : marks) {
        const double y = yOf(mark);
        painter.setPen(QPen(mark == 0 ? QColor(Qt::darkGray) : QColor(0xd8, 0xd8, 0xd8), thin));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(plot.left() - gap - markWidth, y - lineHeight / 2, markWidth, lineHeight),
                         Qt::AlignRight | Qt::AlignVCenter, reportChartMarkText(mark));
    }
    if (!chart.valueAxisTitle.isEmpty()) {
        painter.save();
        // Moves the origin to the middle of the title column and turns it so the title reads
        // bottom to top, centred along the plot's height.
        painter.translate(box.left() + padding + lineHeight / 2, plot.center().y());
        painter.rotate(-90);
        painter.drawText(QRectF(-plot.height() / 2, -lineHeight / 2, plot.height(), lineHeight),
                         Qt::AlignCenter | Qt::TextDontClip, chart.valueAxisTitle);
        painter.restore();
    }
    painter.setPen(QPen(Qt::black, thin));
    painter.drawLine(plot.bottomLeft(), plot.topLeft());
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());

    const qsizetype count = chart.bars.size();
    const double categoryWidth = count > 0 ? plot.width() / double(count) : 0;
    // Bars grow from the height of zero, clamped into the scale.
    const double zero = yOf(std::clamp(0.0, scale.bottom, scale.top));
    for (qsizetype i = 0; i < count; ++i) {
        const ReportChartBar& bar = chart.bars.at(i);
        const double left = plot.left() + double(i) * categoryWidth;
        const double centre = left + categoryWidth / 2;
        // A zero bar fills nothing, but its value text and label are still written.
        if (bar.value != 0) {
            const double end = yOf(bar.value);
            // The bar takes kBarShare of its category, centred. min and max keep the rectangle's
            // height positive for a bar going down.
            const QRectF drawn(QPointF(centre - categoryWidth * kBarShare / 2, std::min(zero, end)),
                               QPointF(centre + categoryWidth * kBarShare / 2, std::max(zero, end)));
            painter.fillRect(drawn, bar.value > 0 ? chart.positiveColor : chart.negativeColor);
        }
        painter.setPen(Qt::black);
        if (chart.showValues && !bar.valueText.isEmpty()) {
            const double end = yOf(bar.value);
            // The text goes above the end of a bar that goes up or is zero, and below the end of
            // one that goes down. TextDontClip lets it run wider than its category.
            const QRectF place = bar.value >= 0
                                     ? QRectF(left, end - gap / 2 - lineHeight, categoryWidth, lineHeight)
                                     : QRectF(left, end + gap / 2, categoryWidth, lineHeight);
            painter.drawText(place, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextDontClip, bar.valueText);
        }
        painter.drawText(QRectF(left, plot.bottom() + gap, categoryWidth, labelLines * lineHeight),
                         Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, bar.label);
    }
    painter.restore();
}

} // namespace tesmarin
