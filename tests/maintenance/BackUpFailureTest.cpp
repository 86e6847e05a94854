// Back-ups that fail - a full disk, a killed copy, two at once - and the
// restore started as the program starts it: what they leave must never stop
// the next back-up or be offered for a restore.

#include "MaintenanceTestSupport.h"
#include "SmallFileSystem.h"
#include "core/AppSettings.h"
#include "core/Clock.h"
#include "core/ProcessSafety.h"
#include "core/ProgramFolder.h"
#include "db/ClinicStores.h"
#include "db/Connections.h"
#include "db/SharedAccess.h"
#include "maintenance/BackUp.h"
#include "maintenance/DatabaseFile.h"
#include "platform/ShellOpen.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

using namespace tesmarin;
using namespace tesmarin::test;

namespace {

// Adds rows to the clinic database until its file is some megabytes large,
// so that a copy of it takes a noticeable moment.
void growClinicDatabase(int rows) {
    Connections dataModule;
    dataModule.openClinic();
    // Rows from two counters (a recursive query goes at most 1024 deep).
    ASSERT_TRUE(dataModule.clinic().change(
        QStringLiteral("insert into \"PATIENT\" (\"PATIENT_NO\", \"PATIENT_NM\", \"PATIENT_KN\", \"SEX\", "
                       "\"BIRTHDAY\", \"POST_CD\", \"ADDRESS\", \"TEL1\", \"TEL2\", \"RDATE\", \"RTIME\", "
                       "\"LKBN\", \"SYUBYO\") "
                       "with recursive a (i) as (select 0 from RDB$DATABASE union all "
                       "select i + 1 from a where i < %1), "
                       "b (j) as (select 0 from RDB$DATABASE union all select j + 1 from b where j < 99) "
                       "select 'G' || (a.i * 100 + b.j), rpad('', 90, '髙'), '', 1, '19600101', '', "
                       "rpad('', 190, '﨑'), '', '', '', '', 0, 0 from a cross join b")
            .arg(rows / 100 - 1)))
        << dataModule.clinic().lastError().toStdString();
}

int backupState() {
    return databaseBackupState(clinicDatabaseFile().localPath);
}

QStringList partialFiles(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden);
}

QStringList candidateNames(const QString& folder) {
    QStringList names;
    for (const FileTimes& entry : restoreCandidates(folder, true, false))
        names.append(entry.Name);
    return names;
}

// Name and content hash of every file of a folder (recursively).
QMap<QString, QByteArray> folderContents(const QString& folder) {
    QMap<QString, QByteArray> contents;
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        contents.insert(QDir(folder).relativeFilePath(path),
                        QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256));
    }
    return contents;
}

} // namespace

TEST(BackUpOnAFullDisk, FailsKeepsTheOlderBackUpsEndsTheBackupModeAndTheNextOneWorks) {
    BackupFolder folder;
    const qint64 databaseSize = QFileInfo(folder.clinicPath()).size();
    SmallFileSystem disk(databaseSize * 4 + 1024 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    settings::writeText(settings::param::backupFolder, disk.path());
    addPatients({QStringLiteral("A")});
    {
        FixedClock clock(QDateTime(QDate(2024, 6, 1), QTime(9, 0, 0)));
        ASSERT_TRUE(runBackup(QStringLiteral("[テスト]"), kUserBackup).ok);
    }
    const QMap<QString, QByteArray> older = folderContents(disk.path());
    ASSERT_TRUE(older.contains(QStringLiteral("USR2024-06-01090000.FDB")));
    disk.fill();

    {
        FixedClock clock(QDateTime(QDate(2024, 6, 2), QTime(9, 0, 0)));
        const BackupReport report = runBackup(QStringLiteral("[テスト]"), kUserBackup);
        EXPECT_FALSE(report.ok);
        EXPECT_FALSE(report.databaseCopied);
        EXPECT_FALSE(report.databaseError.isEmpty());
    }
    // The same from the command: exit 1 and the reason.
    QProcess command;
    command.start(QStringLiteral(TESMARIN_ADMIN_EXE),
                  {QStringLiteral("backup"), QStringLiteral("--home"), folder.path()});
    const AdminProcessRun run = finishAdminProcess(command);
    EXPECT_EQ(run.exitCode, 1) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("バックアップに失敗しました: ")))
        << run.output.toStdString();

    // The database is back in normal mode, nothing partial is left, the
    // older back-ups are as they were and the only ones offered.
    EXPECT_EQ(backupState(), 0);
    QMap<QString, QByteArray> now = folderContents(disk.path());
    now.remove(QStringLiteral(".filler"));
    QMap<QString, QByteArray> expected = older;
    expected.remove(QStringLiteral(".filler"));
    EXPECT_EQ(now.keys(), expected.keys());
    EXPECT_TRUE(now == expected);
    EXPECT_EQ(candidateNames(disk.path()), QStringList{QStringLiteral("USR2024-06-01090000.FDB")});
    const QStringList log = logTexts(folder.filePath(QStringLiteral("Log/Backup.log")));
    ASSERT_FALSE(log.isEmpty());
    EXPECT_TRUE(log.join(QLatin1Char('\n')).contains(QStringLiteral("のバックアップ失敗: ")));

    disk.freeSpace();
    addPatients({QStringLiteral("B")});
    FixedClock clock(QDateTime(QDate(2024, 6, 3), QTime(9, 0, 0)));
    const BackupReport next = runBackup(QStringLiteral("[テスト]"), kUserBackup);
    ASSERT_TRUE(next.ok) << next.databaseError.toStdString();
    EXPECT_EQ(backupState(), 0);
    EXPECT_EQ(chartNumbersIn(disk.filePath(QStringLiteral("USR2024-06-03090000.FDB"))),
              (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
}

TEST(KilledBackUp, TheNextBackUpEndsTheLeftBackupModeAndNoPartialFileIsOffered) {
    BackupFolder folder;
    growClinicDatabase(30000);
    const QString backups = folder.filePath(QStringLiteral("BKData"));
    ASSERT_TRUE(QDir().mkpath(backups));

    // Killed while it copies: the back-up's unfinished file is there and the
    // database is in backup mode. The copy is short, so it may take a few
    // tries to kill it inside the copy rather than after.
    bool killedInCopy = false;
    for (int attempt = 0; attempt < 8 && !killedInCopy; ++attempt) {
        QProcess command;
        command.start(QStringLiteral(TESMARIN_ADMIN_EXE),
                      {QStringLiteral("backup"), QStringLiteral("--home"), folder.path()});
        ASSERT_TRUE(command.waitForStarted());
        QDeadlineTimer deadline(60000);
        while (partialFiles(backups).isEmpty() && command.state() == QProcess::Running &&
               !deadline.hasExpired())
            QThread::usleep(200);
        command.kill();
        command.waitForFinished();
        killedInCopy = !partialFiles(backups).isEmpty() && backupState() == 1;
        if (!killedInCopy) {
            // Too late: put things as they were for the next try.
            runBackup(QStringLiteral("[テスト]"), kUserBackup);
            for (const QString& name : QDir(backups).entryList(QDir::Files))
                QFile::remove(QDir(backups).filePath(name));
        }
    }
    ASSERT_TRUE(killedInCopy) << "no back-up could be killed during its copy";
    EXPECT_EQ(backupState(), 1);
    const QStringList left = partialFiles(backups);
    ASSERT_EQ(left.size(), 1);
    // The unfinished file is never offered for a restore.
    EXPECT_FALSE(candidateNames(backups).join(QLatin1Char(' ')).contains(QStringLiteral(".part")));
    EXPECT_TRUE(candidateNames(backups).isEmpty());

    // The next back-up ends the mode the dead one left, says so, and works.
    addPatients({QStringLiteral("Z")});
    const BackupReport next = runBackup(QStringLiteral("[テスト]"), kUserBackup);
    ASSERT_TRUE(next.ok) << next.databaseError.toStdString();
    EXPECT_EQ(backupState(), 0);
    EXPECT_TRUE(partialFiles(backups).isEmpty());
    const QString log = logTexts(folder.filePath(QStringLiteral("Log/Backup.log"))).join(QLatin1Char('\n'));
    EXPECT_TRUE(log.contains(QStringLiteral("で残ったバックアップモードを終了しました")))
        << log.toStdString();
    EXPECT_TRUE(
        log.contains(QStringLiteral("途中で終わったバックアップのファイルを削除しました: ") + left.first()))
        << log.toStdString();
    const QStringList offered = candidateNames(backups);
    ASSERT_EQ(offered.size(), 1);
    EXPECT_TRUE(chartNumbersIn(QDir(backups).filePath(offered.first())).contains(QStringLiteral("Z")));
}

TEST(BackUpsAtOnce, TwoProgramsBothEndTruthfullyAndLeaveTheModeEnded) {
    BackupFolder folder;
    growClinicDatabase(20000);
    addPatients({QStringLiteral("A")});
    QProcess first;
    QProcess second;
    for (auto [process, kind] : {std::pair{&first, "1"}, std::pair{&second, "2"}})
        process->start(QStringLiteral(TESMARIN_ADMIN_EXE),
                       {QStringLiteral("backup"), QStringLiteral("--kind"), QLatin1String(kind),
                        QStringLiteral("--home"), folder.path()});
    const AdminProcessRun runs[] = {finishAdminProcess(first), finishAdminProcess(second)};
    for (const AdminProcessRun& run : runs) {
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
        EXPECT_TRUE(run.output.contains(QStringLiteral("バックアップが完了しました")))
            << run.output.toStdString();
    }
    EXPECT_EQ(backupState(), 0);
    const QString backups = folder.filePath(QStringLiteral("BKData"));
    EXPECT_TRUE(partialFiles(backups).isEmpty());
    const QStringList offered = candidateNames(backups);
    ASSERT_EQ(offered.size(), 2) << offered.join(QLatin1Char(' ')).toStdString();
    for (const QString& name : offered)
        EXPECT_TRUE(chartNumbersIn(QDir(backups).filePath(name)).contains(QStringLiteral("A")))
            << name.toStdString();
}

TEST(BackUpsAtOnce, ABackUpThatCannotWaitLongerSaysThatAnotherRunsAndLeavesTheModeAlone) {
    BackupFolder folder;
    // Another back-up holds the copy lock of the database.
    const QString lockPath = folder.clinicPath() + QStringLiteral(".backup.lock");
    const int held = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const int previousWait = databaseCopyWaitSeconds();
    setDatabaseCopyWaitSeconds(1);
    const BackupReport report = runBackup(QStringLiteral("[テスト]"), kUserBackup);
    setDatabaseCopyWaitSeconds(previousWait);
    ::close(held);

    EXPECT_FALSE(report.ok);
    EXPECT_TRUE(report.databaseError.contains(QStringLiteral("ほかのバックアップが実行中です")))
        << report.databaseError.toStdString();
    EXPECT_EQ(backupState(), 0);
    EXPECT_TRUE(candidateNames(folder.filePath(QStringLiteral("BKData"))).isEmpty());
    // Once the other one is over, the back-up works.
    EXPECT_TRUE(runBackup(QStringLiteral("[テスト]"), kUserBackup).ok);
}

TEST(BackUpsAtOnce, ABackUpWhoseLockFileCannotBeOpenedFailsWithTheReasonAndCopiesNothing) {
    BackupFolder folder;
    // A folder where the lock file belongs: no account can open it, root included.
    const QString lockPath = folder.clinicPath() + QStringLiteral(".backup.lock");
    ASSERT_TRUE(QDir().mkpath(lockPath));
    const BackupReport report = runBackup(QStringLiteral("[テスト]"), kUserBackup);

    EXPECT_FALSE(report.ok);
    EXPECT_TRUE(report.databaseError.contains(QStringLiteral("バックアップのロックファイル ") + lockPath +
                                              QStringLiteral(" を開けません: 同じ名前のフォルダがあります")))
        << report.databaseError.toStdString();
    EXPECT_EQ(backupState(), 0);
    EXPECT_TRUE(candidateNames(folder.filePath(QStringLiteral("BKData"))).isEmpty());
}

// ---------------------------------------------------------------- restore started by the program

TEST(RestoreFromTheProgram, TheHandOverReleasesTheDatabasesAndTheDeletedPatientComesBack) {
    BackupFolder folder;
    addPatients({QStringLiteral("A"), QStringLiteral("B")});
    const BackupReport report = runBackup(QStringLiteral("[テスト]"), kUserBackup);
    ASSERT_TRUE(report.ok) << report.databaseError.toStdString();
    const QString backup =
        QDir(report.folder).filePath(report.prefix + report.stamp + QStringLiteral(".FDB"));
    {
        Connections dataModule;
        ClinicStores clinic(dataModule);
        ASSERT_TRUE(
            clinic.connection().change(QStringLiteral("delete from \"PATIENT\" where \"PATIENT_NO\" = 'B'")));
    }
    ASSERT_EQ(chartNumbersIn(folder.clinicPath()), QStringList{QStringLiteral("A")});

    // The program (a process of its own, its databases open) runs the
    // hand-over and ends; the restore program it started does the rest.
    QProcess program;
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.setStandardOutputFile(folder.filePath(QStringLiteral("handover.txt")));
    program.start(QStringLiteral(TESMARIN_HANDOVER_PROGRAM_EXE),
                  {folder.path(), backup, QFileInfo(QStringLiteral(TESMARIN_RESTORE_EXE)).absolutePath()});
    ASSERT_TRUE(program.waitForFinished(120000));
    const QString said = readCp932File(folder.filePath(QStringLiteral("handover.txt")));
    ASSERT_EQ(program.exitCode(), 0) << said.toStdString();
    // Nothing of the databases was left for the restore program to inherit.
    const QString inheritable =
        said.section(QStringLiteral("inheritable before the hand-over:"), 1).section(QLatin1Char('\n'), 0, 0);
    EXPECT_FALSE(inheritable.contains(QStringLiteral(".FDB"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("inheritable before the hand-over:"))) << said.toStdString();

    const QString logPath = folder.filePath(QStringLiteral("Log/Backup.log"));
    QDeadlineTimer deadline(120000);
    QString log;
    while (!deadline.hasExpired()) {
        log = logTexts(logPath).join(QLatin1Char('\n'));
        if (log.contains(QStringLiteral("[データ復元]完了")) ||
            log.contains(QStringLiteral("[データ復元]中止")))
            break;
        QThread::msleep(200);
    }
    ASSERT_TRUE(log.contains(QStringLiteral("[データ復元]完了: ") + backup)) << log.toStdString();
    EXPECT_EQ(chartNumbersIn(folder.clinicPath()), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    // The system back-up made before the hand-over holds the state it replaced.
    const QStringList systemBackups =
        QDir(report.folder).entryList({systemBackupPrefix() + QStringLiteral("*.FDB")});
    ASSERT_EQ(systemBackups.size(), 1);
    EXPECT_EQ(chartNumbersIn(QDir(report.folder).filePath(systemBackups.first())),
              QStringList{QStringLiteral("A")});
}

TEST(ProgramsStartedByTheProgram, InheritNoDatabaseDescriptor) {
    BackupFolder folder;
    Connections dataModule;
    SharedAccess access(dataModule);
    access.setUp();
    ASSERT_TRUE(dataModule.clinic().select(QStringLiteral("select count(*) from \"PATIENT\"")).next());

    // Every descriptor of a database file in this process is close-on-exec.
    int databaseDescriptors = 0;
    for (const QFileInfo& entry :
         QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files)) {
        const QString target = entry.symLinkTarget();
        if (!target.endsWith(QStringLiteral(".FDB"), Qt::CaseInsensitive))
            continue;
        ++databaseDescriptors;
        EXPECT_TRUE(::fcntl(entry.fileName().toInt(), F_GETFD) & FD_CLOEXEC) << target.toStdString();
    }
    EXPECT_GE(databaseDescriptors, 1);

    // A program it starts holds none of the database or lock files.
    qint64 child = 0;
    ASSERT_TRUE(
        ShellOpen::startProgram(QStringLiteral("/bin/sleep"), {QStringLiteral("30")}, QString(), &child));
    const QString childFolder = QStringLiteral("/proc/%1").arg(child);
    QDeadlineTimer deadline(10000);
    while (
        !QFileInfo(childFolder + QStringLiteral("/exe")).symLinkTarget().endsWith(QStringLiteral("sleep")) &&
        !deadline.hasExpired())
        QThread::msleep(10);
    QStringList held;
    for (const QFileInfo& entry :
         QDir(childFolder + QStringLiteral("/fd")).entryInfoList(QDir::System | QDir::Files))
        held.append(entry.symLinkTarget());
    ::kill(pid_t(child), SIGKILL);
    EXPECT_FALSE(held.isEmpty()); // at least the standard streams
    for (const QString& target : held) {
        EXPECT_FALSE(target.endsWith(QStringLiteral(".FDB"), Qt::CaseInsensitive)) << target.toStdString();
        EXPECT_FALSE(target.contains(QStringLiteral("firebird"))) << target.toStdString();
        EXPECT_FALSE(target.endsWith(QStringLiteral(".lock"))) << target.toStdString();
    }
}
