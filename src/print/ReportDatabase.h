#pragma once

#include "db/ReportTable.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace tesmarin {

class SqlConnection;
struct ReportDataset;

// The print forms' own connection to the report database (the table REP of
// the list reports), opened read only. nullptr when the file does not exist
// or cannot be opened; a missing file is never created.
std::unique_ptr<SqlConnection> openReportDatabase(const QString& file);

// Reads "select * from REP" in the order the database returns the rows.
// False with the reason when the query fails.
bool readReportTable(SqlConnection& connection, ReportDataset& rows, QString* error);

} // namespace tesmarin
