/*
 * Prepares a PostgreSQL server for the benchmark and fills its "orca" database with one generated
 * month. prepareServer first probes the configured server and only runs the test script when that
 * server does not answer; it sets startedHere so that stopServer stops only a server started this
 * way. generateMonth truncates the tables and refills them with set-based INSERT ... SELECT
 * statements over generate_series, each passed through run, which aborts the process on the first
 * failing statement. Connections are opened under the name "bench-writer" and removed after use,
 * so each call can register that name again.
 */
#include "OrcaBenchMonth.h"

#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>

namespace tesmarin::bench {

namespace {

// Aborts the process on any SQL error, printing only the first 200 characters of the statement
// ahead of the driver's message.
void run(QSqlDatabase& db, const QString& sql) {
    QSqlQuery query(db);
    if (!query.exec(sql))
        qFatal("%s: %s", qPrintable(sql.left(200)), qPrintable(query.lastError().text()));
}

// Stderr of the script is forwarded to this process. Success needs all three: finishing within
// 300000 ms, a normal exit and exit code 0, so a timeout or a crash counts as failure.
bool runScript(const QStringList& arguments) {
    QProcess script;
    script.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    script.start(QStringLiteral(TESMARIN_BENCH_PG_SCRIPT), arguments);
    return script.waitForFinished(300000) && script.exitStatus() == QProcess::NormalExit &&
           script.exitCode() == 0;
}

} // namespace

// Registers a QPSQL connection under the given name as user postgres; whether open succeeded is
// left to the caller's isOpen check.
QSqlDatabase openOrca(const Server& server, const QString& name) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(server.host);
    db.setPort(server.port);
    db.setDatabaseName(QStringLiteral("orca"));
    db.setUserName(QStringLiteral("postgres"));
    db.setPassword(server.password);
    db.open();
    return db;
}

Server prepareServer() {
    Server server;
    const QString given = qEnvironmentVariable("TESMARIN_TEST_PG_SERVER");
    if (!given.isEmpty()) {
        server.host = given.section(QLatin1Char(':'), 0, 0);
        server.port = given.section(QLatin1Char(':'), 1).toInt();
        server.password = qEnvironmentVariable("TESMARIN_TEST_PG_PASSWORD");
    }
    {
        QSqlDatabase db = openOrca(server, QStringLiteral("bench-writer"));
        const bool answers = db.isOpen();
        db.close();
        // The handle is reset before removeDatabase because Qt warns while a QSqlDatabase still
        // refers to the named connection.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("bench-writer"));
        if (answers)
            return server;
    }
    // The script gets the data directory, port, password and schema, so the new server listens
    // where the failed probe looked.
    std::printf("starting a PostgreSQL server on port %d\n", server.port);
    if (!runScript({QStringLiteral("start"), QStringLiteral(TESMARIN_BENCH_PG_DIR),
                    QString::number(server.port), server.password, QStringLiteral(TESMARIN_BENCH_PG_SCHEMA)}))
        qFatal("cannot start the PostgreSQL server");
    server.startedHere = true;
    return server;
}

// The month: receipts 1 .. 2*(R-P) belong two by two to patients 1 .. R-P
// (internal medicine, then orthopaedics); the others to one patient each.
// Each receipt: RE, HO, five SY (two with an outcome), eighteen SI (every
// third receipt with the prescription-fee line, every tenth with a line no
// longer on the receipt), every twentieth one more record of a receipt
// marked "9" (left out with rounding). Each patient: two insurance
// combinations (social, national), four drug acts of two drugs without
// points (every tenth patient's fourth under the national combination),
// for a third of the patients an act with points, three outcomes in the
// month (two of them completing SY records).
void generateMonth(const Server& server, int receipts) {
    QSqlDatabase db = openOrca(server, QStringLiteral("bench-writer"));
    if (!db.isOpen())
        qFatal("cannot open the server: %s", qPrintable(db.lastError().text()));
    // For 4000 receipts: 3000 patients and 1000 paired. Receipts 1..2000 map to patients (r+1)/2
    // with place n=(r+1)%2 (r=1 gives p 1, n 0; r=2 gives p 1, n 1), and receipts 2001..4000 map
    // to patients r-1000, from 1001 to 3000.
    const int patients = receipts * 3 / 4;
    const int paired = receipts - patients; // patients with two receipts
    // Emptying every table first lets repeated runs start from identical data.
    run(db,
        QStringLiteral("TRUNCATE tbl_syskanri, tbl_ptnum, tbl_ptinf, tbl_hkncombi, tbl_receden, tbl_sryact,"
                       " tbl_sryacct_main, tbl_ptbyomei"));
    // The prefix is 26 characters, so 9 spaces pad the name to start at 35, and 346 more spaces
    // come before the closing "1".
    QString clinic = QStringLiteral("131") + QStringLiteral("1234567") + QStringLiteral("1") +
                     QStringLiteral("131234567000001");
    clinic += QString(35 - clinic.size(), QLatin1Char(' ')) + QStringLiteral("ベンチ内科クリニック");
    clinic += QString(401 - 35 - 20, QLatin1Char(' ')) + QStringLiteral("1");
    run(db, QStringLiteral("INSERT INTO tbl_syskanri (hospnum, kanricd, kbncd, styukymd, edyukymd, kanritbl)"
                           " VALUES (1, '1001', '*', '20240101', '99999999', '%1')")
                .arg(clinic));
    // Chart numbers are the patient id padded to eight digits, so patient 42 gets "00000042".
    run(db, QStringLiteral("INSERT INTO tbl_ptnum (hospnum, ptid, ptnum)"
                           " SELECT 1, p, lpad(p::text, 8, '0') FROM generate_series(1, %1) p")
                .arg(patients));
    run(db, QStringLiteral("INSERT INTO tbl_ptinf (hospnum, ptid, kananame, name, sex, birthday)"
                           " SELECT 1, p, 'ヤマダ　タロウ' || p, '山田　太郎' || p, '1', '19550101'"
                           " FROM generate_series(1, %1) p")
                .arg(patients));
    // Two combinations per patient: c=1 with '001' and c=2 with '060'. hknid is p*10+c, so patient
    // 7 gets 71 and 72.
    run(db, QStringLiteral("INSERT INTO tbl_hkncombi (hospnum, ptid, hkncombinum, hknid, hknnum, honkzkkbn)"
                           " SELECT 1, p, c, p * 10 + c, CASE c WHEN 1 THEN '001' ELSE '060' END, '1'"
                           " FROM generate_series(1, %1) p, generate_series(1, 2) c")
                .arg(patients));
    // Receipts: r, its patient p, its place n among the patient's receipts.
    const QString receiptRows =
        QStringLiteral("SELECT r, CASE WHEN r <= %1 THEN (r + 1) / 2 ELSE r - %2 END AS p,"
                       " CASE WHEN r <= %1 THEN (r + 1) % 2 ELSE 0 END AS n FROM generate_series(1, %3) r")
            .arg(2 * paired)
            .arg(paired)
            .arg(receipts);
    // Placeholders: %1 reckbn, %2 totalten, %3 sjkbn, %4 the recedata expression with CR appended,
    // %5 the receipt rows, %6..%7 the range of k, %8 an optional WHERE. rennum is n*30+k, so a
    // patient's second receipt numbers its records from 31 and does not collide with the first.
    const QString insert = QStringLiteral(
        "INSERT INTO tbl_receden (hospnum, sryym, nyugaikbn, ptid, receka, teisyutusaki,"
        " recesyubetu, hknjanum, hojokbn_key, tekstymd, reckbn, rennum, creymd, totalten, sjkbn,"
        " recedata, kohid_key, receipt_kbn)"
        " SELECT 1, 202406, '2', p, CASE n WHEN 0 THEN '01' ELSE '12' END, 1, '1112', '06130012',"
        " '0', '20240601', %1, n * 30 + k, '20240705', %2, %3, %4 || E'\\r', 0, 'R'"
        " FROM (%5) receipt, generate_series(%6, %7) k%8");
    const QString chart = QStringLiteral("lpad(p::text, 8, '0')");
    // RE: 36 values, the chart number in position 13.
    run(db, insert.arg(QStringLiteral("'1'"), QStringLiteral("500 + r % 700"), QStringLiteral("NULL"),
                       QStringLiteral("'RE,,1112,202406,山田　太郎' || p || ',1,3300101,,,,,,,' || %1 ||"
                                      " ',,,,,,,,,,,,,,,,,,,,,,'")
                           .arg(chart),
                       receiptRows, QStringLiteral("1"), QStringLiteral("1"), QString()));
    // The HO record repeats the receipt's points, 500 + r % 700.
    run(db, insert.arg(QStringLiteral("'1'"), QStringLiteral("0"), QStringLiteral("NULL"),
                       QStringLiteral("'HO,06130012,1,1,1,' || (500 + r % 700) || ',,,'"), receiptRows,
                       QStringLiteral("2"), QStringLiteral("2"), QString()));
    // k runs from 3 to 7, so k-2 indexes the five codes from 1 to 5. Only k=3 and k=7 carry the
    // outcome '2', and only k=7 carries a name.
    run(db, insert.arg(QStringLiteral("'1'"), QStringLiteral("0"), QStringLiteral("NULL"),
                       QStringLiteral(
                           "'SY,' || (ARRAY['2500015', '8840107', '8844446', '4011001', '0000999'])[k - 2]"
                           " || ',5060401,' || CASE WHEN k IN (3, 7) THEN '2' ELSE '' END || ',,'"
                           " || CASE WHEN k = 7 THEN '高血圧性心疾患' ELSE '' END || ',01,'"),
                       receiptRows, QStringLiteral("3"), QStringLiteral("7"), QString()));
    // k from 8 to 25 gives 18 SI records. Record 20 of every third receipt is replaced by the fee
    // line. sjkbn is '1' only for record 25 of every tenth receipt and NULL otherwise, since the
    // CASE has no ELSE.
    run(db, insert.arg(QStringLiteral("'1'"), QStringLiteral("0"),
                       QStringLiteral("CASE WHEN k = 25 AND r % 10 = 0 THEN '1' END"),
                       QStringLiteral("CASE WHEN k = 20 AND r % 3 = 0 THEN 'SI,80,1,120002910,,68,1,'"
                                      " ELSE 'SI,13,1,1130000' || lpad(k::text, 2, '0') || ',,225,1,' END"),
                       receiptRows, QStringLiteral("8"), QStringLiteral("25"), QString()));
    // Record 26 with reckbn '9' is written only for receipts 20, 40, 60 and so on.
    run(db, insert.arg(QStringLiteral("'9'"), QStringLiteral("0"), QStringLiteral("NULL"),
                       QStringLiteral("'SI,14,1,114000110,,40,1,'"), receiptRows, QStringLiteral("26"),
                       QStringLiteral("26"), QStringLiteral(" WHERE r % 20 = 0")));

    // Four drug acts of two drugs per patient, a procedure in slot 1 of the
    // first; a third of the patients also an act with points.
    run(db, QStringLiteral("INSERT INTO tbl_sryact (hospnum, nyugaikbn, ptid, sryka, sryym, zainum, rennum,"
                           " srysyukbn, srykbn, srycd1, srysuryo1, srykaisu1, srycd2, srysuryo2, srykaisu2,"
                           " srycd3, srysuryo3, srykaisu3)"
                           " SELECT 1, '2', p, '01', '202406', z, 1, '210', '21',"
                           " CASE WHEN z = 1 THEN '112007410' END, 1, 1,"
                           " '62' || lpad((p * 7 + z)::text, 7, '0'), 1.5, 1,"
                           " '61' || lpad((p * 3 + z)::text, 7, '0'), 2, 1"
                           " FROM generate_series(1, %1) p, generate_series(1, 4) z")
                .arg(patients));
    // Drug act 4 of every tenth patient uses combination 2. zaiten is 0 here, and day_17 is z % 2,
    // so only acts 1 and 3 fall on the 17th.
    run(db,
        QStringLiteral("INSERT INTO tbl_sryacct_main (hospnum, ptid, sryka, sryym, zainum, hkncombi, zaiten,"
                       " zaikaisu, day_3, day_17, day_29)"
                       " SELECT 1, p, '01', '202406', z, CASE WHEN z = 4 AND p % 10 = 0 THEN 2 ELSE 1 END, 0,"
                       " 14, 1, z % 2, 2 FROM generate_series(1, %1) p, generate_series(1, 4) z")
            .arg(patients));
    // Patients 3, 6, 9 and so on get a fifth act, zainum 5.
    run(db, QStringLiteral("INSERT INTO tbl_sryact (hospnum, nyugaikbn, ptid, sryka, sryym, zainum, rennum,"
                           " srysyukbn, srykbn, srycd1, srysuryo1, srykaisu1)"
                           " SELECT 1, '2', p, '01', '202406', 5, 1, '210', '21', '620005678', 1, 1"
                           " FROM generate_series(3, %1, 3) p")
                .arg(patients));
    // The fifth act carries 80 points, unlike the zero-point acts 1 to 4.
    run(db,
        QStringLiteral("INSERT INTO tbl_sryacct_main (hospnum, ptid, sryka, sryym, zainum, hkncombi, zaiten,"
                       " zaikaisu, day_3) SELECT 1, p, '01', '202406', 5, 1, 80, 7, 1"
                       " FROM generate_series(3, %1, 3) p")
            .arg(patients));
    // Outcomes o from 1 to 3 have tenkiymd 20240611, 20240612 and 20240613; outcome 3 starts in
    // 2023, the others on 20240401.
    run(db, QStringLiteral(
                "INSERT INTO tbl_ptbyomei (hospnum, ptid, sryka, sryymd, rennum, khnbyomeicd, tenkikbn,"
                " tenkiymd, byomei)"
                " SELECT 1, p, '01', CASE o WHEN 3 THEN '20230101' ELSE '20240401' END, o,"
                " (ARRAY['2500015', '0000999', '8840107'])[o], '2', '202406' || (10 + o),"
                " (ARRAY['糖尿病', '高血圧性心疾患', '高血圧症'])[o]"
                " FROM generate_series(1, %1) p, generate_series(1, 3) o")
                .arg(patients));
    // Refreshes planner statistics after the bulk load so later queries are planned on the new row
    // counts.
    run(db, QStringLiteral("ANALYZE"));
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bench-writer"));
}

// Only a server started by prepareServer is stopped; the script's result is not checked.
void stopServer(const Server& server) {
    if (server.startedHere)
        runScript({QStringLiteral("stop"), QStringLiteral(TESMARIN_BENCH_PG_DIR)});
}

} // namespace tesmarin::bench
