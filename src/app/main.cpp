// Program entry of the desktop program.

#include "ProgramSynopsis.h"
#include "app/MainMenuLogic.h"
#include "app/screens/MainMenuWindow.h"
#include "core/GroupMembership.h"
#include "core/ProcessSafety.h"
#include "core/ProgramFolder.h"
#include "db/Connections.h"
#include "db/EmbeddedEngine.h"
#include "db/OrcaConnection.h"
#include "db/SharedAccess.h"
#include "db/SqlConnection.h"
#include "maintenance/BackUp.h"
#include "maintenance/screens/DetailedSettingsWindow.h"
#include "maintenance/screens/VersionWindow.h"
#include "master/screens/MasterLoadWindow.h"
#include "patients/screens/PatientSelectionWindow.h"
#include "plan/screens/shared/PlanEditorOpening.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"
#include "receipts/screens/ReceiptMonthsWindow.h"
#include "ui/ErrorReporting.h"
#include "ui/MessageBoxMessenger.h"
#include "ui/QtTranslations.h"
#include "ui/ScreenFit.h"

#include <QDir>
#include <QMessageBox>
#include <QScopeGuard>
#include <QStringList>
#include <cstdio>
#include <cstring>

using namespace tesmarin;

namespace {

// The value after an option ("--open-plan 123"); empty when the option is
// missing, null when it has no value.
bool optionValue(const QStringList& arguments, const QString& option, QString& value) {
    const qsizetype at = arguments.indexOf(option);
    if (at < 0)
        return false;
    value = at + 1 < arguments.size() ? arguments.at(at + 1) : QString();
    return true;
}

// tesmarin --open-plan NO [--kdate YYYYMMDD]: the plan editor of the
// configured form for a patient, without the patient selection (support
// staff and tests use it). Exit code 0 after the editor closed, 1 when the
// databases, the patient or the plan cannot be used, 2 for wrong arguments.
bool isPatientNoArgument(const QString& patientNo) {
    return !patientNo.trimmed().isEmpty() && !patientNo.startsWith(QLatin1String("--"));
}

void printOpenPlanUsage() {
    std::fputs("usage: tesmarin --open-plan NO [--kdate YYYYMMDD]\n", stderr);
}

int openPlanFromCommandLine(Connections& dataModule, const QString& patientNo, const QString& kdate) {
    if (!isPatientNoArgument(patientNo)) {
        printOpenPlanUsage();
        return 2;
    }
    SharedAccess access(dataModule);
    try {
        access.setUp();
        const PlanOpening opening = decidePlanOpening(*access.clinic(), patientNo, kdate);
        if (!opening.error.isEmpty()) {
            std::fprintf(stderr, "%s\n", opening.error.toLocal8Bit().constData());
            messenger().show(QStringLiteral("警告"), opening.error, MessageIcon::Warning);
            return 1;
        }
        openPlanEditor(*access.clinic(), opening);
    } catch (const std::exception& error) {
        reportUnhandledError(error);
        return 1;
    }
    return 0;
}

// tesmarin --simulation: the receipt list of the fee-replacement
// simulation, whose menu button stays hidden. Exit code 0 after it closed,
// 1 when the databases cannot be used.
int openSimulationFromCommandLine(Connections& dataModule) {
    SharedAccess access(dataModule);
    try {
        access.setUp();
        ReceiptMonthsWindow screen(access);
        screen.run();
    } catch (const std::exception& error) {
        reportUnhandledError(error);
        return 1;
    }
    return 0;
}

// The patient selection of the main menu, opening the plan editor of the
// configured form.
void openPatientSelection(QWidget* parent, SharedAccess& access) {
    PatientScreenServices services;
    services.openPlanEditor = [](QWidget* editorParent, SharedAccess& shared, int revision,
                                 const PlanEditorCall& call) {
        if (revision < 1 || revision > 3) {
            messenger().show(
                QStringLiteral("警告"),
                QStringLiteral(
                    "様式の版 %1 の計画書入力画面はありません（2022年版は 1、2024年版は 2、2026年版は 3）")
                    .arg(revision),
                MessageIcon::Warning);
            return;
        }
        PlanOpening opening;
        opening.revision = revision;
        opening.patientNo = call.chartNo;
        opening.kdate = call.kdate;
        opening.count = call.count;
        opening.disease = call.mainDisease;
        opening.mode = call.mode;
        openPlanEditor(*shared.clinic(), opening, editorParent);
    };
    PatientSelectionWindow::run(parent, access, services);
}

} // namespace

int main(int argc, char* argv[]) {
    // --help needs neither a display nor a database.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            // The synopsis is the one of the manual page (docs/man).
            std::fputs("使い方:\n", stdout);
            for (const char* line : synopsis::tesmarin)
                std::printf("  %s\n", line);
            std::fputs("\n詳しくは man 1 tesmarin を見てください。\n", stdout);
            return 0;
        }
    }
    // The process will hold the database login; no core file may keep it.
    disableCoreDumps();
    // First of all: the embedded engine reads its configuration once.
    if (const QString reason = useSharedEmbeddedEngine(); !reason.isEmpty())
        std::fprintf(stderr, "%s\n",
                     (QStringLiteral("データベースを他のプロセスと共有できません: ") + reason)
                         .toLocal8Bit()
                         .constData());
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    // Before the application: Qt looks for the runtime folder as it starts.
    ensureRuntimeFolder();
    prepareJapaneseSystemLocale();
    TesmarinApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Tesmarin"));
    installQtJapanese(app);
    // Every window opens within the screen's free area, scrolling where it must.
    keepWindowsOnScreen(app);
    ProgramFolder::setExecutableFolder(QCoreApplication::applicationDirPath());
    ProgramFolder::setPath(ProgramFolder::resolve(arguments, QCoreApplication::applicationDirPath()));
    // Nothing the program creates (databases, receipt copies, printed lists,
    // back-ups) is readable by other accounts.
    restrictNewFileModes(ProgramFolder::path());

    // An account outside the shared folder's group hears why and what the
    // administrator does, and is offered nothing the folder would refuse.
    if (const QString refusal = folderGroupRefusal(ProgramFolder::path()); !refusal.isEmpty()) {
        std::fprintf(stderr, "%s\n", refusal.toLocal8Bit().constData());
        const QString platform = QGuiApplication::platformName();
        if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal"))
            QMessageBox::critical(nullptr, QStringLiteral("Tesmarin"), refusal);
        return 1;
    }

    // Wrong arguments are answered before anything else, the first start's
    // question on an empty folder included: nobody is there to answer it.
    if (QString patientNo;
        optionValue(arguments, QStringLiteral("--open-plan"), patientNo) && !isPatientNoArgument(patientNo)) {
        printOpenPlanUsage();
        return 2;
    }

    // The folder given with --home may not exist yet on the first start.
    const QStringList madeFolders = makeFolderWithParents(ProgramFolder::path());

    // A second copy ends at once, without a window or a message. The lock
    // goes away with the process, so a crashed copy never blocks a start.
    SingleInstance instance(ProgramFolder::path());
    if (!instance.tryAcquire())
        return 0;

    MessageBoxMessenger messages;
    setMessenger(&messages);

    // The first start on an empty folder prepares it (asked once), as
    // "tesmarin-admin init" does, before anything opens the databases.
    switch (prepareProgramFolderOnFirstStart()) {
    case FirstStartOutcome::Declined:
        // Nothing was prepared: the folders made for it go again.
        removeFoldersLeftEmpty(madeFolders);
        setMessenger(nullptr);
        return 0;
    case FirstStartOutcome::Failed:
        setMessenger(nullptr);
        return 1;
    case FirstStartOutcome::NotNew:
    case FirstStartOutcome::Prepared:
        break;
    }

    // A back-up killed while it switched the engine's backup mode (a power
    // cut during the nightly back-up) must not leave the database writing
    // into its delta file until the next back-up: ended here, with a line
    // in Log/Backup.log, unless a back-up is running.
    repairBackupModeAtStart();

    Connections dataModule;
    // Runs before the data module's connections are closed.
    const auto engineShutdown = qScopeGuard([] { shutDownEmbeddedEngine(); });
    // After the connections exist, so these handlers replace the ones the
    // database client installs when it is loaded; the embedded engine
    // installs its own again when it attaches its first database (and would
    // then shut itself down under the open screens), so they are put back
    // after every connection opens.
    quitOnTerminationSignals(app);
    SqlConnection::setOpenedObserver(reinstallTerminationHandlers);
    QString patientNo;
    if (optionValue(arguments, QStringLiteral("--open-plan"), patientNo)) {
        QString kdate;
        optionValue(arguments, QStringLiteral("--kdate"), kdate);
        const int result = openPlanFromCommandLine(dataModule, patientNo, kdate);
        setMessenger(nullptr);
        return result;
    }

    if (arguments.contains(QStringLiteral("--simulation"))) {
        const int result = openSimulationFromCommandLine(dataModule);
        setMessenger(nullptr);
        return result;
    }

    OrcaConnection orcaDataModule;
    int result = 0;
    {
        MainMenuScreens screens;
        screens.patientSelection = openPatientSelection;
        // "詳細設定": the merge it leads to runs the menu's database set-up
        // when it needs this workstation's database.
        MainMenuWindow* menu = nullptr;
        screens.detailedSettings = [&dataModule, &menu](QWidget* parent) {
            DetailedSettingsWindow::run(parent, dataModule, [&menu]() -> ClinicStores* {
                return menu && menu->setUpDatabases() ? menu->sharedAccess().clinic() : nullptr;
            });
        };
        screens.masterBuild = MasterLoadWindow::run;
        screens.version = VersionWindow::run;
        MainMenuWindow mainForm(dataModule, screens);
        menu = &mainForm;
        mainForm.show();
        result = app.exec();
    }
    setMessenger(nullptr);
    return result;
}
