/*
 * Turns RE record fields into patient records and supplies the merge statement and bound values
 * that store them. ReceiptRecordPatients stamps every patient with the date and time taken at
 * construction and caches era-birthday conversions. receiptPatientValues lays a record out in the
 * order of the statement's eight placeholders, so the two must change together.
 */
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
    // A null string becomes an empty, non-null one, so the statement's f."KN" = '' test can match
    // an absent kana.
    return value.isNull() ? QString(QLatin1String("")) : value;
}

} // namespace

ReceiptRecordPatients::ReceiptRecordPatients(const QDateTime& now)
    : m_date(stampDate(now)), m_time(stampTime(now)) {}

PatientRecord ReceiptRecordPatients::read(const QStringList& fields) {
    PatientRecord patient;
    patient.PATIENT_NO = field(fields, 13);
    patient.PATIENT_NM = field(fields, 4);
    patient.PATIENT_KN = field(fields, 36);
    bool ok = false;
    const qint64 sex = parseInteger(field(fields, 5), &ok);
    // A sex that is not a number or does not fit an int is stored as 0: "2" gives 2, while "x" or
    // "99999999999" gives 0.
    patient.SEX = ok && sex >= INT_MIN && sex <= INT_MAX ? int(sex) : 0;
    const QString birthday = field(fields, 6);
    // An eight-character birthday is taken as it is, without conversion.
    if (birthday.size() == 8) {
        patient.BIRTHDAY = birthday;
    } else {
        auto converted = m_birthdays.constFind(birthday);
        if (converted == m_birthdays.cend()) {
            // A file holds a few thousand distinct birthdays at most; a
            // damaged one with endless distinct texts does not grow this.
            if (m_birthdays.size() >= 50000)
                m_birthdays.clear();
            converted = m_birthdays.insert(birthday, receiptDateToYmd(birthday));
        }
        patient.BIRTHDAY = converted.value();
    }
    patient.RDATE = m_date;
    patient.RTIME = m_time;
    return patient;
}

QVariantList receiptPatientValues(const PatientRecord& patient) {
    // This order must match the placeholders: NO, NM, KN, SEX, BD, RD, RT, SY.
    return {patient.PATIENT_NO,     text(patient.PATIENT_NM), text(patient.PATIENT_KN), patient.SEX,
            text(patient.BIRTHDAY), text(patient.RDATE),      text(patient.RTIME),      patient.SYUBYO};
}

QString receiptPatientStoreStatement() {
    // The file's values as a one-row source, cast to the columns' types so
    // that each parameter has one type wherever the statement uses it.
    return QStringLiteral(
        "merge into \"PATIENT\" p using (select cast(? as varchar(20)) \"NO\", cast(? as varchar(100)) "
        "\"NM\", cast(? as varchar(100)) \"KN\", cast(? as integer) \"SEX\", cast(? as varchar(8)) "
        "\"BD\", cast(? as varchar(8)) \"RD\", cast(? as varchar(6)) \"RT\", cast(? as integer) \"SY\" "
        "from rdb$database) f on p.\"PATIENT_NO\" = f.\"NO\" "
        "when matched then update set p.\"PATIENT_NM\" = f.\"NM\", p.\"PATIENT_KN\" = case when "
        "f.\"KN\" = '' then p.\"PATIENT_KN\" else f.\"KN\" end, p.\"SEX\" = f.\"SEX\", p.\"BIRTHDAY\" = "
        "f.\"BD\", p.\"SYUBYO\" = case when f.\"SY\" > 0 then f.\"SY\" else p.\"SYUBYO\" end "
        "when not matched then insert (\"PATIENT_NO\", \"PATIENT_NM\", \"PATIENT_KN\", \"SEX\", "
        "\"BIRTHDAY\", \"POST_CD\", \"ADDRESS\", \"TEL1\", \"TEL2\", \"RDATE\", \"RTIME\", \"LKBN\", "
        "\"SYUBYO\") values (f.\"NO\", f.\"NM\", f.\"KN\", f.\"SEX\", f.\"BD\", '', '', '', '', f.\"RD\", "
        "f.\"RT\", 0, f.\"SY\")");
}

} // namespace tesmarin
