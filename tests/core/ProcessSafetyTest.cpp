// Descriptors close-on-exec, no core files, and the modes of the files the
// program creates. The cases that change the process itself (its core-file
// settings, its creation mask) run in a forked child.

#include "core/ProcessSafety.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tesmarin;
using tesmarin::test::TempFolder;

namespace {

// Runs body in a forked child; its return value is the child's exit code.
template <typename Body> int inChild(Body body) {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(body());
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

mode_t modeOf(const QString& path) {
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 07777;
}

} // namespace

TEST(CloseOnExec, EveryDescriptorAboveTheStandardStreamsIsMarked) {
    TempFolder folder;
    const QByteArray path = QFile::encodeName(folder.filePath(QStringLiteral("TESMARIN.FDB")));
    // Opened the way the database engine opens its files: without the flag.
    const int database = ::open(path.constData(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(database, 0);
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    ASSERT_TRUE(inheritableDescriptors().join(QLatin1Char('\n')).contains(QStringLiteral("TESMARIN.FDB")));

    EXPECT_GE(markDescriptorsCloseOnExec(), 3);
    EXPECT_EQ(inheritableDescriptors(), QStringList());
    for (const int fd : {database, pipeEnds[0], pipeEnds[1]})
        EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC) << fd;
    // The standard streams stay inheritable.
    for (const int fd : {0, 1, 2})
        EXPECT_FALSE(::fcntl(fd, F_GETFD) & FD_CLOEXEC) << fd;
    EXPECT_EQ(markDescriptorsCloseOnExec(), 0);
    ::close(database);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
}

TEST(CoreDumps, AreSwitchedOff) {
    const int code = inChild([] {
        disableCoreDumps();
        rlimit limit{};
        if (::getrlimit(RLIMIT_CORE, &limit) != 0 || limit.rlim_cur != 0)
            return 1;
        if (::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) != 0)
            return 2;
        return 0;
    });
    EXPECT_EQ(code, 0);
}

TEST(NewFileModes, NothingIsReadableByOthersAndTheGroupOnlyInAGroupFolder) {
    TempFolder folder;
    const QString privateFolder = folder.filePath(QStringLiteral("private"));
    const QString groupFolder = folder.filePath(QStringLiteral("group"));
    ASSERT_TRUE(QDir().mkdir(privateFolder));
    ASSERT_TRUE(QDir().mkdir(groupFolder));
    ::chmod(QFile::encodeName(privateFolder).constData(), 0755);
    ::chmod(QFile::encodeName(groupFolder).constData(), 02770);
    EXPECT_FALSE(sharedThroughGroup(privateFolder));
    EXPECT_TRUE(sharedThroughGroup(groupFolder));

    struct Case {
        QString folder;
        mode_t umaskBefore;
        mode_t file;
        mode_t directory;
    };
    const Case cases[] = {
        {privateFolder, 022, 0600, 0700},
        {groupFolder, 022, 0660, 02770},
        // The group of a shared folder keeps its rights whatever the mask.
        {groupFolder, 027, 0660, 02770},
        // A stricter mask of the account stays for others.
        {privateFolder, 077, 0600, 0700},
    };
    for (const Case& c : cases) {
        const QString file = QDir(c.folder).filePath(QStringLiteral("patients.pdf"));
        const QString directory = QDir(c.folder).filePath(QStringLiteral("RECEIPT"));
        QFile::remove(file);
        QDir(directory).removeRecursively();
        const int code = inChild([&] {
            ::umask(c.umaskBefore);
            restrictNewFileModes(c.folder);
            const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT, 0666);
            ::close(fd);
            return fd >= 0 && ::mkdir(QFile::encodeName(directory).constData(), 0777) == 0 ? 0 : 1;
        });
        ASSERT_EQ(code, 0);
        EXPECT_EQ(modeOf(file), c.file) << c.folder.toStdString() << " umask " << c.umaskBefore;
        EXPECT_EQ(modeOf(directory), c.directory) << c.folder.toStdString() << " umask " << c.umaskBefore;
    }
}

TEST(NewFileModes, TheCreationMaskIsReadWithoutChangingIt) {
    const int code = inChild([] {
        ::umask(027);
        if (currentCreationMask() != 027)
            return 1;
        return ::umask(022) == 027 ? 0 : 2;
    });
    EXPECT_EQ(code, 0);
}
