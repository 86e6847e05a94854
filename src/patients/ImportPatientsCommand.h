#pragma once

#include <QStringList>
#include <QTextStream>

namespace tesmarin {

// tesmarin-admin import-patients FILE
// Fills the patient table from a receipt file as "レセ電データ選択" does.
// Prints the number of receipts read and patients stored. Exit code 0 on
// success, 1 when the file cannot be read, the database failed or refused a
// patient (the reason on the error stream), 2 for wrong arguments.
int importPatientsCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);

} // namespace tesmarin
