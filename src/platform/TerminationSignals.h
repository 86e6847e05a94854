#pragma once

class QCoreApplication;

namespace tesmarin {

// Ends the event loop when the process gets SIGTERM, SIGINT or SIGHUP (a
// shutdown or logout of the desktop), so the program closes its databases and
// exits normally. The database client library installs its own handlers when
// it is loaded and would otherwise shut its engine down under the running
// program; call this after the connections have been created so these
// handlers take over.
void quitOnTerminationSignals(QCoreApplication& application);

} // namespace tesmarin
