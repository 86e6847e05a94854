// Patients, the doctor list and the installation row of the clinic database.

#include "core/Clock.h"
#include "db/FBDataAccess.h"
#include "db/FBDataAccessRows.h"
#include "db/RowReader.h"

namespace tesmarin {

namespace clinicrows {

SqlParams nonNullTexts(SqlParams params) {
    for (auto& [name, value] : params) {
        if (value.typeId() == QMetaType::QString && value.toString().isNull())
            value = QStringLiteral("");
    }
    return params;
}

int chartNumberSortKey(const QString& patientNo) {
    bool ok = false;
    const int value = patientNo.toInt(&ok, 10);
    return ok ? value : 0;
}

void readPatient(const RowReader& row, TPatient& record) {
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

SqlParams patientInsertParams(const TPatient& record) {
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

bool appendPatients(SqlConnection& connection, const QString& sql, const SqlParams& params,
                    TPatientList& list) {
    QSqlQuery query = connection.select(sql, nonNullTexts(params));
    const RowReader row(query);
    bool any = false;
    while (query.next()) {
        TPatient record;
        readPatient(row, record);
        list.append(record);
        any = true;
    }
    return any;
}

bool getPatient(SqlConnection& connection, TPatient& record) {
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
void readDoctor(const RowReader& row, TDoctor& record, bool withKbn) {
    row.read("DR_CD", record.DR_CD);
    row.read("DR_NM", record.DR_NM);
    if (withKbn)
        row.read("KBN", record.KBN);
    row.read("RDATE", record.RDATE);
    row.read("RTIME", record.RTIME);
}
} // namespace

// ---------------------------------------------------------------- patients

bool TFBDataAccess::IFGetPatient(TPatient& pclPatient) {
    return clinicrows::getPatient(connection(), pclPatient);
}

bool TFBDataAccess::IFMakePList(const QString& pstSort, TPatientList& plsList) {
    return clinicrows::appendPatients(connection(), clinicrows::patientSelect(QString(), pstSort), {},
                                      plsList);
}

bool TFBDataAccess::IFMakePList2(const QString& pstSort, const QString& pstMode, const QString& pstText,
                                 TPatientList& plsList) {
    QString pattern = pstText;
    if (pstMode == QLatin1String("1"))
        pattern = pstText + QLatin1Char('%');
    else if (pstMode == QLatin1String("2"))
        pattern = QLatin1Char('%') + pstText + QLatin1Char('%');
    return clinicrows::appendPatients(
        connection(), clinicrows::patientSelect(QStringLiteral("where \"PATIENT_NO\" like :sData1"), pstSort),
        {{QStringLiteral("sData1"), pattern}}, plsList);
}

bool TFBDataAccess::IFMakePList3(const QString& pstSort, const QString& pstText, TPatientList& plsList) {
    return clinicrows::appendPatients(
        connection(), clinicrows::patientSelect(QStringLiteral("where \"PATIENT_NM\" like :sData1"), pstSort),
        {{QStringLiteral("sData1"), QLatin1Char('%') + pstText + QLatin1Char('%')}}, plsList);
}

bool TFBDataAccess::IFMakePList4(const QString& pstSort, const QString& pstText, TPatientList& plsList) {
    return clinicrows::appendPatients(
        connection(), clinicrows::patientSelect(QStringLiteral("where \"PATIENT_KN\" like :sData1"), pstSort),
        {{QStringLiteral("sData1"), QLatin1Char('%') + pstText + QLatin1Char('%')}}, plsList);
}

bool TFBDataAccess::IFInsPatient(const TPatient& pclPatient) {
    return change(clinicrows::patientInsertStatement(), clinicrows::patientInsertParams(pclPatient));
}

bool TFBDataAccess::IFUpdPatient(const QString& pstPatient_No) {
    return change(QStringLiteral("update \"PATIENT\" set \"LKBN\"=:sData2, \"RDATE\"=:sData3, "
                                 "\"RTIME\"=:sData4 where \"PATIENT_NO\"=:sData1"),
                  clinicrows::stampedUpdate(pstPatient_No, 1));
}

bool TFBDataAccess::IFUpdPatient2(const QString& pstPatient_No, int pinSyubyo) {
    return change(QStringLiteral("update \"PATIENT\" set \"SYUBYO\"=:sData2, \"RDATE\"=:sData3, "
                                 "\"RTIME\"=:sData4 where \"PATIENT_NO\"=:sData1"),
                  clinicrows::stampedUpdate(pstPatient_No, pinSyubyo));
}

bool TFBDataAccess::IFUpdPatient3(const QString& pstOldPatient_No, const QString& pstNewPatient_No) {
    return change(QStringLiteral("update \"PATIENT\" set \"PATIENT_NO\"=:sData2, "
                                 "\"RDATE\"=:sData3, \"RTIME\"=:sData4 where \"PATIENT_NO\"=:sData1"),
                  clinicrows::stampedUpdate(pstOldPatient_No, pstNewPatient_No));
}

bool TFBDataAccess::IFDelPatient(const TPatient& pclPatient) {
    return change(QStringLiteral("delete from \"PATIENT\" where \"PATIENT_NO\"=:sData1"),
                  {{QStringLiteral("sData1"), pclPatient.PATIENT_NO}});
}

bool TFBDataAccess::IFDelPatient2() {
    return change(QStringLiteral("delete from \"PATIENT\""));
}

// ------------------------------------------------------------------ doctors

bool TFBDataAccess::IFGetDoctor(TDoctor& pclDoctor) {
    QSqlQuery query = select(QStringLiteral("SELECT * FROM \"DOCTOR\" where \"DR_CD\"=:sData1"),
                             {{QStringLiteral("sData1"), pclDoctor.DR_CD}});
    if (!query.next())
        return false;
    readDoctor(RowReader(query), pclDoctor, false);
    return true;
}

bool TFBDataAccess::IFChkDoctor(const QString& pstName) {
    QSqlQuery query = select(QStringLiteral("SELECT * FROM \"DOCTOR\" where \"DR_NM\"=:sData1"),
                             {{QStringLiteral("sData1"), pstName.trimmed()}});
    return query.next();
}

bool TFBDataAccess::IFMakeDList(TDoctorList& plsList) {
    QSqlQuery query = select(QStringLiteral("SELECT * FROM \"DOCTOR\" order by \"DR_CD\""));
    const RowReader row(query);
    bool any = false;
    while (query.next()) {
        TDoctor record;
        readDoctor(row, record, true);
        plsList.append(record);
        any = true;
    }
    return any;
}

bool TFBDataAccess::IFInsDoctor(const TDoctor& pclDoctor) {
    return change(QStringLiteral("insert into \"DOCTOR\" (\"DR_CD\", \"DR_NM\", \"KBN\", \"RDATE\", "
                                 "\"RTIME\") values (:Act1, :Act2, :Act3, :Act4, :Act5)"),
                  {
                      {QStringLiteral("Act1"), pclDoctor.DR_CD},
                      {QStringLiteral("Act2"), pclDoctor.DR_NM},
                      {QStringLiteral("Act3"), pclDoctor.KBN},
                      {QStringLiteral("Act4"), pclDoctor.RDATE},
                      {QStringLiteral("Act5"), pclDoctor.RTIME},
                  });
}

bool TFBDataAccess::IFDelDoctor(int pinCd) {
    return change(QStringLiteral("delete from \"DOCTOR\" where \"DR_CD\"=:sData1"),
                  {{QStringLiteral("sData1"), pinCd}});
}

int TFBDataAccess::IFGetMaxDoctor() {
    QSqlQuery query = select(QStringLiteral("SELECT max(DR_CD) FROM \"DOCTOR\""));
    if (!query.next() || query.isNull(0))
        return 0;
    return query.value(0).toInt();
}

// --------------------------------------------------------- installation row

bool TFBDataAccess::IFGetUser(TUser& pclUser) {
    QSqlQuery query = select(QStringLiteral("SELECT * FROM \"USER\""));
    if (!query.next())
        return false;
    const RowReader row(query);
    // The columns added by the upgrade count as 0 when NULL.
    pclUser.MASTER = 0;
    pclUser.KBN3 = 0;
    row.read("KBN", pclUser.KBN);
    row.read("KBN2", pclUser.KBN2);
    row.read("RDATE", pclUser.RDATE);
    row.read("RTIME", pclUser.RTIME);
    row.read("MASTER", pclUser.MASTER);
    row.read("KBN3", pclUser.KBN3);
    return true;
}

bool TFBDataAccess::IFInsUser(const TUser& pclUser) {
    return change(QStringLiteral("insert into \"USER\" (\"KBN\", \"KBN2\", \"RDATE\", \"RTIME\", "
                                 "\"MASTER\", \"KBN3\") values (:Act1, :Act2, :Act3, :Act4, :Act5, "
                                 ":Act6)"),
                  {
                      {QStringLiteral("Act1"), pclUser.KBN},
                      {QStringLiteral("Act2"), pclUser.KBN2},
                      {QStringLiteral("Act3"), pclUser.RDATE},
                      {QStringLiteral("Act4"), pclUser.RTIME},
                      {QStringLiteral("Act5"), pclUser.MASTER},
                      {QStringLiteral("Act6"), pclUser.KBN3},
                  });
}

bool TFBDataAccess::IFDelUser() {
    return change(QStringLiteral("delete from \"USER\""));
}

} // namespace tesmarin
