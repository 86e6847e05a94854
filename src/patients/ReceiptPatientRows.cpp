#include "patients/ReceiptPatientRows.h"

#include "core/DateHelpers.h"
#include "core/TextHelpers.h"

#include <QSqlError>
#include <climits>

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

QVariantList receiptPatientValues(const TPatient& patient) {
    const QString empty(QLatin1String(""));
    return {patient.PATIENT_NO,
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
}

QString receiptPatientReplaceStatement() {
    return QStringLiteral(
        "update or insert into \"PATIENT\" (\"PATIENT_NO\", \"PATIENT_NM\", \"PATIENT_KN\", "
        "\"SEX\", \"BIRTHDAY\", \"POST_CD\", \"ADDRESS\", \"TEL1\", \"TEL2\", \"RDATE\", "
        "\"RTIME\", \"LKBN\", \"SYUBYO\") values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
        "matching (\"PATIENT_NO\")");
}

PatientStatements::PatientStatements(const QSqlDatabase& db) : m_replace(db), m_probe(db) {
    m_prepared = m_replace.prepare(receiptPatientReplaceStatement()) &&
                 m_probe.prepare(QStringLiteral("select 1 from RDB$DATABASE"));
    if (!m_prepared)
        m_error = statementFailureReason(m_replace);
}

PatientStatements::Outcome PatientStatements::store(const TPatient& patient) {
    const QVariantList values = receiptPatientValues(patient);
    for (int i = 0; i < int(values.size()); ++i)
        m_replace.bindValue(i, values.at(i));
    if (m_replace.exec())
        return Outcome::Stored;
    m_error = statementFailureReason(m_replace);
    // The refusal of one patient leaves the database usable; anything else
    // ends the import.
    return m_probe.exec() ? Outcome::Refused : Outcome::DatabaseFailed;
}

} // namespace tesmarin
