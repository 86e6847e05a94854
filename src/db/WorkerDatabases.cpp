#include "db/WorkerDatabases.h"

#include "db/ClinicStores.h"
#include "db/Connections.h"
#include "db/MasterStore.h"

namespace tesmarin {

WorkerDatabases::WorkerDatabases() : m_dataModule(std::make_unique<Connections>()) {}

WorkerDatabases::~WorkerDatabases() {
    // The access objects before the data module whose connections they use;
    // the data module's connections close and leave Qt's list with it.
    m_master.reset();
    m_clinic.reset();
    m_dataModule.reset();
}

ClinicStores& WorkerDatabases::clinic() {
    if (!m_clinic)
        m_clinic = std::make_unique<ClinicStores>(*m_dataModule);
    return *m_clinic;
}

MasterStore& WorkerDatabases::master() {
    if (!m_master)
        m_master = std::make_unique<MasterStore>(*m_dataModule);
    return *m_master;
}

} // namespace tesmarin
