#pragma once

#include "db/MasterRecords.h"
#include "db/Records.h"
#include "db/RowReader.h"
#include "db/SqlConnection.h"

#include <QString>
#include <QStringList>

namespace tesmarin {

class Connections;

// Access to the master database (TMST.FDB): disease names, procedure codes,
// excluding codes, the master version and the maker's template phrases.
//
// Reading operations raise DbError when the statement fails. The program
// writes the master only through the loaders (MasterLoader), which run the
// statements below in transactions of their own.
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

    // Procedure, drug, material and comment codes. Dates are "yyyymmdd".
    // The row of the code valid on the date, every field but KANANAME and
    // SPKBN.
    bool findProcedure(const QString& code, const QString& date, ProcedureRecord& record);
    QString procedureName(const QString& code, const QString& date);

    // Excluding codes.
    bool listOmitCodes(OmitCodeRecords& list);

    // Template phrases: every row, ordered by kind, subject and number.
    bool listPhrases2024(Phrase2024Records& list);

    // VERSION of the first row of tbl_mstmng, or empty.
    QString masterVersion();

private:
    Connections& m_dataModule;
};

// Statements that write the master tables, run by the master loaders
// (prepared once per transaction).
namespace masterstatements {
// Every column of tbl_srymst that the query holds; the others leave their
// field as it was.
void readProcedureRow(const RowReader& row, ProcedureRecord& record);
QString insertDiseaseRow();
SqlParams diseaseRowParams(const DiseaseRecord& record);
// Deletes both kinds of one code (:sData1).
QString deleteDiseaseRows();

QString insertProcedureRow();
SqlParams procedureRowParams(const ProcedureRecord& record);

QString insertOmit();
SqlParams omitParams(const OmitCodeRecord& record);
// Deletes the rows of one code (:sData1).
QString deleteOmit();

QString insertMasterVersionRow();
SqlParams versionRowParams(const MasterVersionRecord& record);
QString deleteMasterVersionRows();
} // namespace masterstatements

} // namespace tesmarin
