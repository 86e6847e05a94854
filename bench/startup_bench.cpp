// Start-up figures of the program:
// - setUpDatabases: SharedAccess::setUp() on an installed, up-to-date program folder
//   with embedded databases, the first set-up of a session (opening the
//   connections) and a repeated one (objects kept, schema checked again);
// - cold start: a new menu on an installed folder, shown with the offscreen
//   platform, until its onShown has run.

#include "app/screens/MainMenuWindow.h"
#include "core/Messenger.h"
#include "core/ProgramFolder.h"
#include "db/Connections.h"
#include "db/Installation.h"
#include "db/SharedAccess.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace tesmarin {
namespace {

// One installed program folder for the whole run.
class BenchFolder {
public:
    BenchFolder() {
        if (!m_dir.isValid())
            qFatal("cannot create a temporary folder");
        ProgramFolder::setPath(m_dir.path());
        // The program's own executable folder: the menu reads its version.
        ProgramFolder::setExecutableFolder(QFileInfo(QStringLiteral(TESMARIN_EXE)).absolutePath());
        const InstallationReport report = installProgramFolder();
        if (!report.ok())
            qFatal("installation failed: %s", qPrintable(report.error));
        // Bring the folder up to date once, so the figures are those of an
        // everyday start.
        Connections dataModule;
        SharedAccess access(dataModule);
        access.setUp();
    }

private:
    QTemporaryDir m_dir;
};

BenchFolder& folder() {
    static BenchFolder instance;
    return instance;
}

void BM_DBSetFirstOfSession(benchmark::State& state) {
    folder();
    for (auto _ : state) {
        state.PauseTiming();
        auto dataModule = std::make_unique<Connections>();
        auto access = std::make_unique<SharedAccess>(*dataModule);
        state.ResumeTiming();

        const SchemaUpgradeReport report = access->setUp();
        benchmark::DoNotOptimize(report.changed.size());

        state.PauseTiming();
        if (report.schemaChanged() || !report.failed.isEmpty())
            state.SkipWithError("the database was not up to date");
        access.reset();
        dataModule.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DBSetFirstOfSession)->Unit(benchmark::kMillisecond);

void BM_DBSetAgain(benchmark::State& state) {
    folder();
    Connections dataModule;
    SharedAccess access(dataModule);
    access.setUp();
    for (auto _ : state) {
        const SchemaUpgradeReport report = access.setUp();
        benchmark::DoNotOptimize(report.changed.size());
    }
}
BENCHMARK(BM_DBSetAgain)->Unit(benchmark::kMillisecond);

void BM_ColdStartToShownMenu(benchmark::State& state) {
    folder();
    MainMenuServices services;
    services.requestQuit = [] {};
    services.showReminder = [](QWidget*) {};
    services.startUpdater = [](const QString&) { return true; };
    const QString emptyCaption = QStringLiteral("システムVer. ");
    for (auto _ : state) {
        auto dataModule = std::make_unique<Connections>();
        auto form = std::make_unique<MainMenuWindow>(*dataModule, MainMenuScreens{}, services);
        auto* versionButton = form->findChild<QAbstractButton*>(QStringLiteral("btnVersion"));
        form->show();
        // onShown fills the version caption from the program's mark.
        const bool shown = QTest::qWaitFor(
            [&] {
                return versionButton->text().startsWith(emptyCaption) &&
                       versionButton->text() != emptyCaption;
            },
            60000);

        state.PauseTiming();
        if (!shown)
            state.SkipWithError("the menu never finished its start-up");
        form.reset();
        dataModule.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ColdStartToShownMenu)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tesmarin
