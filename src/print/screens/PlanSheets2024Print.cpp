#include "print/screens/PlanSheets2024Print.h"

#include "print/PlanPrintText.h"
#include "print/PlanSheets.h"

namespace tesmarin {

PlanSheets2024Print::PlanSheets2024Print()
    : m_frxReport4(loadPlanSheet(PlanSheet::First2024)),
      m_frxReport5(loadPlanSheet(PlanSheet::Continuation2024)),
      m_frxReport6(loadPrintTemplate(QStringLiteral("patient_list.json"))) {}

PlanSheets2024Print::~PlanSheets2024Print() = default;

bool PlanSheets2024Print::PrintSet(const StoredPlan& pclTESMARIN, int pinCnt, int pinITKbn, int pinPrtKbn,
                                   int pinPdfKbn, int pinSetPrt, int pinMoji) {
    return printSheet(false, pclTESMARIN, pinCnt, pinITKbn, pinPrtKbn, pinPdfKbn, pinSetPrt, pinMoji);
}

bool PlanSheets2024Print::PrintSet_Keizoku(const StoredPlan& pclTESMARIN, int pinCnt, int pinITKbn,
                                           int pinPrtKbn, int pinPdfKbn, int pinSetPrt, int pinMoji) {
    return printSheet(true, pclTESMARIN, pinCnt, pinITKbn, pinPrtKbn, pinPdfKbn, pinSetPrt, pinMoji);
}

bool PlanSheets2024Print::printSheet(bool continuation, const StoredPlan& plan, int pinCnt, int pinITKbn,
                                     int pinPrtKbn, int pinPdfKbn, int pinSetPrt, int pinMoji) {
    mclTESMARIN = plan;
    minCnt = pinCnt;
    minMoji = pinMoji;
    minPdfKbn = pinPdfKbn;
    minITKbn = pinITKbn;
    Report& report = continuation ? m_frxReport5 : m_frxReport4;
    report = loadPlanSheet(continuation ? PlanSheet::Continuation2024 : PlanSheet::First2024);
    if (minITKbn != 1) {
        if (continuation)
            HideSet_Keizoku();
        else
            HideSet();
    }
    QString stem;
    if (continuation)
        DataSet_Keizoku(stem);
    else
        DataSet(stem);
    return run(report, stem, QStringLiteral("生活習慣病　療養計画書"), pinPrtKbn, pinPdfKbn, pinSetPrt);
}

bool PlanSheets2024Print::run(const Report& report, const QString& stem, const QString& title, int pinPrtKbn,
                              int pinPdfKbn, int pinSetPrt) {
    PrintJobRequest request;
    request.prtKbn = pinPrtKbn;
    request.pdf = pinPdfKbn == 1;
    request.printerDialog = pinSetPrt == 1;
    request.pdfPath = planPdfPath(stem);
    request.pdfTitle = title;
    m_lastPdfPath = request.pdf && pinPrtKbn == kPrintDirect ? request.pdfPath : QString();
    m_lastJob = runPrintJob(report, request, m_output);
    if (m_lastJob.cancelled)
        m_lastPdfPath.clear(); // nothing was written
    return m_lastJob.ok;
}

void PlanSheets2024Print::DataSet(QString& pstFileName) {
    fillPlan2024First(m_frxReport4, mclTESMARIN, planFillOptionsFromSettings(minCnt, minMoji));
    pstFileName = planFileStem(mclTESMARIN);
}

void PlanSheets2024Print::DataSet_Keizoku(QString& pstFileName) {
    fillPlan2024Continuation(m_frxReport5, mclTESMARIN, planFillOptionsFromSettings(minCnt, minMoji));
    pstFileName = planFileStem(mclTESMARIN);
}

void PlanSheets2024Print::HideSet() {
    hideStampGrid(m_frxReport4);
}

void PlanSheets2024Print::HideSet_Keizoku() {
    hideStampGrid(m_frxReport5);
}

bool PlanSheets2024Print::printPatientList(const ReportDataset& rows, int pinPrtKbn, int pinPdfKbn) {
    m_frxReport6 = loadPrintTemplate(QStringLiteral("patient_list.json"));
    m_lastJob = PrintJobResult{};
    m_lastPdfPath.clear();
    m_frxReport6.setDataset(rows);
    return run(m_frxReport6, QStringLiteral("患者リスト"), QStringLiteral("患者一覧"), pinPrtKbn, pinPdfKbn,
               0);
}

} // namespace tesmarin
