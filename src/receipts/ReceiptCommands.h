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
// [--filter 0-3] --csv FILE: writes the simulation list of the month, all
// rows in the list's order, as the list's CSV file.
int simulateCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);

} // namespace tesmarin
