#pragma once

#include "db/ClinicRecords.h"
#include "db/Records.h"
#include "db/SqlConnection.h"

#include <QString>
#include <QStringList>

namespace tesmarin {

class TDataModule1;

// Access to the clinic database (TESMARIN.FDB). Every operation runs one
// statement with named parameters (sData1... for keys and filters, Act1...
// for inserted values): queries raise DbError, changes are committed at once
// and give false after a rollback. Get operations fill the record they are
// given and return whether a row was found; list operations append to the
// caller's list and return whether any row was read.
class TFBDataAccess {
public:
    // Opens the clinic connection (IFLoginDB).
    explicit TFBDataAccess(TDataModule1& dataModule);

    void IFLoginDB();
    void IFCloseDB();

    SqlConnection& connection();

    // Catalogue.
    bool IFMakeTabelList(QStringList& tables);
    bool IFMakeFieldList(const QString& table, QStringList& fields);

    // Schema steps of the upgrade.
    bool IFCreateTeikei2024();
    bool IFAlterUser();
    bool IFAlterUser2();
    bool IFAlterPatient();
    bool IFAlterPatient2();
    bool IFAlterTeikei2024();
    bool IFAlterTesmarin();
    bool IFAlterTesmarin2();
    bool IFAlterTesmarin3();
    bool IFAlterTesmarin4();
    bool IFAlterTesmarin5();
    bool IFAlterTesmarin6(int number);
    bool IFAlterTesmarin7(int number);
    bool IFAlterTesmarin8();

    // Patients. Sort kind "1" orders by chart number, "2" by kana name, any
    // other kind leaves the database's order. Match mode "1" finds chart
    // numbers that start with the text, "2" those that contain it.
    bool IFGetPatient(TPatient& pclPatient);
    bool IFMakePList(const QString& pstSort, TPatientList& plsList);
    bool IFMakePList2(const QString& pstSort, const QString& pstMode, const QString& pstText,
                      TPatientList& plsList);
    bool IFMakePList3(const QString& pstSort, const QString& pstText, TPatientList& plsList);
    bool IFMakePList4(const QString& pstSort, const QString& pstText, TPatientList& plsList);
    bool IFInsPatient(const TPatient& pclPatient);
    // Marks the patient as having a registered plan.
    bool IFUpdPatient(const QString& pstPatient_No);
    // Stores the patient's main disease.
    bool IFUpdPatient2(const QString& pstPatient_No, int pinSyubyo);
    // Changes the patient's chart number.
    bool IFUpdPatient3(const QString& pstOldPatient_No, const QString& pstNewPatient_No);
    bool IFDelPatient(const TPatient& pclPatient);
    bool IFDelPatient2();

    // Doctor list.
    bool IFGetDoctor(TDoctor& pclDoctor);
    bool IFChkDoctor(const QString& pstName);
    bool IFMakeDList(TDoctorList& plsList);
    bool IFInsDoctor(const TDoctor& pclDoctor);
    bool IFDelDoctor(int pinCd);
    // Highest doctor code, 0 when there is none.
    int IFGetMaxDoctor();

    // Installation row.
    bool IFGetUser(TUser& pclUser);
    bool IFInsUser(const TUser& pclUser);
    bool IFDelUser();

    // Plans. Order kind 1 sorts by chart number and date, 2 by chart number
    // and newest date first; other kinds leave the database's order.
    bool IFGetTesmarin(TTESMARIN& pclTesmarin);
    bool IFChkTesmarin(const QString& pstPatient_No);
    bool IFMakeTesmarinList(const QString& pstPatient_No, int pinKbn, TTESMARINList& plsList);
    bool IFMakeTesmarinList2(int pinKbn, QStringList& plsList);
    bool IFMakeTesmarinList3(TTESMARINList& plsList);
    bool IFInsTesmarin(const TTESMARIN& pclTesmarin);
    // Moves every plan of a patient to a new chart number.
    bool IFUpdTesmarin(const QString& pstOldPatient_No, const QString& pstNewPatient_No);
    bool IFDelTesmarin(const TTESMARIN& pclTesmarin);
    // Highest save serial (CNT) of the patient, 0 when the patient has no plan.
    int IFGetMaxTesmarin(const QString& pstPatient_No);
    // KDATE and COUNT of the patient's working copy, else of the newest plan.
    // False, with the count 0 and the date untouched, when there is no plan.
    bool IFGetMaxTesmarin2(const QString& pstPatient_No, QString& pstKDate, int& pinCount);
    // Replaces the plan with the same chart number and creation date by this
    // one: the delete and the insert run as one unit, so a failed insert
    // leaves the previous row in place. False when nothing was changed.
    bool IFSaveTesmarin(const TTESMARIN& pclTesmarin);

    // Template phrases of the 2022 form. A new phrase of a category takes
    // IFGetMaxTeikei + 1, so an empty category starts at 1001.
    bool IFGetTeikei(TTeikei& pclTeikei);
    bool IFMakeTKList(TTeikeiList& plsList);
    bool IFInsTeikei(const TTeikei& pclTeikei);
    bool IFDelTeikei(const QString& pstKbn, int pinCd);
    int IFGetMaxTeikei(const QString& pstTK_Kbn);

    // Template phrases of the 2024/2026 forms. A new phrase of a (kind,
    // subject) pair takes IFGetMaxTeikei2024 + 1, starting at 1.
    int IFGetTeikei2024Cnt();
    bool IFGetTeikei2024(TTeikei2024& pclTeikei);
    bool IFMakeTKList2024(int pinKbn, TTeikei2024List& plsList);
    bool IFInsTeikei2024(const TTeikei2024& record);
    bool IFDelTeikei2024(int pinKbn, int pinKbn2, int pinCd);
    int IFGetMaxTeikei2024(int pinKbn, int pinKbn2);

    // Receipt summaries: one header per month and payer kind, one row per
    // target receipt. An empty month lists every month.
    bool IFGetReceHeader(TReceHeader& pclReceHeader);
    bool IFMakeRHList(const QString& pstSryNgt, TReceHeaderList& plsList);
    bool IFInsReceHeader(const TReceHeader& pclReceHeader);
    bool IFDelReceHeader(const TReceHeader& pclReceHeader);
    bool IFDelReceHeader2();
    bool IFGetKnjInf(TKnjInf& pclKnjInf);
    bool IFMakeKJList(const QString& pstSryNgt, TKnjInfList& plsList);
    bool IFMakeKJList2(const QString& pstPatient_No, TKnjInfList& plsList);
    bool IFInsKnjInf(const TKnjInf& pclKnjInf);
    bool IFDelKnjInf(const TKnjInf& pclKnjInf);
    bool IFDelKnjInf2();
    // The target receipts of the months pstFirst to pstLast ("yyyymm") with
    // the columns the simulation's figures come from (SRYNGT, SNSKBN,
    // RECESBT, PATIENT_NO, BKBN, KOHI, FTN, TEN1 to TEN7), in no particular
    // order; SortKbn and Sagaku as IFMakeKJList, the other fields left empty.
    // For the summary over months: one statement instead of one per month.
    bool IFMakeKJListOfMonths(const QString& pstFirst, const QString& pstLast, TKnjInfList& plsList);

private:
    // The statement conventions on the clinic connection, with empty texts
    // passed as empty texts rather than NULL.
    QSqlQuery select(const QString& sql, const SqlParams& params = {});
    bool change(const QString& sql, const SqlParams& params = {});

    TDataModule1& m_dataModule;
};

// The column that IFAlterTesmarin6 adds for a number 1-30 ("CB8" for 1);
// empty outside that range.
QString tesmarin6Column(int number);

} // namespace tesmarin
