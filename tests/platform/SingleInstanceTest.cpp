/*
 * Tests SingleInstance, the per-folder lock that refuses a second holder. Some tests use two
 * SingleInstance objects in one process; others use LockHolder, which reruns the test binary in
 * the hold-lock mode of main.cpp and reads its first output line to learn whether it got the lock.
 * The child keeps the lock until its input closes, so the LockHolder destructor closing the write
 * channel is what ends it normally, while killHard covers a holder that dies without clean-up. The
 * lock file is found through lockFilePathFor, which the tests expect outside the program folder
 * and different for each folder.
 */
#include "platform/SingleInstance.h"

#include "ChildModes.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <csignal>
#include <gtest/gtest.h>

namespace tesmarin {
namespace {

using test::TempFolder;

// A helper process holding (or trying to hold) the lock of a folder.
class LockHolder {
public:
    // The companion arguments, a program and its arguments, make the child start that program
    // detached once it holds the lock. The child's errors are forwarded to the test output.
    explicit LockHolder(const QString& folder, const QStringList& companion = {}) {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        test::startSelf(m_process, QStringList{QString(test::kHoldLock), folder} + companion);
    }
    ~LockHolder() {
        // Closing its input lets the helper end normally and remove its file.
        m_process.closeWriteChannel();
        m_process.waitForFinished(-1);
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    // The first line the helper prints: "held" or "busy".
    QString answer() {
        // Waits until a whole line is buffered; if the process ends first, waitForReadyRead
        // returns false and readLine gives what is left, possibly an empty text.
        while (!m_process.canReadLine() && m_process.waitForReadyRead(-1)) {
        }
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }
    void killHard() {
        m_process.kill(); // SIGKILL: no destructor, no clean-up in the helper
        m_process.waitForFinished(-1);
    }
    QProcess& process() { return m_process; }

private:
    QProcess m_process;
};

TEST(SingleInstance, SecondHolderInTheSameProcessIsRefusedUntilTheFirstIsGone) {
    TempFolder home;
    // Held through a pointer so reset() can destroy it mid-test: its destruction alone must free
    // the lock.
    auto first = std::make_unique<SingleInstance>(home.path());
    SingleInstance second(home.path());

    ASSERT_TRUE(first->tryAcquire());
    EXPECT_TRUE(first->isHeld());
    // Asking while already holding returns true again.
    EXPECT_TRUE(first->tryAcquire()) << "asking again while holding it keeps it";
    // Two objects in the same process for the same folder still exclude each other.
    EXPECT_FALSE(second.tryAcquire());
    EXPECT_FALSE(second.isHeld());

    first.reset();
    EXPECT_TRUE(second.tryAcquire());
}

TEST(SingleInstance, ReleaseGivesTheLockBackAndItCanBeTakenAgain) {
    TempFolder home;
    SingleInstance first(home.path());
    SingleInstance second(home.path());
    ASSERT_TRUE(first.tryAcquire());
    first.release();
    EXPECT_FALSE(first.isHeld());
    ASSERT_TRUE(second.tryAcquire());
    // After releasing, the first object cannot take the lock back while the second holds it.
    EXPECT_FALSE(first.tryAcquire());
    second.release();
    EXPECT_TRUE(first.tryAcquire());
}

TEST(SingleInstance, LockFileIsNamedAfterTheMutexAndPrivateToTheUser) {
    TempFolder home;
    SingleInstance lock(home.path());
    ASSERT_TRUE(lock.tryAcquire());
    const QFileInfo file(SingleInstance::lockFilePathFor(home.path()));
    EXPECT_TRUE(file.fileName().startsWith(QStringLiteral("TesmarinMutex-")))
        << file.fileName().toStdString();
    ASSERT_TRUE(file.exists());
    // The lock file must lie outside the given folder.
    EXPECT_FALSE(file.absoluteFilePath().startsWith(QDir(home.path()).absolutePath()))
        << "the lock must not depend on the program folder being writable";
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    // No group or other permission bit may be set on the file.
    EXPECT_EQ(file.permissions() & others, QFile::Permissions());

    lock.release();
    EXPECT_FALSE(QFileInfo::exists(file.absoluteFilePath())) << "a released lock leaves no file behind";
}

TEST(SingleInstance, DifferentProgramFoldersDoNotBlockEachOther) {
    TempFolder one;
    TempFolder two;
    SingleInstance first(one.path());
    SingleInstance second(two.path());
    EXPECT_TRUE(first.tryAcquire());
    EXPECT_TRUE(second.tryAcquire());
    // Each folder gets its own lock path, so both locks can be held at once.
    EXPECT_NE(SingleInstance::lockFilePathFor(one.path()), SingleInstance::lockFilePathFor(two.path()));
}

TEST(SingleInstance, EverySpellingOfTheSameFolderSharesOneLock) {
    TempFolder home;
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("sub")));
    const QString link = home.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(home.path(), link));
    const QString installed = home.path();
    SingleInstance holder(installed);
    ASSERT_TRUE(holder.tryAcquire());

    struct Case {
        QString folder;
        bool sameInstallation;
    };
    // A trailing slash, "/./", "/sub/.." and a symbolic link to the folder all name the installed
    // folder, so each must be refused while holder has it; the real subfolder is another folder
    // and gets a lock of its own.
    const Case cases[] = {
        {installed + QLatin1Char('/'), true},          {installed + QStringLiteral("/./"), true},
        {installed + QStringLiteral("/sub/.."), true}, {link, true},
        {home.filePath(QStringLiteral("sub")), false},
    };
    for (const Case& c : cases) {
        SingleInstance other(c.folder);
        // Each other is destroyed at the end of its pass, freeing any lock it took, so the next
        // case meets only the holder's lock.
        EXPECT_EQ(other.tryAcquire(), !c.sameInstallation) << c.folder.toStdString();
    }
}

TEST(SingleInstance, ProcessHoldingTheLockBlocksUsAndAKilledHolderFreesIt) {
    TempFolder home;
    LockHolder child(home.path());
    // Blocks until the child has reported; "held" means it owns the lock from here on.
    ASSERT_EQ(child.answer(), QStringLiteral("held"));

    SingleInstance lock(home.path());
    EXPECT_FALSE(lock.tryAcquire()) << "another process holds the lock";

    child.killHard();
    // CrashExit shows the child was killed, not ended normally, so none of its clean-up ran.
    ASSERT_EQ(child.process().exitStatus(), QProcess::CrashExit);
    // Whatever the killed child left behind must not keep the lock.
    EXPECT_TRUE(lock.tryAcquire()) << "the lock of a killed process must not block the next start";
}

TEST(SingleInstance, AnotherProcessIsRefusedWhileWeHoldTheLock) {
    TempFolder home;
    SingleInstance lock(home.path());
    ASSERT_TRUE(lock.tryAcquire());

    {
        LockHolder child(home.path());
        // A refused child prints busy and exits with kBusyExitCode at once, without waiting for
        // its input to close.
        EXPECT_EQ(child.answer(), QStringLiteral("busy"));
        ASSERT_TRUE(child.process().waitForFinished(-1));
        EXPECT_EQ(child.process().exitCode(), test::kBusyExitCode);
    }

    lock.release();
    LockHolder child(home.path());
    // Once released, a new child gets the lock.
    EXPECT_EQ(child.answer(), QStringLiteral("held"));
}

TEST(SingleInstance, ProgramsStartedByAHolderThatDiesDoNotKeepTheLock) {
    // The updater is started just before the program ends; had it inherited
    // the lock, the next start would be refused for as long as it runs.
    const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
    ASSERT_FALSE(sleep.isEmpty());
    TempFolder home;
    // The child starts sleep 600 detached after taking the lock and prints "held" with the
    // companion's pid.
    LockHolder child(home.path(), {sleep, QStringLiteral("600")});
    const QStringList answer = child.answer().split(QLatin1Char(' '));
    ASSERT_EQ(answer.value(0), QStringLiteral("held"));
    // A missing or unparsable pid gives 0, which the next assertion catches.
    const pid_t companion = static_cast<pid_t>(answer.value(1).toLongLong());
    ASSERT_GT(companion, 0);
    // Kills the companion however the test ends.
    const auto stopCompanion = qScopeGuard([companion] { ::kill(companion, SIGKILL); });

    child.killHard();
    // Signal 0 only checks that the pid exists, proving the companion outlived the process that
    // started it.
    ASSERT_EQ(::kill(companion, 0), 0) << "the started program still runs";
    SingleInstance next(home.path());
    // The lock must be free although a program the dead holder started is still running.
    EXPECT_TRUE(next.tryAcquire());
}

} // namespace
} // namespace tesmarin
