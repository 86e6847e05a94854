#pragma once

#include "receipts/SimulationGraph.h"

#include <QList>

class QAbstractBarSeries;
class QBarCategoryAxis;
class QChart;
class QValueAxis;

namespace tesmarin {

// Labels of the result graph that stay readable at any number of bands and
// any bar height:
// - the band labels under the bars are turned upright (-90°) when the widest
//   of them does not fit the width of one band, so none is cut ("-10…");
// - with showValues, each bar's value is written in black just outside the
//   bar's end (above a bar that goes up, below one that goes down), so a bar
//   one or two pixels high, or a count of 1, still shows its value; the value
//   axis gets room for them;
// - the value axis is stepped in whole numbers (1, 2, 5, 10, …), as the bars
//   count receipts.
// The labels are items of the chart's scene, so the print, which renders the
// chart view, shows them as the screen does. They follow the chart's plot
// area when the window changes size.
void labelGraphBars(QChart& chart, QAbstractBarSeries& series, QBarCategoryAxis& bands, QValueAxis& counts,
                    const QList<GraphBar>& bars, bool showValues);

} // namespace tesmarin
