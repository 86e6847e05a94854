/*
 * Reads and writes the master tables through the master connection held by Connections. The
 * file-local helpers fill records from rows by column name and bind texts so that a null QString
 * is stored as empty text. The masterstatements namespace pairs each INSERT or DELETE text with a
 * function that builds its parameters, named Act1 up to ActN in column order, so a statement and
 * its parameter function have to change together. The MasterStore methods run selects and hand
 * back records, names or lists; the constructor opens the master connection before any of them
 * runs.
 */
#include "db/MasterStore.h"

#include "db/Connections.h"
#include "db/Phrase2024Rows.h"
#include "db/RowReader.h"

#include <QSqlQuery>

namespace tesmarin {

namespace {
// Parameter names are plain ASCII, so the Latin-1 view of the name is converted into a QString.
QString param(const char* name) {
    return QLatin1String(name);
}

// Texts are bound as empty texts, never as NULL (a null QString binds as
// NULL).
QVariant text(const QString& value) {
    return value.isNull() ? QVariant(QStringLiteral("")) : QVariant(value);
}

// Each field is read by its column name, so a reordered SELECT * still fills the right fields.
void readDiseaseRow(const RowReader& row, DiseaseRecord& record) {
    row.read("BYOMEICD", record.BYOMEICD);
    row.read("BYOMEI", record.BYOMEI);
    row.read("KBN", record.KBN);
    row.read("HDATE", record.HDATE);
    row.read("TKSKBN", record.TKSKBN);
    row.read("SSKBN", record.SSKBN);
    row.read("RDATE", record.RDATE);
    row.read("UDATE", record.UDATE);
    row.read("UTIME", record.UTIME);
}

void readOmit(const RowReader& row, OmitCodeRecord& record) {
    row.read("SRYCD", record.SRYCD);
    row.read("SSKBN", record.SSKBN);
    row.read("RDATE", record.RDATE);
    row.read("UDATE", record.UDATE);
    row.read("UTIME", record.UTIME);
}

// The valid-on-date filter of tbl_srymst: code :sData1, date :sData2/:sData3.
const QString validOnDate =
    QStringLiteral(" WHERE \"SRYCD\"=:sData1 AND \"STRDATE\"<=:sData2 AND \"ENDDATE\">=:sData3");

// The date is bound twice because the filter names it twice. Worked example: date "20240401"
// matches a row with STRDATE "00000000" and ENDDATE "99999999", since the comparison is between
// texts of the same eight digits.
SqlParams codeAndDate(const QString& code, const QString& date) {
    return {{param("sData1"), text(code)}, {param("sData2"), text(date)}, {param("sData3"), text(date)}};
}
} // namespace

namespace masterstatements {

// Every column of tbl_srymst; those missing from the query (KANANAME and
// SPKBN for findProcedure) leave their field as it was.
void readProcedureRow(const RowReader& row, ProcedureRecord& record) {
    row.read("SRYCD", record.SRYCD);
    row.read("STRDATE", record.STRDATE);
    row.read("ENDDATE", record.ENDDATE);
    row.read("NAME", record.NAME);
    row.read("KANANAME", record.KANANAME);
    row.read("TANINAME", record.TANINAME);
    row.read("TNS", record.TNS);
    row.read("YAKAKJNCD", record.YAKAKJNCD);
    row.read("SRYKBN", record.SRYKBN);
    row.read("GAIRAIKBN", record.GAIRAIKBN);
    row.read("GZKBN", record.GZKBN);
    row.read("YKBN", record.YKBN);
    row.read("SPKBN", record.SPKBN);
    row.read("STR1", record.STR1);
    row.read("MJIS1", record.MJIS1);
    row.read("STR2", record.STR2);
    row.read("MJIS2", record.MJIS2);
    row.read("STR3", record.STR3);
    row.read("MJIS3", record.MJIS3);
    row.read("STR4", record.STR4);
    row.read("MJIS4", record.MJIS4);
    row.read("STR5", record.STR5);
    row.read("MJIS5", record.MJIS5);
    row.read("PKBN", record.PKBN);
    row.read("RDATE", record.RDATE);
    row.read("UDATE", record.UDATE);
    row.read("UTIME", record.UTIME);
}

QString insertDiseaseRow() {
    return QStringLiteral(
        "INSERT INTO \"tbl_byomei\" (\"BYOMEICD\", \"BYOMEI\", \"KBN\", \"HDATE\", \"TKSKBN\", \"SSKBN\", "
        "\"RDATE\", \"UDATE\", \"UTIME\") VALUES (:Act1, :Act2, :Act3, :Act4, :Act5, :Act6, :Act7, :Act8, "
        ":Act9)");
}

// SSKBN is bound as an integer; every other field goes through text(), so an empty field is stored
// as empty text and never as NULL.
SqlParams diseaseRowParams(const DiseaseRecord& record) {
    return {
        {param("Act1"), text(record.BYOMEICD)}, {param("Act2"), text(record.BYOMEI)},
        {param("Act3"), text(record.KBN)},      {param("Act4"), text(record.HDATE)},
        {param("Act5"), text(record.TKSKBN)},   {param("Act6"), record.SSKBN},
        {param("Act7"), text(record.RDATE)},    {param("Act8"), text(record.UDATE)},
        {param("Act9"), text(record.UTIME)},
    };
}

// Deletes every row with the code, whatever its KBN, so a disease row and a modifier row that
// share a code are both removed.
QString deleteDiseaseRows() {
    return QStringLiteral("DELETE FROM \"tbl_byomei\" WHERE \"BYOMEICD\"=:sData1");
}

QString insertProcedureRow() {
    return QStringLiteral(
        "INSERT INTO \"tbl_srymst\" (\"SRYCD\", \"STRDATE\", \"ENDDATE\", \"NAME\", \"KANANAME\", "
        "\"TANINAME\", \"TNS\", \"YAKAKJNCD\", \"SRYKBN\", \"GAIRAIKBN\", \"GZKBN\", \"YKBN\", \"SPKBN\", "
        "\"STR1\", \"MJIS1\", \"STR2\", \"MJIS2\", \"STR3\", \"MJIS3\", \"STR4\", \"MJIS4\", \"STR5\", "
        "\"MJIS5\", \"PKBN\", \"RDATE\", \"UDATE\", \"UTIME\") VALUES (:Act1, :Act2, :Act3, :Act4, :Act5, "
        ":Act6, :Act7, :Act8, :Act9, :Act10, :Act11, :Act12, :Act13, :Act14, :Act15, :Act16, :Act17, "
        ":Act18, :Act19, :Act20, :Act21, :Act22, :Act23, :Act24, :Act25, :Act26, :Act27)");
}

// The 27 parameters match the 27 columns of insertProcedureRow one for one; the integer columns
// from GAIRAIKBN to PKBN are bound as they are.
SqlParams procedureRowParams(const ProcedureRecord& record) {
    return {
        {param("Act1"), text(record.SRYCD)},    {param("Act2"), text(record.STRDATE)},
        {param("Act3"), text(record.ENDDATE)},  {param("Act4"), text(record.NAME)},
        {param("Act5"), text(record.KANANAME)}, {param("Act6"), text(record.TANINAME)},
        {param("Act7"), text(record.TNS)},      {param("Act8"), text(record.YAKAKJNCD)},
        {param("Act9"), text(record.SRYKBN)},   {param("Act10"), record.GAIRAIKBN},
        {param("Act11"), record.GZKBN},         {param("Act12"), record.YKBN},
        {param("Act13"), record.SPKBN},         {param("Act14"), record.STR1},
        {param("Act15"), record.MJIS1},         {param("Act16"), record.STR2},
        {param("Act17"), record.MJIS2},         {param("Act18"), record.STR3},
        {param("Act19"), record.MJIS3},         {param("Act20"), record.STR4},
        {param("Act21"), record.MJIS4},         {param("Act22"), record.STR5},
        {param("Act23"), record.MJIS5},         {param("Act24"), record.PKBN},
        {param("Act25"), text(record.RDATE)},   {param("Act26"), text(record.UDATE)},
        {param("Act27"), text(record.UTIME)},
    };
}

QString insertOmit() {
    return QStringLiteral("INSERT INTO \"tbl_omit\" (\"SRYCD\", \"SSKBN\", \"RDATE\", \"UDATE\", \"UTIME\") "
                          "VALUES (:Act1, :Act2, :Act3, :Act4, :Act5)");
}

SqlParams omitParams(const OmitCodeRecord& record) {
    return {
        {param("Act1"), text(record.SRYCD)}, {param("Act2"), record.SSKBN},
        {param("Act3"), text(record.RDATE)}, {param("Act4"), text(record.UDATE)},
        {param("Act5"), text(record.UTIME)},
    };
}

QString deleteOmit() {
    return QStringLiteral("DELETE FROM \"tbl_omit\" WHERE \"SRYCD\"=:sData1");
}

QString insertMasterVersionRow() {
    return QStringLiteral("INSERT INTO \"tbl_mstmng\" (\"VERSION\", \"KBN1\", \"KBN2\", \"KBN3\", \"RDATE\", "
                          "\"UDATE\", \"UTIME\") VALUES (:Act1, :Act2, :Act3, :Act4, :Act5, :Act6, :Act7)");
}

SqlParams versionRowParams(const MasterVersionRecord& record) {
    return {
        {param("Act1"), text(record.VERSION)}, {param("Act2"), record.KBN1},
        {param("Act3"), record.KBN2},          {param("Act4"), record.KBN3},
        {param("Act5"), text(record.RDATE)},   {param("Act6"), text(record.UDATE)},
        {param("Act7"), text(record.UTIME)},
    };
}

// Has no WHERE clause: it removes every version row.
QString deleteMasterVersionRows() {
    return QStringLiteral("DELETE FROM \"tbl_mstmng\"");
}

} // namespace masterstatements

MasterStore::MasterStore(Connections& dataModule) : m_dataModule(dataModule) {
    open();
}

void MasterStore::open() {
    m_dataModule.openMaster();
}

void MasterStore::close() {
    m_dataModule.closeMaster();
}

SqlConnection& MasterStore::connection() {
    return m_dataModule.master();
}

// --- Diseases and modifiers ---

bool MasterStore::findDisease(const QString& code, const QString& category, DiseaseRecord& record) {
    // Only the first matching row is read; when there is none, the result is false and record is
    // left unchanged.
    QSqlQuery query = connection().select(
        QStringLiteral("SELECT * FROM \"tbl_byomei\" WHERE \"BYOMEICD\"=:sData1 AND \"KBN\"=:sData2"),
        {{param("sData1"), text(code)}, {param("sData2"), text(category)}});
    if (!query.next())
        return false;
    readDiseaseRow(RowReader(query), record);
    return true;
}

int MasterStore::diseaseKind(const QString& code) {
    // Ordering by KBN makes a disease row ("1") win over a modifier row ("2") with the same code;
    // no row or a NULL SSKBN gives 0.
    QSqlQuery query = connection().select(
        QStringLiteral("SELECT \"SSKBN\" FROM \"tbl_byomei\" WHERE \"BYOMEICD\"=:sData1 ORDER BY \"KBN\""),
        {{param("sData1"), text(code)}});
    if (!query.next() || query.isNull(0))
        return 0;
    return query.value(0).toInt();
}

QString MasterStore::diseaseName(const QString& diseaseCode) {
    const QString code = diseaseCode.trimmed();
    // The kind follows from the length of the trimmed code: " 1234 " trims to four characters and
    // is looked up with KBN "2", while a code of any other length uses KBN "1".
    const QString kind = code.size() == 4 ? QStringLiteral("2") : QStringLiteral("1");
    QSqlQuery query = connection().select(
        QStringLiteral(
            "SELECT \"BYOMEI\" FROM \"tbl_byomei\" WHERE \"BYOMEICD\"=:sData1 AND \"KBN\"=:sData2"),
        {{param("sData1"), text(code)}, {param("sData2"), kind}});
    QString name;
    // An empty name is returned when no row matches.
    if (query.next())
        RowReader(query).read("BYOMEI", name);
    return name;
}

// --- Procedure codes ---

bool MasterStore::findProcedure(const QString& code, const QString& date, ProcedureRecord& record) {
    // KANANAME and SPKBN are left out of the column list, so readProcedureRow leaves those two
    // fields as they were. When several rows are valid on the date, only the first one returned is
    // used.
    QSqlQuery query = connection().select(
        QStringLiteral("SELECT \"SRYCD\", \"STRDATE\", \"ENDDATE\", \"NAME\", \"TANINAME\", \"TNS\", "
                       "\"YAKAKJNCD\", \"SRYKBN\", \"GAIRAIKBN\", \"GZKBN\", \"YKBN\", \"STR1\", \"MJIS1\", "
                       "\"STR2\", \"MJIS2\", \"STR3\", \"MJIS3\", \"STR4\", \"MJIS4\", \"STR5\", \"MJIS5\", "
                       "\"PKBN\", \"RDATE\", \"UDATE\", \"UTIME\" FROM \"tbl_srymst\"") +
            validOnDate,
        codeAndDate(code, date));
    if (!query.next())
        return false;
    masterstatements::readProcedureRow(RowReader(query), record);
    return true;
}

QString MasterStore::procedureName(const QString& code, const QString& date) {
    // Uses the same valid-on-date filter as findProcedure; an empty name means no row was valid on
    // that date.
    QSqlQuery query = connection().select(QStringLiteral("SELECT \"NAME\" FROM \"tbl_srymst\"") + validOnDate,
                                          codeAndDate(code, date));
    QString name;
    if (query.next())
        RowReader(query).read("NAME", name);
    return name;
}

// --- Excluding codes ---

bool MasterStore::listOmitCodes(OmitCodeRecords& list) {
    // The list is added to, not cleared first; the result is true only when at least one row was
    // read.
    QSqlQuery query = connection().select(QStringLiteral("SELECT * FROM \"tbl_omit\" ORDER BY \"SRYCD\""));
    const RowReader row(query);
    bool any = false;
    while (query.next()) {
        OmitCodeRecord record;
        readOmit(row, record);
        list.append(record);
        any = true;
    }
    return any;
}

// --- Master version ---

// --- Template phrases ---

bool MasterStore::listPhrases2024(Phrase2024Records& list) {
    // Rows come ordered by kind, subject and number and are appended to the list; the result is
    // false when the table is empty.
    QSqlQuery query = connection().select(
        QStringLiteral("SELECT * FROM \"TEIKEI2024\" ORDER BY \"TK_KBN\", \"TK_KBN2\", \"TK_CD\""));
    const RowReader row(query);
    bool any = false;
    while (query.next()) {
        list.append(readPhrase2024Row(row));
        any = true;
    }
    return any;
}

QString MasterStore::masterVersion() {
    // Only the first row counts; a missing row or a NULL VERSION gives an empty text.
    QSqlQuery query = connection().select(QStringLiteral("SELECT \"VERSION\" FROM \"tbl_mstmng\""));
    if (!query.next() || query.isNull(0))
        return QString();
    return query.value(0).toString().trimmed();
}

} // namespace tesmarin
