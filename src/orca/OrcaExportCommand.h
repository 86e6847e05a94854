#pragma once

#include <QStringList>
#include <QTextStream>

namespace tesmarin {

// tesmarin-admin orca-export --month YYYYMM --payer 1|2|6: writes the
// month's receipt file of the payer kind from the receipt system's database
// into the program folder and prints its path and the number of receipt
// records read. 0 on success (also when the month holds no receipts), 1 when
// the connection or the file failed, 2 on a usage error.
int orcaExportCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);

} // namespace tesmarin
