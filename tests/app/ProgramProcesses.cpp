/*
 * Runs the built programs as child processes and reads what they leave in a program folder.
 * runAdmin and startProgram both drop TESMARIN_HOME from the inherited environment, so only the
 * --home argument picks the folder. runAdmin blocks until tesmarin-admin ends or the deadline
 * passes; startProgram returns at once, and the test then polls with waitUntil, usually on
 * countSystemLogLines.
 */
#include "ProgramProcesses.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QStringDecoder>
#include <QTest>

namespace tesmarin::test {

namespace {
// 120000 ms, two minutes, used both for runAdmin and for waitUntil.
constexpr int kDeadlineMs = 120000;
}

ProgramRun runAdmin(const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("TESMARIN_HOME"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TESMARIN_ADMIN_EXE), arguments);
    process.closeWriteChannel();
    ProgramRun run;
    run.finished = process.waitForFinished(kDeadlineMs);
    // On a timeout the process is killed and reaped, so the QProcess is never destroyed while
    // still running; finished stays false to tell the caller.
    if (!run.finished) {
        process.kill();
        process.waitForFinished();
    }
    run.exitCode = process.exitCode();
    run.exitStatus = process.exitStatus();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

void startProgram(QProcess& process, const QString& home, const QStringList& arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.remove(QStringLiteral("TESMARIN_HOME"));
    process.setProcessEnvironment(environment);
    // The program's errors go to the test's own error stream, and its output is discarded.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(QStringLiteral(TESMARIN_EXE), QStringList{QStringLiteral("--home"), home} + arguments);
}

bool waitUntil(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, kDeadlineMs);
}

int countSystemLogLines(const QString& home, const QString& text) {
    QFile file(QDir(home).filePath(QStringLiteral("Log/SYSTEM.log")));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // The log is read as CP932 and split on CR LF; a missing or unreadable log counts as 0.
    QStringDecoder decoder("CP932");
    const QString content = decoder.decode(file.readAll());
    int count = 0;
    for (const QString& line : content.split(QStringLiteral("\r\n"))) {
        // Only lines that end with text count, so text must be the tail of a log line.
        if (line.endsWith(text))
            ++count;
    }
    return count;
}

} // namespace tesmarin::test
