/*
 * Tests the process listing: listProcesses and isProcessRunning against the live system, and
 * readProcessNames against a folder built to look like /proc. NamedSleeper starts a copy of sleep
 * under a unique name longer than 15 characters, so the tests can tell the full executable name
 * from the truncated comm name and watch it appear and disappear. FakeProc lays out numbered
 * folders with an optional exe link and comm file, letting one test cover each source of a name
 * and each entry that must be skipped.
 */
#include "platform/Processes.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUuid>
#include <gtest/gtest.h>

namespace tesmarin {
namespace {

using test::TempFolder;

// A copy of `sleep` under a name of its own, longer than the 15 characters
// that the kernel keeps in /proc/PID/comm. The name begins with its unique
// part so that even its first 15 characters belong to no other process.
class NamedSleeper {
public:
    // Id128 gives hex digits only, so the 16 taken from the UUID make the first 15 characters
    // random; with the suffix the name is 31 characters long.
    explicit NamedSleeper(const TempFolder& folder)
        : m_name(QUuid::createUuid().toString(QUuid::Id128).left(16) + QStringLiteral("-tesmarin-probe")),
          m_path(folder.filePath(m_name)) {
        const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
        // If sleep is not found or the copy fails, no process starts and running() reports false,
        // which every test asserts before using the sleeper.
        if (sleep.isEmpty() || !QFile::copy(sleep, m_path))
            return;
        // Owner-only read, write and execute, so the copy can be started whatever permissions the
        // copy left on it.
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // 600 seconds outlasts any test; stop() or the destructor kills the process long before
        // that.
        m_process.start(m_path, {QStringLiteral("600")});
        m_process.waitForStarted(-1);
    }
    ~NamedSleeper() { stop(); }
    NamedSleeper(const NamedSleeper&) = delete;
    NamedSleeper& operator=(const NamedSleeper&) = delete;

    bool running() const { return m_process.state() == QProcess::Running; }
    // Kills instead of waiting out the sleep; waiting for the finish ensures the process has ended
    // before the caller looks for it again.
    void stop() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(-1);
        }
    }
    const QString& name() const { return m_name; }
    const QString& path() const { return m_path; }

private:
    QString m_name;
    QString m_path;
    QProcess m_process;
};

TEST(listProcesses, ListsOurOwnExecutable) {
    // A preset entry shows whether the function clears the list before filling it.
    QStringList names{QStringLiteral("left over from before")};
    ASSERT_TRUE(listProcesses(names));
    EXPECT_FALSE(names.contains(QStringLiteral("left over from before")))
        << "the list is replaced, not extended";
    // The test binary itself is running, so its file name must be among the names.
    EXPECT_TRUE(names.contains(QFileInfo(QCoreApplication::applicationFilePath()).fileName()));
}

TEST(listProcesses, FindsAStartedProgramByItsFullNameAndLosesItWhenItEnds) {
    TempFolder folder;
    NamedSleeper sleeper(folder);
    ASSERT_TRUE(sleeper.running());
    // Guards the premise that the name is longer than the 15 characters comm keeps.
    ASSERT_GT(sleeper.name().size(), 15);

    QStringList names;
    ASSERT_TRUE(listProcesses(names));
    // Exactly once: the unique name rules out any other process carrying it.
    EXPECT_EQ(names.count(sleeper.name()), 1);
    // One matching candidate among several is enough for true.
    EXPECT_TRUE(isProcessRunning({QStringLiteral("no-such-program"), sleeper.name()}));
    EXPECT_FALSE(isProcessRunning({sleeper.name().left(15)}))
        << "the name is the executable's, not the short comm";
    EXPECT_FALSE(isProcessRunning({sleeper.name().toUpper()})) << "names compare case-sensitively";
    EXPECT_FALSE(isProcessRunning({sleeper.path()})) << "names carry no folder";

    sleeper.stop();
    // stop() waited for the process to end, so it must no longer be found.
    EXPECT_FALSE(isProcessRunning({sleeper.name()}));
}

TEST(listProcesses, ProgramWhoseFileWasRemovedKeepsItsName) {
    TempFolder folder;
    NamedSleeper sleeper(folder);
    ASSERT_TRUE(sleeper.running());
    // With its file gone the process keeps running, and its name must still be reported without
    // any marker the kernel adds.
    ASSERT_TRUE(QFile::remove(sleeper.path()));
    EXPECT_TRUE(isProcessRunning({sleeper.name()}));
}

TEST(listProcesses, NothingMatchesAnEmptyCandidateList) {
    // An empty candidate list matches nothing, whatever is running.
    EXPECT_FALSE(isProcessRunning({}));
}

// A folder laid out like /proc.
class FakeProc {
public:
    QString root() const { return m_folder.path(); }
    // An empty exeTarget leaves out the exe link, as for kernel threads; a null comm leaves out
    // the comm file, while an empty but non-null one would still be written.
    void addProcess(const QString& id, const QString& exeTarget, const QByteArray& comm) {
        const QString dir = m_folder.filePath(id);
        QDir().mkpath(dir);
        if (!exeTarget.isEmpty())
            QFile::link(exeTarget, QDir(dir).filePath(QStringLiteral("exe")));
        if (!comm.isNull())
            test::writeFileBytes(QDir(dir).filePath(QStringLiteral("comm")), comm);
    }

private:
    TempFolder m_folder;
};

TEST(ReadProcessNames, TakesTheExecutableLinkThenTheShortNameAndSkipsTheRest) {
    FakeProc proc;
    // The link target need not exist: the kernel's links point at the file
    // the process was started from.
    proc.addProcess(QStringLiteral("1"), QStringLiteral("/usr/sbin/firebird"), "firebird\n");
    // The link's file name is taken in full; the comm text is its 15-character cut and is not used
    // when the link exists.
    proc.addProcess(QStringLiteral("20"), QStringLiteral("/opt/app/a-rather-long-program-name"),
                    "a-rather-long-p\n");
    // The " (deleted)" suffix on the link target is cut, leaving the plain program name.
    proc.addProcess(QStringLiteral("300"), QStringLiteral("/usr/bin/updated-tool (deleted)"),
                    "updated-tool\n");
    proc.addProcess(QStringLiteral("4000"), QString(), "kworker/0:1\n"); // no link: kernel thread
    // Names read from comm are trimmed of the newline and the surrounding blanks.
    proc.addProcess(QStringLiteral("4001"), QString(), "  padded \n");
    // A folder with neither link nor comm file yields no name and is no error.
    proc.addProcess(QStringLiteral("5000"), QString(), QByteArray()); // ended while being read
    // Folders whose names are not all digits, such as "self" and "12a", are not processes and are
    // skipped.
    proc.addProcess(QStringLiteral("self"), QStringLiteral("/usr/bin/not-a-process"), "not-a-process\n");
    proc.addProcess(QStringLiteral("12a"), QStringLiteral("/usr/bin/not-a-process"), "not-a-process\n");
    // A plain file is skipped even when its name is a number.
    test::writeFileBytes(QDir(proc.root()).filePath(QStringLiteral("6000")), "a file, not a process folder");

    QStringList names{QStringLiteral("stale")};
    ASSERT_TRUE(readProcessNames(proc.root(), names));
    // The order of the names is not part of the contract, so they are sorted before comparing.
    names.sort();
    const QStringList expected = {QStringLiteral("a-rather-long-program-name"), QStringLiteral("firebird"),
                                  QStringLiteral("kworker/0:1"), QStringLiteral("padded"),
                                  QStringLiteral("updated-tool")};
    EXPECT_EQ(names, expected);
}

TEST(ReadProcessNames, EmptyOrMissingFolderGivesFalseAndAnEmptyList) {
    TempFolder empty;
    QStringList names{QStringLiteral("stale")};
    // An empty folder and a missing one both give false and leave the list empty.
    EXPECT_FALSE(readProcessNames(empty.path(), names));
    EXPECT_TRUE(names.isEmpty());
    EXPECT_FALSE(readProcessNames(empty.filePath(QStringLiteral("missing")), names));
    EXPECT_TRUE(names.isEmpty());
}

} // namespace
} // namespace tesmarin
