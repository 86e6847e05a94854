/*
 * Implements the patient database fixture and a log reader. The constructor sets up the shared
 * access objects and the destructor releases them, so every helper works on the clinic and master
 * stores that access hands out. The add helpers fill a record with fixed stamps and fail the test
 * when the insert fails. patient, planDates and patientCount read the data back for assertions.
 */
#include "PatientTestSupport.h"

#include "db/ClinicStores.h"
#include "db/MasterRecords.h"
#include "db/MasterStore.h"
#include "support/StoreRows.h"

namespace tesmarin::test {

PatientDatabaseTest::PatientDatabaseTest() {
    // This runs in the constructor, so the stores exist before the SetUp of a derived fixture or
    // any test body runs.
    access.setUp();
}

PatientDatabaseTest::~PatientDatabaseTest() {
    access.release();
}

ClinicStores& PatientDatabaseTest::clinic() {
    return *access.clinic();
}

MasterStore& PatientDatabaseTest::master() {
    return *access.master();
}

void PatientDatabaseTest::addPatient(const QString& no, const QString& name, int mainDisease,
                                     const QString& kana, int sex, const QString& birthday) {
    PatientRecord record;
    record.PATIENT_NO = no;
    record.PATIENT_NM = name;
    record.PATIENT_KN = kana;
    record.SEX = sex;
    record.BIRTHDAY = birthday;
    record.SYUBYO = mainDisease;
    record.RDATE = QStringLiteral("20240101");
    record.RTIME = QStringLiteral("090000");
    // A fatal assertion in a void helper leaves only this helper, not the calling test. The
    // store's last error is streamed into the failure text.
    ASSERT_TRUE(clinic().patients.insert(record)) << clinic().connection().lastError().toStdString();
}

void PatientDatabaseTest::addPlan(const QString& no, const QString& kdate, int count, const QString& rdate) {
    StoredPlan plan;
    plan.PATIENT_NO = no;
    plan.KDATE = kdate;
    plan.CNT = 1;
    plan.COUNT = count;
    plan.RDATE = rdate;
    plan.RTIME = QStringLiteral("090000");
    ASSERT_TRUE(test::insertPlan(clinic().plans, plan)) << clinic().connection().lastError().toStdString();
}

void PatientDatabaseTest::addDisease(const QString& code, int kind) {
    DiseaseRecord disease;
    disease.BYOMEICD = code;
    disease.BYOMEI = QStringLiteral("病名") + code;
    disease.KBN = QStringLiteral("1");
    disease.SSKBN = kind;
    ASSERT_TRUE(test::insertDisease(master(), disease));
}

PatientRecord PatientDatabaseTest::patient(const QString& no) {
    PatientRecord record;
    record.PATIENT_NO = no;
    // This is EXPECT, not ASSERT, so a missing patient is reported and a record with only its
    // number set is still returned.
    EXPECT_TRUE(clinic().patients.find(record)) << "no patient " << no.toStdString();
    return record;
}

QStringList PatientDatabaseTest::planDates(const QString& no) {
    StoredPlanList plans;
    clinic().plans.listOfPatient(no, 1, plans);
    QStringList dates;
    for (const StoredPlan& plan : plans)
        dates.append(plan.KDATE);
    return dates;
}

int PatientDatabaseTest::patientCount() {
    PatientRecords list;
    test::listAllPatients(clinic().patients, QStringLiteral("1"), list);
    return int(list.size());
}

QStringList logTextsOf(const QString& path) {
    QStringList texts;
    const QStringList lines = readCp932File(path).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        // "2024/05/01 12:30:00 text": the text follows the second blank.
        const qsizetype first = line.indexOf(QLatin1Char(' '));
        // For "2024/05/01 12:30:00 text", first is 10 and second is 19, so the text starts at 20.
        // A line with fewer than two blanks gives -1 here and is kept whole.
        const qsizetype second = line.indexOf(QLatin1Char(' '), first + 1);
        texts.append(second < 0 ? line : line.mid(second + 1));
    }
    return texts;
}

} // namespace tesmarin::test
