#pragma once

class QCoreApplication;

namespace tesmarin {

// Ends every event loop when the process gets SIGTERM, SIGINT or SIGHUP (a
// shutdown or logout of the desktop), whichever window or modal dialog is
// open, so the program closes its databases and exits normally. The database client library installs its own
// handlers when it is loaded and would otherwise shut its engine down under the running program; call this
// after the connections have been created so these handlers take over.
void quitOnTerminationSignals(QCoreApplication& application);

// Puts the handlers of quitOnTerminationSignals back after a library replaced
// them (the embedded database engine does when it attaches its first
// database). Does nothing before quitOnTerminationSignals ran.
void reinstallTerminationHandlers();

} // namespace tesmarin
