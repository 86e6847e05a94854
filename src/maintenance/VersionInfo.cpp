/*
 * Builds the text of the version screen: each program's version comes from the version mark read
 * out of its executable, the master version and the installation row come from the databases, and
 * the update settings decide whether master update is offered. Exceptions thrown while reading
 * either database are caught, so the lines are still returned.
 */
#include "maintenance/VersionInfo.h"

#include "core/FileVersion.h"
#include "core/ProgramFolder.h"
#include "db/ClinicStores.h"
#include "db/MasterStore.h"
#include "maintenance/RestoreHandOver.h"
#include "master/MasterUpdate.h"

#include <QDir>
#include <QFileInfo>
#include <exception>

namespace tesmarin {

QString displayedVersion(const QString& executable) {
    int blockSize = 0;
    return shortVersionText(readVersionMark(executable, blockSize));
}

// Relative folders resolve against the current directory. For example, "/opt/tesmarin/bin" gives
// "/opt/tesmarin", while "/home/u/tesmarin" is returned unchanged; both come back with native
// separators.
QString installationFolder(const QString& executableFolder) {
    if (executableFolder.trimmed().isEmpty())
        return QString();
    const QFileInfo folder(QDir::cleanPath(QDir(executableFolder).absolutePath()));
    const QString prefix = folder.fileName() == QLatin1String("bin") ? folder.path() : folder.filePath();
    return QDir::toNativeSeparators(prefix);
}

QString packagedUpdateNote() {
    return QStringLiteral("プログラムの更新はパッケージで提供されます。新しい版のパッケージを apt "
                          "でインストールしてください。");
}

VersionScreenLines readVersionScreenLines(MasterStore* master, ClinicStores* clinic) {
    VersionScreenLines lines;
    lines.system =
        QStringLiteral("システムVer. ") +
        displayedVersion(QDir(ProgramFolder::executableFolder()).filePath(QStringLiteral("tesmarin")));
    QString masterVersion;
    if (master) {
        try {
            masterVersion = master->masterVersion();
        } catch (const std::exception&) {
            // The version stays empty; the screen still opens.
        }
    }
    lines.master = QStringLiteral("マスターVer. ") + masterVersion;
    lines.updater = QStringLiteral("マスタ更新Ver. ") + displayedVersion(updaterPath());
    lines.restore = QStringLiteral("データ復元Ver. ") + displayedVersion(restoreProgramPath());
    lines.installFolder =
        QStringLiteral("インストール先：") + installationFolder(ProgramFolder::executableFolder());

    // Master update is offered only when the mode is 2, the installation row is found and the
    // program is not a packaged installation; a clinic store that throws counts as not installed.
    const int mode = readButtonUpdateSettings().mode;
    bool installed = false;
    if (clinic) {
        try {
            InstallationRecord installation;
            installed = clinic->installation.find(installation);
        } catch (const std::exception&) {
        }
    }
    const bool packaged = ProgramFolder::isPackagedInstallation();
    if (packaged)
        lines.updateNote = packagedUpdateNote();
    lines.showMasterUpdate = mode == 2 && installed && !packaged;
    return lines;
}

} // namespace tesmarin
