#include "db/SharedAccess.h"

#include "core/AppSettings.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "db/DataModule.h"
#include "db/FBDataAccess.h"
#include "db/MSTDataAccess.h"
#include "db/RptAccess.h"

#include <QDir>

namespace tesmarin {

QString defaultReportDatabasePath() {
    return QDir::toNativeSeparators(ProgramFolder::filePath(QStringLiteral("TRD/Data.Rep")));
}

SharedAccess::SharedAccess(TDataModule1& dataModule) : m_dataModule(dataModule) {}

SharedAccess::~SharedAccess() {
    release();
}

SchemaUpgradeReport SharedAccess::setUp(const std::function<void()>& pauseAfterChange) {
    QString reportPath = settings::readText(settings::param::DATAREP);
    if (reportPath.trimmed().isEmpty()) {
        reportPath = defaultReportDatabasePath();
        settings::writeText(settings::param::DATAREP, reportPath);
    }

    if (!m_clinic)
        m_clinic = std::make_unique<TFBDataAccess>(m_dataModule);
    if (!m_master)
        m_master = std::make_unique<TMSTDataAccess>(m_dataModule);
    if (!m_report)
        m_report = std::make_unique<TRptAccess>(m_dataModule, reportPath.trimmed());

    settings::writeText(settings::param::DBVERSION, m_master->IFGetMstVersion());

    return upgradeClinicSchema(*m_clinic, *m_master, pauseAfterChange);
}

void SharedAccess::release() {
    m_master.reset();
    m_clinic.reset();
    m_report.reset();
}

} // namespace tesmarin
