// Back-ups stopped on request (the screen's キャンセル): whichever megabyte of
// the database copy the request meets, no file of the back-up is left, the
// database is out of backup mode and the next back-up works; the back-up on a
// worker thread reports its progress.

#include "MaintenanceTestSupport.h"
#include "core/Clock.h"
#include "core/WorkControl.h"
#include "db/Connections.h"
#include "db/SqlConnection.h"
#include "maintenance/BackUp.h"
#include "maintenance/DatabaseFile.h"
#include "maintenance/screens/BackupWindow.h"
#include "ui/LongWorkRunner.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>

using namespace tesmarin;
using namespace tesmarin::test;

namespace {

// The label that starts each Backup.log line; the stop line checked below begins with it.
const QString buttonLabel = QStringLiteral("[データ保守]バックアップボタン押下前");

// Some megabytes of patients, so that the copy has several chunks.
void growClinicDatabase() {
    Connections dataModule;
    dataModule.openClinic();
    // The recursive queries cross 60 values of i with 100 of j, which inserts 6000 patients (G0 to
    // G5999) with long rpad-filled name and address fields, so the database file spans several 1
    // MiB chunks.
    ASSERT_TRUE(dataModule.clinic().change(QStringLiteral(
        "insert into \"PATIENT\" (\"PATIENT_NO\", \"PATIENT_NM\", \"PATIENT_KN\", \"SEX\", \"BIRTHDAY\", "
        "\"POST_CD\", \"ADDRESS\", \"TEL1\", \"TEL2\", \"RDATE\", \"RTIME\", \"LKBN\", \"SYUBYO\") "
        "with recursive a (i) as (select 0 from RDB$DATABASE union all select i + 1 from a where i < 59), "
        "b (j) as (select 0 from RDB$DATABASE union all select j + 1 from b where j < 99) "
        "select 'G' || (a.i * 100 + b.j), rpad('', 90, '髙'), '', 1, '19600101', '', "
        "rpad('', 190, '﨑'), '', '', '', '', 0, 0 from a cross join b")))
        << dataModule.clinic().lastError().toStdString();
}

class BackUpStop : public ::testing::Test {
protected:
    // The copy observer is global, so it is cleared after every test; otherwise one test's
    // observer would fire during later tests.
    void TearDown() override { setDatabaseCopyObserver({}); }

    // Hidden files are listed too, so any file the back-up leaves behind counts, whatever its
    // name.
    QStringList backupFiles() const {
        return QDir(folder.filePath(QStringLiteral("BKData")))
            .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    BackupFolder folder;
};

} // namespace

TEST_F(BackUpStop, StopAtAnyChunkLeavesNoFileAndTheDatabaseOutOfBackupMode) {
    growClinicDatabase();
    // Round-up division by 1 MiB: a 3.5 MiB database gives (3.5 MiB + 1 MiB − 1) >> 20 = 4 chunks.
    const qint64 chunks = (QFileInfo(folder.clinicPath()).size() + (1 << 20) - 1) >> 20;
    ASSERT_GE(chunks, 3);
    // Before the copy starts, after its first megabyte, in the middle, and
    // after its last one (before the copy is checked and named).
    const qint64 stops[] = {0, 1, chunks / 2, chunks};
    int round = 0;
    for (const qint64 stopAfter : stops) {
        SCOPED_TRACE(stopAfter);
        // Each round gets its own second on the clock, so the four rounds' stamps and file names
        // differ.
        FixedClock clock(QDateTime(QDate(2024, 5, 1), QTime(12, 30, round++)));
        WorkControl control;
        WorkControlScope scope(&control);
        qint64 copied = 0;
        // For a stop at 0 the cancel is requested before the copy starts. The observer could never
        // cause it, because it increments copied before comparing.
        if (stopAfter == 0)
            control.requestCancel();
        // The observer is called once per copied chunk. Cancelling on the stopAfter-th call makes
        // copied equal stopAfter, which is checked below.
        setDatabaseCopyObserver([&] {
            if (++copied == stopAfter)
                control.requestCancel();
        });

        const BackupReport report = runBackup(buttonLabel, kUserBackup);

        EXPECT_TRUE(report.cancelled);
        EXPECT_FALSE(report.ok);
        EXPECT_TRUE(report.written.isEmpty());
        EXPECT_EQ(copied, stopAfter);
        EXPECT_TRUE(backupFiles().isEmpty()) << backupFiles().join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(databaseBackupState(folder.clinicPath()), 0);
        EXPECT_EQ(logTexts(folder.filePath(QStringLiteral("Log/Backup.log"))).last(),
                  buttonLabel + QStringLiteral(":\"USR") + report.stamp +
                      QStringLiteral(".FDB\"のバックアップを中止しました"));
    }
    // Clearing the observer here lets the final back-up run without any cancel check.
    setDatabaseCopyObserver({});

    // The next back-up is whole.
    const BackupReport next = runBackup(buttonLabel, kUserBackup);
    EXPECT_TRUE(next.ok) << next.databaseError.toStdString();
    EXPECT_FALSE(next.cancelled);
    EXPECT_TRUE(looksLikeWholeDatabase(
        folder.filePath(QStringLiteral("BKData/USR") + next.stamp + QStringLiteral(".FDB"))));
    EXPECT_FALSE(backupStoppedMessage().isEmpty());
}

TEST_F(BackUpStop, BackUpOnAWorkerThreadCountsTheMegabytesCopied) {
    growClinicDatabase();
    // The same round-up; done and total must both equal the chunk count after the back-up.
    const qint64 chunks = (QFileInfo(folder.clinicPath()).size() + (1 << 20) - 1) >> 20;
    WorkControl control;
    BackupReport report;
    // The scope is set inside the worker thread, where runBackup reads it; the main thread reads
    // the control's counts only after wait has returned.
    QThread* worker = QThread::create([&] {
        WorkControlScope scope(&control);
        report = runBackup(buttonLabel, kUserBackup);
    });
    worker->start();
    ASSERT_TRUE(worker->wait(120000));
    delete worker;
    EXPECT_TRUE(report.ok) << report.databaseError.toStdString();
    EXPECT_EQ(control.total(), chunks);
    EXPECT_EQ(control.done(), chunks);
    EXPECT_EQ(databaseBackupState(folder.clinicPath()), 0);
}

TEST_F(BackUpStop, ScreenCopiesBesideTheWindowAndItsCancelLeavesNoBackUp) {
    growClinicDatabase();
    RecordingMessenger messages;
    // The copy waits after its first megabyte until the person at the
    // screen has pressed the panel's "キャンセル".
    std::atomic<bool> reached{false};
    std::atomic<bool> pressed{false};
    // exchange returns false only on the first call, so only the first chunk waits: until the
    // watch timer sets pressed, or for at most 20 seconds.
    setDatabaseCopyObserver([&] {
        if (reached.exchange(true))
            return;
        QDeadlineTimer deadline(20000);
        while (!pressed && !deadline.hasExpired())
            QThread::msleep(10);
    });
    BackupWindow screen;
    screen.show();
    bool backupButtonDisabled = false;
    QTimer watch;
    watch.setInterval(10);
    // The timer fires on the GUI thread while the copy waits. It notes that the back-up button is
    // disabled, clicks the panel's cancel button, and then sets pressed to let the copy go on into
    // the cancel.
    QObject::connect(&watch, &QTimer::timeout, &screen, [&] {
        if (!reached)
            return;
        watch.stop();
        backupButtonDisabled = !screen.findChild<QPushButton*>(QStringLiteral("btnBackup"))->isEnabled();
        LongWorkRunner* runner = LongWorkRunner::active();
        if (runner != nullptr && runner->panel() != nullptr)
            runner->panel()->findChild<QPushButton*>(QStringLiteral("btnLongWorkCancel"))->click();
        pressed = true;
    });
    watch.start();
    // The checks after this line rely on the click returning only when the back-up has ended and
    // the button is enabled again.
    screen.findChild<QPushButton*>(QStringLiteral("btnBackup"))->click();
    EXPECT_TRUE(backupButtonDisabled);
    EXPECT_TRUE(screen.findChild<QPushButton*>(QStringLiteral("btnBackup"))->isEnabled());
    EXPECT_EQ(messages.texts(), QStringList{backupStoppedMessage()});
    EXPECT_TRUE(backupFiles().isEmpty()) << backupFiles().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(databaseBackupState(folder.clinicPath()), 0);
}
