// The receipt import of several workstations on one clinic database
// through the private Firebird server of the tests.

#include "DbTestSupport.h"
#include "PatientTestSupport.h"
#include "ReceiptTestSupport.h"
#include "db/ClinicStores.h"
#include "db/MasterStore.h"
#include "db/SharedAccess.h"
#include "receipts/ReceiptImport.h"
#include "support/StoreRows.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

using namespace tesmarin;
using namespace tesmarin::test;

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

const char* const mainDiseases[] = {"2500015", "8840107", "8844446"};

// A month's receipt file (claim July 2024, treatment June 2024) in which
// every receipt is a target: one lifestyle disease as the main disease,
// another one beside it, a management line. The receipts come in
// chart-number order or the reverse.
QString writeMonthFile(const QString& path, int receipts, bool reversed) {
    QStringList lines = {s("IR,1,13,1,1234567,,さくら内科,202407,00,03-0000-0000")};
    for (int n = 0; n < receipts; ++n) {
        const int i = reversed ? receipts - 1 - n : n;
        const QString chartNo = QStringLiteral("%1").arg(200000 + i, 8, 10, QLatin1Char('0'));
        lines.append(reLine(s("1112"), s("202406"), QStringLiteral("受診者　%1").arg(i), chartNo,
                            QStringLiteral("19%1%2%3")
                                .arg(30 + i % 60)
                                .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                .arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                            1 + i % 2));
        lines.append(QStringLiteral("HO,06130012,1,2,1,%1,,,").arg(500 + i % 900));
        lines.append(QStringLiteral("SY,%1,20180401,1,,,01,").arg(QLatin1String(mainDiseases[i % 3])));
        lines.append(QStringLiteral("SY,%1,20180401,1,,,,").arg(QLatin1String(mainDiseases[(i + 1) % 3])));
        lines.append(QStringLiteral("SI,13,1,113000010,,%1,1,").arg(100 + i % 200));
    }
    lines.append(QStringLiteral("GO,%1,12345678,99").arg(receipts));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(cp932(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    return path;
}

struct ImportRun : WorkstationRun {
    int receipts = -1;
    int targets = -1;
};

// Runs "tesmarin-admin import-receipts" of each workstation at the same
// time and waits for every one.
QList<ImportRun> importTogether(const QList<QPair<QString, QString>>& homeAndFile) {
    static const QRegularExpression read(s("読込レセプト: (\\d+) 件"));
    static const QRegularExpression stored(s("登録した対象レセプト: (\\d+) 件"));
    QList<ImportRun> runs;
    for (const WorkstationRun& finished :
         runTogether(QStringLiteral(TESMARIN_ADMIN_EXE), QStringLiteral("import-receipts"), homeAndFile)) {
        ImportRun run;
        static_cast<WorkstationRun&>(run) = finished;
        if (const QRegularExpressionMatch match = read.match(run.output); match.hasMatch())
            run.receipts = match.captured(1).toInt();
        if (const QRegularExpressionMatch match = stored.match(run.output); match.hasMatch())
            run.targets = match.captured(1).toInt();
        runs.append(run);
    }
    return runs;
}

// The receipt import's lines in the program folder's Log/SYSTEM.log.
QStringList importLogLines(const QString& programFolder) {
    const QString log = QDir(programFolder).filePath(QStringLiteral("Log/SYSTEM.log"));
    return QFile::exists(log) ? logTextsOf(log).filter(s("レセプト取込")) : QStringList();
}

class ServerReceiptImport : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(testServerAddress().isEmpty()) << "the Firebird test server is not configured";
        const InstallationReport installed = installProgramFolder();
        ASSERT_TRUE(installed.ok()) << installed.error.toStdString();
        dataModule.openClinic();
        dataModule.openMaster();
        // The diseases of the files below, whatever the standard master holds.
        for (const auto& [code, kind] :
             {std::pair{"2500015", 1}, std::pair{"8840107", 2}, std::pair{"8844446", 3}})
            ASSERT_TRUE(dataModule.master().change(
                QStringLiteral("update or insert into \"tbl_byomei\" (\"BYOMEICD\", \"KBN\", \"SSKBN\") "
                               "values (:sData1, '1', :sData2) matching (\"BYOMEICD\", \"KBN\")"),
                {{QStringLiteral("sData1"), QLatin1String(code)}, {QStringLiteral("sData2"), kind}}))
                << dataModule.master().lastError().toStdString();
        ASSERT_TRUE(dataModule.master().change(QStringLiteral("delete from \"tbl_omit\"")));
    }

    // The stored rows of the month, one line per row, in key order; the
    // moment of the import left out. A row stored twice shows twice.
    QStringList storedRows() {
        QStringList rows;
        const std::pair<const char*, const char*> tables[] = {
            {"P", "select \"PATIENT_NO\", \"PATIENT_NM\", \"PATIENT_KN\", \"SEX\", \"BIRTHDAY\", \"LKBN\", "
                  "\"SYUBYO\" from \"PATIENT\" order by 1"},
            {"K",
             "select \"SRYNGT\", \"SNSKBN\", \"RECESBT\", \"PATIENT_NO\", \"PATIENT_NM\", \"SEX\", "
             "\"BIRTHDAY\", \"BKBN\", \"KOHI\", \"FTN\", \"TEN1\", \"TEN2\", \"TEN3\", \"TEN4\", \"TEN5\", "
             "\"TEN6\", \"TEN7\", \"TEN8\", \"TEN9\", \"TEN10\" from \"KNJINF\" order by 1, 2, 3, 4"},
            {"H", "select \"SRYNGT\", \"SNSKBN\", \"GKNS\", \"GTNS\", \"S1KNS\", \"S2KNS\", \"S3KNS\", "
                  "\"T1KNS\", \"T2KNS\", \"T3KNS\", \"SAGAKU1\", \"SAGAKU2\", \"FNAME_1\", \"FNAME_2\", "
                  "\"FNAME_3\" from \"RECEHEADER\" order by 1, 2"},
        };
        for (const auto& [table, sql] : tables) {
            QSqlQuery query = dataModule.clinic().select(QLatin1String(sql));
            while (query.next()) {
                QStringList values = {QLatin1String(table)};
                for (int i = 0; i < query.record().count(); ++i)
                    values.append(query.value(i).isNull() ? QStringLiteral("<null>")
                                                          : query.value(i).toString());
                rows.append(values.join(QLatin1Char('|')));
            }
        }
        return rows;
    }

    void clearMonth() {
        for (const char* table : {"PATIENT", "KNJINF", "RECEHEADER"})
            ASSERT_TRUE(
                dataModule.clinic().change(QStringLiteral("delete from \"%1\"").arg(QLatin1String(table))));
    }

    ServerProgramFolder folder;
    TempFolder files;
    Connections dataModule;
};

} // namespace

TEST_F(ServerReceiptImport, TwoWorkstationsImportingOneMonthAtOnceStoreEveryRowOnce) {
    const std::unique_ptr<TempFolder> second = folder.addWorkstation();
    const int receipts = 2000;
    const QString file = writeMonthFile(files.filePath(QStringLiteral("month.UKE")), receipts, false);
    const QString reversed = writeMonthFile(files.filePath(QStringLiteral("reversed.UKE")), receipts, true);

    // The rows one workstation alone stores.
    const QList<ImportRun> alone = importTogether({{folder.path(), file}});
    ASSERT_EQ(alone.first().exitCode, 0) << alone.first().output.toStdString();
    ASSERT_EQ(alone.first().targets, receipts) << alone.first().output.toStdString();
    const QStringList expected = storedRows();
    ASSERT_EQ(expected.filter(QRegularExpression(QStringLiteral("^P\\|"))).size(), receipts);
    ASSERT_EQ(expected.filter(QRegularExpression(QStringLiteral("^K\\|"))).size(), receipts);
    ASSERT_EQ(expected.filter(QRegularExpression(QStringLiteral("^H\\|"))).size(), 1);

    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        // Half the rounds race to add new rows, half to replace them; in
        // every other pair of rounds the second workstation's file lists
        // the same receipts in the reverse order.
        if (round % 2 == 0)
            clearMonth();
        const bool sameOrder = round % 4 < 2;
        const QList<ImportRun> runs =
            importTogether({{folder.path(), file}, {second->path(), sameOrder ? file : reversed}});
        for (const ImportRun& run : runs) {
            ASSERT_TRUE(run.finished) << "an import did not end";
            EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
            EXPECT_EQ(run.receipts, receipts) << run.output.toStdString();
            EXPECT_EQ(run.targets, receipts) << run.output.toStdString();
        }
        EXPECT_EQ(storedRows(), expected);
    }
    EXPECT_EQ(importLogLines(folder.path()), QStringList());
    EXPECT_EQ(importLogLines(second->path()), QStringList());
}

TEST_F(ServerReceiptImport, ARowHeldByAStuckWorkstationStopsTheImportAfterABoundedWait) {
    const QString file = writeMonthFile(files.filePath(QStringLiteral("month.UKE")), 30, false);
    SharedAccess access(dataModule);
    access.setUp();
    // Receipt 15 was stored before; another workstation changes its row
    // and stops before it commits.
    TargetReceiptRecord held;
    held.SRYNGT = s("202406");
    held.SNSKBN = s("1");
    held.RECESBT = s("1112");
    held.PATIENT_NO = s("00200014");
    held.TEN6 = 7;
    ASSERT_TRUE(test::insertTargetReceipt(access.clinic()->receipts, held));

    const std::unique_ptr<SqlConnection> other = folder.connectAnotherWorkstation();
    ASSERT_TRUE(other->database().isOpen());
    {
        Transaction stuck(*other);
        other->changeUncommitted(
            QStringLiteral("update \"KNJINF\" set \"TEN6\" = 8 where \"PATIENT_NO\" = :sData1"),
            {{QStringLiteral("sData1"), held.PATIENT_NO}});

        ReceiptImporter importer(*access.clinic(), *access.master());
        importer.setBatchSize(10);
        importer.setLockTimeout(1);
        importer.setBatchAttempts(2);
        // The month was imported before: its new rows are kept apart and
        // replace the month when the file is read; that last transaction
        // meets the held row, and the month stays as it was.
        const ReceiptImportResult result = importer.importReceiptFile(file);
        EXPECT_TRUE(result.databaseFailed);
        EXPECT_TRUE(result.monthKept);
        EXPECT_EQ(result.committedReceipts, 30);
        EXPECT_EQ(result.targets, 0);
        EXPECT_FALSE(result.headerWritten);
        const QString message = receiptImportMessage(result);
        EXPECT_TRUE(message.contains(s("診療月 202406 のレセプトと集計は、取込前のまま残しています。")))
            << message.toStdString();
        EXPECT_TRUE(message.contains(s("ほかの端末が同じデータを更新中です"))) << message.toStdString();
        const QStringList logged = importLogLines(folder.path());
        ASSERT_EQ(logged.size(), 1) << logged.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(logged.first().contains(s("レセプト取込中断 ") + file)) << logged.first().toStdString();
        // The stuck workstation gives up its change.
    }
    EXPECT_EQ(storedRows().filter(QRegularExpression(QStringLiteral("^K\\|"))).size(), 1);
    EXPECT_EQ(storedRows().filter(QRegularExpression(QStringLiteral("^H\\|"))).size(), 0);

    // Once the row is free the import stores the month like any other.
    ReceiptImporter importer(*access.clinic(), *access.master());
    const ReceiptImportResult again = importer.importReceiptFile(file);
    EXPECT_TRUE(again.complete()) << again.databaseError.toStdString();
    EXPECT_TRUE(again.headerWritten) << again.headerProblem.toStdString();
    EXPECT_EQ(again.targets, 30);
    EXPECT_EQ(again.refused, 0);
    TargetReceiptRecord stored = held;
    ASSERT_TRUE(test::findTargetReceipt(access.clinic()->receipts, stored));
    EXPECT_EQ(stored.TEN6, 514); // the total of its HO record
    EXPECT_EQ(storedRows().filter(QRegularExpression(QStringLiteral("^K\\|"))).size(), 30);
}

// The server goes away in the middle of an import: the import stops, keeps
// the receipts committed before, and names the cause in Japanese.
TEST_F(ServerReceiptImport, ALostConnectionStopsTheImportAndNamesTheCause) {
    const QString file = writeMonthFile(files.filePath(s("lost.UKE")), 12, false);
    ClinicStores clinic(dataModule);
    MasterStore master(dataModule);
    ReceiptImporter importer(clinic, master);
    importer.setBatchSize(3);
    importer.setProgress([](int receipts) {
        if (receipts == 8)
            restartTestServer();
    });
    const ReceiptImportResult result = importer.importReceiptFile(file);
    EXPECT_TRUE(result.databaseFailed);
    EXPECT_FALSE(result.headerWritten);
    EXPECT_EQ(result.committedReceipts, 6);
    const QString message = receiptImportMessage(result);
    EXPECT_TRUE(message.contains(s("データベースとの接続が切れました"))) << message.toStdString();
    EXPECT_FALSE(message.contains(s("Error reading data"))) << message.toStdString();
}

// The same through "tesmarin-admin import-receipts": the server restarts
// while the command runs; it exits 1 and its last line says "中断" and how
// far the import got. The file is large enough that the import is still
// running when the restart takes effect, on a quiet machine too (a file of
// 60,000 receipts was once imported whole before the restart took effect).
TEST_F(ServerReceiptImport, TheCommandStopsOnALostConnectionWithItsLastLine) {
    const QString file = writeMonthFile(files.filePath(s("lost-command.UKE")), 200000, false);
    dataModule.closeClinic();
    dataModule.closeMaster();
    QProcess process;
    process.start(QStringLiteral(TESMARIN_ADMIN_EXE),
                  {s("import-receipts"), file, s("--home"), folder.path()});
    ASSERT_TRUE(process.waitForStarted());
    // The first progress line comes after 1,000 receipts.
    QByteArray errors;
    while (!errors.contains("処理中") && process.state() == QProcess::Running) {
        process.waitForReadyRead(1000);
        errors += process.readAllStandardError();
    }
    restartTestServer();
    ASSERT_TRUE(process.waitForFinished(300000));
    errors += process.readAllStandardError();
    const QString err = QString::fromUtf8(errors);
    EXPECT_EQ(process.exitCode(), 1) << err.toStdString();
    EXPECT_TRUE(err.contains(s("データベースとの接続が切れました"))) << err.toStdString();
    const QString last = err.trimmed().split(u'\n').last();
    EXPECT_TRUE(last.startsWith(s("中断: ")) && last.contains(s("まで登録しました"))) << err.toStdString();
}
