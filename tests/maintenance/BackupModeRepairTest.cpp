// A back-up killed while it switches the engine's backup mode leaves the
// header and the catalogue apart. The states are made with the engine's own
// statements (leaveBackupModeHalfSwitched); every one of them must be ended
// by the next back-up, at the program's start, and before a restore, and a
// database in backup mode is never kept or replaced as its main file alone.

#include "MaintenanceTestSupport.h"
#include "maintenance/BackUp.h"
#include "maintenance/DatabaseFile.h"
#include "maintenance/DatabaseRestore.h"

#include <QDir>
#include <QFileInfo>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

using namespace tesmarin;
using namespace tesmarin::test;

namespace {

struct HalfSwitch {
    const char* name;
    const char* statement; // killed between its header switch and its commit
    int header;            // what it leaves: the header's state
    bool catalogue;        // and whether the catalogue still says "backing up"
};

// BEGIN BACKUP cut short: the header in backup mode, the catalogue not.
// END BACKUP cut short: the header back to normal, the catalogue still flagged.
const HalfSwitch halfSwitches[] = {
    {"BeginCutShort", "ALTER DATABASE BEGIN BACKUP", 1, false},
    {"EndCutShort", "ALTER DATABASE END BACKUP", 0, true},
};

class LeftBackupMode : public ::testing::TestWithParam<HalfSwitch> {
protected:
    // Makes the state; END BACKUP needs the database in backup mode first.
    void leaveState() {
        if (QByteArray(GetParam().statement).contains("END")) {
            ASSERT_EQ(executeOn(folder.clinicPath(), QStringLiteral("ALTER DATABASE BEGIN BACKUP")),
                      QString());
        }
        ASSERT_EQ(leaveBackupModeHalfSwitched(folder.clinicPath(), GetParam().statement), QString());
        const BackupMode mode = databaseBackupMode(folder.clinicPath());
        ASSERT_EQ(mode.header, GetParam().header) << mode.describe().toStdString();
        ASSERT_EQ(mode.catalogue, GetParam().catalogue) << mode.describe().toStdString();
    }

    void expectNormalMode() {
        const BackupMode mode = databaseBackupMode(folder.clinicPath());
        EXPECT_TRUE(mode.normal()) << mode.describe().toStdString();
        EXPECT_FALSE(QFileInfo::exists(folder.clinicPath() + QStringLiteral(".delta")));
    }

    QString backupLog() const {
        return logTexts(folder.filePath(QStringLiteral("Log/Backup.log"))).join(QLatin1Char('\n'));
    }

    BackupFolder folder;
};

} // namespace

TEST_P(LeftBackupMode, TheStatementsThemselvesRefuseToRun) {
    leaveState();
    // What made every later back-up fail before the repair looked at both.
    const QString refused = GetParam().header == 1 ? QStringLiteral("ALTER DATABASE END BACKUP")
                                                   : QStringLiteral("ALTER DATABASE BEGIN BACKUP");
    EXPECT_FALSE(executeOn(folder.clinicPath(), refused).isEmpty());
}

TEST_P(LeftBackupMode, TheNextBackUpEndsItSaysSoAndCopiesEveryPatient) {
    addPatients({QStringLiteral("before")});
    leaveState();
    // Written while the state lasts: with the header in backup mode it goes
    // into the delta file.
    addPatients({QStringLiteral("during")});

    const BackupReport report = runBackup(QStringLiteral("[テスト]"), kUserBackup);

    ASSERT_TRUE(report.ok) << report.databaseError.toStdString();
    expectNormalMode();
    EXPECT_EQ(chartNumbersIn(report.databaseFile),
              (QStringList{QStringLiteral("before"), QStringLiteral("during")}));
    EXPECT_EQ(chartNumbersIn(folder.clinicPath()),
              (QStringList{QStringLiteral("before"), QStringLiteral("during")}));
    const BackupMode left{GetParam().header, GetParam().catalogue, QString()};
    EXPECT_TRUE(backupLog().contains(QStringLiteral("で残ったバックアップモードを終了しました（") +
                                     left.describe() + QStringLiteral("）")))
        << backupLog().toStdString();
    // And the one after it has nothing to repair.
    ASSERT_TRUE(runBackup(QStringLiteral("[テスト]"), kUserBackup).ok);
    expectNormalMode();
}

TEST_P(LeftBackupMode, TheProgramsStartEndsItWithALogLineUnlessABackUpRuns) {
    leaveState();
    addPatients({QStringLiteral("during")});
    {
        // A back-up that runs holds the copy lock: its mode is left alone.
        const int held =
            ::open(QFile::encodeName(folder.clinicPath() + QStringLiteral(".backup.lock")).constData(),
                   O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(held, 0);
        ASSERT_EQ(::flock(held, LOCK_EX), 0);
        EXPECT_TRUE(repairBackupModeAtStart().isEmpty());
        ::close(held);
        EXPECT_FALSE(databaseBackupMode(folder.clinicPath()).normal());
    }

    const QStringList lines = repairBackupModeAtStart();

    ASSERT_EQ(lines.size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("[起動時]前回のバックアップ")));
    EXPECT_TRUE(lines.first().contains(QStringLiteral("で残ったバックアップモードを終了しました")));
    EXPECT_TRUE(backupLog().contains(lines.first()));
    expectNormalMode();
    EXPECT_EQ(chartNumbersIn(folder.clinicPath()), QStringList{QStringLiteral("during")});
    EXPECT_TRUE(repairBackupModeAtStart().isEmpty());
}

TEST_P(LeftBackupMode, ARestoreEndsItFirstAndKeepsTheWholeDatabase) {
    addPatients({QStringLiteral("A")});
    const BackupReport backup = runBackup(QStringLiteral("[テスト]"), kUserBackup);
    ASSERT_TRUE(backup.ok) << backup.databaseError.toStdString();
    leaveState();
    // The newest patient lives in the delta file while the header is in
    // backup mode; the kept database must hold it all the same.
    addPatients({QStringLiteral("newest")});

    const DatabaseRestoreOutcome outcome = restoreDatabase({backup.databaseFile, 10, {}});

    ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
    expectNormalMode();
    EXPECT_EQ(chartNumbersIn(folder.clinicPath()), QStringList{QStringLiteral("A")});
    ASSERT_FALSE(outcome.keptFile.isEmpty());
    EXPECT_FALSE(fileIsInBackupMode(outcome.keptFile));
    EXPECT_EQ(chartNumbersIn(outcome.keptFile), (QStringList{QStringLiteral("A"), QStringLiteral("newest")}));
    EXPECT_TRUE(backupLog().contains(QStringLiteral("[データ復元]前回のバックアップ")))
        << backupLog().toStdString();
}

INSTANTIATE_TEST_SUITE_P(KilledAtTheModeSwitch, LeftBackupMode, ::testing::ValuesIn(halfSwitches),
                         [](const ::testing::TestParamInfo<HalfSwitch>& param) { return param.param.name; });

TEST(LeftBackupMode, AWholeBackupModeIsEndedToo) {
    BackupFolder folder;
    ASSERT_EQ(executeOn(folder.clinicPath(), QStringLiteral("ALTER DATABASE BEGIN BACKUP")), QString());
    addPatients({QStringLiteral("during")});
    const BackupMode mode = databaseBackupMode(folder.clinicPath());
    ASSERT_EQ(mode.header, 1);
    ASSERT_TRUE(mode.catalogue);
    // Read directly, the file says it is not whole on its own.
    EXPECT_TRUE(fileIsInBackupMode(folder.clinicPath()));

    const BackupReport report = runBackup(QStringLiteral("[テスト]"), kUserBackup);

    ASSERT_TRUE(report.ok) << report.databaseError.toStdString();
    EXPECT_TRUE(databaseBackupMode(folder.clinicPath()).normal());
    EXPECT_FALSE(fileIsInBackupMode(folder.clinicPath()));
    EXPECT_EQ(chartNumbersIn(report.databaseFile), QStringList{QStringLiteral("during")});
}
