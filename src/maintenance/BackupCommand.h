#pragma once

#include <QStringList>
#include <QTextStream>

namespace tesmarin {

// tesmarin-admin backup [--kind 1|2]
// Makes one back-up as the back-up button does (kind 2, user; kind 1,
// system), so that a clinic can schedule it, and afterwards deletes the
// system back-ups older than six months. Prints the files written. Exit code
// 0 on success, 1 when the back-up failed (the reason on the error stream),
// 2 for wrong arguments, backupDatabaseElsewhereExitCode when the clinic
// database lives on another computer: the settings and programs are copied,
// the database is not, and the error stream says so and why.
inline constexpr int backupDatabaseElsewhereExitCode = 3;

int backupCommand(const QStringList& arguments, QTextStream& out, QTextStream& err);

} // namespace tesmarin
