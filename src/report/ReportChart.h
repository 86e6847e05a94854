#pragma once

#include <QList>
#include <QRectF>
#include <QString>

class QPainter;

namespace tesmarin {

struct ReportObject;

// The value axis of a bar chart: from bottom to top in steps of step, each
// a round figure (1, 2 or 5 times a power of ten) and zero among the marks.
struct ReportChartScale {
    double bottom = 0;
    double top = 0;
    double step = 1;

    // The marked figures from bottom to top.
    QList<double> marks() const;
};

// The axis for bars reaching from zero to each of the values: about five
// steps, zero always inside; all values zero give 0 to 10,000. With
// roomForValues a further 15 % of the span at each end that has bars, for
// the values written outside the bars' ends.
ReportChartScale reportChartScale(const QList<double>& values, bool roomForValues);

// "1,234,000": an axis mark as the chart writes it (whole, digits grouped).
QString reportChartMarkText(double value);

// Draws a BarChart object into its box (device coordinates): the axis title
// turned upright at the left, the marks of the value axis with light rules
// across the plot, one bar per category (its label under the plot) and,
// with showValues, each bar's value text just above a bar that goes up and
// just below one that goes down. Texts are in the object's font and size.
void paintReportChart(QPainter& painter, const ReportObject& object, const QRectF& box);

} // namespace tesmarin
