/*
 * Fills and previews two documents: the 2022 plan sheet and the result list of the fee replacement
 * simulation. Each preview call reloads its template, fills it, and builds a preview request with
 * a PDF path and title. It then runs the request through runPrintJob with the shared m_output and
 * keeps the outcome in m_lastJob. Both calls return true whatever the job reported.
 */
#include "print/screens/PlanSheet2022Print.h"

#include "core/Errors.h"
#include "core/TextHelpers.h"
#include "print/PlanPrintText.h"
#include "print/PlanSheets.h"

namespace tesmarin {

// Both templates are loaded here so that sheet() and simulationList() have a report to return
// before any preview has run.
PlanSheet2022Print::PlanSheet2022Print()
    : m_sheet(loadPlanSheet(PlanSheet::Sheet2022)),
      m_simulationList(loadPrintTemplate(QStringLiteral("simulation_list.json"))) {}

PlanSheet2022Print::~PlanSheet2022Print() = default;

bool PlanSheet2022Print::preview(const StoredPlan& plan, int continuationCount) {
    // Reloaded on every call, so each preview starts from the untouched template and not from the
    // previous plan's filled fields.
    m_sheet = loadPlanSheet(PlanSheet::Sheet2022);
    fillPlan2022(m_sheet, plan, continuationCount);
    PrintJobRequest request;
    request.setDestination(PrintDestination::Preview);
    request.pdfPath = planPdfPath(planFileStem(plan));
    request.pdfTitle = QStringLiteral("生活習慣病　療養計画書");
    m_lastJob = runPrintJob(m_sheet, request, m_output);
    return true;
}

bool PlanSheet2022Print::previewSimulationList(const ReportDataset& rows, const QStringList& header,
                                               const QList<ReportTotalRow>& totals) {
    m_simulationList = loadPrintTemplate(QStringLiteral("simulation_list.json"));
    fillSimulationList(m_simulationList, header, totals, rows);
    PrintJobRequest request;
    request.setDestination(PrintDestination::Preview);
    // Named as the list's CSV file is: the title and the month.
    request.pdfTitle = QStringLiteral("生活習慣病管理料置換えシミュレーション") + header.value(0);
    // The PDF file takes the same name as the title. When header is empty, value(0) yields an
    // empty string and the file is named after the bare title.
    request.pdfPath = planPdfPath(request.pdfTitle);
    m_lastJob = runPrintJob(m_simulationList, request, m_output);
    return true;
}

} // namespace tesmarin
