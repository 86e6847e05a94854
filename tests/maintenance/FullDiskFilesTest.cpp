// The program's own files on a full disk: a settings write (the upgrade
// command's) and the stored copy of a receipt file each fail visibly and
// leave the older file as it was.

#include "MaintenanceTestSupport.h"
#include "SmallFileSystem.h"
#include "core/AppSettings.h"
#include "core/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringDecoder>
#include <QStringEncoder>
#include <gtest/gtest.h>

using namespace tesmarin;
using namespace tesmarin::test;

namespace {

// Lists files, folders and hidden entries without "." and "..". QDir sorts them by name, so two
// listings can be compared directly.
QStringList namesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot);
}

} // namespace

TEST(FullDisk, ASettingsWriteFailsWithExitOneAndTheSettingsFileStaysWhole) {
    BackupFolder installed;
    // The file system is 512 KB. The test is skipped when it cannot be mounted.
    SmallFileSystem disk(512 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    // A program folder on the small disk whose databases lie elsewhere.
    const QString settingsFile = disk.filePath(QStringLiteral("user.ini"));
    // Only the settings file lives on the small disk. Both database settings point into the
    // installed folder, so a full disk affects only the settings write.
    ASSERT_TRUE(QFile::copy(ProgramFolder::settingsFile(), settingsFile));
    storeSetting(settingsFile, settings::data::clinicDatabase, installed.clinicPath());
    storeSetting(settingsFile, settings::data::masterDatabase,
                 installed.filePath(QStringLiteral("TMST.FDB")));
    ASSERT_TRUE(QDir().mkdir(disk.filePath(QStringLiteral("Log"))));
    AdminProcessRun run = runAdminProcess({QStringLiteral("upgrade"), QStringLiteral("--home"), disk.path()});
    // A first upgrade with free space must succeed, so the failure later in the test can only come
    // from the full disk.
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QByteArray before = readFileBytes(settingsFile);
    // A non-empty snapshot keeps the later byte comparison from passing trivially.
    ASSERT_FALSE(before.isEmpty());
    const QStringList names = namesIn(disk.path());

    disk.fill();
    run = runAdminProcess({QStringLiteral("upgrade"), QStringLiteral("--home"), disk.path()});
    EXPECT_EQ(run.exitCode, 1) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("に書き込めません"))) << run.output.toStdString();
    EXPECT_FALSE(run.output.contains(QStringLiteral("データベースは最新です"))) << run.output.toStdString();
    EXPECT_EQ(readFileBytes(settingsFile), before);
    QStringList after = namesIn(disk.path());
    // Apart from an entry named .filler, the folder must list the same names as before, so no
    // temporary or half-written file is left.
    after.removeAll(QStringLiteral(".filler"));
    EXPECT_EQ(after, names);

    // The next start finds the databases, and with room again all is well.
    disk.freeSpace();
    run = runAdminProcess({QStringLiteral("upgrade"), QStringLiteral("--home"), disk.path()});
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("データベースは最新です"))) << run.output.toStdString();
}

TEST(FullDisk, TheStoredReceiptCopyFailsVisiblyAndTheOlderCopyStays) {
    BackupFolder installed;
    SmallFileSystem disk(256 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    settings::writeText(settings::param::receiptFolder, disk.path());
    const QString source = fixturePath(QStringLiteral("uke/sample_202406_shaho.UKE"));
    AdminProcessRun run = runAdminProcess(
        {QStringLiteral("import-receipts"), source, QStringLiteral("--home"), installed.path()});
    const qsizetype at = run.output.indexOf(QStringLiteral("控え: "));
    ASSERT_GE(at, 0) << run.output.toStdString();
    // The marker "控え: " is four characters. The rest of that output line, trimmed, is the path of
    // the stored copy.
    const QString copy = run.output.mid(at + 4).section(QLatin1Char('\n'), 0, 0).trimmed();
    ASSERT_TRUE(copy.startsWith(disk.path())) << copy.toStdString();
    const QByteArray older = readFileBytes(source);
    ASSERT_EQ(readFileBytes(copy), older);

    // The same month again, from a file that differs (another clinic name),
    // onto a full disk.
    QString text = QStringDecoder("CP932").decode(older);
    text.replace(QStringLiteral("さくら内科クリニック"), QStringLiteral("さくら内科医院"));
    const QString changed = installed.filePath(QStringLiteral("202406_changed.UKE"));
    writeFileBytes(changed, QStringEncoder("CP932").encode(text));
    disk.fill();
    run = runAdminProcess(
        {QStringLiteral("import-receipts"), changed, QStringLiteral("--home"), installed.path()});
    EXPECT_EQ(run.exitCode, 1) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("レセ電データの控えを保存できません")))
        << run.output.toStdString();
    // No copy line may appear, and the earlier copy must keep the fixture's bytes.
    EXPECT_FALSE(run.output.contains(QStringLiteral("控え: "))) << run.output.toStdString();
    EXPECT_EQ(readFileBytes(copy), older);
    QStringList left = namesIn(disk.path());
    left.removeAll(QStringLiteral(".filler"));
    // Apart from .filler, the older copy must be the only entry on the disk.
    EXPECT_EQ(left, QStringList{QFileInfo(copy).fileName()});

    // With room again the newer copy replaces the older one.
    disk.freeSpace();
    run = runAdminProcess(
        {QStringLiteral("import-receipts"), changed, QStringLiteral("--home"), installed.path()});
    EXPECT_TRUE(run.output.contains(QStringLiteral("控え: "))) << run.output.toStdString();
    // With free space again, the same import overwrites the stored copy with the changed file's
    // bytes.
    EXPECT_EQ(readFileBytes(copy), readFileBytes(changed));
}
