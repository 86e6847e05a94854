#pragma once

// Rows the tests and the benchmarks write, read and delete beside the
// program's stores: the program never inserts a plan or a receipt row one by
// one, never empties a table and never reads a master row back by key, but a
// test prepares and inspects its databases that way. Each function runs one
// statement on the store's own connection, with the stores' conventions:
// queries raise DbError, changes are units of their own and give false after
// a rollback, texts are bound as empty texts rather than NULL.

#include "db/ClinicRecords.h"
#include "db/MasterRecords.h"
#include "db/Records.h"

#include <QString>
#include <QStringList>

namespace tesmarin {
class DoctorStore;
class InstallationStore;
class MasterStore;
class MergeSourceReader;
class PatientStore;
class PhraseStore;
class PlanStore;
class ReceiptSummaryStore;
} // namespace tesmarin

namespace tesmarin::test {

// PATIENT. Sort kind "1" orders by chart number, "2" by kana name, any other
// kind leaves the database's order; match mode "1" finds chart numbers that
// start with the text, "2" those that contain it. Lists append and return
// whether any row was read.
bool listAllPatients(PatientStore& store, const QString& sortKind, PatientRecords& list);
bool listPatientsByChartNumber(PatientStore& store, const QString& sortKind, const QString& matchMode,
                               const QString& text, PatientRecords& list);
bool listPatientsByName(PatientStore& store, const QString& sortKind, const QString& text,
                        PatientRecords& list);
bool listPatientsByKanaName(PatientStore& store, const QString& sortKind, const QString& text,
                            PatientRecords& list);
// Sets LKBN to 1 (a registered plan), stamping RDATE/RTIME.
bool markPlanRegistered(PatientStore& store, const QString& patientNo);
// Sets SYUBYO, stamping RDATE/RTIME.
bool setMainDisease(PatientStore& store, const QString& patientNo, int mainDisease);
// Moves the patient row alone to a new chart number, stamping RDATE/RTIME.
bool changePatientChartNumber(PatientStore& store, const QString& oldPatientNo, const QString& newPatientNo);
bool removeAllPatients(PatientStore& store);

// DOCTOR.
// The doctor of the record's DR_CD, without KBN; false when there is none.
bool findDoctor(DoctorStore& store, DoctorRecord& record);
bool insertDoctor(DoctorStore& store, const DoctorRecord& record);
// Highest doctor code, 0 when there is none.
int highestDoctorCode(DoctorStore& store);

// USER.
bool insertInstallation(InstallationStore& store, const InstallationRecord& record);
bool removeInstallation(InstallationStore& store);

// TESMARIN.
bool insertPlan(PlanStore& store, const StoredPlan& record);
// Deletes the plan with the record's chart number and creation date and
// inserts the record, as one unit; false, nothing changed, when either fails.
bool replacePlan(PlanStore& store, const StoredPlan& record);
// Moves every plan of a patient to a new chart number, stamping RDATE/RTIME.
bool changePlansChartNumber(PlanStore& store, const QString& oldPatientNo, const QString& newPatientNo);
// Highest save serial (CNT) of the patient, 0 when the patient has no plan.
int highestPlanSerial(PlanStore& store, const QString& patientNo);

// TEIKEI2024: the phrase of the record's kind, subject and code. UKBN and NUM
// are reset first; other NULL columns leave their field as it was.
bool findPhrase2024(PhraseStore& store, Phrase2024Record& record);

// RECEHEADER and KNJINF.
bool insertReceiptMonth(ReceiptSummaryStore& store, const ReceiptMonthRecord& record);
bool removeReceiptMonth(ReceiptSummaryStore& store, const ReceiptMonthRecord& record);
bool removeAllReceiptMonths(ReceiptSummaryStore& store);
// The target receipt of the record's key (month, payer kind, receipt kind,
// chart number), with SortKbn; Sagaku is left as it was.
bool findTargetReceipt(ReceiptSummaryStore& store, TargetReceiptRecord& record);
bool insertTargetReceipt(ReceiptSummaryStore& store, const TargetReceiptRecord& record);
bool removeTargetReceipt(ReceiptSummaryStore& store, const TargetReceiptRecord& record);
bool removeAllTargetReceipts(ReceiptSummaryStore& store);

// The master database. Dates are "yyyymmdd".
// Inserts one disease or modifier row; raises DbError when the insert fails
// (a duplicate key).
bool insertDisease(MasterStore& master, const DiseaseRecord& record);
// Deletes both kinds of the code; every row when the code is empty.
bool removeDisease(MasterStore& master, const QString& code);
// TNS of the procedure row valid on the date, "0" when there is none.
QString procedurePrice(MasterStore& master, const QString& code, const QString& date);
// Appends the comment codes (SRYCD >= "840000000") valid on the date.
bool listProceduresOn(MasterStore& master, const QString& date, ProcedureRecords& list);
// True when a row with the record's SRYCD, STRDATE and ENDDATE exists.
bool hasProcedure(MasterStore& master, const ProcedureRecord& record);
// Inserts one procedure row; raises DbError when the insert fails.
bool insertProcedure(MasterStore& master, const ProcedureRecord& record);
// Updates STR1..MJIS5, UDATE and UTIME of the record's row.
bool updateProcedure(MasterStore& master, const ProcedureRecord& record);
// Deletes every row of the record's SRYCD; every row when it is empty.
bool removeProcedure(MasterStore& master, const ProcedureRecord& record);
// Appends the trimmed non-empty excluding codes, ordered by code.
bool listOmitCodeTexts(MasterStore& master, QStringList& list);
bool insertOmitCode(MasterStore& master, const OmitCodeRecord& record);
bool removeOmitCode(MasterStore& master, const OmitCodeRecord& record);
// The version row into the record; false when there is none.
bool findVersionRow(MasterStore& master, MasterVersionRecord& record);
bool insertVersionRow(MasterStore& master, const MasterVersionRecord& record);
bool removeVersionRows(MasterStore& master);
bool insertPhrase2024(MasterStore& master, const Phrase2024Record& record);
int highestPhraseCode2024(MasterStore& master, int kind, int subject);

// Every patient of a merge source in the order of the sort kind.
bool listMergeSourcePatients(MergeSourceReader& reader, const QString& sortKind, PatientRecords& list);

} // namespace tesmarin::test
