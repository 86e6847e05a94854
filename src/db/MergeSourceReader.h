#pragma once

#include "db/ClinicRecords.h"

#include <QString>

namespace tesmarin {

class SqlConnection;
class Connections;

// Read access to another workstation's copy of the clinic database (the
// merge source), a database file on this workstation. Same statement
// conventions as ClinicStores.
class MergeSourceReader {
public:
    // Opens the merge-source connection to the file (open).
    MergeSourceReader(Connections& dataModule, const QString& fileName);

    void open(const QString& fileName);
    void close();

    SqlConnection& connection();

    // As the clinic operation of the same name.
    bool findPatient(PatientRecord& record);

    // As the clinic operation of the same name.
    bool findPlan(StoredPlan& record);
    // Every plan of the copy, ordered by chart number and creation date.
    bool listPlans(StoredPlanList& list);

private:
    Connections& m_dataModule;
};

} // namespace tesmarin
