#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace tesmarin {

// The work of the restore program: puts a back-up in place of the clinic
// database of the current program folder once the program has ended.
struct DatabaseRestoreRequest {
    QString backupFile;
    // How long to wait for the program to end (its single-instance lock to
    // become free) and for the database file to be released.
    int waitSeconds = 60;
    // Told, at once and then about five times a second, while a step waits:
    // what it waits for. Returning false cancels: the restore stops with the
    // clinic database as it was. Unset: the steps wait without telling.
    std::function<bool(const QString& waitingFor)> whileWaiting;
};

struct DatabaseRestoreOutcome {
    bool ok = false;
    QString message;        // what was done, or why it stopped, for the user
    QString keptFile;       // where the replaced database was kept; empty when none
    bool cancelled = false; // the user stopped it while it waited or copied
};

// Steps, in this order; any failure stops with the clinic database as it was:
// 1. wait until the program's single-instance lock is free, and hold it, so
//    the program cannot start during the restore;
// 2. check the settings: the database must be a file on this computer;
// 3. copy the back-up beside the database file and check the copy: its
//    bytes against the checksum recorded beside the back-up when it was
//    taken (a back-up without one is restored with a note saying so), the
//    engine's full validation, and opening and reading it;
// 4. hold the database's copy lock, so no back-up begins meanwhile, end a
//    backup mode a killed back-up left, wait until no engine holds the
//    database file (its file lock is free), and refuse a database file still
//    in backup mode (its main file alone lacks the changes in its delta);
// 5. keep the current database in the back-up folder as "RS" + time stamp +
//    ".FDB", with its checksum file;
// 6. rename the checked copy over the database file (one step: the clinic
//    is never without a database file);
// 7. open and read the result; if that fails, put the kept file back.
// Every outcome is written to Log/Backup.log. Steps 3 and 5 copy whole
// database files; a stop request of the work running on this thread
// (WorkControl::ofThisThread) ends them like a cancelled wait: the clinic
// database as it was, the copy beside it removed. From step 6 on the
// restore runs to its end.
DatabaseRestoreOutcome restoreDatabase(const DatabaseRestoreRequest& request);

// What the waiting steps tell whileWaiting.
QString waitingForProgramText();
QString waitingForDatabaseText();

} // namespace tesmarin
