#pragma once

#include "db/ClinicRecords.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace tesmarin {

// The patient that an RE record of a receipt file registers: chart number
// (field 13), name (4), kana name (36), sex (5, 0 when not a number) and
// birthday (6: kept when it has eight characters, otherwise converted from
// the seven-digit era form, empty when that fails), no address, LKBN and
// SYUBYO 0, registered at the given moment. Fields are trimmed; missing
// fields read as empty.
TPatient patientFromReceiptRecord(const QStringList& fields, const QDateTime& now);

// The values of the PATIENT columns in table order for a patient read from
// a receipt record: no address, empty texts as ''.
QVariantList receiptPatientValues(const TPatient& patient);

// The statement that stores a patient read from a receipt record, with one
// positional parameter per PATIENT column (receiptPatientValues): one
// "update or insert" matching the chart number that writes every column, so
// the row ends up as a delete and insert would leave it, in one atomic
// statement.
QString receiptPatientReplaceStatement();

// The statement that replaces patient rows inside the open transaction of
// the connection (receiptPatientReplaceStatement), prepared once and run for
// each patient. A statement prepared in a transaction belongs to it, so it
// goes with the transaction. When the database refuses the row (a value too
// long for its column), the patient's old row stays and the transaction
// stays usable.
class PatientStatements {
public:
    enum class Outcome { Stored, Refused, DatabaseFailed };

    explicit PatientStatements(const QSqlDatabase& db);

    bool prepared() const { return m_prepared; }
    // The engine's reason of the last refusal or failure.
    const QString& error() const { return m_error; }

    Outcome store(const TPatient& patient);

private:
    QSqlQuery m_replace;
    QSqlQuery m_probe;
    bool m_prepared = false;
    QString m_error;
};

// The engine's reason of a failed statement on one line.
QString statementFailureReason(const QSqlQuery& query);

} // namespace tesmarin
