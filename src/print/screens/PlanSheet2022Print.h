#pragma once

#include "db/ClinicRecords.h"
#include "db/MasterRecords.h"
#include "print/SimulationListSheet.h"
#include "print/screens/PrintJob.h"
#include "report/Report.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tesmarin {

// Printing of the 2022 plan sheet and of the result list of the fee
// replacement simulation. Both are shown in the preview, from which the user
// prints or exports.
class PlanSheet2022Print {
public:
    PlanSheet2022Print();
    ~PlanSheet2022Print();
    PlanSheet2022Print(const PlanSheet2022Print&) = delete;
    PlanSheet2022Print& operator=(const PlanSheet2022Print&) = delete;

    // Fills the 2022 sheet from the plan with its continuation count and
    // shows it in the preview (modal). Returns true.
    bool preview(const StoredPlan& plan, int continuationCount);
    // Fills the list header from seven header texts and two total records
    // and shows the list of the rows (listReportRows) in the preview.
    // Returns true.
    bool previewSimulationList(const ReportDataset& rows, const QStringList& header,
                               const QList<ReportTotalRow>& totals);

    // The sheet and the list of the last job, as filled.
    Report& sheet() { return m_sheet; }
    Report& simulationList() { return m_simulationList; }

    void setOutput(const PrintOutput& output) { m_output = output; }
    const PrintJobResult& lastJob() const { return m_lastJob; }

private:
    Report m_sheet;
    Report m_simulationList;
    PrintOutput m_output;
    PrintJobResult m_lastJob;
};

} // namespace tesmarin
