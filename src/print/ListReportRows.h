#pragma once

#include "report/Report.h"

#include <QList>
#include <QStringList>

namespace tesmarin {

// The rows of a list report (the patient list, the simulation list) as its
// template names their fields: LINE1 ... LINE15, one printed cell each, in
// the order given. Cells past the fifteenth are not printed; missing or null
// cells are empty texts.
ReportDataset listReportRows(const QList<QStringList>& lines);

} // namespace tesmarin
