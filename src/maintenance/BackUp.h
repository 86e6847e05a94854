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

// What one back-up did.
struct BackupReport {
    QString folder;
    QString stamp;
    QString prefix;
    bool databaseCopied = false;
    bool databaseElsewhere = false; // on another computer: not copied by design
    QString databaseError;          // why the database copy failed
    QStringList written;            // every file written
    bool ok = false;
    // Stopped on request (WorkControl::ofThisThread) while the database was
    // copied: no back-up file of this stamp was written, the database is
    // out of backup mode, and the other copies were not made.
    bool cancelled = false;
};

// What the screen says when a back-up was stopped on request.
QString backupStoppedMessage();

// Makes one back-up (BackUpPro): the clinic database, the settings file, the
// program and the updater, each into the back-up folder, with a line in
// Log/Backup.log for every copy made. The result is a success when the
// database file was copied (a copy that opened and was read back), or, when
// the database lives on another computer and cannot be copied from here,
// when at least one of the other copies was made. The database copy may be
// stopped on request of the work running on this thread (see cancelled).
BackupReport runBackup(const QString& label, int kind);
bool BackUpPro(const QString& label, int kind);

// Deletes the system back-ups (database and settings copies) whose date in
// the file name is more than six months before now; every deletion is
// written to Log/SYSTEM.log. Returns the number of files deleted.
int DelBackUp();

// Appends the names of the plain files of the folder to the list; returns
// how many were added.
int SearchFile(const QString& folder, QStringList& list);

// One back-up database in the restore list.
struct TFileAtr {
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
QList<TFileAtr> restoreCandidates(const QString& folder, bool showAll, bool descending);

// "ユーザーバックアップ", "システムバックアップ" or empty, by the file name.
QString backupRemark(const QString& fileName);

// The log lines of a back-up.
QString backupLogPath();
QString systemLogPath();

} // namespace tesmarin
