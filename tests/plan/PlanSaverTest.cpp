// Saving a plan in the clinic database: serials, replacement, the working
// copy, the patient updates, a failed insert, doctor names.

#include "plan/shared/PlanSaver.h"

#include "PlanTestSupport.h"
#include "core/AppSettings.h"
#include "core/Clock.h"
#include "plan/shared/PlanRules.h"

#include <gtest/gtest.h>

namespace tesmarin {
namespace {

using test::basicPlan;
using test::PlanDatabase;

// Google Test builds a new fixture object for each test, so every test starts with its own
// PlanDatabase (program folder, connections and clinic stores), a fresh recorder and a fresh
// clock.
class PlanSaverTest : public ::testing::Test, protected PlanDatabase {
protected:
    void SetUp() override {
        // Every test saves plans for patient "123". Its sex 2 and birthday are compared with the
        // patient row after a save, and its SYUBYO starts at the default 0.
        addPatient(QStringLiteral("123"), QStringLiteral("山田　花子"), 2, QStringLiteral("19600315"));
    }
    test::RecordingMessenger messages;
    // The stamps the tests expect match this clock. Its time 10:20:30 is the RTIME "102030"
    // checked below, not the "090000" that basicPlan puts in the plan.
    FixedClock clock{QDateTime(QDate(2026, 4, 1), QTime(10, 20, 30))};
};

TEST_F(PlanSaverTest, SerialCountAndStampsOfEachSave) {
    PlanSaver saver(clinic);
    StoredPlan plan = basicPlan(QStringLiteral("123"), QStringLiteral("20260401"), 0);
    // Toroku's first number becomes the stored COUNT: 3 here, although basicPlan set 0. The Result
    // converts to true on success.
    ASSERT_TRUE(saver.Toroku(plan, 3, 1, false));
    std::optional<StoredPlan> stored = this->plan(QStringLiteral("123"), QStringLiteral("20260401"));
    ASSERT_TRUE(stored);
    // basicPlan already sets CNT to 1, so this first check alone does not show that the saver
    // assigns the serial. The second save shows it.
    EXPECT_EQ(stored->CNT, 1);
    EXPECT_EQ(stored->COUNT, 3);
    EXPECT_EQ(stored->RDATE, QStringLiteral("20260401"));
    EXPECT_EQ(stored->RTIME, QStringLiteral("102030"));

    // The same date again replaces the row and takes the next serial.
    plan.TASSEI = QStringLiteral("二度目");
    // plan.CNT is still 1 here, yet the replacement row gets 2, so the serial comes from what is
    // already stored and not from the plan passed in.
    ASSERT_TRUE(saver.Toroku(plan, 3, 1, false));
    const StoredPlanList rows = plans(QStringLiteral("123"));
    // The second save left a single row for the date, so the save replaced the row and did not add
    // one.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().CNT, 2);
    EXPECT_EQ(rows.first().TASSEI, QStringLiteral("二度目"));

    // Another date adds a row; the serial counts over all of the patient's rows.
    StoredPlan next = basicPlan(QStringLiteral("123"), QStringLiteral("20260501"), 0);
    // Only one row exists for the patient at this point, but serials 1 and 2 are already used, so
    // the new date's row gets 3.
    ASSERT_TRUE(saver.Toroku(next, 4, 1, false));
    EXPECT_EQ(plans(QStringLiteral("123")).size(), 2);
    EXPECT_EQ(this->plan(QStringLiteral("123"), QStringLiteral("20260501"))->CNT, 3);
}

// Toroku's second number becomes the patient's SYUBYO, here 3 over the 0 from SetUp. The patient's
// RDATE takes the clock's date, not the plan's older stamp.
TEST_F(PlanSaverTest, PatientIsMarkedAndGetsTheMainDisease) {
    PlanSaver saver(clinic);
    StoredPlan plan = basicPlan(QStringLiteral("123"), QStringLiteral("20260401"), 1);
    ASSERT_TRUE(saver.Toroku(plan, 1, 3, false));
    const std::optional<PatientRecord> patient = this->patient(QStringLiteral("123"));
    ASSERT_TRUE(patient);
    // LKBN starts unset because addPatient leaves it at its default, so a 1 here was written by
    // the save.
    EXPECT_EQ(patient->LKBN, 1);
    EXPECT_EQ(patient->SYUBYO, 3);
    EXPECT_EQ(patient->RDATE, QStringLiteral("20260401"));
    // The name and birthday on the patient are the patient table's own.
    EXPECT_EQ(patient->PATIENT_NM, QStringLiteral("山田　花子"));
    EXPECT_EQ(patient->BIRTHDAY, QStringLiteral("19600315"));
}

// A working-copy plan is one whose KDATE is workingCopyDate(). It survives repeated saves and
// saves of other patients, and only a dated save for the same patient removes it.
TEST_F(PlanSaverTest, WorkingCopyStaysUntilADatedPlanIsSaved) {
    PlanSaver saver(clinic);
    StoredPlan copy = basicPlan(QStringLiteral("123"), workingCopyDate(), 1);
    ASSERT_TRUE(saver.Toroku(copy, 1, 1, false));
    // Saving the working copy twice leaves one row, the same replacement rule that dated plans
    // follow.
    ASSERT_TRUE(saver.Toroku(copy, 1, 1, false));
    ASSERT_EQ(plans(QStringLiteral("123")).size(), 1);
    EXPECT_TRUE(plan(QStringLiteral("123"), workingCopyDate()));

    // Another patient's working copy is not touched.
    addPatient(QStringLiteral("456"), QStringLiteral("別の人"), 1, QStringLiteral("19500101"));
    StoredPlan other = basicPlan(QStringLiteral("456"), workingCopyDate(), 1);
    // A second patient with its own working copy shows below that the dated save removes only
    // patient 123's copy.
    ASSERT_TRUE(saver.Toroku(other, 1, 1, false));

    StoredPlan dated = basicPlan(QStringLiteral("123"), QStringLiteral("20260401"), 1);
    ASSERT_TRUE(saver.Toroku(dated, 1, 1, false));
    // The dated save has removed patient 123's working copy while storing the dated plan.
    EXPECT_FALSE(plan(QStringLiteral("123"), workingCopyDate()));
    EXPECT_TRUE(plan(QStringLiteral("123"), QStringLiteral("20260401")));
    EXPECT_TRUE(plan(QStringLiteral("456"), workingCopyDate()));
}

// The stored plan, the working copy and the patient row all exist before the failing save, so each
// can be checked for being left as it was.
TEST_F(PlanSaverTest, AFailedInsertKeepsTheStoredPlanAndTheWorkingCopy) {
    PlanSaver saver(clinic);
    StoredPlan plan = basicPlan(QStringLiteral("123"), QStringLiteral("20260401"), 1);
    plan.TASSEI = QStringLiteral("保存済み");
    ASSERT_TRUE(saver.Toroku(plan, 1, 1, false));
    StoredPlan copy = basicPlan(QStringLiteral("123"), workingCopyDate(), 1);
    ASSERT_TRUE(saver.Toroku(copy, 1, 1, false));
    // This snapshot is taken after both successful saves, so SYUBYO here is the value the failed
    // save must leave unchanged.
    const std::optional<PatientRecord> before = patient(QStringLiteral("123"));

    // A goal text longer than its column makes the insert fail.
    plan.TASSEI = QString(600, QChar(u'あ'));
    // Had this save gone through, COUNT would be 2 and SYUBYO 3. The checks below use those
    // numbers to show that neither change was applied.
    const Result failed = saver.Toroku(plan, 2, 3, false);
    EXPECT_FALSE(failed);
    // A failed Result converts to false and carries a non-empty error text that can be shown to
    // the user.
    EXPECT_FALSE(failed.error().isEmpty());

    const std::optional<StoredPlan> kept = this->plan(QStringLiteral("123"), QStringLiteral("20260401"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->TASSEI, QStringLiteral("保存済み"));
    EXPECT_EQ(kept->COUNT, 1);
    // Nothing that follows a successful save happened.
    EXPECT_TRUE(this->plan(QStringLiteral("123"), workingCopyDate()));
    EXPECT_EQ(patient(QStringLiteral("123"))->SYUBYO, before->SYUBYO);
}

TEST_F(PlanSaverTest, AFollowUpChangeThatFailsUndoesTheWholeSave) {
    // A stored plan and its working copy, then the patient row refuses
    // updates (an engine trigger): the replacement, the working-copy
    // deletion and the patient updates belong to one unit.
    storePlan(basicPlan(QStringLiteral("123"), QStringLiteral("20260401"), 1));
    storePlan(basicPlan(QStringLiteral("123"), workingCopyDate(), 1));
    // exec asserts that each statement succeeds. If creating the exception or the trigger fails,
    // the helper reports the failure and the SQL text.
    exec(QStringLiteral("CREATE EXCEPTION TEST_REFUSED 'refused by the test'"));
    exec(QStringLiteral("CREATE TRIGGER TEST_REFUSE_PATIENT FOR \"PATIENT\" BEFORE UPDATE AS BEGIN "
                        "EXCEPTION TEST_REFUSED; END"));
    PlanSaver saver(clinic);
    StoredPlan plan = basicPlan(QStringLiteral("123"), QStringLiteral("20260401"), 1);
    plan.TASSEI = QStringLiteral("書き換え");
    // Writing the plan row itself is allowed. Only the later patient update is refused by the
    // trigger, so the whole unit has to be rolled back.
    const Result saved = saver.Toroku(plan, 2, 1, false);
    EXPECT_FALSE(saved);
    EXPECT_FALSE(saved.error().isEmpty());
    // No transaction is left open on the shared connection after the failure, so later statements
    // do not run inside a half-finished unit.
    EXPECT_FALSE(clinic.connection().hasOpenTransaction());
    const std::optional<StoredPlan> kept = this->plan(QStringLiteral("123"), QStringLiteral("20260401"));
    ASSERT_TRUE(kept);
    // The stored plan does not have the new goal text, so the replacement was undone along with
    // the refused update.
    EXPECT_NE(kept->TASSEI, QStringLiteral("書き換え"));
    EXPECT_TRUE(this->plan(QStringLiteral("123"), workingCopyDate()));
}

TEST_F(PlanSaverTest, PdfChoiceIsRemembered) {
    PlanSaver saver(clinic);
    StoredPlan plan = basicPlan(QStringLiteral("123"), QStringLiteral("20260401"), 1);
    // Toroku's last argument is the PDF choice. true stores the setting as "1", and false below
    // stores an empty string.
    ASSERT_TRUE(saver.Toroku(plan, 1, 1, true));
    EXPECT_EQ(setting(settings::param::pdfTicked), QStringLiteral("1"));
    ASSERT_TRUE(saver.Toroku(plan, 1, 1, false));
    EXPECT_EQ(setting(settings::param::pdfTicked), QString());
}

// SaveDctr trims the name, ignores a name already registered, and skips a blank name while still
// returning true. New names get codes 1, 2 and so on in the order they arrive.
TEST_F(PlanSaverTest, DoctorNamesAreRegisteredOnce) {
    PlanSaver saver(clinic);
    EXPECT_TRUE(saver.SaveDctr(QStringLiteral(" 佐藤 一郎 "), 1));
    // After trimming, this name equals the first one, so it adds no second row.
    EXPECT_TRUE(saver.SaveDctr(QStringLiteral("佐藤 一郎"), 1));
    // A name of spaces alone is accepted without error but adds no row, as the count of 2 below
    // shows.
    EXPECT_TRUE(saver.SaveDctr(QStringLiteral("  "), 1));
    EXPECT_TRUE(saver.SaveDctr(QStringLiteral("看護 花子"), 2));
    const DoctorRecords rows = doctors();
    // Four calls made two rows: one for the trimmed name and one for the other name.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].DR_CD, 1);
    EXPECT_EQ(rows[0].DR_NM, QStringLiteral("佐藤 一郎"));
    EXPECT_EQ(rows[0].KBN, 1);
    // The doctor's stamps come from the clock: RTIME "102030" is its 10:20:30.
    EXPECT_EQ(rows[0].RDATE, QStringLiteral("20260401"));
    EXPECT_EQ(rows[0].RTIME, QStringLiteral("102030"));
    EXPECT_EQ(rows[1].DR_CD, 2);
    EXPECT_EQ(rows[1].KBN, 2);
}

} // namespace
} // namespace tesmarin
