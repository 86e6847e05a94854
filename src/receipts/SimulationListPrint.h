#pragma once

#include "report/Report.h"

#include <QString>

namespace tesmarin {

class SimulationList;

// The printed simulation list of a month as the 印刷 button prints it, with
// every row of the list as built (loadData) instead of the marked ones: the
// title lines and totals of the filter and the add-on choice, one line per
// row.
Report simulationListReport(const SimulationList& list, int filter, bool dataAddOn);

// Writes that list as a PDF file (nothing is left behind on failure). False
// with the reason in error.
bool writeSimulationListPdf(const SimulationList& list, int filter, bool dataAddOn, const QString& file,
                            QString* error);

} // namespace tesmarin
