#include "patients/screens/PatientPrinting.h"

#include "core/AppSettings.h"
#include "core/Settings.h"
#include "db/ReportTable.h"
#include "print/screens/PlanSheets2024Print.h"
#include "print/screens/PrintJob.h"

namespace tesmarin {

bool Print2(const PatientRow& row, int kind, bool pdf, const PrintOutput& output, QStringList* cutText) {
    const StoredPlan plan = blankSheetPlan(row, kind);
    const int printMode = settings::readInt(settings::param::printMode);
    PlanSheets2024Print print;
    print.setOutput(output);
    PlanPrintOptions options;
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

bool printPatientList(ReportTable& report, const PatientRows& rows, bool pdf, const PrintOutput& output,
                      QString* pdfPath) {
    if (pdfPath != nullptr)
        pdfPath->clear();
    const QString file = settings::readText(settings::param::reportDatabase);
    const int printMode = settings::readInt(settings::param::printMode);
    // One unit for emptying the table and all lines: committing each line
    // would flush the file once per patient.
    QList<QStringList> lines;
    for (const PatientRow& row : rows) {
        if (!row.marked)
            continue;
        QStringList line;
        for (int column = kColDisplayNo; column <= kColDiseaseText; ++column)
            line.append(row.cell(column));
        lines.append(line);
    }
    const bool written = report.refillReportTable(lines);
    if (!written)
        return false;
    PlanSheets2024Print print;
    print.setOutput(output);
    const bool printed = print.printPatientList(file, printDestination(printMode, pdf));
    if (printed && pdfPath != nullptr)
        *pdfPath = print.lastPdfPath();
    return printed;
}

} // namespace tesmarin
