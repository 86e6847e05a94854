#include "core/ProcessSafety.h"

#include "core/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tesmarin {

namespace {

// The descriptor numbers of this process, read from /proc/self/fd. The
// listing's own descriptor is among them while it is read; it is closed
// again by the time the numbers are used, and fcntl then fails harmlessly.
QList<int> openDescriptors() {
    QList<int> descriptors;
    const QStringList names = QDir(QStringLiteral("/proc/self/fd"))
                                  .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        bool ok = false;
        const int fd = name.toInt(&ok);
        if (ok && fd > STDERR_FILENO)
            descriptors.append(fd);
    }
    return descriptors;
}

} // namespace

int markDescriptorsCloseOnExec() {
    int changed = 0;
    for (const int fd : openDescriptors()) {
        const int flags = ::fcntl(fd, F_GETFD);
        if (flags < 0 || (flags & FD_CLOEXEC) != 0)
            continue;
        if (::fcntl(fd, F_SETFD, flags | FD_CLOEXEC) == 0)
            ++changed;
    }
    return changed;
}

QStringList inheritableDescriptors() {
    QStringList found;
    for (const int fd : openDescriptors()) {
        const int flags = ::fcntl(fd, F_GETFD);
        if (flags < 0 || (flags & FD_CLOEXEC) != 0)
            continue;
        found.append(QString::number(fd) + QStringLiteral(" -> ") +
                     QFile::symLinkTarget(QStringLiteral("/proc/self/fd/") + QString::number(fd)));
    }
    return found;
}

bool sharedThroughGroup(const QString& folder) {
    // One rule for the whole program: the same test decides the modes of
    // settings and back-ups (ProgramFolder::privateFilePermissions).
    return ProgramFolder::isSharedWithGroup(folder);
}

void restrictNewFileModes(const QString& programFolder) {
    const mode_t previous = ::umask(S_IRWXG | S_IRWXO);
    // In a folder shared through a group, the group works on the databases
    // too: it gets read and write whatever the account's mask said.
    ::umask(sharedThroughGroup(programFolder) ? (previous & S_IRWXU) | S_IRWXO
                                              : previous | S_IRWXG | S_IRWXO);
}

int currentCreationMask() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (!line.startsWith("Umask:"))
                continue;
            bool ok = false;
            const int mask = line.mid(6).trimmed().toInt(&ok, 8);
            if (ok)
                return mask;
        }
    }
    return 077;
}

void disableCoreDumps() {
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer's leak check runs at exit from a helper that
    // attaches to the process's threads, which a non-dumpable process
    // refuses to an account without the right to trace others (the check
    // then fails instead of reporting). Builds with the sanitizer make the
    // process dumpable again just before that check; handlers registered
    // later run earlier, and the core-file limit stays zero.
    static const bool restoredAtExit = [] {
        std::atexit([] { ::prctl(PR_SET_DUMPABLE, 1, 0, 0, 0); });
        return true;
    }();
    static_cast<void>(restoredAtExit);
#endif
}

namespace {

// Whether path is a folder (not a link) of this account that only it can use.
bool privateFolderOfThisAccount(const QByteArray& path) {
    struct stat status {};
    return ::lstat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
           status.st_uid == ::getuid() && (status.st_mode & 0777) == 0700;
}

} // namespace

QString ensureRuntimeFolder() {
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return qEnvironmentVariable("XDG_RUNTIME_DIR");
    QByteArray temporary = qgetenv("TMPDIR");
    if (temporary.isEmpty() || temporary.front() != '/')
        temporary = "/tmp";
    while (temporary.size() > 1 && temporary.endsWith('/'))
        temporary.chop(1);
    // The folder Qt itself would fall back on (runtime-<account>), so that
    // programs and processes that leave the choice to Qt (a lock another
    // process looks for) agree on it.
    const passwd* account = ::getpwuid(::getuid());
    QByteArray folder = temporary + "/runtime-" +
                        (account != nullptr ? QByteArray(account->pw_name) : QByteArray::number(::getuid()));
    if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
        folder.clear();
    if (!folder.isEmpty() && !privateFolderOfThisAccount(folder)) {
        // Someone else's, a link, or too open: a fresh folder of its own.
        QByteArray pattern = temporary + "/runtime-XXXXXX";
        folder = ::mkdtemp(pattern.data()) != nullptr ? pattern : QByteArray();
    }
    if (folder.isEmpty() || !privateFolderOfThisAccount(folder))
        return QString();
    qputenv("XDG_RUNTIME_DIR", folder);
    return QString::fromLocal8Bit(folder);
}

} // namespace tesmarin
