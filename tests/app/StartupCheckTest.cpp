// The check of the database engine when the menu is shown: the message of
// each outcome, the request to end the program, and the rest of the start-up
// that still runs.

#include "MenuHarness.h"
#include "core/AppSettings.h"

#include <gtest/gtest.h>

namespace tesmarin {
namespace {

using test::MenuHarness;

// Expected when only the 1.5 layout is found, whether or not its server process runs. The "newer
// installation wins" case shows that a 3.0 server path alongside it stops the message.
const QString kOldVersion =
    QStringLiteral("Firebirdのバージョンが古いので1.5をアンインストールして付属の2.0を入れ直してください");
// Expected when a server is configured and installed, but no reported process name equals
// "firebird" or "fbguard" after its surrounding blanks are trimmed. The comparison keeps case, so
// "Firebird" does not count.
const QString kNotRunning = QStringLiteral("Firebirdサーバーが起動していません");
// Expected when none of the probed engine files exist. In the embedded case, with no server
// setting, an installed server alone still gives this message.
const QString kNotInstalled =
    QStringLiteral("FireBirdがインストールされていません。マニュアルフォルダ内の「Firebird-"
                   "Firebird-2.0.4.13130-0_Win32-jp」をインストールしてください。");

// Server files that the check reads back as version "3.0", as the second test shows.
const QStringList kDebianServer = {QStringLiteral("/usr/sbin/firebird"),
                                   QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0")};
// Files of a 1.5 server layout, read back as version "1.5".
const QStringList kUpstream15 = {QStringLiteral("/opt/firebird/bin/fbserver"),
                                 QStringLiteral("/opt/firebird/security.fdb")};
// One file that counts as an installed embedded engine.
const QStringList kUpstreamEngine = {QStringLiteral("/opt/firebird/plugins/libEngine12.so")};

struct Case {
    const char* name;
    QString server; // Data/Server; empty: embedded engine
    // Paths the harness probe reports as existing. Any path not listed counts as absent.
    QStringList files;
    // Running process names the probe reports. They are matched after trimming, and case counts.
    QStringList processes;
    QString message; // empty: none
};

// Each case builds a fresh harness whose probe reports exactly the listed files and process names.
// A case with a message expects one warning and one quit request. A case without one expects no
// message and no quit request.
TEST(StartupCheck, EachOutcomeGivesItsMessageAndEndsTheProgram) {
    const QStringList debianEngine = test::embeddedEnginePaths();
    const QString server = QStringLiteral("localhost");
    const Case cases[] = {
        {"embedded engine installed", {}, debianEngine, {}, {}},
        {"upstream embedded engine", {}, kUpstreamEngine, {}, {}},
        {"embedded, nothing installed", {}, {}, {}, kNotInstalled},
        // A server on the machine does not help when the program opens the
        // files itself.
        {"embedded, only a server", {}, kDebianServer, {QStringLiteral("firebird")}, kNotInstalled},
        {"server installed and running", server, kDebianServer, {QStringLiteral("firebird")}, {}},
        {"server running, name with blanks", server, kDebianServer, {QStringLiteral(" firebird ")}, {}},
        {"guardian counts as running", server, kDebianServer, {QStringLiteral("fbguard")}, {}},
        {"server installed, not running", server, kDebianServer, {QStringLiteral("bash")}, kNotRunning},
        {"no processes at all", server, kDebianServer, {}, kNotRunning},
        {"process names are case-sensitive",
         server,
         kDebianServer,
         {QStringLiteral("Firebird")},
         kNotRunning},
        {"old version running", server, kUpstream15, {QStringLiteral("fbserver")}, kOldVersion},
        {"old version not running", server, kUpstream15, {}, kOldVersion},
        {"newer installation wins over 1.5",
         server,
         kUpstream15 + kDebianServer,
         {QStringLiteral("firebird")},
         {}},
        {"nothing installed, nothing running", server, {}, {}, kNotInstalled},
        {"nothing installed, a server runs", server, {}, {QStringLiteral("fb_inet_server")}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuHarness menu;
        menu.set(settings::data::clinicServer, c.server);
        // Status "1" lets the test see the rest of start-up run. It must be cleared and
        // updaterStatus2 set to "3" even when the check has asked the program to end.
        menu.set(settings::call::updaterStatus, QStringLiteral("1"));
        menu.probe.files = c.files;
        menu.probe.processes = c.processes;
        auto form = menu.makeForm();
        ASSERT_TRUE(MenuHarness::showAndSettle(*form));

        if (c.message.isEmpty()) {
            // On failure, every unexpected text is printed, joined by '|'.
            EXPECT_TRUE(menu.messages.entries().isEmpty()) << menu.messages.texts().join(u'|').toStdString();
            EXPECT_EQ(menu.calls.quitRequests, 0);
        } else {
            ASSERT_EQ(menu.messages.entries().size(), 1) << menu.messages.texts().join(u'|').toStdString();
            EXPECT_EQ(menu.messages.entries().first().text, c.message);
            EXPECT_EQ(menu.messages.entries().first().icon, MessageIcon::Warning);
            // One quit request per failing check. The expectations below show that the request
            // alone does not cut the start-up short.
            EXPECT_EQ(menu.calls.quitRequests, 1);
        }
        // The rest of the start-up runs before the program ends.
        EXPECT_EQ(menu.get(settings::call::updaterStatus2), QStringLiteral("3"));
        EXPECT_EQ(menu.get(settings::call::updaterStatus), QString());
        // Exactly one system log line shows that log setup ran once in every outcome.
        EXPECT_EQ(test::readLogLines(form->logPaths().system).size(), 1);
    }
}

// firebirdReady returns whether the engine can be used and writes the detected version into its
// argument.
TEST(StartupCheck, FBCheckGivesTheInstalledVersionBack) {
    struct VersionCase {
        QString server;
        QStringList files;
        QStringList processes;
        bool ok;
        QString version;
    };
    // The fourth case reports "3.0" although the server is not running. The last case counts a
    // running server with no installed files as ready, with an empty version.
    const VersionCase cases[] = {
        {{}, test::embeddedEnginePaths(), {}, true, QStringLiteral("3.0")},
        {{}, {}, {}, false, QString()},
        {QStringLiteral("localhost"),
         kDebianServer,
         {QStringLiteral("firebird")},
         true,
         QStringLiteral("3.0")},
        {QStringLiteral("localhost"), kDebianServer, {}, false, QStringLiteral("3.0")},
        {QStringLiteral("localhost"),
         kUpstream15,
         {QStringLiteral("fbserver")},
         false,
         QStringLiteral("1.5")},
        {QStringLiteral("localhost"), {}, {QStringLiteral("firebird")}, true, QString()},
    };
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(
            (c.server + QLatin1Char('|') + c.files.join(u',') + QLatin1Char('|') + c.processes.join(u','))
                .toStdString());
        MenuHarness menu;
        menu.set(settings::data::clinicServer, c.server);
        menu.probe.files = c.files;
        menu.probe.processes = c.processes;
        auto form = menu.makeForm();
        // Pre-filled with "stale" so that each case proves the call overwrites the argument, even
        // with an empty string.
        QString version = QStringLiteral("stale");
        EXPECT_EQ(form->firebirdReady(version), c.ok);
        EXPECT_EQ(version, c.version);
    }
}

} // namespace
} // namespace tesmarin
