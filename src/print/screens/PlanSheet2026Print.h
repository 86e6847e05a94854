#pragma once

#include "db/ClinicRecords.h"
#include "print/screens/PlanPrintOptions.h"
#include "print/screens/PrintJob.h"
#include "report/Report.h"

#include <QString>

namespace tesmarin {

// Printing of the 2026 plan sheet, one layout for first and continued plans.
// A fresh object serves one print job.
class PlanSheet2026Print {
public:
    PlanSheet2026Print();

    // Prints the 2026 sheet of the plan as the options say. False only when
    // the PDF export failed.
    bool print(const StoredPlan& plan, const PlanPrintOptions& options);

    // The sheet of the last job, as filled.
    Report& sheet() { return m_sheet; }

    void setOutput(const PrintOutput& output) { m_output = output; }
    const PrintJobResult& lastJob() const { return m_lastJob; }
    const QString& lastPdfPath() const { return m_lastPdfPath; }

private:
    Report m_sheet;
    PrintOutput m_output;
    PrintJobResult m_lastJob;
    QString m_lastPdfPath;
};

} // namespace tesmarin
