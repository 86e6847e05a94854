#pragma once

#include <QString>

namespace tesmarin {

class ClinicStores;
class MasterStore;

// What the version screen shows, each line a caption followed by its value.
struct VersionScreenLines {
    QString system;        // "システムVer. " + the program's version
    QString master;        // "マスターVer. " + the master version
    QString updater;       // "マスタ更新Ver. " + the updater's version
    QString restore;       // "データ復元Ver. " + the restore program's version
    QString installFolder; // "インストール先：" + the installation folder
    // For programs installed by the package: program updates come with the
    // package. Empty for programs built from the sources.
    QString updateNote;
    // "マスター更新" is offered in the "ボタン更新" mode (PARAM/MASTER 2) on
    // an installation that has its installation row, never to programs
    // installed by the package (they are updated with the package).
    bool showMasterUpdate = false;
};

// The version of an executable for display (shortVersionText of its version mark);
// empty when the file or its mark is missing.
QString displayedVersion(const QString& executable);

// The folder the program is installed in: the prefix of an installation
// that keeps its programs in "bin" (PREFIX/bin/tesmarin gives PREFIX), else
// the folder of the programs themselves. Empty when there is none.
QString installationFolder(const QString& executableFolder);

// Reads the lines of the version screen. The master version and the
// installation row come from the databases (either may be nullptr); a
// database that cannot be read leaves its value empty: the screen always
// opens.
// What the version screen of a packaged installation says about updates.
QString packagedUpdateNote();

VersionScreenLines readVersionScreenLines(MasterStore* master, ClinicStores* clinic);

} // namespace tesmarin
