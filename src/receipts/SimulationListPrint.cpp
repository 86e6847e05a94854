/*
 * Builds the month's simulation list as a printable report and writes it to a PDF file.
 * simulationListReport copies every list row into a fifteen-column dataset, loads the list
 * template and fills it with the titles and totals for the given filter and add-on choice.
 * writeSimulationListPdf exports that report under a title made of the fixed heading and the
 * list's month.
 */
#include "receipts/SimulationListPrint.h"

#include "core/DateHelpers.h"
#include "print/PlanPdf.h"
#include "print/PlanSheets.h"
#include "print/SimulationListSheet.h"
#include "receipts/SimulationList.h"
#include "report/ReportPdf.h"

namespace tesmarin {

Report simulationListReport(const SimulationList& list, int filter, bool dataAddOn) {
    // The rows as the report table holds them: LINE1 to LINE14 the texts of
    // the grid's columns 2 to 15, LINE15 empty.
    ReportDataset rows;
    for (int i = 1; i <= 15; ++i)
        rows.columns.append(QStringLiteral("LINE%1").arg(i));
    rows.rows.reserve(list.rows().size());
    for (const SimulationRow& row : list.rows()) {
        // A row longer than 14 cells is cut and a shorter one is padded with empty texts, so each
        // dataset row holds exactly the 15 declared columns.
        QStringList line = row.cells.mid(0, 14);
        while (line.size() < 15)
            line.append(QString());
        rows.rows.append(line);
    }
    Report report = loadPrintTemplate(QStringLiteral("simulation_list.json"));
    fillSimulationList(report, list.printTitles(filter, dataAddOn), list.printTotals(), rows);
    return report;
}

bool writeSimulationListPdf(const SimulationList& list, int filter, bool dataAddOn, const QString& file,
                            QString* error) {
    const Report report = simulationListReport(list, filter, dataAddOn);
    PdfSettings settings;
    settings.title =
        QStringLiteral("生活習慣病管理料置換えシミュレーション") + formatEraShortOrMonth(list.month());
    settings.author = pdfAuthor();
    settings.creator = pdfAuthor();
    return exportReportPdf(report, file, settings, error);
}

} // namespace tesmarin
