#include "platform/FirebirdCheck.h"

#include "platform/Processes.h"

#include <QFileInfo>

namespace tesmarin {

FirebirdProbe::~FirebirdProbe() = default;

QStringList SystemFirebirdProbe::processNames() const {
    QStringList names;
    listProcesses(names);
    return names;
}

bool SystemFirebirdProbe::fileExists(const QString& path) const {
    return QFileInfo::exists(path);
}

// The installations that the start-up check knows, newest first within each
// list so that a machine with an old and a new installation reports the new
// one. docs/platform.md carries the same tables; change both together.
//
// Embedded engine (no server configured): the Firebird 3 engine plugin,
// which the 3.0 client library loads to open database files directly.
//   1. Debian firebird3.0-server-core
//   2. upstream installation under /opt/firebird
const QList<FirebirdInstallation>& firebirdEngineInstallations() {
    static const QList<FirebirdInstallation> table = {
        {{QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0/plugins/libEngine12.so")},
         QStringLiteral("3.0")},
        {{QStringLiteral("/opt/firebird/plugins/libEngine12.so")}, QStringLiteral("3.0")},
    };
    return table;
}

// Server installations:
//   1. Debian firebird3.0-server: the server program and the 3.0 engine folder.
//   2-5. Upstream installation under /opt/firebird (3.0 and later have the
//      server program bin/firebird). Its security database is named after
//      the major version, which gives the version; without one of the known
//      names it counts as 3.0.
//   6-8. Debian firebird2.5 packages: SuperServer fbserver, Classic
//      fb_inet_server, or the 2.5 library folder.
//   9-10. Upstream 1.5 under /opt/firebird: server program fbserver or
//      fb_inet_server beside the 1.5 security database security.fdb
//      (2.x renamed it security2.fdb).
//   11-12. Upstream 2.x under /opt/firebird: fbserver or fb_inet_server
//      otherwise. 2.0, 2.1 and 2.5 share the layout and report "2.5"; no
//      decision of the check depends on the minor version.
const QList<FirebirdInstallation>& firebirdServerInstallations() {
    static const QList<FirebirdInstallation> table = {
        {{QStringLiteral("/usr/sbin/firebird"), QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0")},
         QStringLiteral("3.0")},
        {{QStringLiteral("/opt/firebird/bin/firebird"), QStringLiteral("/opt/firebird/security5.fdb")},
         QStringLiteral("5.0")},
        {{QStringLiteral("/opt/firebird/bin/firebird"), QStringLiteral("/opt/firebird/security4.fdb")},
         QStringLiteral("4.0")},
        {{QStringLiteral("/opt/firebird/bin/firebird"), QStringLiteral("/opt/firebird/security3.fdb")},
         QStringLiteral("3.0")},
        {{QStringLiteral("/opt/firebird/bin/firebird")}, QStringLiteral("3.0")},
        {{QStringLiteral("/usr/sbin/fbserver")}, QStringLiteral("2.5")},
        {{QStringLiteral("/usr/sbin/fb_inet_server")}, QStringLiteral("2.5")},
        {{QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/2.5")}, QStringLiteral("2.5")},
        {{QStringLiteral("/opt/firebird/bin/fbserver"), QStringLiteral("/opt/firebird/security.fdb")},
         QStringLiteral("1.5")},
        {{QStringLiteral("/opt/firebird/bin/fb_inet_server"), QStringLiteral("/opt/firebird/security.fdb")},
         QStringLiteral("1.5")},
        {{QStringLiteral("/opt/firebird/bin/fbserver")}, QStringLiteral("2.5")},
        {{QStringLiteral("/opt/firebird/bin/fb_inet_server")}, QStringLiteral("2.5")},
    };
    return table;
}

const QStringList& firebirdServerProcessNames() {
    // firebird: 3.0 and later; fbserver: SuperServer up to 2.5;
    // fb_inet_server: Classic up to 2.5; fbguard: the guardian that keeps
    // a server running.
    static const QStringList names = {QStringLiteral("firebird"), QStringLiteral("fbserver"),
                                      QStringLiteral("fb_inet_server"), QStringLiteral("fbguard")};
    return names;
}

QString findFirebirdVersion(const FirebirdProbe& probe, const QList<FirebirdInstallation>& installations) {
    for (const FirebirdInstallation& installation : installations) {
        bool present = !installation.requiredPaths.isEmpty();
        for (const QString& path : installation.requiredPaths) {
            if (!probe.fileExists(path)) {
                present = false;
                break;
            }
        }
        if (present)
            return installation.version;
    }
    return {};
}

QString firebirdVersion(const FirebirdProbe& probe) {
    return findFirebirdVersion(probe, firebirdServerInstallations());
}

FirebirdCheckResult checkFirebird(const FirebirdProbe& probe, bool embedded) {
    FirebirdCheckResult result;
    if (embedded) {
        result.version = findFirebirdVersion(probe, firebirdEngineInstallations());
        result.ok = !result.version.isEmpty();
        return result;
    }
    result.version = firebirdVersion(probe);
    result.ok = result.version != QLatin1String("1.5") && firebirdServerRunning(probe);
    return result;
}

bool firebirdServerRunning(const FirebirdProbe& probe) {
    const QStringList& serverNames = firebirdServerProcessNames();
    for (const QString& name : probe.processNames()) {
        if (serverNames.contains(name.trimmed()))
            return true;
    }
    return false;
}

FirebirdProblem firebirdProblem(const FirebirdCheckResult& result) {
    if (result.ok)
        return FirebirdProblem::None;
    const QString version = result.version.trimmed();
    if (version.isEmpty())
        return FirebirdProblem::NotInstalled;
    if (version == QLatin1String("1.5"))
        return FirebirdProblem::OldVersion;
    return FirebirdProblem::NotRunning;
}

} // namespace tesmarin
