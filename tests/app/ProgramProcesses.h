#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>

namespace tesmarin::test {

// Result of a finished run of a built program.
struct ProgramRun {
    bool finished = false;
    int exitCode = -1;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    QString out;
    QString err;
};

// Runs tesmarin-admin with the arguments and waits for it to end.
ProgramRun runAdmin(const QStringList& arguments);

// Starts the desktop program on a program folder with the offscreen
// platform, with further arguments after "--home DIR"; the process is not
// waited for.
void startProgram(QProcess& process, const QString& home, const QStringList& arguments = {});

// Waits (processing events) until the condition holds; false when it still
// does not hold after a generous deadline, so that a broken program fails the
// test instead of hanging it.
bool waitUntil(const std::function<bool()>& condition);

// Number of lines of Log/SYSTEM.log of a program folder that end with text.
int countSystemLogLines(const QString& home, const QString& text);

} // namespace tesmarin::test
