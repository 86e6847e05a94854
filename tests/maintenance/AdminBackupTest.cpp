// "tesmarin-admin backup" as a separate process, as a clinic's scheduler runs it.

#include "MaintenanceTestSupport.h"
#include "core/AppSettings.h"
#include "core/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace tesmarin;
using namespace tesmarin::test;

namespace {

// Outcome of one admin command; exitCode stays -1 when the run timed out or did not end normally,
// so any expected exit code then fails.
struct AdminRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the admin executable and waits up to two minutes. On timeout the process is killed and
// waited for, so no child outlives the test, and a default AdminRun with exit code -1 and empty
// output is returned.
AdminRun runAdmin(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(TESMARIN_ADMIN_EXE), arguments);
    AdminRun run;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // A crashed or killed process still has some exitCode value; mapping an abnormal exit to -1
    // keeps it apart from the real codes 0 to 3 the tests expect.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Lists only files, not folders, in the BKData subfolder of the given home that match one
// wildcard; a missing BKData gives an empty list.
QStringList backupsIn(const QString& folder, const QString& pattern) {
    return QDir(QDir(folder).filePath(QStringLiteral("BKData"))).entryList({pattern}, QDir::Files);
}

// The permission bits of a file or folder as the system holds them.
mode_t modeOf(const QString& path) {
    struct stat status {};
    // A failed stat returns mode_t(-1), all bits set, which matches no expected mode; the database
    // check below asserts against it.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return mode_t(-1);
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the file
    // type bits, so a regular file with rw for its owner compares equal to 0600.
    return status.st_mode & 07777;
}

} // namespace

// Each case uses a fresh installed folder holding one patient, chart number 42. No kind and kind 2
// both give the USR prefix; kind 1 gives Vorkel, as a separate argument or in the --kind=1 form.
TEST(AdminBackup, MakesABackUpOfEachKind) {
    struct Case {
        QStringList options;
        const char* prefix;
    };
    const Case cases[] = {
        {{}, "USR"},
        {{QStringLiteral("--kind"), QStringLiteral("2")}, "USR"},
        {{QStringLiteral("--kind"), QStringLiteral("1")}, "Vorkel"},
        {{QStringLiteral("--kind=1")}, "Vorkel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        InstalledFolder folder;
        addPatients({QStringLiteral("42")});
        const AdminRun run = runAdmin(
            QStringList{QStringLiteral("backup"), QStringLiteral("--home"), folder.path()} + c.options);

        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QStringList databases =
            backupsIn(folder.path(), QLatin1String(c.prefix) + QStringLiteral("*.FDB"));
        // Exactly one database copy with the expected prefix, and the next check allows no .FDB of
        // the other kind beside it.
        ASSERT_EQ(databases.size(), 1);
        EXPECT_EQ(backupsIn(folder.path(), QStringLiteral("*.FDB")).size(), 1);
        EXPECT_EQ(chartNumbersIn(QDir(folder.filePath(QStringLiteral("BKData"))).filePath(databases.first())),
                  QStringList{QStringLiteral("42")});
        EXPECT_TRUE(run.out.contains(databases.first())) << run.out.toStdString();
        const QStringList log = logTexts(folder.filePath(QStringLiteral("Log/Backup.log")));
        ASSERT_FALSE(log.isEmpty());
        // The first log entry must end with the copy's file name in quotes followed by the
        // completion text.
        EXPECT_TRUE(log.first().endsWith(QStringLiteral(":\"") + databases.first() +
                                         QStringLiteral("\"名でバックアップ完了")))
            << log.first().toStdString();
    }
}

// The seeded file needs only a Vorkel name with an old stamp; its three bytes are never opened as
// a database. A default run, which makes a USR copy, must still remove it.
TEST(AdminBackup, PrunesOldSystemBackUpsAfterASuccessfulRun) {
    InstalledFolder folder;
    const QDir backups(folder.filePath(QStringLiteral("BKData")));
    ASSERT_TRUE(QDir().mkpath(backups.path()));
    writeFileBytes(backups.filePath(QStringLiteral("Vorkel2001-01-01000000.FDB")), "old");

    const AdminRun run = runAdmin({QStringLiteral("backup"), QStringLiteral("--home"), folder.path()});

    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(backups.filePath(QStringLiteral("Vorkel2001-01-01000000.FDB"))));
}

TEST(AdminBackup, FailureAndWrongArgumentsGiveANonZeroExit) {
    InstalledFolder folder;
    // Kind 3, --kind without a value and a stray argument must each give exit 2 and an error
    // message, and none may create any file in BKData, as checked after the loop.
    for (const QStringList& options :
         {QStringList{QStringLiteral("--kind"), QStringLiteral("3")}, QStringList{QStringLiteral("--kind")},
          QStringList{QStringLiteral("extra")}}) {
        SCOPED_TRACE(options.join(QLatin1Char(' ')).toStdString());
        const AdminRun run = runAdmin(
            QStringList{QStringLiteral("backup"), QStringLiteral("--home"), folder.path()} + options);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_FALSE(run.err.isEmpty());
    }
    EXPECT_TRUE(backupsIn(folder.path(), QStringLiteral("*")).isEmpty());

    // The database file is missing: the back-up fails and says why.
    settings::writeText(settings::data::clinicDatabase, folder.filePath(QStringLiteral("gone.FDB")));
    const AdminRun run = runAdmin({QStringLiteral("backup"), QStringLiteral("--home"), folder.path()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("gone.FDB"))) << run.err.toStdString();
}

TEST(AdminBackup, SettingsLogsAndBackUpsAreReadableByTheirOwnerOnly) {
    TempFolder home;
    const QString homeOption = QStringLiteral("--home=") + home.path();
    // Init sets up a fresh home; the database's own mode is only recorded here, because the
    // back-ups must leave it unchanged.
    const AdminRun init = runAdmin({QStringLiteral("init"), homeOption});
    ASSERT_EQ(init.exitCode, 0) << init.err.toStdString();
    const QString settingsFile = home.filePath(QStringLiteral("user.ini"));
    const QString database = home.filePath(QStringLiteral("TESMARIN.FDB"));
    EXPECT_EQ(modeOf(settingsFile), mode_t(0600));
    EXPECT_EQ(modeOf(home.filePath(QStringLiteral("Log"))), mode_t(0700));
    const mode_t databaseMode = modeOf(database);
    ASSERT_NE(databaseMode, mode_t(-1));

    for (const QString& kind : {QStringLiteral("--kind=2"), QStringLiteral("--kind=1")}) {
        SCOPED_TRACE(kind.toStdString());
        // Both kinds run in the same home, so the second run finds the first run's copies; the
        // different prefixes still leave exactly one match per pattern.
        const AdminRun backup = runAdmin({QStringLiteral("backup"), kind, homeOption});
        ASSERT_EQ(backup.exitCode, 0) << backup.err.toStdString();
        EXPECT_EQ(modeOf(home.filePath(QStringLiteral("BKData"))), mode_t(0700));
        // "--kind=2" ends with '2' and gives USR; "--kind=1" gives Vorkel.
        const QString prefix =
            kind.endsWith(QLatin1Char('2')) ? QStringLiteral("USR") : QStringLiteral("Vorkel");
        // Each kind must leave one database copy and one settings copy, each readable and writable
        // by its owner only.
        for (const QString& pattern : {prefix + QStringLiteral("*.FDB"), prefix + QStringLiteral("*.ini")}) {
            const QStringList copies = backupsIn(home.path(), pattern);
            ASSERT_EQ(copies.size(), 1) << pattern.toStdString();
            EXPECT_EQ(modeOf(QDir(home.filePath(QStringLiteral("BKData"))).filePath(copies.first())),
                      mode_t(0600))
                << copies.first().toStdString();
        }
    }
    // The live files are left as they were: a database server running as
    // its own user must still open the database.
    EXPECT_EQ(modeOf(database), databaseMode);
    EXPECT_EQ(modeOf(settingsFile), mode_t(0600));
}

TEST(AdminBackup, AClientWorkstationSaysTheDatabaseWasNotBackedUp) {
    struct Case {
        const char* server;
        const char* name;
    };
    // Two ways the database lies on another computer: a server address is set, or the server is
    // empty and the name starts with a host and a colon.
    for (const Case& c : {Case{"192.0.2.10", "/srv/tesmarin/TESMARIN.FDB"},
                          Case{"", "fileserver:/srv/tesmarin/TESMARIN.FDB"}}) {
        SCOPED_TRACE(c.name);
        InstalledFolder folder;
        settings::writeText(settings::data::clinicServer, QLatin1String(c.server));
        settings::writeText(settings::data::clinicDatabase, QLatin1String(c.name));

        const AdminRun run = runAdmin({QStringLiteral("backup"), QStringLiteral("--home"), folder.path()});

        // Exit 3 marks a run that copied the settings but not the database; the error names the
        // database in quotes and asks for the command to be run where the database is.
        EXPECT_EQ(run.exitCode, 3) << run.out.toStdString() << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("データベースはバックアップしていません")))
            << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1String(c.name) + QStringLiteral("\" は別のコンピューター")))
            << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("データベースのあるコンピューターで実行してください")));
        EXPECT_FALSE(run.out.contains(QStringLiteral("バックアップが完了しました"))) << run.out.toStdString();
        EXPECT_TRUE(backupsIn(folder.path(), QStringLiteral("*.FDB")).isEmpty());
        // The settings are still copied.
        EXPECT_EQ(backupsIn(folder.path(), QStringLiteral("USR*.ini")).size(), 1);
    }
}
