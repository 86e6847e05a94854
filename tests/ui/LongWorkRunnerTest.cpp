// Long work beside the window: the work runs on a worker thread with its
// control, its value or its exception comes back on the window's thread, the
// window's inputs are disabled meanwhile, "キャンセル" and closing the window
// stop it, and the window's own timers keep running.

#include "ui/LongWorkRunner.h"

#include "core/Errors.h"
#include "db/ClinicStores.h"
#include "db/DbError.h"
#include "db/MasterStore.h"
#include "db/WorkerDatabases.h"
#include "support/DbTestSupport.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>

namespace tesmarin {
namespace {

// A window with a button, a disabled button, an input field and a read-only
// count box.
struct TestWindow {
    // The layout built in the constructor puts the widgets under the dialog, which owns them; the
    // pointer members do not own anything.
    QDialog window;
    QPushButton* button;
    QPushButton* alreadyDisabled;
    QLineEdit* input;
    QLineEdit* countBox;
    TestWindow() {
        auto* layout = new QHBoxLayout(&window);
        button = new QPushButton(QStringLiteral("実行"));
        alreadyDisabled = new QPushButton(QStringLiteral("印刷"));
        // Disabled before the run, so the tests can check that the runner re-enables only what it
        // disabled itself.
        alreadyDisabled->setEnabled(false);
        input = new QLineEdit;
        countBox = new QLineEdit;
        // Read-only but still enabled: the first test expects it to stay enabled while the inputs
        // are disabled.
        countBox->setReadOnly(true);
        for (QWidget* w : {static_cast<QWidget*>(button), static_cast<QWidget*>(alreadyDisabled),
                           static_cast<QWidget*>(input), static_cast<QWidget*>(countBox)})
            layout->addWidget(w);
        // Shown, so the isVisible checks can tell whether the window was closed.
        window.show();
    }
};

// Work that counts until it is asked to stop or reaches `limit`.
qint64 countUntilStopped(WorkControl& control, qint64 limit) {
    for (qint64 i = 1; i <= limit; ++i) {
        // Checks for a cancel before each unit and returns the units finished so far. A cancel
        // first seen at i = 51 returns 50.
        if (control.cancelRequested())
            return i - 1;
        control.setDone(i);
        // The sleep keeps the count slow enough for a polling timer or a close to arrive in the
        // middle of the run.
        QThread::msleep(1);
    }
    return limit;
}

// Clicks the panel's "キャンセル" once the running work has done `done` units.
void cancelAt(qint64 done, QTimer& poll) {
    poll.setInterval(5);
    // The lambda holds poll by reference, so the timer has to outlive the run it watches.
    QObject::connect(&poll, &QTimer::timeout, [&poll, done] {
        LongWorkRunner* runner = LongWorkRunner::active();
        // Before the run starts there is no active runner, so the timer keeps polling until the
        // work has reached the threshold.
        if (runner == nullptr || runner->control().done() < done)
            return;
        auto* cancel = runner->panel()->findChild<QPushButton*>(QStringLiteral("btnLongWorkCancel"));
        // ASSERT_NE inside a lambda returns only from the lambda; the failure is still recorded
        // for the test.
        ASSERT_NE(cancel, nullptr);
        cancel->click();
        // Stops the timer so that "キャンセル" is clicked only once.
        poll.stop();
    });
    poll.start();
}

TEST(LongWorkRunner, RunsOnAWorkerAndHandsTheValueBack) {
    TestWindow w;
    LongWorkRunner runner(&w.window, {QStringLiteral("テスト処理")});
    QThread* windowThread = QThread::currentThread();
    // Atomic because the work writes it on the worker and the test reads it on this thread.
    std::atomic<bool> onWorker{false};
    std::atomic<bool> controlOfThread{false};
    int repaints = 0;
    bool inputsDisabled = false;
    // Samples the window's enabled state during repaints while the work is still running, which
    // the state after the run cannot show.
    runner.setOnRepaint([&](const WorkControl&) {
        ++repaints;
        if (runner.isRunning())
            inputsDisabled = !w.button->isEnabled() && !w.input->isEnabled() && w.countBox->isEnabled();
    });
    const QString value = runner.run([&](WorkControl& control) {
        onWorker = QThread::currentThread() != windowThread;
        controlOfThread = WorkControl::ofThisThread() == &control;
        control.setTotal(30);
        for (int i = 1; i <= 30; ++i) {
            control.setDone(i);
            QThread::msleep(10);
        }
        return QStringLiteral("終了");
    });
    EXPECT_EQ(value, QStringLiteral("終了"));
    EXPECT_TRUE(onWorker);
    EXPECT_TRUE(controlOfThread);
    // The window's thread has no control of its own; only the worker has one during the run.
    EXPECT_EQ(WorkControl::ofThisThread(), nullptr);
    EXPECT_EQ(runner.control().done(), 30);
    // Painted on the timer while it ran, and once at the end.
    EXPECT_GE(repaints, 2);
    EXPECT_TRUE(inputsDisabled);
    // Enabled again afterwards; what was disabled before stays so.
    EXPECT_TRUE(w.button->isEnabled());
    EXPECT_TRUE(w.input->isEnabled());
    EXPECT_FALSE(w.alreadyDisabled->isEnabled());
    // The panel exists only while the work runs.
    EXPECT_EQ(runner.panel(), nullptr);
    EXPECT_EQ(LongWorkRunner::active(), nullptr);
    EXPECT_TRUE(w.window.isVisible());
}

TEST(LongWorkRunner, WindowTimersKeepRunningWhileTheWorkRuns) {
    TestWindow w;
    LongWorkRunner runner(&w.window, {QStringLiteral("テスト処理")});
    int ticks = 0;
    QTimer windowTimer;
    // A 20 ms interval over 400 ms of work gives about 20 ticks if the event loop keeps turning;
    // requiring 5 leaves room for a slow machine.
    windowTimer.setInterval(20);
    QObject::connect(&windowTimer, &QTimer::timeout, [&ticks] { ++ticks; });
    windowTimer.start();
    runner.run([](WorkControl&) { QThread::msleep(400); });
    windowTimer.stop();
    // A frozen window would have run none of its timers until the end.
    EXPECT_GE(ticks, 5);
}

TEST(LongWorkRunner, AFailureReachesTheWindowAsTheSameError) {
    TestWindow w;
    LongWorkRunner runner(&w.window, {QStringLiteral("テスト処理")});
    try {
        // The explicit int return type lets the lambda produce a value even though its body only
        // throws.
        runner.run(
            [](WorkControl&) -> int { throw FileError(QStringLiteral("ファイルに書けません: /tmp/x")); });
        FAIL() << "no exception";
    } catch (const FileError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("ファイルに書けません: /tmp/x"));
    }
    EXPECT_TRUE(w.button->isEnabled());
    EXPECT_FALSE(runner.isRunning());
    // The runner runs again after a failure.
    EXPECT_EQ(runner.run([](WorkControl&) { return 7; }), 7);
}

TEST(LongWorkRunner, CancelStopsTheWorkWhereItLooks) {
    TestWindow w;
    LongWorkRunner runner(&w.window, {QStringLiteral("テスト処理")});
    QTimer poll;
    // Clicks "キャンセル" once 50 units are done. The 100000-unit limit takes at least 100 seconds, so
    // a result below it shows the work stopped early.
    cancelAt(50, poll);
    const qint64 kept = runner.run([](WorkControl& control) { return countUntilStopped(control, 100000); });
    EXPECT_GE(kept, 50);
    EXPECT_LT(kept, 100000);
    EXPECT_TRUE(runner.control().cancelRequested());
    // The window stays open after a cancel.
    EXPECT_TRUE(w.window.isVisible());
}

TEST(LongWorkRunner, ClosingTheWindowAsksWhetherToStop) {
    struct Case {
        bool answer;
        bool stopped;
    };
    // Answering "Yes" to the close question should stop the work; answering "No" lets it run to
    // its limit.
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.answer);
        test::RecordingMessenger messages;
        messages.queueAnswer(c.answer);
        TestWindow w;
        LongWorkRunner runner(&w.window, {QStringLiteral("テスト処理")});
        // Counting 600 units takes at least 600 ms, so a close after 100 ms arrives while the work
        // is still running.
        QTimer::singleShot(100, &w.window, [&w] { w.window.close(); });
        const qint64 kept = runner.run([](WorkControl& control) { return countUntilStopped(control, 600); });
        ASSERT_EQ(messages.entries().size(), 1);
        EXPECT_TRUE(messages.entries().first().text.contains(QStringLiteral("中止して画面を閉じますか")));
        // A result below 600 means the work saw the cancel that came with the close.
        EXPECT_EQ(kept < 600, c.stopped);
        // Closed once the work stopped; open when the user chose to wait.
        EXPECT_EQ(w.window.isVisible(), !c.stopped);
        EXPECT_EQ(runner.closeRequested(), c.stopped);
    }
}

TEST(LongWorkRunner, TheCloseQuestionSaysWhatAStopKeepsOnlyWhereItKeepsSomething) {
    struct Case {
        LongWorkOptions options;
        QString question;
    };
    // The options hold the title, the unit, whether the work can stop, and what a stop keeps. With
    // the title alone, no parenthesised line is added.
    const Case cases[] = {
        {{QStringLiteral("レセ電データ取込"), QStringLiteral("件"), true,
          QStringLiteral("登録済みの分は残ります")},
         QStringLiteral(
             "「レセ電データ取込」を実行中です。\n中止して画面を閉じますか？\n（登録済みの分は残ります）")},
        {{QStringLiteral("ORCAデータ取込")},
         QStringLiteral("「ORCAデータ取込」を実行中です。\n中止して画面を閉じますか？")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.title.toStdString());
        EXPECT_EQ(LongWorkRunner::closeQuestion(c.options), c.question);
    }
}

TEST(LongWorkRunner, CancelStaysInPlaceWhenTheRemainingTimeAppears) {
    TestWindow w;
    LongWorkRunner runner(&w.window, {QStringLiteral("テスト処理")});
    QList<int> cancelTops;
    bool remainingSeen = false;
    runner.setOnRepaint([&](const WorkControl&) {
        if (runner.panel() == nullptr || !runner.isRunning())
            return;
        // The layout of the panel follows its contents on the next event
        // turn; what it shows after it is what the user sees.
        runner.panel()->layout()->activate();
        const auto* cancel = runner.panel()->findChild<QPushButton*>(QStringLiteral("btnLongWorkCancel"));
        const auto* remaining = runner.panel()->findChild<QLabel*>(QStringLiteral("lblLongWorkRemaining"));
        cancelTops.append(cancel->geometry().top());
        remainingSeen = remainingSeen || !remaining->text().isEmpty();
    });
    runner.run([](WorkControl& control) {
        // 1500 units at 1 ms or more each run long enough to pass the early phase in which no
        // remaining time is shown.
        control.setTotal(1500);
        for (int i = 1; i <= 1500; ++i) {
            control.setDone(i);
            QThread::msleep(1);
        }
        return 0;
    });
    ASSERT_TRUE(remainingSeen);
    ASSERT_GE(cancelTops.size(), 2);
    // Every sampled position must equal the first, before and after the remaining time appears.
    for (const int top : cancelTops)
        EXPECT_EQ(top, cancelTops.first());
}

TEST(LongWorkRunner, ThePanelMovesWithItsWindow) {
    TestWindow w;
    w.window.move(100, 100);
    LongWorkRunner runner(&w.window, {QStringLiteral("テスト処理")});
    std::atomic<bool> moved{false};
    QPoint offsetBefore;
    QPoint offsetAfter;
    QPoint panelBefore;
    QPoint panelAfter;
    bool movedOnce = false;
    runner.setOnRepaint([&](const WorkControl&) {
        if (runner.panel() == nullptr || !runner.isRunning() || movedOnce)
            return;
        movedOnce = true;
        offsetBefore = runner.panel()->pos() - w.window.pos();
        panelBefore = runner.panel()->pos();
        // Moves the window by (140, 90) while the panel is showing.
        w.window.move(w.window.pos() + QPoint(140, 90));
        // Lets the move event reach the panel before its position is read.
        QApplication::processEvents();
        offsetAfter = runner.panel()->pos() - w.window.pos();
        panelAfter = runner.panel()->pos();
        moved = true;
    });
    runner.run([&moved](WorkControl&) {
        // The work waits until the move has been checked, so the run cannot end before the panel
        // is seen.
        while (!moved)
            QThread::msleep(5);
        return 0;
    });
    ASSERT_TRUE(movedOnce);
    EXPECT_EQ(panelAfter - panelBefore, QPoint(140, 90));
    EXPECT_EQ(offsetAfter, offsetBefore);
}

TEST(LongWorkRunner, WorkThatCannotStopOffersNoCancel) {
    test::RecordingMessenger messages;
    TestWindow w;
    // The third option says the work cannot stop.
    LongWorkRunner runner(&w.window, {QStringLiteral("復元"), QStringLiteral("件"), false});
    // Starts as true, so a test in which the panel was never sampled fails.
    bool cancelShown = true;
    runner.setOnRepaint([&](const WorkControl&) {
        if (runner.panel() != nullptr)
            cancelShown =
                runner.panel()->findChild<QPushButton*>(QStringLiteral("btnLongWorkCancel"))->isVisible();
    });
    // Both the cancel request and the close have to be ignored: the count reaches 200, the window
    // stays open, and the close brings a message asking the user to wait.
    QTimer::singleShot(50, &w.window, [&] {
        runner.requestCancel();
        w.window.close();
    });
    const qint64 kept = runner.run([](WorkControl& control) { return countUntilStopped(control, 200); });
    EXPECT_EQ(kept, 200);
    EXPECT_FALSE(cancelShown);
    EXPECT_TRUE(w.window.isVisible());
    ASSERT_EQ(messages.entries().size(), 1);
    EXPECT_TRUE(messages.entries().first().text.contains(QStringLiteral("終わるまでお待ちください")));
}

TEST(LongWorkRunner, CountAndRemainingTime) {
    WorkControl control;
    control.setDone(120);
    // Without a total only the done count and the unit are shown; once a total is set it becomes
    // "done / total unit".
    EXPECT_EQ(LongWorkRunner::countText(control, QStringLiteral("件")), QStringLiteral("120 件"));
    control.setTotal(1000);
    EXPECT_EQ(LongWorkRunner::countText(control, QStringLiteral("行")), QStringLiteral("120 / 1000 行"));
    struct Case {
        qint64 done, total, elapsedMs;
        const char* text;
    };
    const Case cases[] = {
        {100, 1000, 2000, "残り 約18秒"}, // 9 times as much again
        {500, 1000, 90000, "残り 約2分"}, // 90 s rounds up to whole minutes
        {100, 1000, 500, ""},             // too early to tell
        {0, 1000, 5000, ""},              // no pace yet
        {100, -1, 5000, ""},              // total unknown
        {1000, 1000, 5000, ""},           // done
    };
    // The remaining time is elapsed × (total − done) / done. For example, 100 of 1000 done in 2000
    // ms leaves 900 units at 20 ms each, which is 18 seconds.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LongWorkRunner::remainingText(c.done, c.total, c.elapsedMs), QString::fromUtf8(c.text));
    }
}

// The work's connections are its own: opened on the worker under names of
// their own, closed and removed when the work ends, whether it ended well or
// failed, and a database failure reaches the window as the same DbError.
TEST(LongWorkRunner, WorkerConnectionsEndWithTheWork) {
    test::InstalledFolder folder;
    TestWindow w;
    LongWorkRunner runner(&w.window, {QStringLiteral("テスト処理")});
    // Connection names before the run, to check that the work adds names of its own and removes
    // them all afterwards.
    const QStringList before = QSqlDatabase::connectionNames();
    QStringList during;
    const qint64 relations = runner.run([&](WorkControl&) {
        WorkerDatabases databases;
        QSqlQuery clinic =
            databases.clinic().connection().select(QStringLiteral("select count(*) from RDB$RELATIONS"));
        QSqlQuery master =
            databases.master().connection().select(QStringLiteral("select count(*) from RDB$RELATIONS"));
        during = QSqlDatabase::connectionNames();
        // Returns the clinic database's count only when both queries produced a row, otherwise −1.
        return clinic.next() && master.next() ? clinic.value(0).toLongLong() : -1;
    });
    EXPECT_GT(relations, 0);
    EXPECT_GT(during.size(), before.size());
    EXPECT_EQ(QSqlDatabase::connectionNames(), before);

    QString messageOnWorker;
    try {
        runner.run([&](WorkControl&) {
            WorkerDatabases databases;
            try {
                databases.clinic().connection().select(QStringLiteral("select * from NO_SUCH_TABLE"));
            } catch (const DbError& error) {
                messageOnWorker = error.message();
                // Rethrows so the runner carries this same error to the window's thread.
                throw;
            }
        });
        FAIL() << "no exception";
    } catch (const DbError& error) {
        // The window's thread must see the message exactly as it was on the worker.
        EXPECT_EQ(error.message(), messageOnWorker);
        EXPECT_TRUE(error.message().contains(QStringLiteral("NO_SUCH_TABLE")))
            << error.message().toStdString();
    }
    EXPECT_EQ(QSqlDatabase::connectionNames(), before);
}

} // namespace
} // namespace tesmarin
