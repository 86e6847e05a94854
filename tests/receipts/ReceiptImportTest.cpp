// The receipt import (importReceiptFile) on real databases and files: which
// receipts become targets, their point buckets, the file's totals, the
// stored copy, replacement on a second import, both date forms, and the
// bounded transactions with a failure midway.

#include "ReceiptTestSupport.h"
#include "core/Clock.h"
#include "core/Settings.h"
#include "core/WorkControl.h"
#include "db/ClinicStores.h"
#include "patients/PatientImport.h"
#include "receipts/ReceiptSettings.h"
#include "receipts/ReceiptSummaryBuilder.h"
#include "support/StoreRows.h"

#include <QFile>

using namespace tesmarin;
using namespace tesmarin::test;

namespace {

const QDateTime importMoment(QDate(2024, 7, 10), QTime(14, 5, 9));

QString s(const char* text) {
    return QString::fromUtf8(text);
}

// One month of receipts, each showing one rule. Claim month July 2024,
// treatment June 2024.
QStringList monthFile(const QString& claimMonth = QStringLiteral("202407"),
                      const QString& month = QStringLiteral("202406")) {
    return {
        s("IR,1,13,1,1234567,,さくら内科,") + claimMonth + s(",00,03-0000-0000"),
        // 1001: qualifying hypertension, cured diabetes -> kind 2.
        reLine(s("1112"), month, s("一般　一"), s("1001")),
        s("HO,06130012,1,2,1,1000,,,"),
        s("SY,2500015,20180401,2,,,01,"),
        s("SY,8840107,20190510,1,,,,"),
        s("SI,13,1,113000010,,100,1,"),
        // 1002: suspected diabetes only -> not a target.
        reLine(s("1112"), month, s("疑い　二"), s("1002")),
        s("HO,06130012,1,2,1,800,,,"),
        s("SY,2500015,20240601,1,80028003,,01,"),
        s("SI,13,1,113000010,,100,1,"),
        // 1003: cured and died only -> not a target.
        reLine(s("1112"), month, s("治癒　三"), s("1003")),
        s("SY,8844446,20200101,2,,,01,"),
        s("SY,8840107,20200101,3,,,,"),
        // 1004: diabetes and hypertension -> kind 1, 720 points.
        reLine(s("1113"), month, s("両方　四"), s("1004")),
        s("HO,06130012,1,2,1,2000,,,"),
        s("SY,8833421,20190101,1,,,,"),
        s("SY,2500015,20190101,1,,,01,"),
        s("SI,12,1,112007410,,75,1,"),
        // 1005: two already-billed lines drop it once.
        reLine(s("1112"), month, s("算定　五"), s("1005")),
        s("HO,06130012,1,2,1,900,,,"),
        s("SY,2500015,20190101,1,,,01,"),
        s("SI,13,1,113001810,,800,1,"),
        s("SI,13,1,113001810,,800,1,"),
        // 1006: a first visit drops it without an already-billed count.
        reLine(s("1112"), month, s("初診　六"), s("1006")),
        s("SY,8844446,20190101,1,,,01,"),
        s("SI,11,1,111000110,,291,1,"),
        // 1007: continuation lines; 39 is an injection.
        reLine(s("1112"), month, s("継続　七"), s("1007")),
        s("HO,06130012,1,2,1,3000,,,"),
        s("SY,8844446,20190101,1,,,01,"),
        s("SI,13,1,113000010,,225,1,"),
        s("SI,,1,113000020,,100,2,"),
        s("SI,39,1,130000510,,30,1,"),
        s("IY,,1,620007536,1,20,3,"),
        s("SI,60,1,160000010,,10,1,"),
        s("TO,,1,700000010,1,5,3,"),
        s("CO,,1,842100048,６０"),
        s("SI,80,1,180000010,,60,1,"),
        // 1008: public expense only; the first KO gives code and total.
        reLine(s("5212"), month, s("公費　八"), s("1008")),
        s("KO,54136015,1234567,,1,410,,,"),
        s("KO,21136015,7654321,,1,999,,,"),
        s("SY,8840107,20150301,1,,,01,"),
        s("SI,13,1,113000010,,225,1,"),
        // 1009: excluding code without the already-billed mark.
        reLine(s("1112"), month, s("除外　九"), s("1009")),
        s("SY,8840107,20150301,1,,,01,"),
        s("SI,12,1,120000710,,50,1,"),
        // 1010: the last receipt, qualifying without procedure lines.
        reLine(s("1118"), month, s("最後　十"), s("1010"), s("3470203"), 2),
        s("HO,06130012,1,2,1,500,,,"),
        s("SY,8844446,20190101,1,,,01,"),
        s("GO,10,12345,99"),
    };
}

class ReceiptImport : public ReceiptDatabaseTest {
protected:
    FixedClock clock{importMoment};
};

} // namespace

TEST_F(ReceiptImport, TargetsBucketsAndTotalsOfOneMonth) {
    const QString path = writeReceiptFile(QStringLiteral("month.UKE"), monthFile());
    const ReceiptImportResult result = import(path);
    ASSERT_TRUE(result.complete()) << receiptImportMessage(result).toStdString();
    EXPECT_EQ(receiptImportMessage(result), QString());
    EXPECT_EQ(result.receipts, 10);
    EXPECT_EQ(result.patients, 10);

    QStringList targets;
    for (const TargetReceiptRecord& row : targetReceiptRows(QStringLiteral("202406")))
        targets.append(row.PATIENT_NO);
    EXPECT_EQ(targets, (QStringList{s("1001"), s("1004"), s("1007"), s("1008"), s("1010")}));
    EXPECT_EQ(result.targets, 5);

    const TargetReceiptRecord hypertension = targetReceiptRow(s("202406"), s("1001"));
    EXPECT_EQ(hypertension.BKBN, 2);
    EXPECT_EQ(hypertension.TEN1, 620);
    EXPECT_EQ(hypertension.TEN2, 50);
    EXPECT_EQ(hypertension.TEN3, 100);
    EXPECT_EQ(hypertension.TEN6, 1000);
    EXPECT_EQ(hypertension.TEN7, 1000 + 620 + 50 - 100);
    EXPECT_EQ(hypertension.TEN8, (620 + 50 - 100) * 10);
    EXPECT_EQ(hypertension.FTN, 30);
    EXPECT_EQ(hypertension.SNSKBN, s("1"));
    EXPECT_EQ(hypertension.RECESBT, s("1112"));
    EXPECT_EQ(hypertension.PATIENT_NM, s("一般　一"));
    EXPECT_EQ(hypertension.RDATE, QString());

    const TargetReceiptRecord both = targetReceiptRow(s("202406"), s("1004"));
    EXPECT_EQ(both.BKBN, 1);
    EXPECT_EQ(both.TEN1, 720);
    EXPECT_EQ(both.FTN, 20);

    const TargetReceiptRecord continued = targetReceiptRow(s("202406"), s("1007"));
    EXPECT_EQ(continued.BKBN, 3);
    EXPECT_EQ(continued.TEN1, 570);
    EXPECT_EQ(continued.TEN3, 225 + 200); // the continuation adds to category 13
    EXPECT_EQ(continued.TEN4, 30 + 60);   // 39 and its continuation are injections
    EXPECT_EQ(continued.TEN5, 10 + 15);   // 60 and its continuation
    EXPECT_EQ(continued.TEN7, 3000 + 570 + 50 - (425 + 90 + 25));

    const TargetReceiptRecord publicOnly = targetReceiptRow(s("202406"), s("1008"));
    EXPECT_EQ(publicOnly.TEN6, 410);
    EXPECT_EQ(publicOnly.KOHI, s("54"));
    EXPECT_EQ(publicOnly.FTN, 0); // a public-expense receipt type

    const TargetReceiptRecord last = targetReceiptRow(s("202406"), s("1010"));
    EXPECT_EQ(last.TEN1, 0);
    EXPECT_EQ(last.TEN2, 0);
    EXPECT_EQ(last.TEN6, 500);
    EXPECT_EQ(last.TEN7, 500);
    EXPECT_EQ(last.FTN, 20);
    EXPECT_EQ(last.SEX, 2);
    EXPECT_EQ(last.BIRTHDAY, s("19720203")); // converted from the era form

    const ReceiptMonthRecords stored = headers();
    ASSERT_EQ(stored.size(), 1);
    const ReceiptMonthRecord& h = stored.first();
    EXPECT_EQ(h.SRYNGT, s("202406"));
    EXPECT_EQ(h.SNSKBN, s("1"));
    EXPECT_EQ(h.GKNS, 10);
    EXPECT_EQ(h.GTNS, 12345);
    EXPECT_EQ(h.S1KNS, 1); // 1005, once for two lines
    EXPECT_EQ(h.S2KNS, 0); // 1009's code is excluding only
    EXPECT_EQ(h.S3KNS, 0); // 1006 dropped by its first visit
    EXPECT_EQ(h.T1KNS, 1);
    EXPECT_EQ(h.T2KNS, 2);
    EXPECT_EQ(h.T3KNS, 2);
    EXPECT_EQ(h.FNAME_1, s("202406_1.csv"));
    EXPECT_EQ(h.FNAME_2, QString());
    EXPECT_EQ(h.RDATE, s("20240710"));
    EXPECT_EQ(h.RTIME, s("140509"));

    // Every receipt registers its patient, target or not.
    EXPECT_EQ(patientCount(), 10);
    const PatientRecord notTarget = patient(s("1002"));
    EXPECT_EQ(notTarget.PATIENT_NM, s("疑い　二"));
    EXPECT_EQ(notTarget.PATIENT_KN, s("カナ"));
    EXPECT_EQ(notTarget.RDATE, s("20240710"));

    // The copy of the file in the receipt folder.
    EXPECT_EQ(result.storedCopy, receiptFolder() + s("/202406_1.csv"));
    QFile copy(result.storedCopy);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    QFile original(path);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), original.readAll());
}

TEST_F(ReceiptImport, SecondImportReplacesRowsAndTheStoredCopy) {
    const QString first = writeReceiptFile(QStringLiteral("first.UKE"), monthFile());
    ASSERT_TRUE(import(first).complete());
    const TargetReceiptRecords before = targetReceiptRows(s("202406"));

    ASSERT_TRUE(import(first).complete());
    const TargetReceiptRecords again = targetReceiptRows(s("202406"));
    ASSERT_EQ(again.size(), before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        EXPECT_EQ(again[i].PATIENT_NO, before[i].PATIENT_NO);
        EXPECT_EQ(again[i].TEN7, before[i].TEN7);
    }
    EXPECT_EQ(headers().size(), 1);

    // A corrected file: 1001's total changes, the copy follows.
    QStringList lines = monthFile();
    lines[2] = s("HO,06130012,1,2,1,1500,,,");
    const QString corrected = writeReceiptFile(QStringLiteral("corrected.UKE"), lines);
    const ReceiptImportResult result = import(corrected);
    ASSERT_TRUE(result.complete());
    EXPECT_EQ(targetReceiptRow(s("202406"), s("1001")).TEN6, 1500);
    EXPECT_EQ(targetReceiptRows(s("202406")).size(), before.size());
    QFile copy(result.storedCopy);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_TRUE(copy.readAll().contains("1500"));
}

TEST_F(ReceiptImport, EraMonthsAndDatesReadTheSameAsWesternOnes) {
    // Claim month and months of treatment in the era form GYYMM (令和6年 = 506).
    const ReceiptImportResult result =
        import(writeReceiptFile(QStringLiteral("era.UKE"), monthFile(s("50607"), s("50606"))));
    ASSERT_TRUE(result.complete());
    EXPECT_TRUE(result.headerWritten);
    EXPECT_EQ(result.header.SRYNGT, s("202406"));
    EXPECT_EQ(targetReceiptRows(s("202406")).size(), 5);
    EXPECT_EQ(targetReceiptRow(s("202406"), s("1010")).BIRTHDAY, s("19720203"));
}

TEST_F(ReceiptImport, FileMonthIsTheClaimMonthOrTheMonthBefore) {
    struct Case {
        const char* claim;
        const char* month;
        bool header;
    } cases[] = {
        {"202407", "202406", true},  // claimed the month after
        {"202406", "202406", true},  // claimed in the month itself
        {"202408", "202406", false}, // a late claim only: no month of the file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.claim) + " " + c.month);
        ASSERT_TRUE(test::removeAllReceiptMonths(clinic().receipts));
        ASSERT_TRUE(test::removeAllTargetReceipts(clinic().receipts));
        QStringList lines = monthFile(QLatin1String(c.claim), QLatin1String(c.month));
        if (QLatin1String(c.claim).isEmpty())
            lines.removeFirst();
        const ReceiptImportResult result = import(writeReceiptFile(QStringLiteral("m.UKE"), lines));
        EXPECT_TRUE(result.complete());
        EXPECT_EQ(result.headerWritten, c.header);
        EXPECT_EQ(headers().size(), c.header ? 1 : 0);
        // Target receipts are stored either way.
        EXPECT_EQ(targetReceiptRows(QLatin1String(c.month)).size(), 5);
        if (!c.header) {
            EXPECT_FALSE(receiptImportMessage(result).isEmpty());
        }
    }
    // Without an IR record the file is refused and nothing is stored.
    ASSERT_TRUE(test::removeAllTargetReceipts(clinic().receipts));
    QStringList withoutClaim = monthFile(s("202407"), s("202406"));
    withoutClaim.removeFirst();
    const ReceiptImportResult refused = import(writeReceiptFile(QStringLiteral("m.UKE"), withoutClaim));
    EXPECT_TRUE(refused.fileRefused);
    EXPECT_TRUE(receiptImportMessage(refused).contains(s("IRレコードがありません（1 行目のレセプトより前に")))
        << receiptImportMessage(refused).toStdString();
    EXPECT_TRUE(targetReceiptRows(s("202406")).isEmpty());
}

TEST_F(ReceiptImport, LineEndsEndOfFileByteAndUtf8ReadAlike) {
    const QString text = monthFile().join(s("\n"));
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"crlf-eof", cp932(monthFile().join(s("\r\n"))) + "\r\n\x1a"},
        {"lf-no-eof", cp932(text)},
        {"cr-only", cp932(monthFile().join(s("\r")))},
        {"utf8", text.toUtf8() + "\n\x1a"},
        {"utf8-bom", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(test::removeAllTargetReceipts(clinic().receipts));
        const ReceiptImportResult result = import(writeFile(QLatin1String(c.name), c.bytes));
        ASSERT_TRUE(result.complete());
        EXPECT_EQ(result.receipts, 10);
        EXPECT_EQ(result.skippedCount, 0);
        EXPECT_EQ(targetReceiptRows(s("202406")).size(), 5);
        EXPECT_EQ(targetReceiptRow(s("202406"), s("1004")).PATIENT_NM, s("両方　四"));
        EXPECT_EQ(result.header.GTNS, 12345); // the GO line before the end-of-file byte
    }
}

TEST_F(ReceiptImport, UnusableKeysAreSkippedWithTheirLineNumber) {
    QStringList lines = {
        s("IR,1,13,1,1234567,,さくら内科,202407,00"),
        reLine(s("1112"), s("202406"), s("空欄"), QString()), // line 2
        s("SY,2500015,20180401,1,,,01,"),
        s("SI,13,1,113000010,,100,1,"),
        reLine(s("1112"), s("202406"), s("全角空白"), s("　　")), // line 5
        s("SY,2500015,20180401,1,,,01,"),
        reLine(s("1112"), s("202406"), s("制御文字"), s("12") + QChar(0x1c) + s("3")), // line 7
        s("SY,2500015,20180401,1,,,01,"),
        reLine(s("1112"), s("202406"), s("長すぎ"), QString(21, QLatin1Char('9'))), // line 9
        s("SY,2500015,20180401,1,,,01,"),
        reLine(s("1112"), s("202406"), s("正常"), s("　2001　")), // line 11
        s("SY, ,20180401,1,,,01,"),                               // line 12
        s("SY,2500015,20180401,1,,,01,"),
        s("SI,13,1,,,100,1,"), // line 14
        s("SI,13,1,113000010,,100,1,"),
        s("GO,5,100,99"),
    };
    const ReceiptImportResult result = import(writeReceiptFile(QStringLiteral("keys.UKE"), lines));
    ASSERT_TRUE(result.complete());
    EXPECT_EQ(result.receipts, 5);
    EXPECT_EQ(result.header.GKNS, 5);
    EXPECT_EQ(patientCount(), 1);
    EXPECT_EQ(patient(s("2001")).PATIENT_NM, s("正常"));
    const TargetReceiptRecords rows = targetReceiptRows(s("202406"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().PATIENT_NO, s("2001"));
    EXPECT_EQ(rows.first().TEN3, 100); // the line without a code added nothing

    QList<qint64> skippedLines;
    for (const SkippedReceiptLine& line : result.skipped)
        skippedLines.append(line.line);
    EXPECT_EQ(skippedLines, (QList<qint64>{2, 5, 7, 9, 12, 14}));
    EXPECT_TRUE(result.skipped.at(3).reason.contains(s("長すぎます")));
    const QString message = receiptImportMessage(result);
    EXPECT_TRUE(message.contains(s("読み飛ばした行が6行あります。"))) << message.toStdString();
    EXPECT_TRUE(message.contains(s("7行目: カルテ番号が"))) << message.toStdString();
}

// A value that does not fit its column never reaches the database: its
// line is skipped with the reason, and the rest of the file is stored.
TEST_F(ReceiptImport, ValuesThatDoNotFitTheirColumnsAreSkippedWithTheirLine) {
    const QStringList lines = {
        s("IR,1,13,1,1234567,,さくら内科,202407,00"),
        reLine(s("1112"), s("202406"), s("十一桁"), s("5001")),
        s("SY,25000150001,20180401,1,,,01,"), // line 3: one digit too many
        s("SY,2500015,20180401,1,,,01,"),
        reLine(s("111") + QChar(0x1a), s("202406"), s("制御文字"), s("5002")), // line 5
        s("SY,2500015,20180401,1,,,01,"),
        reLine(s("11120"), s("202406"), s("長い種別"), s("5003")), // line 7
        s("SY,2500015,20180401,1,,,01,"),
        reLine(s("1112"), s("202406"), QString(101, QChar(0x540D)), s("5004")), // line 9
        s("SY,2500015,20180401,1,,,01,"),
        reLine(s("1112"), s("202406"), s("正常"), s("5005")),
        s("SY,2500015,20180401,1,,,01,"),
        s("GO,5,100,99"),
    };
    const ReceiptImportResult result = import(writeReceiptFile(QStringLiteral("values.UKE"), lines));
    ASSERT_TRUE(result.complete()) << receiptImportMessage(result).toStdString();
    EXPECT_EQ(result.refused, 0);
    EXPECT_TRUE(result.headerWritten);
    QStringList stored;
    for (const TargetReceiptRecord& row : targetReceiptRows(s("202406")))
        stored.append(row.PATIENT_NO + u'/' + row.RECESBT);
    EXPECT_EQ(stored, (QStringList{s("5001/1112"), s("5005/1112")}));
    EXPECT_EQ(patientCount(), 2);

    QStringList skipped;
    for (const SkippedReceiptLine& line : result.skipped)
        skipped.append(QString::number(line.line) + s(": ") + line.reason);
    EXPECT_EQ(skipped, (QStringList{s("3: 傷病名コードが長すぎます（最大10文字）"),
                                    s("5: レセプト種別が読めない文字（制御文字）を含みます"),
                                    s("7: レセプト種別が長すぎます（最大4文字）"),
                                    s("9: 氏名が長すぎます（最大100文字）")}));
    const QString message = receiptImportMessage(result);
    EXPECT_TRUE(message.contains(s("3行目: 傷病名コードが長すぎます（最大10文字）")))
        << message.toStdString();
}

TEST_F(ReceiptImport, TransactionsAreBoundedAndAFailureKeepsFinishedReceipts) {
    QStringList lines = {s("IR,1,13,1,1234567,,さくら内科,202407,00")};
    for (int i = 1; i <= 20; ++i) {
        lines.append(reLine(s("1112"), s("202406"), s("患者"), QString::number(3000 + i)));
        lines.append(s("SY,2500015,20180401,1,,,01,"));
        lines.append(s("SI,13,1,113000010,,100,1,"));
    }
    const QString path = writeReceiptFile(QStringLiteral("twenty.UKE"), lines);

    // When the eleventh receipt is read, the transaction of receipts 7 to 9
    // has been committed.
    int seenAtEleven = -1;
    ReceiptImportResult result = import(path, 3, [&](int receipts) {
        if (receipts == 11)
            seenAtEleven = int(targetReceiptRows(s("202406")).size());
    });
    ASSERT_TRUE(result.complete());
    EXPECT_EQ(seenAtEleven, 9);
    EXPECT_EQ(result.targets, 20);

    ASSERT_TRUE(test::removeAllTargetReceipts(clinic().receipts));
    ASSERT_TRUE(test::removeAllReceiptMonths(clinic().receipts));
    ASSERT_TRUE(test::removeAllPatients(clinic().patients));
    // The connection goes away while the ninth receipt is read.
    result = import(path, 3, [this](int receipts) {
        if (receipts == 9)
            dataModule.closeClinic();
    });
    EXPECT_TRUE(result.databaseFailed);
    EXPECT_EQ(result.committedReceipts, 6);
    EXPECT_EQ(result.committedLine, 19); // the IR line and three lines per receipt
    EXPECT_FALSE(result.headerWritten);
    dataModule.openClinic();
    EXPECT_EQ(targetReceiptRows(s("202406")).size(), 6);
    EXPECT_EQ(patientCount(), 6);
    EXPECT_TRUE(headers().isEmpty());
    const QString message = receiptImportMessage(result);
    EXPECT_TRUE(message.contains(s("6件目のレセプトまで（ファイルの19行目まで）"))) << message.toStdString();
}

// A month without rows gets its targets as new rows; a key met again (the
// same patient's receipt twice in the file, in one transaction or in two, or
// a row that another hand stores while the import runs) is still replaced,
// so the file's last receipt of a key is the one kept.
TEST_F(ReceiptImport, KeysMetAgainInANewMonthKeepTheFilesLastReceipt) {
    struct Case {
        const char* what;
        int batchSize;
        bool anotherHand; // stores 6003 before the import writes it
    };
    const Case cases[] = {{"one transaction", 100, false},
                          {"a transaction per receipt", 1, false},
                          {"a row stored meanwhile", 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(test::removeAllTargetReceipts(clinic().receipts));
        ASSERT_TRUE(test::removeAllReceiptMonths(clinic().receipts));
        ASSERT_TRUE(test::removeAllPatients(clinic().patients));
        QStringList lines = {s("IR,1,13,1,1234567,,さくら内科,202407,00")};
        const std::pair<const char*, int> receipts[] = {
            {"6001", 100}, {"6002", 200}, {"6001", 300}, {"6003", 400}, {"6002", 500}};
        for (const auto& [chart, total] : receipts) {
            lines.append(reLine(s("1112"), s("202406"), s("患者"), s(chart)));
            lines.append(s("HO,06130012,1,2,1,%1,,,").arg(total));
            lines.append(s("SY,2500015,20180401,1,,,01,"));
        }
        const QString path = writeReceiptFile(QStringLiteral("again.UKE"), lines);
        const ReceiptImportResult result = import(path, c.batchSize, [&](int read) {
            if (c.anotherHand && read == 4) {
                TargetReceiptRecord other;
                other.SRYNGT = s("202406");
                other.SNSKBN = s("1");
                other.RECESBT = s("1112");
                other.PATIENT_NO = s("6003");
                other.TEN6 = 7;
                addTargetReceipt(other);
            }
        });
        ASSERT_TRUE(result.complete()) << receiptImportMessage(result).toStdString();
        EXPECT_EQ(result.refused, 0);
        EXPECT_EQ(result.targets, 5);
        ASSERT_EQ(targetReceiptRows(s("202406")).size(), 3);
        EXPECT_EQ(targetReceiptRow(s("202406"), s("6001")).TEN6, 300);
        EXPECT_EQ(targetReceiptRow(s("202406"), s("6002")).TEN6, 500);
        EXPECT_EQ(targetReceiptRow(s("202406"), s("6003")).TEN6, 400);
    }
}

// A row the database refuses changes nothing and the import goes on: in a
// new month it is not stored; in a month imported before, its stored row
// stays through the month's replacement.
TEST_F(ReceiptImport, RefusedRowKeepsItsEarlierRowAndTheImportGoesOn) {
    // Values are checked before they reach the database; a row the engine
    // refuses all the same (here a trigger of the test, on the month's rows
    // and on the rows an import keeps apart) is refused alone.
    clinic().connection().change(QStringLiteral("CREATE EXCEPTION TEST_REFUSED 'refused by the test'"));
    for (const char* table : {"KNJINF", "KNJINF_NEW"}) {
        ASSERT_TRUE(clinic().connection().change(
            QStringLiteral("CREATE TRIGGER TEST_REFUSE_%1 FOR \"%1\" BEFORE INSERT OR UPDATE AS BEGIN IF "
                           "(NEW.\"PATIENT_NM\" = '%2') THEN EXCEPTION TEST_REFUSED; END")
                .arg(QLatin1String(table), s("拒否される"))))
            << clinic().connection().lastError().toStdString();
    }
    const QStringList lines = {
        s("IR,1,13,1,1234567,,さくら内科,202407,00"),
        reLine(s("1112"), s("202406"), s("拒否される"), s("4002")),
        s("SY,2500015,20180401,1,,,01,"),
        reLine(s("1112"), s("202406"), s("次"), s("4003")),
        s("SY,2500015,20180401,1,,,01,"),
    };
    const QString path = writeReceiptFile(QStringLiteral("refused.UKE"), lines);
    for (const bool monthThere : {false, true}) {
        SCOPED_TRACE(monthThere ? "a month imported before" : "a new month");
        ASSERT_TRUE(test::removeAllTargetReceipts(clinic().receipts));
        if (monthThere) {
            TargetReceiptRecord old;
            old.SRYNGT = s("202406");
            old.SNSKBN = s("1");
            old.RECESBT = s("1112");
            old.PATIENT_NO = s("4002");
            old.PATIENT_NM = s("以前");
            old.TEN6 = 7;
            addTargetReceipt(old);
        }
        const ReceiptImportResult result = import(path);
        EXPECT_TRUE(result.complete());
        EXPECT_TRUE(result.headerWritten);
        EXPECT_EQ(result.refused, 1);
        EXPECT_EQ(result.targets, 1);
        EXPECT_TRUE(hasTargetReceipt(s("202406"), s("4003")));
        EXPECT_EQ(hasTargetReceipt(s("202406"), s("4002")), monthThere);
        if (monthThere) {
            EXPECT_EQ(targetReceiptRow(s("202406"), s("4002")).TEN6, 7);
        }
        EXPECT_TRUE(receiptImportMessage(result).startsWith(s("登録できなかった行が1件あります。")));
    }
}

// A corrected file of a month replaces the month of its payer kind as a
// whole: a receipt whose type changed leaves no row under its old type, a
// receipt the file no longer holds is gone, and the header counts the new
// rows; another payer kind's rows of the month, another month's rows and the
// earlier month a returned receipt is claimed for keep theirs.
TEST_F(ReceiptImport, ACorrectedMonthReplacesTheMonthsRowsAsAWhole) {
    TargetReceiptRecord other;
    other.SRYNGT = s("202406");
    other.SNSKBN = s("2"); // national health insurance: another file
    other.RECESBT = s("1112");
    other.PATIENT_NO = s("9002");
    addTargetReceipt(other);
    other.SRYNGT = s("202405");
    other.SNSKBN = s("1");
    other.PATIENT_NO = s("9001");
    addTargetReceipt(other);
    other.PATIENT_NO = s("1001"); // replaced by the returned receipt below
    other.TEN6 = 1;
    addTargetReceipt(other);

    for (const int batchSize : {500, 2}) {
        SCOPED_TRACE(batchSize);
        ASSERT_TRUE(import(writeReceiptFile(QStringLiteral("month.UKE"), monthFile()), batchSize).complete());
        ASSERT_TRUE(targetReceiptRow(s("202406"), s("1001")).RECESBT == s("1112"));
        ASSERT_TRUE(hasTargetReceipt(s("202406"), s("1010")));

        // 1001 becomes a 1116 receipt; 1010 (the last) is withdrawn; 1001's
        // May receipt is claimed again (returned) with another total.
        QStringList corrected = monthFile();
        corrected[1] = reLine(s("1116"), s("202406"), s("一般　一"), s("1001"));
        corrected = corrected.mid(0, corrected.size() - 4) << s("GO,9,12000,99");
        corrected.insert(1, reLine(s("1112"), s("202405"), s("一般　一"), s("1001")));
        corrected.insert(2, s("HO,06130012,1,2,1,700,,,"));
        corrected.insert(3, s("SY,2500015,20180401,1,,,01,"));
        const ReceiptImportResult result =
            import(writeReceiptFile(QStringLiteral("corrected.UKE"), corrected), batchSize);
        ASSERT_TRUE(result.complete()) << receiptImportMessage(result).toStdString();
        ASSERT_TRUE(result.headerWritten);

        const TargetReceiptRecords june = targetReceiptRows(s("202406"));
        QStringList keys;
        for (const TargetReceiptRecord& row : june)
            keys.append(row.SNSKBN + u'/' + row.RECESBT + u'/' + row.PATIENT_NO);
        keys.sort();
        EXPECT_EQ(keys, QStringList({s("1/1112/1007"), s("1/1113/1004"), s("1/1116/1001"), s("1/5212/1008"),
                                     s("2/1112/9002")}))
            << keys.join(u' ').toStdString();
        EXPECT_FALSE(hasTargetReceipt(s("202406"), s("1010")));
        QStringList may;
        for (const TargetReceiptRecord& row : targetReceiptRows(s("202405")))
            may.append(row.PATIENT_NO + u':' + QString::number(row.TEN6));
        may.sort();
        EXPECT_EQ(may, QStringList({s("1001:700"), s("9001:0")}));

        ReceiptMonthRecord june1;
        for (const ReceiptMonthRecord& header : headers()) {
            if (header.SRYNGT == s("202406") && header.SNSKBN == s("1"))
                june1 = header;
        }
        EXPECT_EQ(june1.GKNS, 10); // 9 June receipts and the returned May one
        EXPECT_EQ(june1.GTNS, 12000);
        // Four June targets and the returned May one.
        EXPECT_EQ(june1.T1KNS + june1.T2KNS + june1.T3KNS, 5);
    }
}

// A re-import of a month that stops midway (a failed database, a
// cancellation) leaves the month as it was: its rows with their old values
// and its header; the message says so. A month imported for the first time
// that stops keeps what was committed without a header, and the message
// asks for the file again.
TEST_F(ReceiptImport, AReimportThatStopsLeavesTheMonthAsItWas) {
    auto twelve = [](int total) {
        QStringList lines = {s("IR,1,13,1,1234567,,さくら内科,202407,00")};
        for (int i = 1; i <= 12; ++i) {
            lines.append(reLine(s("1112"), s("202406"), s("患者"), QString::number(5000 + i)));
            lines.append(s("HO,06130012,1,2,1,%1,,,").arg(total));
            lines.append(s("SY,2500015,20180401,1,,,01,"));
            lines.append(s("SI,13,1,113000010,,100,1,"));
        }
        return lines;
    };
    const QString first = writeReceiptFile(QStringLiteral("first.UKE"), twelve(100));
    QStringList withoutTheLast = twelve(900);
    withoutTheLast = withoutTheLast.mid(0, withoutTheLast.size() - 4);
    const QString second = writeReceiptFile(QStringLiteral("second.UKE"), withoutTheLast);

    // A new month that stops: the committed receipts stay, no header.
    ReceiptImportResult result = import(first, 3, [this](int receipts) {
        if (receipts == 8)
            dataModule.closeClinic();
    });
    ASSERT_TRUE(result.databaseFailed);
    dataModule.openClinic();
    EXPECT_EQ(targetReceiptRows(s("202406")).size(), 6);
    EXPECT_TRUE(headers().isEmpty());
    EXPECT_TRUE(receiptImportMessage(result).contains(s("もう一度取り込んでください")))
        << receiptImportMessage(result).toStdString();

    result = import(first, 3);
    ASSERT_TRUE(result.headerWritten);
    ASSERT_EQ(headers().size(), 1);

    enum class Stop { Fails, Cancelled };
    for (const Stop stop : {Stop::Fails, Stop::Cancelled}) {
        SCOPED_TRACE(stop == Stop::Fails ? "fails" : "cancelled");
        WorkControl control;
        WorkControlScope scope(&control);
        result = import(second, 3, [&](int receipts) {
            if (receipts != 8)
                return;
            if (stop == Stop::Fails)
                dataModule.closeClinic();
            else
                control.requestCancel();
        });
        EXPECT_TRUE(stop == Stop::Fails ? result.databaseFailed : result.cancelled);
        EXPECT_TRUE(result.monthKept);
        EXPECT_FALSE(result.headerWritten);
        if (stop == Stop::Fails)
            dataModule.openClinic();
        const TargetReceiptRecords rows = targetReceiptRows(s("202406"));
        EXPECT_EQ(rows.size(), 12);
        for (const TargetReceiptRecord& row : rows)
            EXPECT_EQ(row.TEN6, 100) << row.PATIENT_NO.toStdString();
        const ReceiptMonthRecords after = headers();
        ASSERT_EQ(after.size(), 1);
        EXPECT_EQ(after.first().GKNS, 12); // the second file's would be 11
        const QString message = receiptImportMessage(result);
        EXPECT_TRUE(message.contains(s("診療月 202406 のレセプトと集計は、取込前のまま残しています。")))
            << message.toStdString();
    }

    // Imported to its end, the month is the file's: eleven rows, the new
    // totals, a new header.
    result = import(second, 3);
    ASSERT_TRUE(result.headerWritten) << receiptImportMessage(result).toStdString();
    const TargetReceiptRecords rows = targetReceiptRows(s("202406"));
    EXPECT_EQ(rows.size(), 11);
    for (const TargetReceiptRecord& row : rows)
        EXPECT_EQ(row.TEN6, 900);
    ASSERT_EQ(headers().size(), 1);
    EXPECT_EQ(headers().first().GKNS, 11);
}

// The patient's share of a receipt: what the receipt states (its benefit
// rate, the special note 41 区カ of a late-stage elderly patient at 20 %)
// before the table by receipt type.
TEST(CopaymentRate, TheReceiptsOwnStatementBeforeTheTable) {
    struct Case {
        const char* type;
        const char* benefitRate; // RE field 7
        const char* notes;       // RE field 11
        int rate;
    } cases[] = {
        {"1318", "", "", 10},   {"1318", "", "41", 20},   {"1318", "", "0641", 20}, {"1318", "", "0410", 10},
        {"1318", "80", "", 20}, {"1318", "90", "41", 10}, {"1310", "", "", 30},     {"1112", "70", "", 30},
        {"1112", "", "41", 30}, {"1118", "80", "", 20},   {"5212", "80", "41", 0},  {"1318", "abc", "41", 20},
        {"1318", "75", "", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.benefitRate + " " + c.notes);
        EXPECT_EQ(copaymentRateOfReceipt(QLatin1String(c.type), QLatin1String(c.benefitRate),
                                         QLatin1String(c.notes)),
                  c.rate);
    }
}

TEST_F(ReceiptImport, ALateElderlyReceiptAtTwentyPercentIsStoredAtTwenty) {
    auto elderly = [](const char* chart, const char* benefitRate, const char* notes) {
        QStringList fields =
            reLine(s("1318"), s("202406"), s("後期　太郎"), QLatin1String(chart)).split(u',');
        fields[7] = QLatin1String(benefitRate);
        fields[11] = QLatin1String(notes);
        return fields.join(u',');
    };
    const QStringList lines = {
        s("IR,2,13,1,1234567,,さくら内科,202407,00"),
        elderly("7001", "", "41"),
        s("SY,2500015,20180401,1,,,01,"),
        s("SI,13,1,113000010,,225,1,"),
        elderly("7002", "", ""),
        s("SY,2500015,20180401,1,,,01,"),
        s("SI,13,1,113000010,,225,1,"),
        elderly("7003", "80", ""),
        s("SY,2500015,20180401,1,,,01,"),
        s("GO,3,2000,99"),
    };
    ASSERT_TRUE(import(writeReceiptFile(QStringLiteral("elderly.UKE"), lines)).headerWritten);
    EXPECT_EQ(targetReceiptRow(s("202406"), s("7001")).FTN, 20);
    EXPECT_EQ(targetReceiptRow(s("202406"), s("7002")).FTN, 10);
    EXPECT_EQ(targetReceiptRow(s("202406"), s("7003")).FTN, 20);
}

// Both imports keep what the clinic keeps of a stored patient (plan mark,
// main disease, address, telephones, its kana when the file has none, the
// moment it was registered) and take name, sex and birthday, and the kana
// when the file has one; a new patient is stored as the file gives it.
TEST_F(ReceiptImport, BothImportsKeepWhatTheClinicKeepsOfItsPatients) {
    enum class Importer { Receipts, Patients };
    for (const Importer which : {Importer::Receipts, Importer::Patients}) {
        SCOPED_TRACE(which == Importer::Receipts ? "receipts" : "patients");
        ASSERT_TRUE(test::removeAllPatients(clinic().patients));
        PatientRecord kept;
        kept.PATIENT_NO = s("8001");
        kept.PATIENT_NM = s("旧姓　花子");
        kept.PATIENT_KN = s("キュウセイ　ハナコ");
        kept.SEX = 1;
        kept.BIRTHDAY = s("19500101");
        kept.POST_CD = s("100-0001");
        kept.ADDRESS = s("東京都千代田区1-1");
        kept.TEL1 = s("03-1111-2222");
        kept.TEL2 = s("090-3333-4444");
        kept.RDATE = s("20230301");
        kept.RTIME = s("101010");
        kept.LKBN = 1;
        kept.SYUBYO = 2;
        ASSERT_TRUE(clinic().patients.insert(kept));

        auto file = [](const char* kana, const char* chart) {
            QStringList fields =
                reLine(s("1112"), s("202406"), s("新姓　花子"), QLatin1String(chart), s("19500102"), 2)
                    .split(u',');
            fields[36] = QString::fromUtf8(kana);
            return fields.join(u',');
        };
        auto run = [&](const QStringList& lines) {
            const QString path = writeReceiptFile(QStringLiteral("patients.UKE"), lines);
            if (which == Importer::Receipts) {
                ASSERT_TRUE(import(path).complete());
            } else {
                PatientImporter importer(clinic(), master());
                ASSERT_TRUE(importer.importPatientFile(path).complete());
            }
        };
        // No kana in the file, no main disease (a cured one is not one).
        run({s("IR,1,13,1,1234567,,さくら内科,202407,00"), file("", "8001"), s("SY,4011001,20180401,1,,,01,"),
             file("", "8002")});
        PatientRecord stored = patient(s("8001"));
        EXPECT_EQ(stored.PATIENT_NM, s("新姓　花子"));
        EXPECT_EQ(stored.SEX, 2);
        EXPECT_EQ(stored.BIRTHDAY, s("19500102"));
        EXPECT_EQ(stored.PATIENT_KN, kept.PATIENT_KN);
        EXPECT_EQ(stored.POST_CD, kept.POST_CD);
        EXPECT_EQ(stored.ADDRESS, kept.ADDRESS);
        EXPECT_EQ(stored.TEL1, kept.TEL1);
        EXPECT_EQ(stored.TEL2, kept.TEL2);
        EXPECT_EQ(stored.LKBN, 1);
        EXPECT_EQ(stored.SYUBYO, 2);
        EXPECT_EQ(stored.RDATE + stored.RTIME, s("20230301101010"));
        const PatientRecord added = patient(s("8002"));
        EXPECT_EQ(added.PATIENT_NM, s("新姓　花子"));
        EXPECT_EQ(added.PATIENT_KN, QString());
        EXPECT_EQ(added.LKBN, 0);
        EXPECT_EQ(added.SYUBYO, 0);
        EXPECT_EQ(added.RDATE + added.RTIME, s("20240710140509"));

        // A kana in the file replaces the stored one.
        run({s("IR,1,13,1,1234567,,さくら内科,202407,00"), file("シンセイ　ハナコ", "8001")});
        stored = patient(s("8001"));
        EXPECT_EQ(stored.PATIENT_KN, s("シンセイ　ハナコ"));
        EXPECT_EQ(stored.LKBN, 1);
        EXPECT_EQ(stored.SYUBYO, 2);
        EXPECT_EQ(stored.ADDRESS, kept.ADDRESS);
    }
}

TEST_F(ReceiptImport, AMasterFailureWhileReadingStopsWithHowFarItGot) {
    QStringList lines = {s("IR,1,13,1,1234567,,さくら内科,202407,00")};
    for (int i = 1; i <= 10; ++i) {
        lines.append(reLine(s("1112"), s("202406"), s("患者"), QString::number(6000 + i)));
        // From the seventh receipt on a disease the import has not looked
        // up yet.
        lines.append(i < 7 ? s("SY,2500015,20180401,1,,,01,") : s("SY,8840107,20180401,1,,,01,"));
        lines.append(s("SI,13,1,113000010,,100,1,"));
    }
    const QString path = writeReceiptFile(QStringLiteral("master.UKE"), lines);
    // The master database goes away while the fifth receipt is read.
    const ReceiptImportResult result = import(path, 3, [this](int receipts) {
        if (receipts == 5)
            dataModule.closeMaster();
    });
    EXPECT_TRUE(result.opened);
    EXPECT_TRUE(result.databaseFailed);
    EXPECT_FALSE(result.headerWritten);
    EXPECT_EQ(result.committedReceipts, 6);
    EXPECT_EQ(result.committedLine, 19);
    EXPECT_EQ(targetReceiptRows(s("202406")).size(), 6);
    const QString message = receiptImportMessage(result);
    EXPECT_TRUE(message.contains(s("6件目のレセプトまで（ファイルの19行目まで）"))) << message.toStdString();
    EXPECT_TRUE(message.contains(s("マスターデータベースを読めません"))) << message.toStdString();
    dataModule.openMaster();
}
