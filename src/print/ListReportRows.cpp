/*
 * Turns list lines into a dataset with the fixed columns LINE1 to LINE15, so that every row has
 * exactly fifteen cells.
 */
#include "print/ListReportRows.h"

namespace tesmarin {

namespace {
constexpr int listColumns = 15;
} // namespace

ReportDataset listReportRows(const QList<QStringList>& lines) {
    ReportDataset dataset;
    for (int i = 1; i <= listColumns; ++i)
        dataset.columns.append(QStringLiteral("LINE%1").arg(i));
    dataset.rows.reserve(lines.size());
    for (const QStringList& line : lines) {
        QStringList row;
        row.reserve(listColumns);
        for (int i = 0; i < listColumns; ++i) {
            const QString cell = line.value(i);
            // value(i) yields a null text past the line's end; it is replaced with an empty,
            // non-null one.
            row.append(cell.isNull() ? QStringLiteral("") : cell);
        }
        dataset.rows.append(row);
    }
    return dataset;
}

} // namespace tesmarin
