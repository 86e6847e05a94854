#pragma once

#include <QString>
#include <csignal>

namespace tesmarin {

// Makes this process's embedded Firebird engine open database files in the
// engine's shared mode (SuperClassic), so that the program, tesmarin-admin
// and tesmarin-restore can have one database file open at the same time.
//
// Firebird reads its configuration once, from firebird.conf in its root
// folder (the FIREBIRD environment variable). This prepares a root folder of
// our own for the user (under XDG_RUNTIME_DIR, otherwise /tmp/tesmarin-UID,
// owner-only): links to every part of the system's Firebird root folder, and
// a firebird.conf that sets "ServerMode = SuperClassic" and then includes the
// system's firebird.conf, so every other setting (client settings for
// reaching a server among them) stays the system's. The system's
// configuration is never changed.
//
// The lock folder is left at the engine's default (FIREBIRD_LOCK as the
// environment has it, otherwise the machine's Firebird lock folder): every
// shared-mode engine on the computer that opens the same file must use the
// same lock folder, or they would not see each other's locks.
// The one exception: programs installed by the package, with FIREBIRD_LOCK
// unset, all use the package's group folder /run/tesmarin, so that every
// member of the group tesmarin can open the shared /var/lib/tesmarin.
//
// Must run before the first call into the Firebird client library; the
// program entries call it first thing, and SqlConnection and
// createFirebirdDatabase call it again (it runs once per process). Returns
// an empty text when the shared mode is set up, otherwise the reason; the
// engine then keeps its default mode, in which one process holds a file.
QString useSharedEmbeddedEngine();

// The root folder prepared by useSharedEmbeddedEngine; empty before it ran
// or when it failed.
QString sharedEmbeddedEngineRoot();

// Closes every attachment of this process's embedded engine and stops its
// threads (the engine's own orderly shutdown), waiting at most a few
// seconds. The program calls it at its end, before its connections go: left
// to the connections' own detaching, the engine in its shared mode can keep
// a process that ends from a plan editor spinning in its lock table for
// ever. Connections closed afterwards find nothing left to detach.
void shutDownEmbeddedEngine();

// Lets go of every database file this process holds: closes every database
// connection of the process (Qt's registry of connections) and shuts the
// embedded engine down, then marks what is still open close-on-exec. Called
// before the program hands the clinic database to another process that must
// find the file free (the restore program); the program ends afterwards.
void releaseDatabaseFiles();

// Keeps SIGTERM, SIGINT and SIGHUP blocked in the calling thread for its
// lifetime. The embedded engine starts its own threads when it attaches a
// database; they inherit the caller's signal mask. A termination signal
// delivered to one of them interrupts its waits and leaves the engine unable
// to detach (the process then hangs at exit), so the attaching code holds
// this guard and the signals go to the program's own threads.
class EngineThreadSignalGuard {
public:
    EngineThreadSignalGuard();
    ~EngineThreadSignalGuard();
    EngineThreadSignalGuard(const EngineThreadSignalGuard&) = delete;
    EngineThreadSignalGuard& operator=(const EngineThreadSignalGuard&) = delete;

private:
    sigset_t m_previous;
};

} // namespace tesmarin
