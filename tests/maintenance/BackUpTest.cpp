// makeBackup: file names, kinds, prefixes, folders, log lines and the copy of
// the clinic database.

#include "maintenance/BackUp.h"

#include "MaintenanceTestSupport.h"
#include "core/AppSettings.h"
#include "core/Clock.h"
#include "core/Settings.h"
#include "db/Connections.h"
#include "db/FirebirdDatabase.h"
#include "db/SqlConnection.h"
#include "maintenance/DatabaseFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace tesmarin;
using namespace tesmarin::test;

namespace {

// Every expected name below carries the stamp "2024-05-01123000" taken from this moment.
const QDateTime backupMoment(QDate(2024, 5, 1), QTime(12, 30, 0));
const QString buttonLabel = QStringLiteral("[データ保守]バックアップボタン押下前");

// Pairs a back-up kind with the file-name prefix its copies carry.
struct KindCase {
    int kind;
    const char* prefix;
};

class BackUpKinds : public ::testing::TestWithParam<KindCase> {};

} // namespace

// One back-up writes the database and the settings under prefix plus stamp, and both programs
// under PGM with the built version appended. Backup.log gets one line per copy, in that order.
TEST_P(BackUpKinds, WritesEveryFileUnderThePrefixAndTimeStampAndLogsEachCopy) {
    BackupFolder folder;
    addPatients({QStringLiteral("1001"), QStringLiteral("1002")});
    FixedClock clock(backupMoment);
    const QString prefix = QLatin1String(GetParam().prefix);

    const BackupReport report = runBackup(buttonLabel, GetParam().kind);

    EXPECT_TRUE(report.ok) << report.databaseError.toStdString();
    const QDir backups(folder.filePath(QStringLiteral("BKData")));
    const QString version = builtProgramVersion();
    ASSERT_FALSE(version.isEmpty());
    EXPECT_TRUE(QFileInfo(backups.filePath(prefix + QStringLiteral("2024-05-01123000.FDB"))).isFile());
    EXPECT_TRUE(QFileInfo(backups.filePath(prefix + QStringLiteral("2024-05-01123000.ini"))).isFile());
    EXPECT_TRUE(QFileInfo(backups.filePath(QStringLiteral("PGM/Tesmarin_") + version)).isFile());
    EXPECT_TRUE(QFileInfo(backups.filePath(QStringLiteral("PGM/UpdChk_") + version)).isFile());
    // The settings copy is byte for byte the same as user.ini.
    EXPECT_EQ(readFileBytes(backups.filePath(prefix + QStringLiteral("2024-05-01123000.ini"))),
              readFileBytes(folder.filePath(QStringLiteral("user.ini"))));
    EXPECT_EQ(chartNumbersIn(backups.filePath(prefix + QStringLiteral("2024-05-01123000.FDB"))),
              (QStringList{QStringLiteral("1001"), QStringLiteral("1002")}));
    // Nothing half-written is left behind.
    EXPECT_TRUE(backups.entryList({QStringLiteral("*.part")}, QDir::Files).isEmpty());

    const QStringList expectedLog = {
        buttonLabel + QStringLiteral(":\"") + prefix +
            QStringLiteral("2024-05-01123000.FDB\"名でバックアップ完了"),
        buttonLabel + QStringLiteral(":\"") + prefix +
            QStringLiteral("2024-05-01123000.ini\"名でバックアップ完了"),
        buttonLabel + QStringLiteral(":\"Tesmarin.exeバックアップ完了"),
        buttonLabel + QStringLiteral(":\"UpdChk.exeバックアップ完了"),
    };
    EXPECT_EQ(logTexts(folder.filePath(QStringLiteral("Log/Backup.log"))), expectedLog);
    // The log line carries the clock's date and time.
    EXPECT_TRUE(readCp932File(folder.filePath(QStringLiteral("Log/Backup.log")))
                    .startsWith(QStringLiteral("2024/05/01 12:30:00 ")));
}

INSTANTIATE_TEST_SUITE_P(SystemAndUser, BackUpKinds,
                         ::testing::Values(KindCase{kSystemBackup, "Vorkel"}, KindCase{kUserBackup, "USR"}));

// A configured folder takes every copy, PGM included, and the default BKData folder under the home
// folder is never created.
TEST(BackUp, ConfiguredFolderTakesTheCopiesAndNoDefaultFolderIsMade) {
    BackupFolder folder;
    TempFolder target;
    settings::writeText(settings::param::backupFolder, target.path() + QStringLiteral("/"));
    FixedClock clock(backupMoment);

    ASSERT_TRUE(makeBackup(buttonLabel, kUserBackup));

    EXPECT_TRUE(QFileInfo(QDir(target.path()).filePath(QStringLiteral("USR2024-05-01123000.FDB"))).isFile());
    EXPECT_TRUE(QFileInfo(QDir(target.path()).filePath(QStringLiteral("PGM"))).isDir());
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("BKData"))));
}

TEST(BackUp, DatabaseIsBackInNormalModeAfterwards) {
    BackupFolder folder;
    ASSERT_TRUE(makeBackup(buttonLabel, kUserBackup));
    // No delta file stays beside the database, and its header says normal
    // mode (the fix-up finds nothing to change).
    EXPECT_FALSE(QFileInfo::exists(folder.clinicPath() + QStringLiteral(".delta")));
    // The first 64 bytes are compared. An empty result from clearCopiedBackupMode means success,
    // and unchanged bytes show that the header needed no change.
    const QByteArray before = readFileBytes(folder.clinicPath()).left(64);
    EXPECT_EQ(clearCopiedBackupMode(folder.clinicPath()), QString());
    EXPECT_EQ(readFileBytes(folder.clinicPath()).left(64), before);
    // The database takes changes as before.
    addPatients({QStringLiteral("after")});
    EXPECT_EQ(chartNumbersIn(folder.clinicPath()), QStringList{QStringLiteral("after")});
}

// Two forms count as another computer: a non-empty server setting, or an empty server with a
// database name of the form host:path.
TEST(BackUp, DatabaseOnAnotherComputerIsNotCopiedAndTheLogSaysSo) {
    struct Case {
        const char* server;
        const char* name;
    };
    for (const Case& c : {Case{"192.0.2.10", "/srv/tesmarin/TESMARIN.FDB"},
                          Case{"", "fileserver:/srv/tesmarin/TESMARIN.FDB"}}) {
        SCOPED_TRACE(c.name);
        BackupFolder folder;
        settings::writeText(settings::data::clinicServer, QLatin1String(c.server));
        settings::writeText(settings::data::clinicDatabase, QLatin1String(c.name));
        FixedClock clock(backupMoment);

        const BackupReport report = runBackup(buttonLabel, kUserBackup);

        // The settings and program copies still make a back-up here.
        EXPECT_TRUE(report.ok);
        EXPECT_TRUE(report.databaseElsewhere);
        EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("BKData/USR2024-05-01123000.FDB"))));
        EXPECT_TRUE(QFileInfo::exists(folder.filePath(QStringLiteral("BKData/USR2024-05-01123000.ini"))));
        const QStringList log = logTexts(folder.filePath(QStringLiteral("Log/Backup.log")));
        ASSERT_FALSE(log.isEmpty());
        EXPECT_EQ(log.first(),
                  buttonLabel + QStringLiteral(":\"") + QLatin1String(c.name) +
                      QStringLiteral(
                          "\"は別のコンピューター上にあるため、データベースファイルはコピーしていません"));
    }
}

// The settings copy is still written, but the missing local database makes the whole back-up fail.
// The first log line names the intended .FDB file and is followed by the reason.
TEST(BackUp, LocalDatabaseThatCannotBeCopiedFailsTheBackUpEvenWhenOtherCopiesWereMade) {
    BackupFolder folder;
    settings::writeText(settings::data::clinicDatabase,
                        folder.filePath(QStringLiteral("missing/TESMARIN.FDB")));
    FixedClock clock(backupMoment);

    const BackupReport report = runBackup(buttonLabel, kUserBackup);

    EXPECT_FALSE(report.ok);
    EXPECT_FALSE(report.databaseCopied);
    EXPECT_FALSE(report.databaseError.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(folder.filePath(QStringLiteral("BKData/USR2024-05-01123000.ini"))));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("BKData/USR2024-05-01123000.FDB"))));
    const QStringList log = logTexts(folder.filePath(QStringLiteral("Log/Backup.log")));
    ASSERT_FALSE(log.isEmpty());
    EXPECT_TRUE(log.first().startsWith(buttonLabel +
                                       QStringLiteral(":\"USR2024-05-01123000.FDB\"のバックアップ失敗: ")))
        << log.first().toStdString();
}

// A plain file copy taken between BEGIN BACKUP and END BACKUP keeps the backup-mode mark in its
// header. checkDatabaseFile refuses that copy until clearCopiedBackupMode has rewritten it, and
// afterwards the copy opens with its data intact.
TEST(BackUp, CopyTakenInBackupModeOpensOnlyAfterTheFixUp) {
    InstalledFolder folder;
    addPatients({QStringLiteral("77")});
    const FirebirdCredentials credentials = firebirdCredentialsFromSettings();
    const QString copy = folder.filePath(QStringLiteral("raw-copy.FDB"));
    {
        // The braces close the connection before the copy is checked.
        SqlConnection connection(QStringLiteral("QIBASE"), QStringLiteral("test"));
        ASSERT_TRUE(connection.open(folder.clinicPath(), credentials.user, credentials.password,
                                    firebirdConnectOptions(credentials.role)));
        ASSERT_TRUE(connection.change(QStringLiteral("ALTER DATABASE BEGIN BACKUP")));
        ASSERT_TRUE(QFile::copy(folder.clinicPath(), copy));
        ASSERT_TRUE(connection.change(QStringLiteral("ALTER DATABASE END BACKUP")));
    }
    // The engine looks for the copy's delta file and refuses it.
    EXPECT_NE(checkDatabaseFile(copy), QString());
    // An empty string means the fix-up succeeded.
    EXPECT_EQ(clearCopiedBackupMode(copy), QString());
    EXPECT_EQ(checkDatabaseFile(copy), QString());
    EXPECT_EQ(chartNumbersIn(copy), QStringList{QStringLiteral("77")});
}

TEST(BackUp, FilesThatAreNotDatabasesAreRefusedByTheChecks) {
    TempFolder folder;
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // Three contents that are not databases: empty, plain text, and 8192 zero bytes.
    const Case cases[] = {
        {"empty.FDB", QByteArray()},
        {"text.FDB", QByteArray("this is not a database file at all, just some text to fill the header\n")},
        {"zeros.FDB", QByteArray(8192, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.filePath(QLatin1String(c.name));
        writeFileBytes(path, c.bytes);
        // The fix-up must refuse each of them and leave its bytes as written; the check must
        // refuse each one too.
        EXPECT_NE(clearCopiedBackupMode(path), QString());
        EXPECT_EQ(readFileBytes(path), c.bytes);
        EXPECT_NE(checkDatabaseFile(path), QString());
    }
    // A path with no file at all is refused by the check as well.
    EXPECT_NE(checkDatabaseFile(folder.filePath(QStringLiteral("none.FDB"))), QString());
}
