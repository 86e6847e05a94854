#pragma once

#include "db/MasterRecords.h"
#include "db/Records.h"
#include "db/SqlConnection.h"

#include <QString>
#include <QStringList>

namespace tesmarin {

class Connections;

// Access to the master database (TMST.FDB): disease names, procedure codes,
// excluding codes, the master version and the maker's template phrases.
//
// Reading operations raise DbError when the statement fails. Changes are
// units of their own (committed at once, or part of the caller's open
// Transaction); deletes, updates and most inserts give false when they fail.
// insertDisease and insertProcedure raise DbError when the insert fails, e.g. on a
// duplicate key.
class MasterStore {
public:
    // Opens the master connection (open).
    explicit MasterStore(Connections& dataModule);

    void open();
    void close();

    SqlConnection& connection();

    // Diseases and modifiers.
    // The row (code, kind) into the record; false, record untouched, when
    // there is none.
    bool findDisease(const QString& code, const QString& category, DiseaseRecord& record);
    // SSKBN of the code (a disease row before a modifier row); 0 when there is
    // no row or the value is null.
    int diseaseKind(const QString& code);
    // Name of a modifier when the trimmed code has four characters, else of a
    // disease; empty when there is none.
    QString diseaseName(const QString& code);
    bool insertDisease(const DiseaseRecord& record);
    // Deletes both kinds of the code; every row when the code is empty.
    bool removeDisease(const QString& code);

    // Procedure, drug, material and comment codes. Dates are "yyyymmdd".
    // The row of the code valid on the date, every field but KANANAME and
    // SPKBN.
    bool findProcedure(const QString& code, const QString& date, ProcedureRecord& record);
    QString procedureName(const QString& code, const QString& date);
    // TNS of the row valid on the date, "0" when there is none.
    QString procedurePrice(const QString& code, const QString& date);
    // Appends the comment codes (SRYCD >= "840000000") valid on the date.
    bool listProceduresOn(const QString& date, ProcedureRecords& list);
    // True when a row with the record's SRYCD, STRDATE and ENDDATE exists.
    bool hasProcedure(const ProcedureRecord& record);
    bool insertProcedure(const ProcedureRecord& record);
    // Updates STR1..MJIS5, UDATE and UTIME of the record's row.
    bool updateProcedure(const ProcedureRecord& record);
    // Deletes every row of the record's SRYCD; every row when it is empty.
    bool removeProcedure(const ProcedureRecord& record);

    // Excluding codes.
    bool listOmitCodes(OmitCodeRecords& list);
    // Appends the trimmed non-empty codes, ordered by code.
    bool listOmitCodeTexts(QStringList& list);
    bool insertOmitCode(const OmitCodeRecord& record);
    bool removeOmitCode(const OmitCodeRecord& record);

    // Master version.
    // The version row into the record; false when there is none.
    bool findVersionRow(MasterVersionRecord& record);
    bool insertVersionRow(const MasterVersionRecord& record);
    // Deletes every row.
    bool removeVersionRows();

    // Template phrases: every row, ordered by kind, subject and number.
    bool listPhrases2024(Phrase2024Records& list);
    bool insertPhrase2024(const Phrase2024Record& record);
    int highestPhraseCode2024(int kind, int subject);

    // VERSION of the first row of tbl_mstmng, or empty.
    QString masterVersion();

private:
    Connections& m_dataModule;
};

// Statements of the master tables, shared by MasterStore and the master
// loaders, which run the same statements prepared once per transaction.
namespace mststatements {
QString insertByomei();
SqlParams byomeiParams(const DiseaseRecord& record);
// Deletes both kinds of one code (:sData1).
QString deleteByomei();

QString insertSryMst();
SqlParams sryMstParams(const ProcedureRecord& record);
// STRDATE, ENDDATE and TNS of the rows of a code (:sData1) valid on a date
// (:sData2, :sData3 both the date).
QString sryMstValidOn();
// Whether a row with the key exists (:sData1 SRYCD, :sData2 STRDATE, :sData3
// ENDDATE).
QString sryMstKeyExists();

QString insertOmit();
SqlParams omitParams(const OmitCodeRecord& record);
// Deletes the rows of one code (:sData1).
QString deleteOmit();

QString insertMstMng();
SqlParams versionRowParams(const MasterVersionRecord& record);
QString deleteMstMng();
} // namespace mststatements

} // namespace tesmarin
