#pragma once

#include "db/ClinicRecords.h"
#include "print/screens/PrintJob.h"
#include "report/Report.h"

#include <QString>

namespace tesmarin {

// Printing of the 2026 plan sheet (frxReport5), one layout for first and
// continued plans. A fresh object serves one print job.
class PlanSheet2026Print {
public:
    PlanSheet2026Print();

    // Arguments as PlanSheets2024Print::PrintSet; prints the 2026 sheet whatever the
    // count. False only when the PDF export failed.
    bool PrintSet_Keizoku(const StoredPlan& pclTESMARIN, int pinCnt, int pinITKbn, int pinPrtKbn,
                          int pinPdfKbn, int pinSetPrt, int pinMoji);

    void DataSet_Keizoku(QString& pstFileName);
    void HideSet_Keizoku();

    Report& frxReport5() { return m_frxReport5; }

    void setOutput(const PrintOutput& output) { m_output = output; }
    const PrintJobResult& lastJob() const { return m_lastJob; }
    const QString& lastPdfPath() const { return m_lastPdfPath; }

private:
    int minCnt = 1;
    int minMoji = 1;
    int minPdfKbn = 0;
    int minITKbn = 0;
    StoredPlan mclTESMARIN;
    Report m_frxReport5;
    PrintOutput m_output;
    PrintJobResult m_lastJob;
    QString m_lastPdfPath;
};

} // namespace tesmarin
