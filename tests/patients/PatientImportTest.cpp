// The receipt-file patient import (importPatientFile) on real databases and real
// files: the records it reads, what it stores, and files it must survive.

#include "patients/PatientImport.h"

#include "PatientTestSupport.h"
#include "core/Clock.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "db/ClinicStores.h"
#include "db/MasterStore.h"
#include "support/StoreRows.h"

#include <QDir>
#include <QFile>
#include <QPair>
#include <QRandomGenerator>
#include <QStringEncoder>

using namespace tesmarin;
using namespace tesmarin::test;

namespace {

// Fixed import moment: every patient stored during a test gets RDATE 20240710 and RTIME 140509
// from it, as checked below.
const QDateTime importMoment(QDate(2024, 7, 10), QTime(14, 5, 9));

QString fixture(const char* name) {
    return fixturePath(QStringLiteral("uke/") + QLatin1String(name));
}

// Encodes text in CP932, the byte form of the receipt files these tests write, so names and kana
// arrive just as the importer would read them from a real file.
QByteArray cp932(const QString& text) {
    QStringEncoder encoder("CP932");
    return encoder.encode(text);
}

// Each test starts from PatientDatabaseTest's databases plus four disease-master rows; imports run
// through a new importer on each call, and the fixed clock below stamps every stored patient.
class PatientImport : public PatientDatabaseTest {
protected:
    // Disease codes the fixtures use, each with the number the tests then expect in SYUBYO:
    // 2500015 gives 1, 8840107 and 8833421 give 2, and 8844446 gives 3.
    void SetUp() override {
        addDisease(QStringLiteral("2500015"), 1);
        addDisease(QStringLiteral("8840107"), 2);
        addDisease(QStringLiteral("8833421"), 2);
        addDisease(QStringLiteral("8844446"), 3);
    }

    // Runs one import with a fresh PatientImporter over the fixture's clinic and master
    // connections. batchSize is how many patients go into one transaction (500 unless a test needs
    // to see the commits), and progress is called with the count of receipts read so far.
    PatientImportResult import(const QString& file, int batchSize = 500,
                               std::function<void(int)> progress = {}) {
        PatientImporter importer(clinic(), master());
        importer.setBatchSize(batchSize);
        importer.setProgress(std::move(progress));
        return importer.importPatientFile(file);
    }

    QString writeFile(const char* name, const QByteArray& bytes) {
        const QString path = folder.filePath(QLatin1String(name));
        writeFileBytes(path, bytes);
        return path;
    }
    // A receipt file: its IR record (line 1) unless the bytes begin with
    // one, then the bytes.
    QString writeReceiptFile(const char* name, const QByteArray& bytes) {
        return writeFile(name, bytes.startsWith("IR,") ? bytes : "IR,1,13,1,1,,X,202407,00\r\n" + bytes);
    }

    // Chart numbers of every stored patient, in the order listAllPatients returns them; the tests
    // compare this whole list, so a stray extra patient shows up as a failure.
    QStringList storedNumbers() {
        PatientRecords list;
        test::listAllPatients(clinic().patients, QStringLiteral("1"), list);
        QStringList numbers;
        for (const PatientRecord& record : list)
            numbers.append(record.PATIENT_NO);
        return numbers;
    }

    // Held for the whole fixture, so the import reads importMoment as the current time.
    FixedClock clock{importMoment};
};

} // namespace

// The fixture has 19 lines and 6 receipts; the counts split them into 3 stored, 2 replaced and 1
// skipped, which adds back to 6, and the last record of chart 1001 is the one that stays.
TEST_F(PatientImport, RepeatedReceiptsKeepTheLastRecordAndMainDiseasesComeFromTheMaster) {
    const PatientImportResult result = import(fixture("repeated_patients_202406.UKE"));

    ASSERT_TRUE(result.complete()) << patientImportMessage(result).toStdString();
    EXPECT_EQ(result.lines, 19);
    // Every receipt counted once: 1001 (twice replaced), 1002, 1003, and one
    // without a chart number.
    EXPECT_EQ(result.receipts, 6);
    EXPECT_EQ(result.stored, 3);
    EXPECT_EQ(result.replaced, 2);
    EXPECT_EQ(result.skipped, 1);
    EXPECT_EQ(
        patientImportMessage(result),
        QStringLiteral("読み飛ばした行があります。\n登録 3件, 置換 2件, 読み飛ばし 1件, 登録できず 0件\n"
                       "15 行目: カルテ番号がありません"));
    EXPECT_EQ(storedNumbers(),
              (QStringList{QStringLiteral("1001"), QStringLiteral("1002"), QStringLiteral("1003")}));

    const PatientRecord last = patient(QStringLiteral("1001"));
    EXPECT_EQ(last.PATIENT_NM, QStringLiteral("山田　一郎（三）"));
    EXPECT_EQ(last.PATIENT_KN, QStringLiteral("ヤマダイチロウ"));
    EXPECT_EQ(last.SEX, 1);
    EXPECT_EQ(last.BIRTHDAY, QStringLiteral("19600415"));
    EXPECT_EQ(last.SYUBYO, 3);
    EXPECT_EQ(last.RDATE, QStringLiteral("20240710"));
    EXPECT_EQ(last.RTIME, QStringLiteral("140509"));
    EXPECT_EQ(last.POST_CD, QString());

    const PatientRecord second = patient(QStringLiteral("1002"));
    EXPECT_EQ(second.PATIENT_NM, QStringLiteral("﨑山　花子"));
    EXPECT_EQ(second.SEX, 2);
    EXPECT_EQ(second.BIRTHDAY, QStringLiteral("19720203")); // from the era form 3470203
    EXPECT_EQ(second.SYUBYO, 3);                            // the unknown code after it changes nothing

    const PatientRecord third = patient(QStringLiteral("1003"));
    EXPECT_EQ(third.SEX, 0);              // "X" is not a number
    EXPECT_EQ(third.BIRTHDAY, QString()); // 5991399 is not a date
    EXPECT_EQ(third.SYUBYO, 0);

    // master.log gets one line for the run, with the file path and the receipt count of 6.
    EXPECT_EQ(logTextsOf(ProgramFolder::filePath(QStringLiteral("master.log"))),
              QStringList{QStringLiteral("患者基本データセット ") + fixture("repeated_patients_202406.UKE") +
                          QStringLiteral(" 6件")});
}

TEST_F(PatientImport, ConsecutiveReceiptsOfOnePatientAreStoredOnceWithTheirOwnMainDisease) {
    // One patient per transaction, so each stored patient can be seen at
    // once: when the receipt of 1002 is read, 1001 has been stored with the
    // second record's name and main disease, not the first's.
    PatientRecord seen;
    bool looked = false;
    // Batch size 1 commits after each patient, so a lookup made from the progress callback sees
    // exactly what has been committed so far.
    const PatientImportResult result = import(fixture("repeated_patients_202406.UKE"), 1, [&](int receipts) {
        if (receipts == 4) { // the receipt of 1003: 1001 and 1002 are stored
            seen.PATIENT_NO = QStringLiteral("1001");
            looked = clinic().patients.find(seen);
        }
    });
    ASSERT_TRUE(result.complete());
    ASSERT_TRUE(looked);
    EXPECT_EQ(seen.PATIENT_NM, QStringLiteral("山田　一郎（二）"));
    EXPECT_EQ(seen.SYUBYO, 2);
    EXPECT_EQ(result.stored, 3);   // 1001, 1002, 1003
    EXPECT_EQ(result.replaced, 2); // 1001 by its next receipt, 1001 again
}

// The sample file shared with the admin-process test has three receipts, whose chart numbers are
// kept exactly as written, leading zeros and letters included.
TEST_F(PatientImport, SharedSampleFile) {
    const PatientImportResult result = import(fixture("sample_202406_shaho.UKE"));

    ASSERT_TRUE(result.complete());
    EXPECT_EQ(result.receipts, 3);
    EXPECT_EQ(storedNumbers(), (QStringList{QStringLiteral("0000000077"), QStringLiteral("0000012345"),
                                            QStringLiteral("A-003")}));
    EXPECT_EQ(patient(QStringLiteral("0000012345")).SYUBYO, 1);
    EXPECT_EQ(patient(QStringLiteral("0000000077")).SYUBYO, 3);
    const PatientRecord takahashi = patient(QStringLiteral("A-003"));
    EXPECT_EQ(takahashi.PATIENT_NM, QStringLiteral("髙橋　一郎"));
    EXPECT_EQ(takahashi.PATIENT_KN, QStringLiteral("タカハシイチロウ"));
    EXPECT_EQ(takahashi.SYUBYO, 2);
    EXPECT_EQ(takahashi.BIRTHDAY, QStringLiteral("19450101"));
}

TEST_F(PatientImport, FilesThatCannotBeOpenedAreNamedInTheMessage) {
    // A folder and a file without any permission stand beside a missing path and /dev/null, and
    // each must give its own reason.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("a folder.UKE")));
    const QString unreadable = writeFile("unreadable.UKE", "RE,1\r\n");
    ASSERT_TRUE(QFile::setPermissions(unreadable, QFileDevice::Permissions()));
    // A process run as root can still open the file despite the empty permissions; that case then
    // cannot be produced and is skipped in the loop.
    const bool canStillRead = QFile(unreadable).open(QIODevice::ReadOnly); // as root
    const QPair<QString, QString> cases[] = {
        {folder.filePath(QStringLiteral("missing.UKE")), QStringLiteral("ファイルがありません")},
        {folder.filePath(QStringLiteral("a folder.UKE")), QStringLiteral("フォルダです")},
        {QStringLiteral("/dev/null"), QStringLiteral("通常のファイルではありません")},
        {unreadable, QStringLiteral("ファイルを読む権限がありません")},
    };
    for (const auto& [path, reason] : cases) {
        if (path == unreadable && canStillRead)
            continue;
        SCOPED_TRACE(path.toStdString());
        const PatientImportResult result = import(path);
        // opened false means nothing was read, so no patient and no master.log line may follow, as
        // checked after the loop.
        EXPECT_FALSE(result.opened);
        EXPECT_EQ(patientImportMessage(result), QStringLiteral("レセ電データを開けません。\n") + path +
                                                    QStringLiteral("\n理由: ") + reason);
    }
    EXPECT_EQ(patientCount(), 0);
    EXPECT_FALSE(QFile::exists(ProgramFolder::filePath(QStringLiteral("master.log"))));
}

namespace {

struct OddFile {
    const char* name;
    QByteArray bytes;
    QStringList stored; // chart numbers expected afterwards
};

// The fixed seed gives the same noise bytes on every run, so a failure can be repeated.
QByteArray randomBytes(int size, quint32 seed) {
    QRandomGenerator random(seed);
    QByteArray bytes(size, '\0');
    for (char& c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

} // namespace

// Each odd file must still finish the import, and no case may leave a patient whose chart number
// is empty.
TEST_F(PatientImport, OddFilesNeverStopTheImportNorStoreAPatientWithoutANumber) {
    const QByteArray good =
        cp932(QStringLiteral("RE,1,1112,202406,佐藤　一,1,19500101,,,,,,,2001,,,,,,,,,,,,,,,,,,,,,,,"
                             "サトウハジメ,\r\n"));
    QByteArray binary = randomBytes(200000, 11);
    // Record starts inside binary noise, with and without enough fields.
    binary.insert(5000, "\nRE,1,1112\n");
    // Record-like lines sit inside the noise at offsets 5000, 90000 and 150000 (one too short, one
    // all empty, one diagnosis line), so the file is refused even when records that look valid are
    // present.
    binary.insert(90000, "\nRE,,,,,,,,,,,,,\n");
    binary.insert(150000, "\nSY,2500015,,,,,01\n");
    // A name of 1 << 20 = 1048576 bytes, far wider than its column; the good record after it must
    // still be stored.
    const QByteArray longLine = "RE,1,1112,202406," + QByteArray(1 << 20, 'A') + ",1,19500101,,,,,,,2002\r\n";
    const OddFile cases[] = {
        {"short-re.UKE",
         QByteArray("RE,1,1112,202406\r\nRE\r\nRE,,,,,,,,,,,,,   \r\n") + good,
         {QStringLiteral("2001")}},
        {"cr-only.UKE",
         cp932(QStringLiteral("IR,1\rRE,1,1112,202406,佐藤　一,1,19500101,,,,,,,2003\rGO,1\r")),
         {QStringLiteral("2003")}},
        {"quotes.UKE",
         QByteArray("\"RE\",1,1112,202406,\"X\",1,19500101,,,,,,,\"2004\"\n"),
         {QStringLiteral("2004")}},
        // The name does not fit its column: that patient is refused, the
        // next one is stored.
        {"megabyte-line.UKE", longLine + good, {QStringLiteral("2001")}},
    };
    for (const OddFile& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied before each case, so storedNumbers shows only the patients of this file.
        ASSERT_TRUE(test::removeAllPatients(clinic().patients));
        const PatientImportResult result = import(writeReceiptFile(c.name, c.bytes));
        EXPECT_TRUE(result.complete()) << patientImportMessage(result).toStdString();
        EXPECT_EQ(storedNumbers(), c.stored);
        EXPECT_FALSE(storedNumbers().contains(QString()));
    }
    // Files without a record, as the receipt import: refused.
    for (const char* empty : {"", "\x1a"}) {
        // Written with writeFile, not writeReceiptFile, so the file really has no IR record: both
        // the empty file and the lone end-of-file byte 0x1A must be refused.
        const PatientImportResult result = import(writeFile("empty.UKE", QByteArray(empty)));
        EXPECT_TRUE(result.fileRefused);
        EXPECT_TRUE(patientImportMessage(result).endsWith(
            QStringLiteral("IRレコードがありません（空のファイルです）")))
            << patientImportMessage(result).toStdString();
    }
    // Binary noise is no text: refused before anything is stored.
    ASSERT_TRUE(test::removeAllPatients(clinic().patients));
    // Also written without an IR record; the noise is refused as unreadable text before any record
    // is taken, so the patients table stays empty.
    const PatientImportResult noise = import(writeFile("binary.UKE", binary));
    EXPECT_FALSE(noise.opened);
    EXPECT_TRUE(patientImportMessage(noise).contains(QStringLiteral("読めない")))
        << patientImportMessage(noise).toStdString();
    EXPECT_TRUE(storedNumbers().isEmpty());
}

TEST_F(PatientImport, Utf8FileIsReadAsUtf8) {
    QFile source(fixture("repeated_patients_202406.UKE"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QStringDecoder decoder("CP932");
    // The fixture is decoded from CP932 and encoded again as UTF-8, once bare and once with the EF
    // BB BF byte-order mark; both forms must be detected as UTF-8 and give the same six receipts
    // and names.
    const QString text = decoder.decode(source.readAll());
    for (const bool withMark : {false, true}) {
        SCOPED_TRACE(withMark);
        ASSERT_TRUE(test::removeAllPatients(clinic().patients));
        const QByteArray bytes = (withMark ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + text.toUtf8();
        const PatientImportResult result = import(writeFile("utf8.UKE", bytes));
        ASSERT_TRUE(result.complete());
        EXPECT_TRUE(result.utf8);
        EXPECT_EQ(result.receipts, 6);
        EXPECT_EQ(patient(QStringLiteral("1002")).PATIENT_NM, QStringLiteral("﨑山　花子"));
        EXPECT_EQ(patient(QStringLiteral("1001")).PATIENT_KN, QStringLiteral("ヤマダイチロウ"));
    }
}

TEST_F(PatientImport, RefusedPatientKeepsItsEarlierRowAndIsReportedInJapanese) {
    // Chart 3001 exists beforehand with main disease 2, so the refused record must leave that row
    // untouched.
    addPatient(QStringLiteral("3001"), QStringLiteral("元の名前"), 2);
    // A rule of the database that the reader cannot know of.
    ASSERT_TRUE(dataModule.clinic().change(QStringLiteral(
        "ALTER TABLE \"PATIENT\" ADD CONSTRAINT \"TEST_REFUSAL\" CHECK (\"PATIENT_NM\" <> '拒否')")));
    // A "%2" in the file's name stays as it is in the log line.
    const QString path = writeReceiptFile(
        "refused%2.UKE", cp932(QStringLiteral("RE,1,1112,202406,拒否,1,19500101,,,,,,,3001\r\n"
                                              "RE,2,1112,202406,次の人,2,19500101,,,,,,,3002\r\n")));

    const PatientImportResult result = import(path);

    EXPECT_TRUE(result.complete());
    EXPECT_EQ(result.refused, 1);
    EXPECT_EQ(result.stored, 1);
    EXPECT_EQ(patient(QStringLiteral("3001")).PATIENT_NM, QStringLiteral("元の名前"));
    EXPECT_EQ(patient(QStringLiteral("3001")).SYUBYO, 2);
    EXPECT_EQ(patient(QStringLiteral("3002")).PATIENT_NM, QStringLiteral("次の人"));
    EXPECT_EQ(patientImportMessage(result),
              QStringLiteral("登録できなかった患者が1件あります。\n理由: データベースのエラーです\n"
                             "登録 1件, 置換 0件, 読み飛ばし 0件, 登録できず 1件\n"
                             "2 行目: カルテ番号 3001 を登録できません: データベースのエラーです"));
    // The engine's own words are in the log, not in the message.
    const QStringList log =
        logTextsOf(QDir(ProgramFolder::logFolder()).filePath(QStringLiteral("SYSTEM.log")));
    EXPECT_TRUE(log.join(u'\n').contains(QStringLiteral("TEST_REFUSAL"))) << log.join(u'\n').toStdString();
    EXPECT_TRUE(log.join(u'\n').contains(path + QStringLiteral(" 2 行目")));
}

TEST_F(PatientImport, DatabaseFailingMidwayStopsAndTellsHowManyWereStored) {
    QByteArray bytes;
    for (int i = 1; i <= 20; ++i)
        bytes += "RE,1,1112,202406,NAME,1,19500101,,,,,,," + QByteArray::number(5000 + i) + "\r\n";
    const QString path = writeReceiptFile("twenty.UKE", bytes);

    // The connection goes away while the ninth receipt is read: the
    // patients of the committed transactions (three each) stay.
    const PatientImportResult result = import(path, 3, [this](int receipts) {
        if (receipts == 9)
            dataModule.closeClinic();
    });

    EXPECT_TRUE(result.opened);
    EXPECT_TRUE(result.databaseFailed);
    EXPECT_LT(result.receipts, 20);
    // The import left the clinic connection closed, so it is reopened before counting. With
    // batches of three, receipts 1-3 and 4-6 were committed and the batch holding receipt 9 was
    // lost, which gives 6.
    dataModule.openClinic();
    EXPECT_EQ(patientCount(), result.stored);
    EXPECT_EQ(result.stored, 6);
    const QString message = patientImportMessage(result);
    EXPECT_TRUE(message.contains(QStringLiteral("登録できた患者: 6件"))) << message.toStdString();
    const QStringList log = logTextsOf(ProgramFolder::filePath(QStringLiteral("master.log")));
    ASSERT_EQ(log.size(), 1);
    // master.log gets a single interruption line naming the file and the 6 stored patients, in
    // place of the line for a finished import.
    EXPECT_TRUE(log.first().startsWith(QStringLiteral("患者基本データセット中断 ") + path +
                                       QStringLiteral(" 登録 6件")));
}

namespace {

// An RE record with the chart number, name and kana name given as bytes.
QByteArray receiptLine(const QByteArray& number, const QByteArray& name = cp932(QStringLiteral("名前")),
                       const QByteArray& kana = cp932(QStringLiteral("ナマエ"))) {
    // There are 37 fields, so the join gives 36 commas; only the record type, the fixed receipt
    // values, the name (4), the chart number (13) and the kana name (36) are filled.
    QList<QByteArray> fields(37);
    fields[0] = "RE";
    fields[1] = "1";
    fields[2] = "1112";
    fields[3] = "202406";
    fields[4] = name;
    fields[5] = "1";
    fields[6] = "19500101";
    fields[13] = number;
    fields[36] = kana;
    return fields.join(',') + "\r\n";
}

struct BadReceiptFile {
    const char* what;
    QByteArray bytes;
    QStringList problems; // the described problems, in order
    QStringList stored;   // chart numbers afterwards
    int receipts;
};

} // namespace

// Receipt files with damaged or unusual records: what the import says about
// each line and which patients it leaves. Nothing unreadable is stored.
TEST_F(PatientImport, BadRecordsAreSkippedWithTheirLineAndReason) {
    const QByteArray good = receiptLine("1001");
    // Twenty-seven characters are more than the 20 a chart number may have, even though each is a
    // single full-width digit; the 20 full-width twos at the end of the third case fit exactly and
    // are stored.
    const QString fullWidth27(27, QChar(0xFF11)); // "１" x 27
    // The expected receipt counts follow from the lines: the first case has four bad charts plus
    // the good one (5). In the last case the 70000-byte line exceeds the 65536-byte cap and is
    // reported as a line, not counted as a receipt, so only the good record counts (1).
    const BadReceiptFile cases[] = {
        {"control characters and damaged bytes in chart numbers",
         // NUL; two other control bytes; the end-of-file byte inside a line.
         receiptLine(QByteArray("10\x00"
                                "01",
                                5)) +
             receiptLine("\x1C"
                         "01") +
             receiptLine("\x7F"
                         "01") +
             receiptLine("10\x1A"
                         "1") +
             good,
         {QStringLiteral("2 行目: カルテ番号に制御文字か読めない文字が含まれています"),
          QStringLiteral("3 行目: カルテ番号に制御文字か読めない文字が含まれています"),
          QStringLiteral("4 行目: カルテ番号に制御文字か読めない文字が含まれています"),
          QStringLiteral("5 行目: カルテ番号に制御文字か読めない文字が含まれています")},
         {QStringLiteral("1001")},
         5},
        {"blank and full-width blank chart numbers",
         receiptLine("   ") + receiptLine(cp932(QStringLiteral("　　"))) + receiptLine("") + good,
         {QStringLiteral("2 行目: カルテ番号がありません"), QStringLiteral("3 行目: カルテ番号がありません"),
          QStringLiteral("4 行目: カルテ番号がありません")},
         {QStringLiteral("1001")},
         4},
        {"values longer than their columns",
         receiptLine("1234567890123456789012345") + receiptLine(cp932(fullWidth27)) +
             receiptLine("1002", cp932(QString(101, QChar(0x540D)))) +
             receiptLine("1003", "N", cp932(QString(101, QChar(0x30A2)))) + good +
             receiptLine(cp932(QString(20, QChar(0xFF12)))),
         {QStringLiteral("2 行目: カルテ番号が20文字を超えています"),
          QStringLiteral("3 行目: カルテ番号が20文字を超えています"),
          QStringLiteral("4 行目: 氏名が100文字を超えています"),
          QStringLiteral("5 行目: カナ氏名が100文字を超えています")},
         {QStringLiteral("1001"), QString(20, QChar(0xFF12))},
         6},
        {"a line longer than the cap",
         receiptLine("1002", QByteArray(70000, 'A')) + "SY,2500015,,,,,01\r\n" + good,
         {QStringLiteral("2 行目: 1 行が長すぎます (65536 バイトを超えています)")},
         {QStringLiteral("1001")},
         1},
    };
    for (const BadReceiptFile& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(test::removeAllPatients(clinic().patients));
        const PatientImportResult result = import(writeReceiptFile("bad.UKE", c.bytes));
        ASSERT_TRUE(result.complete()) << patientImportMessage(result).toStdString();
        EXPECT_EQ(result.problems.described(), c.problems);
        EXPECT_EQ(storedNumbers(), c.stored);
        EXPECT_EQ(result.receipts, c.receipts);
        // Each receipt ends in exactly one of the four outcomes, so the counts add back to the
        // receipts read.
        EXPECT_EQ(result.receipts, result.stored + result.replaced + result.skipped + result.refused);
        EXPECT_EQ(result.stored, c.stored.size());
        // The message ends with the described problems in file order.
        EXPECT_TRUE(patientImportMessage(result).endsWith(c.problems.join(u'\n')));
    }
}

TEST_F(PatientImport, ManyProblemsAreCountedAndTheFirstFewDescribed) {
    QByteArray bytes;
    for (int i = 0; i < 25; ++i)
        bytes += receiptLine("");
    const PatientImportResult result = import(writeReceiptFile("blank-numbers.UKE", bytes));
    EXPECT_EQ(result.skipped, 25);
    EXPECT_EQ(result.problems.count(), 25);
    EXPECT_EQ(result.problems.described().size(), LineProblems::describedLimit);
    EXPECT_TRUE(
        patientImportMessage(result).endsWith(QStringLiteral("21 行目: カルテ番号がありません\nほか 5 件")));
}
