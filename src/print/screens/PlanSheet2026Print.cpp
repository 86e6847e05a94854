#include "print/screens/PlanSheet2026Print.h"

#include "print/PlanPrintText.h"
#include "print/PlanSheets.h"
#include "print/screens/PlanSheetJob.h"

namespace tesmarin {

PlanSheet2026Print::PlanSheet2026Print() : m_sheet(loadPlanSheet(PlanSheet::Sheet2026)) {}

bool PlanSheet2026Print::print(const StoredPlan& plan, const PlanPrintOptions& options) {
    m_sheet = loadPlanSheet(PlanSheet::Sheet2026);
    if (!options.stampGrid)
        hideStampGrid(m_sheet);
    fillPlan2026(m_sheet, plan, planFillOptionsFromSettings(options.continuationCount, options.goalTextSize));
    const PlanSheetJob job = runPlanSheetJob(m_sheet, plan, options, m_output);
    m_lastJob = job.result;
    m_lastPdfPath = job.pdfPath;
    return m_lastJob.ok;
}

} // namespace tesmarin
