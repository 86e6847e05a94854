#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace tesmarin {

// The clinic database file as this workstation sees it (Data/Server and
// Data/DataBaseName of user.ini).
struct ClinicDatabaseFile {
    QString configuredName; // Data/DataBaseName as written
    QString server;         // Data/Server as written
    QString localPath;      // the file on this computer; empty when it is on another one

    bool onAnotherComputer() const { return localPath.isEmpty(); }
};

// Reads the settings. The file counts as being on this computer when no
// server is set (embedded engine) or the server is this computer, and the
// name is not of the form host:path for another host.
ClinicDatabaseFile clinicDatabaseFile();

// Opens a database file with the embedded engine and reads every row of
// every table, so that a file that does not open or has unreadable pages is
// found. Empty when the file is sound, otherwise the reason.
QString checkDatabaseFile(const QString& path);

// A file copied while its database was in backup mode carries the backup
// mode in its header; the engine then looks for the changes in a delta file
// that the copy does not have. This clears that mark in the copy, as the
// engine's own fix-up does. Nothing is changed in a file whose header says
// normal mode. Empty on success, otherwise the reason (not a database file,
// an unknown format, a file taken in the middle of a merge).
QString clearCopiedBackupMode(const QString& path);

// Who may read a copy. Back-ups hold patient data or the database login and
// are readable by their owner only; a file that becomes the live database
// keeps the usual mode, so that a database server running as its own user
// can still open it.
enum class CopyAccess { Usual, OwnerOnly };

// Checks a database file with the engine's full validation (every page,
// record and blob; the embedded engine, nothing changed). Empty when the
// engine found no error, otherwise the reason with its findings.
QString validateCopy(const QString& path);

// Copies a file, creating or truncating the destination, and flushes the
// copy to disk. Empty on success, otherwise the reason. afterChunk, when
// set, runs after each megabyte copied (tests change the source meanwhile).
QString copyToFile(const QString& source, const QString& destination,
                   const std::function<void()>& afterChunk = {}, CopyAccess access = CopyAccess::Usual);

// The same copy, stopped when the work running on this thread is asked to
// stop (WorkControl::ofThisThread): checked after every megabyte, it then
// ends with copyStoppedReason() and the destination is removed. The work
// control's count follows the megabytes copied (the total is the source's
// size in megabytes). For copies that may be abandoned without harm only.
QString copyToFileOrStop(const QString& source, const QString& destination,
                         const std::function<void()>& afterChunk = {}, CopyAccess access = CopyAccess::Usual);

// The reason a stoppable copy gives when it was stopped on request.
QString copyStoppedReason();

// True when the work running on this thread was asked to stop.
bool stopRequestedOnThisThread();

// Renames a file over another in one step (both in the same file system):
// the destination is either the old file or the new one, never missing.
QString renameReplacing(const QString& from, const QString& to);

// The temporary file that a copy to target goes through (target + ".part").
QString temporaryNameFor(const QString& target);

// Copies a file to target through a temporary file beside the target that
// is flushed to disk and then renamed over the target, so the target is
// either the old file or the complete new one. Empty on success, otherwise
// the reason. check, when given, runs on the temporary file before the
// rename; a non-empty result abandons the copy with that reason.
// stoppable: the copy ends with copyStoppedReason() when the work of this
// thread is asked to stop (copyToFileOrStop); the target stays as it was.
QString copyFileReplacing(const QString& source, const QString& target,
                          QString (*check)(const QString& path) = nullptr,
                          CopyAccess access = CopyAccess::Usual, bool stoppable = false);

// True when the file looks like a whole database file: a Firebird header
// page of a known format and a size that is a whole number of its pages, at
// least two. A copy cut short by a full disk or a kill usually fails it; the
// name ".part" of an unfinished copy is the first guard.
bool looksLikeWholeDatabase(const QString& path);

// A copy of the clinic database file (copyClinicDatabase).
struct DatabaseCopyRequest {
    // The file to write; replaced when it exists. With chooseTarget, a file
    // in the target's folder (whose unfinished copies are removed).
    QString target;
    // When set, names the target instead, while the copy holds the database's
    // copy lock: two copies of one database never choose the same name.
    // Such a target is never replaced: the copy fails when a file of that
    // name appears meanwhile.
    std::function<QString()> chooseTarget;
    // Runs after each megabyte copied (tests change the database meanwhile).
    std::function<void()> afterChunk;
    CopyAccess access = CopyAccess::Usual;
};

struct DatabaseCopyResult {
    QString error;        // empty on success, otherwise the reason
    QString target;       // the file written (or that would have been)
    QStringList repaired; // what the copy found and put right before it began, for the log
    bool ok() const { return error.isEmpty(); }
};

// Copies the clinic database file while the database stays in use: the
// database is put into backup mode (ALTER DATABASE BEGIN BACKUP) for the time
// of the copy, so the engine writes its changes into a delta file and the
// file being copied does not change; the copy is then marked normal, checked
// by the engine's full validation and opened and read before it takes the
// target's name. The backup mode is ended on every path that began it; an
// unfinished copy is removed before (a full disk then has room for the
// engine to merge its delta file back). The copy of the file is stoppable
// (copyToFileOrStop): a stop request ends it with copyStoppedReason(), the
// database out of backup mode and no file left behind.
//
// One copy of a database runs at a time: the copy holds an exclusive lock on
// "<database>.backup.lock" beside the database file (which records its
// process id), and a second copy waits for it, at most
// databaseCopyWaitSeconds(), and then fails saying that another back-up is
// running. Holding the lock, a copy knows that a backup mode it finds was
// left by a copy that did not end (killed, or its server went away): it ends
// that mode first, whichever of the header and the catalogue still holds it
// (endLeftBackupMode), and says so in repaired, and it removes unfinished
// copies ("*.FDB.part") left in the target's folder.
DatabaseCopyResult copyClinicDatabase(const ClinicDatabaseFile& database, const DatabaseCopyRequest& request);
// The same to a fixed target; empty on success, otherwise the reason.
QString copyClinicDatabase(const ClinicDatabaseFile& database, const QString& target);

// The engine's backup mode of a database as its header page and its
// catalogue hold it. ALTER DATABASE BEGIN BACKUP marks the catalogue (a row
// of RDB$FILES flagged "backing up") in its transaction and switches the
// header while that transaction commits; END BACKUP undoes both the same
// way. A process killed between the two leaves them apart, and then each
// statement refuses to run: BEGIN BACKUP reads the catalogue as "already in
// backup mode", END BACKUP as "not in backup mode", while the engine keeps
// writing by the header.
struct BackupMode {
    int header = -1;        // MON$DATABASE.MON$BACKUP_STATE: 0 normal, 1 stalled, 2 merge; -1 not read
    bool catalogue = false; // RDB$FILES holds a row flagged "backing up"
    QString readError;      // why it could not be read

    bool known() const { return header >= 0; }
    bool normal() const { return header == 0 && !catalogue; }
    // For the log: "ヘッダー 1・カタログ なし".
    QString describe() const;
};

// Reads the backup mode of a database; opens a connection of its own.
BackupMode databaseBackupMode(const QString& connectionString);

// What ending a backup mode left behind did.
struct BackupModeRepair {
    bool checked = false; // the database was looked at (no copy held it, it opened)
    QStringList repaired; // what was put right, for the log
    QString error;        // why a mode left behind could not be ended; empty otherwise
};

// Ends a backup mode that no running copy holds, as a copy does before it
// begins: when the database is a file on this computer and its copy lock is
// free within waitSeconds. A mode of a copy that runs is left alone
// (checked false). For the program's start and the restore program.
BackupModeRepair repairLeftBackupMode(const ClinicDatabaseFile& database, int waitSeconds = 0);

// Runs work while holding the copy lock of the database (so no back-up
// begins meanwhile), after ending a backup mode left behind. The lock is
// awaited at most waitSeconds. The result is work's, or the reason the lock
// or the repair failed; repaired tells what was put right.
QString whileNoCopyRuns(const ClinicDatabaseFile& database, int waitSeconds, QStringList& repaired,
                        const std::function<QString()>& work);

// Whether a database file, read directly while no engine has it open, is in
// the engine's backup mode: its header says so, or a delta file
// ("<file>.delta") lies beside it holding changes the file lacks. Such a
// file is never copied or replaced on its own.
bool fileIsInBackupMode(const QString& path);

// How long a database copy waits for another one to end (default 120 s).
int databaseCopyWaitSeconds();
void setDatabaseCopyWaitSeconds(int seconds);

// The backup state of a database's header as the engine reports it
// (MON$DATABASE.MON$BACKUP_STATE: 0 normal, 1 stalled, 2 merge), or -1 when
// it cannot be read. Opens a connection of its own.
int databaseBackupState(const QString& connectionString);

// Renames a file to target only when no file of that name exists (in one
// step where the file system allows it); the reason otherwise.
QString renameWithoutReplacing(const QString& from, const QString& target);

// Tests: runs after each megabyte of every database copy that makeBackup
// makes, so a test can write to the database while the copy is under way.
// An empty function switches it off.
void setDatabaseCopyObserver(const std::function<void()>& afterChunk);

} // namespace tesmarin
