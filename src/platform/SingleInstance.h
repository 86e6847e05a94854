#pragma once

#include <QString>

namespace tesmarin {

// Makes sure only one copy of the program runs for one program folder.
//
// The lock is an exclusive flock() on a lock file named after "TesmarinMutex".
// The kernel drops the lock when the holding process ends in any way (normal
// exit, crash, kill -9), so a crashed copy never blocks the next start, and
// nobody ever waits on it: tryAcquire() answers at once.
//
// Scope: one lock per user and per program folder. The lock file lies in the
// user's private runtime folder, and its name is "TesmarinMutex-" followed by
// a hash of the program folder's canonical path. Two installations in
// different folders (or tests running side by side, each with its own
// temporary program folder) therefore do not block each other, while two
// starts of the same installation - whatever spelling of its path they use -
// share one lock. Each installation has its own settings file and databases,
// so one copy per program folder is what protects them.
class SingleInstance {
public:
    explicit SingleInstance(const QString& programFolder);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the lock without waiting. True when this object now holds it
    // (also when it held it already); false when another copy holds it or the
    // lock file cannot be opened.
    bool tryAcquire();
    // Gives the lock back; the destructor does the same.
    void release();
    bool isHeld() const { return m_fd >= 0; }

    // The lock file used for a program folder.
    static QString lockFilePathFor(const QString& programFolder);

private:
    QString m_lockFile;
    int m_fd = -1;
};

} // namespace tesmarin
