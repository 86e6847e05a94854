// Receipt summaries of the clinic database: RECEHEADER (one row per claim
// month and payer kind) and KNJINF (one row per target receipt).

#include "db/ClinicStoreRows.h"
#include "db/ClinicStores.h"
#include "db/RowReader.h"
#include "db/SqlConnection.h"

#include <QSqlRecord>

namespace tesmarin {

namespace {

// The where clause shared by RECEHEADER lookups; keyOf fills its :sData1 and :sData2.
const QString receHeaderKey = QStringLiteral("\"SRYNGT\"=:sData1 and \"SNSKBN\"=:sData2");

SqlParams keyOf(const ReceiptMonthRecord& record) {
    return {{QStringLiteral("sData1"), record.SRYNGT}, {QStringLiteral("sData2"), record.SNSKBN}};
}

// Copies the seventeen RECEHEADER columns by name, in the same order as receHeaderColumns and
// receHeaderInsertParams; a column change touches all three.
void readReceiptMonthRow(const RowReader& row, ReceiptMonthRecord& record) {
    row.read("SRYNGT", record.SRYNGT);
    row.read("SNSKBN", record.SNSKBN);
    row.read("GKNS", record.GKNS);
    row.read("GTNS", record.GTNS);
    row.read("S1KNS", record.S1KNS);
    row.read("S2KNS", record.S2KNS);
    row.read("S3KNS", record.S3KNS);
    row.read("T1KNS", record.T1KNS);
    row.read("T2KNS", record.T2KNS);
    row.read("T3KNS", record.T3KNS);
    row.read("SAGAKU1", record.SAGAKU1);
    row.read("SAGAKU2", record.SAGAKU2);
    row.read("FNAME_1", record.FNAME_1);
    row.read("FNAME_2", record.FNAME_2);
    row.read("FNAME_3", record.FNAME_3);
    row.read("RDATE", record.RDATE);
    row.read("RTIME", record.RTIME);
}

// Appends one fresh record per row with SortKbn and Sagaku; Sagaku stays 0
// unless both point totals are stored.
bool appendTargetReceipts(SqlConnection& connection, const QString& sql, const SqlParams& params,
                          TargetReceiptRecords& list) {
    QSqlQuery query = connection.select(sql, clinicrows::nonNullTexts(params));
    const RowReader row(query);
    // Looked up once in the result layout. The result is -1 when the select does not list the
    // column, and the guard below then skips Sagaku.
    const int ten6 = query.record().indexOf(QStringLiteral("TEN6"));
    const int ten7 = query.record().indexOf(QStringLiteral("TEN7"));
    bool any = false;
    while (query.next()) {
        // A fresh record per row, so columns the select leaves out never carry values over from
        // the row before.
        TargetReceiptRecord record;
        clinicrows::readTargetReceiptRow(row, record);
        // With TEN6 1200 and TEN7 1500, Sagaku is 300. Testing the query's NULLs, not the record,
        // tells a stored 0 apart from a missing total.
        if (ten6 >= 0 && ten7 >= 0 && !query.isNull(ten6) && !query.isNull(ten7))
            record.Sagaku = record.TEN7 - record.TEN6;
        list.append(record);
        any = true;
    }
    return any;
}

} // namespace

// --------------------------------------------------------------- RECEHEADER

bool ReceiptSummaryStore::findMonth(ReceiptMonthRecord& record) {
    // The key SRYNGT and SNSKBN comes from the caller's record. A hit overwrites all seventeen
    // fields; a miss leaves the record as passed and returns false.
    QSqlQuery query =
        select(QStringLiteral("SELECT * FROM \"RECEHEADER\" where ") + receHeaderKey, keyOf(record));
    if (!query.next())
        return false;
    readReceiptMonthRow(RowReader(query), record);
    return true;
}

bool ReceiptSummaryStore::listMonths(const QString& month, ReceiptMonthRecords& list) {
    QString sql = QStringLiteral("SELECT * FROM \"RECEHEADER\"");
    SqlParams params;
    // A blank or all-space month lists every month.
    if (!month.trimmed().isEmpty()) {
        sql += QStringLiteral("\nwhere \"SRYNGT\"=:sData1");
        params.append({QStringLiteral("sData1"), month});
    }
    // Newest month first, and payer kinds ascending within a month. The list is appended to, not
    // cleared, and true means this query found a row.
    sql += QStringLiteral("\norder by \"SRYNGT\" desc, \"SNSKBN\"");
    QSqlQuery query = select(sql, params);
    const RowReader row(query);
    bool any = false;
    while (query.next()) {
        ReceiptMonthRecord record;
        readReceiptMonthRow(row, record);
        list.append(record);
        any = true;
    }
    return any;
}

namespace clinicrows {

// Copies the receipt columns by name, then derives SortKbn from PATIENT_NO. That must come after
// PATIENT_NO is read, so every caller of this reader gets a sort key that matches the row.
void readTargetReceiptRow(const RowReader& row, TargetReceiptRecord& record) {
    row.read("SRYNGT", record.SRYNGT);
    row.read("SNSKBN", record.SNSKBN);
    row.read("RECESBT", record.RECESBT);
    row.read("PATIENT_NO", record.PATIENT_NO);
    row.read("PATIENT_NM", record.PATIENT_NM);
    row.read("SEX", record.SEX);
    row.read("BIRTHDAY", record.BIRTHDAY);
    row.read("BKBN", record.BKBN);
    row.read("KOHI", record.KOHI);
    row.read("FTN", record.FTN);
    row.read("TEN1", record.TEN1);
    row.read("TEN2", record.TEN2);
    row.read("TEN3", record.TEN3);
    row.read("TEN4", record.TEN4);
    row.read("TEN5", record.TEN5);
    row.read("TEN6", record.TEN6);
    row.read("TEN7", record.TEN7);
    row.read("TEN8", record.TEN8);
    row.read("TEN9", record.TEN9);
    row.read("TEN10", record.TEN10);
    row.read("RDATE", record.RDATE);
    row.read("RTIME", record.RTIME);
    record.SortKbn = chartNumberSortKey(record.PATIENT_NO);
}

// The table name, all seventeen columns and the key pair SRYNGT and SNSKBN, which is the same pair
// receHeaderKey filters on.
const ColumnTable& receHeaderColumns() {
    static const ColumnTable table{
        QStringLiteral("RECEHEADER"),
        {QStringLiteral("SRYNGT"), QStringLiteral("SNSKBN"), QStringLiteral("GKNS"), QStringLiteral("GTNS"),
         QStringLiteral("S1KNS"), QStringLiteral("S2KNS"), QStringLiteral("S3KNS"), QStringLiteral("T1KNS"),
         QStringLiteral("T2KNS"), QStringLiteral("T3KNS"), QStringLiteral("SAGAKU1"),
         QStringLiteral("SAGAKU2"), QStringLiteral("FNAME_1"), QStringLiteral("FNAME_2"),
         QStringLiteral("FNAME_3"), QStringLiteral("RDATE"), QStringLiteral("RTIME")},
        {QStringLiteral("SRYNGT"), QStringLiteral("SNSKBN")}};
    return table;
}

// Act1 to Act17 follow the column order of receHeaderColumns, from SRYNGT to RTIME.
SqlParams receHeaderInsertParams(const ReceiptMonthRecord& r) {
    return {
        {QStringLiteral("Act1"), r.SRYNGT},   {QStringLiteral("Act2"), r.SNSKBN},
        {QStringLiteral("Act3"), r.GKNS},     {QStringLiteral("Act4"), r.GTNS},
        {QStringLiteral("Act5"), r.S1KNS},    {QStringLiteral("Act6"), r.S2KNS},
        {QStringLiteral("Act7"), r.S3KNS},    {QStringLiteral("Act8"), r.T1KNS},
        {QStringLiteral("Act9"), r.T2KNS},    {QStringLiteral("Act10"), r.T3KNS},
        {QStringLiteral("Act11"), r.SAGAKU1}, {QStringLiteral("Act12"), r.SAGAKU2},
        {QStringLiteral("Act13"), r.FNAME_1}, {QStringLiteral("Act14"), r.FNAME_2},
        {QStringLiteral("Act15"), r.FNAME_3}, {QStringLiteral("Act16"), r.RDATE},
        {QStringLiteral("Act17"), r.RTIME},
    };
}

} // namespace clinicrows

// ------------------------------------------------------------------- KNJINF

bool ReceiptSummaryStore::listReceiptsOfMonth(const QString& month, TargetReceiptRecords& list) {
    // One month's receipts, ordered by chart number and then payer kind.
    return appendTargetReceipts(connection(),
                                QStringLiteral("SELECT * FROM \"KNJINF\" where \"SRYNGT\"=:sData1\n"
                                               "order by \"PATIENT_NO\", \"SNSKBN\""),
                                {{QStringLiteral("sData1"), month}}, list);
}

// One patient's receipts, newest month first.
bool ReceiptSummaryStore::listReceiptsOfPatient(const QString& patientNo, TargetReceiptRecords& list) {
    return appendTargetReceipts(connection(),
                                QStringLiteral("SELECT * FROM \"KNJINF\" where \"PATIENT_NO\"=:sData1\n"
                                               "order by \"SRYNGT\" desc, \"SNSKBN\""),
                                {{QStringLiteral("sData1"), patientNo}}, list);
}

bool ReceiptSummaryStore::listReceiptsOfMonths(const QString& firstMonth, const QString& lastMonth,
                                               TargetReceiptRecords& list) {
    // The columns not selected are left empty by the reader.
    return appendTargetReceipts(
        connection(),
        QStringLiteral("SELECT \"SRYNGT\", \"SNSKBN\", \"RECESBT\", \"PATIENT_NO\", \"BKBN\", "
                       "\"KOHI\", \"FTN\", \"TEN1\", \"TEN2\", \"TEN3\", \"TEN4\", \"TEN5\", "
                       "\"TEN6\", \"TEN7\"\nFROM \"KNJINF\" where \"SRYNGT\" between :sData1 and :sData2"),
        {{QStringLiteral("sData1"), firstMonth}, {QStringLiteral("sData2"), lastMonth}}, list);
}

namespace clinicrows {

// Twenty-two columns, with four key columns: month, payer kind, receipt kind and chart number.
const ColumnTable& targetReceiptColumns() {
    static const ColumnTable table{
        QStringLiteral("KNJINF"),
        {QStringLiteral("SRYNGT"),     QStringLiteral("SNSKBN"),     QStringLiteral("RECESBT"),
         QStringLiteral("PATIENT_NO"), QStringLiteral("PATIENT_NM"), QStringLiteral("SEX"),
         QStringLiteral("BIRTHDAY"),   QStringLiteral("BKBN"),       QStringLiteral("KOHI"),
         QStringLiteral("FTN"),        QStringLiteral("TEN1"),       QStringLiteral("TEN2"),
         QStringLiteral("TEN3"),       QStringLiteral("TEN4"),       QStringLiteral("TEN5"),
         QStringLiteral("TEN6"),       QStringLiteral("TEN7"),       QStringLiteral("TEN8"),
         QStringLiteral("TEN9"),       QStringLiteral("TEN10"),      QStringLiteral("RDATE"),
         QStringLiteral("RTIME")},
        {QStringLiteral("SRYNGT"), QStringLiteral("SNSKBN"), QStringLiteral("RECESBT"),
         QStringLiteral("PATIENT_NO")}};
    return table;
}

// Act1 to Act22 follow the column order of targetReceiptColumns. SortKbn and Sagaku are derived
// when rows are read and are not written.
SqlParams targetReceiptInsertParams(const TargetReceiptRecord& r) {
    return {
        {QStringLiteral("Act1"), r.SRYNGT},     {QStringLiteral("Act2"), r.SNSKBN},
        {QStringLiteral("Act3"), r.RECESBT},    {QStringLiteral("Act4"), r.PATIENT_NO},
        {QStringLiteral("Act5"), r.PATIENT_NM}, {QStringLiteral("Act6"), r.SEX},
        {QStringLiteral("Act7"), r.BIRTHDAY},   {QStringLiteral("Act8"), r.BKBN},
        {QStringLiteral("Act9"), r.KOHI},       {QStringLiteral("Act10"), r.FTN},
        {QStringLiteral("Act11"), r.TEN1},      {QStringLiteral("Act12"), r.TEN2},
        {QStringLiteral("Act13"), r.TEN3},      {QStringLiteral("Act14"), r.TEN4},
        {QStringLiteral("Act15"), r.TEN5},      {QStringLiteral("Act16"), r.TEN6},
        {QStringLiteral("Act17"), r.TEN7},      {QStringLiteral("Act18"), r.TEN8},
        {QStringLiteral("Act19"), r.TEN9},      {QStringLiteral("Act20"), r.TEN10},
        {QStringLiteral("Act21"), r.RDATE},     {QStringLiteral("Act22"), r.RTIME},
    };
}

} // namespace clinicrows

} // namespace tesmarin
