#include "db/FBDataAccess2.h"

#include "db/DataModule.h"
#include "db/FBDataAccessRows.h"

namespace tesmarin {

TFBDataAccess2::TFBDataAccess2(TDataModule1& dataModule, const QString& pstFileName)
    : m_dataModule(dataModule) {
    IFLoginDB(pstFileName);
}

void TFBDataAccess2::IFLoginDB(const QString& pstFileName) {
    m_dataModule.LoginDB3(pstFileName);
}

void TFBDataAccess2::IFCloseDB() {
    m_dataModule.CloseDB3();
}

SqlConnection& TFBDataAccess2::connection() {
    return m_dataModule.mergeSource();
}

bool TFBDataAccess2::IFGetPatient(TPatient& pclPatient) {
    return clinicrows::getPatient(connection(), pclPatient);
}

bool TFBDataAccess2::IFMakePList2(const QString& pstSort, const QString& /*pstMode*/,
                                  const QString& /*pstText*/, TPatientList& plsList) {
    return clinicrows::appendPatients(connection(), clinicrows::patientSelect(QString(), pstSort), {},
                                      plsList);
}

bool TFBDataAccess2::IFGetTesmarin(TTESMARIN& pclTesmarin) {
    return clinicrows::getTesmarin(connection(), pclTesmarin);
}

bool TFBDataAccess2::IFMakeTesmarinList(TTESMARINList& plsList) {
    return clinicrows::appendPlans(
        connection(), QStringLiteral("SELECT * FROM \"TESMARIN\" Order by PATIENT_NO,KDATE"), {}, plsList);
}

} // namespace tesmarin
