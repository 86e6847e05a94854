#include "core/LockFile.h"

#include "core/FileErrorText.h"
#include "core/ProgramFolder.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tesmarin {

OpenedLockFile openLockFile(const QString& path) {
    const bool shared = ProgramFolder::isSharedWithGroup(QFileInfo(path).absolutePath());
    const mode_t wanted = shared ? S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP : S_IRUSR | S_IWUSR;
    const QByteArray name = QFile::encodeName(path);
    OpenedLockFile opened;
    opened.descriptor = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, wanted);
    if (opened.descriptor < 0 && errno == EACCES)
        opened.descriptor = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (opened.descriptor < 0) {
        opened.failure = systemErrorReason(errno);
        return opened;
    }
    // The creation mask may have taken the group's rights away (a process
    // whose mask was not widened), or an older version made the file for its
    // owner alone: the owner gives them back. Another account's file stays
    // as it is; the installation's upgrade mends those.
    struct stat status {};
    if (shared && ::fstat(opened.descriptor, &status) == 0 && status.st_uid == ::geteuid() &&
        (status.st_mode & wanted) != wanted)
        ::fchmod(opened.descriptor, (status.st_mode & 07777) | wanted);
    return opened;
}

} // namespace tesmarin
