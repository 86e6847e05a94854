// Responsiveness of the screens during their long work: each work of the
// table below is driven through its screen (offscreen, generated data, a
// fresh embedded installation) while a timer on the window's thread ticks
// every 10 ms; the longest gap between two ticks is how long the window
// could not paint or answer. Where a command does the same work, the screen
// is timed against the command's code path on the same file.
//
// Prints per work:
//   longest stall <work>: N ms            (target: 200 ms at most)
//   screen/command <work>: X.XX           (target: 1.2 at most)
// Run it from the build tree:
//   bench/ui/tesmarin_bench_responsiveness [--benchmark_filter=<work>]
//
// A work is one row of works(): its name, what it prepares before the
// measurement, what the screen does (measured), and, where one exists, what
// the command does on the same data.

#include "BenchProgramFolder.h"
#include "OrcaBenchMonth.h"
#include "ReceiptBenchMonth.h"
#include "core/AppSettings.h"
#include "core/Messenger.h"
#include "core/Settings.h"
#include "db/ClinicStores.h"
#include "db/Connections.h"
#include "db/MasterRecords.h"
#include "db/MasterStore.h"
#include "db/SqlConnection.h"
#include "master/MasterLoader.h"
#include "master/screens/MasterLoadWindow.h"
#include "orca/OrcaExportCommand.h"
#include "orca/screens/OrcaImportWindow.h"
#include "patients/ImportPatientsCommand.h"
#include "patients/PatientSelection.h"
#include "patients/screens/PatientSelectionWindow.h"
#include "print/screens/PreparedPagesPreview.h"
#include "receipts/ReceiptCommands.h"
#include "receipts/ReceiptImport.h"
#include "receipts/screens/ReceiptMonthsWindow.h"
#include "receipts/screens/SimulationListWindow.h"
#include "support/StoreRows.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QStringEncoder>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tesmarin {
namespace {

class BenchFolder : public BenchProgramFolder {
public:
    BenchFolder() { addBenchDiseases(*access); }
};

BenchFolder& folder() {
    static BenchFolder instance;
    return instance;
}

QString writeReceiptFile(const QString& path, int receipts) {
    return writeBenchReceiptFile(path, receipts);
}

// A modifier master file of `rows` rows (loadModifiers).
QString writeModifierFile(const QString& path, int rows) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write the master file");
    QByteArray bytes;
    for (int i = 0; i < rows; ++i)
        bytes += "0,Z," + QByteArray::number(100000 + i) + ",,,3,MOD" + QByteArray::number(i) +
                 ",6,MOD,,20020601,99999999\r\n";
    file.write(bytes);
    return path;
}

void clearReceiptRows() {
    ClinicStores& clinic = *folder().access->clinic();
    test::removeAllPatients(clinic.patients);
    test::removeAllTargetReceipts(clinic.receipts);
    test::removeAllReceiptMonths(clinic.receipts);
}

// The longest gap between the ticks of a 10 ms timer on the window's thread
// while `work` runs on it (the work's own event loops let it tick).
struct Measured {
    qint64 longestStallMs = 0;
    double seconds = 0;
};
Measured measure(const std::function<void()>& work) {
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - lastTick);
        lastTick = now;
    });
    ticker.start();
    work();
    ticker.stop();
    longest = std::max(longest, clock.elapsed() - lastTick);
    return {longest, clock.nsecsElapsed() / 1e9};
}

// One long work started from a screen.
struct Work {
    const char* name;
    // Before the measurement: data files, rows (returns what the other steps
    // share, for instance a file path).
    std::function<QString()> prepare;
    // The screen doing the work (measured, on the window's thread).
    std::function<void(const QString& prepared)> onScreen;
    // The command's code path on the same data (timed), or empty.
    std::function<void(const QString& prepared)> byCommand;
    // Before each run of the screen and of the command, not measured (the
    // rows of the last run removed), or empty.
    std::function<void()> beforeEachRun;
    // Runs of each (the best is reported).
    int runs = 1;
    // After the last run, not measured (a server started for the work
    // stopped), or empty.
    std::function<void()> afterAll = {};
};

void receiptImportOnScreen(const QString& file) {
    ReceiptMonthsWindow screen(*folder().access);
    screen.show();
    const ReceiptImportResult result = screen.importReceiptFile(file);
    if (!result.complete())
        qFatal("the screen's import did not complete: %s", qPrintable(receiptImportMessage(result)));
}

// Runs one of the program's commands with its output kept; a command that
// fails stops the benchmark with what it wrote to its error stream.
void runCommand(const char* what, const std::function<int(QTextStream& out, QTextStream& err)>& command) {
    QString outText;
    QString errText;
    QTextStream out(&outText);
    QTextStream err(&errText);
    if (command(out, err) != 0)
        qFatal("%s failed: %s", what, qPrintable(errText));
}

void receiptImportByCommand(const QString& file) {
    runCommand("the command's import",
               [&](QTextStream& out, QTextStream& err) { return importReceiptsCommand({file}, out, err); });
}

// The simulation list of the month with every row marked, built before the
// measurement (building the list is not the print's work).
std::unique_ptr<SimulationListWindow>& listScreen() {
    static std::unique_ptr<SimulationListWindow> screen;
    return screen;
}

QString prepareListPrint() {
    clearReceiptRows();
    receiptImportByCommand(writeReceiptFile(folder().filePath(QStringLiteral("list.UKE")), 1305));
    listScreen() = std::make_unique<SimulationListWindow>(*folder().access, 1);
    listScreen()->prepare(QStringLiteral("202406"));
    listScreen()->show();
    listScreen()->findChild<QPushButton*>(QStringLiteral("btnSelectAll"))->click();
    QApplication::processEvents();
    return QString();
}

// "印刷" of that list: the report table refilled, the pages drawn and the
// preview shown (closed as soon as it shows its pages).
void listPrintOnScreen(const QString&) {
    // Done when the preview has painted its first pages.
    int pages = 0;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* preview = qobject_cast<PreparedPagesPreview*>(QApplication::activeModalWidget());
        if (preview == nullptr || preview->view()->pagesRendered() == 0)
            return;
        pages = preview->pageCount();
        poll.stop();
        QMetaObject::invokeMethod(preview, "reject", Qt::QueuedConnection);
    });
    poll.start();
    listScreen()->findChild<QPushButton*>(QStringLiteral("btnPrint"))->click();
    // The screen goes before the application does.
    listScreen().reset();
    if (pages < 30)
        qFatal("the list print showed %d pages", pages);
}

// "一括印刷" of the patient selection into PDF files: the 50 sheets of a run
// (its limit), every question answered はい. The screen with the patients of
// a generated month is built before the measurement.
class AnsweringMessenger final : public Messenger {
public:
    void show(const QString&, const QString&, MessageIcon) override {}
    bool ask(const QString&, const QString&) override { return true; }
};

std::unique_ptr<PatientSelectionWindow>& patientScreen() {
    static std::unique_ptr<PatientSelectionWindow> screen;
    return screen;
}

QString prepareBulkPrint() {
    clearReceiptRows();
    const QString file = writeReceiptFile(folder().filePath(QStringLiteral("patients.UKE")), 200);
    runCommand("the patient import",
               [&](QTextStream& out, QTextStream& err) { return importPatientsCommand({file}, out, err); });
    const QString pdfFolder = folder().filePath(QStringLiteral("bulk-pdf"));
    QDir().mkpath(pdfFolder);
    settings::writeText(settings::param::pdfFolder, pdfFolder);
    settings::writeText(settings::param::printMode, QStringLiteral("1"));
    patientScreen() = std::make_unique<PatientSelectionWindow>(*folder().access);
    patientScreen()->show();
    patientScreen()->findChild<QCheckBox*>(QStringLiteral("chkPdf"))->setChecked(true);
    QApplication::processEvents();
    return pdfFolder;
}

void bulkPrintOnScreen(const QString& pdfFolder) {
    AnsweringMessenger answers;
    setMessenger(&answers);
    patientScreen()->findChild<QPushButton*>(QStringLiteral("btnBulkPrint"))->click();
    setMessenger(nullptr);
    patientScreen().reset();
    const qsizetype sheets = QDir(pdfFolder).entryList({QStringLiteral("*.pdf")}, QDir::Files).size();
    if (sheets != bulkPrintLimit)
        qFatal("the bulk print wrote %d sheets", int(sheets));
}

// The month of the ORCA benchmark in the PostgreSQL server of the tests,
// and the settings that reach it.
bench::Server& orcaServer() {
    static bench::Server server = bench::prepareServer();
    return server;
}

QString prepareOrcaMonth() {
    bench::generateMonth(orcaServer(), 4000);
    settings::writeText(settings::orca::server, orcaServer().address());
    settings::writeText(settings::orca::user, QStringLiteral("postgres"));
    settings::writeText(settings::orca::password, orcaServer().password);
    settings::writeText(settings::orca::fetchOutcomes, QStringLiteral("1"));
    settings::writeText(settings::param::orcaRounding, QStringLiteral("1"));
    settings::writeText(settings::param::orcaMonthPanel, QString());
    settings::writeText(settings::param::orcaMonthPanel2, QString());
    return QStringLiteral("202406");
}

// The screen with the month chosen (the clock's month is not June 2024:
// the era-year boxes take the month) and "社保" pressed.
void orcaExportOnScreen(const QString& month) {
    settings::writeText(settings::param::orcaMonthPanel, QStringLiteral("1"));
    OrcaImportWindow screen;
    screen.show();
    screen.findChild<QLineEdit*>(QStringLiteral("edtEraYear"))->setText(QStringLiteral("06"));
    screen.findChild<QLineEdit*>(QStringLiteral("edtMonth"))->setText(month.mid(4, 2));
    screen.findChild<QPushButton*>(QStringLiteral("btnEmployeeInsurance"))->click();
    settings::writeText(settings::param::orcaMonthPanel, QString());
    if (settings::readText(settings::orca::importStatus) != QLatin1String("1"))
        qFatal("the screen's ORCA export did not complete");
}

void orcaExportByCommand(const QString& month) {
    runCommand("the command's ORCA export", [&](QTextStream& out, QTextStream& err) {
        return orcaExportCommand(
            {QStringLiteral("--month"), month, QStringLiteral("--payer"), QStringLiteral("1")}, out, err);
    });
}

std::vector<Work> works() {
    return {
        {"receipt import 10000",
         [] { return writeReceiptFile(folder().filePath(QStringLiteral("month.UKE")), 10000); },
         receiptImportOnScreen, receiptImportByCommand, clearReceiptRows, 5},
        {"master load 45000",
         [] { return writeModifierFile(folder().filePath(QStringLiteral("modifiers.csv")), 45000); },
         [](const QString& file) {
             MasterLoadWindow screen(*folder().access->master(), folder().access->clinic());
             screen.show();
             screen.findChild<QLineEdit*>(QStringLiteral("edtFile"))->setText(file);
             screen.findChild<QPushButton*>(QStringLiteral("btnModifierSet"))->click();
             if (screen.findChild<QLineEdit*>(QStringLiteral("edtCount"))->text() != QStringLiteral("45000"))
                 qFatal("the master load did not complete");
         },
         {},
         [] {
             folder().access->master()->connection().change(
                 QStringLiteral("delete from \"tbl_byomei\" where \"KBN\" = '2'"));
         },
         1},
        {"import held by a locked row 20s",
         [] {
             const QString file = writeReceiptFile(folder().filePath(QStringLiteral("held.UKE")), 1000);
             clearReceiptRows();
             receiptImportByCommand(file); // the rows exist: the import updates them
             return file;
         },
         [](const QString& file) {
             // Another connection holds the first receipt's patient row for
             // 20 seconds, then lets it go.
             Connections other;
             other.openClinic();
             QSqlQuery held = other.clinic().select(
                 QStringLiteral("select count(*) from \"PATIENT\" where \"PATIENT_NO\" = '00000000'"));
             if (!held.next() || held.value(0).toInt() != 1)
                 qFatal("the row to hold is missing");
             held.finish();
             std::optional<Transaction> holding;
             holding.emplace(other.clinic());
             other.clinic().changeUncommitted(QStringLiteral(
                 "update \"PATIENT\" set \"RTIME\" = '000000' where \"PATIENT_NO\" = '00000000'"));
             QTimer::singleShot(20000, [&holding] { holding.reset(); });
             ReceiptMonthsWindow screen(*folder().access);
             screen.show();
             QElapsedTimer waited;
             waited.start();
             const ReceiptImportResult result = screen.importReceiptFile(file);
             if (!result.complete())
                 qFatal("the held import did not complete: %s", qPrintable(receiptImportMessage(result)));
             std::printf("held import took %.1f s\n", waited.nsecsElapsed() / 1e9);
         },
         {},
         {},
         1},
        {"list print 1305", prepareListPrint, listPrintOnScreen, {}, {}, 1},
        {"bulk print 50", prepareBulkPrint, bulkPrintOnScreen, {}, {}, 1},
        {"orca-export 4000",
         prepareOrcaMonth,
         orcaExportOnScreen,
         orcaExportByCommand,
         {},
         3,
         [] { bench::stopServer(orcaServer()); }},
    };
}

void runWork(benchmark::State& state, const Work& work) {
    const QString prepared = work.prepare();
    qint64 longestStall = 0;
    double bestScreen = 0;
    double bestCommand = 0;
    for (auto _ : state) {
        for (int run = 0; run < work.runs; ++run) {
            // Taking turns, so that both meet the same state of the machine.
            if (work.byCommand) {
                if (work.beforeEachRun)
                    work.beforeEachRun();
                QElapsedTimer timer;
                timer.start();
                work.byCommand(prepared);
                const double seconds = timer.nsecsElapsed() / 1e9;
                bestCommand = bestCommand == 0 ? seconds : std::min(bestCommand, seconds);
            }
            if (work.beforeEachRun)
                work.beforeEachRun();
            const Measured screen = measure([&] { work.onScreen(prepared); });
            longestStall = std::max(longestStall, screen.longestStallMs);
            bestScreen = bestScreen == 0 ? screen.seconds : std::min(bestScreen, screen.seconds);
        }
        state.SetIterationTime(bestScreen);
    }
    if (work.afterAll)
        work.afterAll();
    state.counters["longest_stall_ms"] = double(longestStall);
    std::printf("longest stall %s: %lld ms (target 200)\n", work.name, static_cast<long long>(longestStall));
    if (work.byCommand) {
        state.counters["screen_per_command"] = bestScreen / bestCommand;
        std::printf("screen %s: %.0f ms, command: %.0f ms\n", work.name, bestScreen * 1000,
                    bestCommand * 1000);
        std::printf("screen/command %s: %.2f (target 1.20)\n", work.name, bestScreen / bestCommand);
    }
    std::fflush(stdout);
}

const bool registered = [] {
    for (const Work& work : works())
        benchmark::RegisterBenchmark(work.name, [work](benchmark::State& state) { runWork(state, work); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    return true;
}();

} // namespace
} // namespace tesmarin
