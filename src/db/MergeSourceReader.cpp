/*
 * Reads patients and plans from a merge-source database file through the Connections object, which
 * owns the connection. Each read runs the same clinicrows helpers the clinic stores use, against
 * the merge-source connection. The constructor opens the file, so reads may follow at once.
 */
#include "db/MergeSourceReader.h"

#include "db/ClinicStoreRows.h"
#include "db/Connections.h"

namespace tesmarin {

MergeSourceReader::MergeSourceReader(Connections& dataModule, const QString& fileName)
    : m_dataModule(dataModule) {
    open(fileName);
}

void MergeSourceReader::open(const QString& fileName) {
    m_dataModule.openMergeSource(fileName);
}

void MergeSourceReader::close() {
    m_dataModule.closeMergeSource();
}

SqlConnection& MergeSourceReader::connection() {
    return m_dataModule.mergeSource();
}

bool MergeSourceReader::findPatient(PatientRecord& record) {
    return clinicrows::getPatient(connection(), record);
}

bool MergeSourceReader::findPlan(StoredPlan& record) {
    return clinicrows::getTesmarin(connection(), record);
}

bool MergeSourceReader::listPlans(StoredPlanList& list) {
    // The statement has no placeholders, so the parameter set is empty. Rows are appended, so
    // whatever list held before stays in front.
    return clinicrows::appendPlans(
        connection(), QStringLiteral("SELECT * FROM \"TESMARIN\" Order by PATIENT_NO,KDATE"), {}, list);
}

} // namespace tesmarin
