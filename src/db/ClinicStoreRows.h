#pragma once

// Row mapping and statements of the PATIENT and TESMARIN tables, shared by
// the clinic access class and the merge-source access class (both read the
// same table definitions, each on its own connection).

#include "db/ClinicRecords.h"
#include "db/ColumnTable.h"
#include "db/RowReader.h"
#include "db/SqlConnection.h"

#include <QSqlQuery>
#include <array>

namespace tesmarin::clinicrows {

// The parameters with every null text replaced by an empty text: Qt binds a
// null QString as NULL, while a record's empty field is an empty text.
SqlParams nonNullTexts(SqlParams params);

// Parameters of an update that keys on sData1, sets sData2 to the value and
// stamps RDATE/RTIME (sData3 yyyyMMdd, sData4 HHmmss) from one reading of
// the clock.
SqlParams stampedUpdate(const QString& key, const QVariant& value);

// The chart number as a number; 0 when it is not a number ("A123") or does
// not fit an integer.
int chartNumberSortKey(const QString& patientNo);

// Copies the non-NULL columns of the query's current row into the patient
// and computes SortKbn.
void readPatient(const RowReader& row, PatientRecord& record);

// "SELECT * FROM "PATIENT"" with the order of a sort kind ("1" chart
// number, "2" kana name) after the given condition lines.
QString patientSelect(const QString& condition, const QString& sortKind);

// The insert of one PATIENT row (Act1... in column order) and its parameters.
QString patientInsertStatement();
SqlParams patientInsertParams(const PatientRecord& record);

// Runs a patient query and appends one fresh record per row.
bool appendPatients(SqlConnection& connection, const QString& sql, const SqlParams& params,
                    PatientRecords& list);

// patients.find on a connection: LKBN and SYUBYO are reset first.
bool getPatient(SqlConnection& connection, PatientRecord& record);

// Reads TESMARIN rows into plan records. The position of every column is
// looked up once per query; a table that lacks one of the 148 columns (a
// database that has not been upgraded) raises DbError.
class TesmarinRowReader {
public:
    TesmarinRowReader(const QSqlQuery& query, const SqlConnection& connection, const QString& sql);

    // Base columns: a NULL leaves the field as it was. Columns added by the
    // upgrade: the field is reset first, so a reused record keeps no stale
    // value of them.
    void read(StoredPlan& record) const;

private:
    const QSqlQuery& m_query;
    std::array<int, tesmarinFields.size()> m_index{};
};

QString tesmarinInsertStatement();
SqlParams tesmarinInsertParams(const StoredPlan& record);

// The seventeen columns of RECEHEADER (key: month and payer kind) and the
// parameters of their insert (Act1..Act17); the receipt import runs the
// table's "update or insert".
const ColumnTable& receHeaderColumns();
SqlParams receHeaderInsertParams(const ReceiptMonthRecord& record);

// The twenty-two columns of KNJINF (key: month, payer kind, receipt kind,
// chart number) and the parameters of their insert (Act1..Act22); the
// receipt import runs the table's "update or insert".
const ColumnTable& targetReceiptColumns();
SqlParams targetReceiptInsertParams(const TargetReceiptRecord& record);

// plans.find on a connection.
bool getTesmarin(SqlConnection& connection, StoredPlan& record);

// Runs a plan query and appends one fresh record per row.
bool appendPlans(SqlConnection& connection, const QString& sql, const SqlParams& params,
                 StoredPlanList& list);

// Every column of a KNJINF row, and the chart number's sort key.
void readTargetReceiptRow(const RowReader& row, TargetReceiptRecord& record);

} // namespace tesmarin::clinicrows
