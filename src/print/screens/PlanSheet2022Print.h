#pragma once

#include "db/ClinicRecords.h"
#include "db/MasterRecords.h"
#include "print/SimulationListSheet.h"
#include "print/screens/PrintJob.h"
#include "report/Report.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace tesmarin {

class SqlConnection;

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
    // Opens the report database file, fills the list header from seven
    // header texts and two total records and shows the list of the report
    // table in the preview. The header stays unfilled and the list empty
    // when the database cannot be read; the preview is shown in every case.
    // Returns true.
    bool previewSimulationList(const QString& reportFile, const QStringList& header,
                               const QList<ReportTotalRow>& totals);

    // The sheet and the list of the last job, as filled.
    Report& sheet() { return m_sheet; }
    Report& simulationList() { return m_simulationList; }

    void setOutput(const PrintOutput& output) { m_output = output; }
    const PrintJobResult& lastJob() const { return m_lastJob; }

private:
    Report m_sheet;
    Report m_simulationList;
    std::unique_ptr<SqlConnection> m_reportConnection;
    PrintOutput m_output;
    PrintJobResult m_lastJob;
};

} // namespace tesmarin
