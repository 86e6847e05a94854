#pragma once

#include <QString>
#include <functional>

namespace tesmarin {

class FirebirdProbe;
class NetworkConnectivity;
class ClinicStores;

// The master update hands over to the outside updater (updchk beside the
// running executable); this program only prepares for it and starts it. The
// main menu does so at start-up in the automatic mode, the version screen's
// "マスター更新" in the button mode.

// The updater beside the running executable.
QString updaterPath();

// Update.log in the Log folder of the program folder.
QString updateLogPath();

// Copies the support libraries that the updater loads ("ssleay32.dll",
// "libeay32.dll") from the program folder into its folder "DLL", made when
// missing; a library that is not there is left out.
void copyUpdaterLibraries();

// Appends "<program folder>UpdChk.exeサイズ:<size>" to the update log: an
// updater whose version block is that small is damaged. A log that cannot be
// written is left out: the warning shown with it already told the user.
void logDamagedUpdater(const QString& updateLog, int blockSize);

// The smallest version block of an updater that is not damaged.
constexpr int smallestUpdaterVersionBlock = 14;

// The settings "マスター更新" of the version screen reads, each at its use.
struct ButtonUpdateSettings {
    int mode = 0;   // PARAM/MASTER: 2 = "ボタン更新"; a non-number reads as 0
    QString server; // Data/Server: empty = the embedded engine on this computer
};
ButtonUpdateSettings readButtonUpdateSettings();

// The outside world of the button update, replaceable in tests.
struct ButtonUpdateServices {
    const FirebirdProbe* firebirdProbe = nullptr;     // nullptr: this machine's processes
    const NetworkConnectivity* network = nullptr;     // nullptr: the system's network information
    std::function<bool(const QString&)> startUpdater; // default: a detached process
};

enum class ButtonUpdateOutcome {
    Stopped,        // a check stopped it, or there was nothing to start: the program goes on
    UpdaterStarted, // the updater runs; the program ends so that it can replace files
};

// "マスター更新" of the version screen:
// 1. a database server on this computer ("localhost" or this computer's
//    name or address in Data/Server) must run, else "Firebirdサーバーが起動し
//    ていません" (the update goes on);
// 2. this computer is a client when Data/Server names another computer;
// 3. not a client, in the button mode: the three network checks, each success
//    logged in Update.log, a failure shown and the end;
// 4. an updater with a version gets its libraries in "DLL"; one without a
//    version, where the installation row asks for automatic updates, gives
//    "自動更新ができません\r再度セットアップを行ってください" (and the size of a
//    damaged one in Update.log) and the end;
// 5. a client gets "これはクライアントです。サーバーのマスター更新も必ず実施して
//    ください";
// 6. not a client, in the button mode: the Log folder, then the updater is
//    started; when it is missing or does not start, "自動更新ができません" and
//    the end.
// clinic gives the installation row; nullptr reads as no row.
ButtonUpdateOutcome runButtonMasterUpdate(ClinicStores* clinic, const ButtonUpdateServices& services = {});

} // namespace tesmarin
