#pragma once

#include "receipts/SimulationList.h"

#include <QList>
#include <QString>
#include <optional>

namespace tesmarin {

// The 1,000-yen band of a difference in yen: 1 for 0 to 999, 1000 for 1,000
// to 1,999, … 10000 for 10,000 to 10,999; -1 for -999 to -1, -1000 for
// -1,999 to -1,000, … -10000; none outside -10,999 to 10,999.
std::optional<int> differenceBand(qint64 yen);

// One bar of the graph: the band, its label (with separators), the number
// of receipts (negative for a negative band) and whether it is drawn red.
struct GraphBar {
    int band = 0;
    QString label;
    int value = 0;
    bool red = false;
};

// The graph figures of one month (SimulationGraphWindow's loadData) computed from the
// simulation list of the month with the disease filter and the add-on box.
struct SimulationGraphData {
    QList<GraphBar> bars; // sorted by band
    int kept = 0;
    int kinds[3] = {0, 0, 0};
    qint64 differenceYen = 0;
    qint64 positiveYen = 0;
    int positiveCount = 0;
};
SimulationGraphData graphDataOf(const SimulationList& list);

} // namespace tesmarin
