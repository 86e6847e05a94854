// What a back-up holds is what the restore puts back: damaged back-ups are
// refused by the engine's validation or the checksum taken with them, a
// back-up of a damaged database is no back-up, names never collide, a full
// disk is named and leaves the mode ended, every missing part is told, and
// the second place gets a checked copy or says why not.

#include "MaintenanceTestSupport.h"
#include "SmallFileSystem.h"
#include "core/AppSettings.h"
#include "core/Clock.h"
#include "core/Settings.h"
#include "db/DatabaseValidation.h"
#include "maintenance/BackUp.h"
#include "maintenance/BackupChecksum.h"
#include "maintenance/BackupCommand.h"
#include "maintenance/DatabaseFile.h"
#include "maintenance/DatabaseRestore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace tesmarin;
using namespace tesmarin::test;

namespace {

const QString label = QStringLiteral("[テスト]");

QByteArray sha256Of(const QString& path) {
    return QCryptographicHash::hash(readFileBytes(path), QCryptographicHash::Sha256);
}

QStringList numbered(const QString& stem, int count) {
    QStringList numbers;
    for (int i = 0; i < count; ++i)
        numbers.append(stem + QString::number(1000 + i));
    return numbers;
}

// The offset of the second occurrence of text on the first data page that
// holds it twice (the chart number, then the name that repeats it).
qint64 nameByteOffset(const QString& databasePath, const QByteArray& text) {
    const QByteArray bytes = readFileBytes(databasePath);
    quint16 pageSize = 0;
    std::memcpy(&pageSize, bytes.constData() + 16, sizeof pageSize);
    constexpr char dataPage = 5;
    for (qint64 page = 0; page + pageSize <= bytes.size(); page += pageSize) {
        if (bytes.at(page) != dataPage)
            continue;
        const QByteArray content = bytes.mid(page, pageSize);
        const qsizetype first = content.indexOf(text);
        const qsizetype second = first < 0 ? -1 : content.indexOf(text, first + 1);
        if (second >= 0)
            return page + second;
    }
    return -1;
}

class BackupIntegrity : public ::testing::Test {
protected:
    void SetUp() override {
        addPatients(numbered(QStringLiteral("P"), 300));
        const BackupReport report = runBackup(label, kUserBackup);
        ASSERT_TRUE(report.ok) << report.databaseError.toStdString();
        backup = report.databaseFile;
        addPatients({QStringLiteral("after")});
        databaseBefore = sha256Of(folder.clinicPath());
    }

    // The restore refuses, says why and leaves the database byte for byte.
    void expectRefused(const char* reason) {
        const DatabaseRestoreOutcome outcome = restoreDatabase({backup, 10, {}});
        EXPECT_FALSE(outcome.ok);
        EXPECT_TRUE(outcome.message.contains(QString::fromUtf8(reason))) << outcome.message.toStdString();
        EXPECT_TRUE(outcome.message.contains(backup)) << outcome.message.toStdString();
        EXPECT_TRUE(outcome.message.contains(QStringLiteral("データベースは変更していません")));
        EXPECT_EQ(sha256Of(folder.clinicPath()), databaseBefore);
        EXPECT_TRUE(outcome.keptFile.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(folder.clinicPath() + QStringLiteral(".part")));
    }

    BackupFolder folder;
    QString backup;
    QByteArray databaseBefore;
};

} // namespace

TEST_F(BackupIntegrity, EachBackUpCarriesAChecksumOfItsBytes) {
    const QString record = checksumFilePath(backup);
    ASSERT_TRUE(QFileInfo::exists(record));
    // In the form sha256sum reads.
    EXPECT_EQ(readFileBytes(record),
              sha256Of(backup).toHex() + "  " + QFileInfo(backup).fileName().toUtf8() + "\n");
    EXPECT_EQ(checkAgainstRecordedChecksum(backup, backup).verdict, ChecksumCheck::Verdict::Matches);
}

TEST_F(BackupIntegrity, ABackUpWithADamagedIndexIsRefusedByTheValidation) {
    const qint64 indexPage = firstIndexPageOf(backup, QStringLiteral("PATIENT"));
    ASSERT_GT(indexPage, 0);
    invertBytes(backup, indexPage + 40, 140);
    ASSERT_EQ(checkDatabaseFile(backup), QString()) << "reading the rows alone does not find it";
    // Its checksum made anew, so only the engine's validation can tell.
    ASSERT_EQ(writeChecksumFile(backup, fileSha256(backup)), QString());

    expectRefused("損傷");
}

TEST_F(BackupIntegrity, AChangedByteInANameIsRefusedByTheChecksum) {
    const qint64 offset = nameByteOffset(backup, QByteArrayLiteral("P1150"));
    ASSERT_GT(offset, 0);
    invertBytes(backup, offset + 1, 1);
    // The engine finds nothing wrong with it.
    ASSERT_EQ(validateCopy(backup), QString());

    expectRefused("チェックサムが一致しません");
}

TEST_F(BackupIntegrity, ABackUpWithoutAChecksumIsRestoredWithANote) {
    ASSERT_TRUE(QFile::remove(checksumFilePath(backup)));

    const DatabaseRestoreOutcome outcome = restoreDatabase({backup, 10, {}});

    ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
    EXPECT_TRUE(outcome.message.contains(QStringLiteral("チェックサムファイルがない")))
        << outcome.message.toStdString();
    EXPECT_FALSE(chartNumbersIn(folder.clinicPath()).contains(QStringLiteral("after")));
    // The database it replaced is kept with a checksum of its own.
    EXPECT_EQ(checkAgainstRecordedChecksum(outcome.keptFile, outcome.keptFile).verdict,
              ChecksumCheck::Verdict::Matches);
    EXPECT_TRUE(chartNumbersIn(outcome.keptFile).contains(QStringLiteral("after")));
}

TEST_F(BackupIntegrity, ABackUpOfADamagedDatabaseFailsAndLeavesNoFile) {
    const qint64 indexPage = firstIndexPageOf(folder.clinicPath(), QStringLiteral("PATIENT"));
    ASSERT_GT(indexPage, 0);
    invertBytes(folder.clinicPath(), indexPage + 40, 140);
    const QStringList before = QDir(QFileInfo(backup).absolutePath()).entryList(QDir::Files);

    const BackupReport report = runBackup(label, kUserBackup);

    EXPECT_FALSE(report.ok);
    EXPECT_TRUE(report.databaseError.contains(QStringLiteral("損傷"))) << report.databaseError.toStdString();
    EXPECT_TRUE(backupOutcomeMessage(report).startsWith(QStringLiteral("バックアップに失敗しました")));
    QStringList after = QDir(QFileInfo(backup).absolutePath()).entryList(QDir::Files);
    after.removeAll(report.stem + QStringLiteral(".ini"));
    EXPECT_EQ(after, before);
    EXPECT_TRUE(databaseBackupMode(folder.clinicPath()).normal());
}

TEST(Validation, WarningsAloneAreNoDamage) {
    struct Case {
        const char* report;
        bool damaged;
    };
    // The engine's report of a database that a killed process left with a
    // page allocated but unused, and of a damaged index.
    const Case cases[] = {
        {"Summary of validation errors\n\tNumber of database page warnings\t: 1", false},
        {"Summary of validation errors\n\n\tNumber of index page errors\t: 13", true},
        {"Summary of validation errors", false},
        // The same as the status of the validation's last query.
        {"Summary of validation errors \tNumber of database page warnings\t: 2", false},
        {"Summary of validation errors \tNumber of index page errors\t: 13", true},
        {"Error while trying to read from file", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        EXPECT_EQ(validationFindsDamage({QString::fromUtf8(c.report)}), c.damaged);
    }
    EXPECT_FALSE(validationFindsDamage({}));
}

TEST(BackUpNames, TwoBackUpsInTheSameSecondGiveTwoBackUps) {
    BackupFolder folder;
    FixedClock clock(QDateTime(QDate(2024, 5, 1), QTime(12, 30, 0)));
    addPatients({QStringLiteral("1")});
    const BackupReport first = runBackup(label, kUserBackup);
    addPatients({QStringLiteral("2")});
    const BackupReport second = runBackup(label, kUserBackup);
    const BackupReport kept = runBackup(label, kUserBackup, BackupOptions{true});

    ASSERT_TRUE(first.ok && second.ok && kept.ok);
    EXPECT_EQ(QFileInfo(first.databaseFile).fileName(), QStringLiteral("USR2024-05-01123000.FDB"));
    EXPECT_EQ(QFileInfo(second.databaseFile).fileName(), QStringLiteral("USR2024-05-01123000_2.FDB"));
    EXPECT_EQ(QFileInfo(kept.databaseFile).fileName(), QStringLiteral("USR2024-05-01123000_keep.FDB"));
    // Each set is whole: its settings and its checksum under the same name
    // (checked before the engine opens the copies, which writes to them).
    for (const BackupReport* report : {&first, &second, &kept}) {
        EXPECT_TRUE(QFileInfo::exists(QDir(report->folder).filePath(report->stem + QStringLiteral(".ini"))));
        EXPECT_EQ(checkAgainstRecordedChecksum(report->databaseFile, report->databaseFile).verdict,
                  ChecksumCheck::Verdict::Matches);
    }
    EXPECT_EQ(chartNumbersIn(first.databaseFile), QStringList{QStringLiteral("1")});
    EXPECT_EQ(chartNumbersIn(second.databaseFile), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
}

TEST(BackUpParts, AProgramThatCannotBeCopiedIsNamedAndTheCommandSaysSo) {
    BackupFolder folder;
    const QDir backups(folder.filePath(QStringLiteral("BKData")));
    ASSERT_TRUE(QDir().mkpath(backups.path()));
    // A file where the PGM folder belongs: no program can be copied.
    writeFileBytes(backups.filePath(QStringLiteral("PGM")), "not a folder");

    const BackupReport report = runBackup(label, kUserBackup);

    EXPECT_TRUE(report.ok);
    EXPECT_TRUE(report.incomplete());
    ASSERT_EQ(report.notCopied.size(), 2) << report.notCopied.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(report.notCopied.first().startsWith(QStringLiteral("PGM/Tesmarin.exe: ")))
        << report.notCopied.first().toStdString();
    EXPECT_TRUE(backupOutcomeMessage(report).contains(QStringLiteral("次のものはコピーできませんでした")));
    const QString log = logTexts(folder.filePath(QStringLiteral("Log/Backup.log"))).join(QLatin1Char('\n'));
    EXPECT_TRUE(log.contains(QStringLiteral("\"PGM/Tesmarin.exe\"のバックアップ失敗: ")))
        << log.toStdString();

    const AdminProcessRun run =
        runAdminProcess({QStringLiteral("backup"), QStringLiteral("--home"), folder.path()});
    EXPECT_EQ(run.exitCode, backupPartsMissingExitCode) << run.output.toStdString();
    // (The command runs from the build, whose folder has no updater.)
    EXPECT_TRUE(run.output.contains(QStringLiteral("コピーできませんでした: PGM/Tesmarin.exe: ")))
        << run.output.toStdString();
}

// ---------------------------------------------------------------- full disks

TEST(BackUpOnAFullDisk, TheReasonNamesTheFullDiskAndThePath) {
    BackupFolder folder;
    SmallFileSystem disk(QFileInfo(folder.clinicPath()).size() / 2);
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    settings::writeText(settings::param::backupFolder, disk.path());

    const BackupReport report = runBackup(label, kUserBackup);

    EXPECT_FALSE(report.ok);
    EXPECT_TRUE(report.databaseError.contains(QStringLiteral("ディスクの空きがありません")))
        << report.databaseError.toStdString();
    EXPECT_TRUE(report.databaseError.contains(disk.path())) << report.databaseError.toStdString();
    EXPECT_TRUE(databaseBackupMode(folder.clinicPath()).normal());
    EXPECT_TRUE(QDir(disk.path()).entryList({QStringLiteral("*.part")}, QDir::Files).isEmpty());
}

TEST(BackUpOnAFullDisk, ADatabaseSharingTheFullDiskLeavesTheModeEndedAndKeepsItsChanges) {
    BackupFolder folder;
    const qint64 databaseSize = QFileInfo(folder.clinicPath()).size();
    SmallFileSystem disk(databaseSize * 3);
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    // The database and its back-ups on one disk, as on many clinic computers.
    const QString database = disk.filePath(QStringLiteral("TESMARIN.FDB"));
    ASSERT_TRUE(QFile::copy(folder.clinicPath(), database));
    settings::writeText(settings::data::clinicDatabase, database);
    settings::writeText(settings::param::backupFolder, disk.filePath(QStringLiteral("BKData")));
    ASSERT_TRUE(QDir().mkpath(disk.filePath(QStringLiteral("BKData"))));
    addPatients({QStringLiteral("A")});
    // Room for the delta file and part of the copy only.
    disk.fill(databaseSize / 2);
    // Changes made during the copy go into the delta file, which the end of
    // the mode merges back: it needs the room the failed copy took.
    int written = 0;
    setDatabaseCopyObserver([&] {
        const QString sql = QStringLiteral("insert into \"PATIENT\" (\"PATIENT_NO\") values ('during%1')");
        if (executeOn(database, sql.arg(written + 1)).isEmpty())
            ++written;
    });

    const BackupReport report = runBackup(label, kUserBackup);
    setDatabaseCopyObserver({});

    EXPECT_FALSE(report.ok);
    EXPECT_TRUE(report.databaseError.contains(QStringLiteral("ディスクの空きがありません")))
        << report.databaseError.toStdString();
    const BackupMode mode = databaseBackupMode(database);
    EXPECT_TRUE(mode.normal()) << mode.describe().toStdString();
    EXPECT_FALSE(QFileInfo::exists(database + QStringLiteral(".delta")));
    EXPECT_TRUE(
        QDir(disk.filePath(QStringLiteral("BKData"))).entryList({QStringLiteral("*.part")}).isEmpty());
    const QStringList numbers = chartNumbersIn(database);
    EXPECT_TRUE(numbers.contains(QStringLiteral("A")));
    EXPECT_EQ(numbers.size(), 1 + written);
}

// ---------------------------------------------------------------- the second place

TEST(SecondPlace, EveryFileOfTheBackUpIsCopiedThereAndChecked) {
    BackupFolder folder;
    TempFolder second;
    settings::writeText(settings::param::secondBackupFolder, second.path() + QStringLiteral("/"));
    addPatients({QStringLiteral("A")});

    const BackupReport report = runBackup(label, kUserBackup);

    ASSERT_TRUE(report.ok) << report.databaseError.toStdString();
    EXPECT_TRUE(report.secondPlace.copied()) << report.secondPlace.error.toStdString();
    EXPECT_FALSE(report.incomplete());
    const QStringList expected{report.stem + QStringLiteral(".FDB"),
                               report.stem + QStringLiteral(".FDB.sha256"),
                               report.stem + QStringLiteral(".ini")};
    EXPECT_EQ(QDir(second.path()).entryList(QDir::Files, QDir::Name), expected);
    for (const QString& name : expected)
        EXPECT_EQ(readFileBytes(QDir(second.path()).filePath(name)),
                  readFileBytes(QDir(report.folder).filePath(name)))
            << name.toStdString();
    // The copy there restores like the one here.
    const QString there = QDir(second.path()).filePath(report.stem + QStringLiteral(".FDB"));
    EXPECT_EQ(checkAgainstRecordedChecksum(there, there).verdict, ChecksumCheck::Verdict::Matches);
    EXPECT_EQ(chartNumbersIn(there), QStringList{QStringLiteral("A")});
}

TEST(SecondPlace, AMissingOrFullSecondPlaceIsReportedAndTheBackUpStillCounts) {
    BackupFolder folder;
    SmallFileSystem disk(QFileInfo(folder.clinicPath()).size() / 2);
    struct Case {
        QString place;
        const char* reason;
    };
    QList<Case> cases{
        {folder.filePath(QStringLiteral("unplugged-disk/backup")), "2か所目のバックアップ先がありません"}};
    if (disk.mounted())
        cases.append({disk.path(), "ディスクの空きがありません"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        settings::writeText(settings::param::secondBackupFolder, c.place);

        const BackupReport report = runBackup(label, kUserBackup);

        ASSERT_TRUE(report.ok) << report.databaseError.toStdString();
        EXPECT_TRUE(QFileInfo::exists(report.databaseFile));
        EXPECT_TRUE(report.incomplete());
        EXPECT_TRUE(report.secondPlace.error.contains(QString::fromUtf8(c.reason)))
            << report.secondPlace.error.toStdString();
        EXPECT_TRUE(
            backupOutcomeMessage(report).contains(QStringLiteral("2か所目へのコピーができませんでした")));
        // Nothing is made where the place should be, nothing half-written is left.
        EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("unplugged-disk"))));
        if (disk.mounted()) {
            EXPECT_TRUE(QDir(disk.path()).entryList(QDir::Files).isEmpty());
        }

        const AdminProcessRun run =
            runAdminProcess({QStringLiteral("backup"), QStringLiteral("--home"), folder.path()});
        EXPECT_EQ(run.exitCode, backupSecondPlaceFailedExitCode) << run.output.toStdString();
        EXPECT_TRUE(run.output.contains(QStringLiteral("2か所目へのコピーができませんでした: ")))
            << run.output.toStdString();
        EXPECT_TRUE(run.output.contains(QStringLiteral("バックアップが完了しました")));
    }
    if (!disk.mounted())
        GTEST_SKIP() << "the full second place was not tried: " << disk.skipReason().toStdString();
}
