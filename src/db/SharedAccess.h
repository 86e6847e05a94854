#pragma once

#include "db/SchemaUpgrade.h"

#include <QString>
#include <functional>
#include <memory>

namespace tesmarin {

class Connections;
class ClinicStores;
class MasterStore;

// The access objects that every database screen shares: clinic and master
// database. Created on the first database set-up and kept
// until release().
class SharedAccess {
public:
    explicit SharedAccess(Connections& dataModule);
    ~SharedAccess();
    SharedAccess(const SharedAccess&) = delete;
    SharedAccess& operator=(const SharedAccess&) = delete;

    // The database set-up that runs before every database screen:
    // 1. the access objects, each created (and its database opened) only when
    //    it does not exist yet; the clinic and master connections of existing
    //    ones are checked and opened again when they no longer answer (a
    //    server restart) or never opened;
    // 2. the master version written into PARAM/DBVERSION;
    // 3. the clinic schema upgrade and the phrase copy.
    // Raises DbError when the clinic or master database cannot be read.
    SchemaUpgradeReport setUp(const std::function<void()>& pauseAfterChange = {});

    // Frees the master and clinic access objects, in that order.
    void release();

    ClinicStores* clinic() const { return m_clinic.get(); }
    MasterStore* master() const { return m_master.get(); }

private:
    Connections& m_dataModule;
    std::unique_ptr<ClinicStores> m_clinic;
    std::unique_ptr<MasterStore> m_master;
};

} // namespace tesmarin
