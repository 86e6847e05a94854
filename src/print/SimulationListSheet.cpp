/*
 * Fills the simulation list sheet: seven header texts, two total lines built from the total rows,
 * and the detail rows as the report's dataset.
 */
#include "print/SimulationListSheet.h"

#include "core/Errors.h"
#include "core/TextHelpers.h"

namespace tesmarin {

namespace {

// Groups the digits with groupDigits; text it cannot convert, such as a blank or non-numeric
// total, comes back unchanged.
QString grouped(const QString& number) {
    try {
        return groupDigits(number);
    } catch (const ConversionError&) {
        return number;
    }
}

} // namespace

QString simulationTotalText(const ReportTotalRow& total, bool withCommas) {
    auto part = [withCommas](const QString& value) { return withCommas ? grouped(value) : value; };
    // Gokei2 is never grouped, with or without commas. Only the grouped form is trimmed; the plain
    // one keeps its padding spaces.
    const QString text = part(total.Gokei1) + QStringLiteral("円") + QStringLiteral("    （   +") +
                         total.Gokei2 + QStringLiteral("％ ＝  ") + part(total.Gokei3) +
                         QStringLiteral("／") + part(total.Gokei4) + QStringLiteral("）  (") +
                         part(total.Gokei5) + QStringLiteral("件)");
    return withCommas ? text.trimmed() : text;
}

void fillSimulationList(Report& report, const QStringList& titles, const QList<ReportTotalRow>& totals,
                        const ReportDataset& rows) {
    const char* const headerObjects[] = {"M1", "M2", "M3", "M4", "M5", "M6", "M9"};
    // titles.value gives an empty text for any missing title. The seventh title goes to M9,
    // because M7 and M8 hold the totals.
    for (qsizetype i = 0; i < 7; ++i)
        report.setText(QLatin1String(headerObjects[i]), titles.value(i));
    // A missing total row gives a default row, so the line is still built. The first row is
    // printed plain and the second with grouped digits.
    report.setText(QStringLiteral("M7"), simulationTotalText(totals.value(0), false));
    report.setText(QStringLiteral("M8"), simulationTotalText(totals.value(1), true));
    report.setDataset(rows);
}

} // namespace tesmarin
