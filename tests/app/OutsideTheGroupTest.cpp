// An account outside the group of a shared program folder (the package's
// /var/lib/tesmarin, root:tesmarin 2770) is told by each built program which
// group to join and the command an administrator runs, and nothing else
// happens. The account is a child process with a user id of its own, so the
// test needs root; it is skipped otherwise.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tesmarin {
namespace {

constexpr uid_t kOutsider = 64103;

struct Refusal {
    bool finished = false;
    int exitCode = -1;
    QString err;
};

Refusal runAsOutsider(const QString& program, const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.remove(QStringLiteral("TESMARIN_HOME"));
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    environment.insert(QStringLiteral("HOME"), QDir::tempPath());
    process.setProcessEnvironment(environment);
    process.setChildProcessModifier([] {
        const gid_t own = gid_t(kOutsider);
        if (::setgroups(1, &own) != 0 || ::setgid(own) != 0 || ::setuid(kOutsider) != 0)
            ::_exit(99);
    });
    process.start(program, arguments);
    process.closeWriteChannel();
    Refusal refusal;
    refusal.finished = process.waitForFinished(60000);
    if (!refusal.finished) {
        process.kill();
        process.waitForFinished();
    }
    refusal.exitCode = process.exitCode();
    refusal.err = QString::fromUtf8(process.readAllStandardError());
    return refusal;
}

TEST(OutsideTheGroup, EveryProgramNamesTheGroupAndTheCommandAndDoesNothingElse) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root: the outsider is a process with a user id of its own";
    const group* users = ::getgrnam("users");
    ASSERT_NE(users, nullptr);
    const QString groupName = QString::fromLocal8Bit(users->gr_name);
    // Under the system's temporary folder, which every account may pass.
    QTemporaryDir parent(QDir(QDir::tempPath()).filePath(QStringLiteral("tesmarin-XXXXXX")));
    ASSERT_TRUE(parent.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(parent.path()).constData(), 0755), 0);
    const QString folder = parent.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 0, users->gr_gid), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 02770), 0);

    struct Case {
        const char* what;
        QString program;
        QStringList arguments;
    };
    const Case cases[] = {
        {"tesmarin-admin backup",
         QStringLiteral(TESMARIN_ADMIN_EXE),
         {QStringLiteral("backup"), QStringLiteral("--home"), folder}},
        {"tesmarin-admin init",
         QStringLiteral(TESMARIN_ADMIN_EXE),
         {QStringLiteral("init"), QStringLiteral("--home"), folder}},
        {"tesmarin", QStringLiteral(TESMARIN_EXE), {QStringLiteral("--home"), folder}},
        {"tesmarin-restore",
         QStringLiteral(TESMARIN_RESTORE_EXE),
         {QDir(folder).filePath(QStringLiteral("BKData/X.FDB")), QString(), QStringLiteral("--home"), folder,
          QStringLiteral("--terminal")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Refusal refusal = runAsOutsider(c.program, c.arguments);
        ASSERT_TRUE(refusal.finished);
        EXPECT_EQ(refusal.exitCode, 1) << refusal.err.toStdString();
        EXPECT_TRUE(refusal.err.contains(QStringLiteral("グループ「%1」のメンバーではない").arg(groupName)))
            << refusal.err.toStdString();
        EXPECT_TRUE(refusal.err.contains(QStringLiteral("adduser %1 %2").arg(kOutsider).arg(groupName)))
            << refusal.err.toStdString();
        EXPECT_FALSE(refusal.err.contains(QStringLiteral("別のコンピューター"))) << refusal.err.toStdString();
    }
    // Nothing was made in the folder.
    EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

} // namespace
} // namespace tesmarin
