/*
 * Holds the program folder and executable folder in function-local statics, with a flag for
 * whether the program folder was shared with its group when it was set. setPath records that flag
 * and widens the creation mask, and privateFilePermissions and makePrivateFolder read the flag
 * later, so setPath should run before them. path falls back on the current folder and
 * executableFolder falls back on path when nothing was set.
 */
#include "core/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace tesmarin {

namespace {
QString& storedPath() {
    static QString path;
    return path;
}
QString& storedExecutableFolder() {
    static QString path;
    return path;
}
bool& storedPathSharedWithGroup() {
    static bool shared = false;
    return shared;
}
} // namespace

QString ProgramFolder::installedDataFolder(const QString& executableFolder) {
    // For example, "/usr/bin" gives "/usr/share/tesmarin", because cleanPath folds the "..".
    return QDir::cleanPath(QDir(executableFolder).absoluteFilePath(QStringLiteral("../share/tesmarin")));
}

bool ProgramFolder::isPackagedInstallation(const QString& executableFolder) {
    // Only a folder named bin qualifies, and the mark must be a regular file, not a folder of that
    // name.
    if (executableFolder.isEmpty() || QFileInfo(executableFolder).fileName() != QLatin1String("bin"))
        return false;
    return QFileInfo(QDir(installedDataFolder(executableFolder)).filePath(QStringLiteral("packaged")))
        .isFile();
}

bool ProgramFolder::isSharedWithGroup(const QString& folder) {
    struct stat status {};
    if (::stat(QFile::encodeName(folder).constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        return false;
    // Both the set-group-ID bit and all three group rights are needed, so 2750 or 0770 does not
    // count as shared.
    return (status.st_mode & S_ISGID) != 0 && (status.st_mode & S_IRWXG) == S_IRWXG;
}

QFileDevice::Permissions ProgramFolder::privateFilePermissions() {
    QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (storedPathSharedWithGroup())
        permissions |= QFileDevice::ReadGroup | QFileDevice::WriteGroup;
    return permissions;
}

QString ProgramFolder::resolve(const QStringList& arguments, const QString& executableFolder) {
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // The first --home wins, and a --home at the end with no value is passed over. Relative
        // folders are made absolute against the current folder.
        if (argument == QLatin1String("--home") && i + 1 < arguments.size())
            return QDir(arguments.at(i + 1)).absolutePath();
        if (argument.startsWith(QLatin1String("--home=")))
            return QDir(argument.mid(7)).absolutePath();
    }
    const QString fromEnvironment = qEnvironmentVariable("TESMARIN_HOME");
    if (!fromEnvironment.isEmpty())
        return QDir(fromEnvironment).absolutePath();
    if (isPackagedInstallation(executableFolder))
        return packagedDefaultFolder();
    return QDir(executableFolder).absolutePath();
}

QString ProgramFolder::path() {
    if (storedPath().isEmpty())
        return QDir::currentPath();
    return storedPath();
}

void ProgramFolder::setPath(const QString& folder) {
    storedPath() = QDir(folder).absolutePath();
    // The flag is taken once here, so a later change to the folder's mode does not alter the
    // answer privateFilePermissions and makePrivateFolder give.
    storedPathSharedWithGroup() = isSharedWithGroup(storedPath());
    // umask(0) is only a way to read the old mask. For example, a mask of 022 becomes 007.
    if (storedPathSharedWithGroup()) {
        // Keep what the mask withholds from the owner; give the group what
        // the owner has; nothing to others.
        const mode_t previous = ::umask(0);
        ::umask((previous & S_IRWXU) | S_IRWXO);
    }
}

QString ProgramFolder::filePath(const QString& relative) {
    return QDir(path()).filePath(relative);
}

bool ProgramFolder::makePrivateFolder(const QString& folder) {
    const QFileInfo info(folder);
    if (info.isDir())
        return true;
    if (!QDir().mkpath(folder))
        return false;
    // chmod rather than Qt's permissions: a folder made in a shared program
    // folder inherits its set-group-ID bit, which must stay.
    const QByteArray native = QFile::encodeName(folder);
    struct stat status {};
    if (::stat(native.constData(), &status) == 0) {
        // In a shared folder the new folder keeps the 2000 bit it inherited and becomes 2770, and
        // elsewhere it becomes 0700. Parents that mkpath created keep their mask-derived modes.
        const mode_t shared = storedPathSharedWithGroup() ? S_IRWXG : 0;
        ::chmod(native.constData(), (status.st_mode & S_ISGID) | S_IRWXU | shared);
    }
    return true;
}

QString ProgramFolder::executableFolder() {
    return storedExecutableFolder().isEmpty() ? path() : storedExecutableFolder();
}

void ProgramFolder::setExecutableFolder(const QString& folder) {
    storedExecutableFolder() = QFileInfo(folder).absoluteFilePath();
}

} // namespace tesmarin
