#pragma once

#include <QLatin1String>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace tesmarin::test {

// Options that turn the test binary into a helper process (see main.cpp).

// --hold-lock FOLDER [PROGRAM ARGUMENTS...]: takes the single-instance lock of
// FOLDER. Prints "held" and keeps it until its standard input closes (or it
// is killed), or prints "busy" and exits with kBusyExitCode when another
// process holds it. With a PROGRAM it starts that program detached while
// holding the lock and prints "held PID" with the program's process id.
inline constexpr QLatin1String kHoldLock("--hold-lock");
inline constexpr int kBusyExitCode = 3;

// --print-chkscl: prints currentScreenDpi() without creating any application object.
inline constexpr QLatin1String kPrintChkSclWithoutApp("--print-chkscl");
// --print-chkscl-gui: creates a GUI application first, then prints currentScreenDpi().
inline constexpr QLatin1String kPrintChkSclWithGui("--print-chkscl-gui");

// Starts the test binary itself with the given helper arguments.
void startSelf(QProcess& process, const QStringList& arguments);

// Runs the test binary with the given arguments to its end and returns what
// it printed, trimmed; the process environment may be adjusted first.
QString runSelf(const QStringList& arguments, const QProcessEnvironment& environment);

} // namespace tesmarin::test
