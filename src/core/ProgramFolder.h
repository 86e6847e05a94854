#pragma once

#include <QFileDevice>
#include <QString>
#include <QStringList>

namespace tesmarin {

// The program folder: where user.ini, Log/, BKData/, master.log and the
// default databases and PDF output live. Chosen once at start-up, in this
// order: the --home DIR option, the TESMARIN_HOME environment variable, then
// /var/lib/tesmarin for programs installed by the package, the folder of the
// running executable otherwise.
//
// A program folder whose group may write and whose set-group-ID bit is set
// (the package's /var/lib/tesmarin: root:tesmarin 2770) is shared by the
// members of its group: what the programs create there is readable and
// writable by the group, so every member opens the same databases, settings
// and back-ups.
class ProgramFolder {
public:
    // The default program folder of a packaged installation.
    static QString packagedDefaultFolder() { return QStringLiteral("/var/lib/tesmarin"); }
    // The data folder of programs installed in PREFIX/bin: PREFIX/share/tesmarin.
    static QString installedDataFolder(const QString& executableFolder);
    // True when the programs in the folder were installed by the package:
    // its data folder holds the package's mark (share/tesmarin/packaged).
    static bool isPackagedInstallation(const QString& executableFolder);
    static bool isPackagedInstallation() { return isPackagedInstallation(executableFolder()); }

    // Picks the folder from the command-line arguments (argv without the
    // program name is fine too), the environment and the executable's folder.
    static QString resolve(const QStringList& arguments, const QString& executableFolder);

    // The folder, absolute, without a trailing separator.
    static QString path();
    // Sets the folder. When it is shared with its group (see above) the
    // process's file-creation mask is widened to the group (umask 007), so
    // files that the programs and the embedded engine create there are the
    // group's too.
    static void setPath(const QString& folder);

    // True when the folder is shared with its group: group-writable with the
    // set-group-ID bit.
    static bool isSharedWithGroup(const QString& folder);
    // The mode of files that hold private data (settings, back-ups): the
    // owner's only, or the owner's and the group's in a shared program folder.
    static QFileDevice::Permissions privateFilePermissions();

    // A path inside the program folder ("user.ini", "Log/SYSTEM.log").
    static QString filePath(const QString& relative);

    static QString settingsFile() { return filePath(QStringLiteral("user.ini")); }
    static QString logFolder() { return filePath(QStringLiteral("Log")); }

    // Creates a folder (with its parents) that holds private files (logs,
    // back-ups): the folder itself is made readable by its owner only (0700),
    // by the owner and the group in a shared program folder (2770), when it
    // is created here; a folder that exists is left as it is. True
    // when the folder exists afterwards.
    static bool makePrivateFolder(const QString& folder);
    // The Log folder, created private when it is missing.
    static bool makeLogFolder() { return makePrivateFolder(logFolder()); }

    // The folder of the running executable (companion programs live there).
    static QString executableFolder();
    static void setExecutableFolder(const QString& folder);
};

} // namespace tesmarin
