/*
 * Prints the 2026 plan sheet. PrintSet_Keizoku stores its arguments in members and reloads the
 * template. It hides the stamp grid unless minITKbn is 1, fills the sheet through DataSet_Keizoku,
 * and runs the print job. DataSet_Keizoku reads mclTESMARIN, minCnt and minMoji, so it relies on
 * PrintSet_Keizoku having set them first.
 */
#include "print/screens/PlanSheet2026Print.h"

#include "print/PlanPrintText.h"
#include "print/PlanSheets.h"

namespace tesmarin {

PlanSheet2026Print::PlanSheet2026Print() : m_frxReport5(loadPlanSheet(PlanSheet::Sheet2026)) {}

bool PlanSheet2026Print::PrintSet_Keizoku(const StoredPlan& pclTESMARIN, int pinCnt, int pinITKbn,
                                          int pinPrtKbn, int pinPdfKbn, int pinSetPrt, int pinMoji) {
    mclTESMARIN = pclTESMARIN;
    minCnt = pinCnt;
    minMoji = pinMoji;
    minPdfKbn = pinPdfKbn;
    minITKbn = pinITKbn;
    // Reloading drops anything filled by an earlier call before the grid is hidden and the sheet
    // filled again.
    m_frxReport5 = loadPlanSheet(PlanSheet::Sheet2026);
    if (minITKbn != 1)
        HideSet_Keizoku();
    QString stem;
    DataSet_Keizoku(stem);

    PrintJobRequest request;
    request.prtKbn = pinPrtKbn;
    request.pdf = pinPdfKbn == 1;
    request.printerDialog = pinSetPrt == 1;
    request.pdfPath = planPdfPath(stem);
    request.pdfTitle = QStringLiteral("生活習慣病　療養計画書");
    // A PDF path is kept only when a PDF was asked for and pinPrtKbn is kPrintDirect; for any
    // other combination lastPdfPath() stays empty.
    m_lastPdfPath = request.pdf && pinPrtKbn == kPrintDirect ? request.pdfPath : QString();
    m_lastJob = runPrintJob(m_frxReport5, request, m_output);
    if (m_lastJob.cancelled)
        m_lastPdfPath.clear(); // nothing was written
    return m_lastJob.ok;
}

void PlanSheet2026Print::DataSet_Keizoku(QString& pstFileName) {
    fillPlan2026(m_frxReport5, mclTESMARIN, planFillOptionsFromSettings(minCnt, minMoji));
    // The file stem goes back through the out parameter, so PrintSet_Keizoku can derive the PDF
    // path from it.
    pstFileName = planFileStem(mclTESMARIN);
}

void PlanSheet2026Print::HideSet_Keizoku() {
    hideStampGrid(m_frxReport5);
}

} // namespace tesmarin
