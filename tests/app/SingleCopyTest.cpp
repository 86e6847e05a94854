// One running copy of the program per program folder, with the real program
// started as separate processes.

#include "ProgramProcesses.h"
#include "platform/SingleInstance.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QScopeGuard>
#include <gtest/gtest.h>

namespace tesmarin {
namespace {

using test::countSystemLogLines;
using test::waitUntil;

const QString kStarted = QStringLiteral("Log設定開始");

// Ends a started copy at the end of a test, whatever happened.
void stop(QProcess& process) {
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
}

TEST(SingleCopy, SecondCopyEndsAtOnceAndACrashedCopyDoesNotBlock) {
    test::TempFolder home;
    const test::ProgramRun init =
        test::runAdmin({QStringLiteral("init"), QStringLiteral("--home"), home.path()});
    ASSERT_EQ(init.exitCode, 0) << init.err.toStdString();

    QProcess first;
    QProcess third;
    const auto cleanup = qScopeGuard([&] {
        stop(first);
        stop(third);
    });

    // The first copy writes its start line once its menu is up, which is
    // after it took the lock.
    test::startProgram(first, home.path());
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_TRUE(waitUntil([&] { return countSystemLogLines(home.path(), kStarted) == 1; }))
        << "the first copy never showed its menu";

    QProcess second;
    test::startProgram(second, home.path());
    ASSERT_TRUE(second.waitForStarted());
    ASSERT_TRUE(waitUntil([&] { return second.state() == QProcess::NotRunning; }))
        << "the second copy kept running";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    // It ended before its menu: no second start line.
    EXPECT_EQ(countSystemLogLines(home.path(), kStarted), 1);
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_FALSE(SingleInstance(home.path()).tryAcquire()) << "the first copy no longer holds the lock";

    // A copy that dies without cleaning up leaves nothing that blocks.
    first.kill(); // SIGKILL
    ASSERT_TRUE(first.waitForFinished());
    test::startProgram(third, home.path());
    ASSERT_TRUE(third.waitForStarted());
    ASSERT_TRUE(waitUntil([&] { return countSystemLogLines(home.path(), kStarted) == 2; }))
        << "no copy could start after the first was killed";
    EXPECT_EQ(third.state(), QProcess::Running);
    EXPECT_FALSE(SingleInstance(home.path()).tryAcquire()) << "the new copy does not hold the lock";
}

TEST(SingleCopy, CopiesOnDifferentProgramFoldersRunSideBySide) {
    test::TempFolder homeA;
    test::TempFolder homeB;
    for (const QString& home : {homeA.path(), homeB.path()}) {
        const test::ProgramRun init =
            test::runAdmin({QStringLiteral("init"), QStringLiteral("--home"), home});
        ASSERT_EQ(init.exitCode, 0) << init.err.toStdString();
    }
    QProcess a;
    QProcess b;
    const auto cleanup = qScopeGuard([&] {
        stop(a);
        stop(b);
    });
    test::startProgram(a, homeA.path());
    test::startProgram(b, homeB.path());
    ASSERT_TRUE(waitUntil([&] { return countSystemLogLines(homeA.path(), kStarted) == 1; }));
    ASSERT_TRUE(waitUntil([&] { return countSystemLogLines(homeB.path(), kStarted) == 1; }));
    EXPECT_EQ(a.state(), QProcess::Running);
    EXPECT_EQ(b.state(), QProcess::Running);
}

} // namespace
} // namespace tesmarin

namespace tesmarin {
namespace {

TEST(ProgramEnd, TerminationSignalClosesTheProgramNormally) {
    test::TempFolder home;
    const test::ProgramRun init =
        test::runAdmin({QStringLiteral("init"), QStringLiteral("--home"), home.path()});
    ASSERT_EQ(init.exitCode, 0) << init.err.toStdString();
    QProcess program;
    const auto cleanup = qScopeGuard([&] { stop(program); });
    test::startProgram(program, home.path());
    ASSERT_TRUE(program.waitForStarted());
    ASSERT_TRUE(test::waitUntil([&] { return test::countSystemLogLines(home.path(), kStarted) == 1; }));

    // A desktop shutdown sends SIGTERM: the program ends its event loop,
    // closes its databases and exits normally, leaving the lock free.
    program.terminate();
    ASSERT_TRUE(test::waitUntil([&] { return program.state() == QProcess::NotRunning; }))
        << "the program kept running after SIGTERM";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(SingleInstance(home.path()).tryAcquire());
}

} // namespace
} // namespace tesmarin
