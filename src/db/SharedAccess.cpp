#include "db/SharedAccess.h"

#include "core/AppSettings.h"
#include "core/Settings.h"
#include "db/ClinicStores.h"
#include "db/Connections.h"
#include "db/MasterStore.h"

namespace tesmarin {

SharedAccess::SharedAccess(Connections& dataModule) : m_dataModule(dataModule) {}

SharedAccess::~SharedAccess() {
    release();
}

SchemaUpgradeReport SharedAccess::setUp(const std::function<void()>& pauseAfterChange) {
    // Connections of the screens before: one that a server restart or a lost
    // network has broken since (or that never opened) is opened again now,
    // before the screen's work meets it.
    if (m_clinic)
        m_dataModule.reopenClinicIfBroken();
    else
        m_clinic = std::make_unique<ClinicStores>(m_dataModule);
    if (m_master)
        m_dataModule.reopenMasterIfBroken();
    else
        m_master = std::make_unique<MasterStore>(m_dataModule);

    settings::writeText(settings::param::masterVersion, m_master->masterVersion());

    return upgradeClinicSchema(*m_clinic, *m_master, pauseAfterChange);
}

void SharedAccess::release() {
    m_master.reset();
    m_clinic.reset();
}

} // namespace tesmarin
