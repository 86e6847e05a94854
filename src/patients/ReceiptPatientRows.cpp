#include "patients/ReceiptPatientRows.h"

#include "core/Clock.h"
#include "core/DateHelpers.h"
#include "core/TextHelpers.h"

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

TPatient patientFromReceiptRecord(const QStringList& fields, const QDateTime& now) {
    return ReceiptRecordPatients(now).read(fields);
}

ReceiptRecordPatients::ReceiptRecordPatients(const QDateTime& now)
    : m_date(stampDate(now)), m_time(stampTime(now)) {}

TPatient ReceiptRecordPatients::read(const QStringList& fields) {
    TPatient patient;
    patient.PATIENT_NO = field(fields, 13);
    patient.PATIENT_NM = field(fields, 4);
    patient.PATIENT_KN = field(fields, 36);
    bool ok = false;
    const qint64 sex = parseInteger(field(fields, 5), &ok);
    patient.SEX = ok && sex >= INT_MIN && sex <= INT_MAX ? int(sex) : 0;
    const QString birthday = field(fields, 6);
    if (birthday.size() == 8) {
        patient.BIRTHDAY = birthday;
    } else {
        auto converted = m_birthdays.constFind(birthday);
        if (converted == m_birthdays.cend()) {
            // A file holds a few thousand distinct birthdays at most; a
            // damaged one with endless distinct texts does not grow this.
            if (m_birthdays.size() >= 50000)
                m_birthdays.clear();
            converted = m_birthdays.insert(birthday, IFGetHzk5(birthday));
        }
        patient.BIRTHDAY = converted.value();
    }
    patient.RDATE = m_date;
    patient.RTIME = m_time;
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

} // namespace tesmarin
