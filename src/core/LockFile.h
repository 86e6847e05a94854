#pragma once

#include <QString>

namespace tesmarin {

// A lock file opened for flock(2): the descriptor (close-on-exec), or -1 with
// the reason in Japanese.
struct OpenedLockFile {
    int descriptor = -1;
    QString failure;
};

// Opens the lock file at path, creating it when it is missing. A lock only
// works when every process that takes it can open the same file, so in a
// folder shared through its group (ProgramFolder::isSharedWithGroup) the file
// is readable and writable by the group whoever creates it, whatever the
// process's creation mask; a lock file of ours that an older version left to
// its owner alone gets the group's rights back. Elsewhere the file is the
// owner's only. A file that can be opened only for reading (another account
// made it without write rights for us) still serves for the lock. Symbolic
// links are never followed.
OpenedLockFile openLockFile(const QString& path);

} // namespace tesmarin
