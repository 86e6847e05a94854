// Receipt files that are not what they should be: the import finishes,
// reports what it could not use, and never stores a row without a chart
// number.

#include "ReceiptTestSupport.h"
#include "db/ClinicStores.h"
#include "patients/PatientImport.h"
#include "support/StoreRows.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <climits>

using namespace tesmarin;
using namespace tesmarin::test;

namespace {

// Reads each literal as UTF-8, so the Japanese names and expected messages keep their characters
// when they become QString.
QString s(const char* text) {
    return QString::fromUtf8(text);
}

// The generator is seeded, so the same seed gives the same bytes on every run and a failing case
// repeats exactly; bounded(256) yields 0 to 255, so NUL and every other byte value can appear.
QByteArray randomBytes(int size, quint32 seed) {
    QRandomGenerator random(seed);
    QByteArray bytes(size, '\0');
    for (char& c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

// Adds one check, shared by the first test, to the receipt database fixture whose clinic(),
// import(), writeFile() and row helpers the tests call.
class BadReceiptFile : public ReceiptDatabaseTest {
protected:
    // Every stored KNJINF row and patient has a chart number.
    void expectNoRowWithoutChartNumber() {
        // One select counts both tables at once; trim also catches chart numbers made only of
        // blanks, and RDB$DATABASE is Firebird's one-row system table, so exactly one result row
        // comes back.
        QSqlQuery query = clinic().connection().select(
            QStringLiteral("select (select count(*) from \"KNJINF\" where \"PATIENT_NO\" is null or "
                           "trim(\"PATIENT_NO\") = ''), (select count(*) from \"PATIENT\" where "
                           "\"PATIENT_NO\" is null or trim(\"PATIENT_NO\") = '') from RDB$DATABASE"));
        // An ASSERT in a void helper returns only from the helper, so without a row the two counts
        // below are not read.
        ASSERT_TRUE(query.next());
        EXPECT_EQ(query.value(0).toInt(), 0);
        EXPECT_EQ(query.value(1).toInt(), 0);
    }
};

} // namespace

TEST_F(BadReceiptFile, OddFilesFinishWithoutRowsLackingAChartNumber) {
    // One importable receipt for chart 2001, appended after the broken part of several cases so
    // each of them still has something to store.
    const QByteArray good = cp932(reLine(s("1112"), s("202406"), s("佐藤　一"), s("2001")) +
                                  s("\r\nSY,2500015,20180401,1,,,01,\r\n"));
    const QByteArray claim("IR,1,13,1,1,,X,202407,00\r\n");
    // 100000 commas push this RE line past the line cap; its chart 2002 must then be absent from
    // KNJINF, since that case lists only 2001.
    QByteArray manyFields = "RE,1,1112,202406,MANY,1,19500101,,,,,,,2002";
    manyFields += QByteArray(100000, ',');
    manyFields += "\r\nSY,2500015,20180401,1,,,01,\r\n";
    // A claim with IR, RE, SY and SI but no closing GO line; chart 2003 must still be stored.
    const QByteArray withoutGo =
        cp932(s("IR,1,13,1,1,,X,202407,00\r\n") + reLine(s("1112"), s("202406"), s("GOなし"), s("2003")) +
              s("\r\nSY,8840107,20180401,1,,,01,\r\nSI,13,1,113000010,,100,1,\r\n"));

    // receipts is compared with result.receipts; a negative value would leave that count
    // unchecked. nul-bytes passes the length 61 so its embedded NUL bytes stay in the array
    // instead of ending the literal.
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList targets; // chart numbers stored in KNJINF
        int receipts;
    } cases[] = {
        {"three-fields.UKE",
         QByteArray("IR,1,13\r\nRE,1,1112\r\nSY,2500015\r\nSI,13\r\n") + good,
         {s("2001")},
         2},
        // Longer than the line cap: skipped and reported.
        {"many-fields.UKE", claim + manyFields + good, {s("2001")}, 1},
        {"without-go.UKE", withoutGo, {s("2003")}, 1},
        {"utf8.UKE",
         (s("IR,1,13,1,1,,X,202407,00\n") + reLine(s("1112"), s("202406"), s("ＵＴＦ８　太郎"), s("2004")) +
          s("\nSY,2500015,20180401,1,,,01,\n"))
             .toUtf8(),
         {s("2004")},
         1},
        {"nul-bytes.UKE",
         claim + QByteArray("RE,1,1112,202406,X,1,19500101,,,,,,,\0\0\0\r\nSY,2500015,,1,,,01\r\n", 61) +
             good,
         {s("2001")},
         2},
    };
    // Both tables are emptied before each case, so the rows compared below come only from that
    // case's file.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(test::removeAllTargetReceipts(clinic().receipts));
        ASSERT_TRUE(test::removeAllPatients(clinic().patients));
        const ReceiptImportResult result = import(writeFile(QLatin1String(c.name), c.bytes));
        EXPECT_TRUE(result.complete()) << receiptImportMessage(result).toStdString();
        // In three-fields and nul-bytes the broken RE line still counts as a read receipt (2 in
        // all), yet only chart 2001 reaches KNJINF.
        if (c.receipts >= 0) {
            EXPECT_EQ(result.receipts, c.receipts);
        }
        // Collects the chart numbers of every 202406 row; each case expects exactly one.
        QStringList stored;
        for (const TargetReceiptRecord& row : targetReceiptRows(s("202406")))
            stored.append(row.PATIENT_NO);
        EXPECT_EQ(stored, c.targets);
        expectNoRowWithoutChartNumber();
    }
}

// Files that cannot be imported at all are refused before anything is
// stored, with the line that shows why.
TEST_F(BadReceiptFile, FilesThatCannotBeImportedAreRefusedWithNothingStored) {
    const QString receipt =
        reLine(s("1112"), s("202406"), s("佐藤　一"), s("2001")) + s("\r\nSY,2500015,20180401,1,,,01,\r\n");
    // 300000 seeded random bytes with an IR line put first and RE, SY and SI lines inserted at
    // offset 90000, so real record lines sit inside noise; its reason is left empty and only the
    // refusal prefix is checked.
    QByteArray binary = randomBytes(300000, 7);
    binary.insert(0, "IR,1,13,1,1,,X,202407,00\r\n");
    binary.insert(90000, "\nRE,,,,,,,,,,,,,,\nSY,2500015,,1,,,01\nSI,13,1,113000010,,100,1\n");
    struct Case {
        const char* name;
        QByteArray bytes;
        QString reason;
    } cases[] = {
        {"empty.UKE", QByteArray(), s("IRレコードがありません（空のファイルです）")},
        {"only-eof.UKE", QByteArray("\x1a"), s("IRレコードがありません（空のファイルです）")},
        {"no-ir.UKE", cp932(receipt + receipt),
         s("IRレコードがありません（1 行目のレセプトより前に IR レコードがありません）")},
        {"ir-after-re.UKE", cp932(s("\r\n") + receipt + s("IR,1,13,1,1,,X,202407,00\r\n") + receipt),
         s("IRレコードがありません（2 行目のレセプトより前に IR レコードがありません）")},
        {"ho-only.UKE", cp932(s("HO,1,1,1\r\nGO,1,1,1\r\n")), s("IRレコードがありません（1～2 行目）")},
        {"long-payer-kind.UKE", cp932(s("IR,1234567,13,1,1,,X,202407,00\r\n") + receipt),
         s("1 行目: IRレコードの保険者区分が長すぎます（最大1文字）")},
        {"binary.UKE", binary, QString()},
        {"fcfc.UKE",
         cp932(s("IR,1,13,1,1,,X,202407,00\r\n") + receipt) + "RE,1,1112,202406,\xFC\xFC\r\n" +
             cp932(receipt),
         s("4 行目に Shift_JIS（CP932）としても UTF-8 としても読めない文字があります")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeFile(QLatin1String(c.name), c.bytes);
        const ReceiptImportResult result = import(path);
        EXPECT_TRUE(result.fileRefused);
        EXPECT_FALSE(result.complete());
        const QString message = receiptImportMessage(result);
        // The message is the fixed refusal text, the file path and then the reason, so the reason
        // is checked as the ending.
        EXPECT_TRUE(message.startsWith(
            s("レセ電データを取り込めません。何も登録していません。\nファイルを読み込めません: ") + path +
            s("\n理由: ")))
            << message.toStdString();
        if (!c.reason.isEmpty()) {
            EXPECT_TRUE(message.endsWith(c.reason)) << message.toStdString();
        }
        // A refused file leaves no patients, no KNJINF rows for 202406 and no month headers.
        EXPECT_EQ(patientCount(), 0);
        EXPECT_TRUE(targetReceiptRows(s("202406")).isEmpty());
        EXPECT_TRUE(headers().isEmpty());

        // The patient import gives the same verdict with the same reason.
        PatientImporter patients(clinic(), master());
        // For the patient import, opened being false is its form of the refusal.
        const PatientImportResult byPatients = patients.importPatientFile(path);
        EXPECT_FALSE(byPatients.opened);
        const QString patientMessage = patientImportMessage(byPatients);
        if (!c.reason.isEmpty()) {
            EXPECT_TRUE(patientMessage.endsWith(c.reason)) << patientMessage.toStdString();
        }
        // Checked again because the patient import is the one that writes patients.
        EXPECT_EQ(patientCount(), 0);
    }
}

// A file that can be imported is taken by both imports, one without a
// receipt of its claim month too (a returned receipt of an earlier month):
// its patients and rows are real.
TEST_F(BadReceiptFile, FilesThatCanBeImportedAreTakenByBothImports) {
    const QString receipt =
        reLine(s("1112"), s("202406"), s("佐藤　一"), s("2001")) + s("\r\nSY,2500015,20180401,1,,,01,\r\n");
    // Diagnosis month 202403 under claim month 202407: a returned receipt of an earlier month,
    // which must still count as one receipt.
    const QString earlier =
        reLine(s("1112"), s("202403"), s("鈴木　二"), s("2002")) + s("\r\nSY,2500015,20180401,1,,,01,\r\n");
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"month.UKE", cp932(s("IR,1,13,1,1,,X,202407,00\r\n") + receipt + s("GO,1,1,99\r\n"))},
        {"blank-lines-first.UKE", cp932(s("\r\n\r\nIR,1,13,1,1,,X,202407,00\r\n") + receipt)},
        {"returned-only.UKE", cp932(s("IR,1,13,1,1,,X,202407,00\r\n") + earlier + s("GO,1,1,99\r\n"))},
    };
    // Tables are not emptied between these cases; every check reads only the two results, not
    // stored rows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeFile(QLatin1String(c.name), c.bytes);
        const ReceiptImportResult byReceipts = import(path);
        EXPECT_FALSE(byReceipts.fileRefused) << receiptImportMessage(byReceipts).toStdString();
        EXPECT_TRUE(byReceipts.opened);
        EXPECT_EQ(byReceipts.receipts, 1);
        PatientImporter patients(clinic(), master());
        const PatientImportResult byPatients = patients.importPatientFile(path);
        EXPECT_TRUE(byPatients.opened) << patientImportMessage(byPatients).toStdString();
        EXPECT_TRUE(byPatients.complete());
        EXPECT_EQ(byPatients.receipts, 1);
    }
}

TEST_F(BadReceiptFile, LinesLongerThanTheCapAreSkippedAndNamed) {
    QByteArray bytes = cp932(s("IR,1,13,1,1,,X,202407,00\r\n") +
                             reLine(s("1112"), s("202406"), s("長い行"), s("2101")) + s("\r\n"));
    bytes += "SI,13,1,113000010,,100,1," + QByteArray(200000, 'X') + "\r\n";
    bytes += "SY,2500015,20180401,1,,,01,\r\n";
    const ReceiptImportResult result = import(writeFile(s("long.UKE"), bytes));
    ASSERT_TRUE(result.complete());
    ASSERT_EQ(result.skipped.size(), 1);
    EXPECT_EQ(result.skipped.first().line, 3);
    EXPECT_TRUE(receiptImportMessage(result).contains(s("3行目: 1行が長すぎます")))
        << receiptImportMessage(result).toStdString();
    EXPECT_TRUE(hasTargetReceipt(s("202406"), s("2101")));
}

TEST_F(BadReceiptFile, FilesThatCannotBeOpenedAreNamedAndNothingIsWritten) {
    // A folder named like a receipt file exists yet cannot be read as one, beside a path that does
    // not exist at all.
    ASSERT_TRUE(QDir(folder.path()).mkdir(s("folder.UKE")));
    for (const QString& path : {folder.filePath(s("missing.UKE")), folder.filePath(s("folder.UKE"))}) {
        SCOPED_TRACE(path.toStdString());
        const ReceiptImportResult result = import(path);
        EXPECT_FALSE(result.opened);
        const QString message = receiptImportMessage(result);
        EXPECT_TRUE(message.startsWith(s("レセ電データを開けません。"))) << message.toStdString();
        EXPECT_TRUE(message.contains(path));
    }
    // Checked once after both attempts: neither may leave patients or month headers behind.
    EXPECT_EQ(patientCount(), 0);
    EXPECT_TRUE(headers().isEmpty());
}

// Values at and past the 64-bit limits: the test expects the stored point fields to clamp to
// INT_MAX and INT_MIN, and the twenty-digit GO count to become 0.
TEST_F(BadReceiptFile, HostileNumbersSaturateInsteadOfOverflowing) {
    const QStringList lines = {
        s("IR,1,13,1,1,,X,202407,00"),
        reLine(s("1112"), s("202406"), s("大きい"), s("2201")),
        s("HO,1,1,1,1,9223372036854775807,,"),
        s("SY,2500015,20180401,1,,,01,"),
        s("SI,13,1,113000010,,9223372036854775807,9223372036854775807,"),
        s("SI,60,1,160000010,,-9223372036854775808,3,"),
        s("GO,1,99999999999999999999,99"),
    };
    const ReceiptImportResult result = import(writeReceiptFile(s("huge.UKE"), lines));
    ASSERT_TRUE(result.complete());
    const TargetReceiptRecord row = targetReceiptRow(s("202406"), s("2201"));
    EXPECT_EQ(row.TEN6, INT_MAX);
    EXPECT_EQ(row.TEN3, INT_MAX);
    EXPECT_EQ(row.TEN5, INT_MIN);
    EXPECT_EQ(result.header.GTNS, 0); // not a number in 64 bits: 0
}
