#pragma once

#include "db/ClinicRecords.h"
#include "print/screens/PlanPrintOptions.h"
#include "print/screens/PrintJob.h"
#include "report/Report.h"

#include <QString>

namespace tesmarin {

// Printing of the 2024 plan sheets (the first-plan and the continuation
// sheet) and of the patient list. A fresh object serves one print job; every
// job starts from the untouched templates.
class PlanSheets2024Print {
public:
    PlanSheets2024Print();
    ~PlanSheets2024Print();
    PlanSheets2024Print(const PlanSheets2024Print&) = delete;
    PlanSheets2024Print& operator=(const PlanSheets2024Print&) = delete;

    // Prints the first-plan sheet of the plan as the options say. False only
    // when the PDF export failed.
    bool printFirstSheet(const StoredPlan& plan, const PlanPrintOptions& options);
    // The same with the continuation sheet.
    bool printContinuationSheet(const StoredPlan& plan, const PlanPrintOptions& options);
    // Prints the patient list of the rows (listReportRows; PDF name
    // "患者リスト"). False when the PDF export failed.
    bool printPatientList(const ReportDataset& rows, PrintDestination destination);

    // The sheets of the last job, as filled.
    Report& firstSheet() { return m_firstSheet; }
    Report& continuationSheet() { return m_continuationSheet; }
    Report& patientList() { return m_patientList; }

    void setOutput(const PrintOutput& output) { m_output = output; }
    // The last job: what it did and the PDF file it wrote or tried to write.
    const PrintJobResult& lastJob() const { return m_lastJob; }
    const QString& lastPdfPath() const { return m_lastPdfPath; }

private:
    bool printSheet(bool continuation, const StoredPlan& plan, const PlanPrintOptions& options);

    Report m_firstSheet;
    Report m_continuationSheet;
    Report m_patientList;
    PrintOutput m_output;
    PrintJobResult m_lastJob;
    QString m_lastPdfPath;
};

} // namespace tesmarin
