#include "print/screens/PlanSheet2022Print.h"

#include "core/Errors.h"
#include "core/TextHelpers.h"
#include "print/PlanPrintText.h"
#include "print/PlanSheets.h"

namespace tesmarin {

PlanSheet2022Print::PlanSheet2022Print()
    : m_frxReport1(loadPlanSheet(PlanSheet::Sheet2022)),
      m_frxReport2(loadPrintTemplate(QStringLiteral("simulation_list.json"))) {}

PlanSheet2022Print::~PlanSheet2022Print() = default;

bool PlanSheet2022Print::PrintSet(const StoredPlan& pclTESMARIN, int pinCnt) {
    mclTESMARIN = pclTESMARIN;
    minCnt = pinCnt;
    m_frxReport1 = loadPlanSheet(PlanSheet::Sheet2022);
    DataSet();
    PrintJobRequest request;
    request.prtKbn = kPrintPreview;
    request.pdfPath = planPdfPath(planFileStem(mclTESMARIN));
    request.pdfTitle = QStringLiteral("生活習慣病　療養計画書");
    m_lastJob = runPrintJob(m_frxReport1, request, m_output);
    return true;
}

void PlanSheet2022Print::DataSet() {
    fillPlan2022(m_frxReport1, mclTESMARIN, minCnt);
}

bool PlanSheet2022Print::previewSimulationList(const ReportDataset& rows, const QStringList& plsHeader,
                                   const QList<ReportTotalRow>& plsGokei) {
    m_frxReport2 = loadPrintTemplate(QStringLiteral("simulation_list.json"));
    fillSimulationList(m_frxReport2, plsHeader, plsGokei, rows);
    PrintJobRequest request;
    request.prtKbn = kPrintPreview;
    // Named as the list's CSV file is: the title and the month.
    request.pdfTitle = QStringLiteral("生活習慣病管理料置換えシミュレーション") + plsHeader.value(0);
    request.pdfPath = planPdfPath(request.pdfTitle);
    m_lastJob = runPrintJob(m_frxReport2, request, m_output);
    return true;
}

} // namespace tesmarin
