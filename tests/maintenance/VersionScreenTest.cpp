// The version screen (VersionWindow) and its "マスター更新" on the offscreen
// platform, over a real installed program folder. The executable folder
// holds files with version marks standing for the program and its two
// companions; the network, the server processes, starting the updater and
// ending the program are described or recorded by the test.

#include "DbTestSupport.h"
#include "core/AppSettings.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "db/ClinicStores.h"
#include "db/Connections.h"
#include "db/MasterStore.h"
#include "maintenance/RestoreHandOver.h"
#include "maintenance/VersionInfo.h"
#include "maintenance/screens/VersionWindow.h"
#include "master/MasterLoader.h"
#include "platform/FirebirdCheck.h"
#include "platform/NetworkConnectivity.h"
#include "support/StoreRows.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

namespace tesmarin {
namespace {

using test::readLogLines;
using test::writeMarkedFile;

// Answers the reachability and network-interface questions from two public fields, read at each
// call, so a test can change them between cases. The defaults, Online with an interface, let every
// network check pass and write its three SUCCESS lines.
class DescribedNetwork final : public NetworkConnectivity {
public:
    Reachability state = Reachability::Online;
    bool networkInterface = true;
    Reachability reachability() const override { return state; }
    bool hasNetworkInterface() const override { return networkInterface; }
};

// Reports whatever process names a test puts in processes, and says no file exists for any path;
// with the default empty list no server process is running.
class DescribedProcesses final : public FirebirdProbe {
public:
    QStringList processes;
    QStringList processNames() const override { return processes; }
    bool fileExists(const QString&) const override { return false; }
};

// Each test gets a fresh temporary programs folder with opt/tesmarin/bin inside it, made the
// executable folder and put back by the destructor. services routes the screen's network and
// process questions to the members below, and records updater starts and quits instead of carrying
// them out.
class VersionScreen : public ::testing::Test {
protected:
    // Members initialise in declaration order, not in this list's order: installed and programs
    // exist before previousExecutableFolder is read, and dataModule is made before master and
    // clinic, which are built from it.
    VersionScreen()
        : previousExecutableFolder(ProgramFolder::executableFolder()),
          dataModule(std::make_unique<Connections>()), master(*dataModule), clinic(*dataModule) {
        // bin sits inside opt/tesmarin, so the screen's installation folder comes out as
        // programs/opt/tesmarin, the value the first test expects.
        QDir(programs.path()).mkpath(QStringLiteral("opt/tesmarin/bin"));
        bin = QDir(programs.filePath(QStringLiteral("opt/tesmarin/bin")));
        ProgramFolder::setExecutableFolder(bin.path());
        services.update.network = &network;
        services.update.firebirdProbe = &processes;
        // Records the path the screen asks to start and returns updaterStarts, so a test can make
        // the start fail without anything running.
        services.update.startUpdater = [this](const QString& updater) {
            started.append(updater);
            return updaterStarts;
        };
        // A completed update expects exactly one quit, every stopped update zero.
        services.quit = [this] { ++quits; };
    }
    ~VersionScreen() override { ProgramFolder::setExecutableFolder(previousExecutableFolder); }

    void set(const settings::SettingKey& key, const QString& value) { settings::writeText(key, value); }
    // MASTER 0 and 1 lead to different messages when the updater is missing. ASSERT_TRUE inside
    // this void helper ends only the helper, so the calling test goes on after a failed insert.
    void addInstallationRow(int masterMode) {
        InstallationRecord user;
        user.MASTER = masterMode;
        ASSERT_TRUE(test::insertInstallation(clinic.installation, user));
    }
    // The path written here is the one startUpdater is expected to receive.
    void putUpdater(const QString& version = QStringLiteral("1.0.3.2")) {
        writeMarkedFile(bin.filePath(QStringLiteral("updchk")), version);
    }
    // Returns "<no label>" when no QLabel has that object name, so a missing label shows up as a
    // readable mismatch instead of a null dereference.
    static QString text(const VersionWindow& screen, const char* name) {
        const auto* label = screen.findChild<QLabel*>(QLatin1String(name));
        return label ? label->text() : QStringLiteral("<no label>");
    }
    static QPushButton* updateButton(const VersionWindow& screen) {
        return screen.findChild<QPushButton*>(QStringLiteral("btnMasterUpdate"));
    }
    // Keeps each line from its third space-separated field on: "a b InternetAttemptConnect
    // SUCCESS" becomes "InternetAttemptConnect SUCCESS".
    QStringList updateLog() const {
        QStringList texts;
        for (const QString& line : readLogLines(ProgramFolder::filePath(QStringLiteral("Log/Update.log"))))
            texts.append(line.section(QLatin1Char(' '), 2));
        return texts;
    }

    test::InstalledFolder installed;
    test::TempFolder programs;
    QDir bin;
    QString previousExecutableFolder;
    std::unique_ptr<Connections> dataModule;
    MasterStore master;
    ClinicStores clinic;
    test::RecordingMessenger messages;
    DescribedNetwork network;
    DescribedProcesses processes;
    VersionScreenServices services;
    QStringList started;
    bool updaterStarts = true;
    int quits = 0;
};

TEST_F(VersionScreen, ShowsTheVersionsOfTheProgramTheMasterAndTheCompanions) {
    writeMarkedFile(bin.filePath(QStringLiteral("tesmarin")), QStringLiteral("1.2.0.5"));
    writeMarkedFile(bin.filePath(QStringLiteral("updchk")), QStringLiteral("1.2.0.15"));
    writeMarkedFile(bin.filePath(QStringLiteral("tesmarin-restore")), QStringLiteral("2.0.1.7"));
    ASSERT_TRUE(MasterLoader(master).setMasterVersion(QStringLiteral("20240601")).ok());

    VersionWindow screen(&master, &clinic, services);

    EXPECT_EQ(screen.windowTitle(), QStringLiteral("バージョン情報"));
    EXPECT_EQ(text(screen, "lblSystemVersion"), QStringLiteral("システムVer. 1.2.0(build:005)"));
    EXPECT_EQ(text(screen, "lblMasterVersion"), QStringLiteral("マスターVer. 20240601"));
    EXPECT_EQ(text(screen, "lblUpdaterVersion"), QStringLiteral("マスタ更新Ver. 1.2.0(build:015)"));
    EXPECT_EQ(text(screen, "lblRestoreVersion"), QStringLiteral("データ復元Ver. 2.0.1(build:007)"));
    // The programs are in PREFIX/bin: the installation folder is PREFIX.
    EXPECT_EQ(text(screen, "lblInstallFolder"),
              QStringLiteral("インストール先：") +
                  QDir::toNativeSeparators(programs.filePath(QStringLiteral("opt/tesmarin"))));
}

// The program file has a mark but no version and the companions are absent; each label keeps its
// prefix followed by nothing. A null clinic store is enough to build the screen.
TEST_F(VersionScreen, MissingCompanionsGiveEmptyVersions) {
    writeMarkedFile(bin.filePath(QStringLiteral("tesmarin")), std::nullopt); // a mark without a version
    VersionWindow screen(&master, nullptr, services);
    EXPECT_EQ(text(screen, "lblSystemVersion"), QStringLiteral("システムVer. "));
    EXPECT_EQ(text(screen, "lblUpdaterVersion"), QStringLiteral("マスタ更新Ver. "));
    EXPECT_EQ(text(screen, "lblRestoreVersion"), QStringLiteral("データ復元Ver. "));
}

// Run from a build folder, the program is in src/app and the restore program
// in tools: the screen reads the version of the restore program that
// "データ復元" starts.
TEST_F(VersionScreen, FindsTheRestoreProgramOfABuildFolder) {
    // In this layout the executable folder is build/src/app, and the restore program lies two
    // levels up, in build/tools.
    QDir(programs.path()).mkpath(QStringLiteral("build/src/app"));
    QDir(programs.path()).mkpath(QStringLiteral("build/tools"));
    const QString app = programs.filePath(QStringLiteral("build/src/app"));
    const QString restore = programs.filePath(QStringLiteral("build/tools/tesmarin-restore"));
    writeMarkedFile(restore, QStringLiteral("2.1.0.3"));
    ProgramFolder::setExecutableFolder(app);
    EXPECT_EQ(restoreProgramPath(), restore);
    VersionWindow screen(&master, nullptr, services);
    EXPECT_EQ(text(screen, "lblRestoreVersion"), QStringLiteral("データ復元Ver. 2.1.0(build:003)"));

    // A restore program beside the executable comes first.
    writeMarkedFile(QDir(app).filePath(QStringLiteral("tesmarin-restore")), QStringLiteral("2.2.0.1"));
    // Once a restore program also lies beside the executable, that one is returned instead of the
    // tools copy.
    EXPECT_EQ(restoreProgramPath(), QDir(app).filePath(QStringLiteral("tesmarin-restore")));
}

// Only a final bin component is removed, with or without a trailing slash; any other folder comes
// back unchanged, and an empty path gives an empty result.
TEST(InstallationFolder, IsThePrefixOfABinFolderElseTheProgramsFolder) {
    EXPECT_EQ(installationFolder(QStringLiteral("/opt/tesmarin/bin")), QStringLiteral("/opt/tesmarin"));
    EXPECT_EQ(installationFolder(QStringLiteral("/opt/tesmarin/bin/")), QStringLiteral("/opt/tesmarin"));
    EXPECT_EQ(installationFolder(QStringLiteral("/home/clinic/Tesmarin")),
              QStringLiteral("/home/clinic/Tesmarin"));
    EXPECT_EQ(installationFolder(QString()), QString());
}

// The button exists in every case but is visible only for mode "2" together with an installation
// row; other modes, including empty and non-numeric ones, hide it.
TEST_F(VersionScreen, MasterUpdateButtonOnlyInButtonModeWithAnInstallationRow) {
    struct Case {
        const char* mode;
        bool row;
        bool shown;
    };
    const Case cases[] = {
        {"2", true, true},  {"2", false, false}, {"1", true, false},
        {"0", true, false}, {"", true, false},   {"x", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + (c.row ? " with row" : " without row"));
        // Rows are removed before each case so a row from the previous case does not carry over.
        ASSERT_TRUE(test::removeInstallation(clinic.installation));
        if (c.row)
            addInstallationRow(0);
        set(settings::param::masterUpdateMode, QLatin1String(c.mode));
        VersionWindow screen(&master, &clinic, services);
        ASSERT_NE(updateButton(screen), nullptr);
        // isVisibleTo asks whether the button would be visible once the screen is shown, which
        // works on the offscreen platform where the screen never is.
        EXPECT_EQ(updateButton(screen)->isVisibleTo(&screen), c.shown);
    }
}

// Programs installed by the package (PREFIX/share/tesmarin/packaged beside
// PREFIX/bin) are updated with the package: the screen says so and offers no
// updater, whatever the settings; programs built from the sources keep it.
TEST_F(VersionScreen, PackagedProgramsAreUpdatedWithThePackageNotByTheUpdater) {
    set(settings::param::masterUpdateMode, QStringLiteral("2"));
    addInstallationRow(0);
    putUpdater();
    {
        VersionWindow source(&master, &clinic, services);
        EXPECT_TRUE(updateButton(source)->isVisibleTo(&source));
        EXPECT_FALSE(source.findChild<QLabel*>(QStringLiteral("lblUpdateNote"))->isVisibleTo(&source));
    }

    // The marker goes under PREFIX/share/tesmarin, PREFIX being the parent of bin, so the second
    // screen sees a packaged installation while settings and row stay as before.
    ASSERT_TRUE(QDir(programs.path()).mkpath(QStringLiteral("opt/tesmarin/share/tesmarin")));
    test::writeFileBytes(programs.filePath(QStringLiteral("opt/tesmarin/share/tesmarin/packaged")),
                         "package");
    VersionWindow packaged(&master, &clinic, services);

    EXPECT_FALSE(updateButton(packaged)->isVisibleTo(&packaged));
    const auto* note = packaged.findChild<QLabel*>(QStringLiteral("lblUpdateNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisibleTo(&packaged));
    EXPECT_EQ(note->text(),
              QStringLiteral("プログラムの更新はパッケージで提供されます。新しい版のパッケージを apt "
                             "でインストールしてください。"));
    packaged.startMasterUpdate(); // even when called, nothing starts
    EXPECT_TRUE(started.isEmpty());
    EXPECT_EQ(quits, 0);
}

// Every check passes: the three network checks log SUCCESS in order, both SSL libraries in the
// program folder are copied into DLL, replacing the older libeay32.dll there, the updater in bin
// starts once and the program is asked to end once.
TEST_F(VersionScreen, MasterUpdateChecksTheNetworkCopiesTheLibrariesAndStartsTheUpdater) {
    set(settings::param::masterUpdateMode, QStringLiteral("2"));
    addInstallationRow(0);
    putUpdater();
    test::writeFileBytes(ProgramFolder::filePath(QStringLiteral("ssleay32.dll")), "ssl");
    test::writeFileBytes(ProgramFolder::filePath(QStringLiteral("libeay32.dll")), "crypto");
    QDir(ProgramFolder::path()).mkpath(QStringLiteral("DLL"));
    test::writeFileBytes(ProgramFolder::filePath(QStringLiteral("DLL/libeay32.dll")), "old");
    VersionWindow screen(&master, &clinic, services);

    // Goes through the button's click, where the other tests call startMasterUpdate directly.
    updateButton(screen)->click();

    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(updateLog(), (QStringList{QStringLiteral("InternetAttemptConnect SUCCESS"),
                                        QStringLiteral("GetSystemMetrics(SM_NETWORK) SUCCESS"),
                                        QStringLiteral("InternetGetConnectedState SUCCESS")}));
    EXPECT_EQ(test::readFileBytes(ProgramFolder::filePath(QStringLiteral("DLL/ssleay32.dll"))), "ssl");
    EXPECT_EQ(test::readFileBytes(ProgramFolder::filePath(QStringLiteral("DLL/libeay32.dll"))), "crypto");
    EXPECT_EQ(started, QStringList{bin.filePath(QStringLiteral("updchk"))});
    EXPECT_EQ(quits, 1); // the updater replaces the program's files
}

// loggedSuccesses counts the checks that passed before one failed. The first check fails only on
// Disconnected, the second without an interface, the third on Local: Disconnected logs 0, Online
// without interface 1, Local with interface 2, Unknown without interface 1.
TEST_F(VersionScreen, AFailedNetworkCheckIsShownAndStopsTheUpdate) {
    set(settings::param::masterUpdateMode, QStringLiteral("2"));
    addInstallationRow(0);
    putUpdater();
    using R = NetworkConnectivity::Reachability;
    struct Case {
        R reachability;
        bool networkInterface;
        const char* message;
        int loggedSuccesses;
    };
    const Case cases[] = {
        {R::Disconnected, true, "ネットワークに接続されていません", 0},
        {R::Online, false, "インターネットに接続されていません", 1},
        {R::Local, true, "ネットワークに接続されていません", 2},
        {R::Unknown, false, "インターネットに接続されていません", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message + std::to_string(c.loggedSuccesses));
        QFile::remove(ProgramFolder::filePath(QStringLiteral("Log/Update.log")));
        messages.clear();
        network.state = c.reachability;
        network.networkInterface = c.networkInterface;
        VersionWindow screen(&master, &clinic, services);

        screen.startMasterUpdate();

        EXPECT_EQ(messages.texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(messages.entries().value(0).icon, MessageIcon::Warning);
        EXPECT_EQ(updateLog().size(), c.loggedSuccesses);
    }
    EXPECT_TRUE(started.isEmpty());
    EXPECT_EQ(quits, 0);
    // A backend that cannot tell lets an update with a network go on.
    messages.clear();
    // Unknown with an interface passes all three checks; started is 1 because no earlier case
    // started anything.
    network.state = R::Unknown;
    network.networkInterface = true;
    VersionWindow screen(&master, &clinic, services);
    screen.startMasterUpdate();
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_EQ(started.size(), 1);
}

// The clinic server names another computer, so the screen shows the client reminder and stops
// before the network check: no log line, no start and no quit.
TEST_F(VersionScreen, AClientIsToldToUpdateTheServerAndDoesNotStartTheUpdater) {
    set(settings::param::masterUpdateMode, QStringLiteral("2"));
    addInstallationRow(0);
    putUpdater();
    network.state = NetworkConnectivity::Reachability::Disconnected; // not checked on a client
    // An address of the documentation range: never this computer.
    set(settings::data::clinicServer, QStringLiteral("192.0.2.10"));
    VersionWindow screen(&master, &clinic, services);

    screen.startMasterUpdate();

    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral(
                                    "これはクライアントです。サーバーのマスター更新も必ず実施してください")});
    EXPECT_TRUE(started.isEmpty());
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(updateLog().isEmpty());
}

// With the server on localhost the process list decides whether the warning about a stopped
// Firebird server appears; either way the updater starts, and the same screen can run the update
// again.
TEST_F(VersionScreen, AServerOnThisComputerThatIsNotRunningIsReportedAndTheUpdateGoesOn) {
    set(settings::param::masterUpdateMode, QStringLiteral("2"));
    addInstallationRow(0);
    putUpdater();
    set(settings::data::clinicServer, QStringLiteral("localhost"));
    processes.processes = {QStringLiteral("bash")};
    VersionWindow screen(&master, &clinic, services);

    screen.startMasterUpdate();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Firebirdサーバーが起動していません")});
    EXPECT_EQ(started.size(), 1);

    // With the server running nothing is said.
    messages.clear();
    processes.processes.append(QStringLiteral("firebird"));
    screen.startMasterUpdate();
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_EQ(started.size(), 2);
}

// No updater file is written. With MASTER 1 the message asks for set-up again and the log names
// UpdChk.exe in the program folder with size 0.
TEST_F(VersionScreen, WithoutTheUpdaterOnlyTheMessagesAppear) {
    set(settings::param::masterUpdateMode, QStringLiteral("2"));

    // The installation asks for automatic updates: set it up again, and the
    // size of the missing updater's version block goes into the log.
    addInstallationRow(1);
    VersionWindow screen(&master, &clinic, services);
    screen.startMasterUpdate();
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("自動更新ができません\r再度セットアップを行ってください")});
    // mid(3) skips the three SUCCESS lines of the passed network checks.
    EXPECT_EQ(updateLog().mid(3),
              QStringList{QDir::toNativeSeparators(ProgramFolder::path() + QLatin1Char('/')) +
                          QStringLiteral("UpdChk.exeサイズ:0")});

    // Otherwise the start fails with its message.
    ASSERT_TRUE(test::removeInstallation(clinic.installation));
    addInstallationRow(0);
    messages.clear();
    screen.startMasterUpdate();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("自動更新ができません")});

    EXPECT_TRUE(started.isEmpty());
    EXPECT_EQ(quits, 0);
    // With the updater missing the libraries are not copied: no DLL folder appears.
    EXPECT_FALSE(QFileInfo::exists(ProgramFolder::filePath(QStringLiteral("DLL"))));
}

// The updater exists but its start returns false: the start is attempted once, the failure message
// appears and the program is not asked to end.
TEST_F(VersionScreen, AnUpdaterThatDoesNotStartIsReportedAndTheProgramGoesOn) {
    set(settings::param::masterUpdateMode, QStringLiteral("2"));
    addInstallationRow(0);
    putUpdater();
    updaterStarts = false;
    VersionWindow screen(&master, &clinic, services);
    screen.startMasterUpdate();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("自動更新ができません")});
    EXPECT_EQ(started.size(), 1);
    EXPECT_EQ(quits, 0);
}

} // namespace
} // namespace tesmarin
