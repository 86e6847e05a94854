#pragma once

#include "master/MasterUpdate.h"
#include "platform/FirebirdCheck.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace tesmarin {

// Logic of the main menu that does not need a window: the revision label,
// the start-up messages of the server check, and the exchange of state with
// the outside updater through user.ini.

// "2022年版", "2024年版", "2026年版" for Data/VERSION 1, 2, 3; empty for any
// other value (the label then keeps its caption).
QString revisionLabelText(int version);

// The warning shown when the start-up check of the database engine fails;
// empty when nothing is to be shown.
QString firebirdProblemMessage(FirebirdProblem problem);

// Paths of the log files in the Log folder of the program folder.
struct LogPaths {
    QString orca;
    QString system;
    QString past;
    QString update;
    QString backup;
};
LogPaths logPathsFor(const QString& programFolder);

// What the main menu does after the master update.
enum class MasterUpdateOutcome {
    StayOpen,      // the menu stays open
    CloseMainForm, // the updater takes over: the program ends
};

// The outside world of the updater exchange, replaceable in tests.
struct UpdaterServices {
    // Starts the updater; false when it could not be started.
    std::function<bool(const QString& executable)> startUpdater;
    // Shows the manual-update reminder ("警告").
    std::function<void()> showReminder;
};

// The downloaded copy of the updater (updaterPath: master/MasterUpdate.h).
QString downloadedUpdaterPath();

// The master update (the hidden button "マスター更新"): prepares for the
// updater according to PARAM/MASTER (1 自動更新, 0 手動更新, 2 ボタン更新)
// and starts it in mode 1. A non-numeric PARAM/MASTER raises
// ConversionError. Does nothing for programs installed by the package.
MasterUpdateOutcome runMasterUpdate(const UpdaterServices& services, const LogPaths& logs);

// Result of the start-up exchange with the updater.
struct UpdaterRunResult {
    bool showNoUpdateLabel = false;
    MasterUpdateOutcome masterUpdate = MasterUpdateOutcome::StayOpen;
};

// The caption of the version button: "システムVer. " + the program's version.
QString systemVersionCaption();

// Start-up: log "Log設定開始", updater copy or master
// update, CALL/STATUS2 and PARAM/NOUPD.
UpdaterRunResult runUpdaterExchange(const UpdaterServices& services, const LogPaths& logs);

// Copies the downloaded updater over the installed one when it is newer and
// looks complete. True when it copied.
bool refreshUpdaterFromDownload();

// The number compared between two updater versions: the first seven
// characters read as an integer, 0 when they are not one.
int updaterVersionNumber(const QString& fileVersion);

// First start on a new program folder. A folder is new when it holds neither
// the settings file nor the clinic database where a new installation puts
// them (TESMARIN.FDB): the program was started on an empty folder without
// "tesmarin-admin init". A folder with a settings file is never new, even
// when its database is missing (that is a lost database, not a new folder).
bool programFolderIsNew();

// The command that prepares the current program folder by hand.
QString initCommandLine();

enum class FirstStartOutcome {
    NotNew,   // the folder was prepared before; nothing was asked
    Prepared, // the user agreed and the folder was prepared as init does it
    Declined, // the user declined; told what to run; the program ends
    Failed,   // preparing failed; the reason and the command were shown
};

// Asks once (through the messenger) whether to prepare a new program folder
// and prepares it as "tesmarin-admin init" does: databases, settings, Log
// folder and the default master. Declined or failed, it says in Japanese
// what to run instead.
FirstStartOutcome prepareProgramFolderOnFirstStart();

// Makes a folder with its missing parents; returns the folders it made,
// deepest first (empty when the folder was there, or could not be made).
QStringList makeFolderWithParents(const QString& folder);
// Removes the folders of makeFolderWithParents that are still empty, deepest
// first: a first start that ends without preparing its folder leaves none
// behind, and a folder that holds anything stays.
void removeFoldersLeftEmpty(const QStringList& made);

} // namespace tesmarin
