#pragma once

#include "db/ClinicRecords.h"

#include <QString>

namespace tesmarin {

class SqlConnection;
class TDataModule1;

// Read access to another workstation's copy of the clinic database (the
// merge source), a database file on this workstation. Same statement
// conventions as TFBDataAccess.
class TFBDataAccess2 {
public:
    // Opens the merge-source connection to the file (IFLoginDB).
    TFBDataAccess2(TDataModule1& dataModule, const QString& pstFileName);

    void IFLoginDB(const QString& pstFileName);
    void IFCloseDB();

    SqlConnection& connection();

    // As the clinic operation of the same name.
    bool IFGetPatient(TPatient& pclPatient);
    // Every patient of the copy in the order of the sort kind ("1" chart
    // number, "2" kana name); the match mode and the text are not used.
    bool IFMakePList2(const QString& pstSort, const QString& pstMode, const QString& pstText,
                      TPatientList& plsList);

    // As the clinic operation of the same name.
    bool IFGetTesmarin(TTESMARIN& pclTesmarin);
    // Every plan of the copy, ordered by chart number and creation date.
    bool IFMakeTesmarinList(TTESMARINList& plsList);

private:
    TDataModule1& m_dataModule;
};

} // namespace tesmarin
