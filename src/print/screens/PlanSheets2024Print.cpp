/*
 * Prints the 2024 first-plan and continuation sheets and the patient list. Both sheet calls go
 * through printSheet, which reloads the matching template and hides the stamp grid unless options
 * ask for it. It then fills the sheet and hands it to runPlanSheetJob. The patient list builds its
 * own request instead. Every job overwrites m_lastJob and m_lastPdfPath and returns the job's ok
 * flag.
 */
#include "print/screens/PlanSheets2024Print.h"

#include "print/PlanPrintText.h"
#include "print/PlanSheets.h"
#include "print/screens/PlanSheetJob.h"

namespace tesmarin {

PlanSheets2024Print::PlanSheets2024Print()
    : m_firstSheet(loadPlanSheet(PlanSheet::First2024)),
      m_continuationSheet(loadPlanSheet(PlanSheet::Continuation2024)),
      m_patientList(loadPrintTemplate(QStringLiteral("patient_list.json"))) {}

PlanSheets2024Print::~PlanSheets2024Print() = default;

bool PlanSheets2024Print::printFirstSheet(const StoredPlan& plan, const PlanPrintOptions& options) {
    return printSheet(false, plan, options);
}

bool PlanSheets2024Print::printContinuationSheet(const StoredPlan& plan, const PlanPrintOptions& options) {
    return printSheet(true, plan, options);
}

bool PlanSheets2024Print::printSheet(bool continuation, const StoredPlan& plan,
                                     const PlanPrintOptions& options) {
    // The reference selects a member, so the filled sheet stays readable through firstSheet() or
    // continuationSheet() after the job.
    Report& sheet = continuation ? m_continuationSheet : m_firstSheet;
    // Assigning a freshly loaded template clears any fill and hidden grid left by an earlier job
    // on the same object.
    sheet = loadPlanSheet(continuation ? PlanSheet::Continuation2024 : PlanSheet::First2024);
    if (!options.stampGrid)
        hideStampGrid(sheet);
    // The continuation count and goal text size are turned into fill options once and shared by
    // both fill functions.
    const PlanFillOptions fill = planFillOptionsFromSettings(options.continuationCount, options.goalTextSize);
    if (continuation)
        fillPlan2024Continuation(sheet, plan, fill);
    else
        fillPlan2024First(sheet, plan, fill);
    const PlanSheetJob job = runPlanSheetJob(sheet, plan, options, m_output);
    m_lastJob = job.result;
    m_lastPdfPath = job.pdfPath;
    return m_lastJob.ok;
}

bool PlanSheets2024Print::printPatientList(const ReportDataset& rows, PrintDestination destination) {
    m_patientList = loadPrintTemplate(QStringLiteral("patient_list.json"));
    // The last result and path are reset first. Otherwise a printer or preview job, which sets no
    // path below, would leave the path of an earlier PDF export.
    m_lastJob = PrintJobResult{};
    m_lastPdfPath.clear();
    m_patientList.setDataset(rows);
    PrintJobRequest request;
    request.setDestination(destination);
    request.pdfPath = planPdfPath(QStringLiteral("患者リスト"));
    request.pdfTitle = QStringLiteral("患者一覧");
    m_lastJob = runPrintJob(m_patientList, request, m_output);
    if (destination == PrintDestination::PdfFile && !m_lastJob.cancelled)
        m_lastPdfPath = request.pdfPath;
    return m_lastJob.ok;
}

} // namespace tesmarin
