#pragma once

#include "db/ClinicRecords.h"
#include "db/Records.h"
#include "db/SqlConnection.h"

#include <QString>
#include <QStringList>

namespace tesmarin {

class Connections;
struct ColumnDef;
struct TableDef;

// The stores of the clinic database (TESMARIN.FDB), one per group of tables.
// Every operation runs one statement with named parameters (sData1... for
// keys and filters, Act1... for inserted values): queries raise DbError,
// changes are committed at once and give false after a rollback. Find
// operations fill the record they are given and return whether a row was
// found; list operations append to the caller's list and return whether any
// row was read.
class ClinicStore {
public:
    explicit ClinicStore(Connections& connections) : m_connections(connections) {}
    SqlConnection& connection();

protected:
    // The statement conventions on the clinic connection, with empty texts
    // passed as empty texts rather than NULL.
    QSqlQuery select(const QString& sql, const SqlParams& params = {});
    bool change(const QString& sql, const SqlParams& params = {});

private:
    Connections& m_connections;
};

// The catalogue and the schema steps of the upgrade (SchemaUpgrade).
class ClinicSchema : public ClinicStore {
public:
    using ClinicStore::ClinicStore;
    bool listTables(QStringList& tables);
    bool listColumns(const QString& table, QStringList& columns);
    // CREATE TABLE of a table as older installations had it first (without
    // the columns the upgrade adds).
    bool createTable(const TableDef& table);
    // ALTER TABLE ... add: a text column in UTF8, whatever the table's
    // character set (the texts hold "①" or "髙").
    bool addColumn(const QString& table, const ColumnDef& column);
};

// PATIENT. Sort kind "1" orders by chart number, "2" by kana name, any other
// kind leaves the database's order. Match mode "1" finds chart numbers that
// start with the text, "2" those that contain it.
class PatientStore : public ClinicStore {
public:
    using ClinicStore::ClinicStore;
    bool find(PatientRecord& record);
    bool insert(const PatientRecord& record);
    bool remove(const PatientRecord& record);
};

// DOCTOR: the doctor names the editors offer.
class DoctorStore : public ClinicStore {
public:
    using ClinicStore::ClinicStore;
    bool exists(const QString& name);
    bool listAll(DoctorRecords& list);
    bool remove(int code);
};

// USER: the installation row.
class InstallationStore : public ClinicStore {
public:
    using ClinicStore::ClinicStore;
    bool find(InstallationRecord& record);
};

// TESMARIN: the plans. Order kind 1 sorts by chart number and date, 2 by
// chart number and newest date first; other kinds leave the database's order.
class PlanStore : public ClinicStore {
public:
    using ClinicStore::ClinicStore;
    bool find(StoredPlan& record);
    bool hasPlan(const QString& patientNo);
    bool listOfPatient(const QString& patientNo, int kind, StoredPlanList& list);
    bool listChartNumbers(int kind, QStringList& list);
    bool listAll(StoredPlanList& list);
    bool remove(const StoredPlan& record);
    // KDATE and COUNT of the patient's working copy, else of the newest plan.
    // False, with the count 0 and the date untouched, when there is no plan.
    bool latestDateAndCount(const QString& patientNo, QString& creationDate, int& count);
};

// TEIKEI and TEIKEI2024: the template phrases. A new 2022 phrase of a
// category takes highestCode2022 + 1, so an empty category starts at 1001; a
// new 2024 phrase of a (kind, subject) pair takes highestCode2024 + 1,
// starting at 1.
class PhraseStore : public ClinicStore {
public:
    using ClinicStore::ClinicStore;
    bool find2022(Phrase2022Record& record);
    bool list2022(Phrase2022Records& list);
    bool insert2022(const Phrase2022Record& record);
    bool remove2022(const QString& category, int code);
    int highestCode2022(const QString& category);

    int count2024();
    bool list2024(int kind, Phrase2024Records& list);
    bool insert2024(const Phrase2024Record& record);
    bool remove2024(int kind, int subject, int code);
    int highestCode2024(int kind, int subject);
};

// RECEHEADER and KNJINF: the receipt summaries, one header per month and
// payer kind, one row per target receipt. An empty month lists every month.
class ReceiptSummaryStore : public ClinicStore {
public:
    using ClinicStore::ClinicStore;
    bool findMonth(ReceiptMonthRecord& record);
    bool listMonths(const QString& month, ReceiptMonthRecords& list);
    bool listReceiptsOfMonth(const QString& month, TargetReceiptRecords& list);
    bool listReceiptsOfPatient(const QString& patientNo, TargetReceiptRecords& list);
    // The target receipts of the months firstMonth to lastMonth ("yyyymm")
    // with the columns the simulation's figures come from (SRYNGT, SNSKBN,
    // RECESBT, PATIENT_NO, BKBN, KOHI, FTN, TEN1 to TEN7), in no particular
    // order; SortKbn and Sagaku as listReceiptsOfMonth, the other fields left
    // empty. For the summary over months: one statement instead of one per
    // month.
    bool listReceiptsOfMonths(const QString& firstMonth, const QString& lastMonth,
                              TargetReceiptRecords& list);
};

// The clinic database's stores over one connection, opened on construction.
class ClinicStores {
public:
    explicit ClinicStores(Connections& connections);

    void open();
    void close();

    SqlConnection& connection();

    ClinicSchema schema;
    PatientStore patients;
    DoctorStore doctors;
    InstallationStore installation;
    PlanStore plans;
    PhraseStore phrases;
    ReceiptSummaryStore receipts;

private:
    Connections& m_connections;
};

} // namespace tesmarin
