// Reading another workstation's copy of the clinic database (merge source).

#include "StoresTestSupport.h"
#include "db/DbError.h"
#include "db/MergeSourceReader.h"
#include "support/StoreRows.h"

#include <QFile>

using namespace tesmarin;
using namespace tesmarin::test;

namespace {

// Builds a patient row with fixed non-zero LKBN (1) and SYUBYO (2), so that the read-back from the
// copy can tell copied values from the zeros a reset would leave.
PatientRecord patient(const QString& no, const QString& name, const QString& kana) {
    PatientRecord record;
    record.PATIENT_NO = no;
    record.PATIENT_NM = name;
    record.PATIENT_KN = kana;
    record.SEX = 2;
    record.LKBN = 1;
    record.SYUBYO = 2;
    return record;
}

// Reduces a patient list to its chart numbers in list order, so that one comparison checks both
// membership and ordering.
QStringList numbers(const PatientRecords& list) {
    QStringList result;
    for (const PatientRecord& record : list)
        result.append(record.PATIENT_NO);
    return result;
}

// The sub workstation's database: the clinic database of this program
// folder filled with the sub's rows and copied while closed; afterwards the
// main database is changed so that the two differ.
class MergeSource : public ClinicStoreTest {
protected:
    // The order of steps matters. Rows go into the clinic database, the connection is closed so
    // the whole file can be copied, and then it is reopened and emptied of patients and plans.
    // After that, any row a test reads through the reader can only have come from the copy.
    void SetUp() override {
        ASSERT_TRUE(clinic.patients.insert(
            patient(QStringLiteral("20"), QStringLiteral("髙橋①"), QStringLiteral("ﾀｶﾊｼ"))));
        ASSERT_TRUE(clinic.patients.insert(
            patient(QStringLiteral("3"), QStringLiteral("佐藤"), QStringLiteral("ｻﾄｳ"))));
        ASSERT_TRUE(clinic.patients.insert(
            patient(QStringLiteral("100"), QStringLiteral("山田"), QStringLiteral("ﾔﾏﾀﾞ"))));
        // Re-keys the fully populated plan to chart 20 / 20240501. It is the one plan whose every
        // column is compared later, so it is kept in the subPlan field.
        subPlan = distinctPlan();
        subPlan.PATIENT_NO = QStringLiteral("20");
        subPlan.KDATE = QStringLiteral("20240501");
        ASSERT_TRUE(test::insertPlan(clinic.plans, subPlan));
        ASSERT_TRUE(test::insertPlan(clinic.plans, planOf(QStringLiteral("20"), QStringLiteral("20240401"))));
        // Chart "3" with date 99999999 sorts after chart "20" only because chart numbers compare
        // as text; the listing test relies on this.
        ASSERT_TRUE(test::insertPlan(clinic.plans, planOf(QStringLiteral("3"), QStringLiteral("99999999"))));

        clinic.close();
        subPath = folder.filePath(QStringLiteral("Sub_TESMARIN.FDB"));
        ASSERT_TRUE(QFile::copy(folder.clinicPath(), subPath));
        clinic.open();
        // Emptying the main database after the copy makes the two files differ, so a read that
        // wrongly went to the main connection would find nothing.
        ASSERT_TRUE(test::removeAllPatients(clinic.patients));
        exec(QStringLiteral("DELETE FROM \"TESMARIN\""));
    }

    // Fully populated plan as written into the copy, kept for column-by-column comparison.
    StoredPlan subPlan;
    // Location of the copied database file inside the program folder.
    QString subPath;
};

} // namespace

// The expected order is 20/20240401, 20/20240501, 3/99999999: chart number as text first ("20"
// before "3"), then date ascending.
TEST_F(MergeSource, ListsEveryPlanOfTheCopyByChartNumberAndDate) {
    MergeSourceReader source(dataModule, subPath);
    StoredPlanList plans;
    ASSERT_TRUE(source.listPlans(plans));
    ASSERT_EQ(plans.size(), 3);
    EXPECT_EQ(plans[0].PATIENT_NO + plans[0].KDATE, QStringLiteral("2020240401"));
    EXPECT_EQ(plans[1].PATIENT_NO + plans[1].KDATE, QStringLiteral("2020240501"));
    EXPECT_EQ(plans[2].PATIENT_NO + plans[2].KDATE, QStringLiteral("399999999"));
    // Spot-checks two non-key columns, one a number and one text, to show the row's body came from
    // the copy and not only its key.
    EXPECT_EQ(plans[1].CB70, subPlan.CB70);
    EXPECT_EQ(plans[1].JYOKYO, subPlan.JYOKYO);

    // The main database has none of them.
    StoredPlanList mainPlans;
    // listAll on the emptied main database reports false, confirming the copy and the main
    // database are separate.
    EXPECT_FALSE(clinic.plans.listAll(mainPlans));
}

TEST_F(MergeSource, ReadsOnePlanAndOnePatientOfTheCopy) {
    MergeSourceReader source(dataModule, subPath);
    StoredPlan plan;
    plan.PATIENT_NO = QStringLiteral("20");
    plan.KDATE = QStringLiteral("20240501");
    ASSERT_TRUE(source.findPlan(plan));
    // Walks the column table; each entry holds either a text or a number member pointer, and
    // SCOPED_TRACE names the failing column.
    for (const TesmarinColumn& column : tesmarinFields) {
        SCOPED_TRACE(column.name);
        if (column.text != nullptr)
            EXPECT_EQ(plan.*column.text, subPlan.*column.text);
        else
            EXPECT_EQ(plan.*column.number, subPlan.*column.number);
    }
    // Same chart, a date with no plan in the copy: findPlan must report false rather than fall
    // back to another date of that chart.
    StoredPlan missing;
    missing.PATIENT_NO = QStringLiteral("20");
    missing.KDATE = QStringLiteral("20240601");
    EXPECT_FALSE(source.findPlan(missing));

    PatientRecord who;
    who.PATIENT_NO = QStringLiteral("20");
    ASSERT_TRUE(source.findPatient(who));
    EXPECT_EQ(who.PATIENT_NM, QStringLiteral("髙橋①"));
    EXPECT_EQ(who.PATIENT_KN, QStringLiteral("ﾀｶﾊｼ"));
    EXPECT_EQ(who.LKBN, 1);
    EXPECT_EQ(who.SYUBYO, 2);
    // SortKbn comes back as 20, the chart number "20" read as a number, although the builder never
    // set it.
    EXPECT_EQ(who.SortKbn, 20);
    PatientRecord mainWho;
    mainWho.PATIENT_NO = QStringLiteral("20");
    EXPECT_FALSE(clinic.patients.find(mainWho));
}

// With sort kind "1" the chart numbers come back in text order "100", "20", "3"; kind "2" orders
// by kana.
TEST_F(MergeSource, PatientListIgnoresTheMatchAndFollowsTheSortKind) {
    MergeSourceReader source(dataModule, subPath);
    PatientRecords byNumber;
    ASSERT_TRUE(test::listMergeSourcePatients(source, QStringLiteral("1"), byNumber));
    EXPECT_EQ(numbers(byNumber),
              (QStringList{QStringLiteral("100"), QStringLiteral("20"), QStringLiteral("3")}));
    PatientRecords byKana;
    ASSERT_TRUE(test::listMergeSourcePatients(source, QStringLiteral("2"), byKana));
    // ｻﾄｳ, ﾀｶﾊｼ, ﾔﾏﾀﾞ
    EXPECT_EQ(numbers(byKana),
              (QStringList{QStringLiteral("3"), QStringLiteral("20"), QStringLiteral("100")}));
}

// After close(), a read throws DbError instead of returning false. The same happens on the first
// read of a reader built on a path that does not exist.
TEST_F(MergeSource, ClosedOrMissingCopyRaisesOnRead) {
    MergeSourceReader source(dataModule, subPath);
    source.close();
    StoredPlanList plans;
    EXPECT_THROW(source.listPlans(plans), DbError);

    MergeSourceReader missing(dataModule, folder.filePath(QStringLiteral("nowhere/Sub_TESMARIN.FDB")));
    PatientRecord who;
    who.PATIENT_NO = QStringLiteral("20");
    EXPECT_THROW(missing.findPatient(who), DbError);

    // Opening again on the right file works.
    missing.open(subPath);
    // Calling open() with the correct path makes the same reader usable, so a failed open does not
    // spoil the object.
    EXPECT_TRUE(missing.findPatient(who));
}
