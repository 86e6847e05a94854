#pragma once

// Helpers of the back-up and restore tests: an installed program folder with
// companion programs beside a stand-in executable folder, patients written
// into the clinic database, and reading database files directly.

#include "DbTestSupport.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace tesmarin::test {

// An installed program folder whose executable folder holds copies of a
// real built program (carrying the project's version mark) as "tesmarin" and
// "updchk", and the restore program as "tesmarin-restore".
class BackupFolder {
public:
    BackupFolder();
    ~BackupFolder();
    BackupFolder(const BackupFolder&) = delete;
    BackupFolder& operator=(const BackupFolder&) = delete;

    QString path() const { return m_installed.path(); }
    QString filePath(const QString& name) const { return m_installed.filePath(name); }
    QString clinicPath() const { return m_installed.clinicPath(); }
    QString executableFolder() const { return m_programs.path(); }

private:
    InstalledFolder m_installed;
    TempFolder m_programs;
    QString m_previousExecutableFolder;
};

// Writes patients with the given chart numbers into the clinic database of
// the current program folder (one committed insert each).
void addPatients(const QStringList& numbers);

// Writes a file that passes for a whole database in the restore list: a
// Firebird header page (ODS 12, 8 KB pages) and the given number of pages.
void writeDatabaseLikeFile(const QString& path, int pages = 2);

// What a tesmarin-admin process did: its exit code (-1 when it did not end
// normally) and its output and error streams together.
struct AdminProcessRun {
    int exitCode = -1;
    QString output;
};

// Runs tesmarin-admin with the arguments to its end (at most three minutes).
AdminProcessRun runAdminProcess(const QStringList& arguments);
// Waits for a tesmarin-admin process started by the test to end.
AdminProcessRun finishAdminProcess(QProcess& process);

// The lines of a CP932 log file without their date and time.
QStringList logTexts(const QString& path);

// The project's version as the version mark of the built programs holds it.
QString builtProgramVersion();

// Leaves the database as a back-up killed in the middle of switching the
// engine's backup mode leaves it: the statement ("ALTER DATABASE BEGIN
// BACKUP" or "... END BACKUP") runs in a transaction that is prepared - the
// first phase of a two-phase commit, in which the engine does the
// statement's deferred work and switches the header - and then rolled back,
// which undoes its catalogue change. Empty on success, otherwise the
// engine's reason.
QString leaveBackupModeHalfSwitched(const QString& databasePath, const char* statement);

// Runs one statement on a database file (committed); empty on success,
// otherwise the engine's reason.
QString executeOn(const QString& databasePath, const QString& sql);

// Changes bytes of a file in place: every byte from offset on, count bytes,
// inverted.
void invertBytes(const QString& path, qint64 offset, qint64 count);

// The offset of the first index (b-tree) page of the table's indexes in a
// database file with pages of pageSize bytes; -1 when there is none.
qint64 firstIndexPageOf(const QString& databasePath, const QString& table);

} // namespace tesmarin::test
