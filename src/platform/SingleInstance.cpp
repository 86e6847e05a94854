#include "platform/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tesmarin {

namespace {

// The base name of the lock; the program folder's hash is appended.
constexpr char kLockName[] = "TesmarinMutex";

QString canonicalFolder(const QString& folder) {
    const QFileInfo info(folder);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

QString folderKey(const QString& programFolder) {
    const QByteArray digest =
        QCryptographicHash::hash(canonicalFolder(programFolder).toUtf8(), QCryptographicHash::Sha256);
    return QLatin1String(kLockName) + QLatin1Char('-') + QString::fromLatin1(digest.left(16).toHex());
}

} // namespace

SingleInstance::SingleInstance(const QString& programFolder) : m_lockFile(lockFilePathFor(programFolder)) {}

SingleInstance::~SingleInstance() {
    release();
}

QString SingleInstance::lockFilePathFor(const QString& programFolder) {
    // The runtime folder ($XDG_RUNTIME_DIR, or Qt's private replacement) is
    // owned by the user and closed to others, so nobody else can pre-create
    // or replace the lock file there. Looked up once: Qt warns on every lookup
    // when it has to make up the folder.
    static const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    const QString key = folderKey(programFolder);
    if (!runtime.isEmpty())
        return QDir(runtime).filePath(key + QStringLiteral(".lock"));
    // Shared temporary folder as a last resort: the user id keeps users apart.
    return QDir(QDir::tempPath())
        .filePath(key + QLatin1Char('-') + QString::number(::getuid()) + QStringLiteral(".lock"));
}

bool SingleInstance::tryAcquire() {
    if (m_fd >= 0)
        return true;
    const QByteArray path = QFile::encodeName(m_lockFile);
    // A holder that releases the lock removes the file. A start that opened
    // the file just before that removal may then lock a file nobody else will
    // open again; it notices because the path no longer leads to its file,
    // and tries again with the current one.
    for (int attempt = 0; attempt < 8; ++attempt) {
        // O_CLOEXEC: programs started from here (the updater) must not inherit
        // the descriptor, or they would keep the lock after this process has
        // ended. O_NOFOLLOW: never follow a planted symbolic link.
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return false;
        struct stat opened {};
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_uid != ::geteuid()) {
            ::close(fd);
            return false;
        }
        int result;
        do {
            result = ::flock(fd, LOCK_EX | LOCK_NB);
        } while (result != 0 && errno == EINTR);
        if (result != 0) {
            ::close(fd);
            return false;
        }
        struct stat current {};
        if (::lstat(path.constData(), &current) == 0 && current.st_dev == opened.st_dev &&
            current.st_ino == opened.st_ino) {
            m_fd = fd;
            return true;
        }
        ::close(fd);
    }
    return false;
}

void SingleInstance::release() {
    if (m_fd < 0)
        return;
    // Remove the file while still holding the lock, so that whoever opened it
    // meanwhile finds it gone (see tryAcquire); closing the descriptor is what
    // releases the lock. A process that dies without release() leaves the
    // file behind, unlocked, and the next start simply takes it.
    ::unlink(QFile::encodeName(m_lockFile).constData());
    ::close(m_fd);
    m_fd = -1;
}

} // namespace tesmarin
