// Pruning of old system back-ups, the folder listing and the restore list.

#include "MaintenanceTestSupport.h"
#include "core/AppSettings.h"
#include "core/Clock.h"
#include "core/Settings.h"
#include "maintenance/BackUp.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>

using namespace tesmarin;
using namespace tesmarin::test;

namespace {

// A back-up file of the name: database names get a file that passes for a
// whole database, other names one byte.
void touch(const QString& path) {
    if (path.endsWith(QStringLiteral(".FDB")))
        writeDatabaseLikeFile(path);
    else
        writeFileBytes(path, QByteArray("x"));
}

struct PruneCase {
    const char* name;
    bool deleted;
};

} // namespace

TEST(pruneBackups, RemovesSafetyCopiesAfterThirtyDaysAndLeavesOtherNamesAlone) {
    InstalledFolder folder;
    FixedClock clock(QDateTime(QDate(2024, 12, 15), QTime(10, 0, 0)));
    const QDir backups(folder.filePath(QStringLiteral("BKData")));
    ASSERT_TRUE(QDir().mkpath(backups.filePath(QStringLiteral("PGM"))));
    const PruneCase cases[] = {
        {"Vorkel2024-11-10090000.FDB", true},        // 35 days old
        {"Vorkel2024-11-10090000.FDB.sha256", true}, // its checksum
        {"Vorkel2024-11-10090000.ini", true},        // its settings copy
        {"Vorkel2024-11-15100001.FDB", false},       // a second short of 30 days
        {"RS2024-11-01000000.FDB", true},            // kept by a restore 44 days ago
        {"RS2024-12-01000000.FDB", false},           // and 14 days ago
        {"USR2020-01-01000000.FDB", false},          // the only user back-up: the newest day
        {"USR2020-01-01000000.ini", false},
        {"Vorkel2020-01-01000000_keep.FDB", false}, // kept by hand
        {"Vorkel2024-13-45000000.FDB", false},      // not a valid date
        {"Vorkelbackup-old.FDB", false},            // no date at all
        {"Vorkel2020-01-01000000.txt", false},      // neither a database nor settings
        {"other-program.FDB", false},
    };
    for (const PruneCase& c : cases)
        touch(backups.filePath(QLatin1String(c.name)));
    touch(backups.filePath(QStringLiteral("PGM/Tesmarin_1.0.0.1")));

    EXPECT_EQ(pruneBackups(), 4);

    QStringList expectedLog;
    for (const PruneCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QFileInfo::exists(backups.filePath(QLatin1String(c.name))), !c.deleted);
        if (c.deleted)
            expectedLog.append(QStringLiteral("バックアップファイル削除:") + QLatin1String(c.name));
    }
    EXPECT_TRUE(QFileInfo::exists(backups.filePath(QStringLiteral("PGM/Tesmarin_1.0.0.1"))));
    QStringList logged = logTexts(folder.filePath(QStringLiteral("Log/SYSTEM.log")));
    logged.sort();
    expectedLog.sort();
    EXPECT_EQ(logged, expectedLog);
}

TEST(pruneBackups, MissingFolderChangesNothing) {
    InstalledFolder folder;
    settings::writeText(settings::param::backupFolder, folder.filePath(QStringLiteral("none/")));
    EXPECT_EQ(pruneBackups(), 0);
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("none"))));
}

TEST(listBackupFiles, ListsPlainFilesOnly) {
    TempFolder folder;
    const QDir dir(folder.path());
    touch(dir.filePath(QStringLiteral("a.FDB")));
    touch(dir.filePath(QStringLiteral(".hidden.ini")));
    ASSERT_TRUE(dir.mkdir(QStringLiteral("PGM")));
    QStringList list{QStringLiteral("kept")};
    EXPECT_EQ(listBackupFiles(folder.path(), list), 2);
    EXPECT_EQ(list,
              (QStringList{QStringLiteral("kept"), QStringLiteral(".hidden.ini"), QStringLiteral("a.FDB")}));
    EXPECT_EQ(listBackupFiles(folder.filePath(QStringLiteral("missing")), list), 0);
}

TEST(RestoreList, ShowsDatabaseFilesInCreationOrderAndHidesReplacedDatabasesUnlessAskedTo) {
    TempFolder folder;
    const QDir dir(folder.path());
    // Created one after the other, so their creation times are in this order.
    const QStringList created = {
        QStringLiteral("USR2024-05-01123000.FDB"), QStringLiteral("USR2024-05-01123000.ini"),
        QStringLiteral("RS2024-05-02080000.FDB"), QStringLiteral("Vorkel2024-05-03090000.FDB"),
        QStringLiteral("copy of clinic.FDB")};
    for (const QString& name : created) {
        touch(dir.filePath(name));
        QThread::msleep(20);
    }
    ASSERT_TRUE(dir.mkdir(QStringLiteral("PGM.FDB")));
    // The hidden prefix must not hide either kind of back-up.
    ASSERT_FALSE(systemBackupPrefix().startsWith(replacedDatabasePrefix()));
    ASSERT_FALSE(userBackupPrefix().startsWith(replacedDatabasePrefix()));

    const auto names = [](const QList<FileTimes>& entries) {
        QStringList result;
        for (const FileTimes& entry : entries)
            result.append(entry.Name);
        return result;
    };
    EXPECT_EQ(
        names(restoreCandidates(folder.path(), false, false)),
        (QStringList{QStringLiteral("USR2024-05-01123000.FDB"), QStringLiteral("Vorkel2024-05-03090000.FDB"),
                     QStringLiteral("copy of clinic.FDB")}));
    EXPECT_EQ(
        names(restoreCandidates(folder.path(), true, true)),
        (QStringList{QStringLiteral("copy of clinic.FDB"), QStringLiteral("Vorkel2024-05-03090000.FDB"),
                     QStringLiteral("RS2024-05-02080000.FDB"), QStringLiteral("USR2024-05-01123000.FDB")}));

    const QList<FileTimes> entries = restoreCandidates(folder.path(), false, false);
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries.first().PName, dir.filePath(QStringLiteral("USR2024-05-01123000.FDB")));
    EXPECT_EQ(entries.first().CInt64,
              entries.first().created.toString(QStringLiteral("yyyyMMddHHmmss")).toLongLong());
}

TEST(RestoreList, OffersNoUnfinishedOrCutCopy) {
    TempFolder folder;
    const QDir dir(folder.path());
    writeDatabaseLikeFile(dir.filePath(QStringLiteral("USR2024-05-01123000.FDB")));
    // A copy killed or stopped by a full disk before it took its name.
    writeDatabaseLikeFile(dir.filePath(QStringLiteral("USR2024-05-02123000.FDB.part")));
    // Files with a database name that are no whole database: cut inside a
    // page, only a header page, empty, or not a database at all.
    writeDatabaseLikeFile(dir.filePath(QStringLiteral("USR2024-05-03123000.FDB")), 3);
    QFile cut(dir.filePath(QStringLiteral("USR2024-05-03123000.FDB")));
    ASSERT_TRUE(cut.resize(2 * 8192 + 100));
    writeDatabaseLikeFile(dir.filePath(QStringLiteral("USR2024-05-04123000.FDB")), 1);
    writeFileBytes(dir.filePath(QStringLiteral("USR2024-05-05123000.FDB")), QByteArray());
    writeFileBytes(dir.filePath(QStringLiteral("USR2024-05-06123000.FDB")), QByteArray(16384, 'x'));

    QStringList names;
    for (const FileTimes& entry : restoreCandidates(folder.path(), true, false))
        names.append(entry.Name);
    EXPECT_EQ(names, QStringList{QStringLiteral("USR2024-05-01123000.FDB")});
}
