// Treatment plans (TESMARIN) of the clinic database.

#include "StoresTestSupport.h"
#include "core/Clock.h"
#include "db/DbError.h"
#include "db/SchemaUpgrade.h"
#include "db/SharedAccess.h"
#include "support/StoreRows.h"

#include <QSqlQuery>
#include <QSqlRecord>

using namespace tesmarin;
using namespace tesmarin::test;

namespace {

// Compares every field through the column table and names the first few
// columns that differ.
::testing::AssertionResult samePlan(const StoredPlan& expected, const StoredPlan& actual) {
    QStringList differing;
    for (const TesmarinColumn& column : tesmarinFields) {
        // Each column entry holds a text member pointer or, when that is null, a number member
        // pointer; comparing through them covers every field without naming it.
        const bool same = column.text != nullptr ? expected.*column.text == actual.*column.text
                                                 : expected.*column.number == actual.*column.number;
        if (!same)
            differing.append(QLatin1String(column.name));
    }
    if (differing.isEmpty())
        return ::testing::AssertionSuccess();
    // The failure message joins every differing column name, so one failed check shows all
    // mismatches at once.
    return ::testing::AssertionFailure()
           << "columns differ: " << differing.join(QStringLiteral(", ")).toStdString();
}

// Turns plans into "chart/date" keys so that the order and membership of a list can be compared in
// one step.
QStringList keys(const StoredPlanList& list) {
    QStringList result;
    for (const StoredPlan& plan : list)
        result.append(plan.PATIENT_NO + QLatin1Char('/') + plan.KDATE);
    return result;
}

// Counts plan rows of one chart number by raw SQL, bypassing the store. It returns -1 if the count
// query yields no row, which no real count can equal.
int planRows(ClinicStores& clinic, const QString& patientNo) {
    QSqlQuery query = clinic.connection().select(
        QStringLiteral("SELECT count(*) FROM \"TESMARIN\" WHERE \"PATIENT_NO\"=:p"),
        {{QStringLiteral("p"), patientNo}});
    return query.next() ? query.value(0).toInt() : -1;
}

using PlanStoreTest = ClinicStoreTest;

} // namespace

// The column table must match the schema position by position: same count and names, text entries
// exactly where the column kind is Text, and entries from tesmarinBaseColumnCount onward exactly
// those added by the upgrade.
TEST(PlanRecord, ColumnTableFollowsTheTableDefinition) {
    const auto columns = tesmarinColumns();
    ASSERT_EQ(columns.size(), tesmarinFields.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        SCOPED_TRACE(columns[i].name);
        EXPECT_STREQ(tesmarinFields[i].name, columns[i].name) << "position " << i + 1;
        EXPECT_EQ(tesmarinFields[i].text != nullptr, columns[i].kind == ColumnKind::Text);
        EXPECT_EQ(i >= tesmarinBaseColumnCount, columns[i].addedByUpgrade);
    }
}

// Checks that member pointers land on the intended fields: index 0 is PATIENT_NO, the last base
// entry is RTIME, the first upgrade entry is BMI, and index 147 (the 148th column) is CB70.
TEST(PlanRecord, ColumnTableReachesTheNamedFields) {
    StoredPlan plan;
    plan.PATIENT_NO = QStringLiteral("first");
    plan.RTIME = QStringLiteral("base end");
    plan.BMI = QStringLiteral("upgrade start");
    plan.CB70 = 148;
    EXPECT_EQ(plan.*tesmarinFields[0].text, QStringLiteral("first"));
    EXPECT_EQ(plan.*tesmarinFields[tesmarinBaseColumnCount - 1].text, QStringLiteral("base end"));
    EXPECT_EQ(plan.*tesmarinFields[tesmarinBaseColumnCount].text, QStringLiteral("upgrade start"));
    EXPECT_EQ(plan.*tesmarinFields[147].number, 148);
}

// The raw SELECT * is read by column name, so a value written into the wrong column fails here
// even if reading mirrored the same mistake. No column may be NULL.
TEST_F(PlanStoreTest, EveryColumnSurvivesInsertAndRead) {
    const StoredPlan written = distinctPlan();
    ASSERT_TRUE(test::insertPlan(clinic.plans, written));

    // Each value sits in the column of its own name, not merely somewhere
    // that the reading happens to mirror.
    QSqlQuery raw = clinic.connection().select(QStringLiteral("SELECT * FROM \"TESMARIN\""));
    ASSERT_TRUE(raw.next());
    for (const TesmarinColumn& column : tesmarinFields) {
        const QVariant value = raw.value(QLatin1String(column.name));
        SCOPED_TRACE(column.name);
        ASSERT_FALSE(value.isNull());
        if (column.text != nullptr)
            EXPECT_EQ(value.toString(), written.*column.text);
        else
            EXPECT_EQ(value.toInt(), written.*column.number);
    }

    // All three read paths (find, listOfPatient, listAll) must return a plan equal to the written
    // one.
    StoredPlan read;
    read.PATIENT_NO = written.PATIENT_NO;
    read.KDATE = written.KDATE;
    ASSERT_TRUE(clinic.plans.find(read));
    EXPECT_TRUE(samePlan(written, read));

    StoredPlanList ofPatient;
    ASSERT_TRUE(clinic.plans.listOfPatient(written.PATIENT_NO, 1, ofPatient));
    ASSERT_EQ(ofPatient.size(), 1);
    EXPECT_TRUE(samePlan(written, ofPatient.first()));

    StoredPlanList all;
    ASSERT_TRUE(clinic.plans.listAll(all));
    ASSERT_EQ(all.size(), 1);
    EXPECT_TRUE(samePlan(written, all.first()));
}

// AGE 0 and an empty PDATE must be stored as values, not NULL; raw isNull checks this directly.
TEST_F(PlanStoreTest, ZeroAndEmptyAreStoredAsValuesNotNull) {
    StoredPlan plan = planOf(QStringLiteral("100"), QStringLiteral("20240401"));
    plan.AGE = 0;
    plan.PDATE.clear();
    ASSERT_TRUE(test::insertPlan(clinic.plans, plan));
    QSqlQuery raw = clinic.connection().select(QStringLiteral("SELECT \"AGE\", \"PDATE\" FROM \"TESMARIN\""));
    ASSERT_TRUE(raw.next());
    EXPECT_FALSE(raw.isNull(0));
    EXPECT_EQ(raw.value(0).toInt(), 0);
    EXPECT_FALSE(raw.isNull(1));
    EXPECT_EQ(raw.value(1).toString(), QString());

    // The target record is prefilled with distinctPlan values, so reading back 0 and empty proves
    // non-NULL stored values always overwrite the record.
    StoredPlan read = distinctPlan();
    read.PATIENT_NO = QStringLiteral("100");
    read.KDATE = QStringLiteral("20240401");
    ASSERT_TRUE(clinic.plans.find(read));
    EXPECT_EQ(read.AGE, 0);
    EXPECT_EQ(read.PDATE, QString());
}

TEST_F(PlanStoreTest, ReusedRecordKeepsBaseFieldsOfNullColumnsButNeverStaleUpgradeFields) {
    // Only four columns are set, so every other base column and every upgrade column is NULL in
    // this row.
    exec(QStringLiteral("INSERT INTO \"TESMARIN\" (\"PATIENT_NO\", \"KDATE\", \"CNT\", \"TASSEI\") "
                        "VALUES ('100', '20240401', 2, '体重を３ｋｇ減らす')"));
    StoredPlan record = distinctPlan();
    const StoredPlan before = record;
    record.PATIENT_NO = QStringLiteral("100");
    record.KDATE = QStringLiteral("20240401");
    ASSERT_TRUE(clinic.plans.find(record));

    EXPECT_EQ(record.CNT, 2);
    EXPECT_EQ(record.TASSEI, QStringLiteral("体重を３ｋｇ減らす"));
    // Skips the four columns that were written. Base columns that are NULL keep the record's
    // previous value, while upgrade columns (index at or past tesmarinBaseColumnCount) are always
    // cleared to empty or 0, whatever the record held.
    for (std::size_t i = 0; i < tesmarinFields.size(); ++i) {
        const TesmarinColumn& column = tesmarinFields[i];
        const QLatin1String name(column.name);
        if (name == QLatin1String("PATIENT_NO") || name == QLatin1String("KDATE") ||
            name == QLatin1String("CNT") || name == QLatin1String("TASSEI"))
            continue;
        SCOPED_TRACE(column.name);
        if (i < tesmarinBaseColumnCount) {
            // NULL base column: the field keeps what the record held.
            if (column.text != nullptr)
                EXPECT_EQ(record.*column.text, before.*column.text);
            else
                EXPECT_EQ(record.*column.number, before.*column.number);
        } else {
            if (column.text != nullptr)
                EXPECT_EQ(record.*column.text, QString());
            else
                EXPECT_EQ(record.*column.number, 0);
        }
    }
}

// KDATE of only spaces counts as "no date". find then returns one of chart 100's plans without a
// fixed choice, and chart "1000" is not taken as a match.
TEST_F(PlanStoreTest, GetWithoutDateFindsSomePlanOfThePatient) {
    ASSERT_TRUE(test::insertPlan(clinic.plans, planOf(QStringLiteral("100"), QStringLiteral("20240401"))));
    ASSERT_TRUE(test::insertPlan(clinic.plans, planOf(QStringLiteral("100"), QStringLiteral("20240501"))));
    ASSERT_TRUE(test::insertPlan(clinic.plans, planOf(QStringLiteral("1000"), QStringLiteral("20240601"))));

    StoredPlan anyPlan;
    anyPlan.PATIENT_NO = QStringLiteral("100");
    anyPlan.KDATE = QStringLiteral("   ");
    ASSERT_TRUE(clinic.plans.find(anyPlan));
    EXPECT_EQ(anyPlan.PATIENT_NO, QStringLiteral("100"));
    EXPECT_TRUE(anyPlan.KDATE == QStringLiteral("20240401") || anyPlan.KDATE == QStringLiteral("20240501"))
        << anyPlan.KDATE.toStdString();

    // The date 20240601 belongs to chart "1000", not "100", so the key must match on both parts.
    StoredPlan wrongDate;
    wrongDate.PATIENT_NO = QStringLiteral("100");
    wrongDate.KDATE = QStringLiteral("20240601");
    EXPECT_FALSE(clinic.plans.find(wrongDate));

    // Chart "10" has no plan of its own; neither find nor hasPlan treats it as a prefix of "100".
    StoredPlan nobody;
    nobody.PATIENT_NO = QStringLiteral("10");
    EXPECT_FALSE(clinic.plans.find(nobody));
    EXPECT_TRUE(clinic.plans.hasPlan(QStringLiteral("100")));
    EXPECT_FALSE(clinic.plans.hasPlan(QStringLiteral("10")));
}

// Order kind 1 lists a chart's plans by date ascending and kind 2 descending; 99999999 sorts last
// and first respectively.
TEST_F(PlanStoreTest, ListsFollowTheirOrderKind) {
    ASSERT_TRUE(test::insertPlan(clinic.plans, planOf(QStringLiteral("200"), QStringLiteral("20240501"))));
    ASSERT_TRUE(test::insertPlan(clinic.plans, planOf(QStringLiteral("100"), QStringLiteral("99999999"))));
    ASSERT_TRUE(test::insertPlan(clinic.plans, planOf(QStringLiteral("100"), QStringLiteral("20240401"))));
    ASSERT_TRUE(test::insertPlan(clinic.plans, planOf(QStringLiteral("100"), QStringLiteral("20240501"))));

    StoredPlanList ascending;
    ASSERT_TRUE(clinic.plans.listOfPatient(QStringLiteral("100"), 1, ascending));
    EXPECT_EQ(keys(ascending), (QStringList{QStringLiteral("100/20240401"), QStringLiteral("100/20240501"),
                                            QStringLiteral("100/99999999")}));
    StoredPlanList newestFirst;
    ASSERT_TRUE(clinic.plans.listOfPatient(QStringLiteral("100"), 2, newestFirst));
    EXPECT_EQ(keys(newestFirst), (QStringList{QStringLiteral("100/99999999"), QStringLiteral("100/20240501"),
                                              QStringLiteral("100/20240401")}));
    StoredPlanList none;
    EXPECT_FALSE(clinic.plans.listOfPatient(QStringLiteral("300"), 1, none));

    // listChartNumbers appends after the existing "kept" entry. It gives one entry per plan row,
    // so "100" appears three times, ordered descending for kind 2.
    QStringList numbers{QStringLiteral("kept")};
    ASSERT_TRUE(clinic.plans.listChartNumbers(2, numbers));
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("kept"), QStringLiteral("200"), QStringLiteral("100"),
                                    QStringLiteral("100"), QStringLiteral("100")}));

    // listAll orders by chart number then date.
    StoredPlanList all;
    ASSERT_TRUE(clinic.plans.listAll(all));
    EXPECT_EQ(keys(all), (QStringList{QStringLiteral("100/20240401"), QStringLiteral("100/20240501"),
                                      QStringLiteral("100/99999999"), QStringLiteral("200/20240501")}));
}

// The highest serial is 0 with no plans. For chart "100" it is 3, ignoring the 9 of chart "1000",
// and chart "10" stays 0, so the match is exact.
TEST_F(PlanStoreTest, MaxSerialIsZeroWithoutPlansAndCountsOnlyThePatient) {
    EXPECT_EQ(test::highestPlanSerial(clinic.plans, QStringLiteral("100")), 0);
    ASSERT_TRUE(test::insertPlan(clinic.plans, planOf(QStringLiteral("100"), QStringLiteral("20240401"), 1)));
    ASSERT_TRUE(test::insertPlan(clinic.plans, planOf(QStringLiteral("100"), QStringLiteral("20240501"), 3)));
    ASSERT_TRUE(
        test::insertPlan(clinic.plans, planOf(QStringLiteral("1000"), QStringLiteral("20240501"), 9)));
    EXPECT_EQ(test::highestPlanSerial(clinic.plans, QStringLiteral("100")), 3);
    EXPECT_EQ(test::highestPlanSerial(clinic.plans, QStringLiteral("10")), 0);
}

// Without plans, latestDateAndCount returns false, leaves the date as it was, and still zeroes the
// count.
TEST_F(PlanStoreTest, LatestPlanIsTheWorkingCopyWhenThereIsOne) {
    QString date = QStringLiteral("unchanged");
    int count = 9;
    EXPECT_FALSE(clinic.plans.latestDateAndCount(QStringLiteral("100"), date, count));
    EXPECT_EQ(date, QStringLiteral("unchanged"));
    EXPECT_EQ(count, 0);

    ASSERT_TRUE(
        test::insertPlan(clinic.plans, planOf(QStringLiteral("100"), QStringLiteral("20240401"), 1, 1)));
    ASSERT_TRUE(
        test::insertPlan(clinic.plans, planOf(QStringLiteral("100"), QStringLiteral("20240501"), 2, 2)));
    ASSERT_TRUE(clinic.plans.latestDateAndCount(QStringLiteral("100"), date, count));
    EXPECT_EQ(date, QStringLiteral("20240501"));
    EXPECT_EQ(count, 2);

    // A plan dated 99999999 outranks any real date, so its count of 5 is returned instead of 2.
    ASSERT_TRUE(
        test::insertPlan(clinic.plans, planOf(QStringLiteral("100"), QStringLiteral("99999999"), 3, 5)));
    ASSERT_TRUE(clinic.plans.latestDateAndCount(QStringLiteral("100"), date, count));
    EXPECT_EQ(date, QStringLiteral("99999999"));
    EXPECT_EQ(count, 5);
}

// All plans of chart "100" move to "200" and get the fixed clock stamp "20260501" / "140203"; the
// plan of "1000" keeps its stamp.
TEST_F(PlanStoreTest, ChartNumberChangeMovesOnlyThatPatientsPlans) {
    ASSERT_TRUE(test::insertPlan(clinic.plans, planOf(QStringLiteral("100"), QStringLiteral("20240401"))));
    ASSERT_TRUE(test::insertPlan(clinic.plans, planOf(QStringLiteral("100"), QStringLiteral("20240501"))));
    ASSERT_TRUE(test::insertPlan(clinic.plans, planOf(QStringLiteral("1000"), QStringLiteral("20240401"))));

    FixedClock clock(QDateTime(QDate(2026, 5, 1), QTime(14, 2, 3)));
    ASSERT_TRUE(test::changePlansChartNumber(clinic.plans, QStringLiteral("100"), QStringLiteral("200")));

    EXPECT_EQ(planRows(clinic, QStringLiteral("100")), 0);
    StoredPlanList moved;
    ASSERT_TRUE(clinic.plans.listOfPatient(QStringLiteral("200"), 1, moved));
    ASSERT_EQ(moved.size(), 2);
    for (const StoredPlan& plan : moved) {
        EXPECT_EQ(plan.RDATE, QStringLiteral("20260501"));
        EXPECT_EQ(plan.RTIME, QStringLiteral("140203"));
        // PATIENT_NM keeps the value planOf wrote; only the chart number and stamp change.
        EXPECT_EQ(plan.PATIENT_NM, QStringLiteral("髙橋①子"));
    }
    StoredPlanList untouched;
    ASSERT_TRUE(clinic.plans.listOfPatient(QStringLiteral("1000"), 1, untouched));
    ASSERT_EQ(untouched.size(), 1);
    EXPECT_EQ(untouched.first().RDATE, QStringLiteral("20240401"));
}

TEST_F(PlanStoreTest, DeleteRemovesOnlyItsKeyAndSucceedsWhenNothingMatches) {
    ASSERT_TRUE(test::insertPlan(clinic.plans, planOf(QStringLiteral("100"), QStringLiteral("20240401"))));
    ASSERT_TRUE(test::insertPlan(clinic.plans, planOf(QStringLiteral("100"), QStringLiteral("20240501"))));
    ASSERT_TRUE(clinic.plans.remove(planOf(QStringLiteral("100"), QStringLiteral("20240401"))));
    // Removing a key that no longer exists still returns true.
    EXPECT_TRUE(clinic.plans.remove(planOf(QStringLiteral("100"), QStringLiteral("20240401"))));
    StoredPlanList left;
    ASSERT_TRUE(clinic.plans.listOfPatient(QStringLiteral("100"), 1, left));
    EXPECT_EQ(keys(left), QStringList{QStringLiteral("100/20240501")});
}

// A plain insert of an existing key returns false and leaves serial 1 in place. The following
// insert shows the connection is still usable.
TEST_F(PlanStoreTest, PlainInsertOfAnExistingKeyIsRefused) {
    ASSERT_TRUE(test::insertPlan(clinic.plans, planOf(QStringLiteral("100"), QStringLiteral("20240401"), 1)));
    EXPECT_FALSE(
        test::insertPlan(clinic.plans, planOf(QStringLiteral("100"), QStringLiteral("20240401"), 2)));
    EXPECT_EQ(test::highestPlanSerial(clinic.plans, QStringLiteral("100")), 1);
    // The connection stays usable after the refused change.
    EXPECT_TRUE(test::insertPlan(clinic.plans, planOf(QStringLiteral("100"), QStringLiteral("20240501"), 2)));
}

// replacePlan inserts when the key is new and overwrites all columns when it exists. The other
// date's row is untouched, so the count stays 2.
TEST_F(PlanStoreTest, SaveReplacesThePlanOfTheSameKey) {
    StoredPlan first = planOf(QStringLiteral("100"), QStringLiteral("20240401"), 1);
    first.TASSEI = QStringLiteral("最初の目標");
    first.CB70 = 1;
    ASSERT_TRUE(test::replacePlan(clinic.plans, first));
    ASSERT_TRUE(test::insertPlan(clinic.plans, planOf(QStringLiteral("100"), QStringLiteral("20240501"), 2)));

    StoredPlan second = distinctPlan();
    second.PATIENT_NO = QStringLiteral("100");
    second.KDATE = QStringLiteral("20240401");
    ASSERT_TRUE(test::replacePlan(clinic.plans, second));

    EXPECT_EQ(planRows(clinic, QStringLiteral("100")), 2);
    StoredPlan read;
    read.PATIENT_NO = QStringLiteral("100");
    read.KDATE = QStringLiteral("20240401");
    ASSERT_TRUE(clinic.plans.find(read));
    EXPECT_TRUE(samePlan(second, read));
}

// replacePlan works as one unit. When its insert fails because BMI is too long, the removal of the
// old row is undone as well, and the stored plan reads back unchanged.
TEST_F(PlanStoreTest, SaveWhoseInsertFailsKeepsThePreviousRow) {
    StoredPlan stored = planOf(QStringLiteral("100"), QStringLiteral("20240401"), 1);
    stored.TASSEI = QStringLiteral("保存済みの目標");
    stored.BMI = QStringLiteral("22.0");
    ASSERT_TRUE(test::replacePlan(clinic.plans, stored));

    StoredPlan tooLong = stored;
    tooLong.CNT = 2;
    tooLong.TASSEI = QStringLiteral("新しい目標");
    tooLong.BMI = QStringLiteral("12345678901"); // BMI holds 10 characters
    EXPECT_FALSE(test::replacePlan(clinic.plans, tooLong));

    StoredPlan read;
    read.PATIENT_NO = QStringLiteral("100");
    read.KDATE = QStringLiteral("20240401");
    ASSERT_TRUE(clinic.plans.find(read));
    EXPECT_TRUE(samePlan(stored, read));
    EXPECT_EQ(planRows(clinic, QStringLiteral("100")), 1);

    // Nothing of the failed unit is left pending: the next change commits
    // on its own and the old row is still the only one.
    ASSERT_TRUE(test::insertPlan(clinic.plans, planOf(QStringLiteral("200"), QStringLiteral("20240401"))));
    // No transaction is left open after the failed replace and the next insert.
    EXPECT_FALSE(clinic.connection().hasOpenTransaction());
    EXPECT_EQ(planRows(clinic, QStringLiteral("100")), 1);
    EXPECT_EQ(planRows(clinic, QStringLiteral("200")), 1);
}

// On the old schema, find and listAll throw DbError. After SharedAccess::setUp has run with an
// empty callback, find succeeds, and the upgrade fields preset to "stale" and 1 come back empty
// and 0.
TEST(PlanStoreOldDatabase, ReadingFailsBeforeTheUpgradeAndSavingWorksAfterIt) {
    InstalledFolder folder;
    folder.replaceClinicWithOldSchema();
    Connections dataModule;
    ClinicStores clinic(dataModule);

    StoredPlan plan;
    plan.PATIENT_NO = QStringLiteral("0000012345");
    plan.KDATE = QStringLiteral("20230401");
    EXPECT_THROW(clinic.plans.find(plan), DbError);
    StoredPlanList list;
    EXPECT_THROW(clinic.plans.listAll(list), DbError);

    SharedAccess access(dataModule);
    access.setUp([] {});
    plan.BMI = QStringLiteral("stale");
    plan.CB70 = 1;
    ASSERT_TRUE(clinic.plans.find(plan));
    EXPECT_EQ(plan.TASSEI, QStringLiteral("体重を３ｋｇ減らす"));
    EXPECT_EQ(plan.SYUBYO1, 1);
    EXPECT_EQ(plan.BMI, QString());
    EXPECT_EQ(plan.CB70, 0);

    // Without a primary key the save still leaves exactly one row per key.
    plan.JYOKYO = QStringLiteral("①達成");
    // Replacing twice in a row still leaves exactly one row with the latest JYOKYO.
    ASSERT_TRUE(test::replacePlan(clinic.plans, plan));
    ASSERT_TRUE(test::replacePlan(clinic.plans, plan));
    StoredPlanList rows;
    ASSERT_TRUE(clinic.plans.listOfPatient(QStringLiteral("0000012345"), 1, rows));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().JYOKYO, QStringLiteral("①達成"));
}
