// Which editor opens a patient's plan, and with what (the command line
// "--open-plan" and the patient selection share this rule).

#include "plan/shared/PlanOpening.h"

#include "PlanTestSupport.h"
#include "core/AppSettings.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace tesmarin {
namespace {

// Each test starts with one patient, "000123", and the form revision setting at "3". Tests that
// change the setting do so on this fixture's database.
class PlanOpeningTest : public ::testing::Test, protected test::PlanDatabase {
protected:
    void SetUp() override {
        addPatient(QStringLiteral("000123"), QStringLiteral("山田　花子"), 2, QStringLiteral("19600315"), 2);
        set(settings::data::formRevision, QStringLiteral("3"));
    }
};

TEST_F(PlanOpeningTest, APatientWithoutPlansGetsANewPlanWithTheMainDisease) {
    // The chart number is given padded with spaces and comes back trimmed. With no stored plan,
    // the result is mode 1, an empty date, count 0, and revision 3 taken from the setting.
    const PlanOpening opening = decidePlanOpening(clinic, QStringLiteral(" 000123 "), QString());
    EXPECT_EQ(opening.error, QString());
    EXPECT_EQ(opening.revision, 3);
    EXPECT_EQ(opening.patientNo, QStringLiteral("000123"));
    EXPECT_EQ(opening.mode, 1);
    EXPECT_EQ(opening.kdate, QString());
    EXPECT_EQ(opening.count, 0);
    EXPECT_EQ(opening.disease, 2);
}

// Of the plans dated 20260301 and 20260101, the later one opens with its count 2. A plan stored
// under 99999999 is then chosen ahead of both, and its count 3 comes with it.
TEST_F(PlanOpeningTest, WithoutADateTheWorkingCopyOrTheNewestPlanOpens) {
    storePlan(test::basicPlan(QStringLiteral("000123"), QStringLiteral("20260301"), 2));
    storePlan(test::basicPlan(QStringLiteral("000123"), QStringLiteral("20260101"), 1));
    PlanOpening opening = decidePlanOpening(clinic, QStringLiteral("000123"), QString());
    EXPECT_EQ(opening.mode, 2);
    EXPECT_EQ(opening.kdate, QStringLiteral("20260301"));
    EXPECT_EQ(opening.count, 2);

    storePlan(test::basicPlan(QStringLiteral("000123"), QStringLiteral("99999999"), 3));
    opening = decidePlanOpening(clinic, QStringLiteral("000123"), QString());
    EXPECT_EQ(opening.kdate, QStringLiteral("99999999"));
    EXPECT_EQ(opening.count, 3);
}

// Each case pairs a revision and an optional listed count with the expected count. For example,
// revision 1 with 5 listed gives 5, but revision 1 with no listing gives the stored 2, and
// revisions 2 and 3 give 2 even when 5 are listed.
TEST_F(PlanOpeningTest, TheNewestPlanOpensWithTheCountTheRevisionsEditorTakes) {
    struct Case {
        int revision;
        std::optional<int> plansListed;
        int count;
    };
    storePlan(test::basicPlan(QStringLiteral("000123"), QStringLiteral("20260301"), 2));
    // The 2022 editor counts the plans the selection lists; the others and
    // the command line (no listing) take the stored count.
    for (const Case& c : {Case{1, 5, 5}, Case{1, std::nullopt, 2}, Case{2, 5, 2}, Case{3, 5, 2}}) {
        SCOPED_TRACE(c.revision);
        const NewestPlanOpening newest =
            openingOfNewestPlan(clinic, QStringLiteral("000123"), c.revision, c.plansListed);
        EXPECT_EQ(newest.mode, 2);
        EXPECT_EQ(newest.kdate, QStringLiteral("20260301"));
        EXPECT_EQ(newest.count, c.count);
    }
    // A second patient with no plans gets mode 1, an empty date and count 0, even though a listed
    // count of 0 is passed.
    addPatient(QStringLiteral("000124"), QStringLiteral("山田　一郎"), 1, QStringLiteral("19500101"), 1);
    const NewestPlanOpening none = openingOfNewestPlan(clinic, QStringLiteral("000124"), 1, 0);
    EXPECT_EQ(none.mode, 1);
    EXPECT_EQ(none.kdate, QString());
    EXPECT_EQ(none.count, 0);
}

TEST_F(PlanOpeningTest, ADateOpensThatPlan) {
    storePlan(test::basicPlan(QStringLiteral("000123"), QStringLiteral("20260301"), 2));
    storePlan(test::basicPlan(QStringLiteral("000123"), QStringLiteral("20260101"), 1));
    // A given date opens that plan instead of the newest one, with the count stored on it: 1 here,
    // not 2.
    const PlanOpening opening =
        decidePlanOpening(clinic, QStringLiteral("000123"), QStringLiteral("20260101"));
    EXPECT_EQ(opening.error, QString());
    EXPECT_EQ(opening.mode, 2);
    EXPECT_EQ(opening.kdate, QStringLiteral("20260101"));
    EXPECT_EQ(opening.count, 1);
}

TEST_F(PlanOpeningTest, RefusesWhatCannotBeOpened) {
    struct Case {
        const char* what;
        QString version;
        QString patient;
        QString kdate;
        QString errorPart;
    };
    // Each refusal is matched only on part of its message: the unknown chart number or date is
    // echoed back, and "版 4" appears for version 4.
    const Case cases[] = {
        {"unknown patient", QStringLiteral("3"), QStringLiteral("999"), QString(), QStringLiteral("999")},
        {"no chart number", QStringLiteral("3"), QString(), QString(),
         QStringLiteral("患者が見つかりません")},
        {"unknown plan", QStringLiteral("3"), QStringLiteral("000123"), QStringLiteral("20250101"),
         QStringLiteral("20250101")},
        {"unknown form", QStringLiteral("4"), QStringLiteral("000123"), QString(), QStringLiteral("版 4")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set(settings::data::formRevision, c.version);
        const PlanOpening opening = decidePlanOpening(clinic, c.patient, c.kdate);
        EXPECT_TRUE(opening.error.contains(c.errorPart)) << opening.error.toStdString();
    }
    // The 2022 form (also the default) and the 2024 form open their editors.
    const std::pair<QString, int> opened[] = {
        {QStringLiteral("2"), 2}, {QStringLiteral("1"), 1}, {QString(), 1}};
    for (const auto& [version, revision] : opened) {
        SCOPED_TRACE(version.toStdString());
        set(settings::data::formRevision, version);
        const PlanOpening opening = decidePlanOpening(clinic, QStringLiteral("000123"), QString());
        EXPECT_EQ(opening.error, QString());
        EXPECT_EQ(opening.revision, revision);
    }
}

// Runs the built program as a child process with its own home folder. Both argument lists lack a
// chart number, so each run must exit with code 2 and print the usage line on standard error.
TEST(PlanOpeningCommand, AChartNumberIsRequired) {
    test::TempFolder home;
    for (const QStringList& arguments : {QStringList{QStringLiteral("--open-plan")},
                                         QStringList{QStringLiteral("--open-plan"), QStringLiteral("--kdate"),
                                                     QStringLiteral("20260101")}}) {
        QProcess program;
        program.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        program.start(QStringLiteral(TESMARIN_EXE),
                      QStringList{QStringLiteral("--home"), home.path()} + arguments);
        // The 60-second wait makes a hung program fail the test instead of blocking it, and ASSERT
        // stops the loop at that point.
        ASSERT_TRUE(program.waitForFinished(60000));
        EXPECT_EQ(program.exitCode(), 2);
        EXPECT_TRUE(program.readAllStandardError().contains("usage: tesmarin --open-plan NO"));
    }
}

} // namespace
} // namespace tesmarin
