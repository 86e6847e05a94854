// The hand-over of "データ復元" and the restore program, which runs as its own
// process on the program folder of the test.

#include "MaintenanceTestSupport.h"
#include "core/AppSettings.h"
#include "core/Clock.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "core/WorkControl.h"
#include "db/ClinicStores.h"
#include "db/Connections.h"
#include "maintenance/BackUp.h"
#include "maintenance/DatabaseRestore.h"
#include "maintenance/RestoreHandOver.h"
#include "maintenance/screens/RestoreWaitDialog.h"
#include "platform/SingleInstance.h"
#include "support/StoreRows.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tesmarin;
using namespace tesmarin::test;

namespace {

// Outcome of one restore process: exitCode stays -1 when the process did not end normally (crashed
// or was killed by finish), and output holds standard output followed by standard error, so text
// checks see both streams.
struct RestoreRun {
    int exitCode = -1;
    QString output;
};

// The restore program's command line: the back-up path first, an empty string in second place,
// then --home with the program folder, --terminal, and --wait with the number of seconds.
QStringList restoreArguments(const QString& backup, const QString& home, int waitSeconds) {
    return {backup,
            QString(),
            QStringLiteral("--home"),
            home,
            QStringLiteral("--terminal"),
            QStringLiteral("--wait"),
            QString::number(waitSeconds)};
}

// Waits up to 120000 ms (two minutes); a process still running then is killed and waited for again
// before its output is read, and its exit code is reported as -1 so no test can take a hung run
// for a success or a refusal.
RestoreRun finish(QProcess& process) {
    RestoreRun run;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError());
    return run;
}

// Starts the restore executable named by TESMARIN_RESTORE_EXE and blocks until finish returns; the
// default wait of 5 seconds is passed on as --wait.
RestoreRun runRestore(const QString& backup, const QString& home, int waitSeconds = 5) {
    QProcess process;
    process.start(QStringLiteral(TESMARIN_RESTORE_EXE), restoreArguments(backup, home, waitSeconds));
    return finish(process);
}

// Files in the home folder's BKData whose names start with replacedDatabasePrefix and end in .FDB,
// that is, the copies of a replaced database; an empty list means no database was replaced.
QStringList keptDatabases(const QString& home) {
    return QDir(QDir(home).filePath(QStringLiteral("BKData")))
        .entryList({replacedDatabasePrefix() + QStringLiteral("*.FDB")}, QDir::Files);
}

// A program folder whose clinic database holds patient "A" in a user
// back-up and "A" and "B" now.
class RestoreProgram : public ::testing::Test {
protected:
    // The order gives the fixture its meaning: "A" is added, the user back-up is taken, then "B"
    // is added, so the back-up holds only "A" and the live database "A" and "B"; a restore shows
    // as "B" disappearing.
    void SetUp() override {
        addPatients({QStringLiteral("A")});
        const BackupReport report = runBackup(QStringLiteral("[テスト]"), kUserBackup);
        // A fatal failure here stops the test body from running, so no test works on a missing
        // back-up.
        ASSERT_TRUE(report.ok) << report.databaseError.toStdString();
        // The back-up path is the report's folder joined with prefix, stamp and ".FDB".
        backup = QDir(report.folder).filePath(report.prefix + report.stamp + QStringLiteral(".FDB"));
        addPatients({QStringLiteral("B")});
    }

    // The program folder of the test, passed to the restore program as --home.
    BackupFolder folder;
    QString backup;
    // The chart numbers of the live database while nothing has changed.
    const QStringList before{QStringLiteral("A"), QStringLiteral("B")};
};

} // namespace

TEST_F(RestoreProgram, PutsTheBackUpInPlaceAndKeepsTheReplacedDatabase) {
    const RestoreRun run = runRestore(backup, folder.path());

    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("データ復元が完了しました"))) << run.output.toStdString();
    EXPECT_EQ(chartNumbersIn(folder.clinicPath()), QStringList{QStringLiteral("A")});
    const QStringList kept = keptDatabases(folder.path());
    ASSERT_EQ(kept.size(), 1);
    // The kept copy must hold both patients, proving it is the database as it was before the
    // restore and not a second copy of the back-up.
    EXPECT_EQ(chartNumbersIn(QDir(folder.filePath(QStringLiteral("BKData"))).filePath(kept.first())), before);
    EXPECT_TRUE(run.output.contains(kept.first()));
    // The back-up itself is left as it was, and nothing temporary remains.
    EXPECT_EQ(chartNumbersIn(backup), QStringList{QStringLiteral("A")});
    // The ".part" file beside the database is a temporary copy and must not remain after success.
    EXPECT_FALSE(QFileInfo::exists(folder.clinicPath() + QStringLiteral(".part")));
    const QStringList log = logTexts(folder.filePath(QStringLiteral("Log/Backup.log")));
    ASSERT_FALSE(log.isEmpty());
    EXPECT_TRUE(log.last().startsWith(QStringLiteral("[データ復元]完了: "))) << log.last().toStdString();
}

TEST_F(RestoreProgram, WaitsUntilTheProgramHasEnded) {
    // Held through a unique_ptr so the lock can be released in the middle of the test, while the
    // restore process is still running.
    auto running = std::make_unique<SingleInstance>(folder.path());
    ASSERT_TRUE(running->tryAcquire());

    QProcess process;
    process.start(QStringLiteral(TESMARIN_RESTORE_EXE), restoreArguments(backup, folder.path(), 60));
    ASSERT_TRUE(process.waitForStarted());
    // While the program runs, the restore waits and changes nothing, and
    // says at once what it waits for.
    EXPECT_FALSE(process.waitForFinished(1500));
    EXPECT_EQ(chartNumbersIn(folder.clinicPath()), before);
    // Read now, while the process still runs; what is read here no longer appears in the output
    // that finish collects later.
    const QString told = QString::fromLocal8Bit(process.readAllStandardError());
    EXPECT_TRUE(told.contains(QStringLiteral("プログラムの終了を待っています。"))) << told.toStdString();

    // Releasing the lock is what lets the waiting restore go on; its 60-second wait leaves room
    // for this.
    running.reset();
    const RestoreRun run = finish(process);
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_EQ(chartNumbersIn(folder.clinicPath()), QStringList{QStringLiteral("A")});
}

TEST_F(RestoreProgram, TheWaitingWindowShowsAtOnceAndItsCancelStopsWithoutChanges) {
    SingleInstance running(folder.path());
    ASSERT_TRUE(running.tryAcquire());

    RestoreWaitDialog window;
    QString shownText;
    bool shownBeforeCancel = false;
    QElapsedTimer sinceStart;
    qint64 shownAfter = -1;
    // The person at the screen reads the window, then presses "キャンセル".
    QTimer::singleShot(600, &window, [&] {
        shownBeforeCancel = window.isVisible();
        shownText = window.labelText();
        for (QPushButton* button : window.findChildren<QPushButton*>()) {
            if (button->text() == QStringLiteral("キャンセル"))
                button->click();
        }
    });
    // Back-up, a 60-second wait, and an empty callback that is set just below.
    DatabaseRestoreRequest request{backup, 60, {}};
    // Records how long after the start the first waiting text came, then passes the window's
    // answer back to the restore.
    request.whileWaiting = [&](const QString& text) {
        if (shownAfter < 0)
            shownAfter = sinceStart.elapsed();
        return window.keepWaiting(text);
    };
    sinceStart.start();
    const DatabaseRestoreOutcome outcome = restoreDatabase(request);

    EXPECT_TRUE(shownBeforeCancel);
    EXPECT_GE(shownAfter, 0);
    // The window must appear within a second, not only after the wait has run out.
    EXPECT_LT(shownAfter, 1000); // at once, not after the wait
    EXPECT_EQ(shownText, waitingForProgramText());
    EXPECT_TRUE(shownText.contains(QStringLiteral("プログラムの終了を待っています")));
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.message.contains(QStringLiteral("キャンセルされました")))
        << outcome.message.toStdString();
    // Ending well under the 60-second wait shows the cancel was acted on, not the wait running
    // out.
    EXPECT_LT(sinceStart.elapsed(), 30000);
    EXPECT_EQ(chartNumbersIn(folder.clinicPath()), before);
    EXPECT_TRUE(keptDatabases(folder.path()).isEmpty());
    const QStringList log = logTexts(folder.filePath(QStringLiteral("Log/Backup.log")));
    ASSERT_FALSE(log.isEmpty());
    EXPECT_TRUE(log.last().startsWith(QStringLiteral("[データ復元]中止: キャンセルされました")))
        << log.last().toStdString();
}

TEST_F(RestoreProgram, StopsWithoutChangesWhenTheProgramDoesNotEnd) {
    SingleInstance running(folder.path());
    ASSERT_TRUE(running.tryAcquire());

    // The lock stays held and the restore waits only 1 second, so it must give up with exit code
    // 1.
    const RestoreRun run = runRestore(backup, folder.path(), 1);

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.output.contains(QStringLiteral("プログラムが終了しませんでした")))
        << run.output.toStdString();
    EXPECT_EQ(chartNumbersIn(folder.clinicPath()), before);
    EXPECT_TRUE(keptDatabases(folder.path()).isEmpty());
}

TEST_F(RestoreProgram, StopsWithoutChangesWhileTheDatabaseIsInUse) {
    // This process keeps the database open, as a running tesmarin-admin or a
    // server would.
    Connections dataModule;
    ClinicStores clinic(dataModule);
    PatientRecords list;
    // Listing the patients opens the clinic database in this process and keeps it open while the
    // restore runs.
    ASSERT_TRUE(test::listAllPatients(clinic.patients, QStringLiteral("1"), list));

    const RestoreRun run = runRestore(backup, folder.path(), 2);

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.output.contains(QStringLiteral("データベースが使用中です"))) << run.output.toStdString();
    // Closed before chartNumbersIn opens the database again to check that it is unchanged.
    dataModule.closeClinic();
    EXPECT_EQ(chartNumbersIn(folder.clinicPath()), before);
    EXPECT_TRUE(keptDatabases(folder.path()).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder.clinicPath() + QStringLiteral(".part")));
}

TEST_F(RestoreProgram, RefusesFilesThatAreNotUsableBackUps) {
    const QString notADatabase = folder.filePath(QStringLiteral("BKData/USR2024-01-01000000.FDB"));
    writeFileBytes(notADatabase, QByteArray(16384, 'x'));
    struct Case {
        QString file;
        const char* message;
    };
    // A file of 16384 bytes of 'x' in BKData, a file that does not exist, and the live clinic
    // database itself; each must be refused with its own message and leave everything as it was.
    const Case cases[] = {
        {notADatabase, "このバックアップデータは使えません"},
        {folder.filePath(QStringLiteral("BKData/none.FDB")), "バックアップデータがありません"},
        {folder.clinicPath(), "バックアップデータがデータベースそのものです"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const RestoreRun run = runRestore(c.file, folder.path());
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.output.contains(QString::fromUtf8(c.message))) << run.output.toStdString();
        EXPECT_TRUE(run.output.contains(QStringLiteral("データベースは変更していません")));
        EXPECT_EQ(chartNumbersIn(folder.clinicPath()), before);
        EXPECT_TRUE(keptDatabases(folder.path()).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(folder.clinicPath() + QStringLiteral(".part")));
    }
}

TEST_F(RestoreProgram, RefusesADatabaseOnAnotherComputer) {
    // A clinic server setting pointing to another computer must make the restore refuse before
    // touching anything.
    settings::writeText(settings::data::clinicServer, QStringLiteral("192.0.2.10"));

    const RestoreRun run = runRestore(backup, folder.path());

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.output.contains(QStringLiteral("別のコンピューター上"))) << run.output.toStdString();
    EXPECT_EQ(chartNumbersIn(folder.clinicPath()), before);
}

TEST_F(RestoreProgram, PutsTheBackUpInPlaceOfAMissingDatabase) {
    // With no database in place there is nothing to replace, so the restore succeeds and keeps no
    // copy.
    ASSERT_TRUE(QFile::remove(folder.clinicPath()));

    const RestoreRun run = runRestore(backup, folder.path());

    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_EQ(chartNumbersIn(folder.clinicPath()), QStringList{QStringLiteral("A")});
    EXPECT_TRUE(keptDatabases(folder.path()).isEmpty());
}

// ---------------------------------------------------------------- hand-over

namespace {

// Stands in for the services runRestoreHandOver calls, in the order chooser, start, quit, release,
// and counts each call; releasesBeforeStart stays -1 unless the start is called, and then holds
// the number of releases done before it.
struct HandOverProbe {
    bool chosen = true;
    QString file;
    bool startResult = true;
    QStringList started;
    int quits = 0;
    int releases = 0;
    int releasesBeforeStart = -1;

    RestoreHandOverServices services() {
        return {[this](QString& out) {
                    out = file;
                    return chosen;
                },
                [this](const QString& backup) {
                    started.append(backup);
                    // Captured at the moment of the start, so the test can check that the release
                    // came first.
                    releasesBeforeStart = releases;
                    return startResult;
                },
                [this] { ++quits; },
                // This test process keeps using its engine; the release
                // itself is tested in a process of its own.
                [this] { ++releases; }};
    }
};

const QString noChoice = QStringLiteral("バックアップデータの選択がないのでデータ復元を中止します。");
const QString question =
    QStringLiteral("データ復元を行いますがよろしいですか？\nデータ復元を反映させるために終了します。");

} // namespace

TEST(RestoreHandOver, NothingChosenStopsWithTheWarning) {
    BackupFolder folder;
    struct Case {
        bool chosen;
        const char* file;
    };
    // The chooser cancelled, an empty file name, and a name of spaces only must all count as
    // nothing chosen and give one warning.
    for (const Case& c : {Case{false, "/x/USR.FDB"}, Case{true, ""}, Case{true, "   "}}) {
        RecordingMessenger messages;
        HandOverProbe probe;
        probe.chosen = c.chosen;
        probe.file = QString::fromUtf8(c.file);
        EXPECT_EQ(runRestoreHandOver(probe.services()), RestoreHandOverResult::NothingChosen);
        ASSERT_EQ(messages.entries().size(), 1);
        EXPECT_EQ(messages.entries().first().text, noChoice);
        EXPECT_EQ(messages.entries().first().icon, MessageIcon::Warning);
        EXPECT_TRUE(probe.started.isEmpty());
        EXPECT_EQ(probe.quits, 0);
    }
    // No BKData folder shows that no system back-up was taken.
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("BKData"))));
}

TEST(RestoreHandOver, DeclinedQuestionChangesNothing) {
    BackupFolder folder;
    RecordingMessenger messages;
    messages.queueAnswer(false);
    HandOverProbe probe;
    probe.file = QStringLiteral("/backups/USR2024-05-01123000.FDB");

    // The queued "no" answers the question, so the hand-over stops before any back-up, start or
    // quit.
    EXPECT_EQ(runRestoreHandOver(probe.services()), RestoreHandOverResult::Declined);
    EXPECT_EQ(messages.texts(), QStringList{question});
    EXPECT_TRUE(probe.started.isEmpty());
    EXPECT_EQ(probe.quits, 0);
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("BKData"))));
}

TEST(RestoreHandOver, MakesASystemBackUpStartsTheRestoreProgramAndEnds) {
    // The program quits whether or not the restore program starts; only the result and the extra
    // failure message differ.
    for (const bool startWorks : {true, false}) {
        SCOPED_TRACE(startWorks);
        BackupFolder folder;
        // The fixed time 2024-06-01 09:00:00 gives the system back-up its name,
        // Vorkel2024-06-01090000.FDB.
        FixedClock clock(QDateTime(QDate(2024, 6, 1), QTime(9, 0, 0)));
        RecordingMessenger messages;
        messages.queueAnswer(true);
        HandOverProbe probe;
        probe.file = QStringLiteral("/backups/USR2024-05-01123000.FDB");
        probe.startResult = startWorks;

        EXPECT_EQ(runRestoreHandOver(probe.services()),
                  startWorks ? RestoreHandOverResult::Started : RestoreHandOverResult::StartFailed);

        EXPECT_EQ(probe.started, QStringList{probe.file});
        EXPECT_EQ(probe.quits, 1);
        // The databases are let go before the restore program starts.
        EXPECT_EQ(probe.releasesBeforeStart, 1);
        EXPECT_TRUE(QFileInfo::exists(folder.filePath(QStringLiteral("BKData/Vorkel2024-06-01090000.FDB"))));
        const QStringList log = logTexts(folder.filePath(QStringLiteral("Log/Backup.log")));
        ASSERT_FALSE(log.isEmpty());
        EXPECT_EQ(
            log.first(),
            QStringLiteral("[データ保守]データ復元前:\"Vorkel2024-06-01090000.FDB\"名でバックアップ完了"));
        QStringList expected{question};
        if (!startWorks)
            expected.append(QStringLiteral("データ復元に失敗しました"));
        EXPECT_EQ(messages.texts(), expected);
    }
}

TEST_F(RestoreProgram, HandOverStartsTheRealRestoreProgramWithTheProgramFolder) {
    RecordingMessenger messages;
    messages.queueAnswer(true);
    int quits = 0;
    // The restore program is started detached from the executable folder,
    // with the program folder passed through the environment.
    const RestoreHandOverResult result = runRestoreHandOver({[this](QString& file) {
                                                                 file = backup;
                                                                 return true;
                                                             },
                                                             {},
                                                             [&quits] { ++quits; },
                                                             [] {}});
    ASSERT_EQ(result, RestoreHandOverResult::Started);
    EXPECT_EQ(quits, 1);

    // The restore runs detached, so the test polls: first for a kept database, then for the
    // completion line in Backup.log, within 60 seconds in all.
    QDeadlineTimer deadline(60000);
    while (keptDatabases(folder.path()).isEmpty() && !deadline.hasExpired())
        QThread::msleep(100);
    // The log line comes last: when it is there, the restore is over.
    while (!deadline.hasExpired() && !readCp932File(folder.filePath(QStringLiteral("Log/Backup.log")))
                                          .contains(QStringLiteral("[データ復元]完了")))
        QThread::msleep(100);
    EXPECT_EQ(keptDatabases(folder.path()).size(), 1);
    EXPECT_EQ(chartNumbersIn(folder.clinicPath()), QStringList{QStringLiteral("A")});
}

TEST_F(RestoreProgram, StopWhileCopyingLeavesTheDatabaseAsItWas) {
    // Stopped before the back-up is copied beside the database, and while
    // the current database would be kept (the request arrives while the
    // restore waits for the database to be released): both end cancelled,
    // with the database, the back-up folder and the folder of the database
    // as they were.
    for (const bool duringKeep : {false, true}) {
        SCOPED_TRACE(duringKeep);
        // The scope puts this control in effect for the restore, so requestCancel reaches it.
        WorkControl control;
        WorkControlScope scope(&control);
        auto dataModule = std::make_unique<Connections>();
        DatabaseRestoreRequest request{backup, 60, {}};
        // Here the database is held open, so the restore waits for its release; the callback
        // cancels and closes the database when that wait is reported.
        if (duringKeep) {
            ClinicStores clinic(*dataModule);
            PatientRecords list;
            ASSERT_TRUE(test::listAllPatients(clinic.patients, QStringLiteral("1"), list));
            request.whileWaiting = [&](const QString& text) {
                if (text == waitingForDatabaseText()) {
                    control.requestCancel();
                    dataModule.reset();
                }
                return true;
            };
        } else {
            // Here the database is closed and the cancel is requested before the restore even
            // starts.
            dataModule.reset();
            control.requestCancel();
        }
        const DatabaseRestoreOutcome outcome = restoreDatabase(request);
        // A second reset is harmless; it closes the database if the callback never ran.
        dataModule.reset();
        EXPECT_TRUE(outcome.cancelled) << outcome.message.toStdString();
        EXPECT_FALSE(outcome.ok);
        EXPECT_TRUE(outcome.message.contains(QStringLiteral("データベースは変更していません")))
            << outcome.message.toStdString();
        EXPECT_EQ(chartNumbersIn(folder.clinicPath()), before);
        EXPECT_TRUE(keptDatabases(folder.path()).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(folder.clinicPath() + QStringLiteral(".part")));
        // No temporary ".part" file, hidden ones included, may remain in the back-up folder.
        EXPECT_TRUE(QDir(folder.filePath(QStringLiteral("BKData")))
                        .entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden)
                        .isEmpty());
        const QStringList log = logTexts(folder.filePath(QStringLiteral("Log/Backup.log")));
        ASSERT_FALSE(log.isEmpty());
        EXPECT_TRUE(log.last().startsWith(QStringLiteral("[データ復元]中止: キャンセルされました")))
            << log.last().toStdString();
    }
}
