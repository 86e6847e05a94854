/*
 * Prepares and starts the outside master updater when the user presses "マスター更新" on the version
 * screen. runButtonMasterUpdate reads the server and mode settings and checks the local database
 * server and the network. It then checks the updater's version mark, copies its support libraries
 * and finally starts it; each failed check warns the user and returns Stopped. The warn and
 * logUpdate helpers share Update.log and the messenger's warning dialog with the public helpers.
 * The network checks and the start of the updater happen only in mode 2 and only on a computer
 * that is not a client.
 */
#include "master/MasterUpdate.h"

#include "core/AppSettings.h"
#include "core/Errors.h"
#include "core/FileVersion.h"
#include "core/Messenger.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "db/ClinicStores.h"
#include "platform/FirebirdCheck.h"
#include "platform/NetworkConnectivity.h"
#include "platform/NetworkInfo.h"
#include "platform/ShellOpen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tesmarin {

namespace {
void warn(const QString& text) {
    messenger().show(QStringLiteral("警告"), text, MessageIcon::Warning);
}

// Appends a line to the update log, making the Log folder when it is
// missing; a log that still cannot be written does not stop the update.
void logUpdate(const QString& text) {
    // The folder is made before each write, so a missing or deleted Log folder does not by itself
    // lose the line.
    ProgramFolder::makeLogFolder();
    try {
        appendLogLine(updateLogPath(), text);
    } catch (const FileError&) {
    }
}
} // namespace

QString updaterPath() {
    return QDir(ProgramFolder::executableFolder()).filePath(QStringLiteral("updchk"));
}

QString updateLogPath() {
    return QDir(ProgramFolder::logFolder()).filePath(QStringLiteral("Update.log"));
}

void copyUpdaterLibraries() {
    const QDir programFolder(ProgramFolder::path());
    programFolder.mkpath(QStringLiteral("DLL"));
    // Only these two files are copied; any other file in the program folder is left where it is.
    for (const QString& library : {QStringLiteral("ssleay32.dll"), QStringLiteral("libeay32.dll")}) {
        const QString from = programFolder.filePath(library);
        if (!QFileInfo::exists(from))
            continue;
        const QString to = programFolder.filePath(QStringLiteral("DLL/") + library);
        // QFile::copy does not overwrite an existing file, so the old copy in DLL is removed
        // first; without this a stale library would stay.
        QFile::remove(to);
        QFile::copy(from, to);
    }
}

void logDamagedUpdater(const QString& updateLog, int blockSize) {
    try {
        appendLogLine(updateLog, QDir::toNativeSeparators(ProgramFolder::path() + QLatin1Char('/')) +
                                     QStringLiteral("UpdChk.exeサイズ:") + QString::number(blockSize));
    } catch (const FileError&) {
    }
}

ButtonUpdateSettings readButtonUpdateSettings() {
    ButtonUpdateSettings settings;
    // A mode that is not a number counts as 0 (manual): the screen must open.
    settings.mode = settings::readText(settings::param::masterUpdateMode).trimmed().toInt();
    settings.server = settings::readText(settings::data::clinicServer).trimmed();
    return settings;
}

ButtonUpdateOutcome runButtonMasterUpdate(ClinicStores* clinic, const ButtonUpdateServices& services) {
    // 1-2. Where the database server runs. An empty setting is the embedded
    // engine: no server process, and this computer is no client.
    const ButtonUpdateSettings where = readButtonUpdateSettings();
    // An empty server counts as neither here nor a client, so the embedded engine skips both the
    // Firebird check and the client warning.
    const bool serverHere = !where.server.isEmpty() && isThisComputer(where.server);
    const bool client = !where.server.isEmpty() && !serverHere;
    if (serverHere) {
        SystemFirebirdProbe systemProbe;
        // A probe given in services replaces the system one; the local systemProbe only lives for
        // this block, which is as long as the reference is used.
        const FirebirdProbe& probe = services.firebirdProbe ? *services.firebirdProbe : systemProbe;
        if (!firebirdServerRunning(probe))
            warn(QStringLiteral("Firebirdサーバーが起動していません"));
    }

    // 3. The network, before the updater goes looking for the new master.
    int mode = 0;
    if (!client) {
        // The mode is read again here, and only for a computer that is not a client; a client
        // keeps mode 0.
        mode = readButtonUpdateSettings().mode;
        if (mode == 2) {
            SystemNetworkConnectivity systemNetwork;
            const NetworkConnectivity& network = services.network ? *services.network : systemNetwork;
            // The three checks run in this order and each stops the update on failure, so
            // Update.log holds the successes only up to the first failing check.
            if (!connectionAttemptPossible(network)) {
                warn(QStringLiteral("ネットワークに接続されていません"));
                return ButtonUpdateOutcome::Stopped;
            }
            logUpdate(QStringLiteral("InternetAttemptConnect SUCCESS"));
            if (!systemHasNetwork(network)) {
                warn(QStringLiteral("インターネットに接続されていません"));
                return ButtonUpdateOutcome::Stopped;
            }
            logUpdate(QStringLiteral("GetSystemMetrics(SM_NETWORK) SUCCESS"));
            if (!connectedToNetwork(network)) {
                warn(QStringLiteral("ネットワークに接続されていません"));
                return ButtonUpdateOutcome::Stopped;
            }
            logUpdate(QStringLiteral("InternetGetConnectedState SUCCESS"));
        }
    }

    // 4. The updater and its libraries.
    int blockSize = 0;
    // readVersionMark fills blockSize as well; an empty version means the updater has no readable
    // version mark.
    const QString version = readVersionMark(updaterPath(), blockSize);
    if (!version.isEmpty()) {
        copyUpdaterLibraries();
    } else {
        InstallationRecord installation;
        // Without a clinic, without an installation row, or with MASTER other than 1, a
        // versionless updater is passed over and the update goes on.
        if (clinic && clinic->installation.find(installation) && installation.MASTER == 1) {
            warn(QStringLiteral("自動更新ができません\r再度セットアップを行ってください"));
            // A block smaller than smallestUpdaterVersionBlock (14), for example 0 for a missing
            // file, is logged as a damaged updater.
            if (blockSize < smallestUpdaterVersionBlock) {
                ProgramFolder::makeLogFolder();
                logDamagedUpdater(updateLogPath(), blockSize);
            }
            return ButtonUpdateOutcome::Stopped;
        }
    }

    // 5. The server's master is updated on the server.
    if (client)
        warn(QStringLiteral("これはクライアントです。サーバーのマスター更新も必ず実施してください"));

    // 6. Hand over to the updater.
    if (mode != 2)
        return ButtonUpdateOutcome::Stopped;
    // This point is reached only in mode 2, so a client, whose mode stays 0, never starts the
    // updater.
    ProgramFolder::makeLogFolder();
    const QString updater = updaterPath();
    bool started = false;
    // A missing updater leaves started false and leads to the "自動更新ができません" warning; a test can
    // replace the start through services.startUpdater.
    if (QFileInfo(updater).isFile())
        started =
            services.startUpdater ? services.startUpdater(updater) : ShellOpen::startProgram(updater, {});
    if (!started) {
        warn(QStringLiteral("自動更新ができません"));
        return ButtonUpdateOutcome::Stopped;
    }
    return ButtonUpdateOutcome::UpdaterStarted;
}

} // namespace tesmarin
