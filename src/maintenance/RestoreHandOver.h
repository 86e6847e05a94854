#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace tesmarin {

// The restore program that the version screen reads the version of and that
// "データ復元" starts: the one beside the running executable, or, when the
// program runs from its build folder (src/app), the build's tools/ program.
QString restoreProgramPath();

// The command line that hands a back-up to the restore program: the chosen
// file and an empty second argument.
QStringList restoreProgramArguments(const QString& backupFile);

// Starts the restore program detached, with TESMARIN_HOME set to the program
// folder so that it works on the same settings and databases as this
// program. It inherits no descriptor of this program: every descriptor is
// marked close-on-exec first, so the restore program holds no lock on the
// database it waits for. False when it could not be started.
bool startRestoreProgram(const QString& backupFile);

// What "データ復元" needs from the outside; tests replace them.
struct RestoreHandOverServices {
    // The restore list (RestoreListDialog::run): true and the file when the user
    // confirmed a database file.
    std::function<bool(QString& file)> chooseBackup;
    // Starts the restore program; default startRestoreProgram.
    std::function<bool(const QString& backupFile)> startRestore;
    // Ends this program so that the database file becomes free; default
    // QCoreApplication::exit.
    std::function<void()> quit;
    // Lets go of the databases before the restore program starts; default
    // releaseDatabaseFiles (every connection closed, the embedded engine shut
    // down). This program ends right after, so nothing opens them again.
    std::function<void()> releaseDatabases;
};

enum class RestoreHandOverResult {
    NothingChosen, // the list was cancelled or nothing was chosen
    Declined,      // the user answered "No"
    Started,       // the restore program was started and this program ends
    StartFailed,   // the restore program could not be started; this program ends too
};

// "データ復元": the restore list, the question, a system back-up, the release
// of the databases, the restore program, then the end of this program.
RestoreHandOverResult runRestoreHandOver(const RestoreHandOverServices& services);

} // namespace tesmarin
