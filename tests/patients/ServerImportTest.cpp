// The receipt-file patient import of several workstations on one clinic
// database through the private Firebird server of the tests.

#include "DbTestSupport.h"
#include "PatientTestSupport.h"
#include "core/TextHelpers.h"
#include "db/ClinicStores.h"
#include "db/MasterStore.h"
#include "db/SharedAccess.h"
#include "patients/PatientImport.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QStringEncoder>
#include <gtest/gtest.h>

using namespace tesmarin;
using namespace tesmarin::test;

namespace {

struct ExpectedPatient {
    QString name;
    QString kana;
    int sex = 0;
    QString birthday;
};

// The patients of a month's receipt file, by chart number.
QMap<QString, ExpectedPatient> monthPatients(int count) {
    QMap<QString, ExpectedPatient> patients;
    for (int i = 0; i < count; ++i) {
        // Chart numbers are 100000 + i padded to eight digits; for example, i = 7 gives
        // "00100007", the chart number the second test holds.
        const QString number = QStringLiteral("%1").arg(100000 + i, 8, 10, QLatin1Char('0'));
        // Sex alternates 1, 2. The birthday year is 1930 to 1989, and the day stays within 1 to
        // 28. For example, i = 7 gives "19370808", so every birthday is a valid date.
        patients.insert(number, {QStringLiteral("受診者　%1").arg(i),
                                 QStringLiteral("ジュシンシャ %1").arg(i), 1 + i % 2,
                                 QStringLiteral("19%1%2%3")
                                     .arg(30 + i % 60)
                                     .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                     .arg(1 + i % 28, 2, 10, QLatin1Char('0'))});
    }
    return patients;
}

// A receipt file (CP932, CR LF): its IR record, then one RE record per patient, in
// chart-number order or the reverse.
QString writeReceiptFile(const QString& path, const QMap<QString, ExpectedPatient>& patients, bool reversed) {
    // QMap keys come back in ascending order, and the zero padding makes that numeric order;
    // reversing them gives descending order.
    QStringList numbers = patients.keys();
    if (reversed)
        std::reverse(numbers.begin(), numbers.end());
    QString text = QStringLiteral("IR,1,13,1,1,,X,202407,00\r\n");
    for (const QString& number : numbers) {
        const ExpectedPatient& patient = patients.value(number);
        // Forty empty fields. Only the indexes set below carry data, so the joined record has 39
        // commas whatever the patient.
        QStringList fields(40);
        fields[0] = QStringLiteral("RE");
        fields[1] = QStringLiteral("1");
        fields[2] = QStringLiteral("1112");
        fields[3] = QStringLiteral("202406");
        fields[4] = patient.name;
        fields[5] = QString::number(patient.sex);
        fields[6] = patient.birthday;
        fields[13] = number;
        fields[36] = patient.kana;
        text += fields.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }
    QStringEncoder cp932("CP932");
    QFile file(path);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros compile only in functions returning
    // void.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(cp932.encode(text)));
    // The path is returned so a caller can write the file and keep its name in one statement.
    return path;
}

// The counts stay -1 when the summary line is missing from the output, so a test checking them
// fails instead of passing on zeros.
struct ImportRun : WorkstationRun {
    int receipts = -1;
    int stored = -1;
    int replaced = -1;
    int refused = -1;
};

// Runs "tesmarin-admin import-patients" of each workstation at the same
// time and waits for every one.
QList<ImportRun> importTogether(const QList<QPair<QString, QString>>& homeAndFile) {
    // Captures, in order, the receipt total, stored, replaced and refused counts; the skipped
    // count is matched but not captured.
    static const QRegularExpression counts(QStringLiteral(
        "レセプト (\\d+) 件 \\(登録 (\\d+) 件, 置換 (\\d+) 件, 読み飛ばし \\d+ 件, 登録できず (\\d+) 件\\)"));
    QList<ImportRun> runs;
    for (const WorkstationRun& finished :
         runTogether(QStringLiteral(TESMARIN_ADMIN_EXE), QStringLiteral("import-patients"), homeAndFile)) {
        ImportRun run;
        // Copies the finished run's fields into the base part before the parsed counts are added.
        static_cast<WorkstationRun&>(run) = finished;
        const QRegularExpressionMatch match = counts.match(run.output);
        if (match.hasMatch()) {
            run.receipts = match.captured(1).toInt();
            run.stored = match.captured(2).toInt();
            run.replaced = match.captured(3).toInt();
            run.refused = match.captured(4).toInt();
        }
        runs.append(run);
    }
    return runs;
}

// Refusals are the SYSTEM.log lines of a program folder that mention the patient data set; a
// missing log reads as no refusals.
QStringList refusalLines(const QString& programFolder) {
    const QString log = QDir(programFolder).filePath(QStringLiteral("Log/SYSTEM.log"));
    return QFile::exists(log) ? logTextsOf(log).filter(QStringLiteral("患者基本データセット"))
                              : QStringList();
}

// Each test needs the configured Firebird server and a freshly installed program folder, and stops
// before its body when either is missing.
class ServerImport : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(testServerAddress().isEmpty()) << "the Firebird test server is not configured";
        const InstallationReport installed = installProgramFolder();
        ASSERT_TRUE(installed.ok()) << installed.error.toStdString();
    }

    // Every patient row of the clinic database, read afresh.
    QMap<QString, ExpectedPatient> storedPatients() {
        QMap<QString, ExpectedPatient> rows;
        // Reads through the test's own connection, so it sees only what the import runs have
        // committed.
        QSqlQuery query = dataModule.clinic().select(QStringLiteral(
            "select \"PATIENT_NO\", \"PATIENT_NM\", \"PATIENT_KN\", \"SEX\", \"BIRTHDAY\" from \"PATIENT\""));
        while (query.next()) {
            // A chart number seen twice means two racing imports both inserted the same patient.
            EXPECT_FALSE(rows.contains(query.value(0).toString()))
                << "twice: " << query.value(0).toString().toStdString();
            rows.insert(query.value(0).toString(), {query.value(1).toString(), query.value(2).toString(),
                                                    query.value(3).toInt(), query.value(4).toString()});
        }
        return rows;
    }

    // Compares the key lists first, so missing or extra patients are reported. A missing row then
    // reads as a default entry with sex 0, so its field checks also fail.
    static void expectSame(const QMap<QString, ExpectedPatient>& stored,
                           const QMap<QString, ExpectedPatient>& expected) {
        EXPECT_EQ(stored.keys(), expected.keys());
        for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
            const ExpectedPatient row = stored.value(it.key());
            EXPECT_EQ(row.name, it->name) << it.key().toStdString();
            EXPECT_EQ(row.kana, it->kana) << it.key().toStdString();
            EXPECT_EQ(row.sex, it->sex) << it.key().toStdString();
            EXPECT_EQ(row.birthday, it->birthday) << it.key().toStdString();
        }
    }

    // The first workstation's program folder; the test adds more workstations to it.
    ServerProgramFolder folder;
    // Holds the receipt files written by the tests.
    TempFolder files;
    Connections dataModule;
};

} // namespace

TEST_F(ServerImport, TwoWorkstationsImportingOneFileAtOnceStoreEveryPatientOnce) {
    // The second workstation stays alive until the test ends, through this unique_ptr.
    const std::unique_ptr<TempFolder> second = folder.addWorkstation();
    const QMap<QString, ExpectedPatient> patients = monthPatients(2000);
    const QString file = writeReceiptFile(files.filePath(QStringLiteral("month.UKE")), patients, false);
    const QString reversed = writeReceiptFile(files.filePath(QStringLiteral("reversed.UKE")), patients, true);
    dataModule.openClinic();

    // Rounds run in a cycle of four: 0 inserts in the same order, 1 replaces in the same order, 2
    // inserts in reverse, 3 replaces in reverse. Each of the four combinations therefore runs five
    // times.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        // Half the rounds race to add new patients, half to replace them;
        // in every other pair of rounds the second workstation's file lists
        // the same patients in the reverse order.
        if (round % 2 == 0) {
            // Emptying the table makes both runs race to insert every patient. In odd rounds the
            // previous round's rows remain, so both runs replace them.
            ASSERT_TRUE(dataModule.clinic().change(QStringLiteral("delete from \"PATIENT\"")));
        }
        const bool sameOrder = round % 4 < 2;
        const QList<ImportRun> runs =
            importTogether({{folder.path(), file}, {second->path(), sameOrder ? file : reversed}});
        for (const ImportRun& run : runs) {
            ASSERT_TRUE(run.finished) << "an import did not end";
            EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
            EXPECT_EQ(run.receipts, 2000) << run.output.toStdString();
            // Either run may find a row new or already stored by the other, so only the sum is
            // fixed; it must cover each receipt once.
            EXPECT_EQ(run.stored + run.replaced, 2000) << run.output.toStdString();
            EXPECT_EQ(run.refused, 0) << run.output.toStdString();
        }
        expectSame(storedPatients(), patients);
    }
    // Checked once after all twenty rounds, since the logs accumulate across them.
    EXPECT_EQ(refusalLines(folder.path()), QStringList());
    EXPECT_EQ(refusalLines(second->path()), QStringList());
}

TEST_F(ServerImport, ARowHeldByAStuckWorkstationIsRefusedAfterABoundedWaitAndTheRestIsStored) {
    // Thirty patients at a batch size of 10 make three batches. The held chart number is the
    // eighth record, so it falls in the first batch.
    const QMap<QString, ExpectedPatient> patients = monthPatients(30);
    const QString file = writeReceiptFile(files.filePath(QStringLiteral("month.UKE")), patients, false);
    // This is i = 7 in monthPatients. It is the eighth RE record and, after the IR line, the
    // file's ninth line, which the log check expects.
    const QString held = QStringLiteral("00100007");
    SharedAccess access(dataModule);
    access.setUp();
    // The row exists before the other workstation updates it, so that workstation can hold a lock
    // on it.
    ASSERT_TRUE(dataModule.clinic().change(
        QStringLiteral(
            "insert into \"PATIENT\" (\"PATIENT_NO\", \"PATIENT_NM\", \"PATIENT_KN\", \"SEX\", "
            "\"BIRTHDAY\", \"POST_CD\", \"ADDRESS\", \"TEL1\", \"TEL2\", \"RDATE\", \"RTIME\") "
            "values (:sData1, '以前の名前', '', 1, '19500101', '', '', '', '', '20240101', '090000')"),
        {{QStringLiteral("sData1"), held}}));

    // Another workstation changes the row and stops before it commits.
    const std::unique_ptr<SqlConnection> other = folder.connectAnotherWorkstation();
    ASSERT_TRUE(other->database().isOpen());
    {
        // The update stays uncommitted for as long as this scope lasts, so the import below runs
        // while the row is held.
        Transaction stuck(*other);
        other->changeUncommitted(
            QStringLiteral("update \"PATIENT\" set \"PATIENT_NM\" = '編集中' where \"PATIENT_NO\" = :sData1"),
            {{QStringLiteral("sData1"), held}});

        PatientImporter importer(*access.clinic(), *access.master());
        importer.setBatchSize(10);
        // A one-unit lock timeout and two batch attempts keep the wait on the held row bounded, so
        // the import finishes inside the scope.
        importer.setLockTimeout(1);
        importer.setBatchAttempts(2);
        const PatientImportResult result = importer.importPatientFile(file);
        EXPECT_TRUE(result.complete()) << result.databaseError.toStdString();
        EXPECT_EQ(result.refused, 1);
        // The held row was the only one present, so the other 29 are new inserts.
        EXPECT_EQ(result.stored, 29);
        EXPECT_EQ(result.refusedReason,
                  QStringLiteral("ほかの端末が同じデータを更新中です。しばらくしてからやり直してください"));
        EXPECT_TRUE(
            patientImportMessage(result).contains(QStringLiteral("カルテ番号 00100007 を登録できません")))
            << patientImportMessage(result).toStdString();
        // The refusal is logged in the first workstation's program folder, once, naming the file
        // line of the held record.
        const QStringList logged = refusalLines(folder.path());
        ASSERT_EQ(logged.size(), 1) << logged.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(logged.first().contains(QStringLiteral(" 9 行目: "))) << logged.first().toStdString();
        // The stuck workstation gives up its change.
    }

    QMap<QString, ExpectedPatient> expected = patients;
    // The held row keeps its committed values, empty kana included; the uncommitted name never
    // became visible.
    expected[held] = {QStringLiteral("以前の名前"), QString(), 1, QStringLiteral("19500101")};
    expectSame(storedPatients(), expected);

    // Once the row is free the import stores it like the others.
    PatientImporter importer(*access.clinic(), *access.master());
    const PatientImportResult again = importer.importPatientFile(file);
    EXPECT_EQ(again.refused, 0);
    // All thirty rows exist by now, so each is replaced, and the held row takes the file's values.
    EXPECT_EQ(again.replaced, 30);
    expectSame(storedPatients(), patients);
}
