#include "db/RptAccess.h"

#include "db/DataModule.h"

namespace tesmarin {

TRptAccess::TRptAccess(TDataModule1& dataModule, const QString& path) : m_dataModule(dataModule) {
    IFOpenMDB(path);
}

TRptAccess::~TRptAccess() {
    IFCloseMDB();
}

void TRptAccess::IFOpenMDB(const QString& path) {
    m_dataModule.OpenMDB(path);
}

void TRptAccess::IFCloseMDB() {
    m_dataModule.CloseMDB();
}

SqlConnection& TRptAccess::connection() {
    return m_dataModule.report();
}

} // namespace tesmarin
