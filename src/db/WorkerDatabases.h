#pragma once

#include <memory>

namespace tesmarin {

class Connections;
class ClinicStores;
class MasterStore;

// The database connections of work that runs on a thread of its own.
//
// A Qt database connection belongs to the thread that opened it, so work
// running beside the window (LongWorkRunner) cannot use the window's
// connections. It creates one of these on its own thread instead: a data
// module of its own whose connections are opened from the same settings as
// the window's (Data/Server, Data/DataBaseName...) under connection names of
// their own, and access objects over them. Each access object is created,
// and its database opened, when first asked for. Opening errors are kept as
// the window's connections keep them: the first statement raises the same
// DbError the window's connection would.
//
// Create, use and destroy it on the one thread that runs the work: when it
// goes (the work ended, failed or was cancelled) every connection it opened
// is closed and removed from Qt's list of connections.
class WorkerDatabases {
public:
    WorkerDatabases();
    ~WorkerDatabases();
    WorkerDatabases(const WorkerDatabases&) = delete;
    WorkerDatabases& operator=(const WorkerDatabases&) = delete;

    ClinicStores& clinic();
    MasterStore& master();
    Connections& dataModule() { return *m_dataModule; }

private:
    std::unique_ptr<Connections> m_dataModule;
    std::unique_ptr<ClinicStores> m_clinic;
    std::unique_ptr<MasterStore> m_master;
};

} // namespace tesmarin
