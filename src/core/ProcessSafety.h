#pragma once

#include <QStringList>

namespace tesmarin {

// Marks every open descriptor of this process above standard error
// close-on-exec, so no program this process starts (the restore program, the
// updater, a PDF viewer) inherits a database file, the engine's lock files or
// their advisory locks. The embedded database engine opens its files without
// that flag; the connection code calls this after every attachment, and the
// code that starts programs calls it again just before. Returns how many
// descriptors were changed.
int markDescriptorsCloseOnExec();

// The descriptors of this process above standard error that a started
// program would inherit, as "fd -> target" lines (empty when there are none).
QStringList inheritableDescriptors();

// Whether the program folder is shared by the accounts of a group: it carries
// the set-group-id bit and gives its group every right.
bool sharedThroughGroup(const QString& folder);

// Makes every file and folder this process creates from now on unreadable by
// other accounts: the creation mask takes away every right of others and of
// the group - except where the program folder is shared through a group,
// where the group gets read and write (the workstations of the group work on
// the same databases). The files hold patient data (databases, receipt
// copies, printed lists, back-ups, logs). Every program entry calls it once
// the program folder is known.
void restrictNewFileModes(const QString& programFolder);

// The process's file creation mask (umask), read without changing it; 077
// when it cannot be read.
int currentCreationMask();

// Keeps the process's memory out of core files: the process is made
// non-dumpable and its core-file limit set to zero. Its memory holds the
// database login (the server password among it). Every program entry calls it
// first thing.
void disableCoreDumps();

// Gives the process a runtime folder when the session has none (started by
// cron, a timer, or a login without a session manager): XDG_RUNTIME_DIR is
// set to the folder of this account Qt would fall back on (runtime-<account>
// under the temporary folder; mode 0700, not a link, else a fresh one),
// made when missing, before the Qt application starts, so
// Qt neither falls back on its own nor writes its English warning to
// standard error. A variable already set is left as it is. Returns the
// folder now in XDG_RUNTIME_DIR (empty when none could be made; Qt then
// decides as before).
QString ensureRuntimeFolder();

} // namespace tesmarin
