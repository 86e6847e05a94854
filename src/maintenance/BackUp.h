#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace tesmarin {

// Back-up kinds: 1 system (before a restore or a merge), 2 user (the back-up
// button, before a chart-number change).
enum BackupKind : int {
    kSystemBackup = 1,
    kUserBackup = 2,
};

// File-name prefixes of the back-ups of each kind.
QString systemBackupPrefix(); // "Vorkel"
QString userBackupPrefix();   // "USR"
QString backupPrefix(int kind);

// The prefix of the database files that the restore program keeps when it
// replaces the clinic database ("RS" + time stamp + ".FDB"). The restore list
// hides them unless "全て表示" is ticked.
QString replacedDatabasePrefix(); // "RS"

// The back-up folder: the setting PARAM/BACKUP, or the folder "BKData" of the
// program folder when the setting is empty; without a trailing separator.
QString backupFolder();
// The folder BKData of the program folder.
QString defaultBackupFolder();

// The time stamp of back-up file names: yyyy-mm-dd followed by hhnnss
// ("2024-05-01123000").
QString backupTimeStamp(const QDateTime& moment);

// How one back-up is made.
struct BackupOptions {
    // Kept by hand: the back-up's name carries keptByHandMark() and the
    // keeping rule never removes it (tesmarin-admin backup --keep-all).
    bool keepByHand = false;
};

// What the copy to the second place (PARAM/BACKUP2) did.
struct SecondPlaceReport {
    bool configured = false; // a second place is set
    QString folder;
    QStringList written; // the files written there
    QString error;       // why the copy was not made or not whole; empty when it was
    bool copied() const { return configured && error.isEmpty(); }
};

// What one back-up did.
struct BackupReport {
    QString folder;
    QString stamp; // the name's time stamp, with "_N" for the Nth back-up of a second
    QString prefix;
    QString stem;         // prefix + stamp [+ keptByHandMark()]: the name of every file of the back-up
    QString databaseFile; // the database copy written; empty when none
    bool databaseCopied = false;
    bool databaseElsewhere = false; // on another computer: not copied by design
    QString databaseError;          // why the database copy failed
    QStringList written;            // every file written
    // The parts that could not be copied (settings, programs, checksum),
    // each with its reason. The back-up still counts when the database was
    // copied; the screen and the command say what is missing.
    QStringList notCopied;
    SecondPlaceReport secondPlace;
    bool ok = false;
    // Stopped on request (WorkControl::ofThisThread) while the database was
    // copied: no back-up file of this stamp was written, the database is
    // out of backup mode, and the other copies were not made.
    bool cancelled = false;

    // Done, but a part or the second place is missing.
    bool incomplete() const {
        return ok && (!notCopied.isEmpty() || (secondPlace.configured && !secondPlace.copied()));
    }
};

// What the screen says when a back-up was stopped on request.
QString backupStoppedMessage();

// What the screen says after a back-up that was not stopped: "バックアップが
// 完了しました" or "バックアップに失敗しました", with the reason, the parts
// not copied and the second place's trouble.
QString backupOutcomeMessage(const BackupReport& report);

// Makes one back-up (makeBackup): the clinic database, the settings file, the
// program and the updater, each into the back-up folder, with a line in
// Log/Backup.log for every copy made or failed. The database copy is
// checked by the engine's full validation before it takes its name, and a
// checksum file is written beside it (BackupChecksum.h). Names are unique:
// a second back-up in the same second gets "_2" after the time stamp. When
// a second place is set (PARAM/BACKUP2), the back-up's files are copied
// there too and compared with the originals; its failure is reported and
// the local back-up still counts. The result is a success when the database
// file was copied, or, when the database lives on another computer and
// cannot be copied from here, when at least one of the other copies was
// made. The database copy may be stopped on request of the work running on
// this thread (see cancelled).
BackupReport runBackup(const QString& label, int kind, const BackupOptions& options = {});
bool makeBackup(const QString& label, int kind);

// The second place: PARAM/BACKUP2 without a trailing separator; empty when
// none is set.
QString secondBackupFolder();

// At the program's start: ends a backup mode that a killed back-up left
// (when no back-up runs) and writes what it did to Log/Backup.log.
// Returns the log lines written.
QStringList repairBackupModeAtStart();

// Removes the back-ups outside the keeping rule (BackupRotation.h) from
// the back-up folder and the second place; every removal is written to
// Log/SYSTEM.log. Returns the number of files removed.
int pruneBackups();

// Appends the names of the plain files of the folder to the list; returns
// how many were added.
int listBackupFiles(const QString& folder, QStringList& list);

// One back-up database in the restore list.
struct FileTimes {
    QString Name;  // file name
    QString PName; // full path
    QString FName; // file name, trimmed
    QDateTime created;
    QDateTime accessed;
    QDateTime modified;
    qint64 CInt64 = 0; // creation time as yyyymmddhhnnss
};

// The whole database files (name ending in ".FDB", looksLikeWholeDatabase)
// of the back-up folder, ordered by creation time (then name), ascending or
// descending. Unless showAll is set, files whose names begin with
// replacedDatabasePrefix() are left out.
QList<FileTimes> restoreCandidates(const QString& folder, bool showAll, bool descending);

// The kind of a back-up by its file name: "ユーザーバックアップ",
// "システムバックアップ", "復元前のデータベース" (with "（保存指定）" for
// one kept by hand), or empty.
QString backupRemark(const QString& fileName);

// The log lines of a back-up.
QString backupLogPath();
QString systemLogPath();

} // namespace tesmarin
