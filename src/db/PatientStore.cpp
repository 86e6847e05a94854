// Patients, the doctor list and the installation row of the clinic database.

#include "core/Clock.h"
#include "db/ClinicStoreRows.h"
#include "db/ClinicStores.h"
#include "db/RowReader.h"

namespace tesmarin {

namespace clinicrows {

// Every QString parameter that is null is replaced by an empty string, so the statement gets empty
// text instead of a null. Other types and non-null strings pass unchanged. params is taken by
// value and the modified copy is returned.
SqlParams nonNullTexts(SqlParams params) {
    for (auto& [name, value] : params) {
        if (value.typeId() == QMetaType::QString && value.toString().isNull())
            value = QStringLiteral("");
    }
    return params;
}

// Base-10 parse used for sorting: "00123" gives 123, while "A12" or an empty number gives 0.
int chartNumberSortKey(const QString& patientNo) {
    bool ok = false;
    const int value = patientNo.toInt(&ok, 10);
    return ok ? value : 0;
}

// SortKbn is derived from the chart number just read, so it always matches PATIENT_NO.
void readPatient(const RowReader& row, PatientRecord& record) {
    row.read("PATIENT_NO", record.PATIENT_NO);
    row.read("PATIENT_NM", record.PATIENT_NM);
    row.read("PATIENT_KN", record.PATIENT_KN);
    row.read("SEX", record.SEX);
    row.read("BIRTHDAY", record.BIRTHDAY);
    row.read("POST_CD", record.POST_CD);
    row.read("ADDRESS", record.ADDRESS);
    row.read("TEL1", record.TEL1);
    row.read("TEL2", record.TEL2);
    row.read("RDATE", record.RDATE);
    row.read("RTIME", record.RTIME);
    row.read("LKBN", record.LKBN);
    row.read("SYUBYO", record.SYUBYO);
    record.SortKbn = chartNumberSortKey(record.PATIENT_NO);
}

QString patientInsertStatement() {
    return QStringLiteral("insert into \"PATIENT\" (\"PATIENT_NO\", \"PATIENT_NM\", \"PATIENT_KN\", \"SEX\", "
                          "\"BIRTHDAY\", \"POST_CD\", \"ADDRESS\", \"TEL1\", \"TEL2\", \"RDATE\", \"RTIME\", "
                          "\"LKBN\", \"SYUBYO\") values (:Act1, :Act2, :Act3, :Act4, :Act5, :Act6, :Act7, "
                          ":Act8, :Act9, :Act10, :Act11, :Act12, :Act13)");
}

SqlParams patientInsertParams(const PatientRecord& record) {
    return nonNullTexts({
        {QStringLiteral("Act1"), record.PATIENT_NO},
        {QStringLiteral("Act2"), record.PATIENT_NM},
        {QStringLiteral("Act3"), record.PATIENT_KN},
        {QStringLiteral("Act4"), record.SEX},
        {QStringLiteral("Act5"), record.BIRTHDAY},
        {QStringLiteral("Act6"), record.POST_CD},
        {QStringLiteral("Act7"), record.ADDRESS},
        {QStringLiteral("Act8"), record.TEL1},
        {QStringLiteral("Act9"), record.TEL2},
        {QStringLiteral("Act10"), record.RDATE},
        {QStringLiteral("Act11"), record.RTIME},
        {QStringLiteral("Act12"), record.LKBN},
        {QStringLiteral("Act13"), record.SYUBYO},
    });
}

// condition is appended after a newline exactly as given, so the caller supplies the whole clause.
// sortKind "1" orders by chart number and "2" by kana; any other value leaves the order unset.
QString patientSelect(const QString& condition, const QString& sortKind) {
    QString sql = QStringLiteral("SELECT * FROM \"PATIENT\"");
    if (!condition.isEmpty())
        sql += QLatin1Char('\n') + condition;
    if (sortKind == QLatin1String("1"))
        sql += QStringLiteral("\nORDER BY \"PATIENT_NO\"");
    else if (sortKind == QLatin1String("2"))
        sql += QStringLiteral("\nORDER BY \"PATIENT_KN\"");
    return sql;
}

// Rows are appended without clearing list. The return is true when at least one row was read. A
// single RowReader is built before the loop and reused for each row.
bool appendPatients(SqlConnection& connection, const QString& sql, const SqlParams& params,
                    PatientRecords& list) {
    QSqlQuery query = connection.select(sql, nonNullTexts(params));
    const RowReader row(query);
    bool any = false;
    while (query.next()) {
        PatientRecord record;
        readPatient(row, record);
        list.append(record);
        any = true;
    }
    return any;
}

bool getPatient(SqlConnection& connection, PatientRecord& record) {
    // LKBN and SYUBYO are zeroed before the select, so a stale value from an earlier use of the
    // record does not survive. They stay zeroed even when no row is found.
    record.LKBN = 0;
    record.SYUBYO = 0;
    QSqlQuery query =
        connection.select(QStringLiteral("SELECT * FROM \"PATIENT\" where \"PATIENT_NO\"=:sData1"),
                          nonNullTexts({{QStringLiteral("sData1"), record.PATIENT_NO}}));
    if (!query.next())
        return false;
    readPatient(RowReader(query), record);
    return true;
}

// Parameters of an update that keys on sData1, sets sData2 and stamps
// RDATE/RTIME (sData3, sData4) with one reading of the clock.
SqlParams stampedUpdate(const QString& key, const QVariant& value) {
    // A single Clock reading feeds both stamps, so the date and time agree even across midnight.
    const QDateTime now = Clock::now();
    return {
        {QStringLiteral("sData1"), key},
        {QStringLiteral("sData2"), value},
        {QStringLiteral("sData3"), stampDate(now)},
        {QStringLiteral("sData4"), stampTime(now)},
    };
}

} // namespace clinicrows

namespace {
void readDoctor(const RowReader& row, DoctorRecord& record) {
    row.read("DR_CD", record.DR_CD);
    row.read("DR_NM", record.DR_NM);
    row.read("KBN", record.KBN);
    row.read("RDATE", record.RDATE);
    row.read("RTIME", record.RTIME);
}
} // namespace

// ---------------------------------------------------------------- patients

bool PatientStore::find(PatientRecord& record) {
    return clinicrows::getPatient(connection(), record);
}

bool PatientStore::insert(const PatientRecord& record) {
    return change(clinicrows::patientInsertStatement(), clinicrows::patientInsertParams(record));
}

bool PatientStore::remove(const PatientRecord& record) {
    return change(QStringLiteral("delete from \"PATIENT\" where \"PATIENT_NO\"=:sData1"),
                  {{QStringLiteral("sData1"), record.PATIENT_NO}});
}

// ------------------------------------------------------------------ doctors

bool DoctorStore::exists(const QString& name) {
    // The name is trimmed before matching; any row at all makes the result true.
    QSqlQuery query = select(QStringLiteral("SELECT * FROM \"DOCTOR\" where \"DR_NM\"=:sData1"),
                             {{QStringLiteral("sData1"), name.trimmed()}});
    return query.next();
}

bool DoctorStore::listAll(DoctorRecords& list) {
    // Rows are appended in DR_CD order, and the return is true when any row was read.
    QSqlQuery query = select(QStringLiteral("SELECT * FROM \"DOCTOR\" order by \"DR_CD\""));
    const RowReader row(query);
    bool any = false;
    while (query.next()) {
        DoctorRecord record;
        readDoctor(row, record);
        list.append(record);
        any = true;
    }
    return any;
}

bool DoctorStore::remove(int code) {
    return change(QStringLiteral("delete from \"DOCTOR\" where \"DR_CD\"=:sData1"),
                  {{QStringLiteral("sData1"), code}});
}

// --------------------------------------------------------- installation row

bool InstallationStore::find(InstallationRecord& record) {
    // Only the first row of USER is read; any further rows are ignored.
    QSqlQuery query = select(QStringLiteral("SELECT * FROM \"USER\""));
    if (!query.next())
        return false;
    const RowReader row(query);
    // The columns added by the upgrade count as 0 when NULL.
    record.MASTER = 0;
    record.KBN3 = 0;
    row.read("KBN", record.KBN);
    row.read("KBN2", record.KBN2);
    row.read("RDATE", record.RDATE);
    row.read("RTIME", record.RTIME);
    row.read("MASTER", record.MASTER);
    row.read("KBN3", record.KBN3);
    return true;
}

} // namespace tesmarin
