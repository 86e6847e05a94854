#include "maintenance/BackUp.h"

#include "core/AppSettings.h"
#include "core/Clock.h"
#include "core/DateHelpers.h"
#include "core/Errors.h"
#include "core/FileVersion.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "maintenance/DatabaseFile.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace tesmarin {

namespace {

const QString fdbExtension = QStringLiteral(".FDB");
const QString iniExtension = QStringLiteral(".ini");

// Appends a line to a log of the Log folder, creating the folder. A log that
// cannot be written never turns a finished copy into a failure.
void writeLog(const QString& path, const QString& text) {
    ProgramFolder::makePrivateFolder(QFileInfo(path).absolutePath());
    try {
        WrtLog(path, text);
    } catch (const FileError&) {
    }
}

std::function<void()>& databaseCopyObserver() {
    static std::function<void()> observer;
    return observer;
}

QString executable(const QString& name) {
    return QDir(ProgramFolder::executableFolder()).filePath(name);
}

// Copies one companion program into the PGM folder under its name and file
// version; true when the copy was made.
bool copyProgram(const QString& source, const QString& stem, const QString& folder, BackupReport& report) {
    int blockSize = 0;
    const QString version = GetEXEDLLVersionInfo(source, blockSize);
    const QString target = QDir(folder).filePath(stem + version);
    if (!QFileInfo(source).isFile() || !copyFileReplacing(source, target).isEmpty())
        return false;
    report.written.append(target);
    return true;
}

} // namespace

void setDatabaseCopyObserver(const std::function<void()>& afterChunk) {
    databaseCopyObserver() = afterChunk;
}

QString systemBackupPrefix() {
    return QStringLiteral("Vorkel");
}

QString userBackupPrefix() {
    return QStringLiteral("USR");
}

QString backupPrefix(int kind) {
    return kind == kSystemBackup ? systemBackupPrefix() : userBackupPrefix();
}

QString replacedDatabasePrefix() {
    return QStringLiteral("RS");
}

QString defaultBackupFolder() {
    return ProgramFolder::filePath(QStringLiteral("BKData"));
}

QString backupFolder() {
    QString folder = settings::readText(settings::param::BACKUP).trimmed();
    if (folder.isEmpty())
        return defaultBackupFolder();
    while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        folder.chop(1);
    return folder;
}

QString backupTimeStamp(const QDateTime& moment) {
    return moment.toString(QStringLiteral("yyyy-MM-ddHHmmss"));
}

QString backupLogPath() {
    return QDir(ProgramFolder::logFolder()).filePath(QStringLiteral("Backup.log"));
}

QString systemLogPath() {
    return QDir(ProgramFolder::logFolder()).filePath(QStringLiteral("SYSTEM.log"));
}

BackupReport runBackup(const QString& label, int kind) {
    BackupReport report;
    const bool defaultFolder = settings::readText(settings::param::BACKUP).trimmed().isEmpty();
    report.folder = backupFolder();
    if (defaultFolder)
        ProgramFolder::makePrivateFolder(report.folder);
    report.prefix = backupPrefix(kind);
    report.stamp = backupTimeStamp(Clock::now());
    const QDir folder(report.folder);
    const QString logPath = backupLogPath();
    const QString quote = QStringLiteral("\"");

    // 1. The clinic database.
    const ClinicDatabaseFile database = clinicDatabaseFile();
    const QString databaseName = report.prefix + report.stamp + fdbExtension;
    if (database.onAnotherComputer()) {
        report.databaseElsewhere = true;
        writeLog(
            logPath,
            label + QStringLiteral(":") + quote + database.configuredName.trimmed() + quote +
                QStringLiteral("は別のコンピューター上にあるため、データベースファイルはコピーしていません"));
    } else {
        DatabaseCopyNotes notes;
        report.databaseError = copyClinicDatabase(database, folder.filePath(databaseName),
                                                  databaseCopyObserver(), CopyAccess::OwnerOnly, &notes);
        for (const QString& note : notes.repaired)
            writeLog(logPath, label + QStringLiteral(":") + note);
        report.databaseCopied = report.databaseError.isEmpty();
        if (report.databaseError == copyStoppedReason()) {
            // Nothing of this back-up is kept: the other copies are not made.
            report.cancelled = true;
            writeLog(logPath, label + QStringLiteral(":") + quote + databaseName + quote +
                                  QStringLiteral("のバックアップを中止しました"));
            return report;
        }
        if (report.databaseCopied) {
            report.written.append(folder.filePath(databaseName));
            writeLog(logPath, label + QStringLiteral(":") + quote + databaseName + quote +
                                  QStringLiteral("名でバックアップ完了"));
        } else {
            writeLog(logPath, label + QStringLiteral(":") + quote + databaseName + quote +
                                  QStringLiteral("のバックアップ失敗: ") + report.databaseError);
        }
    }

    // 2. The settings file.
    bool otherCopy = false;
    const QString settingsName = report.prefix + report.stamp + iniExtension;
    const QString settingsSource = ProgramFolder::settingsFile();
    if (QFileInfo(settingsSource).isFile() &&
        copyFileReplacing(settingsSource, folder.filePath(settingsName), nullptr, CopyAccess::OwnerOnly)
            .isEmpty()) {
        otherCopy = true;
        report.written.append(folder.filePath(settingsName));
        writeLog(logPath, label + QStringLiteral(":") + quote + settingsName + quote +
                              QStringLiteral("名でバックアップ完了"));
    }

    // 3. The program and the updater, into PGM.
    const QString programs = folder.filePath(QStringLiteral("PGM"));
    QDir().mkdir(programs);
    if (copyProgram(executable(QStringLiteral("tesmarin")), QStringLiteral("Tesmarin_"), programs, report)) {
        otherCopy = true;
        writeLog(logPath,
                 label + QStringLiteral(":") + quote + QStringLiteral("Tesmarin.exeバックアップ完了"));
    }
    if (copyProgram(executable(QStringLiteral("updchk")), QStringLiteral("UpdChk_"), programs, report)) {
        otherCopy = true;
        writeLog(logPath, label + QStringLiteral(":") + quote + QStringLiteral("UpdChk.exeバックアップ完了"));
    }

    report.ok = report.databaseCopied || (report.databaseElsewhere && otherCopy);
    return report;
}

QString backupStoppedMessage() {
    return QStringLiteral("バックアップを中止しました。\nバックアップファイルは作成していません。");
}

bool BackUpPro(const QString& label, int kind) {
    return runBackup(label, kind).ok;
}

int DelBackUp() {
    const QString folderPath = backupFolder();
    const QDir folder(folderPath);
    if (!QFileInfo(folderPath).isDir())
        return 0;
    const QDateTime limit = Clock::now().addMonths(-6);
    const QString prefix = systemBackupPrefix();
    QStringList names;
    SearchFile(folderPath, names);
    int deleted = 0;
    for (const QString& name : names) {
        if (!name.startsWith(prefix) || !(name.contains(fdbExtension) || name.contains(iniExtension)))
            continue;
        const QDate date = IFGetHzk17(name.mid(prefix.size(), 10));
        if (!date.isValid() || QDateTime(date, QTime(0, 0)) >= limit)
            continue;
        if (QFile::remove(folder.filePath(name))) {
            ++deleted;
            writeLog(systemLogPath(), QStringLiteral("バックアップファイル削除:") + name);
        }
    }
    return deleted;
}

int SearchFile(const QString& folder, QStringList& list) {
    const QStringList names =
        QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    int added = 0;
    for (const QString& name : names) {
        if (!QFileInfo(QDir(folder).filePath(name)).isFile())
            continue;
        list.append(name);
        ++added;
    }
    return added;
}

QList<TFileAtr> restoreCandidates(const QString& folder, bool showAll, bool descending) {
    QStringList names;
    SearchFile(folder, names);
    QList<TFileAtr> entries;
    for (const QString& name : names) {
        // Only whole back-ups: an unfinished copy ("….FDB.part") or a file
        // cut short is never offered for a restore.
        if (!name.endsWith(fdbExtension, Qt::CaseInsensitive))
            continue;
        if (!showAll && name.startsWith(replacedDatabasePrefix()))
            continue;
        if (!looksLikeWholeDatabase(QDir(folder).filePath(name)))
            continue;
        TFileAtr entry;
        entry.Name = name;
        entry.PName = QDir(folder).filePath(name);
        entry.FName = name.trimmed();
        const QFileInfo info(entry.PName);
        entry.modified = info.lastModified();
        entry.accessed = info.lastRead();
        entry.created = info.birthTime().isValid() ? info.birthTime() : entry.modified;
        entry.CInt64 = entry.created.toString(QStringLiteral("yyyyMMddHHmmss")).toLongLong();
        entries.append(entry);
    }
    std::stable_sort(entries.begin(), entries.end(), [descending](const TFileAtr& a, const TFileAtr& b) {
        if (a.created != b.created)
            return descending ? a.created > b.created : a.created < b.created;
        return descending ? a.Name > b.Name : a.Name < b.Name;
    });
    return entries;
}

QString backupRemark(const QString& fileName) {
    if (fileName.startsWith(userBackupPrefix()))
        return QStringLiteral("ユーザーバックアップ");
    if (fileName.startsWith(systemBackupPrefix()))
        return QStringLiteral("システムバックアップ");
    return QString();
}

} // namespace tesmarin
