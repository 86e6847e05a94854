#pragma once

#include <QString>
#include <QStringList>

namespace tesmarin {

// The program folder: where user.ini, Log/, BKData/, master.log and the
// default databases and PDF output live. Chosen once at start-up, in this
// order: the --home DIR option, the TESMARIN_HOME environment variable, the
// folder of the running executable.
class ProgramFolder {
public:
    // Picks the folder from the command-line arguments (argv without the
    // program name is fine too), the environment and the executable's folder.
    static QString resolve(const QStringList& arguments, const QString& executableFolder);

    // The folder, absolute, without a trailing separator.
    static QString path();
    static void setPath(const QString& folder);

    // A path inside the program folder ("user.ini", "Log/SYSTEM.log").
    static QString filePath(const QString& relative);

    static QString settingsFile() { return filePath(QStringLiteral("user.ini")); }
    static QString logFolder() { return filePath(QStringLiteral("Log")); }

    // Creates a folder (with its parents) that holds private files (logs,
    // back-ups): the folder itself is made readable by its owner only (0700)
    // when it is created here; a folder that exists is left as it is. True
    // when the folder exists afterwards.
    static bool makePrivateFolder(const QString& folder);
    // The Log folder, created private when it is missing.
    static bool makeLogFolder() { return makePrivateFolder(logFolder()); }

    // The folder of the running executable (companion programs live there).
    static QString executableFolder();
    static void setExecutableFolder(const QString& folder);
};

} // namespace tesmarin
