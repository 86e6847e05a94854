#pragma once

#include "receipts/SimulationGraph.h"

#include <QList>
#include <QStringList>

class QAbstractBarSeries;
class QBarCategoryAxis;
class QChart;
class QFont;
class QValueAxis;

namespace tesmarin {

// Labels of the result graph that stay readable at any number of bands and
// any bar height:
// - the band labels under the bars are turned upright (-90°) when the widest
//   of them does not fit the width of one band, so none is cut ("-10…");
// - with showValues, each bar's value is written as writeBarValues does; the
//   value axis gets room for them;
// - the value axis is stepped in whole numbers (1, 2, 5, 10, …), as the bars
//   count receipts.
// The labels are items of the chart's scene, so the print, which renders the
// chart view, shows them as the screen does. They follow the chart's plot
// area when the window changes size.
void labelGraphBars(QChart& chart, QAbstractBarSeries& series, QBarCategoryAxis& bands, QValueAxis& counts,
                    const QList<GraphBar>& bars, bool showValues);

// Writes the value of each bar (texts: one per category, with thousands
// separators; an empty text writes nothing) in black just outside the bar's
// end (ends: in the series' units), above a bar that goes up and below one
// that goes down, so that a bar one or two pixels high still shows its value.
// The values follow the chart's plot area.
void writeBarValues(QChart& chart, QAbstractBarSeries& series, const QList<qreal>& ends,
                    const QStringList& texts, const QFont& font);

} // namespace tesmarin
