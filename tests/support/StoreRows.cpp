/*
 * Test helpers, grouped by table, that each run one SQL statement against a store's connection.
 * Clinic stores go through the local select and change wrappers, which pass every parameter list
 * through clinicrows::nonNullTexts, while the master helpers call the connection directly and wrap
 * text values in text(). Insert statements and parameter lists come from clinicrows,
 * masterstatements and the Phrase2024 helpers. Finders copy the first matching row into the
 * caller's record through RowReader and return false when no row matches.
 */
#include "support/StoreRows.h"

#include "core/Clock.h"
#include "db/ClinicStoreRows.h"
#include "db/ClinicStores.h"
#include "db/MasterStore.h"
#include "db/MergeSourceReader.h"
#include "db/Phrase2024Rows.h"
#include "db/RowReader.h"
#include "db/SqlConnection.h"

#include <QSqlQuery>

namespace tesmarin::test {

namespace {

// Shared by the clinic-store helpers, so every parameter list is passed through
// clinicrows::nonNullTexts before it is bound.
QSqlQuery select(ClinicStore& store, const QString& sql, const SqlParams& params = {}) {
    return store.connection().select(sql, clinicrows::nonNullTexts(params));
}

// The change counterpart of select: its bool is what the clinic-store helpers return.
bool change(ClinicStore& store, const QString& sql, const SqlParams& params = {}) {
    return store.connection().change(sql, clinicrows::nonNullTexts(params));
}

// Texts bound as empty texts, never as NULL, on the master connection.
QVariant text(const QString& value) {
    return value.isNull() ? QVariant(QStringLiteral("")) : QVariant(value);
}

// max() over no matching rows still gives one row holding NULL, so the isNull check is what turns
// an empty table into 0. No row at all also gives 0.
int firstIntOrZero(QSqlQuery& query) {
    if (!query.next() || query.isNull(0))
        return 0;
    return query.value(0).toInt();
}

// Shared tail of the PATIENT and TESMARIN chart-number moves. sData1 selects rows by the old
// number, sData2 is the new one and sData3/sData4 take the stamp, all taken from
// clinicrows::stampedUpdate.
const QString stampedChartNumberChange = QStringLiteral(
    "set \"PATIENT_NO\"=:sData2, \"RDATE\"=:sData3, \"RTIME\"=:sData4 where \"PATIENT_NO\"=:sData1");

// Keys of RECEHEADER (month and payer kind) and of KNJINF (adding receipt kind and chart number).
// The placeholder numbers line up with the keyOf overloads below.
const QString receHeaderKey = QStringLiteral("\"SRYNGT\"=:sData1 and \"SNSKBN\"=:sData2");
const QString knjInfKey = QStringLiteral(
    "\"SRYNGT\"=:sData1 and \"SNSKBN\"=:sData2 and \"RECESBT\"=:sData3 and \"PATIENT_NO\"=:sData4");

// Record fields are bound as they are; the nonNullTexts step inside select and change handles them
// afterwards.
SqlParams keyOf(const ReceiptMonthRecord& record) {
    return {{QStringLiteral("sData1"), record.SRYNGT}, {QStringLiteral("sData2"), record.SNSKBN}};
}

SqlParams keyOf(const TargetReceiptRecord& record) {
    return {
        {QStringLiteral("sData1"), record.SRYNGT},
        {QStringLiteral("sData2"), record.SNSKBN},
        {QStringLiteral("sData3"), record.RECESBT},
        {QStringLiteral("sData4"), record.PATIENT_NO},
    };
}

// The valid-on-date filter of tbl_srymst: code :sData1, date :sData2/:sData3.
const QString validOnDate =
    QStringLiteral(" WHERE \"SRYCD\"=:sData1 AND \"STRDATE\"<=:sData2 AND \"ENDDATE\">=:sData3");

// Binds the date twice because :sData2 and :sData3 are separate placeholders. With date
// "20240601", a row running from "20240401" to "20250331" passes both bounds.
SqlParams codeAndDate(const QString& code, const QString& date) {
    return {{QStringLiteral("sData1"), text(code)},
            {QStringLiteral("sData2"), text(date)},
            {QStringLiteral("sData3"), text(date)}};
}

} // namespace

// ---------------------------------------------------------------- PATIENT

bool listAllPatients(PatientStore& store, const QString& sortKind, PatientRecords& list) {
    // An empty where clause makes patientSelect cover every patient, and the empty parameter list
    // matches it.
    return clinicrows::appendPatients(store.connection(), clinicrows::patientSelect(QString(), sortKind), {},
                                      list);
}

bool listPatientsByChartNumber(PatientStore& store, const QString& sortKind, const QString& matchMode,
                               const QString& text, PatientRecords& list) {
    // For text "12", mode "1" gives "12%" and mode "2" gives "%12%". Any other mode uses the text
    // itself as the LIKE pattern.
    QString pattern = text;
    if (matchMode == QLatin1String("1"))
        pattern = text + QLatin1Char('%');
    else if (matchMode == QLatin1String("2"))
        pattern = QLatin1Char('%') + text + QLatin1Char('%');
    return clinicrows::appendPatients(
        store.connection(),
        clinicrows::patientSelect(QStringLiteral("where \"PATIENT_NO\" like :sData1"), sortKind),
        {{QStringLiteral("sData1"), pattern}}, list);
}

bool listPatientsByName(PatientStore& store, const QString& sortKind, const QString& text,
                        PatientRecords& list) {
    // The name is always matched anywhere in PATIENT_NM; there is no match mode here.
    return clinicrows::appendPatients(
        store.connection(),
        clinicrows::patientSelect(QStringLiteral("where \"PATIENT_NM\" like :sData1"), sortKind),
        {{QStringLiteral("sData1"), QLatin1Char('%') + text + QLatin1Char('%')}}, list);
}

bool listPatientsByKanaName(PatientStore& store, const QString& sortKind, const QString& text,
                            PatientRecords& list) {
    // Same contains-match as listPatientsByName, on the kana column.
    return clinicrows::appendPatients(
        store.connection(),
        clinicrows::patientSelect(QStringLiteral("where \"PATIENT_KN\" like :sData1"), sortKind),
        {{QStringLiteral("sData1"), QLatin1Char('%') + text + QLatin1Char('%')}}, list);
}

bool markPlanRegistered(PatientStore& store, const QString& patientNo) {
    // stampedUpdate supplies sData1 as the chart number and sData2 as the new LKBN value, here 1,
    // plus the stamp in sData3/sData4.
    return change(store,
                  QStringLiteral("update \"PATIENT\" set \"LKBN\"=:sData2, \"RDATE\"=:sData3, "
                                 "\"RTIME\"=:sData4 where \"PATIENT_NO\"=:sData1"),
                  clinicrows::stampedUpdate(patientNo, 1));
}

bool setMainDisease(PatientStore& store, const QString& patientNo, int mainDisease) {
    return change(store,
                  QStringLiteral("update \"PATIENT\" set \"SYUBYO\"=:sData2, \"RDATE\"=:sData3, "
                                 "\"RTIME\"=:sData4 where \"PATIENT_NO\"=:sData1"),
                  clinicrows::stampedUpdate(patientNo, mainDisease));
}

bool changePatientChartNumber(PatientStore& store, const QString& oldPatientNo, const QString& newPatientNo) {
    // Only PATIENT rows move; plans keep the old number unless changePlansChartNumber is called as
    // well.
    return change(store, QStringLiteral("update \"PATIENT\" ") + stampedChartNumberChange,
                  clinicrows::stampedUpdate(oldPatientNo, newPatientNo));
}

bool removeAllPatients(PatientStore& store) {
    // No WHERE clause, so every patient row is deleted.
    return change(store, QStringLiteral("delete from \"PATIENT\""));
}

// ----------------------------------------------------------------- DOCTOR

bool findDoctor(DoctorStore& store, DoctorRecord& record) {
    // record.DR_CD is both the key read in and a field overwritten from the row.
    QSqlQuery query = select(store, QStringLiteral("SELECT * FROM \"DOCTOR\" where \"DR_CD\"=:sData1"),
                             {{QStringLiteral("sData1"), record.DR_CD}});
    // When no row matches, the record is left as it came in.
    if (!query.next())
        return false;
    const RowReader row(query);
    row.read("DR_CD", record.DR_CD);
    row.read("DR_NM", record.DR_NM);
    row.read("RDATE", record.RDATE);
    row.read("RTIME", record.RTIME);
    return true;
}

bool insertDoctor(DoctorStore& store, const DoctorRecord& record) {
    return change(store,
                  QStringLiteral("insert into \"DOCTOR\" (\"DR_CD\", \"DR_NM\", \"KBN\", \"RDATE\", "
                                 "\"RTIME\") values (:Act1, :Act2, :Act3, :Act4, :Act5)"),
                  {
                      {QStringLiteral("Act1"), record.DR_CD},
                      {QStringLiteral("Act2"), record.DR_NM},
                      {QStringLiteral("Act3"), record.KBN},
                      {QStringLiteral("Act4"), record.RDATE},
                      {QStringLiteral("Act5"), record.RTIME},
                  });
}

int highestDoctorCode(DoctorStore& store) {
    QSqlQuery query = select(store, QStringLiteral("SELECT max(DR_CD) FROM \"DOCTOR\""));
    return firstIntOrZero(query);
}

// ------------------------------------------------------------------- USER

bool insertInstallation(InstallationStore& store, const InstallationRecord& record) {
    return change(store,
                  QStringLiteral("insert into \"USER\" (\"KBN\", \"KBN2\", \"RDATE\", \"RTIME\", "
                                 "\"MASTER\", \"KBN3\") values (:Act1, :Act2, :Act3, :Act4, :Act5, "
                                 ":Act6)"),
                  {
                      {QStringLiteral("Act1"), record.KBN},
                      {QStringLiteral("Act2"), record.KBN2},
                      {QStringLiteral("Act3"), record.RDATE},
                      {QStringLiteral("Act4"), record.RTIME},
                      {QStringLiteral("Act5"), record.MASTER},
                      {QStringLiteral("Act6"), record.KBN3},
                  });
}

bool removeInstallation(InstallationStore& store) {
    // Empties USER, so the next insertInstallation starts from an empty table.
    return change(store, QStringLiteral("delete from \"USER\""));
}

// --------------------------------------------------------------- TESMARIN

bool insertPlan(PlanStore& store, const StoredPlan& record) {
    // Uses the same insert statement and parameters as replacePlan, so both write the same
    // columns.
    return change(store, clinicrows::tesmarinInsertStatement(), clinicrows::tesmarinInsertParams(record));
}

bool replacePlan(PlanStore& store, const StoredPlan& record) {
    SqlConnection& db = store.connection();
    // Both statements run uncommitted inside one inTransaction unit. Deleting first lets the
    // insert take the place of a plan with the same chart number and KDATE rather than adding a
    // second one.
    return db.inTransaction([&] {
        db.changeUncommitted(
            QStringLiteral("delete from \"TESMARIN\" where \"PATIENT_NO\"=:sData1 and \"KDATE\"=:sData2"),
            clinicrows::nonNullTexts(
                {{QStringLiteral("sData1"), record.PATIENT_NO}, {QStringLiteral("sData2"), record.KDATE}}));
        db.changeUncommitted(clinicrows::tesmarinInsertStatement(), clinicrows::tesmarinInsertParams(record));
        return true;
    });
}

bool changePlansChartNumber(PlanStore& store, const QString& oldPatientNo, const QString& newPatientNo) {
    // Moves every TESMARIN row of the old number, not a single plan. Pair it with
    // changePatientChartNumber to move a patient fully.
    return change(store, QStringLiteral("update \"TESMARIN\" ") + stampedChartNumberChange,
                  clinicrows::stampedUpdate(oldPatientNo, newPatientNo));
}

int highestPlanSerial(PlanStore& store, const QString& patientNo) {
    // CNT is taken per patient, so plans of other chart numbers never raise the result.
    QSqlQuery query =
        select(store, QStringLiteral("SELECT max(CNT) FROM \"TESMARIN\" where \"PATIENT_NO\"=:sData1"),
               {{QStringLiteral("sData1"), patientNo}});
    return firstIntOrZero(query);
}

// ------------------------------------------------------------- TEIKEI2024

bool findPhrase2024(PhraseStore& store, Phrase2024Record& record) {
    // The record's TK_KBN, TK_KBN2 and TK_CD are the key; the other fields are filled from the
    // matching row.
    QSqlQuery query = select(store,
                             QStringLiteral("SELECT * FROM \"TEIKEI2024\" where \"TK_KBN\"=:sData1 "
                                            "and \"TK_KBN2\"=:sData2 and \"TK_CD\"=:sData3"),
                             {
                                 {QStringLiteral("sData1"), record.TK_KBN},
                                 {QStringLiteral("sData2"), record.TK_KBN2},
                                 {QStringLiteral("sData3"), record.TK_CD},
                             });
    if (!query.next())
        return false;
    const RowReader row(query);
    record.UKBN = 0;
    record.NUM.clear();
    row.read("TK_KBN", record.TK_KBN);
    row.read("TK_KBN2", record.TK_KBN2);
    row.read("TK_CD", record.TK_CD);
    row.read("NAIYO", record.NAIYO);
    row.read("UKBN", record.UKBN);
    row.read("RDATE", record.RDATE);
    row.read("RTIME", record.RTIME);
    row.read("NUM", record.NUM);
    return true;
}

// ------------------------------------------------------ RECEHEADER, KNJINF

bool insertReceiptMonth(ReceiptSummaryStore& store, const ReceiptMonthRecord& record) {
    return change(store, clinicrows::receHeaderColumns().insertStatement(),
                  clinicrows::receHeaderInsertParams(record));
}

bool removeReceiptMonth(ReceiptSummaryStore& store, const ReceiptMonthRecord& record) {
    // Deletes every row of the month and payer kind, since receHeaderKey has no other column.
    return change(store, QStringLiteral("delete from \"RECEHEADER\" where ") + receHeaderKey, keyOf(record));
}

bool removeAllReceiptMonths(ReceiptSummaryStore& store) {
    return change(store, QStringLiteral("delete from \"RECEHEADER\""));
}

bool findTargetReceipt(ReceiptSummaryStore& store, TargetReceiptRecord& record) {
    // The four fields bound by keyOf are the lookup key, and readTargetReceiptRow reads the row
    // back into the same record.
    QSqlQuery query =
        select(store, QStringLiteral("SELECT * FROM \"KNJINF\" where ") + knjInfKey, keyOf(record));
    if (!query.next())
        return false;
    clinicrows::readTargetReceiptRow(RowReader(query), record);
    return true;
}

bool insertTargetReceipt(ReceiptSummaryStore& store, const TargetReceiptRecord& record) {
    return change(store, clinicrows::targetReceiptColumns().insertStatement(),
                  clinicrows::targetReceiptInsertParams(record));
}

bool removeTargetReceipt(ReceiptSummaryStore& store, const TargetReceiptRecord& record) {
    // Deletes by the same four-field key that findTargetReceipt looks up.
    return change(store, QStringLiteral("delete from \"KNJINF\" where ") + knjInfKey, keyOf(record));
}

bool removeAllTargetReceipts(ReceiptSummaryStore& store) {
    return change(store, QStringLiteral("delete from \"KNJINF\""));
}

// ----------------------------------------------------------------- master

bool insertDisease(MasterStore& master, const DiseaseRecord& record) {
    // The unit is committed only after changeUncommitted returns. A failing insert raises DbError
    // before commit, so reaching return true means the row was committed.
    Transaction unit(master.connection());
    master.connection().changeUncommitted(masterstatements::insertDiseaseRow(),
                                          masterstatements::diseaseRowParams(record));
    unit.commit();
    return true;
}

bool removeDisease(MasterStore& master, const QString& code) {
    // An empty code clears tbl_byomei entirely instead of matching rows with an empty code.
    if (code.isEmpty())
        return master.connection().change(QStringLiteral("DELETE FROM \"tbl_byomei\""));
    return master.connection().change(masterstatements::deleteDiseaseRows(),
                                      {{QStringLiteral("sData1"), text(code)}});
}

QString procedurePrice(MasterStore& master, const QString& code, const QString& date) {
    // There is no ORDER BY, so when periods of the code overlap the date, the price comes from
    // whichever row the database returns first.
    QSqlQuery query = master.connection().select(
        QStringLiteral("SELECT \"TNS\" FROM \"tbl_srymst\"") + validOnDate, codeAndDate(code, date));
    // A code with no row valid on the date is priced "0", not an empty text.
    if (!query.next())
        return QStringLiteral("0");
    QString price;
    RowReader(query).read("TNS", price);
    return price;
}

bool listProceduresOn(MasterStore& master, const QString& date, ProcedureRecords& list) {
    QSqlQuery query = master.connection().select(
        QStringLiteral("SELECT * FROM \"tbl_srymst\" WHERE \"SRYCD\">=:sData1 AND \"STRDATE\"<=:sData2 AND "
                       "\"ENDDATE\">=:sData3"),
        {{QStringLiteral("sData1"), QStringLiteral("840000000")},
         {QStringLiteral("sData2"), text(date)},
         {QStringLiteral("sData3"), text(date)}});
    // The reader is built once before the loop and used after each next(), so it reads the row the
    // query currently stands on.
    const RowReader row(query);
    // Reports whether at least one row was appended; rows already in list are kept.
    bool any = false;
    while (query.next()) {
        ProcedureRecord record;
        masterstatements::readProcedureRow(row, record);
        list.append(record);
        any = true;
    }
    return any;
}

bool hasProcedure(MasterStore& master, const ProcedureRecord& record) {
    // Matches the exact STRDATE and ENDDATE, not any period that overlaps them, so a row of the
    // same code with other bounds is not found.
    QSqlQuery query = master.connection().select(
        QStringLiteral("SELECT 1 FROM \"tbl_srymst\" WHERE \"SRYCD\"=:sData1 AND \"STRDATE\"=:sData2 AND "
                       "\"ENDDATE\"=:sData3"),
        {{QStringLiteral("sData1"), text(record.SRYCD)},
         {QStringLiteral("sData2"), text(record.STRDATE)},
         {QStringLiteral("sData3"), text(record.ENDDATE)}});
    return query.next();
}

bool insertProcedure(MasterStore& master, const ProcedureRecord& record) {
    // Same commit pattern as insertDisease: DbError leaves before commit, so true means the row
    // was committed.
    Transaction unit(master.connection());
    master.connection().changeUncommitted(masterstatements::insertProcedureRow(),
                                          masterstatements::procedureRowParams(record));
    unit.commit();
    return true;
}

bool updateProcedure(MasterStore& master, const ProcedureRecord& record) {
    // The key is all three of SRYCD, STRDATE and ENDDATE, so only one validity period changes. The
    // STR and MJIS fields are bound as they are, while UDATE, UTIME and the key go through text().
    return master.connection().change(
        QStringLiteral("UPDATE \"tbl_srymst\" SET \"STR1\"=:Act1, \"MJIS1\"=:Act2, \"STR2\"=:Act3, "
                       "\"MJIS2\"=:Act4, \"STR3\"=:Act5, \"MJIS3\"=:Act6, \"STR4\"=:Act7, \"MJIS4\"=:Act8, "
                       "\"STR5\"=:Act9, \"MJIS5\"=:Act10, \"UDATE\"=:Act11, \"UTIME\"=:Act12 WHERE "
                       "\"SRYCD\"=:sData1 AND \"STRDATE\"=:sData2 AND \"ENDDATE\"=:sData3"),
        {
            {QStringLiteral("Act1"), record.STR1},
            {QStringLiteral("Act2"), record.MJIS1},
            {QStringLiteral("Act3"), record.STR2},
            {QStringLiteral("Act4"), record.MJIS2},
            {QStringLiteral("Act5"), record.STR3},
            {QStringLiteral("Act6"), record.MJIS3},
            {QStringLiteral("Act7"), record.STR4},
            {QStringLiteral("Act8"), record.MJIS4},
            {QStringLiteral("Act9"), record.STR5},
            {QStringLiteral("Act10"), record.MJIS5},
            {QStringLiteral("Act11"), text(record.UDATE)},
            {QStringLiteral("Act12"), text(record.UTIME)},
            {QStringLiteral("sData1"), text(record.SRYCD)},
            {QStringLiteral("sData2"), text(record.STRDATE)},
            {QStringLiteral("sData3"), text(record.ENDDATE)},
        });
}

bool removeProcedure(MasterStore& master, const ProcedureRecord& record) {
    // An empty SRYCD clears the table. Otherwise every validity period of the code is deleted,
    // unlike updateProcedure's three-column key.
    if (record.SRYCD.isEmpty())
        return master.connection().change(QStringLiteral("DELETE FROM \"tbl_srymst\""));
    return master.connection().change(QStringLiteral("DELETE FROM \"tbl_srymst\" WHERE \"SRYCD\"=:sData1"),
                                      {{QStringLiteral("sData1"), text(record.SRYCD)}});
}

bool listOmitCodeTexts(MasterStore& master, QStringList& list) {
    QSqlQuery query =
        master.connection().select(QStringLiteral("SELECT \"SRYCD\" FROM \"tbl_omit\" ORDER BY \"SRYCD\""));
    // Set for every row read, even one skipped below, so the result says whether tbl_omit had
    // rows, not whether list grew. Rows " 123 " and NULL add "123" and return true.
    bool any = false;
    while (query.next()) {
        any = true;
        if (query.isNull(0))
            continue;
        // Trimmed before the empty check, so a code made only of blanks is dropped.
        const QString code = query.value(0).toString().trimmed();
        if (!code.isEmpty())
            list.append(code);
    }
    return any;
}

bool insertOmitCode(MasterStore& master, const OmitCodeRecord& record) {
    return master.connection().change(masterstatements::insertOmit(), masterstatements::omitParams(record));
}

bool removeOmitCode(MasterStore& master, const OmitCodeRecord& record) {
    // Deletes by SRYCD alone; the other fields of the record are not used.
    return master.connection().change(masterstatements::deleteOmit(),
                                      {{QStringLiteral("sData1"), text(record.SRYCD)}});
}

bool findVersionRow(MasterStore& master, MasterVersionRecord& record) {
    // There is no WHERE or ORDER BY, so the first row the database returns is read into the
    // record.
    QSqlQuery query = master.connection().select(QStringLiteral("SELECT * FROM \"tbl_mstmng\""));
    if (!query.next())
        return false;
    const RowReader row(query);
    row.read("VERSION", record.VERSION);
    row.read("KBN1", record.KBN1);
    row.read("KBN2", record.KBN2);
    row.read("KBN3", record.KBN3);
    row.read("RDATE", record.RDATE);
    row.read("UDATE", record.UDATE);
    row.read("UTIME", record.UTIME);
    return true;
}

bool insertVersionRow(MasterStore& master, const MasterVersionRecord& record) {
    return master.connection().change(masterstatements::insertMasterVersionRow(),
                                      masterstatements::versionRowParams(record));
}

bool removeVersionRows(MasterStore& master) {
    return master.connection().change(masterstatements::deleteMasterVersionRows());
}

bool insertPhrase2024(MasterStore& master, const Phrase2024Record& record) {
    // Writes TEIKEI2024 on the master connection, while findPhrase2024 reads the same table
    // through a PhraseStore.
    return master.connection().change(phrase2024InsertStatement(), phrase2024InsertParams(record));
}

int highestPhraseCode2024(MasterStore& master, int kind, int subject) {
    // kind and subject are bound as ints, not through text(). A kind and subject with no phrase
    // give 0 through firstIntOrZero.
    QSqlQuery query = master.connection().select(
        QStringLiteral("SELECT max(\"TK_CD\") AS \"MAX\" FROM \"TEIKEI2024\" WHERE "
                       "\"TK_KBN\"=:sData1 AND \"TK_KBN2\"=:sData2"),
        {{QStringLiteral("sData1"), kind}, {QStringLiteral("sData2"), subject}});
    return firstIntOrZero(query);
}

// ----------------------------------------------------------- merge source

bool listMergeSourcePatients(MergeSourceReader& reader, const QString& sortKind, PatientRecords& list) {
    // Reads from the merge source's own connection with the same patient select as
    // listAllPatients; the empty where clause takes every patient.
    return clinicrows::appendPatients(reader.connection(), clinicrows::patientSelect(QString(), sortKind), {},
                                      list);
}

} // namespace tesmarin::test
