#include "patients/ReceiptPatientRows.h"

#include "core/DateHelpers.h"
#include "core/TextHelpers.h"

#include <QSqlError>
#include <climits>
#include <iterator>

namespace tesmarin {

namespace {

QString field(const QStringList& fields, int index) {
    return fields.value(index).trimmed();
}

QVariant text(const QString& value) {
    return value.isNull() ? QString(QLatin1String("")) : value;
}

} // namespace

QString statementFailureReason(const QSqlQuery& query) {
    QString reason = query.lastError().databaseText().trimmed();
    if (reason.isEmpty())
        reason = query.lastError().text().trimmed();
    return reason.simplified();
}

TPatient patientFromReceiptRecord(const QStringList& fields, const QDateTime& now) {
    TPatient patient;
    patient.PATIENT_NO = field(fields, 13);
    patient.PATIENT_NM = field(fields, 4);
    patient.PATIENT_KN = field(fields, 36);
    bool ok = false;
    const qint64 sex = parseInteger(field(fields, 5), &ok);
    patient.SEX = ok && sex >= INT_MIN && sex <= INT_MAX ? int(sex) : 0;
    const QString birthday = field(fields, 6);
    patient.BIRTHDAY = birthday.size() == 8 ? birthday : IFGetHzk5(birthday);
    patient.RDATE = now.toString(QStringLiteral("yyyyMMdd"));
    patient.RTIME = now.toString(QStringLiteral("HHmmss"));
    return patient;
}

PatientStatements::PatientStatements(const QSqlDatabase& db)
    : m_savepoint(db), m_release(db), m_undo(db), m_delete(db), m_insert(db), m_probe(db) {
    m_prepared = m_savepoint.prepare(QStringLiteral("SAVEPOINT KNJ_PATIENT")) &&
                 m_release.prepare(QStringLiteral("RELEASE SAVEPOINT KNJ_PATIENT")) &&
                 m_undo.prepare(QStringLiteral("ROLLBACK TO SAVEPOINT KNJ_PATIENT")) &&
                 m_delete.prepare(QStringLiteral("delete from \"PATIENT\" where \"PATIENT_NO\"=:sData1")) &&
                 m_insert.prepare(QStringLiteral(
                     "insert into \"PATIENT\" (\"PATIENT_NO\", \"PATIENT_NM\", \"PATIENT_KN\", \"SEX\", "
                     "\"BIRTHDAY\", \"POST_CD\", \"ADDRESS\", \"TEL1\", \"TEL2\", \"RDATE\", \"RTIME\", "
                     "\"LKBN\", \"SYUBYO\") values (:Act1, :Act2, :Act3, :Act4, :Act5, :Act6, :Act7, :Act8, "
                     ":Act9, :Act10, :Act11, :Act12, :Act13)")) &&
                 m_probe.prepare(QStringLiteral("select 1 from RDB$DATABASE"));
    if (!m_prepared)
        m_error = statementFailureReason(m_insert.lastError().isValid() ? m_insert : m_savepoint);
}

PatientStatements::Outcome PatientStatements::store(const TPatient& patient) {
    if (!m_savepoint.exec()) {
        m_error = statementFailureReason(m_savepoint);
        return Outcome::DatabaseFailed;
    }
    m_delete.bindValue(QStringLiteral(":sData1"), patient.PATIENT_NO);
    const QString empty(QLatin1String(""));
    const QVariant values[] = {patient.PATIENT_NO,
                               text(patient.PATIENT_NM),
                               text(patient.PATIENT_KN),
                               patient.SEX,
                               text(patient.BIRTHDAY),
                               empty,
                               empty,
                               empty,
                               empty,
                               text(patient.RDATE),
                               text(patient.RTIME),
                               patient.LKBN,
                               patient.SYUBYO};
    for (int i = 0; i < int(std::size(values)); ++i)
        m_insert.bindValue(QStringLiteral(":Act%1").arg(i + 1), values[i]);
    if (m_delete.exec() && m_insert.exec()) {
        if (m_release.exec())
            return Outcome::Stored;
        m_error = statementFailureReason(m_release);
        return Outcome::DatabaseFailed;
    }
    m_error = statementFailureReason(m_delete.lastError().isValid() ? m_delete : m_insert);
    // The refusal of one patient leaves the database usable; anything else
    // ends the import.
    if (m_undo.exec() && m_probe.exec())
        return Outcome::Refused;
    return Outcome::DatabaseFailed;
}

} // namespace tesmarin
