#include "core/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
} // namespace

QString ProgramFolder::resolve(const QStringList& arguments, const QString& executableFolder) {
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--home") && i + 1 < arguments.size())
            return QDir(arguments.at(i + 1)).absolutePath();
        if (argument.startsWith(QLatin1String("--home=")))
            return QDir(argument.mid(7)).absolutePath();
    }
    const QString fromEnvironment = qEnvironmentVariable("TESMARIN_HOME");
    if (!fromEnvironment.isEmpty())
        return QDir(fromEnvironment).absolutePath();
    return QDir(executableFolder).absolutePath();
}

QString ProgramFolder::path() {
    if (storedPath().isEmpty())
        return QDir::currentPath();
    return storedPath();
}

void ProgramFolder::setPath(const QString& folder) {
    storedPath() = QDir(folder).absolutePath();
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
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}

QString ProgramFolder::executableFolder() {
    return storedExecutableFolder().isEmpty() ? path() : storedExecutableFolder();
}

void ProgramFolder::setExecutableFolder(const QString& folder) {
    storedExecutableFolder() = QFileInfo(folder).absoluteFilePath();
}

} // namespace tesmarin
