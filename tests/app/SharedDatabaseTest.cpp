// The embedded databases shared by the running program, tesmarin-admin and
// this test process, with the real programs started as separate processes.

#include "DbTestSupport.h"
#include "ProgramProcesses.h"
#include "core/Settings.h"
#include "db/ClinicStores.h"
#include "db/Connections.h"
#include "db/EmbeddedEngine.h"
#include "db/FirebirdDatabase.h"
#include "db/MasterStore.h"
#include "support/StoreRows.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace tesmarin {
namespace {

using test::countSystemLogLines;
using test::waitUntil;

const QString kStarted = QStringLiteral("Log設定開始");

void stop(QProcess& process) {
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
}

QStringList chartNumbers(ClinicStores& clinic) {
    PatientRecords patients;
    test::listAllPatients(clinic.patients, QStringLiteral("1"), patients);
    QStringList numbers;
    for (const PatientRecord& patient : std::as_const(patients))
        numbers.append(patient.PATIENT_NO.trimmed());
    numbers.sort();
    return numbers;
}

int modifierRows(MasterStore& master) {
    QSqlQuery query =
        master.connection().select(QStringLiteral("select count(*) from \"tbl_byomei\" where \"KBN\"='2'"));
    return query.next() ? query.value(0).toInt() : -1;
}

TEST(SharedDatabase, AdminCommandsRunWhileTheProgramAndAnotherConnectionUseTheDatabases) {
    ASSERT_EQ(useSharedEmbeddedEngine(), QString());
    test::TempFolder home;
    const test::ProgramRun init =
        test::runAdmin({QStringLiteral("init"), QStringLiteral("--home"), home.path()});
    ASSERT_EQ(init.exitCode, 0) << init.err.toStdString();
    const QStringList homeOption{QStringLiteral("--home"), home.path()};

    QProcess program;
    const auto cleanup = qScopeGuard([&] { stop(program); });
    test::startProgram(program, home.path());
    ASSERT_TRUE(program.waitForStarted());
    ASSERT_TRUE(waitUntil([&] { return countSystemLogLines(home.path(), kStarted) == 1; }))
        << "the program never showed its menu";

    // This process keeps both databases open through the program's own
    // connection classes for the whole test, as the program does once a
    // screen has been opened, and commits a patient.
    test::ScopedProgramFolder scope(home.path());
    Connections dataModule;
    ClinicStores clinic(dataModule);
    MasterStore master(dataModule);
    PatientRecord patient;
    patient.PATIENT_NO = QStringLiteral("900001");
    patient.PATIENT_NM = QStringLiteral("髙橋　一郎");
    patient.BIRTHDAY = QStringLiteral("19600101");
    ASSERT_TRUE(clinic.patients.insert(patient)) << clinic.connection().lastError().toStdString();
    const int modifiersBefore = modifierRows(master);

    // 1. A back-up: the copy opens and holds the committed row.
    const test::ProgramRun backup = test::runAdmin(QStringList{QStringLiteral("backup")} + homeOption);
    ASSERT_EQ(backup.exitCode, 0) << backup.err.toStdString();
    const QDir backups(home.filePath(QStringLiteral("BKData")));
    const QStringList copies = backups.entryList({QStringLiteral("*.FDB")}, QDir::Files);
    ASSERT_EQ(copies.size(), 1) << backup.out.toStdString();
    // Read from a copy: the engine writes to the header of a file it opens,
    // and the back-up must still match its checksum when it is restored below.
    const test::TempFolder elsewhere;
    const QString lookedAt = elsewhere.filePath(QStringLiteral("looked-at.FDB"));
    ASSERT_TRUE(QFile::copy(backups.filePath(copies.first()), lookedAt));
    EXPECT_EQ(test::chartNumbersIn(lookedAt), QStringList{QStringLiteral("900001")});

    // 2. A patient import: the rows are there, seen through the connection
    // that was open before the import.
    const test::ProgramRun import =
        test::runAdmin(QStringList{QStringLiteral("import-patients"),
                                   QStringLiteral(TESMARIN_FIXTURES_DIR "/uke/sample_202406_shaho.UKE")} +
                       homeOption);
    ASSERT_EQ(import.exitCode, 0) << import.err.toStdString();
    EXPECT_EQ(chartNumbers(clinic), (QStringList{QStringLiteral("0000000077"), QStringLiteral("0000012345"),
                                                 QStringLiteral("900001"), QStringLiteral("A-003")}));

    // 3. A master load over the default master.
    const test::ProgramRun load =
        test::runAdmin(QStringList{QStringLiteral("load-master"), QStringLiteral("modifiers"),
                                   QStringLiteral(TESMARIN_FIXTURES_DIR "/master/modifiers.csv")} +
                       homeOption);
    ASSERT_EQ(load.exitCode, 0) << load.err.toStdString();
    EXPECT_GT(modifierRows(master), modifiersBefore);
    EXPECT_EQ(master.diseaseName(QStringLiteral("8048")), QStringLiteral("の急性増悪"));

    // 4. The restore program still refuses while the program runs, and
    // changes nothing.
    QProcess restore;
    restore.setProcessChannelMode(QProcess::MergedChannels);
    restore.start(QStringLiteral(TESMARIN_RESTORE_EXE),
                  QStringList{backups.filePath(copies.first()), QString(), QStringLiteral("--terminal"),
                              QStringLiteral("--wait"), QStringLiteral("1")} +
                      homeOption);
    ASSERT_TRUE(restore.waitForFinished(60000));
    const QString restoreOutput = QString::fromUtf8(restore.readAll());
    EXPECT_EQ(restore.exitCode(), 1) << restoreOutput.toStdString();
    EXPECT_TRUE(restoreOutput.contains(QStringLiteral("プログラムが終了しませんでした")))
        << restoreOutput.toStdString();
    EXPECT_EQ(chartNumbers(clinic).size(), 4);

    // 5. The program ends normally on SIGTERM.
    EXPECT_EQ(program.state(), QProcess::Running);
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(10000)) << "the program kept running after SIGTERM";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);

    // 6. With the program ended, the restore still refuses while this
    // process holds the database open.
    restore.start(QStringLiteral(TESMARIN_RESTORE_EXE),
                  QStringList{backups.filePath(copies.first()), QString(), QStringLiteral("--terminal"),
                              QStringLiteral("--wait"), QStringLiteral("1")} +
                      homeOption);
    ASSERT_TRUE(restore.waitForFinished(60000));
    const QString inUse = QString::fromUtf8(restore.readAll());
    EXPECT_EQ(restore.exitCode(), 1) << inUse.toStdString();
    EXPECT_TRUE(inUse.contains(QStringLiteral("データベースが使用中です"))) << inUse.toStdString();
    EXPECT_EQ(chartNumbers(clinic).size(), 4);
}

// The engine's configuration is our own file in a folder only this user can
// enter; the system's file is included after the server mode, so the
// system's other settings still apply.
TEST(SharedDatabase, TheEngineRunsInItsSharedModeFromOurOwnConfiguration) {
    ASSERT_EQ(useSharedEmbeddedEngine(), QString());
    const QString root = sharedEmbeddedEngineRoot();
    ASSERT_FALSE(root.isEmpty());
    EXPECT_EQ(qEnvironmentVariable("FIREBIRD"), root);
    QFile conf(QDir(root).filePath(QStringLiteral("firebird.conf")));
    ASSERT_TRUE(conf.open(QIODevice::ReadOnly));
    const QByteArray text = conf.readAll();
    EXPECT_TRUE(text.startsWith("#")) << text.constData();
    const qsizetype mode = text.indexOf("\nServerMode = SuperClassic\n");
    EXPECT_GT(mode, 0) << text.constData();
    const QString systemConf =
        QFileInfo(QDir(QFileInfo(QDir(root).filePath(QStringLiteral("plugins"))).symLinkTarget())
                      .filePath(QStringLiteral("../firebird.conf")))
            .canonicalFilePath();
    if (!systemConf.isEmpty()) {
        EXPECT_GT(text.indexOf("\ninclude " + QFile::encodeName(systemConf) + "\n"), mode)
            << text.constData();
    }
    // Only this user may enter the folder that holds it.
    const QFileInfo base(QFileInfo(root).absolutePath());
    EXPECT_EQ(base.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                    QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions());
}

} // namespace
} // namespace tesmarin
