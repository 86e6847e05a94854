#pragma once

#include "db/ClinicRecords.h"
#include "db/MasterRecords.h"
#include "report/Report.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tesmarin {

// The total line of the simulation list header: Gokei1 "円    （   +" Gokei2
// "％ ＝  " Gokei3 "／" Gokei4 "）  (" Gokei5 "件)". withCommas groups the
// digits of Gokei1, 3, 4 and 5 and trims the whole (the second total); a
// total that is not a whole number is printed as it is.
QString simulationTotalText(const ReportTotalRow& total, bool withCommas);

// Fills the simulation list template (simulation_list.json) as
// PlanSheet2022Print::previewSimulationList does: the seven title lines, the two total records and
// the rows (columns LINE1 to LINE15 of the report table).
void fillSimulationList(Report& report, const QStringList& titles, const QList<ReportTotalRow>& totals,
                        const ReportDataset& rows);

} // namespace tesmarin
