// "tesmarin-admin backup" as a separate process, as a clinic's scheduler runs it.

#include "MaintenanceTestSupport.h"
#include "core/AppSettings.h"
#include "core/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

using namespace tesmarin;
using namespace tesmarin::test;

namespace {

struct AdminRun {
    int exitCode = -1;
    QString out;
    QString err;
};

AdminRun runAdmin(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(TESMARIN_ADMIN_EXE), arguments);
    AdminRun run;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QStringList backupsIn(const QString& folder, const QString& pattern) {
    return QDir(QDir(folder).filePath(QStringLiteral("BKData"))).entryList({pattern}, QDir::Files);
}

} // namespace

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
        ASSERT_EQ(databases.size(), 1);
        EXPECT_EQ(backupsIn(folder.path(), QStringLiteral("*.FDB")).size(), 1);
        EXPECT_EQ(chartNumbersIn(QDir(folder.filePath(QStringLiteral("BKData"))).filePath(databases.first())),
                  QStringList{QStringLiteral("42")});
        EXPECT_TRUE(run.out.contains(databases.first())) << run.out.toStdString();
        const QStringList log = logTexts(folder.filePath(QStringLiteral("Log/Backup.log")));
        ASSERT_FALSE(log.isEmpty());
        EXPECT_TRUE(log.first().endsWith(QStringLiteral(":\"") + databases.first() +
                                         QStringLiteral("\"名でバックアップ完了")))
            << log.first().toStdString();
    }
}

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
    settings::writeText(settings::data::DataBaseName, folder.filePath(QStringLiteral("gone.FDB")));
    const AdminRun run = runAdmin({QStringLiteral("backup"), QStringLiteral("--home"), folder.path()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("gone.FDB"))) << run.err.toStdString();
}
