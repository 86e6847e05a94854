#pragma once

#include "db/MasterRecords.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tesmarin {

class SqlConnection;
class TDataModule1;

// Access to the report database (the scratch table REP for list printing).
class TRptAccess {
public:
    // Opens the report database at the path (IFOpenMDB).
    TRptAccess(TDataModule1& dataModule, const QString& path);
    ~TRptAccess();
    TRptAccess(const TRptAccess&) = delete;
    TRptAccess& operator=(const TRptAccess&) = delete;

    void IFOpenMDB(const QString& path);
    void IFCloseMDB();

    // Empties REP; false when the statement failed (database missing or not
    // readable included).
    bool DelRep();
    // Appends one row with the record's fifteen fields; false when the
    // statement failed.
    bool InsRep(const TRep& pclRep);

    // Empties REP and writes the rows in order: see refillReportTable below.
    bool refillReportTable(const QList<QStringList>& rows);

    SqlConnection& connection();

private:
    TDataModule1& m_dataModule;
};

// Empties the report table and writes one row per list of texts (LINE1 ...
// LINE15 in order; missing or null texts are stored as empty texts), all
// under one Transaction guard with one prepared insert: committing row by
// row would flush the file once per row. The statements are those of DelRep
// and InsRep. False when the database refused any of them (nothing changed
// then; the reason is in the connection's lastError() and its log).
bool refillReportTable(SqlConnection& connection, const QList<QStringList>& rows);

} // namespace tesmarin
