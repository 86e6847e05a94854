#pragma once

#include <QString>

namespace tesmarin::test {

// A small file system of its own (tmpfs) mounted on a fresh temporary folder
// for the lifetime of the object, to see what the program does when a disk
// is full. Mounting needs the right to mount (root, or a user namespace);
// where it is refused, mounted() is false and skipReason() says why, and the
// test skips with that message.
class SmallFileSystem {
public:
    explicit SmallFileSystem(qint64 bytes);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return m_mounted; }
    QString skipReason() const { return m_skipReason; }
    QString path() const { return m_path; }
    QString filePath(const QString& name) const;

    // Fills the file system with a filler file until no byte more can be
    // written, then gives back about leaveFree bytes (new files can still be
    // created).
    void fill(qint64 leaveFree = 0);
    // Removes the filler file again.
    void freeSpace();

private:
    QString m_path;
    QString m_skipReason;
    bool m_mounted = false;
};

} // namespace tesmarin::test
