#include "db/WorkerDatabases.h"

#include "core/AppSettings.h"
#include "core/Settings.h"
#include "db/DataModule.h"
#include "db/FBDataAccess.h"
#include "db/MSTDataAccess.h"
#include "db/RptAccess.h"
#include "db/SharedAccess.h"

namespace tesmarin {

WorkerDatabases::WorkerDatabases() : m_dataModule(std::make_unique<TDataModule1>()) {}

WorkerDatabases::~WorkerDatabases() {
    // The access objects before the data module whose connections they use;
    // the data module's connections close and leave Qt's list with it.
    m_report.reset();
    m_master.reset();
    m_clinic.reset();
    m_dataModule.reset();
}

TFBDataAccess& WorkerDatabases::clinic() {
    if (!m_clinic)
        m_clinic = std::make_unique<TFBDataAccess>(*m_dataModule);
    return *m_clinic;
}

TMSTDataAccess& WorkerDatabases::master() {
    if (!m_master)
        m_master = std::make_unique<TMSTDataAccess>(*m_dataModule);
    return *m_master;
}

TRptAccess& WorkerDatabases::report() {
    if (!m_report) {
        QString path = settings::readText(settings::param::DATAREP).trimmed();
        if (path.isEmpty())
            path = defaultReportDatabasePath();
        m_report = std::make_unique<TRptAccess>(*m_dataModule, path);
    }
    return *m_report;
}

} // namespace tesmarin
