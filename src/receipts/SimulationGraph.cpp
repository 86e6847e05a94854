/*
 * Turns a month's simulation list into graph figures. graphDataOf walks the rows once: it counts
 * rows and disease kinds, sums the yen differences and the positive ones, and tallies each
 * difference into its 1,000-yen band through differenceBand. Because QMap iterates by key, the
 * bars come out in ascending band order.
 */
#include "receipts/SimulationGraph.h"

#include "core/TextHelpers.h"

#include <QMap>
#include <cstdlib>

namespace tesmarin {

std::optional<int> differenceBand(qint64 yen) {
    if (yen > 10999 || yen < -10999)
        return std::nullopt;
    // Example: −2,345 yen gives 2 thousands and band −2000, while 500 yen gives 0 thousands and so
    // band 1.
    const int thousands = int(std::llabs(yen) / 1000);
    if (thousands == 0)
        return yen < 0 ? -1 : 1;
    return yen < 0 ? -thousands * 1000 : thousands * 1000;
}

SimulationGraphData graphDataOf(const SimulationList& list) {
    SimulationGraphData data;
    QMap<int, int> counts;
    for (const SimulationRow& row : list.rows()) {
        ++data.kept;
        if (row.receipt.BKBN >= 1 && row.receipt.BKBN <= 3)
            ++data.kinds[row.receipt.BKBN - 1];
        const qint64 yen = row.replacement.differenceYen;
        data.differenceYen += yen;
        if (yen > 0) {
            data.positiveYen += yen;
            ++data.positiveCount;
        }
        if (const std::optional<int> band = differenceBand(yen))
            ++counts[*band];
    }
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        GraphBar bar;
        bar.band = it.key();
        bar.label = groupDigits(qint64(it.key()));
        bar.red = it.key() < 0;
        // A negative band carries its count negated and is marked red, so three receipts in band
        // −1000 give value −3.
        bar.value = bar.red ? -it.value() : it.value();
        data.bars.append(bar);
    }
    return data;
}

} // namespace tesmarin
