/*
 * Mounts a size-limited tmpfs on a freshly named temporary folder so that tests can run against a
 * full disk, and unmounts and removes it in the destructor. fill() writes a filler file until
 * writes stop succeeding and can trim it back, and freeSpace() deletes it. When the mount is
 * refused, the object keeps the reason and m_mounted stays false.
 */
#include "SmallFileSystem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace tesmarin::test {

namespace {
const QString fillerName = QStringLiteral(".filler");
}

SmallFileSystem::SmallFileSystem(qint64 bytes) {
    // The UUID keeps runs from sharing one mount point.
    m_path = QDir::temp().filePath(QStringLiteral("tesmarin-small-fs-") +
                                   QUuid::createUuid().toString(QUuid::WithoutBraces));
    if (!QDir().mkpath(m_path)) {
        m_skipReason = QStringLiteral("cannot create the mount point ") + m_path;
        return;
    }
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0777";
    if (::mount("tmpfs", QFile::encodeName(m_path).constData(), "tmpfs", 0, options.constData()) != 0) {
        m_skipReason = QStringLiteral("a small file system cannot be mounted here (mount -t tmpfs: %1); "
                                      "the full-disk case needs the right to mount")
                           .arg(QString::fromLocal8Bit(std::strerror(errno)));
        // Removes the empty mount point, so a refused mount leaves nothing behind.
        QDir().rmdir(m_path);
        return;
    }
    m_mounted = true;
}

SmallFileSystem::~SmallFileSystem() {
    // MNT_DETACH unmounts lazily even while files are still open. When unmounting fails, the
    // folder is kept, since it is still a mount point.
    if (m_mounted && ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH) != 0)
        return;
    QDir().rmdir(m_path);
}

QString SmallFileSystem::filePath(const QString& name) const {
    return QDir(m_path).filePath(name);
}

void SmallFileSystem::fill(qint64 leaveFree) {
    const int fd =
        ::open(QFile::encodeName(filePath(fillerName)).constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0)
        return;
    static const QByteArray block(64 * 1024, 'x');
    // Large blocks first, then single bytes, until nothing more fits.
    for (qsizetype size : {qsizetype(64 * 1024), qsizetype(4096), qsizetype(1)}) {
        // Each size is written until a write comes back short or fails. A short 64 KiB write still
        // leaves space that the 4096-byte and then 1-byte writes take up.
        while (::write(fd, block.constData(), size_t(size)) == ssize_t(size)) {
        }
    }
    if (leaveFree > 0) {
        // Cuts the filler by leaveFree: a 1048576-byte filler with leaveFree 4096 becomes 1044480
        // bytes. A leaveFree larger than the file truncates it to 0.
        const off_t end = ::lseek(fd, 0, SEEK_END);
        if (::ftruncate(fd, std::max<off_t>(0, end - off_t(leaveFree))) != 0)
            std::perror("SmallFileSystem::fill");
    }
    ::close(fd);
}

void SmallFileSystem::freeSpace() {
    QFile::remove(filePath(fillerName));
}

} // namespace tesmarin::test
