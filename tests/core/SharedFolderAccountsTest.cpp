// Several accounts in one folder shared through a group (the package's
// /var/lib/tesmarin, root:tesmarin 2770): the lock files one member makes are
// the others' to open, the lock holds between them, and an account outside
// the group is told which group and which command. Real accounts need root:
// the other accounts are child processes that take on a user and group id of
// their own (no entry in /etc/passwd is needed); without root the tests are
// skipped.

#include "core/GroupMembership.h"
#include "core/LockFile.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tesmarin {
namespace {

constexpr uid_t kFirstMember = 64101;
constexpr uid_t kSecondMember = 64102;
constexpr uid_t kOutsider = 64103;

// A group with a name, so that the messages can name it.
gid_t namedGroup() {
    const group* users = ::getgrnam("users");
    return users != nullptr ? users->gr_gid : 100;
}

// Runs body in a child process as the account (user id, its own group and
// the given supplementary groups) and returns the child's exit code: body's
// result, or 99 when the account could not be taken on.
int runAs(uid_t user, const std::vector<gid_t>& groups, mode_t mask, const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::umask(mask);
        if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(gid_t(user)) != 0 ||
            ::setuid(user) != 0)
            ::_exit(99);
        ::_exit(body());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

mode_t modeOf(const QString& path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

class SharedFolderAccounts : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root: the other accounts are processes with user ids of their own";
        // Under the system's temporary folder, which every account may pass.
        m_parent = std::make_unique<QTemporaryDir>(
            QDir(QDir::tempPath()).filePath(QStringLiteral("tesmarin-XXXXXX")));
        ASSERT_TRUE(m_parent->isValid());
        ASSERT_EQ(::chmod(QFile::encodeName(m_parent->path()).constData(), 0755), 0);
        m_folder = m_parent->filePath(QStringLiteral("shared"));
        ASSERT_TRUE(QDir().mkpath(m_folder));
        const QByteArray native = QFile::encodeName(m_folder);
        ASSERT_EQ(::chown(native.constData(), 0, namedGroup()), 0);
        ASSERT_EQ(::chmod(native.constData(), 02770), 0);
    }

    QString filePath(const QString& name) const { return QDir(m_folder).filePath(name); }
    std::vector<gid_t> members() const { return {namedGroup()}; }

    std::unique_ptr<QTemporaryDir> m_parent;
    QString m_folder;
};

TEST_F(SharedFolderAccounts, TheSettingsLockOfOneMemberIsTheOthersWhateverTheirMasks) {
    const QString settings = filePath(QStringLiteral("user.ini"));
    const auto write = [&](const QString& value) {
        return [this, settings, value] {
            // As every program starts: the folder chosen, the mask widened.
            ProgramFolder::setPath(m_folder);
            try {
                writeIniString(settings, QStringLiteral("PARAM"), QStringLiteral("MASTER"), value);
                return 0;
            } catch (const std::exception&) {
                return 1;
            }
        };
    };
    // The first member's login mask keeps everything from the group.
    ASSERT_EQ(runAs(kFirstMember, members(), 077, write(QStringLiteral("1"))), 0);
    EXPECT_EQ(modeOf(settings + QStringLiteral(".lock")), 0660u);
    EXPECT_EQ(runAs(kSecondMember, members(), 022, write(QStringLiteral("2"))), 0);
    EXPECT_EQ(readIniString(settings, QStringLiteral("PARAM"), QStringLiteral("MASTER")),
              QStringLiteral("2"));
}

TEST_F(SharedFolderAccounts, ALockHeldByOneMemberKeepsTheOtherWaiting) {
    const QString lock = filePath(QStringLiteral("TESMARIN.FDB.backup.lock"));
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    // The first member makes the lock file and holds the lock until told.
    const pid_t holder = ::fork();
    if (holder == 0) {
        ::close(pipeEnds[1]);
        ::umask(077);
        if (::setgroups(1, members().data()) != 0 || ::setgid(kFirstMember) != 0 ||
            ::setuid(kFirstMember) != 0)
            ::_exit(99);
        const OpenedLockFile opened = openLockFile(lock);
        if (opened.descriptor < 0 || ::flock(opened.descriptor, LOCK_EX) != 0)
            ::_exit(1);
        char go = 0;
        static_cast<void>(::read(pipeEnds[0], &go, 1));
        ::_exit(0);
    }
    ::close(pipeEnds[0]);
    // Wait for the holder to have the lock.
    for (int i = 0; i < 200 && modeOf(lock) == 0; ++i)
        ::usleep(10000);
    ::usleep(100000);
    EXPECT_EQ(modeOf(lock), 0660u);

    // The second member opens the same file for writing and finds the lock taken.
    const int whileHeld = runAs(kSecondMember, members(), 022, [&] {
        const OpenedLockFile opened = openLockFile(lock);
        if (opened.descriptor < 0)
            return 2;
        if ((::fcntl(opened.descriptor, F_GETFL) & O_ACCMODE) != O_RDWR)
            return 3;
        return ::flock(opened.descriptor, LOCK_EX | LOCK_NB) == 0 ? 4 : 0;
    });
    EXPECT_EQ(whileHeld, 0) << "2: not opened, 3: read only, 4: the lock was not held";
    ASSERT_EQ(::write(pipeEnds[1], "x", 1), 1);
    ::close(pipeEnds[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(holder, &status, 0), holder);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Once it is let go, the second member takes it.
    EXPECT_EQ(runAs(kSecondMember, members(), 022,
                    [&] {
                        const OpenedLockFile opened = openLockFile(lock);
                        return opened.descriptor >= 0 && ::flock(opened.descriptor, LOCK_EX | LOCK_NB) == 0
                                   ? 0
                                   : 1;
                    }),
              0);
}

TEST_F(SharedFolderAccounts, ALockFileAnEarlierVersionKeptToItsOwnerGetsTheGroupsRightsBack) {
    const QString lock = filePath(QStringLiteral("user.ini.lock"));
    ASSERT_EQ(runAs(kFirstMember, members(), 077,
                    [&] {
                        const int fd = ::open(QFile::encodeName(lock).constData(), O_RDWR | O_CREAT, 0600);
                        return fd >= 0 ? 0 : 1;
                    }),
              0);
    ASSERT_EQ(modeOf(lock), 0600u);
    // Another member cannot open it: the failure has its reason.
    EXPECT_EQ(runAs(kSecondMember, members(), 022,
                    [&] {
                        const OpenedLockFile opened = openLockFile(lock);
                        return opened.descriptor < 0 &&
                                       opened.failure == QStringLiteral("アクセスする権限がありません")
                                   ? 0
                                   : 1;
                    }),
              0);
    // Its owner's next use mends it.
    EXPECT_EQ(runAs(kFirstMember, members(), 077, [&] { return openLockFile(lock).descriptor >= 0 ? 0 : 1; }),
              0);
    EXPECT_EQ(modeOf(lock), 0660u);
}

TEST_F(SharedFolderAccounts, AnAccountOutsideTheGroupIsToldWhichGroupAndCommand) {
    const QString groupName = QString::fromLocal8Bit(::getgrgid(namedGroup())->gr_name);
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const int exit = runAs(kOutsider, {gid_t(kOutsider)}, 022, [&] {
        const QByteArray text = folderGroupRefusal(m_folder).toUtf8();
        return ::write(pipeEnds[1], text.constData(), size_t(text.size())) == text.size() ? 0 : 1;
    });
    ::close(pipeEnds[1]);
    QByteArray told;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        told.append(buffer, int(n));
    ::close(pipeEnds[0]);
    ASSERT_EQ(exit, 0);
    const QString text = QString::fromUtf8(told);
    // No entry in /etc/passwd: the account is named by its number.
    EXPECT_TRUE(text.contains(QStringLiteral("グループ「%1」のメンバーではない").arg(groupName)))
        << text.toStdString();
    EXPECT_TRUE(text.contains(m_folder)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("adduser %1 %2").arg(kOutsider).arg(groupName)))
        << text.toStdString();

    // Members, root, and folders that are not a group's hear nothing.
    EXPECT_EQ(
        runAs(kFirstMember, members(), 022, [&] { return folderGroupRefusal(m_folder).isEmpty() ? 0 : 1; }),
        0);
    EXPECT_TRUE(folderGroupRefusal(m_folder).isEmpty());
    ASSERT_EQ(::chmod(QFile::encodeName(m_folder).constData(), 0700), 0);
    EXPECT_EQ(runAs(kOutsider, {gid_t(kOutsider)}, 022,
                    [&] { return folderGroupRefusal(m_folder).isEmpty() ? 0 : 1; }),
              0);
    EXPECT_EQ(
        runAs(kOutsider, {gid_t(kOutsider)}, 022,
              [&] { return folderGroupRefusal(filePath(QStringLiteral("missing"))).isEmpty() ? 0 : 1; }),
        0);
}

} // namespace
} // namespace tesmarin
