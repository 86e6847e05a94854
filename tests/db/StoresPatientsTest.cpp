// Patients, the doctor list and the installation row of the clinic database.

#include "StoresTestSupport.h"
#include "core/Clock.h"
#include "db/DbError.h"
#include "support/StoreRows.h"

#include <QSqlQuery>

using namespace tesmarin;
using namespace tesmarin::test;

namespace {

// Patient builder with a fixed registration stamp of 20240101 080000; the update test uses it to
// show that an untouched patient keeps this stamp.
PatientRecord patient(const QString& no, const QString& name, const QString& kana) {
    PatientRecord record;
    record.PATIENT_NO = no;
    record.PATIENT_NM = name;
    record.PATIENT_KN = kana;
    record.SEX = 1;
    record.BIRTHDAY = QStringLiteral("19500401");
    record.RDATE = QStringLiteral("20240101");
    record.RTIME = QStringLiteral("080000");
    return record;
}

// Reduces a patient list to its chart numbers in list order.
QStringList numbers(const PatientRecords& list) {
    QStringList result;
    for (const PatientRecord& record : list)
        result.append(record.PATIENT_NO);
    return result;
}

class PatientStoreTest : public ClinicStoreTest {
protected:
    // The three chart numbers are picked so that the orders differ. Text order is "012", "123",
    // "9"; kana order (ｻﾄｳ, ﾀｶﾊｼ, ﾔﾏﾀﾞ) is "9", "123", "012". The ordering tests can therefore
    // tell which sort was applied.
    void SetUp() override {
        ASSERT_TRUE(clinic.patients.insert(
            patient(QStringLiteral("123"), QStringLiteral("髙橋花子"), QStringLiteral("ﾀｶﾊｼﾊﾅｺ"))));
        ASSERT_TRUE(clinic.patients.insert(
            patient(QStringLiteral("012"), QStringLiteral("山田太郎"), QStringLiteral("ﾔﾏﾀﾞﾀﾛｳ"))));
        ASSERT_TRUE(clinic.patients.insert(
            patient(QStringLiteral("9"), QStringLiteral("佐藤一郎"), QStringLiteral("ｻﾄｳｲﾁﾛｳ"))));
    }
};

} // namespace

// Writes every patient column with a value that differs from the builder defaults, then reads it
// back through find. SortKbn is never written and still comes back as 123, derived from the
// leading-zero chart number "00123".
TEST_F(PatientStoreTest, InsertedPatientReadsBackEveryColumn) {
    PatientRecord written;
    written.PATIENT_NO = QStringLiteral("00123");
    written.PATIENT_NM = QStringLiteral("①髙﨑山");
    written.PATIENT_KN = QStringLiteral("ﾀｶｻｷﾔﾏ");
    written.SEX = 2;
    written.BIRTHDAY = QStringLiteral("19610229");
    written.POST_CD = QStringLiteral("100-0001");
    written.ADDRESS = QStringLiteral("東京都千代田区１－２");
    written.TEL1 = QStringLiteral("03-1111-2222");
    written.TEL2 = QStringLiteral("090-3333-4444");
    written.RDATE = QStringLiteral("20240415");
    written.RTIME = QStringLiteral("101112");
    written.LKBN = 1;
    written.SYUBYO = 3;
    ASSERT_TRUE(clinic.patients.insert(written));

    PatientRecord read;
    read.PATIENT_NO = QStringLiteral("00123");
    ASSERT_TRUE(clinic.patients.find(read));
    EXPECT_EQ(read.PATIENT_NM, written.PATIENT_NM);
    EXPECT_EQ(read.PATIENT_KN, written.PATIENT_KN);
    EXPECT_EQ(read.SEX, 2);
    EXPECT_EQ(read.BIRTHDAY, written.BIRTHDAY);
    EXPECT_EQ(read.POST_CD, written.POST_CD);
    EXPECT_EQ(read.ADDRESS, written.ADDRESS);
    EXPECT_EQ(read.TEL1, written.TEL1);
    EXPECT_EQ(read.TEL2, written.TEL2);
    EXPECT_EQ(read.RDATE, written.RDATE);
    EXPECT_EQ(read.RTIME, written.RTIME);
    EXPECT_EQ(read.LKBN, 1);
    EXPECT_EQ(read.SYUBYO, 3);
    // Shows SortKbn is computed on read from PATIENT_NO rather than stored from the record.
    EXPECT_EQ(read.SortKbn, 123);
}

// Worked cases for SortKbn. "00123" gives 123 and "0000012345" gives 12345 (leading zeros
// dropped). "A123" and "12A" give 0 because they are not all digits. "99999999999" (eleven digits,
// above the 2147483647 a 32-bit int holds) also gives 0.
TEST_F(PatientStoreTest, SortKbnIsTheChartNumberAsANumberOrZero) {
    struct Case {
        const char* number;
        int sortKbn;
    };
    const Case cases[] = {
        {"A123", 0}, {"00123", 123}, {"12A", 0}, {"0000012345", 12345}, {"99999999999", 0},
    };
    for (const Case& c : cases) {
        const QString no = QLatin1String(c.number);
        ASSERT_TRUE(clinic.patients.insert(patient(no, QStringLiteral("患者"), QStringLiteral("ｶﾝｼﾞｬ"))));
        PatientRecord read;
        read.PATIENT_NO = no;
        // Preset to -1 so that a find which left SortKbn untouched would fail the check instead of
        // passing by coincidence.
        read.SortKbn = -1;
        ASSERT_TRUE(clinic.patients.find(read)) << c.number;
        EXPECT_EQ(read.SortKbn, c.sortKbn) << c.number;

        PatientRecords listed;
        // The listing path must compute the same SortKbn as find. Sort kind "1" with mode "1"
        // (from the start) on the full number guarantees the case's own row is listed first.
        ASSERT_TRUE(test::listPatientsByChartNumber(clinic.patients, QStringLiteral("1"), QStringLiteral("1"),
                                                    no, listed));
        ASSERT_FALSE(listed.isEmpty());
        EXPECT_EQ(listed.first().SortKbn, c.sortKbn) << c.number;
    }
}

// The row is inserted by raw SQL with only chart number and name, so every other column is NULL.
// The name is overwritten and ADDRESS keeps its earlier value. LKBN and SYUBYO are reset to 0 even
// though the record held 1 and 2.
TEST_F(PatientStoreTest, GetPatientResetsTheMarksButKeepsOtherFieldsOfMissingOrNullColumns) {
    exec(QStringLiteral("INSERT INTO \"PATIENT\" (\"PATIENT_NO\", \"PATIENT_NM\") VALUES ('500', '鈴木')"));
    PatientRecord record;
    record.PATIENT_NO = QStringLiteral("500");
    record.ADDRESS = QStringLiteral("前の住所");
    record.LKBN = 1;
    record.SYUBYO = 2;
    ASSERT_TRUE(clinic.patients.find(record));
    EXPECT_EQ(record.PATIENT_NM, QStringLiteral("鈴木"));
    EXPECT_EQ(record.ADDRESS, QStringLiteral("前の住所"));
    EXPECT_EQ(record.LKBN, 0);
    EXPECT_EQ(record.SYUBYO, 0);

    PatientRecord missing;
    missing.PATIENT_NO = QStringLiteral("404");
    missing.PATIENT_NM = QStringLiteral("そのまま");
    missing.LKBN = 1;
    missing.SYUBYO = 3;
    // When the chart number is not found, find returns false and leaves PATIENT_NM as it was. It
    // still zeroes LKBN and SYUBYO, so the reset happens before or regardless of the lookup.
    EXPECT_FALSE(clinic.patients.find(missing));
    EXPECT_EQ(missing.PATIENT_NM, QStringLiteral("そのまま"));
    EXPECT_EQ(missing.LKBN, 0);
    EXPECT_EQ(missing.SYUBYO, 0);
}

// Mode "1" matches from the start of the chart number and "2" anywhere in it. For example, "12"
// from the start finds only "123", while anywhere it also finds "012". Empty text from the start
// lists everyone in text order; "4" matches nobody.
TEST_F(PatientStoreTest, ChartNumberSearchMatchesFromTheStartOrAnywhere) {
    struct Case {
        const char* mode;
        const char* text;
        QStringList expected; // ordered by chart number
    };
    const Case cases[] = {
        {"1", "12", {QStringLiteral("123")}},
        {"2", "12", {QStringLiteral("012"), QStringLiteral("123")}},
        {"1", "0", {QStringLiteral("012")}},
        {"2", "9", {QStringLiteral("9")}},
        {"1", "", {QStringLiteral("012"), QStringLiteral("123"), QStringLiteral("9")}},
        {"1", "4", {}},
    };
    for (const Case& c : cases) {
        PatientRecords list;
        const bool any = test::listPatientsByChartNumber(clinic.patients, QStringLiteral("1"),
                                                         QLatin1String(c.mode), QLatin1String(c.text), list);
        // The return value must be true exactly when at least one row matched.
        EXPECT_EQ(any, !c.expected.isEmpty()) << c.mode << " " << c.text;
        EXPECT_EQ(numbers(list), c.expected) << c.mode << " " << c.text;
    }
}

// Listing appends to the list it is given rather than clearing it: the pre-existing "kept" entry
// stays in front.
TEST_F(PatientStoreTest, ListsAppendInTheOrderOfTheSortKind) {
    PatientRecords byNumber;
    byNumber.append(patient(QStringLiteral("kept"), QString(), QString()));
    ASSERT_TRUE(test::listAllPatients(clinic.patients, QStringLiteral("1"), byNumber));
    EXPECT_EQ(numbers(byNumber), (QStringList{QStringLiteral("kept"), QStringLiteral("012"),
                                              QStringLiteral("123"), QStringLiteral("9")}));

    PatientRecords byKana;
    ASSERT_TRUE(test::listAllPatients(clinic.patients, QStringLiteral("2"), byKana));
    // ｻﾄｳ < ﾀｶﾊｼ < ﾔﾏﾀﾞ
    EXPECT_EQ(numbers(byKana),
              (QStringList{QStringLiteral("9"), QStringLiteral("123"), QStringLiteral("012")}));

    // Sort kind "0" still lists every patient; no order is checked for it.
    PatientRecords unordered;
    ASSERT_TRUE(test::listAllPatients(clinic.patients, QStringLiteral("0"), unordered));
    EXPECT_EQ(unordered.size(), 3);
}

// Name and kana searches match a fragment anywhere: 橋 inside a name, ﾀﾛ inside the kana of chart
// "012".
TEST_F(PatientStoreTest, NameAndKanaSearchesMatchAnywhere) {
    PatientRecords byName;
    ASSERT_TRUE(test::listPatientsByName(clinic.patients, QStringLiteral("1"), QStringLiteral("橋"), byName));
    EXPECT_EQ(numbers(byName), QStringList{QStringLiteral("123")});

    PatientRecords byKana;
    ASSERT_TRUE(
        test::listPatientsByKanaName(clinic.patients, QStringLiteral("1"), QStringLiteral("ﾀﾛ"), byKana));
    EXPECT_EQ(numbers(byKana), QStringList{QStringLiteral("012")});

    // A search that matches nothing returns false and adds nothing to the list.
    PatientRecords none;
    EXPECT_FALSE(
        test::listPatientsByName(clinic.patients, QStringLiteral("1"), QStringLiteral("該当なし"), none));
    EXPECT_TRUE(none.isEmpty());
}

TEST_F(PatientStoreTest, EmptyNameSearchListsEveryPatientWithAName) {
    // A patient registered with an empty name still has a name (empty text);
    // only a row whose name is NULL is left out.
    ASSERT_TRUE(clinic.patients.insert(patient(QStringLiteral("777"), QString(), QString())));
    // Raw insert with only the chart number, so this row's name is NULL and must be left out.
    // Chart "777" (empty name) is kept and sorts between "123" and "9" as text.
    exec(QStringLiteral("INSERT INTO \"PATIENT\" (\"PATIENT_NO\") VALUES ('888')"));
    PatientRecords list;
    ASSERT_TRUE(test::listPatientsByName(clinic.patients, QStringLiteral("1"), QString(), list));
    EXPECT_EQ(numbers(list), (QStringList{QStringLiteral("012"), QStringLiteral("123"), QStringLiteral("777"),
                                          QStringLiteral("9")}));
}

// While the FixedClock is alive, the two updates stamp RDATE and RTIME with 2026-04-15 09:30:05,
// read back as "20260415" and "093005".
TEST_F(PatientStoreTest, UpdatesStampTheClockAndTouchOnlyTheirPatient) {
    FixedClock clock(QDateTime(QDate(2026, 4, 15), QTime(9, 30, 5)));
    ASSERT_TRUE(test::markPlanRegistered(clinic.patients, QStringLiteral("123")));
    ASSERT_TRUE(test::setMainDisease(clinic.patients, QStringLiteral("123"), 2));

    PatientRecord updated;
    updated.PATIENT_NO = QStringLiteral("123");
    ASSERT_TRUE(clinic.patients.find(updated));
    EXPECT_EQ(updated.LKBN, 1);
    EXPECT_EQ(updated.SYUBYO, 2);
    EXPECT_EQ(updated.RDATE, QStringLiteral("20260415"));
    EXPECT_EQ(updated.RTIME, QStringLiteral("093005"));

    // The other patient keeps LKBN 0 and the builder's 20240101 stamp, so the updates are limited
    // to chart "123".
    PatientRecord other;
    other.PATIENT_NO = QStringLiteral("012");
    ASSERT_TRUE(clinic.patients.find(other));
    EXPECT_EQ(other.LKBN, 0);
    EXPECT_EQ(other.RDATE, QStringLiteral("20240101"));

    // Changing the chart number moves the existing row: name and SYUBYO are found under "A-123",
    // and the old number is no longer found.
    ASSERT_TRUE(
        test::changePatientChartNumber(clinic.patients, QStringLiteral("123"), QStringLiteral("A-123")));
    PatientRecord moved;
    moved.PATIENT_NO = QStringLiteral("A-123");
    ASSERT_TRUE(clinic.patients.find(moved));
    EXPECT_EQ(moved.PATIENT_NM, QStringLiteral("髙橋花子"));
    EXPECT_EQ(moved.SYUBYO, 2);
    PatientRecord old;
    old.PATIENT_NO = QStringLiteral("123");
    EXPECT_FALSE(clinic.patients.find(old));
}

TEST_F(PatientStoreTest, DeleteRemovesOnePatientAndDelete2RemovesAll) {
    // Only the chart number of the record matters for removal; the empty name and kana do not stop
    // the row from being deleted.
    ASSERT_TRUE(clinic.patients.remove(patient(QStringLiteral("012"), QString(), QString())));
    PatientRecords left;
    ASSERT_TRUE(test::listAllPatients(clinic.patients, QStringLiteral("1"), left));
    EXPECT_EQ(numbers(left), (QStringList{QStringLiteral("123"), QStringLiteral("9")}));

    // After removing every patient, listing reports false and returns nothing.
    ASSERT_TRUE(test::removeAllPatients(clinic.patients));
    PatientRecords none;
    EXPECT_FALSE(test::listAllPatients(clinic.patients, QStringLiteral("1"), none));
}

// A second insert with an existing chart number returns false, and the stored row keeps its
// original name.
TEST_F(PatientStoreTest, DuplicateChartNumberIsRefused) {
    EXPECT_FALSE(clinic.patients.insert(patient(QStringLiteral("123"), QStringLiteral("別人"), QString())));
    PatientRecord kept;
    kept.PATIENT_NO = QStringLiteral("123");
    ASSERT_TRUE(clinic.patients.find(kept));
    EXPECT_EQ(kept.PATIENT_NM, QStringLiteral("髙橋花子"));
}

// ------------------------------------------------------------------ doctors

namespace {
// Doctor builder with a fixed registration stamp, so the list and find tests can check that RDATE
// and RTIME round-trip.
DoctorRecord doctor(int code, const QString& name, int kbn = 0) {
    DoctorRecord record;
    record.DR_CD = code;
    record.DR_NM = name;
    record.KBN = kbn;
    record.RDATE = QStringLiteral("20240401");
    record.RTIME = QStringLiteral("120000");
    return record;
}
} // namespace

using DoctorStoreTest = ClinicStoreTest;

// The highest code is 0 on an empty table, so "highest + 1" gives the first doctor code 1. Codes 7
// and 3 are then inserted out of order, and the highest is 7, not the last one inserted.
TEST_F(DoctorStoreTest, MaxCodeIsZeroWhenEmptySoTheFirstDoctorGetsOne) {
    EXPECT_EQ(test::highestDoctorCode(clinic.doctors), 0);
    ASSERT_TRUE(test::insertDoctor(
        clinic.doctors, doctor(test::highestDoctorCode(clinic.doctors) + 1, QStringLiteral("髙橋医師"))));
    EXPECT_EQ(test::highestDoctorCode(clinic.doctors), 1);
    ASSERT_TRUE(test::insertDoctor(clinic.doctors, doctor(7, QStringLiteral("山田医師"))));
    ASSERT_TRUE(test::insertDoctor(clinic.doctors, doctor(3, QStringLiteral("佐藤医師"))));
    EXPECT_EQ(test::highestDoctorCode(clinic.doctors), 7);
}

// 7 is inserted before 3, yet the list comes back ordered by DR_CD, with KBN and the stamp intact.
TEST_F(DoctorStoreTest, ListIsOrderedByCodeWithEveryField) {
    ASSERT_TRUE(test::insertDoctor(clinic.doctors, doctor(7, QStringLiteral("山田医師"), 2)));
    ASSERT_TRUE(test::insertDoctor(clinic.doctors, doctor(3, QStringLiteral("佐藤医師"), 1)));
    DoctorRecords list;
    ASSERT_TRUE(clinic.doctors.listAll(list));
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].DR_CD, 3);
    EXPECT_EQ(list[0].DR_NM, QStringLiteral("佐藤医師"));
    EXPECT_EQ(list[0].KBN, 1);
    EXPECT_EQ(list[0].RDATE, QStringLiteral("20240401"));
    EXPECT_EQ(list[0].RTIME, QStringLiteral("120000"));
    EXPECT_EQ(list[1].DR_CD, 7);
    EXPECT_EQ(list[1].KBN, 2);
}

// Lookup by code fills name and stamp; an unknown code gives false.
TEST_F(DoctorStoreTest, GetFindsByCodeAndCheckFindsByTrimmedName) {
    ASSERT_TRUE(test::insertDoctor(clinic.doctors, doctor(4, QStringLiteral("髙橋医師"), 5)));
    DoctorRecord read;
    read.DR_CD = 4;
    ASSERT_TRUE(test::findDoctor(clinic.doctors, read));
    EXPECT_EQ(read.DR_NM, QStringLiteral("髙橋医師"));
    EXPECT_EQ(read.RDATE, QStringLiteral("20240401"));
    EXPECT_EQ(read.RTIME, QStringLiteral("120000"));
    DoctorRecord missing;
    missing.DR_CD = 5;
    EXPECT_FALSE(test::findDoctor(clinic.doctors, missing));

    // exists() ignores spaces around the name, but 高 and 髙 count as different characters, so no
    // character folding is applied.
    EXPECT_TRUE(clinic.doctors.exists(QStringLiteral("  髙橋医師 ")));
    EXPECT_FALSE(clinic.doctors.exists(QStringLiteral("高橋医師")));

    // After removing code 4, its name no longer exists.
    ASSERT_TRUE(clinic.doctors.remove(4));
    EXPECT_FALSE(clinic.doctors.exists(QStringLiteral("髙橋医師")));
}

// --------------------------------------------------------- installation row

using UserStore = ClinicStoreTest;

// With no row in USER, find returns false and leaves every field of the record as it was, unlike
// the patient lookup, which resets its marks.
TEST_F(UserStore, EmptyTableGivesFalseAndLeavesTheRecord) {
    InstallationRecord record;
    record.KBN = 4;
    record.KBN2 = 5;
    record.RDATE = QStringLiteral("keep");
    record.MASTER = 1;
    record.KBN3 = 6;
    EXPECT_FALSE(clinic.installation.find(record));
    EXPECT_EQ(record.KBN, 4);
    EXPECT_EQ(record.KBN2, 5);
    EXPECT_EQ(record.RDATE, QStringLiteral("keep"));
    EXPECT_EQ(record.MASTER, 1);
    EXPECT_EQ(record.KBN3, 6);
}

// The row is replaced by removing and then inserting. The count(*) at the end confirms the first
// row (KBN 9) is gone rather than kept beside the new one.
TEST_F(UserStore, RowIsReplacedByDeleteAndInsertAndReadsEachColumnIntoItsField) {
    InstallationRecord first;
    first.KBN = 9;
    ASSERT_TRUE(test::insertInstallation(clinic.installation, first));
    InstallationRecord written;
    written.KBN = 1;
    written.KBN2 = 2;
    written.RDATE = QStringLiteral("20260401");
    written.RTIME = QStringLiteral("235959");
    written.MASTER = 3;
    written.KBN3 = 4;
    ASSERT_TRUE(test::removeInstallation(clinic.installation));
    ASSERT_TRUE(test::insertInstallation(clinic.installation, written));

    InstallationRecord read;
    ASSERT_TRUE(clinic.installation.find(read));
    EXPECT_EQ(read.KBN, 1);
    EXPECT_EQ(read.KBN2, 2);
    EXPECT_EQ(read.RDATE, QStringLiteral("20260401"));
    EXPECT_EQ(read.RTIME, QStringLiteral("235959"));
    EXPECT_EQ(read.MASTER, 3);
    EXPECT_EQ(read.KBN3, 4);

    QSqlQuery rows = clinic.connection().select(QStringLiteral("SELECT count(*) FROM \"USER\""));
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.value(0).toInt(), 1);
}

// When MASTER and KBN3 are NULL, they read as 0 and overwrite the preset 1 and 7, while KBN still
// reads its stored 1.
TEST_F(UserStore, NullUpgradeColumnsReadAsZero) {
    exec(QStringLiteral("INSERT INTO \"USER\" (\"KBN\", \"KBN2\") VALUES (1, 2)"));
    InstallationRecord record;
    record.MASTER = 1;
    record.KBN3 = 7;
    ASSERT_TRUE(clinic.installation.find(record));
    EXPECT_EQ(record.KBN, 1);
    EXPECT_EQ(record.MASTER, 0);
    EXPECT_EQ(record.KBN3, 0);
}

// On a closed database the two kinds of call fail differently: queries throw DbError, while
// changes (insert, remove) return false.
TEST(ClosedClinicDatabase, QueriesRaiseAndChangesReportFalse) {
    InstalledFolder folder;
    Connections dataModule;
    ClinicStores clinic(dataModule);
    clinic.close();
    PatientRecord record;
    record.PATIENT_NO = QStringLiteral("1");
    EXPECT_THROW(clinic.patients.find(record), DbError);
    EXPECT_THROW(test::highestDoctorCode(clinic.doctors), DbError);
    EXPECT_FALSE(clinic.patients.insert(record));
    EXPECT_FALSE(test::removeInstallation(clinic.installation));
}
