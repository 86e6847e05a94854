/*
 * Fills and empties the PostgreSQL test database of the receipt system for the ORCA tests, and
 * provides the settings and file-reading helpers those tests share. The server as host:port, the
 * database and the password come from environment variables, and the user is always postgres.
 * OrcaWriter opens one named connection per use and records each failing statement as a test
 * failure without stopping. fillOrcaDatabase first empties every table and then inserts
 * institution 1's clinic, patients, receipts, acts and outcomes for June 2024, institution 2's
 * rows, and one May 2024 patient. writeOrcaSettings points the program's settings at that same
 * server, and cp932Lines reads the written files back.
 */
#include "OrcaTestSupport.h"

#include "core/AppSettings.h"
#include "core/Settings.h"
#include "support/TestSupport.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace tesmarin::test {

namespace {

// A character below 0x80 counts as 1 and any other as 2, so "13" measures 2 and "内科" measures 4. A
// character outside the BMP is two QChars and so measures 4.
int widthOf(const QString& text) {
    int width = 0;
    for (const QChar character : text)
        width += character.unicode() < 0x80 ? 1 : 2;
    return width;
}

// The text becomes an SQL string literal with each quote doubled, so O'Neil becomes 'O''Neil'.
QString q(const QString& text) {
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

class OrcaWriter {
public:
    OrcaWriter() {
        // The fixed connection name lets the destructor remove it. The writer in emptyOrcaDatabase
        // is gone before fillOrcaDatabase builds its own, so only one writer uses the name at a
        // time.
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("orca-test-writer"));
        const QString server = orcaServer();
        // The server is stored as "host:port". The host is the text before the first colon and the
        // port is the text after it.
        m_db.setHostName(server.section(QLatin1Char(':'), 0, 0));
        m_db.setPort(server.section(QLatin1Char(':'), 1).toInt());
        m_db.setDatabaseName(orcaDatabase());
        m_db.setUserName(QStringLiteral("postgres"));
        m_db.setPassword(orcaPassword());
        // A failed open is only recorded. Every later run on this writer then fails and adds its
        // own failure.
        if (!m_db.open())
            ADD_FAILURE() << "cannot open the test server: " << m_db.lastError().text().toStdString();
    }
    ~OrcaWriter() {
        // The handle is released before removeDatabase, because Qt warns when a connection is
        // removed while a QSqlDatabase still refers to it.
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("orca-test-writer"));
    }
    void run(const QString& sql) {
        QSqlQuery query(m_db);
        // The failing SQL is printed with the server's error, and the remaining statements still
        // run.
        if (!query.exec(sql))
            ADD_FAILURE() << sql.toStdString() << ": " << query.lastError().text().toStdString();
    }

private:
    QSqlDatabase m_db;
};

// A stored receipt record (institution 1, June 2024 unless given); the
// stored text ends with CR as the receipt system keeps it.
void receipt(OrcaWriter& db, int payer, int ptid, const char* receka, const char* kind, int rennum,
             const QString& record, int points = 0, const QString& sjkbn = QString(),
             const char* reckbn = "1", int hospnum = 1, int month = 202406) {
    // The statement has placeholders up to %11. Each arg call fills the lowest placeholder still
    // left, so ptid goes to %1 and so on through record to %9, hospnum to %10 and the month to
    // %11. An empty sjkbn is written as SQL NULL, and any other value is quoted. The record is
    // stored with a trailing CR.
    db.run(QStringLiteral("INSERT INTO tbl_receden (hospnum, sryym, nyugaikbn, ptid, receka, teisyutusaki,"
                          " recesyubetu, hknjanum, hojokbn_key, tekstymd, reckbn, rennum, creymd, totalten,"
                          " sjkbn, recedata, kohid_key, receipt_kbn) VALUES (%10, %11, '2', %1, '%2', %3,"
                          " '%4', '06130012', '0', '20240601', '%5', %6, '20240705', %7, %8, %9, 0, 'R')")
               .arg(ptid)
               .arg(QLatin1String(receka))
               .arg(payer)
               .arg(QLatin1String(kind))
               .arg(QLatin1String(reckbn))
               .arg(rennum)
               .arg(points)
               .arg(sjkbn.isNull() ? QStringLiteral("NULL") : q(sjkbn))
               .arg(q(record + QLatin1Char('\r')))
               .arg(hospnum)
               .arg(month));
}

// One treatment act with its accounting row; days: {day, count}.
void act(OrcaWriter& db, int ptid, int zainum, const char* kind, const char* category,
         const QList<std::tuple<const char*, const char*, int>>& slots, int points, int times,
         int combination, const QList<std::pair<int, int>>& days) {
    QString columns;
    QString values;
    // Slots are numbered from 1, so two slots give srycd1 and srycd2 with their quantities and
    // counts. The code is quoted, while the quantity is inserted as a bare number.
    for (int slot = 0; slot < int(slots.size()); ++slot) {
        const auto& [code, quantity, count] = slots[slot];
        columns += QStringLiteral(", srycd%1, srysuryo%1, srykaisu%1").arg(slot + 1);
        values +=
            QStringLiteral(", %1, %2, %3").arg(q(QLatin1String(code)), QLatin1String(quantity)).arg(count);
    }
    // The act is always stored for institution 1, department "01" and June 2024, with the slot
    // columns appended after srykbn.
    db.run(QStringLiteral("INSERT INTO tbl_sryact (hospnum, nyugaikbn, ptid, sryka, sryym, zainum, rennum,"
                          " srysyukbn, srykbn%1) VALUES (1, '2', %2, '01', '202406', %3, 1, '%4', '%5'%6)")
               .arg(columns)
               .arg(ptid)
               .arg(zainum)
               .arg(QLatin1String(kind), QLatin1String(category), values));
    QString dayColumns;
    QString dayValues;
    // Each entry names its day column, so {{3, 1}, {17, 1}} adds ", day_3, day_17" with the values
    // ", 1, 1".
    for (const auto& [day, count] : days) {
        dayColumns += QStringLiteral(", day_%1").arg(day);
        dayValues += QStringLiteral(", %1").arg(count);
    }
    // The combination goes to hkncombi, points to zaiten and times to zaikaisu. The day columns
    // follow zaikaisu.
    db.run(
        QStringLiteral("INSERT INTO tbl_sryacct_main (hospnum, ptid, sryka, sryym, zainum, hkncombi, zaiten,"
                       " zaikaisu%1) VALUES (1, %2, '01', '202406', %3, %4, %5, %6%7)")
            .arg(dayColumns)
            .arg(ptid)
            .arg(zainum)
            .arg(combination)
            .arg(points)
            .arg(times)
            .arg(dayValues));
}

// Institution 2 of the same database: a clinic row, a patient with the same
// id and chart number as patient 1 of institution 1 and another one, their
// receipts, drugs and outcomes in June 2024. None of it belongs to the files
// of institution 1.
void fillSecondInstitution(OrcaWriter& db) {
    // The clinic number 7777777 and the name 第二病院 are what the IR line of institution 2 carries.
    const QString clinic = fixedWidthText({{1, QStringLiteral("13")},
                                           {3, QStringLiteral("1")},
                                           {4, QStringLiteral("7777777")},
                                           {36, QStringLiteral("第二病院")},
                                           {402, QStringLiteral("1")}},
                                          402);
    db.run(QStringLiteral("INSERT INTO tbl_syskanri (hospnum, kanricd, kbncd, styukymd, edyukymd, kanritbl)"
                          " VALUES (2, '1001', '*', '20240101', '99999999', %1)")
               .arg(q(clinic)));
    // Patient id 1 with chart number 1001 repeats institution 1's patient, so only hospnum tells
    // their rows apart.
    db.run(
        QStringLiteral("INSERT INTO tbl_ptnum (hospnum, ptid, ptnum) VALUES (2, 1, '1001'), (2, 5, '2001')"));
    db.run(QStringLiteral("INSERT INTO tbl_ptinf (hospnum, ptid, kananame, name, sex, birthday) VALUES"
                          " (2, 1, 'ベツ　ジロウ', '別　次郎', '1', '19500505'),"
                          " (2, 5, 'ホカ　サブロウ', '他　三郎', '1', '19450303')"));
    db.run(QStringLiteral("INSERT INTO tbl_hkncombi (hospnum, ptid, hkncombinum, hknid, hknnum, honkzkkbn)"
                          " VALUES (2, 1, 1, 91, '001', '1'), (2, 5, 1, 95, '001', '1')"));
    // All receipts are stored with payer 1, June 2024 and hospnum 2. RE points are 900 and 100.
    receipt(db, 1, 1, "01", "1112", 1,
            QStringLiteral("RE,9,1112,202406,別　次郎,1,19500505,,,,,,,1001,,,,,,,,,,,,,,,,,,,,,,"), 900,
            QString(), "1", 2);
    receipt(db, 1, 1, "01", "1112", 2, QStringLiteral("HO,06130012,1,1,1,900,,,"), 0, QString(), "1", 2);
    receipt(db, 1, 1, "01", "1112", 3, QStringLiteral("SY,2500015,5060401,2,,,01,"), 0, QString(), "1", 2);
    receipt(db, 1, 5, "01", "1112", 4,
            QStringLiteral("RE,9,1112,202406,他　三郎,1,19450303,,,,,,,2001,,,,,,,,,,,,,,,,,,,,,,"), 100,
            QString(), "1", 2);
    receipt(db, 1, 5, "01", "1112", 5, QStringLiteral("HO,06130012,1,1,1,100,,,"), 0, QString(), "1", 2);
    // A drug act with the same keys as patient 1's first act of institution 1.
    db.run(QStringLiteral("INSERT INTO tbl_sryact (hospnum, nyugaikbn, ptid, sryka, sryym, zainum, rennum,"
                          " srysyukbn, srykbn, srycd1, srysuryo1, srykaisu1) VALUES"
                          " (2, '2', 1, '01', '202406', 1, 1, '210', '21', '629999999', 5, 1),"
                          " (2, '2', 5, '01', '202406', 1, 1, '210', '21', '628888888', 1, 1)"));
    db.run(
        QStringLiteral("INSERT INTO tbl_sryacct_main (hospnum, ptid, sryka, sryym, zainum, hkncombi, zaiten,"
                       " zaikaisu, day_9) VALUES (2, 1, '01', '202406', 1, 1, 0, 3, 1),"
                       " (2, 5, '01', '202406', 1, 1, 0, 2, 1)"));
    // This outcome, dated 20240625, must fill institution 2's SY line instead of institution 1's
    // date, 20240620.
    db.run(QStringLiteral(
        "INSERT INTO tbl_ptbyomei (hospnum, ptid, sryka, sryymd, rennum, khnbyomeicd, tenkikbn,"
        " tenkiymd, byomei) VALUES (2, 1, '01', '20240401', 1, '2500015', '1', '20240625', '糖尿病')"));
}

} // namespace

QString orcaServer() {
    return qEnvironmentVariable("TESMARIN_TEST_PG_SERVER");
}

QString orcaPassword() {
    return qEnvironmentVariable("TESMARIN_TEST_PG_PASSWORD");
}

QString orcaDatabase() {
    return qEnvironmentVariable("TESMARIN_TEST_PG_DATABASE");
}

// Positions count from 1 in measured width. Spaces are added until the width reaches position - 1,
// and then the value follows. For {{1, "13"}, {3, "1"}, {4, "7777777"}} this gives "1317777777". A
// value already past the next position is not cut, and the next value follows it directly. The end
// is padded up to length.
QString fixedWidthText(const QList<std::pair<int, QString>>& fields, int length) {
    QString text;
    for (const auto& [position, value] : fields) {
        while (widthOf(text) < position - 1)
            text += QLatin1Char(' ');
        text += value;
    }
    while (widthOf(text) < length)
        text += QLatin1Char(' ');
    return text;
}

void emptyOrcaDatabase() {
    OrcaWriter db;
    // All eight tables are truncated in one statement, so no rows from an earlier suite remain.
    db.run(
        QStringLiteral("TRUNCATE tbl_syskanri, tbl_ptnum, tbl_ptinf, tbl_hkncombi, tbl_receden, tbl_sryact,"
                       " tbl_sryacct_main, tbl_ptbyomei"));
}

void fillOrcaDatabase() {
    // Emptying first lets the suite fill the same rows again after an earlier run that was never
    // emptied.
    emptyOrcaDatabase();
    OrcaWriter db;

    // The clinic: the current row and one that ended before the month.
    const QString clinic = fixedWidthText({{1, QStringLiteral("13")},
                                           {3, QStringLiteral("1")},
                                           {4, QStringLiteral("1234567")},
                                           {11, QStringLiteral("1")},
                                           {12, QStringLiteral("131234567000001")},
                                           {36, QStringLiteral("さくら内科クリニック")},
                                           {156, QStringLiteral("桜田　一郎")},
                                           {276, QStringLiteral("医療法人さくら会")},
                                           {402, QStringLiteral("1")}},
                                          402);
    // This clinic row ended on 20231231, before June 2024, and its flag at position 402 is "0".
    // The IR line must carry 1234567, not 7654321.
    const QString oldClinic = fixedWidthText({{1, QStringLiteral("13")},
                                              {3, QStringLiteral("1")},
                                              {4, QStringLiteral("7654321")},
                                              {36, QStringLiteral("旧医院")},
                                              {402, QStringLiteral("0")}},
                                             402);
    const QString address = fixedWidthText(
        {{8, QStringLiteral("東京都千代田区千代田１－１")}, {208, QStringLiteral("03-1234-5678")}}, 222);
    // Every row added through this lambda belongs to institution 1.
    auto syskanri = [&db](const char* code, const char* division, const char* from, const char* to,
                          const QString& table) {
        db.run(
            QStringLiteral("INSERT INTO tbl_syskanri (hospnum, kanricd, kbncd, styukymd, edyukymd, kanritbl)"
                           " VALUES (1, '%1', '%2', '%3', '%4', %5)")
                .arg(QLatin1String(code), QLatin1String(division), QLatin1String(from), QLatin1String(to),
                     q(table)));
    };
    syskanri("1001", "*", "00000000", "20231231", oldClinic);
    syskanri("1001", "*", "20240101", "99999999", clinic);
    syskanri("1002", "*", "00000000", "99999999", address);
    // The codes "01" and "12" match the receka values of patient 1's two receipts.
    syskanri("1005", "01", "00000000", "99999999", fixedWidthText({{1, QStringLiteral("内科")}}, 20));
    syskanri("1005", "12", "00000000", "99999999", fixedWidthText({{1, QStringLiteral("整形外科")}}, 20));
    syskanri("1009", "*", "00000000", "99999999", QStringLiteral("1 07abc"));
    syskanri("1010", "*", "00000000", "99999999", QStringLiteral("not read"));

    db.run(
        QStringLiteral("INSERT INTO tbl_ptnum (hospnum, ptid, ptnum) VALUES (1, 1, '1001'), (1, 2, '1002')"));
    db.run(QStringLiteral("INSERT INTO tbl_ptinf (hospnum, ptid, kananame, name, sex, birthday) VALUES"
                          " (1, 1, 'ヤマダ　タロウ', '山田　太郎', '1', '19550101'),"
                          " (1, 2, 'スズキ　ハナコ', '鈴木　花子', '2', '19601224')"));
    // Patient 2 has two combinations. Number 2, with insurer number "060", is the one the
    // national-insurance drug act uses.
    db.run(QStringLiteral("INSERT INTO tbl_hkncombi (hospnum, ptid, hkncombinum, hknid, hknnum, honkzkkbn)"
                          " VALUES (1, 1, 1, 11, '001', '1'), (1, 2, 1, 21, '001', '1'),"
                          " (1, 2, 2, 22, '060', '1')"));

    const QString re1 =
        QStringLiteral("RE,9,1112,202406,山田　太郎,1,19550101,,,,,,,1001,,,,,,,,,,,,,,,,,,,,,,");
    // Rennum orders patient 1's rows across both receipts: 1 to 7 under receka "01" and 8 to 11
    // under "12". The RE rows carry the points 700 and 300.
    receipt(db, 1, 1, "01", "1112", 1, re1, 700);
    receipt(db, 1, 1, "01", "1112", 2, QStringLiteral("HO,06130012,1,2,1,700,,,"));
    receipt(db, 1, 1, "01", "1112", 3, QStringLiteral("SY,2500015,5060401,2,,,01,"));
    receipt(db, 1, 1, "01", "1112", 4, QStringLiteral("SY,0000999,20240501,2,,高血圧性心疾患,,"));
    receipt(db, 1, 1, "01", "1112", 5, QStringLiteral("SY,8840107,20190510,1,,,,"));
    receipt(db, 1, 1, "01", "1112", 6, QStringLiteral("SI,13,1,113000010,,225,1,"));
    // Not a receipt line any more: left out of the file.
    receipt(db, 1, 1, "01", "1112", 7, QStringLiteral("SI,13,1,199999999,,5,1,"), 0, QStringLiteral("1"));
    const QString re2 =
        QStringLiteral("RE,9,1112,202406,山田　太郎,1,19550101,,,,,,,1001,,,,,,,,,,,,,,,,,,,,,,,");
    receipt(db, 1, 1, "12", "1112", 8, re2, 300);
    receipt(db, 1, 1, "12", "1112", 9, QStringLiteral("HO,06130012,1,1,1,300,,,"));
    receipt(db, 1, 1, "12", "1112", 10, QStringLiteral("SY,4011001,20240610,,,,,"));
    // A receipt marked "9" (left out when the rounding switch is on).
    receipt(db, 1, 1, "12", "1112", 11, QStringLiteral("SI,14,1,114000110,,40,1,"), 0, QString(), "9");

    const QString re3 =
        QStringLiteral("RE,9,1112,202406,鈴木　花子,2,19601224,,,,,,,1002,,,,,,,,,,,,,,,,,,,,,");
    // Patient 2's payer-1 rows take rennum 1 to 5 and the payer-2 rows continue at 6 to 8.
    receipt(db, 1, 2, "01", "1112", 1, re3, 500);
    receipt(db, 1, 2, "01", "1112", 2, QStringLiteral("HO,06130012,1,1,1,500,,,"));
    receipt(db, 1, 2, "01", "1112", 3, QStringLiteral("SY,8844446,20200101,1,,,01,"));
    receipt(db, 1, 2, "01", "1112", 4, QStringLiteral("SI,80,1,120002710,,68,1,"));
    receipt(db, 1, 2, "01", "1112", 5, QStringLiteral("SI,13,1,113000010,,225,1,"));

    const QString re4 =
        QStringLiteral("RE,9,1112,202406,鈴木　花子,2,19601224,,,,,,,1002,,,,,,,,,,,,,,,,,,,,,");
    receipt(db, 2, 2, "01", "1112", 6, re4, 400);
    receipt(db, 2, 2, "01", "1112", 7, QStringLiteral("HO,138057,1,1,1,400,,,"));
    receipt(db, 2, 2, "01", "1112", 8, QStringLiteral("SY,8840107,20210301,1,,,01,"));

    // Outside prescriptions (no points at the clinic).
    act(db, 1, 1, "210", "21", {{"112007410", "1", 1}, {"620001234", "2.00000", 1}}, 0, 14, 1,
        {{3, 1}, {17, 1}});
    act(db, 1, 2, "210", "21", {{"620005678", "1.50000", 1}}, 80, 7, 1, {{3, 1}});
    act(db, 1, 3, "213", "21", {{"620007777", "1", 1}}, 0, 5, 1, {{5, 1}});
    // Patient 2's acts use combinations 1 and 2, which send them to the social and the national
    // file respectively.
    act(db, 2, 1, "210", "21", {{"610000111", "3", 1}}, 0, 28, 1, {{1, 1}, {29, 2}});
    act(db, 2, 2, "210", "21", {{"620009999", "1", 1}}, 0, 10, 2, {{20, 1}});

    // Outcomes: two in June for patient 1, one in July (not read).
    db.run(QStringLiteral(
        "INSERT INTO tbl_ptbyomei (hospnum, ptid, sryka, sryymd, rennum, khnbyomeicd, tenkikbn,"
        " tenkiymd, byomei) VALUES"
        " (1, 1, '01', '20240401', 1, '2500015', '2', '20240620', '糖尿病'),"
        " (1, 1, '01', '20240501', 2, '0000999', '2', '20240615', '高血圧性心疾患'),"
        " (1, 1, '01', '20240501', 3, '0000999', '2', '20240616', '別の病名'),"
        " (1, 2, '01', '20200101', 1, '8844446', '2', '20240705', '脂質異常症')"));

    fillSecondInstitution(db);

    // May 2024: patient 3 (chart 1003) whose name holds 鷗, which Shift_JIS
    // cannot hold.
    db.run(QStringLiteral("INSERT INTO tbl_ptnum (hospnum, ptid, ptnum) VALUES (1, 3, '1003')"));
    db.run(QStringLiteral("INSERT INTO tbl_ptinf (hospnum, ptid, kananame, name, sex, birthday) VALUES"
                          " (1, 3, 'モリ　オウガイ', '森　鷗外', '1', '19620117')"));
    db.run(QStringLiteral("INSERT INTO tbl_hkncombi (hospnum, ptid, hkncombinum, hknid, hknnum, honkzkkbn)"
                          " VALUES (1, 3, 1, 31, '001', '1')"));
    receipt(db, 1, 3, "01", "1112", 1,
            QStringLiteral("RE,9,1112,202405,森　鷗外,1,19620117,,,,,,,1003,,,,,,,,,,,,,,,,,,,,,,"), 300,
            QString(), "1", 1, 202405);
    receipt(db, 1, 3, "01", "1112", 2, QStringLiteral("HO,06130012,1,1,1,300,,,"), 0, QString(), "1", 1,
            202405);
    receipt(db, 1, 3, "01", "1112", 3, QStringLiteral("SY,4011001,20240510,,,,,"), 0, QString(), "1", 1,
            202405);
}

// Every connection setting is written, not only the password, so a test that changed the server or
// database earlier is reset. The outcome switch is stored as "1" or "0", and the rounding as a
// decimal number.
void writeOrcaSettings(const QString& password, bool outcomeDates, int rounding) {
    settings::writeText(settings::orca::server, orcaServer());
    settings::writeText(settings::orca::database, orcaDatabase());
    settings::writeText(settings::orca::user, QStringLiteral("postgres"));
    settings::writeText(settings::orca::password, password);
    settings::writeText(settings::orca::fetchOutcomes,
                        outcomeDates ? QStringLiteral("1") : QStringLiteral("0"));
    settings::writeText(settings::param::orcaRounding, QString::number(rounding));
}

QStringList cp932Lines(const QString& path) {
    QString text = readCp932File(path);
    // Only one final CRLF is chopped, so the file's last line does not produce a trailing empty
    // entry. An empty file still gives a list holding one empty string, and a lone CR or LF stays
    // inside its line.
    if (text.endsWith(QStringLiteral("\r\n")))
        text.chop(2);
    return text.split(QStringLiteral("\r\n"));
}

} // namespace tesmarin::test
