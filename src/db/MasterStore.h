#pragma once

#include "db/MasterRecords.h"
#include "db/Records.h"
#include "db/SqlConnection.h"

#include <QString>
#include <QStringList>

namespace tesmarin {

class TDataModule1;

// Access to the master database (TMST.FDB): disease names, procedure codes,
// excluding codes, the master version and the maker's template phrases.
//
// Reading operations raise DbError when the statement fails. Changes are
// units of their own (committed at once, or part of the caller's open
// Transaction); deletes, updates and most inserts give false when they fail.
// IFInsByomei and IFInsSryMst raise DbError when the insert fails, e.g. on a
// duplicate key.
class TMSTDataAccess {
public:
    // Opens the master connection (IFLoginDB).
    explicit TMSTDataAccess(TDataModule1& dataModule);

    void IFLoginDB();
    void IFCloseDB();

    SqlConnection& connection();

    // Diseases and modifiers.
    // The row (code, kind) into the record; false, record untouched, when
    // there is none.
    bool IFGetByomei(const QString& pstCd, const QString& pstKbn, TByomei& pclByomei);
    // SSKBN of the code (a disease row before a modifier row); 0 when there is
    // no row or the value is null.
    int IFGetByomeiSsKbn(const QString& pstCd);
    // Name of a modifier when the trimmed code has four characters, else of a
    // disease; empty when there is none.
    QString IFGetByomeiName(const QString& pstCd);
    bool IFInsByomei(const TByomei& pclByomei);
    // Deletes both kinds of the code; every row when the code is empty.
    bool IFDelByomei(const QString& pstCd);

    // Procedure, drug, material and comment codes. Dates are "yyyymmdd".
    // The row of the code valid on the date, every field but KANANAME and
    // SPKBN.
    bool IFGetSryMst(const QString& pstCd, const QString& pstDate, TSryMst& pclSryMst);
    QString IFGetSryMstName(const QString& pstCd, const QString& pstDate);
    // TNS of the row valid on the date, "0" when there is none.
    QString IFGetSryMstYakka(const QString& pstCd, const QString& pstDate);
    // Appends the comment codes (SRYCD >= "840000000") valid on the date.
    bool IFMakeSryMstList2(const QString& pstDate, TSryMstList& plsList);
    // True when a row with the record's SRYCD, STRDATE and ENDDATE exists.
    bool IFChkSryMst(const TSryMst& pclSryMst);
    bool IFInsSryMst(const TSryMst& pclSryMst);
    // Updates STR1..MJIS5, UDATE and UTIME of the record's row.
    bool IFUpdSryMst(const TSryMst& pclSryMst);
    // Deletes every row of the record's SRYCD; every row when it is empty.
    bool IFDelSryMst(const TSryMst& pclSryMst);

    // Excluding codes.
    bool IFMakeOmitList(TOmitList& plsList);
    // Appends the trimmed non-empty codes, ordered by code.
    bool IFMakeOmitList2(QStringList& plsList);
    bool IFInsOmit(const TOmit& pclOmit);
    bool IFDelOmit(const TOmit& pclOmit);

    // Master version.
    // The version row into the record; false when there is none.
    bool IFGetMstMng(TMstMng& pclMstMng);
    bool IFInsMstMng(const TMstMng& pclMstMng);
    // Deletes every row.
    bool IFDelMstMng();

    // Template phrases: every row, ordered by kind, subject and number.
    bool IFMakeTKList2024(TTeikei2024List& plsList);
    bool IFInsTeikei2024(const TTeikei2024& record);
    int IFGetMaxTeikei2024(int pinKbn, int pinKbn2);

    // VERSION of the first row of tbl_mstmng, or empty.
    QString IFGetMstVersion();

private:
    TDataModule1& m_dataModule;
};

// Statements of the master tables, shared by TMSTDataAccess and the master
// loaders, which run the same statements prepared once per transaction.
namespace mststatements {
QString insertByomei();
SqlParams byomeiParams(const TByomei& record);
// Deletes both kinds of one code (:sData1).
QString deleteByomei();

QString insertSryMst();
SqlParams sryMstParams(const TSryMst& record);
// STRDATE, ENDDATE and TNS of the rows of a code (:sData1) valid on a date
// (:sData2, :sData3 both the date).
QString sryMstValidOn();
// Whether a row with the key exists (:sData1 SRYCD, :sData2 STRDATE, :sData3
// ENDDATE).
QString sryMstKeyExists();

QString insertOmit();
SqlParams omitParams(const TOmit& record);
// Deletes the rows of one code (:sData1).
QString deleteOmit();

QString insertMstMng();
SqlParams mstMngParams(const TMstMng& record);
QString deleteMstMng();
} // namespace mststatements

} // namespace tesmarin
