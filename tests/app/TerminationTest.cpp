// The program ends normally on SIGTERM, SIGINT and SIGHUP whichever window is
// open: the plan editor started from the command line, a modal dialog of the
// main menu.

#include "ProgramProcesses.h"
#include "core/AppSettings.h"
#include "core/Settings.h"
#include "db/ClinicStores.h"
#include "db/Connections.h"
#include "platform/SingleInstance.h"
#include "support/TestSupport.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>

namespace tesmarin {
namespace {

const QString kStarted = QStringLiteral("Log設定開始");

void stop(QProcess& process) {
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
}

// User and system processor time of a process, in clock ticks.
qint64 processorTicks(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The fields after the command name (which may hold blanks) start after ')'.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields.at(11).toLongLong() + fields.at(12).toLongLong() : -1;
}

// Waits until the process has used no processor time for a second: it has
// built its window and sits in an event loop.
bool waitUntilIdle(const QProcess& process) {
    return test::waitUntil([&] {
        const qint64 before = processorTicks(process.processId());
        QTest::qWait(1000);
        return before >= 0 && processorTicks(process.processId()) == before;
    });
}

// Sends the signal and waits a few seconds for the end; the exit code, or
// -1 when the process did not end or crashed.
int endWith(QProcess& process, int signalNumber) {
    ::kill(static_cast<pid_t>(process.processId()), signalNumber);
    if (!process.waitForFinished(5000))
        return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QString installedHome(const test::TempFolder& home) {
    const test::ProgramRun init =
        test::runAdmin({QStringLiteral("init"), QStringLiteral("--home"), home.path()});
    EXPECT_EQ(init.exitCode, 0) << init.err.toStdString();
    return home.path();
}

const std::pair<int, const char*> kSignals[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};

TEST(ProgramEnd, TheCommandLinePlanEditorEndsOnEachTerminationSignal) {
    test::TempFolder home;
    const QString folder = installedHome(home);
    {
        test::ScopedProgramFolder scope(folder);
        Connections dataModule;
        ClinicStores clinic(dataModule);
        PatientRecord patient;
        patient.PATIENT_NO = QStringLiteral("1001");
        patient.PATIENT_NM = QStringLiteral("山田　太郎");
        patient.SEX = 1;
        patient.BIRTHDAY = QStringLiteral("19600415");
        ASSERT_TRUE(clinic.patients.insert(patient)) << clinic.connection().lastError().toStdString();
    }
    for (const auto& [signalNumber, name] : kSignals) {
        SCOPED_TRACE(name);
        QProcess program;
        const auto cleanup = qScopeGuard([&] { stop(program); });
        test::startProgram(program, folder, {QStringLiteral("--open-plan"), QStringLiteral("1001")});
        ASSERT_TRUE(program.waitForStarted());
        ASSERT_TRUE(waitUntilIdle(program));
        // Still running once idle: the editor's loop is what keeps it.
        ASSERT_EQ(program.state(), QProcess::Running) << "the editor did not stay open";

        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(endWith(program, signalNumber), 0);
        EXPECT_LT(timer.elapsed(), 5000);
        EXPECT_TRUE(SingleInstance(folder).tryAcquire()) << "the lock is still held";
    }
}

TEST(ProgramEnd, TheMenuEndsOnEachTerminationSignalWhileAModalDialogIsOpen) {
    test::TempFolder home;
    const QString folder = installedHome(home);
    for (const auto& [signalNumber, name] : kSignals) {
        SCOPED_TRACE(name);
        // The last master update 40 days ago: the menu shows the modal
        // manual-update reminder at start and writes PARAM/UDSP once it
        // has been closed.
        {
            test::ScopedProgramFolder scope(folder);
            settings::writeText(settings::param::lastMasterUpdate,
                                QDate::currentDate().addDays(-40).toString(QStringLiteral("yyyyMMdd")));
            settings::writeText(settings::param::reminderShown, QString());
        }
        const int startsBefore = test::countSystemLogLines(folder, kStarted);
        QProcess program;
        const auto cleanup = qScopeGuard([&] { stop(program); });
        test::startProgram(program, folder);
        ASSERT_TRUE(program.waitForStarted());
        ASSERT_TRUE(
            test::waitUntil([&] { return test::countSystemLogLines(folder, kStarted) > startsBefore; }));
        ASSERT_TRUE(waitUntilIdle(program));
        {
            test::ScopedProgramFolder scope(folder);
            ASSERT_EQ(test::storedSetting(settings::param::reminderShown), QString())
                << "the reminder is not open";
        }

        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(endWith(program, signalNumber), 0);
        EXPECT_LT(timer.elapsed(), 5000);
        EXPECT_TRUE(SingleInstance(folder).tryAcquire()) << "the lock is still held";
    }
}

} // namespace
} // namespace tesmarin
