#pragma once

#include "db/MasterRecords.h"

#include <QString>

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

    SqlConnection& connection();

private:
    TDataModule1& m_dataModule;
};

} // namespace tesmarin
