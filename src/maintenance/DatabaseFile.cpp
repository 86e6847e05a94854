#include "maintenance/DatabaseFile.h"

#include "core/AppSettings.h"
#include "core/FileErrorText.h"
#include "core/LockFile.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "core/WorkControl.h"
#include "db/DataModule.h"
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

int backupStateOf(SqlConnection& connection) {
    try {
        QSqlQuery query = connection.select(QStringLiteral("select MON$BACKUP_STATE from MON$DATABASE"));
        if (query.next())
            return query.value(0).toInt();
    } catch (const DbError&) {
    }
    return -1;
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

int databaseBackupState(const QString& connectionString) {
    const FirebirdCredentials credentials = firebirdCredentialsFromSettings();
    SqlConnection connection(QStringLiteral("QIBASE"), QStringLiteral("診療データベース"));
    connection.setErrorLog(ErrorLog::off());
    if (!connection.open(connectionString, credentials.user, credentials.password,
                         firebirdConnectOptions(credentials.role)))
        return -1;
    const int state = backupStateOf(connection);
    connection.close();
    return state;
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
    result.configuredName = settings::readText(settings::data::DataBaseName);
    result.server = settings::readText(settings::data::Server);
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
            return destination + QStringLiteral(": ") + fileErrorReason(out);
        if (afterChunk)
            afterChunk();
        if (control != nullptr) {
            control->addDone(1);
            if (control->cancelRequested())
                return copyStoppedReason();
        }
    }
    if (!flushToDisk(out))
        return destination + QStringLiteral(": ") + fileErrorReason(out);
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

QString copyClinicDatabase(const ClinicDatabaseFile& database, const QString& target,
                           const std::function<void()>& afterChunk, CopyAccess access,
                           DatabaseCopyNotes* notes) {
    if (database.onAnotherComputer())
        return QStringLiteral("データベースが別のコンピューター上にあります");
    if (!QFileInfo(database.localPath).isFile())
        return QStringLiteral("ファイルがありません: ") + database.localPath;

    DatabaseCopyLock copyLock(database.localPath);
    if (!copyLock.available())
        return copyLock.failure();
    if (!copyLock.acquire(databaseCopyWaitSeconds()))
        return QStringLiteral("ほかのバックアップが実行中です。終わってからもう一度バックアップしてください");

    const FirebirdCredentials credentials = firebirdCredentialsFromSettings();
    const FirebirdLocation location{database.server, database.configuredName.trimmed(), credentials.user,
                                    credentials.password, credentials.role};
    SqlConnection connection(QStringLiteral("QIBASE"), QStringLiteral("診療データベース"));
    if (!connection.open(location.connectionString(), credentials.user, credentials.password,
                         firebirdConnectOptions(credentials.role)))
        return connection.openError();
    if (copyLock.available()) {
        // No copy runs but ours: a backup mode still set was left by one
        // that did not end (killed, or its server went away).
        const int state = backupStateOf(connection);
        if (state > 0) {
            const bool ended = connection.change(QStringLiteral("ALTER DATABASE END BACKUP"));
            const QString owner =
                copyLock.previousOwner().isEmpty()
                    ? QString()
                    : QStringLiteral("（プロセス ") + copyLock.previousOwner() + QStringLiteral("）");
            if (!ended)
                return QStringLiteral("前回のバックアップ") + owner +
                       QStringLiteral("で残ったバックアップモードを終了できません: ") +
                       connection.lastError();
            if (notes)
                notes->repaired.append(QStringLiteral("前回のバックアップ") + owner +
                                       QStringLiteral("で残ったバックアップモードを終了しました"));
        }
        for (const QString& name : removeUnfinishedCopies(QFileInfo(target).absolutePath())) {
            if (notes)
                notes->repaired.append(
                    QStringLiteral("途中で終わったバックアップのファイルを削除しました: ") + name);
        }
    }
    const QString temporary = temporaryNameFor(target);
    QFile::remove(temporary);
    QString error;
    {
        BackupModeGuard backupMode(connection);
        if (!backupMode.begin())
            return QStringLiteral("バックアップモードにできません: ") + connection.lastError();
        error = copyToFileOrStop(database.localPath, temporary, afterChunk, access);
        if (!backupMode.end() && error.isEmpty())
            error = QStringLiteral("バックアップモードを終了できません: ") + connection.lastError();
    }
    connection.close();
    // The copy is marked normal and read back before it takes the target's
    // name; a copy that fails either check never replaces an older back-up.
    if (error.isEmpty())
        error = clearCopiedBackupMode(temporary);
    if (error.isEmpty())
        error = checkDatabaseFile(temporary);
    if (error.isEmpty())
        error = renameReplacing(temporary, target);
    if (!error.isEmpty())
        QFile::remove(temporary);
    return error;
}

} // namespace tesmarin
