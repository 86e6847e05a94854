#pragma once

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

// Empties the report table and writes one row per list of texts (LINE1 ...
// LINE15 in order; missing or null texts are stored as empty texts), all
// in one unit with one prepared insert: committing row by row would flush
// the file once per row. False when the database refused (nothing changed
// then; the reason is in the connection's lastError() and its log).
bool refillReportTable(SqlConnection& connection, const QList<QStringList>& rows);

} // namespace tesmarin
