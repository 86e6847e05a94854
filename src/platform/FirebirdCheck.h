#pragma once

#include <QString>
#include <QStringList>

namespace tesmarin {

// What the start-up check needs to know about the machine. The production
// probe looks at the running processes and the file system; tests put in a
// probe that describes a machine of their own.
class FirebirdProbe {
public:
    virtual ~FirebirdProbe();
    // Executable names of the running processes.
    virtual QStringList processNames() const = 0;
    // True when a file or folder exists at path.
    virtual bool fileExists(const QString& path) const = 0;
};

// The probe over this machine: listProcesses and the real file system.
class SystemFirebirdProbe final : public FirebirdProbe {
public:
    QStringList processNames() const override;
    bool fileExists(const QString& path) const override;
};

// One known Firebird installation: it is present when every path in
// requiredPaths exists.
struct FirebirdInstallation {
    QStringList requiredPaths;
    QString version;
};

// The installations probed, in the order tried; the first present one wins.
// The order and its reasons are written down with the table.
const QList<FirebirdInstallation>& firebirdEngineInstallations();
const QList<FirebirdInstallation>& firebirdServerInstallations();

// Version of the first present installation of the list, empty when none is.
QString findFirebirdVersion(const FirebirdProbe& probe, const QList<FirebirdInstallation>& installations);

// Version of the installed Firebird server ("3.0", "2.5", "1.5", ...), empty
// when no server is installed.
QString firebirdVersion(const FirebirdProbe& probe);

// The process names that count as a running Firebird server (exact match
// after trimming).
const QStringList& firebirdServerProcessNames();

// True when a process of one of those names runs.
bool firebirdServerRunning(const FirebirdProbe& probe);

struct FirebirdCheckResult {
    bool ok = false;
    QString version;
};

// The start-up check of the database engine.
// embedded (no server configured): ok when the embedded engine is installed;
// version is then its version, empty when it is missing.
// Server configured: ok when a Firebird server process runs and the installed
// server is not version 1.5; version is the installed server's version, empty
// when none is installed.
FirebirdCheckResult checkFirebird(const FirebirdProbe& probe, bool embedded);

// What the main menu has to tell the user about a check result.
enum class FirebirdProblem {
    None,         // ok: start normally
    OldVersion,   // version 1.5 is installed
    NotRunning,   // installed, but no server process runs
    NotInstalled, // nothing usable is installed
};
FirebirdProblem firebirdProblem(const FirebirdCheckResult& result);

} // namespace tesmarin
