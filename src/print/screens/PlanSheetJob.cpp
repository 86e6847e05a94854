/*
 * Turns plan print options into a print request for an already filled sheet, runs it, and reports
 * the result together with the PDF path written.
 */
#include "print/screens/PlanSheetJob.h"

#include "print/PlanPrintText.h"

namespace tesmarin {

PlanSheetJob runPlanSheetJob(const Report& sheet, const StoredPlan& plan, const PlanPrintOptions& options,
                             const PrintOutput& output) {
    PrintJobRequest request;
    request.setDestination(options.destination);
    request.printerDialog = options.choosePrinter;
    request.pdfPath = options.pdfFile.isEmpty() ? planPdfPath(planFileStem(plan)) : options.pdfFile;
    request.pdfTitle = QStringLiteral("生活習慣病　療養計画書");
    PlanSheetJob job;
    job.result = runPrintJob(sheet, request, output);
    // The path is reported only for PDF-file jobs that were not cancelled, so printer and preview
    // jobs leave pdfPath empty.
    if (options.destination == PrintDestination::PdfFile && !job.result.cancelled)
        job.pdfPath = request.pdfPath;
    return job;
}

} // namespace tesmarin
