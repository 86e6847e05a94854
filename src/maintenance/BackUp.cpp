/*
 * Makes back-ups of the clinic database, the settings file and two companion programs into the
 * back-up folder, and supplies the names, folders, messages and restore list that other code
 * builds on. runBackup picks a free stem from prefix and time stamp, copies the database through
 * copyClinicDatabase (which may choose the stem again), writes a checksum beside it, then copies
 * the settings and programs, adding each path to report.written and a line to Backup.log. Only
 * when the result counts does copyToSecondPlace copy the stem's files to the second folder, each
 * checked by SHA-256. The observer set by setDatabaseCopyObserver is shared state read by each
 * later run.
 */
#include "maintenance/BackUp.h"

#include "core/AppSettings.h"
#include "core/Clock.h"
#include "core/Errors.h"
#include "core/FileVersion.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "maintenance/BackupChecksum.h"
#include "maintenance/BackupRotation.h"
#include "maintenance/DatabaseFile.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace tesmarin {

namespace {

const QString fdbExtension = QStringLiteral(".FDB");
const QString iniExtension = QStringLiteral(".ini");
// The files a back-up's stem may name (its unfinished database copy too).
const char* const backupFileEndings[] = {".FDB", ".FDB.part", ".FDB.sha256", ".ini"};

// Appends a line to a log of the Log folder, creating the folder. A log that
// cannot be written never turns a finished copy into a failure.
void writeLog(const QString& path, const QString& text) {
    // The folder is made before the append so that the first line written on a fresh installation
    // has somewhere to go.
    ProgramFolder::makePrivateFolder(QFileInfo(path).absolutePath());
    try {
        appendLogLine(path, text);
    } catch (const FileError&) {
    }
}

// A function-local static, so the observer exists on first use; runBackup copies it into each
// database request, so a new observer takes effect from the next back-up, not one already running.
std::function<void()>& databaseCopyObserver() {
    static std::function<void()> observer;
    return observer;
}

QString executable(const QString& name) {
    return QDir(ProgramFolder::executableFolder()).filePath(name);
}

// Copies one companion program into the PGM folder under its name and file
// version. Empty when it was copied or is not installed (nothing to copy),
// otherwise the reason.
QString copyProgram(const QString& source, const QString& stem, const QString& folder, BackupReport& report) {
    // A missing program returns empty without touching report.written, just like a successful
    // copy, so runBackup checks existence itself to tell the two apart.
    if (!QFileInfo::exists(source))
        return QString();
    int blockSize = 0;
    // The version text is appended straight to the stem, so each version gets its own file in PGM
    // and copying the same version again replaces it; blockSize is an out value not used here.
    const QString version = readVersionMark(source, blockSize);
    const QString target = QDir(folder).filePath(stem + version);
    if (const QString error = copyFileReplacing(source, target); !error.isEmpty())
        return error;
    // PGM paths do not begin with report.stem, so copyToSecondPlace leaves them out.
    report.written.append(target);
    return QString();
}

// The first stem of base + ["_N"] + suffix that no file of the folder uses.
QString freeStem(const QDir& folder, const QString& base, const QString& suffix) {
    // Sequence 1 uses the bare base, then "_2", "_3" and so on. With base "USR2024-05-01123000"
    // and no suffix, an existing "USR2024-05-01123000.ini" makes the stem "USR2024-05-01123000_2";
    // a stem counts as taken when any of the four endings exists, so a leftover ".part" also
    // blocks it.
    for (int sequence = 1;; ++sequence) {
        const QString stem =
            (sequence == 1 ? base : base + QLatin1Char('_') + QString::number(sequence)) + suffix;
        const bool taken =
            std::any_of(std::begin(backupFileEndings), std::end(backupFileEndings), [&](const char* ending) {
                return QFileInfo::exists(folder.filePath(stem + QLatin1String(ending)));
            });
        if (!taken)
            return stem;
    }
}

// Copies a file of the back-up into the second place through a temporary
// file, compares the copy with the original and gives it its name. Empty on
// success, otherwise the reason.
QString copyCheckedTo(const QString& source, const QString& folder) {
    const QString target = QDir(folder).filePath(QFileInfo(source).fileName());
    const QString temporary = temporaryNameFor(target);
    // A temporary left by an earlier interrupted copy is removed so the new copy starts from
    // nothing.
    QFile::remove(temporary);
    QString error = copyToFileOrStop(source, temporary, {}, CopyAccess::OwnerOnly);
    if (error.isEmpty()) {
        QString readError;
        // The temporary is hashed first; a read failure there becomes the reason, otherwise its
        // digest is compared with a fresh digest of the source.
        const QString copied = fileSha256(temporary, &readError);
        if (copied.isEmpty())
            error = readError;
        else if (copied != fileSha256(source, &readError))
            error = target + QStringLiteral(": コピーした内容が元のファイルと一致しません");
    }
    // The final name is given only after the comparison, so a copy under that name in the second
    // place has matched the original; on any failure the temporary is removed.
    if (error.isEmpty())
        error = renameReplacing(temporary, target);
    if (!error.isEmpty())
        QFile::remove(temporary);
    return error;
}

void copyToSecondPlace(const QString& label, BackupReport& report) {
    SecondPlaceReport& second = report.secondPlace;
    // An empty setting means no second place: the report stays unconfigured and nothing is logged.
    second.folder = secondBackupFolder();
    second.configured = !second.folder.isEmpty();
    if (!second.configured)
        return;
    const QString logPath = backupLogPath();
    const QString place =
        QStringLiteral("2か所目（") + QDir::toNativeSeparators(second.folder) + QStringLiteral("）");
    // A missing folder is not made: under the mount point of a disk that is
    // not connected it would fill the computer's own disk.
    if (!QFileInfo(second.folder).isDir()) {
        second.error =
            QStringLiteral("2か所目のバックアップ先がありません: ") +
            QDir::toNativeSeparators(second.folder) +
            QStringLiteral("（外付けディスクがつながっているか、共有フォルダが使えるかを確かめてください）");
    } else if (QFileInfo(second.folder).canonicalFilePath() == QFileInfo(report.folder).canonicalFilePath()) {
        second.error = QStringLiteral("2か所目のバックアップ先がバックアップ先と同じフォルダです: ") +
                       QDir::toNativeSeparators(second.folder);
    } else {
        // Only files named by this back-up's stem (database copy, checksum, settings copy) go to
        // the second place; the shared PGM programs do not.
        QStringList sources;
        for (const QString& file : std::as_const(report.written)) {
            if (QFileInfo(file).fileName().startsWith(report.stem))
                sources.append(file);
        }
        // The loop stops at the first failure; files copied before it stay and are listed in
        // second.written, while the error makes copied() false.
        for (const QString& source : std::as_const(sources)) {
            second.error = copyCheckedTo(source, second.folder);
            if (!second.error.isEmpty())
                break;
            second.written.append(QDir(second.folder).filePath(QFileInfo(source).fileName()));
        }
    }
    if (second.error.isEmpty())
        writeLog(logPath, label + QStringLiteral(":\"") + report.stem + QStringLiteral("\"を") + place +
                              QStringLiteral("にもコピーしました"));
    else
        writeLog(logPath, label + QStringLiteral(":\"") + report.stem + QStringLiteral("\"の") + place +
                              QStringLiteral("へのコピー失敗: ") + second.error);
}

} // namespace

// Replaces the shared observer for every later back-up; an empty function clears it.
void setDatabaseCopyObserver(const std::function<void()>& afterChunk) {
    databaseCopyObserver() = afterChunk;
}

QString systemBackupPrefix() {
    return QStringLiteral("Vorkel");
}

QString userBackupPrefix() {
    return QStringLiteral("USR");
}

// Any kind other than kSystemBackup, including an unknown value, gets the user prefix.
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
    QString folder = settings::readText(settings::param::backupFolder).trimmed();
    if (folder.isEmpty())
        return defaultBackupFolder();
    // Trailing separators are removed but one character is always kept, so "D:\Backup\" becomes
    // "D:\Backup" and "/" stays "/".
    while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        folder.chop(1);
    return folder;
}

QString backupTimeStamp(const QDateTime& moment) {
    // Fixed width and zero-padded, so names of one prefix sort in time order as plain text.
    return moment.toString(QStringLiteral("yyyy-MM-ddHHmmss"));
}

QString backupLogPath() {
    return QDir(ProgramFolder::logFolder()).filePath(QStringLiteral("Backup.log"));
}

QString systemLogPath() {
    return QDir(ProgramFolder::logFolder()).filePath(QStringLiteral("SYSTEM.log"));
}

BackupReport runBackup(const QString& label, int kind, const BackupOptions& options) {
    BackupReport report;
    // The default folder is made private here; a configured folder is used as it is and not
    // created by this function.
    const bool defaultFolder = settings::readText(settings::param::backupFolder).trimmed().isEmpty();
    report.folder = backupFolder();
    if (defaultFolder)
        ProgramFolder::makePrivateFolder(report.folder);
    report.prefix = backupPrefix(kind);
    const QString base = report.prefix + backupTimeStamp(Clock::now());
    const QString suffix = options.keepByHand ? keptByHandMark() : QString();
    const QDir folder(report.folder);
    const QString logPath = backupLogPath();
    const QString quote = QStringLiteral("\"");
    // The keeping rule is written where the clinic reads it, and the settings
    // copy below carries it.
    recordKeepingRuleInSettings();
    // The stamp is the stem without prefix and suffix: prefix "USR", no suffix, stem
    // "USR2024-05-01123000_2" gives "USR2024-05-01123000_2" minus "USR", that is
    // "2024-05-01123000_2".
    const auto nameStem = [&](const QString& stem) {
        report.stem = stem;
        report.stamp = stem.mid(report.prefix.size());
        report.stamp.chop(suffix.size());
    };
    nameStem(freeStem(folder, base, suffix));
    // Records a part that failed in the report and the log; it does not change ok.
    const auto notCopied = [&](const QString& what, const QString& reason) {
        report.notCopied.append(what + QStringLiteral(": ") + reason);
        writeLog(logPath, label + QStringLiteral(":") + quote + what + quote +
                              QStringLiteral("のバックアップ失敗: ") + reason);
    };

    // 1. The clinic database, with its checksum.
    const ClinicDatabaseFile database = clinicDatabaseFile();
    // The database is not copied here; the back-up then counts only if another copy below
    // succeeds.
    if (database.onAnotherComputer()) {
        report.databaseElsewhere = true;
        writeLog(
            logPath,
            label + QStringLiteral(":") + quote + database.configuredName.trimmed() + quote +
                QStringLiteral("は別のコンピューター上にあるため、データベースファイルはコピーしていません"));
    } else {
        DatabaseCopyRequest request;
        request.target = folder.filePath(report.stem + fdbExtension);
        // Chosen again under the copy lock: another back-up of this database
        // may have taken the name meanwhile.
        request.chooseTarget = [&] {
            nameStem(freeStem(folder, base, suffix));
            return folder.filePath(report.stem + fdbExtension);
        };
        // The observer's current value is copied into the request, called after each chunk of the
        // database copy.
        request.afterChunk = databaseCopyObserver();
        request.access = CopyAccess::OwnerOnly;
        const DatabaseCopyResult copy = copyClinicDatabase(database, request);
        for (const QString& note : copy.repaired)
            writeLog(logPath, label + QStringLiteral(":") + note);
        report.databaseError = copy.error;
        report.databaseCopied = copy.ok();
        const QString databaseName = report.stem + fdbExtension;
        // A stop is recognised by its reason text; returning here skips the settings, programs and
        // second place, and ok stays false.
        if (report.databaseError == copyStoppedReason()) {
            // Nothing of this back-up is kept: the other copies are not made.
            report.cancelled = true;
            writeLog(logPath, label + QStringLiteral(":") + quote + databaseName + quote +
                                  QStringLiteral("のバックアップを中止しました"));
            return report;
        }
        // copy.target, not request.target, is recorded because chooseTarget may have picked
        // another name; databaseName follows the same choice since nameStem updated report.stem.
        if (report.databaseCopied) {
            report.databaseFile = copy.target;
            report.written.append(copy.target);
            writeLog(logPath, label + QStringLiteral(":") + quote + databaseName + quote +
                                  QStringLiteral("名でバックアップ完了"));
            // A digest that cannot be computed leaves its reason in error and skips writing the
            // checksum file; either failure goes to notCopied while the database copy still
            // counts.
            QString error;
            const QString digest = fileSha256(copy.target, &error);
            if (!digest.isEmpty())
                error = writeChecksumFile(copy.target, digest);
            if (error.isEmpty())
                report.written.append(checksumFilePath(copy.target));
            else
                notCopied(QFileInfo(checksumFilePath(copy.target)).fileName(), error);
        } else {
            writeLog(logPath, label + QStringLiteral(":") + quote + databaseName + quote +
                                  QStringLiteral("のバックアップ失敗: ") + report.databaseError);
        }
    }

    // 2. The settings file.
    bool otherCopy = false;
    const QString settingsName = report.stem + iniExtension;
    const QString settingsSource = ProgramFolder::settingsFile();
    // A missing settings file is skipped without a notCopied entry and does not set otherCopy.
    if (QFileInfo(settingsSource).isFile()) {
        const QString error =
            copyFileReplacing(settingsSource, folder.filePath(settingsName), nullptr, CopyAccess::OwnerOnly);
        if (error.isEmpty()) {
            otherCopy = true;
            report.written.append(folder.filePath(settingsName));
            writeLog(logPath, label + QStringLiteral(":") + quote + settingsName + quote +
                                  QStringLiteral("名でバックアップ完了"));
        } else {
            notCopied(settingsName, error);
        }
    }

    // 3. The program and the updater, into PGM.
    const QString programs = folder.filePath(QStringLiteral("PGM"));
    // PGM is shared by all back-ups rather than named by the stem, so program files are kept once
    // per version.
    QDir().mkdir(programs);
    const struct {
        const char* file;
        const char* stem;
        const char* shown;
    } companions[] = {{"tesmarin", "Tesmarin_", "Tesmarin.exe"}, {"updchk", "UpdChk_", "UpdChk.exe"}};
    for (const auto& companion : companions) {
        const QString source = executable(QLatin1String(companion.file));
        // Checked before the copy because copyProgram returns empty both for a copy and for a
        // missing program; only an installed program that copied counts as otherCopy and is
        // logged.
        const bool installed = QFileInfo::exists(source);
        const QString error = copyProgram(source, QLatin1String(companion.stem), programs, report);
        if (!error.isEmpty()) {
            notCopied(QStringLiteral("PGM/") + QLatin1String(companion.shown), error);
        } else if (installed) {
            otherCopy = true;
            writeLog(logPath, label + QStringLiteral(":") + quote + QLatin1String(companion.shown) +
                                  QStringLiteral("バックアップ完了"));
        }
    }

    // A database on this computer that failed to copy fails the whole back-up, even when the
    // settings and programs were copied.
    report.ok = report.databaseCopied || (report.databaseElsewhere && otherCopy);
    // 4. The second place, for a back-up that counts.
    if (report.ok)
        copyToSecondPlace(label, report);
    return report;
}

QString backupStoppedMessage() {
    return QStringLiteral("バックアップを中止しました。\nバックアップファイルは作成していません。");
}

QString backupOutcomeMessage(const BackupReport& report) {
    // A failure shows databaseError only when there is one; for a database elsewhere with nothing
    // else copied, only the first line is shown.
    if (!report.ok) {
        QString text = QStringLiteral("バックアップに失敗しました");
        if (!report.databaseError.isEmpty())
            text += QStringLiteral("\n") + report.databaseError;
        return text;
    }
    QString text = QStringLiteral("バックアップが完了しました");
    if (!report.notCopied.isEmpty())
        text += QStringLiteral("\n\n次のものはコピーできませんでした:\n・") +
                report.notCopied.join(QStringLiteral("\n・"));
    // The second place's error is added only when one is set and its copy did not succeed.
    if (report.secondPlace.configured && !report.secondPlace.copied())
        text +=
            QStringLiteral("\n\n2か所目へのコピーができませんでした（バックアップ先のコピーは使えます）:\n") +
            report.secondPlace.error;
    return text;
}

bool makeBackup(const QString& label, int kind) {
    return runBackup(label, kind).ok;
}

QString secondBackupFolder() {
    // Unlike backupFolder there is no default: an empty setting stays empty, which pruneBackups
    // and copyToSecondPlace read as no second place.
    QString folder = settings::readText(settings::param::secondBackupFolder).trimmed();
    while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        folder.chop(1);
    return folder;
}

QStringList repairBackupModeAtStart() {
    const BackupModeRepair repair = repairLeftBackupMode(clinicDatabaseFile());
    const QString label = QStringLiteral("[起動時]");
    QStringList lines;
    // Each note and the error get the same label; the lines are both logged and returned.
    for (const QString& note : repair.repaired)
        lines.append(label + note);
    if (!repair.error.isEmpty())
        lines.append(label + repair.error);
    for (const QString& line : std::as_const(lines))
        writeLog(backupLogPath(), line);
    return lines;
}

int pruneBackups() {
    const BackupKeepingRule rule = backupKeepingRule();
    // One moment and one rule serve both folders, so both are judged alike; the file counts are
    // added and converted to int.
    const QDateTime now = Clock::now();
    qsizetype removed = pruneBackupFolder(backupFolder(), rule, now).size();
    const QString second = secondBackupFolder();
    if (!second.isEmpty())
        removed += pruneBackupFolder(second, rule, now).size();
    return int(removed);
}

int listBackupFiles(const QString& folder, QStringList& list) {
    // Hidden and system files are listed too; the isFile check keeps only entries that resolve to
    // regular files. The list is appended to, not cleared.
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

QList<FileTimes> restoreCandidates(const QString& folder, bool showAll, bool descending) {
    QStringList names;
    listBackupFiles(folder, names);
    QList<FileTimes> entries;
    for (const QString& name : names) {
        // Only whole back-ups: an unfinished copy ("….FDB.part") or a file
        // cut short is never offered for a restore.
        if (!name.endsWith(fdbExtension, Qt::CaseInsensitive))
            continue;
        // The prefix check is case-sensitive.
        if (!showAll && name.startsWith(replacedDatabasePrefix()))
            continue;
        if (!looksLikeWholeDatabase(QDir(folder).filePath(name)))
            continue;
        FileTimes entry;
        entry.Name = name;
        entry.PName = QDir(folder).filePath(name);
        entry.FName = name.trimmed();
        const QFileInfo info(entry.PName);
        entry.modified = info.lastModified();
        entry.accessed = info.lastRead();
        // On a file system without a creation time the modification time stands in, so sorting
        // always has a value.
        entry.created = info.birthTime().isValid() ? info.birthTime() : entry.modified;
        // For a creation time of 1 May 2024 12:30:00 this gives 20240501123000.
        entry.CInt64 = entry.created.toString(QStringLiteral("yyyyMMddHHmmss")).toLongLong();
        entries.append(entry);
    }
    // Files created at the same moment are ordered by name, in the same direction as the times.
    std::stable_sort(entries.begin(), entries.end(), [descending](const FileTimes& a, const FileTimes& b) {
        if (a.created != b.created)
            return descending ? a.created > b.created : a.created < b.created;
        return descending ? a.Name > b.Name : a.Name < b.Name;
    });
    return entries;
}

QString backupRemark(const QString& fileName) {
    QString kind;
    // Prefixes are checked in order user, system, replaced; the kept-by-hand mark is added only to
    // a known kind whose name parses.
    if (fileName.startsWith(userBackupPrefix()))
        kind = QStringLiteral("ユーザーバックアップ");
    else if (fileName.startsWith(systemBackupPrefix()))
        kind = QStringLiteral("システムバックアップ");
    else if (fileName.startsWith(replacedDatabasePrefix()))
        kind = QStringLiteral("復元前のデータベース");
    const std::optional<BackupName> name = parseBackupName(fileName);
    if (!kind.isEmpty() && name && name->keptByHand)
        kind += QStringLiteral("（保存指定）");
    return kind;
}

} // namespace tesmarin
