/*
 * These tests run checkFirebird, firebirdVersion, findFirebirdVersion and firebirdProblem against
 * FakeMachine, a FirebirdProbe that knows only a list of process names and a set of existing
 * paths. Each parameterized case gives the probe inputs, the embedded flag and the expected ok and
 * version. The Embedded suite and the Server suite run the same test body over different tables.
 * The last test uses the real SystemFirebirdProbe, so it passes only on a machine with the
 * firebird3.0 packages the test names.
 */
#include "platform/FirebirdCheck.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSet>
#include <gtest/gtest.h>

namespace tesmarin {

namespace {

// A machine described by its running processes and its files.
class FakeMachine final : public FirebirdProbe {
public:
    // The paths are copied into a set, so fileExists matches exact strings only. Listing the
    // folder "/opt/firebird/plugins" does not make a file inside it exist.
    FakeMachine(QStringList processes, const QStringList& files)
        : m_processes(std::move(processes)), m_files(files.cbegin(), files.cend()) {}
    // Process names are returned exactly as given, with spaces and newlines kept, so the Server
    // cases can show that trimming happens inside the check.
    QStringList processNames() const override { return m_processes; }
    bool fileExists(const QString& path) const override { return m_files.contains(path); }

private:
    QStringList m_processes;
    QSet<QString> m_files;
};

// This converts the UTF-8 literals to QString. s("") gives an empty QString, which is what an
// expected blank version is compared against.
QString s(const char* text) {
    return QString::fromUtf8(text);
}

// Installations as the check sees them.
const QStringList kDebian30 = {s("/usr/sbin/firebird"), s("/usr/lib/x86_64-linux-gnu/firebird/3.0"),
                               s("/usr/lib/x86_64-linux-gnu/firebird/3.0/plugins/libEngine12.so")};
// These hold only the engine plugin, with no program or folder entries. The Embedded suite finds
// this enough to pass.
const QStringList kUpstream30Engine = {s("/opt/firebird/plugins/libEngine12.so")};
// The fbserver program beside security.fdb is the pair that the 1.5 cases report as version "1.5".
const QStringList kUpstream15 = {s("/opt/firebird/bin/fbserver"), s("/opt/firebird/security.fdb")};

// The part lists are joined in order. FakeMachine stores files in a set, so which installation
// wins depends on the order checkFirebird probes in, not on the order here.
QStringList join(std::initializer_list<QStringList> parts) {
    QStringList all;
    for (const QStringList& part : parts)
        all += part;
    return all;
}

struct CheckCase {
    // The name becomes the gtest parameter name. It must be unique within a suite and made only of
    // letters, digits and underscores.
    const char* name;
    bool embedded;
    QStringList processes;
    QStringList files;
    bool ok;
    const char* version;
};

class CheckFirebird : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckFirebird, GivesTheExpectedResult) {
    const CheckCase& c = GetParam();
    const FakeMachine machine(c.processes, c.files);
    const FirebirdCheckResult result = checkFirebird(machine, c.embedded);
    EXPECT_EQ(result.ok, c.ok);
    EXPECT_EQ(result.version, s(c.version));
}

std::string caseName(const ::testing::TestParamInfo<CheckCase>& tested) {
    return tested.param.name;
}

const QStringList kNoProcesses;
const QStringList kNoFiles;
// Among unrelated processes, only "firebird" is an exact server name in this list.
const QStringList kServerRuns = {s("bash"), s("firebird"), s("sshd")};

// With embedded set, running processes do not matter. A server running without the engine plugin
// fails, and a folder without the plugin file fails too.
INSTANTIATE_TEST_SUITE_P(
    Embedded, CheckFirebird,
    ::testing::Values(CheckCase{"DebianEngine", true, kNoProcesses, kDebian30, true, "3.0"},
                      CheckCase{"UpstreamEngine", true, kNoProcesses, kUpstream30Engine, true, "3.0"},
                      CheckCase{"EngineFolderWithoutPlugin",
                                true,
                                kNoProcesses,
                                {s("/usr/lib/x86_64-linux-gnu/firebird/3.0"), s("/opt/firebird/plugins")},
                                false,
                                ""},
                      CheckCase{
                          "OnlyAServerThatRuns", true, kServerRuns, {s("/usr/sbin/fbserver")}, false, ""},
                      CheckCase{"OldServerBesideTheEngineDoesNotMatter", true, kNoProcesses,
                                join({kDebian30, kUpstream15}), true, "3.0"},
                      CheckCase{"NothingInstalled", true, kNoProcesses, kNoFiles, false, ""}),
    caseName);

// In the server check, ok needs a running server with an exact, trimmed name and an installation
// that is not 1.5. The version is still reported when the server is stopped.
INSTANTIATE_TEST_SUITE_P(
    Server, CheckFirebird,
    ::testing::Values(
        // Whether the server runs: exact names only, after trimming.
        CheckCase{"Debian30Running", false, kServerRuns, kDebian30, true, "3.0"},
        CheckCase{"Debian30Stopped", false, {s("bash")}, kDebian30, false, "3.0"},
        CheckCase{"NoProcessesAtAll", false, kNoProcesses, kDebian30, false, "3.0"},
        CheckCase{"GuardianCounts", false, {s("fbguard")}, kDebian30, true, "3.0"},
        CheckCase{"SuperServerCounts", false, {s("fbserver")}, kDebian30, true, "3.0"},
        CheckCase{"ClassicServerCounts", false, {s("fb_inet_server")}, kDebian30, true, "3.0"},
        CheckCase{"NameIsTrimmed", false, {s(" firebird \n")}, kDebian30, true, "3.0"},
        CheckCase{"CaseMatters", false, {s("Firebird"), s("FBSERVER")}, kDebian30, false, "3.0"},
        CheckCase{
            "NoPartialNames", false, {s("firebird3"), s("xfbserver"), s("fbguar")}, kDebian30, false, "3.0"},
        CheckCase{"WindowsNamesDoNotCount",
                  false,
                  {s("fbserver.exe"), s("fb_inet_server.exe")},
                  kDebian30,
                  false,
                  "3.0"},
        // Nothing installed here: a running server still passes, with no version.
        CheckCase{"RunningButNotInstalled", false, kServerRuns, kNoFiles, true, ""},
        CheckCase{"NotRunningNotInstalled", false, kNoProcesses, kNoFiles, false, ""},
        // Debian 3.0 needs both the program and the engine folder.
        CheckCase{"Debian30ProgramOnly", false, kServerRuns, {s("/usr/sbin/firebird")}, true, ""},
        CheckCase{"Debian30FolderOnly",
                  false,
                  kServerRuns,
                  {s("/usr/lib/x86_64-linux-gnu/firebird/3.0")},
                  true,
                  ""},
        // Upstream 3.0 and later: version from the security database's name.
        CheckCase{"Upstream50",
                  false,
                  kServerRuns,
                  {s("/opt/firebird/bin/firebird"), s("/opt/firebird/security5.fdb")},
                  true,
                  "5.0"},
        CheckCase{"Upstream40",
                  false,
                  kServerRuns,
                  {s("/opt/firebird/bin/firebird"), s("/opt/firebird/security4.fdb")},
                  true,
                  "4.0"},
        CheckCase{"Upstream30",
                  false,
                  kServerRuns,
                  {s("/opt/firebird/bin/firebird"), s("/opt/firebird/security3.fdb")},
                  true,
                  "3.0"},
        CheckCase{"UpstreamWithoutSecurityDatabase",
                  false,
                  kServerRuns,
                  {s("/opt/firebird/bin/firebird")},
                  true,
                  "3.0"},
        CheckCase{"SecurityDatabaseWithoutProgram",
                  false,
                  kServerRuns,
                  {s("/opt/firebird/security5.fdb")},
                  true,
                  ""},
        // Debian 2.5.
        CheckCase{"Debian25SuperServer", false, kServerRuns, {s("/usr/sbin/fbserver")}, true, "2.5"},
        CheckCase{"Debian25Classic", false, kServerRuns, {s("/usr/sbin/fb_inet_server")}, true, "2.5"},
        CheckCase{"Debian25Folder",
                  false,
                  {s("bash")},
                  {s("/usr/lib/x86_64-linux-gnu/firebird/2.5")},
                  false,
                  "2.5"},
        // Upstream 1.5: refused even while it runs.
        CheckCase{"Upstream15Running", false, {s("fbserver")}, kUpstream15, false, "1.5"},
        CheckCase{"Upstream15Stopped", false, kNoProcesses, kUpstream15, false, "1.5"},
        CheckCase{"Upstream15Classic",
                  false,
                  {s("fb_inet_server")},
                  {s("/opt/firebird/bin/fb_inet_server"), s("/opt/firebird/security.fdb")},
                  false,
                  "1.5"},
        // Upstream 2.x: fbserver or fb_inet_server without the 1.5 security database.
        CheckCase{
            "Upstream2xSuperServer", false, {s("fbserver")}, {s("/opt/firebird/bin/fbserver")}, true, "2.5"},
        CheckCase{"Upstream2xClassic",
                  false,
                  kNoProcesses,
                  {s("/opt/firebird/bin/fb_inet_server"), s("/opt/firebird/security2.fdb")},
                  false,
                  "2.5"},
        // Several installations: the first of the probe order wins.
        CheckCase{"Debian30BeforeUpstream15", false, kServerRuns, join({kDebian30, kUpstream15}), true,
                  "3.0"},
        CheckCase{"Debian25BeforeUpstream15", false, kServerRuns,
                  join({{s("/usr/sbin/fbserver")}, kUpstream15}), true, "2.5"},
        CheckCase{
            "Upstream3BeforeDebian25",
            false,
            kServerRuns,
            {s("/usr/sbin/fbserver"), s("/opt/firebird/bin/firebird"), s("/opt/firebird/security4.fdb")},
            true,
            "4.0"},
        CheckCase{"Debian30BeforeUpstream5", false, kServerRuns,
                  join({kDebian30, {s("/opt/firebird/bin/firebird"), s("/opt/firebird/security5.fdb")}}),
                  true, "3.0"}),
    caseName);

// Upstream 1.5 files with nothing running give "1.5", the version the server check reports. A
// machine with no files gives an empty string.
TEST(firebirdVersion, MatchesTheVersionOfTheServerCheck) {
    const FakeMachine machine(kNoProcesses, kUpstream15);
    EXPECT_EQ(firebirdVersion(machine), s("1.5"));
    EXPECT_EQ(firebirdVersion(FakeMachine(kNoProcesses, kNoFiles)), QString());
}

TEST(FindFirebirdVersion, AnInstallationWithoutPathsIsNeverPresent) {
    // An entry with an empty path list is skipped even though it comes first. With "/x" present
    // the answer is "1.0", and with nothing present it is an empty string.
    const QList<FirebirdInstallation> table = {{{}, s("9.9")}, {{s("/x")}, s("1.0")}};
    EXPECT_EQ(findFirebirdVersion(FakeMachine(kNoProcesses, {s("/x")}), table), s("1.0"));
    EXPECT_EQ(findFirebirdVersion(FakeMachine(kNoProcesses, kNoFiles), table), QString());
}

struct ProblemCase {
    bool ok;
    const char* version;
    FirebirdProblem problem;
};

// A true ok gives None whatever the version. When ok is false, a trimmed version of "1.5" gives
// OldVersion, another non-blank version gives NotRunning, and a blank one gives NotInstalled.
TEST(FirebirdProblem, MapsEveryResultToWhatTheUserIsTold) {
    const ProblemCase cases[] = {
        {true, "3.0", FirebirdProblem::None},          {true, "", FirebirdProblem::None},
        {true, "1.5", FirebirdProblem::None},          {false, "1.5", FirebirdProblem::OldVersion},
        {false, " 1.5 ", FirebirdProblem::OldVersion}, {false, "3.0", FirebirdProblem::NotRunning},
        {false, "2.5", FirebirdProblem::NotRunning},   {false, "", FirebirdProblem::NotInstalled},
        {false, "  ", FirebirdProblem::NotInstalled},
    };
    for (const ProblemCase& c : cases) {
        // The result is built with braces as {ok, version}. On failure the message shows both
        // inputs, with quotes so that spaces can be seen.
        EXPECT_EQ(firebirdProblem({c.ok, s(c.version)}), c.problem) << c.ok << " \"" << c.version << '"';
    }
}

// This machine has Debian's firebird3.0 packages installed.
TEST(SystemFirebirdProbe, FindsTheFirebird3PackagesOfThisMachine) {
    // The real probe reads this machine, so the results depend on the packages installed where the
    // tests run.
    const SystemFirebirdProbe probe;
    const FirebirdCheckResult embedded = checkFirebird(probe, true);
    EXPECT_TRUE(embedded.ok);
    EXPECT_EQ(embedded.version, s("3.0"));
    EXPECT_EQ(firebirdVersion(probe), s("3.0"));

    // fileExists reports true for a folder as well as a file.
    EXPECT_TRUE(probe.fileExists(s("/usr/lib/x86_64-linux-gnu/firebird/3.0"))) << "folders count";
    EXPECT_FALSE(probe.fileExists(s("/usr/lib/x86_64-linux-gnu/firebird/3.0/no-such-file")));
    // The running test binary has to appear among the process names under its executable's file
    // name, which shows processNames lists the current processes by that name.
    EXPECT_TRUE(probe.processNames().contains(QFileInfo(QCoreApplication::applicationFilePath()).fileName()));
}

} // namespace
} // namespace tesmarin
