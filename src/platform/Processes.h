#pragma once

#include <QString>
#include <QStringList>

namespace tesmarin {

// Replaces the content of names with the executable name (file name without
// folder) of every running process, read from /proc. True when at least one
// process was found.
bool listProcesses(QStringList& names);

// The same over any folder laid out like /proc: one folder per process id,
// with the link "exe" to the executable and the file "comm" with the short
// name. Folders whose names are not all digits are skipped.
bool readProcessNames(const QString& procRoot, QStringList& names);

// The executable name of the process whose /proc folder is given: the file
// name of the "exe" link (a " (deleted)" mark of a replaced executable is
// dropped), or the content of "comm" when the link cannot be read (kernel
// threads, processes of other users, zombies). Empty when neither is there.
QString processExecutableName(const QString& processFolder);

// True when a running process's name, trimmed, is exactly one of the given
// names (case-sensitive).
bool isProcessRunning(const QStringList& candidateNames);

} // namespace tesmarin
