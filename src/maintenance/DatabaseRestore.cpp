#include "maintenance/DatabaseRestore.h"

#include "core/Clock.h"
#include "core/Errors.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "core/WorkControl.h"
#include "maintenance/BackUp.h"
#include "maintenance/BackupChecksum.h"
#include "maintenance/DatabaseFile.h"
#include "platform/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tesmarin {

namespace {

const QString logLabel = QStringLiteral("[データ復元]");

void writeRestoreLog(const QString& text) {
    const QString path = backupLogPath();
    ProgramFolder::makePrivateFolder(QFileInfo(path).absolutePath());
    try {
        appendLogLine(path, logLabel + text);
    } catch (const FileError&) {
    }
}

// An exclusive lock on the database file. An engine holds a lock on every
// database file it has open: an exclusive one in its default mode, a shared
// one in the shared mode that our programs use (and that a Classic or
// SuperClassic server uses). Either keeps this one from being granted, so
// getting it proves that nobody uses the file. Released when the object goes.
class DatabaseFileLock {
public:
    explicit DatabaseFileLock(const QString& path) {
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    }
    ~DatabaseFileLock() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    DatabaseFileLock(const DatabaseFileLock&) = delete;
    DatabaseFileLock& operator=(const DatabaseFileLock&) = delete;

    bool opened() const { return m_fd >= 0; }
    bool tryLock() { return m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) == 0; }

private:
    int m_fd = -1;
};

enum class WaitResult { Done, TimedOut, Cancelled };

// Tries until the attempt succeeds, the deadline passes or the request's
// watcher cancels; the watcher hears what is awaited from the first failed
// attempt on, so a waiting restore shows itself at once.
template <typename Attempt>
WaitResult waitFor(const QDeadlineTimer& deadline, const DatabaseRestoreRequest& request,
                   const QString& waitingFor, Attempt attempt) {
    for (;;) {
        if (attempt())
            return WaitResult::Done;
        if (request.whileWaiting && !request.whileWaiting(waitingFor))
            return WaitResult::Cancelled;
        if (deadline.hasExpired())
            return WaitResult::TimedOut;
        QThread::msleep(200);
    }
}

// Tells the work control of this thread, when there is one, which step runs.
void reportStep(const QString& status) {
    if (WorkControl* control = WorkControl::ofThisThread())
        control->setStatus(status);
}

DatabaseRestoreOutcome stop(const QString& message) {
    writeRestoreLog(QStringLiteral("中止: ") + message);
    DatabaseRestoreOutcome outcome;
    outcome.message = QStringLiteral("データ復元を中止しました。\n") + message +
                      QStringLiteral("\nデータベースは変更していません。");
    return outcome;
}

DatabaseRestoreOutcome cancelled() {
    DatabaseRestoreOutcome outcome = stop(QStringLiteral("キャンセルされました。"));
    outcome.cancelled = true;
    return outcome;
}

} // namespace

QString waitingForProgramText() {
    return QStringLiteral("プログラムの終了を待っています。\nプログラムが終了すると、データ復元を始めます。");
}

QString waitingForDatabaseText() {
    return QStringLiteral("データベースが使われなくなるのを待っています。");
}

DatabaseRestoreOutcome restoreDatabase(const DatabaseRestoreRequest& request) {
    const QDeadlineTimer deadline(qint64(std::max(0, request.waitSeconds)) * 1000);
    const QString backup = QFileInfo(request.backupFile.trimmed()).absoluteFilePath();
    writeRestoreLog(QStringLiteral("開始: ") + backup);

    // 1. The program must have ended.
    SingleInstance instance(ProgramFolder::path());
    switch (waitFor(deadline, request, waitingForProgramText(), [&] { return instance.tryAcquire(); })) {
    case WaitResult::Done:
        break;
    case WaitResult::Cancelled:
        return cancelled();
    case WaitResult::TimedOut:
        return stop(QStringLiteral("プログラムが終了しませんでした。"));
    }

    // 2. The database must be a file on this computer.
    const ClinicDatabaseFile database = clinicDatabaseFile();
    if (database.configuredName.trimmed().isEmpty())
        return stop(QStringLiteral("データベースの場所が設定されていません。"));
    if (database.onAnotherComputer())
        return stop(QStringLiteral(
            "データベースは別のコンピューター上にあるため、このコンピューターでは復元できません。"));
    const QString target = QFileInfo(database.localPath).absoluteFilePath();
    if (request.backupFile.trimmed().isEmpty() || !QFileInfo(backup).isFile())
        return stop(QStringLiteral("バックアップデータがありません: ") + backup);
    if (QFileInfo(backup).canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        return stop(QStringLiteral("バックアップデータがデータベースそのものです: ") + backup);

    // 3. A checked copy of the back-up beside the database file, so that the
    // final step is a rename within one folder: its bytes are those recorded
    // when the back-up was taken, and the engine's full validation finds no
    // error in it.
    const QString incoming = temporaryNameFor(target);
    QFile::remove(incoming);
    reportStep(QStringLiteral("バックアップデータをコピーしています。"));
    QString error = copyToFileOrStop(backup, incoming);
    QString checksumNote;
    if (error.isEmpty()) {
        reportStep(QStringLiteral("バックアップデータを検査しています。"));
        const ChecksumCheck checksum = checkAgainstRecordedChecksum(backup, incoming);
        if (checksum.refused())
            error = checksum.reason;
        else if (checksum.verdict == ChecksumCheck::Verdict::NotRecorded)
            checksumNote = checksum.reason;
    }
    if (error.isEmpty())
        error = clearCopiedBackupMode(incoming);
    if (error.isEmpty())
        error = validateCopy(incoming);
    if (error.isEmpty())
        error = checkDatabaseFile(incoming);
    if (error.isEmpty() && stopRequestedOnThisThread())
        error = copyStoppedReason();
    if (error == copyStoppedReason()) {
        QFile::remove(incoming);
        return cancelled();
    }
    if (!error.isEmpty()) {
        QFile::remove(incoming);
        return stop(QStringLiteral("このバックアップデータは使えません: ") + backup + QStringLiteral("\n") +
                    error);
    }
    if (!checksumNote.isEmpty())
        writeRestoreLog(checksumNote);

    // 4-7 run while no back-up copies the database, after a backup mode that
    // a killed back-up left has been ended: a database in backup mode keeps
    // part of itself in its delta file, and its main file alone is never
    // kept or replaced.
    DatabaseRestoreOutcome outcome;
    bool wasCancelled = false;
    QStringList repaired;
    const int waitLeft = int(std::max<qint64>(0, deadline.remainingTime()) / 1000);
    error = whileNoCopyRuns(database, waitLeft, repaired, [&]() -> QString {
        for (const QString& note : std::as_const(repaired))
            writeRestoreLog(note);
        // 4. Nobody may hold the database file.
        const bool targetExists = QFileInfo::exists(target);
        DatabaseFileLock lock(target);
        if (targetExists && !lock.opened())
            return QStringLiteral("データベースのファイルを開けません: ") + target;
        if (targetExists) {
            const WaitResult released =
                waitFor(deadline, request, waitingForDatabaseText(), [&] { return lock.tryLock(); });
            if (released == WaitResult::Cancelled) {
                wasCancelled = true;
                return copyStoppedReason();
            }
            if (released == WaitResult::TimedOut)
                return QStringLiteral("データベースが使用中です: ") + target;
            if (fileIsInBackupMode(target))
                return QStringLiteral("データベースがバックアップモードのままです（") + target +
                       QStringLiteral(".delta に最新の変更が残っています）。プログラムを起動して"
                                      "バックアップを一度行ってから、もう一度復元してください。");
        }

        // 5. Keep the database as it is now, with its checksum.
        if (targetExists) {
            const QString folder = backupFolder();
            ProgramFolder::makePrivateFolder(folder);
            reportStep(QStringLiteral("現在のデータベースを保存しています。"));
            const QString kept = QDir(folder).filePath(
                replacedDatabasePrefix() + backupTimeStamp(Clock::now()) + QStringLiteral(".FDB"));
            QString keepError = copyFileReplacing(target, kept, nullptr, CopyAccess::OwnerOnly, true);
            if (keepError == copyStoppedReason()) {
                wasCancelled = true;
                return keepError;
            }
            if (keepError.isEmpty() && QFileInfo(kept).size() != QFileInfo(target).size())
                keepError = QStringLiteral("コピーの大きさが元のファイルと違います");
            if (!keepError.isEmpty())
                return QStringLiteral("現在のデータベースを保存できません: ") + keepError;
            outcome.keptFile = kept;
            writeRestoreLog(QStringLiteral("現在のデータベースを保存: ") + kept);
            QString checksumError;
            const QString digest = fileSha256(kept, &checksumError);
            if (!digest.isEmpty())
                checksumError = writeChecksumFile(kept, digest);
            if (!checksumError.isEmpty())
                writeRestoreLog(QStringLiteral("チェックサムファイルを書けません: ") + checksumError);
            QFile::setPermissions(incoming, QFileInfo(target).permissions());
        }

        // The last point at which a stop leaves the database as it was; the
        // copy kept of it is not needed then.
        if (stopRequestedOnThisThread()) {
            if (!outcome.keptFile.isEmpty()) {
                QFile::remove(outcome.keptFile);
                QFile::remove(checksumFilePath(outcome.keptFile));
            }
            wasCancelled = true;
            return copyStoppedReason();
        }

        // 6. The back-up takes the database's name in one step.
        reportStep(QStringLiteral("データベースを置き換えています。"));
        if (const QString renameError = renameReplacing(incoming, target); !renameError.isEmpty())
            return QStringLiteral("データベースを置き換えられません: ") + renameError;
        return QString();
    });
    if (!error.isEmpty() || wasCancelled) {
        QFile::remove(incoming);
        if (wasCancelled)
            return cancelled();
        return stop(error);
    }

    // 7. The result must open; otherwise the kept file goes back.
    error = checkDatabaseFile(target);
    if (!error.isEmpty()) {
        QString undo = QStringLiteral("元のデータベースがありません");
        if (!outcome.keptFile.isEmpty())
            undo = copyFileReplacing(outcome.keptFile, target);
        writeRestoreLog(QStringLiteral("復元したデータベースを開けません: ") + error);
        outcome.message = QStringLiteral("復元したデータベースを開けません。\n") + error +
                          QStringLiteral("\n") +
                          (undo.isEmpty() ? QStringLiteral("元のデータベースに戻しました。")
                                          : QStringLiteral("元のデータベースに戻せません: ") + undo);
        return outcome;
    }

    outcome.ok = true;
    writeRestoreLog(QStringLiteral("完了: ") + backup + QStringLiteral(" → ") + target);
    outcome.message = QStringLiteral("データ復元が完了しました。\n復元したバックアップ: ") + backup;
    if (!checksumNote.isEmpty())
        outcome.message += QStringLiteral("\n（") + checksumNote + QStringLiteral("）");
    if (!outcome.keptFile.isEmpty())
        outcome.message += QStringLiteral("\n復元前のデータベース: ") + outcome.keptFile;
    outcome.message += QStringLiteral("\nプログラムを起動し直してください。");
    return outcome;
}

} // namespace tesmarin
