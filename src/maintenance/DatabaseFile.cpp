#include "maintenance/DatabaseFile.h"

#include "core/AppSettings.h"
#include "core/FileErrorText.h"
#include "core/LockFile.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "core/WorkControl.h"
#include "db/Connections.h"
#include "db/DatabaseValidation.h"
#include "db/DbError.h"
#include "db/FirebirdDatabase.h"
#include "db/SqlConnection.h"
#include "platform/NetworkInfo.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QThread>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <unistd.h>

namespace tesmarin {

namespace {

// The header page of a Firebird database file (on-disk structure 11 to 13,
// native byte order): page type at 0, page size at 16, structure version at
// 18, flags at 42. Bits 0x0C00 of the flags hold the backup mode.
constexpr int headerPageType = 1;
constexpr qint64 headerBytes = 64;
constexpr int pageSizeOffset = 16;
constexpr int odsVersionOffset = 18;
constexpr int flagsOffset = 42;
constexpr quint16 odsFirebirdFlag = 0x8000;
constexpr quint16 backupModeMask = 0x0C00;
constexpr quint16 backupModeStalled = 0x0400;

quint16 read16(const QByteArray& bytes, int offset) {
    quint16 value = 0;
    std::memcpy(&value, bytes.constData() + offset, sizeof value);
    return value;
}

// "host:path" with a host of two characters or more (a single letter before
// the colon would be a Windows drive).
bool namesAnotherHost(const QString& name, QString& host, QString& path) {
    static const QRegularExpression form(QStringLiteral("^([^/\\\\:]{2,}):(.+)$"));
    const QRegularExpressionMatch match = form.match(name.trimmed());
    if (!match.hasMatch())
        return false;
    host = match.captured(1);
    path = match.captured(2);
    return true;
}

// Writes everything to disk before the caller renames the file into place.
bool flushToDisk(QFile& file) {
    return file.flush() && ::fsync(file.handle()) == 0;
}

// Runs on the clinic database; puts it into backup mode and takes it out
// again when the copy is over, whatever happened in between.
class BackupModeGuard {
public:
    explicit BackupModeGuard(SqlConnection& connection) : m_connection(connection) {}
    ~BackupModeGuard() {
        if (m_active)
            m_connection.change(QStringLiteral("ALTER DATABASE END BACKUP"));
    }
    BackupModeGuard(const BackupModeGuard&) = delete;
    BackupModeGuard& operator=(const BackupModeGuard&) = delete;

    bool begin() {
        m_active = m_connection.change(QStringLiteral("ALTER DATABASE BEGIN BACKUP"));
        return m_active;
    }
    bool end() {
        if (!m_active)
            return true;
        m_active = false;
        return m_connection.change(QStringLiteral("ALTER DATABASE END BACKUP"));
    }

private:
    SqlConnection& m_connection;
    bool m_active = false;
};

std::atomic<int>& copyWaitSeconds() {
    static std::atomic<int> seconds{120};
    return seconds;
}

// The lock that lets one copy of a database run at a time (see
// copyClinicDatabase). It lives beside the database file, so every process
// on the computer that copies the file finds it, whichever program folder it
// runs from and whichever member of a shared folder's group runs it. A lock
// file that cannot be opened stops the copy: without it, two copies would
// end each other's backup mode.
class DatabaseCopyLock {
public:
    explicit DatabaseCopyLock(const QString& databasePath)
        : m_path(databasePath + QStringLiteral(".backup.lock")) {
        const OpenedLockFile opened = openLockFile(m_path);
        m_fd = opened.descriptor;
        if (m_fd < 0)
            m_failure = QStringLiteral("バックアップのロックファイル %1 を開けません: %2")
                            .arg(m_path, opened.failure);
    }
    ~DatabaseCopyLock() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    DatabaseCopyLock(const DatabaseCopyLock&) = delete;
    DatabaseCopyLock& operator=(const DatabaseCopyLock&) = delete;

    bool available() const { return m_fd >= 0; }
    QString failure() const { return m_failure; }

    // Waits for the lock; false when another copy still holds it at the
    // deadline. On success the process id of the copy that held it last is
    // in previousOwner() and this process's id is recorded.
    bool acquire(int waitSeconds) {
        const QDeadlineTimer deadline(qint64(std::max(0, waitSeconds)) * 1000);
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || deadline.hasExpired())
                return false;
            QThread::msleep(100);
        }
        char buffer[32] = {};
        const ssize_t read = ::pread(m_fd, buffer, sizeof buffer - 1, 0);
        m_previousOwner = read > 0 ? QString::fromLatin1(buffer, int(read)).trimmed() : QString();
        const QByteArray mine = QByteArray::number(qint64(::getpid())) + '\n';
        if (::ftruncate(m_fd, 0) == 0 && ::pwrite(m_fd, mine.constData(), size_t(mine.size()), 0) < 0)
            m_previousOwner.clear(); // the record is only for the log
        return true;
    }
    QString previousOwner() const { return m_previousOwner; }

private:
    QString m_path;
    QString m_failure;
    QString m_previousOwner;
    int m_fd = -1;
};

// RDB$FILES flags: FILE_difference marks the delta file's row,
// FILE_backing_up that the database is in backup mode.
constexpr int catalogueBackingUpFlag = 64;

BackupMode backupModeOf(SqlConnection& connection) {
    BackupMode mode;
    try {
        QSqlQuery header = connection.select(QStringLiteral("select MON$BACKUP_STATE from MON$DATABASE"));
        if (header.next())
            mode.header = header.value(0).toInt();
        QSqlQuery catalogue = connection.select(
            QStringLiteral(
                "select count(*) from RDB$FILES where bin_and(coalesce(RDB$FILE_FLAGS, 0), %1) <> 0")
                .arg(catalogueBackingUpFlag));
        mode.catalogue = catalogue.next() && catalogue.value(0).toInt() > 0;
    } catch (const DbError& error) {
        mode.header = -1;
        mode.readError = error.reason();
    }
    return mode;
}

// The reason of a statement that failed, with a full disk named in words
// the clinic reads (the engine's English stays beside it for the log).
QString engineFailure(const QString& engineText, const QString& path) {
    if (isDiskFullReason(engineText))
        return path + QStringLiteral(": ") + diskFullReason() + QStringLiteral("（") +
               engineText.simplified() + QStringLiteral("）");
    return engineText;
}

// Ends a backup mode that no running copy holds (the caller holds the copy
// lock), whichever way a killed copy left it:
// - header and catalogue both in backup mode: END BACKUP;
// - only the catalogue (END BACKUP killed after the header was switched
//   back, before its transaction committed): END BACKUP clears the row;
// - only the header (BEGIN BACKUP killed after the header was switched,
//   before its transaction committed): BEGIN BACKUP marks the catalogue
//   again, and END BACKUP then ends both.
// Empty when the database is in normal mode afterwards, otherwise the reason.
QString endLeftBackupMode(SqlConnection& connection, const QString& previousOwner, QStringList& repaired) {
    const BackupMode found = backupModeOf(connection);
    if (!found.known())
        return QStringLiteral("バックアップモードを確かめられません: ") + found.readError;
    if (found.normal())
        return QString();
    const QString owner = previousOwner.isEmpty()
                              ? QString()
                              : QStringLiteral("（プロセス ") + previousOwner + QStringLiteral("）");
    const QString databasePath = connection.databaseName();
    const auto failed = [&](const QString& step) {
        return QStringLiteral("前回のバックアップ") + owner +
               QStringLiteral("で残ったバックアップモードを終了できません（") + found.describe() +
               QStringLiteral("、") + step + QStringLiteral("）: ") +
               engineFailure(connection.lastError(), databasePath);
    };
    if (!found.catalogue) {
        if (!connection.change(QStringLiteral("ALTER DATABASE BEGIN BACKUP")))
            return failed(QStringLiteral("BEGIN BACKUP"));
    }
    if (!connection.change(QStringLiteral("ALTER DATABASE END BACKUP")))
        return failed(QStringLiteral("END BACKUP"));
    const BackupMode after = backupModeOf(connection);
    if (!after.normal())
        return QStringLiteral("前回のバックアップ") + owner +
               QStringLiteral("で残ったバックアップモードを終了できません（") + found.describe() +
               QStringLiteral(" → ") + after.describe() + QStringLiteral("）");
    repaired.append(QStringLiteral("前回のバックアップ") + owner +
                    QStringLiteral("で残ったバックアップモードを終了しました（") + found.describe() +
                    QStringLiteral("）"));
    return QString();
}

// Opens the clinic database for the copy and the repairs.
bool openClinic(SqlConnection& connection, const ClinicDatabaseFile& database) {
    const FirebirdCredentials credentials = firebirdCredentialsFromSettings();
    const FirebirdLocation location{database.server, database.configuredName.trimmed(), credentials.user,
                                    credentials.password, credentials.role};
    return connection.open(location.connectionString(), credentials.user, credentials.password,
                           firebirdConnectOptions(credentials.role));
}

// Opens the database and ends a backup mode left behind; the caller holds
// the copy lock.
QString endLeftBackupModeOf(const ClinicDatabaseFile& database, const QString& previousOwner,
                            QStringList& repaired) {
    SqlConnection connection(QStringLiteral("QIBASE"), QStringLiteral("診療データベース"));
    connection.setErrorLog(ErrorLog::off());
    if (!openClinic(connection, database))
        return connection.openError();
    const QString error = endLeftBackupMode(connection, previousOwner, repaired);
    connection.close();
    return error;
}

// Removes the unfinished copies ("*.FDB.part") of the folder; only called
// while the copy lock is held, so none of them belongs to a running copy.
QStringList removeUnfinishedCopies(const QString& folder) {
    QStringList removed;
    const QDir dir(folder);
    const QStringList names = dir.entryList({QStringLiteral("*.FDB.part"), QStringLiteral("*.fdb.part")},
                                            QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        if (QFile::remove(dir.filePath(name)))
            removed.append(name);
    }
    return removed;
}

} // namespace

int databaseCopyWaitSeconds() {
    return copyWaitSeconds();
}

void setDatabaseCopyWaitSeconds(int seconds) {
    copyWaitSeconds() = std::max(0, seconds);
}

namespace {

BackupMode readBackupModeAt(const QString& connectionString) {
    BackupMode mode;
    const FirebirdCredentials credentials = firebirdCredentialsFromSettings();
    SqlConnection connection(QStringLiteral("QIBASE"), QStringLiteral("診療データベース"));
    connection.setErrorLog(ErrorLog::off());
    if (!connection.open(connectionString, credentials.user, credentials.password,
                         firebirdConnectOptions(credentials.role))) {
        mode.readError = connection.openError();
        return mode;
    }
    mode = backupModeOf(connection);
    connection.close();
    return mode;
}

} // namespace

int databaseBackupState(const QString& connectionString) {
    return readBackupModeAt(connectionString).header;
}

BackupMode databaseBackupMode(const QString& connectionString) {
    return readBackupModeAt(connectionString);
}

QString BackupMode::describe() const {
    return QStringLiteral("ヘッダー ") + (known() ? QString::number(header) : QStringLiteral("不明")) +
           QStringLiteral("・カタログ ") + (catalogue ? QStringLiteral("あり") : QStringLiteral("なし"));
}

bool looksLikeWholeDatabase(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(headerBytes);
    if (header.size() < headerBytes || header.at(0) != headerPageType)
        return false;
    const quint16 pageSize = read16(header, pageSizeOffset);
    const quint16 ods = read16(header, odsVersionOffset);
    const int odsMajor = ods & ~odsFirebirdFlag;
    if ((ods & odsFirebirdFlag) == 0 || odsMajor < 11 || odsMajor > 13 || pageSize < 1024 ||
        (pageSize & (pageSize - 1)) != 0)
        return false;
    const qint64 size = file.size();
    return size >= 2 * qint64(pageSize) && size % pageSize == 0;
}

ClinicDatabaseFile clinicDatabaseFile() {
    ClinicDatabaseFile result;
    result.configuredName = settings::readText(settings::data::clinicDatabase);
    result.server = settings::readText(settings::data::clinicServer);
    const QString name = result.configuredName.trimmed();
    if (name.isEmpty() || !isThisComputer(result.server))
        return result;
    QString host;
    QString path;
    if (namesAnotherHost(name, host, path)) {
        if (!isThisComputer(host))
            return result;
        result.localPath = path;
    } else {
        result.localPath = name;
    }
    return result;
}

QString checkDatabaseFile(const QString& path) {
    if (!QFileInfo(path).isFile())
        return QStringLiteral("ファイルがありません: ") + path;
    const FirebirdCredentials credentials = firebirdCredentialsFromSettings();
    SqlConnection connection(QStringLiteral("QIBASE"), QStringLiteral("バックアップデータ"));
    connection.setErrorLog(ErrorLog::off());
    if (!connection.open(path, credentials.user, credentials.password,
                         firebirdConnectOptions(credentials.role)))
        return connection.openError();
    try {
        QStringList tables;
        QSqlQuery list = connection.select(
            QStringLiteral("select trim(RDB$RELATION_NAME) from RDB$RELATIONS "
                           "where coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$VIEW_BLR is null"));
        while (list.next())
            tables.append(list.value(0).toString());
        list = QSqlQuery();
        for (const QString& table : tables) {
            QString quoted = table;
            quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            QSqlQuery rows =
                connection.select(QStringLiteral("select * from \"") + quoted + QLatin1Char('"'));
            while (rows.next()) {
                // Reading every row makes the engine visit every data page.
            }
        }
    } catch (const DbError& error) {
        connection.close();
        return error.reason();
    }
    connection.close();
    return QString();
}

QString clearCopiedBackupMode(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return fileErrorReason(file);
    const QByteArray header = file.read(headerBytes);
    if (header.size() < headerBytes || header.at(0) != headerPageType)
        return QStringLiteral("データベースファイルではありません");
    const quint16 pageSize = read16(header, pageSizeOffset);
    const quint16 ods = read16(header, odsVersionOffset);
    const int odsMajor = ods & ~odsFirebirdFlag;
    if ((ods & odsFirebirdFlag) == 0 || odsMajor < 11 || odsMajor > 13 || pageSize < 1024 ||
        (pageSize & (pageSize - 1)) != 0)
        return QStringLiteral("データベースファイルの形式が不明です");
    const quint16 flags = read16(header, flagsOffset);
    const quint16 mode = flags & backupModeMask;
    if (mode == 0)
        return QString();
    if (mode != backupModeStalled)
        return QStringLiteral("データベースがバックアップの統合中にコピーされました");
    const quint16 fixed = flags & ~backupModeMask;
    if (!file.seek(flagsOffset) ||
        file.write(reinterpret_cast<const char*>(&fixed), sizeof fixed) != qint64(sizeof fixed) ||
        !flushToDisk(file))
        return fileErrorReason(file);
    return QString();
}

namespace {

QString copyFile(const QString& source, const QString& destination, const std::function<void()>& afterChunk,
                 CopyAccess access, WorkControl* control);

} // namespace

QString copyStoppedReason() {
    return QStringLiteral("中止しました");
}

bool stopRequestedOnThisThread() {
    const WorkControl* control = WorkControl::ofThisThread();
    return control != nullptr && control->cancelRequested();
}

QString copyToFile(const QString& source, const QString& destination, const std::function<void()>& afterChunk,
                   CopyAccess access) {
    return copyFile(source, destination, afterChunk, access, nullptr);
}

QString copyToFileOrStop(const QString& source, const QString& destination,
                         const std::function<void()>& afterChunk, CopyAccess access) {
    WorkControl* control = WorkControl::ofThisThread();
    if (control != nullptr && control->cancelRequested())
        return copyStoppedReason();
    QString error = copyFile(source, destination, afterChunk, access, control);
    if (error == copyStoppedReason())
        QFile::remove(destination);
    return error;
}

namespace {

QString copyFile(const QString& source, const QString& destination, const std::function<void()>& afterChunk,
                 CopyAccess access, WorkControl* control) {
    if (QFileInfo(source).isDir())
        return source + QStringLiteral(": フォルダです");
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return source + QStringLiteral(": ") + fileErrorReason(in);
    QFile out(destination);
    // The owner's only; the group's too in a program folder shared by a group.
    const QFileDevice::Permissions ownerOnly = ProgramFolder::privateFilePermissions();
    // A new file is created with the owner's mode from the start; one that
    // existed is narrowed before a byte is written.
    const bool opened = access == CopyAccess::OwnerOnly
                            ? out.open(QIODevice::WriteOnly | QIODevice::Truncate, ownerOnly)
                            : out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (!opened)
        return destination + QStringLiteral(": ") + fileErrorReason(out);
    if (access == CopyAccess::OwnerOnly && !out.setPermissions(ownerOnly))
        return destination + QStringLiteral(": ") + fileErrorReason(out);
    constexpr qint64 chunk = 1 << 20;
    if (control != nullptr) {
        control->setTotal((in.size() + chunk - 1) / chunk);
        control->setDone(0);
    }
    for (;;) {
        const QByteArray buffer = in.read(chunk);
        if (buffer.isEmpty()) {
            if (!in.atEnd())
                return source + QStringLiteral(": ") + fileErrorReason(in);
            break;
        }
        if (out.write(buffer) != buffer.size())
            return destination + QStringLiteral(": ") + writeErrorReason(out, buffer.size());
        if (afterChunk)
            afterChunk();
        if (control != nullptr) {
            control->addDone(1);
            if (control->cancelRequested())
                return copyStoppedReason();
        }
    }
    if (!flushToDisk(out))
        return destination + QStringLiteral(": ") + writeErrorReason(out);
    return QString();
}

} // namespace

QString renameReplacing(const QString& from, const QString& to) {
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return to + QStringLiteral(": ") + systemErrorReason(errno);
    return QString();
}

QString temporaryNameFor(const QString& target) {
    return target + QStringLiteral(".part");
}

QString copyFileReplacing(const QString& source, const QString& target, QString (*check)(const QString& path),
                          CopyAccess access, bool stoppable) {
    const QString temporary = temporaryNameFor(target);
    QFile::remove(temporary);
    QString error = stoppable ? copyToFileOrStop(source, temporary, {}, access)
                              : copyToFile(source, temporary, {}, access);
    if (error.isEmpty() && check)
        error = check(temporary);
    if (error.isEmpty())
        error = renameReplacing(temporary, target);
    if (!error.isEmpty())
        QFile::remove(temporary);
    return error;
}

QString renameWithoutReplacing(const QString& from, const QString& target) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray destination = QFile::encodeName(target);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, destination.constData(), RENAME_NOREPLACE) == 0)
        return QString();
    if (errno == EEXIST)
        return target + QStringLiteral(": ") + systemErrorReason(EEXIST);
    if (errno != EINVAL && errno != ENOSYS)
        return target + QStringLiteral(": ") + systemErrorReason(errno);
    // A file system without the one-step form (some network shares): a hard
    // link refuses an existing name just as well.
    if (::link(source.constData(), destination.constData()) != 0)
        return target + QStringLiteral(": ") + systemErrorReason(errno);
    ::unlink(source.constData());
    return QString();
}

bool fileIsInBackupMode(const QString& path) {
    if (QFileInfo::exists(path + QStringLiteral(".delta")))
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(headerBytes);
    return header.size() == headerBytes && header.at(0) == headerPageType &&
           (read16(header, flagsOffset) & backupModeMask) != 0;
}

namespace {

QString otherCopyRunsReason() {
    return QStringLiteral("ほかのバックアップが実行中です。終わってからもう一度バックアップしてください");
}

} // namespace

BackupModeRepair repairLeftBackupMode(const ClinicDatabaseFile& database, int waitSeconds) {
    BackupModeRepair repair;
    if (database.onAnotherComputer() || !QFileInfo(database.localPath).isFile())
        return repair;
    DatabaseCopyLock copyLock(database.localPath);
    if (!copyLock.available() || !copyLock.acquire(waitSeconds))
        return repair;
    repair.checked = true;
    repair.error = endLeftBackupModeOf(database, copyLock.previousOwner(), repair.repaired);
    return repair;
}

QString whileNoCopyRuns(const ClinicDatabaseFile& database, int waitSeconds, QStringList& repaired,
                        const std::function<QString()>& work) {
    if (database.onAnotherComputer())
        return QStringLiteral("データベースが別のコンピューター上にあります");
    DatabaseCopyLock copyLock(database.localPath);
    if (!copyLock.available())
        return copyLock.failure();
    if (!copyLock.acquire(waitSeconds))
        return QStringLiteral("ほかのバックアップが実行中です。終わってからもう一度行ってください");
    if (QFileInfo(database.localPath).isFile()) {
        if (const QString error = endLeftBackupModeOf(database, copyLock.previousOwner(), repaired);
            !error.isEmpty())
            return error;
    }
    return work();
}

DatabaseCopyResult copyClinicDatabase(const ClinicDatabaseFile& database,
                                      const DatabaseCopyRequest& request) {
    DatabaseCopyResult result;
    result.target = request.target;
    if (database.onAnotherComputer()) {
        result.error = QStringLiteral("データベースが別のコンピューター上にあります");
        return result;
    }
    if (!QFileInfo(database.localPath).isFile()) {
        result.error = QStringLiteral("ファイルがありません: ") + database.localPath;
        return result;
    }

    DatabaseCopyLock copyLock(database.localPath);
    if (!copyLock.available()) {
        result.error = copyLock.failure();
        return result;
    }
    if (!copyLock.acquire(databaseCopyWaitSeconds())) {
        result.error = otherCopyRunsReason();
        return result;
    }

    SqlConnection connection(QStringLiteral("QIBASE"), QStringLiteral("診療データベース"));
    if (!openClinic(connection, database)) {
        result.error = connection.openError();
        return result;
    }
    // No copy runs but ours: a backup mode still set was left by one that did
    // not end (killed, or its server went away).
    result.error = endLeftBackupMode(connection, copyLock.previousOwner(), result.repaired);
    if (!result.error.isEmpty())
        return result;
    for (const QString& name : removeUnfinishedCopies(QFileInfo(result.target).absolutePath()))
        result.repaired.append(QStringLiteral("途中で終わったバックアップのファイルを削除しました: ") + name);
    if (request.chooseTarget)
        result.target = request.chooseTarget();
    const QString temporary = temporaryNameFor(result.target);
    QFile::remove(temporary);
    QString error;
    {
        BackupModeGuard backupMode(connection);
        if (!backupMode.begin()) {
            result.error = QStringLiteral("バックアップモードにできません: ") +
                           engineFailure(connection.lastError(), database.localPath);
            return result;
        }
        error = copyToFileOrStop(database.localPath, temporary, request.afterChunk, request.access);
        // An unfinished copy goes before the mode ends: on a full disk the
        // engine then has room to merge its delta file back.
        if (!error.isEmpty())
            QFile::remove(temporary);
        if (!backupMode.end()) {
            const QString reason = engineFailure(connection.lastError(), database.localPath);
            // Whatever half of the mode the failed statement left, it is
            // put right at once where it can be (or by the next copy).
            QStringList repaired;
            if (!endLeftBackupMode(connection, QString::number(::getpid()), repaired).isEmpty() &&
                error.isEmpty())
                error = QStringLiteral("バックアップモードを終了できません: ") + reason;
        }
    }
    connection.close();
    // The copy is marked normal and checked before it takes the target's
    // name; a copy that fails a check never replaces an older back-up.
    if (error.isEmpty())
        error = clearCopiedBackupMode(temporary);
    if (error.isEmpty())
        error = validateCopy(temporary);
    if (error.isEmpty())
        error = checkDatabaseFile(temporary);
    if (error.isEmpty())
        error = request.chooseTarget ? renameWithoutReplacing(temporary, result.target)
                                     : renameReplacing(temporary, result.target);
    if (!error.isEmpty())
        QFile::remove(temporary);
    result.error = error;
    return result;
}

QString copyClinicDatabase(const ClinicDatabaseFile& database, const QString& target) {
    DatabaseCopyRequest request;
    request.target = target;
    return copyClinicDatabase(database, request).error;
}

QString validateCopy(const QString& path) {
    const FirebirdCredentials credentials = firebirdCredentialsFromSettings();
    // The embedded engine: the copy is this account's own file, which a
    // server running as another user may not read.
    const DatabaseValidation validation = validateFirebirdDatabase(
        FirebirdLocation{QString(), path, credentials.user, credentials.password, credentials.role});
    if (validation.sound())
        return QString();
    return QStringLiteral("データベースの検査で損傷が見つかりました: ") +
           validation.findings.join(QStringLiteral(" / ")).simplified();
}

} // namespace tesmarin
