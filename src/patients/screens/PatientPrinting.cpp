/*
 * Two print runs of the patient selection screen go through PlanSheets2024Print: a blank plan
 * sheet for one patient, and a list of the marked patients. Both read the print-mode setting and
 * combine it with the PDF flag to choose the destination.
 */
#include "patients/screens/PatientPrinting.h"

#include "core/AppSettings.h"
#include "core/Settings.h"
#include "print/ListReportRows.h"
#include "print/screens/PlanSheets2024Print.h"
#include "print/screens/PrintJob.h"

namespace tesmarin {

bool printBlankSheet(const PatientRow& row, int kind, bool pdf, const PrintOutput& output,
                     QStringList* cutText) {
    const StoredPlan plan = blankSheetPlan(row, kind);
    const int printMode = settings::readInt(settings::param::printMode);
    PlanSheets2024Print print;
    print.setOutput(output);
    PlanPrintOptions options;
    // The kind also serves as the continuation count on the options.
    options.continuationCount = kind;
    options.stampGrid = true;
    options.destination = printDestination(printMode, pdf);
    const bool done =
        kind == 1 ? print.printFirstSheet(plan, options) : print.printContinuationSheet(plan, options);
    if (cutText != nullptr)
        *cutText = print.lastJob().cutText;
    // A job that ended without output (a print mode that neither prints nor
    // previews) is no printed sheet: the row keeps its mark.
    const PrintJobResult& job = print.lastJob();
    return done && (job.printed || job.exported || job.previewed);
}

bool printPatientList(const PatientRows& rows, bool pdf, const PrintOutput& output, QString* pdfPath) {
    if (pdfPath != nullptr)
        pdfPath->clear();
    const int printMode = settings::readInt(settings::param::printMode);
    QList<QStringList> lines;
    for (const PatientRow& row : rows) {
        // Unmarked rows are skipped; with nothing marked, an empty list is still handed to the
        // printer.
        if (!row.marked)
            continue;
        QStringList line;
        // The range is inclusive, from kColDisplayNo through kColDiseaseText, in the grid's order.
        for (int column = kColDisplayNo; column <= kColDiseaseText; ++column)
            line.append(row.cell(column));
        lines.append(line);
    }
    PlanSheets2024Print print;
    print.setOutput(output);
    const bool printed = print.printPatientList(listReportRows(lines), printDestination(printMode, pdf));
    // The path is set only on success; clearing it at the start leaves it empty after a failure.
    if (printed && pdfPath != nullptr)
        *pdfPath = print.lastPdfPath();
    return printed;
}

} // namespace tesmarin
