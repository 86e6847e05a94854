/*
 * Entry point of the platform test binary, which also serves as its own helper child. The first
 * argument picks a mode: hold a SingleInstance lock for a folder, print currentScreenDpi with no
 * application object, or print it under a QGuiApplication; any other argument list runs the Google
 * Test suite. startSelf and runSelf start this same executable again, so tests can watch behaviour
 * across processes.
 */
#include "ChildModes.h"
#include "platform/ScreenScale.h"
#include "platform/SingleInstance.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>
#include <gtest/gtest.h>

namespace tesmarin::test {

void startSelf(QProcess& process, const QStringList& arguments) {
    process.setProgram(QCoreApplication::applicationFilePath());
    process.setArguments(arguments);
    process.start();
}

// The child's input is closed at once, and its trimmed stdout is the result, or a marker text if
// it never finishes.
QString runSelf(const QStringList& arguments, const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    startSelf(process, arguments);
    process.closeWriteChannel();
    if (!process.waitForFinished(-1))
        return QStringLiteral("<did not finish>");
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

} // namespace tesmarin::test

namespace {

// Flushes at once so a parent waiting on the pipe sees the line while this process keeps running.
void printLine(const QString& text) {
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The first argument is the folder; any further ones are a program and its arguments, started
// detached after the lock is taken, with its pid added to "held". A failed start returns 1 without
// printing anything.
int holdLock(const QStringList& arguments) {
    tesmarin::SingleInstance lock(arguments.value(0));
    if (!lock.tryAcquire()) {
        printLine(QStringLiteral("busy"));
        return tesmarin::test::kBusyExitCode;
    }
    QString answer = QStringLiteral("held");
    if (arguments.size() > 1) {
        qint64 companion = 0;
        if (!QProcess::startDetached(arguments.at(1), arguments.mid(2), QString(), &companion))
            return 1;
        answer += QLatin1Char(' ') + QString::number(companion);
    }
    printLine(answer);
    // Keep the lock until the parent closes our input or kills us; a parent
    // that dies also closes the pipe, so no helper is left behind.
    while (std::fgetc(stdin) != EOF) {
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    using namespace tesmarin::test;
    if (argc >= 3 && QLatin1String(argv[1]) == kHoldLock) {
        QStringList arguments;
        for (int i = 2; i < argc; ++i)
            arguments.append(QString::fromLocal8Bit(argv[i]));
        return holdLock(arguments);
    }
    // Checked before QGuiApplication is created, which is what lets this mode see the
    // no-application case.
    if (argc >= 2 && QLatin1String(argv[1]) == kPrintChkSclWithoutApp) {
        printLine(QString::number(tesmarin::currentScreenDpi()));
        return 0;
    }
    // Forces the offscreen platform unless the caller, such as chkSclOnScreens, set its own, so
    // neither tests nor helpers need a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc >= 2 && QLatin1String(argv[1]) == kPrintChkSclWithGui) {
        printLine(QString::number(tesmarin::currentScreenDpi()));
        return 0;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
