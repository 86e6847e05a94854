// The keeping rule of the back-ups over a simulated year of nightly
// back-ups, and the rule as user.ini sets it.

#include "maintenance/BackupRotation.h"

#include "MaintenanceTestSupport.h"
#include "core/AppSettings.h"
#include "core/Clock.h"
#include "core/Settings.h"
#include "maintenance/BackUp.h"
#include "maintenance/screens/BackupWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <gtest/gtest.h>

using namespace tesmarin;
using namespace tesmarin::test;

namespace {

// The files one back-up leaves (the database as a stand-in of whole pages).
void writeBackUpSet(const QDir& folder, const QString& stem) {
    // Each back-up set is three files sharing one stem, so a kept set can be checked through its
    // .ini file, and the log count at the end of the year test multiplies sets by three.
    writeDatabaseLikeFile(folder.filePath(stem + QStringLiteral(".FDB")));
    writeFileBytes(folder.filePath(stem + QStringLiteral(".FDB.sha256")), "0  x\n");
    writeFileBytes(folder.filePath(stem + QStringLiteral(".ini")), "[Data]\n");
}

// The stem is the prefix followed by backupTimeStamp of the moment, which is the form
// parseBackupName reads back into prefix, time and stem.
QString stemOf(const QString& prefix, const QDateTime& moment) {
    return prefix + backupTimeStamp(moment);
}

// The three files of one set collapse into a single stem, and names that parseBackupName rejects
// add nothing; in the year test those include notes.txt and USR-copy-by-hand.FDB.
QSet<QString> stemsIn(const QDir& folder) {
    QSet<QString> stems;
    for (const QString& name : folder.entryList(QDir::Files)) {
        if (const auto parsed = parseBackupName(name))
            stems.insert(parsed->stem);
    }
    return stems;
}

} // namespace

TEST(KeepingRule, AYearOfNightlyBackUpsKeepsExactlyWhatTheRuleSays) {
    InstalledFolder folder;
    TempFolder secondPlace;
    // With a second back-up folder set, pruneBackups also prunes that folder, and the test checks
    // it against the same expectation.
    settings::writeText(settings::param::secondBackupFolder, secondPlace.path());
    const QDir backups(folder.filePath(QStringLiteral("BKData")));
    ASSERT_TRUE(QDir().mkpath(backups.path()));
    // What the rule never touches: a back-up kept by hand, other files.
    writeBackUpSet(backups, QStringLiteral("USR2025-03-03100000") + keptByHandMark());
    writeFileBytes(backups.filePath(QStringLiteral("notes.txt")), "x");
    writeDatabaseLikeFile(backups.filePath(QStringLiteral("USR-copy-by-hand.FDB")));

    // Counts only the nightly user back-ups, and the count is checked after the loop.
    int made = 0;
    for (QDate day(2025, 1, 1); day <= QDate(2025, 12, 31); day = day.addDays(1)) {
        // The clinic is closed from 10 to 20 August: no back-up then.
        const bool closed = day >= QDate(2025, 8, 10) && day <= QDate(2025, 8, 20);
        // Safety copies before a merge on the 1st and the 15th.
        if (!closed && (day.day() == 1 || day.day() == 15)) {
            const QDateTime morning(day, QTime(9, 0, 0));
            FixedClock clock(morning);
            // Safety copies go into both folders, so each one is counted once per folder when
            // removals are tallied.
            writeBackUpSet(backups, stemOf(systemBackupPrefix(), morning));
            writeBackUpSet(QDir(secondPlace.path()), stemOf(systemBackupPrefix(), morning));
        }
        // Only a .FDB file is written for this name, with no .ini or checksum.
        if (day == QDate(2025, 12, 5))
            writeDatabaseLikeFile(backups.filePath(QStringLiteral("RS2025-12-05110000.FDB")));
        // A closed day writes no nightly set and runs no prune, so its days drop out of the count
        // of recent days.
        if (closed)
            continue;
        const QDateTime night(day, QTime(22, 0, 0));
        // Fixing the clock at 22:00 makes pruneBackups measure every age from that night.
        FixedClock clock(night);
        writeBackUpSet(backups, stemOf(userBackupPrefix(), night));
        writeBackUpSet(QDir(secondPlace.path()), stemOf(userBackupPrefix(), night));
        // A second one in the same second on 30 December.
        if (day == QDate(2025, 12, 30))
            writeBackUpSet(backups, stemOf(userBackupPrefix(), night) + QStringLiteral("_2"));
        ++made;
        // Pruning runs after every night, so any set can be removed on the night its day, month or
        // safety window runs out.
        pruneBackups();

        if (day == QDate(2025, 8, 25)) {
            // After the closed days the 14 days that have back-ups reach back
            // to 1 August; July keeps its last copy.
            QSet<QDate> days;
            // The stem gets ".FDB" appended so the same parser can classify it; only user back-ups
            // not kept by hand from July onward are gathered.
            for (const QString& stem : stemsIn(backups)) {
                const auto parsed = parseBackupName(stem + QStringLiteral(".FDB"));
                if (parsed->prefix == userBackupPrefix() && !parsed->keptByHand &&
                    parsed->taken.date() >= QDate(2025, 7, 1))
                    days.insert(parsed->taken.date());
            }
            // The expected days are 9 days (1–9 August) plus 5 days (21–25 August), making 14,
            // plus 31 July kept as July's last copy.
            QSet<QDate> expectedDays{QDate(2025, 7, 31)};
            for (int d = 1; d <= 9; ++d)
                expectedDays.insert(QDate(2025, 8, d));
            for (int d = 21; d <= 25; ++d)
                expectedDays.insert(QDate(2025, 8, d));
            EXPECT_EQ(days, expectedDays);
        }
    }
    // The year has 365 days, less the 11 closed days from 10 to 20 August inclusive, leaving 354
    // nightly sets.
    ASSERT_EQ(made, 365 - 11);

    QSet<QString> expected;
    // Days 18 to 31 December are the 14 newest days on the last night.
    for (int day = 18; day <= 31; ++day)
        expected.insert(QStringLiteral("USR2025-12-") + QString::number(day) + QStringLiteral("220000"));
    expected.insert(QStringLiteral("USR2025-12-30220000_2"));
    // These are the last nightly sets of January to November; December's is already among the
    // newest days, and 28 February holds because 2025 is not a leap year.
    for (const char* monthEnd :
         {"01-31", "02-28", "03-31", "04-30", "05-31", "06-30", "07-31", "08-31", "09-30", "10-31", "11-30"})
        expected.insert(QStringLiteral("USR2025-") + QLatin1String(monthEnd) + QStringLiteral("220000"));
    expected.insert(QStringLiteral("Vorkel2025-12-15090000")); // 1 December is more than 30 days ago
    expected.insert(QStringLiteral("RS2025-12-05110000"));
    expected.insert(QStringLiteral("USR2025-03-03100000") + keptByHandMark());
    EXPECT_EQ(stemsIn(backups), expected);
    // Every kept back-up is whole; the other files stay.
    for (const QString& stem : expected) {
        // The replaced-database stem was written as a lone .FDB, so only the other stems are
        // checked for their .ini.
        if (!stem.startsWith(replacedDatabasePrefix())) {
            EXPECT_TRUE(QFileInfo::exists(backups.filePath(stem + QStringLiteral(".ini"))))
                << stem.toStdString();
        }
    }
    EXPECT_TRUE(QFileInfo::exists(backups.filePath(QStringLiteral("notes.txt"))));
    EXPECT_TRUE(QFileInfo::exists(backups.filePath(QStringLiteral("USR-copy-by-hand.FDB"))));

    // The second place is kept by the same rule.
    QSet<QString> expectedThere = expected;
    // The second place never received the _2 set, the replaced-database file or the set kept by
    // hand, so these three stems are dropped from its expectation.
    expectedThere.remove(QStringLiteral("USR2025-12-30220000_2"));
    expectedThere.remove(QStringLiteral("RS2025-12-05110000"));
    expectedThere.remove(QStringLiteral("USR2025-03-03100000") + keptByHandMark());
    EXPECT_EQ(stemsIn(QDir(secondPlace.path())), expectedThere);

    // One log line per file removed.
    const QStringList log = logTexts(folder.filePath(QStringLiteral("Log/SYSTEM.log")));
    // Safety copies are 2 a month for 12 months, 24 in all, less 15 August when the clinic was
    // closed; that gives (354 + 23) × 3 = 1131 files.
    const qsizetype madeFiles = qsizetype(made + 24 - 1 /* closed on 15 August */) * 3;
    // expected holds 29 stems, and 27 of them are full sets, giving 81 + 1 + 3 = 85 files left in
    // BKData.
    const qsizetype keptFiles = qsizetype(expected.size() - 2) * 3 + 1 /* RS */ + 3 /* kept by hand */;
    qsizetype removedHere = 0;
    for (const QString& line : log) {
        // Every line in SYSTEM.log must be a removal line, so pruning logs nothing else there.
        ASSERT_TRUE(line.startsWith(QStringLiteral("バックアップファイル削除:"))) << line.toStdString();
        // Lines naming the second place are left out, so only removals from BKData are counted.
        removedHere += line.contains(secondPlace.path()) ? 0 : 1;
    }
    // 1131 + 3 + 1 + 3 − 85 = 1053 removal lines are expected for BKData.
    EXPECT_EQ(removedHere, madeFiles + 3 /* 30 December, _2 */ + 1 /* RS */ + 3 - keptFiles);
}

TEST(KeepingRule, IsReadFromTheSettingsFileAndWrittenThereByABackUp) {
    BackupFolder folder;
    // Missing keys: the defaults, written into user.ini by the first back-up.
    EXPECT_EQ(settings::readStored(settings::param::backupKeepDays), QString());
    {
        FixedClock clock(QDateTime(QDate(2023, 6, 1), QTime(12, 0, 0)));
        ASSERT_TRUE(runBackup(QStringLiteral("[テスト]"), kUserBackup).ok);
    }
    // A fresh folder stores nothing, so these are the defaults the first back-up wrote.
    EXPECT_EQ(settings::readStored(settings::param::backupKeepDays), QStringLiteral("14"));
    EXPECT_EQ(settings::readStored(settings::param::backupKeepMonths), QStringLiteral("12"));
    EXPECT_EQ(settings::readStored(settings::param::backupSafetyDays), QStringLiteral("30"));

    struct Case {
        const char* days;
        const char* months;
        const char* safetyDays;
        BackupKeepingRule rule;
    };
    // Zero months is accepted as 0, while zero days or zero safety days falls back to the default,
    // as do text and negative values.
    const Case cases[] = {
        {"3", "0", "7", {3, 0, 7}},
        {"x", "-1", "0", {14, 12, 30}}, // unusable values give the defaults
        {"0", "24", "90", {14, 24, 90}},
    };
    for (const Case& c : cases) {
        settings::writeText(settings::param::backupKeepDays, QLatin1String(c.days));
        settings::writeText(settings::param::backupKeepMonths, QLatin1String(c.months));
        settings::writeText(settings::param::backupSafetyDays, QLatin1String(c.safetyDays));
        const BackupKeepingRule rule = backupKeepingRule();
        EXPECT_EQ(rule.days, c.rule.days) << c.days;
        EXPECT_EQ(rule.months, c.rule.months) << c.months;
        EXPECT_EQ(rule.safetyDays, c.rule.safetyDays) << c.safetyDays;
    }

    // Three days and no monthly copies: only the three newest days remain.
    settings::writeText(settings::param::backupKeepDays, QStringLiteral("3"));
    settings::writeText(settings::param::backupKeepMonths, QStringLiteral("0"));
    const QDir backups(folder.filePath(QStringLiteral("BKData")));
    for (const char* stem : {"USR2024-01-01220000", "USR2024-01-02220000", "USR2024-01-03220000",
                             "USR2024-01-04220000", "USR2024-01-04230000"})
        writeBackUpSet(backups, QLatin1String(stem));
    // The clock is 8:00 on 5 January, and the rule keeps the three newest calendar days that have
    // sets, so both sets from 4 January remain and only 1 January goes.
    FixedClock clock(QDateTime(QDate(2024, 1, 5), QTime(8, 0, 0)));
    pruneBackups();
    QSet<QString> users;
    for (const QString& stem : stemsIn(backups)) {
        if (stem.startsWith(QStringLiteral("USR2024")))
            users.insert(stem);
    }
    EXPECT_EQ(users,
              (QSet<QString>{QStringLiteral("USR2024-01-02220000"), QStringLiteral("USR2024-01-03220000"),
                             QStringLiteral("USR2024-01-04220000"), QStringLiteral("USR2024-01-04230000")}));
}

TEST(KeepingRule, TheBackUpScreenShowsIt) {
    BackupFolder folder;
    BackupWindow screen;
    const QString text = screen.keepingRuleShown();
    // The fresh folder holds the default rule, so the text must show 14 days, 12 months and 30
    // days.
    EXPECT_TRUE(text.startsWith(keepingRuleText(backupKeepingRule())));
    EXPECT_TRUE(text.contains(QStringLiteral("最近の14日分"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("最近の12か月分の各月の最後の1つ")));
    EXPECT_TRUE(text.contains(QStringLiteral("30日間")));
}
