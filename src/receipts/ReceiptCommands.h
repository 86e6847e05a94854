#pragma once

#include <QStringList>
#include <QTextStream>

namespace tesmarin {

// tesmarin-admin import-receipts FILE: imports one month's receipt file and
// prints the receipts read, the targets stored, the already-billed and the
// target counts. 0 on a complete import, 1 when anything went wrong (the
// reason on err), 2 on a usage error.
int importReceiptsCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);

// tesmarin-admin simulate MONTH [--revision 1|2|3] [--data-add-on]
// [--filter 0-3] [--csv FILE] [--pdf FILE]: writes the simulation list of
// the month, all rows in the list's order, as the list's CSV file and/or as
// the printed list (PDF). At least one of --csv and --pdf.
int simulateCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);

// tesmarin-admin simulate-year FROM TO [--revision 1|2|3] [--data-add-on]
// [--filter 0-3] [--min-months N] --csv FILE: writes the summary of the
// months FROM to TO (yyyymm) as CSV, a month without an import as
// "取込なし", and prints the totals, the missing months and the patient
// counts (targets in at least N months, default 3). 0 when written, 1 when
// the database or the file fails, 2 on a usage error.
int simulateYearCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);

} // namespace tesmarin
