#pragma once

#include "db/ClinicRecords.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

namespace tesmarin {

// The patient that an RE record of a receipt file registers: chart number
// (field 13), name (4), kana name (36), sex (5, 0 when not a number) and
// birthday (6: kept when it has eight characters, otherwise converted from
// the seven-digit era form, empty when that fails), no address, LKBN and
// SYUBYO 0, registered at the given moment. Fields are trimmed; missing
// fields read as empty.
TPatient patientFromReceiptRecord(const QStringList& fields, const QDateTime& now);

// Binds :Act1…:Act13 of a patient statement (the PATIENT columns in table
// order; no address, empty texts bound as '').
void bindReceiptPatient(QSqlQuery& statement, const TPatient& patient);

// The statement that replaces patient rows inside the open transaction of
// the connection, prepared once and run for each patient. A statement
// prepared in a transaction belongs to it, so it goes with the transaction.
// The replacement is one "update or insert" matching the chart number that
// writes every column, so the row ends up as a delete and insert would leave
// it, in one atomic statement: when the database refuses the row (a value
// too long for its column), the patient's old row stays and the transaction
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
