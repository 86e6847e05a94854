#pragma once

#include "db/ClinicRecords.h"
#include "print/screens/PrintJob.h"
#include "report/Report.h"

#include <QString>

namespace tesmarin {

// Printing of the 2024 plan sheets (first visit firstSheet, continuation
// frxReport5) and of the patient list (patientList). A fresh object serves
// one print job; every job starts from the untouched templates.
class PlanSheets2024Print {
public:
    PlanSheets2024Print();
    ~PlanSheets2024Print();
    PlanSheets2024Print(const PlanSheets2024Print&) = delete;
    PlanSheets2024Print& operator=(const PlanSheets2024Print&) = delete;

    // Prints the first-visit sheet of the plan. pinCnt: continuation count;
    // pinITKbn 1: keep the stamp grid; pinPrtKbn 1: print directly (or
    // export), 2: preview; pinPdfKbn 1: export to PDF instead of printing;
    // pinSetPrt 1: show the printer dialog first; pinMoji 1-3: goal text
    // size. False only when the PDF export failed.
    bool PrintSet(const StoredPlan& pclTESMARIN, int pinCnt, int pinITKbn, int pinPrtKbn, int pinPdfKbn,
                  int pinSetPrt, int pinMoji);
    // The same with the continuation sheet.
    bool PrintSet_Keizoku(const StoredPlan& pclTESMARIN, int pinCnt, int pinITKbn, int pinPrtKbn,
                          int pinPdfKbn, int pinSetPrt, int pinMoji);
    // Prints the patient list of the rows (listReportRows; PDF name
    // "患者リスト"). False when the PDF export failed.
    bool printPatientList(const ReportDataset& rows, int pinPrtKbn, int pinPdfKbn);

    // Fill a sheet from the stored plan; give the file-name stem.
    void DataSet(QString& pstFileName);
    void DataSet_Keizoku(QString& pstFileName);
    // Hide the stamp grid of a sheet.
    void HideSet();
    void HideSet_Keizoku();

    Report& firstSheet() { return m_frxReport4; }
    Report& frxReport5() { return m_frxReport5; }
    Report& patientList() { return m_frxReport6; }

    void setOutput(const PrintOutput& output) { m_output = output; }
    // The last job: what it did and the PDF file it wrote or tried to write.
    const PrintJobResult& lastJob() const { return m_lastJob; }
    const QString& lastPdfPath() const { return m_lastPdfPath; }

private:
    bool printSheet(bool continuation, const StoredPlan& plan, int pinCnt, int pinITKbn, int pinPrtKbn,
                    int pinPdfKbn, int pinSetPrt, int pinMoji);
    bool run(const Report& report, const QString& stem, const QString& title, int pinPrtKbn, int pinPdfKbn,
             int pinSetPrt);

    int minCnt = 1;
    int minMoji = 1;
    int minPdfKbn = 0;
    int minITKbn = 0;
    StoredPlan mclTESMARIN;
    Report m_frxReport4;
    Report m_frxReport5;
    Report m_frxReport6;
    PrintOutput m_output;
    PrintJobResult m_lastJob;
    QString m_lastPdfPath;
};

} // namespace tesmarin
