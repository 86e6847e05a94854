#pragma once

#include <QStringList>
#include <QTextStream>

namespace tesmarin {

// tesmarin-admin backup [--kind 1|2] [--keep-all]
// Makes one back-up as the back-up button does (kind 2, user; kind 1,
// system), so that a clinic can schedule it, and afterwards removes the
// back-ups outside the keeping rule (BackupRotation.h). --keep-all marks
// the back-up as kept by hand: the rule never removes it. Prints the files
// written. Exit codes:
// 0 done, every part and the second place (when set) included;
// 1 the back-up failed (the reason on the error stream);
// 2 wrong arguments;
// backupDatabaseElsewhereExitCode: the clinic database lives on another
//   computer: the settings and programs are copied, the database is not,
//   and the error stream says so and why;
// backupPartsMissingExitCode: the database back-up was made, but a part
//   (settings, a program, the checksum file) was not; the error stream
//   names each;
// backupSecondPlaceFailedExitCode: the back-up was made, but the second
//   place (PARAM/BACKUP2) is missing or its copy failed; the error stream
//   says why. The back-up in the back-up folder counts.
inline constexpr int backupDatabaseElsewhereExitCode = 3;
inline constexpr int backupPartsMissingExitCode = 4;
inline constexpr int backupSecondPlaceFailedExitCode = 5;

int backupCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);

} // namespace tesmarin
