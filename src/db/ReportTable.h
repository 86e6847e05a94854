#pragma once

#include "db/MasterRecords.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tesmarin {

class SqlConnection;
class Connections;

// Access to the report database (the scratch table REP for list printing).
class ReportTable {
public:
    // Opens the report database at the path (open).
    ReportTable(Connections& dataModule, const QString& path);
    ~ReportTable();
    ReportTable(const ReportTable&) = delete;
    ReportTable& operator=(const ReportTable&) = delete;

    void open(const QString& path);
    void close();

    // Empties REP; false when the statement failed (database missing or not
    // readable included).
    bool clear();
    // Appends one row with the record's fifteen fields; false when the
    // statement failed.
    bool appendRow(const ReportRow& record);

    // Empties REP and writes the rows in order: see refillReportTable below.
    bool refillReportTable(const QList<QStringList>& rows);

    SqlConnection& connection();

private:
    Connections& m_dataModule;
};

// Empties the report table and writes one row per list of texts (LINE1 ...
// LINE15 in order; missing or null texts are stored as empty texts), all
// under one Transaction guard with one prepared insert: committing row by
// row would flush the file once per row. The statements are those of clear
// and appendRow. False when the database refused any of them (nothing changed
// then; the reason is in the connection's lastError() and its log).
bool refillReportTable(SqlConnection& connection, const QList<QStringList>& rows);

} // namespace tesmarin
