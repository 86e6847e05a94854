/*
 * Lists running processes by scanning a /proc-style folder. readProcessNames keeps the folders
 * with all-digit names, and processExecutableName reads each one's exe link, falling back to its
 * comm file. isProcessRunning matches the collected names against its candidates. No state is kept
 * between calls, so each query rescans the folder.
 */
#include "platform/Processes.h"

#include <QDir>
#include <QFile>
#include <climits>
#include <unistd.h>

namespace tesmarin {

namespace {

bool isAllDigits(const QString& text) {
    if (text.isEmpty())
        return false;
    for (const QChar character : text) {
        if (character < QLatin1Char('0') || character > QLatin1Char('9'))
            return false;
    }
    return true;
}

QString executableFromLink(const QString& linkPath) {
    const QByteArray encoded = QFile::encodeName(linkPath);
    char buffer[PATH_MAX];
    // readlink does not terminate the buffer, so the returned length bounds the text; a failure
    // (-1) or an empty target gives an empty name, which sends the caller on to comm.
    const ssize_t length = ::readlink(encoded.constData(), buffer, sizeof(buffer));
    if (length <= 0)
        return {};
    QString target = QFile::decodeName(QByteArray(buffer, length));
    // The kernel marks an executable that was removed or replaced on disk.
    const QLatin1String deletedMark(" (deleted)");
    if (target.endsWith(deletedMark))
        target.chop(deletedMark.size());
    const qsizetype slash = target.lastIndexOf(QLatin1Char('/'));
    // Keeps only the file name: "/usr/bin/foo (deleted)" becomes "foo".
    return slash < 0 ? target : target.mid(slash + 1);
}

QString nameFromComm(const QString& commPath) {
    QFile file(commPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The kernel ends comm with a newline, which trimmed() drops.
    return QString::fromUtf8(file.readAll()).trimmed();
}

} // namespace

QString processExecutableName(const QString& processFolder) {
    const QDir folder(processFolder);
    const QString fromLink = executableFromLink(folder.filePath(QStringLiteral("exe")));
    if (!fromLink.isEmpty())
        return fromLink;
    return nameFromComm(folder.filePath(QStringLiteral("comm")));
}

bool readProcessNames(const QString& procRoot, QStringList& names) {
    names.clear();
    const QDir root(procRoot);
    const QStringList entries = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (!isAllDigits(entry))
            continue;
        // A process that ended while the list was read leaves no name.
        const QString name = processExecutableName(root.filePath(entry));
        if (!name.isEmpty())
            names.append(name);
    }
    // An unreadable or empty root also gives false, with names left empty.
    return !names.isEmpty();
}

bool listProcesses(QStringList& names) {
    return readProcessNames(QStringLiteral("/proc"), names);
}

bool isProcessRunning(const QStringList& candidateNames) {
    QStringList names;
    // The result is not checked: an empty list simply matches nothing and gives false.
    listProcesses(names);
    for (const QString& name : names) {
        if (candidateNames.contains(name.trimmed()))
            return true;
    }
    return false;
}

} // namespace tesmarin
