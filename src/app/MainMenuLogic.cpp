/*
 * Window-free logic behind the main menu: it turns the form revision and the server check into
 * display text, builds log paths, and trades state with the outside updater through the settings.
 * At start-up, runUpdaterExchange either refreshes the installed updater from its downloaded copy
 * or runs the master update, depending on whether the updater status is set. It then writes the
 * start mark and clears the no-update flag. On a new program folder,
 * prepareProgramFolderOnFirstStart asks once, then installs the folder and loads the default
 * master. makeFolderWithParents and removeFoldersLeftEmpty pair up so that folders made for a
 * declined start can go again.
 */
#include "app/MainMenuLogic.h"

#include "core/AppSettings.h"
#include "core/Clock.h"
#include "core/DateHelpers.h"
#include "core/Errors.h"
#include "core/FileVersion.h"
#include "core/Messenger.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "db/Installation.h"
#include "master/DefaultMaster.h"
#include "master/MasterUpdate.h"
#include "platform/FirebirdCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tesmarin {

namespace {
const QString warningTitle = QStringLiteral("警告");

// Resolved against the executable's folder, which can differ from the program folder chosen by
// --home.
QString executableFile(const QString& name) {
    return QDir(ProgramFolder::executableFolder()).filePath(name);
}

void warn(const QString& text) {
    messenger().show(warningTitle, text, MessageIcon::Warning);
}
} // namespace

QString revisionLabelText(int version) {
    switch (version) {
    case 1:
        return QStringLiteral("2022年版");
    case 2:
        return QStringLiteral("2024年版");
    case 3:
        return QStringLiteral("2026年版");
    default:
        return QString();
    }
}

// OldVersion, NotRunning and NotInstalled each get a message; None, or any other value, falls to
// the empty return, so nothing is shown.
QString firebirdProblemMessage(FirebirdProblem problem) {
    switch (problem) {
    case FirebirdProblem::OldVersion:
        return QStringLiteral(
            "Firebirdのバージョンが古いので1.5をアンインストールして付属の2.0を入れ直してください");
    case FirebirdProblem::NotRunning:
        return QStringLiteral("Firebirdサーバーが起動していません");
    case FirebirdProblem::NotInstalled:
        return QStringLiteral(
            "FireBirdがインストールされていません。マニュアルフォルダ内の「Firebird-Firebird-2.0.4."
            "13130-0_Win32-jp」をインストールしてください。");
    case FirebirdProblem::None:
        break;
    }
    return QString();
}

// The Log folder sits under the program folder; the brace list fills LogPaths in field order, so
// the file names must follow orca, system, past, update, backup.
LogPaths logPathsFor(const QString& programFolder) {
    const QDir log(QDir(programFolder).filePath(QStringLiteral("Log")));
    return {log.filePath(QStringLiteral("ORCA.log")), log.filePath(QStringLiteral("SYSTEM.log")),
            log.filePath(QStringLiteral("PAST.log")), log.filePath(QStringLiteral("Update.log")),
            log.filePath(QStringLiteral("Backup.log"))};
}

QString downloadedUpdaterPath() {
    return QDir(ProgramFolder::executableFolder()).filePath(QStringLiteral("DownLoad/updchk"));
}

// For example, "1234567.8" gives 1234567, while "12.3.4" is not an integer and gives 0, so an
// unreadable version compares as the oldest.
int updaterVersionNumber(const QString& fileVersion) {
    bool ok = false;
    const int number = fileVersion.left(7).toInt(&ok);
    return ok ? number : 0;
}

// A downloaded copy whose version mark cannot be read reads as 0 and never replaces anything. An
// unreadable installed updater reads as 0 and is replaced by any readable, newer download.
bool refreshUpdaterFromDownload() {
    int installedSize = 0;
    int downloadedSize = 0;
    const QString installed = readVersionMark(updaterPath(), installedSize);
    const QString downloaded = readVersionMark(downloadedUpdaterPath(), downloadedSize);
    if (!QFileInfo::exists(downloadedUpdaterPath()) || downloadedSize <= 1200)
        return false;
    if (updaterVersionNumber(downloaded) <= updaterVersionNumber(installed))
        return false;
    // QFile::copy does not overwrite an existing file, so the installed updater is removed first.
    QFile::remove(updaterPath());
    if (!QFile::copy(downloadedUpdaterPath(), updaterPath()))
        return false;
    // The installed copy takes the downloaded file's permissions.
    QFile(updaterPath()).setPermissions(QFile(downloadedUpdaterPath()).permissions());
    return true;
}

MasterUpdateOutcome runMasterUpdate(const UpdaterServices& services, const LogPaths& logs) {
    // Programs installed by the package are updated with the package: no
    // updater is started and no reminder shown.
    if (ProgramFolder::isPackagedInstallation())
        return MasterUpdateOutcome::StayOpen;
    // 1. The mode; a non-number is an error the user sees.
    const QString modeText = settings::readText(settings::param::masterUpdateMode).trimmed();
    bool numeric = false;
    // Only the trimmed text counts: " 2 " reads as 2, but an empty setting is not a number and
    // throws.
    const int mode = modeText.toInt(&numeric);
    if (!numeric)
        throw ConversionError(
            QStringLiteral("'%1' は有効な整数値ではありません (PARAM/MASTER)").arg(modeText));

    // 2-3. The updater and its support libraries.
    int blockSize = 0;
    const QString updaterVersion = readVersionMark(updaterPath(), blockSize);
    // The support libraries are copied in every mode once the updater has a version mark. A
    // missing mark stops only mode 1; modes 0 and 2 go on.
    if (!updaterVersion.isEmpty()) {
        copyUpdaterLibraries();
    } else if (mode == 1) {
        warn(QStringLiteral("自動更新ができません\r再度セットアップを行ってください"));
        if (blockSize < smallestUpdaterVersionBlock)
            logDamagedUpdater(logs.update, blockSize);
        return MasterUpdateOutcome::StayOpen;
    }

    // 4. A split update in progress suppresses the master update.
    if (settings::readFlag(settings::param::updaterSplit)) {
        // A split count that is zero, negative or not a number lets the update go ahead despite
        // the split flag.
        bool countOk = false;
        const int count = settings::readText(settings::param::updaterSplitCount).trimmed().toInt(&countOk);
        if (countOk && count > 0)
            return MasterUpdateOutcome::StayOpen;
    }

    if (mode == 0) {
        // 5. Manual mode: remind once every 30 days after the last update or
        // the last reminder, whichever is later.
        const QDate lastUpdate = parseStoredYmd(settings::readText(settings::param::lastMasterUpdate));
        const QDate lastReminder = parseStoredYmd(settings::readText(settings::param::reminderShown));
        // A missing or unparsable date counts as this fixed early date, so with neither date
        // stored the first manual-mode start reminds at once.
        const QDate noDate(1899, 12, 30);
        const QDate later = std::max(lastUpdate.isNull() ? noDate : lastUpdate,
                                     lastReminder.isNull() ? noDate : lastReminder);
        const QDate today = Clock::today();
        // If the later date is day D, the reminder first comes on day D+31. Writing today as the
        // reminder date starts the next 30-day wait, even when no reminder callback is set.
        if (today > later.addDays(30)) {
            if (services.showReminder)
                services.showReminder();
            settings::writeText(settings::param::reminderShown, formatYmd(today));
        }
        return MasterUpdateOutcome::StayOpen;
    }

    if (mode == 1) {
        // 6. Automatic mode: start the updater and leave the field to it.
        const QString updaterDate = stampDate(QFileInfo(updaterPath()).lastModified());
        ProgramFolder::makeLogFolder();
        // Updaters built in this window cannot update automatically.
        if (updaterDate >= QLatin1String("20141023") && updaterDate <= QLatin1String("20141110")) {
            warn(QStringLiteral("手動更新でマスター更新を行ってください"));
            return MasterUpdateOutcome::CloseMainForm;
        }
        // A missing startUpdater counts as a failed start; started or not, the menu is told to
        // close.
        const bool started = services.startUpdater && services.startUpdater(updaterPath());
        if (!started)
            warn(QStringLiteral("マスター更新に失敗しました"));
        return MasterUpdateOutcome::CloseMainForm;
    }

    // 7. Button mode: the version screen starts the updater.
    return MasterUpdateOutcome::StayOpen;
}

QString systemVersionCaption() {
    int blockSize = 0;
    const QString version = readVersionMark(executableFile(QStringLiteral("tesmarin")), blockSize);
    return QStringLiteral("システムVer. ") + shortVersionText(version);
}

UpdaterRunResult runUpdaterExchange(const UpdaterServices& services, const LogPaths& logs) {
    // masterUpdate is only set by the master-update branch; after an updater refresh it stays
    // StayOpen.
    UpdaterRunResult result;
    // 1. Logging starts here; the Log folder is made by the installation.
    try {
        appendLogLine(logs.system, QStringLiteral("Log設定開始"));
    } catch (const FileError&) {
        ProgramFolder::makeLogFolder();
        appendLogLine(logs.system, QStringLiteral("Log設定開始"));
    }

    // 2. The program's own version: shown by the menu before this runs
    // (systemVersionCaption), so that the reminder opens over it.

    // 3. Updater state.
    if (!settings::readText(settings::call::updaterStatus).isEmpty())
        refreshUpdaterFromDownload();
    else
        result.masterUpdate = runMasterUpdate(services, logs);

    // 4-5. Tell the updater we started; show "no new update" once.
    settings::writeText(settings::call::updaterStatus2, QStringLiteral("3"));
    // "1" sets the label once and is cleared; "9" is cleared without a label; any other value is
    // left as it is.
    if (settings::readText(settings::param::updaterNoUpdate) == QLatin1String("1")) {
        result.showNoUpdateLabel = true;
        settings::writeText(settings::param::updaterNoUpdate, QString());
    }
    if (settings::readText(settings::param::updaterNoUpdate) == QLatin1String("9"))
        settings::writeText(settings::param::updaterNoUpdate, QString());
    return result;
}

// Either file alone makes the folder not new.
bool programFolderIsNew() {
    return !QFileInfo::exists(ProgramFolder::settingsFile()) &&
           !QFileInfo::exists(ProgramFolder::filePath(QStringLiteral("TESMARIN.FDB")));
}

QString initCommandLine() {
    return QStringLiteral("tesmarin-admin init --home ") + QDir::toNativeSeparators(ProgramFolder::path());
}

// NotNew returns before any question is asked.
FirstStartOutcome prepareProgramFolderOnFirstStart() {
    if (!programFolderIsNew())
        return FirstStartOutcome::NotNew;
    const QString folder = QDir::toNativeSeparators(ProgramFolder::path());
    if (!messenger().ask(QStringLiteral("確認"),
                         QStringLiteral("このフォルダにはまだデータベースと設定がありません。\n%1\n\n"
                                        "新しく作成して使い始めますか？")
                             .arg(folder))) {
        messenger().show(QStringLiteral("情報"),
                         QStringLiteral("データベースを作成せずに終了します。\n"
                                        "あとで準備するには、次のコマンドを実行してください。\n%1")
                             .arg(initCommandLine()),
                         MessageIcon::Information);
        return FirstStartOutcome::Declined;
    }
    // Every failure path returns through this lambda, so the same message and command text are
    // shown whatever failed.
    const auto failed = [](const QString& reason) {
        messenger().show(
            QStringLiteral("エラー"),
            QStringLiteral("プログラムフォルダを準備できませんでした。\n%1\n\n"
                           "原因を取り除いてから、もう一度起動するか、次のコマンドを実行してください。\n%2")
                .arg(reason, initCommandLine()),
            MessageIcon::Error);
        return FirstStartOutcome::Failed;
    };
    try {
        const InstallationReport installed = installProgramFolder();
        if (!installed.ok())
            return failed(installed.error);
        // The default master is loaded only after the installation reports success. A
        // TesmarinError from either step becomes Failed; other exceptions reach the caller.
        const DefaultMasterReport master = loadDefaultMaster();
        if (!master.ok())
            return failed(master.error);
    } catch (const TesmarinError& error) {
        return failed(error.message());
    }
    return FirstStartOutcome::Prepared;
}

QStringList makeFolderWithParents(const QString& folder) {
    QStringList missing;
    // Walks up from the cleaned absolute path, collecting each missing level until one exists; the
    // root is its own parent, which ends the loop. For /a/b/c with only /a present, missing is
    // [/a/b/c, /a/b].
    for (QString path = QDir::cleanPath(QDir(folder).absolutePath()); !QFileInfo::exists(path);) {
        missing.append(path);
        const QString parent = QFileInfo(path).path();
        if (parent == path)
            break;
        path = parent;
    }
    // If mkpath fails, nothing is reported as made, so the caller has nothing to remove.
    if (missing.isEmpty() || !QDir().mkpath(folder))
        return {};
    return missing;
}

void removeFoldersLeftEmpty(const QStringList& made) {
    // rmdir removes only an empty folder.
    for (const QString& folder : made) {
        // Stops at the first folder that cannot be removed, since its parents would not be empty
        // either.
        if (!QDir().rmdir(folder))
            return;
    }
}

} // namespace tesmarin
