#pragma once

#include "db/Records.h"

#include <QString>

namespace tesmarin {

class SqlConnection;
class TDataModule1;

// Access to the master database (TMST.FDB): disease names, procedure codes,
// excluding codes, the master version and the maker's template phrases.
class TMSTDataAccess {
public:
    // Opens the master connection (IFLoginDB).
    explicit TMSTDataAccess(TDataModule1& dataModule);

    void IFLoginDB();
    void IFCloseDB();
    bool IFCommitR();
    bool IFRollBKR();

    SqlConnection& connection();

    // Template phrases: every row, ordered by kind, subject and number.
    bool IFMakeTKList2024(TTeikei2024List& plsList);
    bool IFInsTeikei2024(const TTeikei2024& record);
    int IFGetMaxTeikei2024(int pinKbn, int pinKbn2);

    // VERSION of the first row of tbl_mstmng, or empty.
    QString IFGetMstVersion();

private:
    TDataModule1& m_dataModule;
};

} // namespace tesmarin
