// Two workstations saving at the same moment: plans of one patient, the
// same new doctor name and template phrases of one subject, each through a
// connection of its own (two threads on one clinic database).

#include "PlanTestSupport.h"
#include "core/TextHelpers.h"
#include "db/ClinicStores.h"
#include "plan/phrases/FormPhrases.h"
#include "plan/shared/PlanSaver.h"

#include <QSet>
#include <gtest/gtest.h>
#include <latch>
#include <thread>

namespace tesmarin {
namespace {

using test::basicPlan;
using test::PlanDatabase;

// What one workstation's save did.
struct SaveOutcome {
    Result plan;
    Result doctor;
    bool phraseAdded = false;
    bool phraseAdded2022 = false;
};

class ConcurrentSaveTest : public ::testing::Test, protected PlanDatabase {
protected:
    void SetUp() override {
        addPatient(QStringLiteral("123"), QStringLiteral("山田　花子"), 2, QStringLiteral("19600315"));
    }
};

TEST_F(ConcurrentSaveTest, TwoConnectionsSavingAtOnceKeepBothPlansTheDoctorOnceAndBothPhrases) {
    const int rounds = 8;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        const QString doctorName = QStringLiteral("新任 医師%1").arg(round);
        SaveOutcome outcomes[2];
        std::latch start(2);
        auto workstation = [&](int which) {
            // A connection of its own, opened in its own thread.
            Connections ownModule;
            ClinicStores ownClinic(ownModule);
            StoredPlan plan = basicPlan(
                QStringLiteral("123"),
                QStringLiteral("2026%1%2").arg(round + 1, 2, 10, QLatin1Char('0')).arg(10 + which), 1);
            PlanSaver saver(ownClinic);
            const std::unique_ptr<FormPhrases> phrases = makeFormPhrases2024(ownClinic);
            const std::unique_ptr<FormPhrases> phrases2022 = makeFormPhrases2022(ownClinic);
            start.arrive_and_wait();
            outcomes[which].plan = saver.Toroku(plan, 1, 1, false);
            outcomes[which].doctor = saver.SaveDctr(doctorName, 1);
            outcomes[which].phraseAdded =
                phrases->add(0, 0, QStringLiteral("語句 %1-%2").arg(round).arg(which));
            outcomes[which].phraseAdded2022 =
                phrases2022->add(0, 1, QStringLiteral("目標 %1-%2").arg(round).arg(which));
        };
        std::thread first(workstation, 0);
        std::thread second(workstation, 1);
        first.join();
        second.join();
        for (const SaveOutcome& outcome : outcomes) {
            EXPECT_TRUE(outcome.plan) << outcome.plan.error().toStdString();
            EXPECT_TRUE(outcome.doctor) << outcome.doctor.error().toStdString();
            EXPECT_TRUE(outcome.phraseAdded);
            EXPECT_TRUE(outcome.phraseAdded2022);
        }
        int named = 0;
        for (const DoctorRecord& doctor : doctors())
            named += doctor.DR_NM == doctorName ? 1 : 0;
        EXPECT_EQ(named, 1);
    }

    // Every plan is stored, each under a serial of its own.
    const StoredPlanList stored = plans(QStringLiteral("123"));
    EXPECT_EQ(stored.size(), 2 * rounds);
    QSet<int> serials;
    for (const StoredPlan& plan : stored)
        serials.insert(plan.CNT);
    EXPECT_EQ(serials.size(), stored.size());
    // Every doctor under a code of its own.
    QSet<int> codes;
    const DoctorRecords rows = doctors();
    for (const DoctorRecord& doctor : rows)
        codes.insert(doctor.DR_CD);
    EXPECT_EQ(rows.size(), rounds);
    EXPECT_EQ(codes.size(), rows.size());
    // Every phrase kept, numbered apart, labelled after its number.
    const Phrase2024Records phrases = phrases2024(1);
    QSet<QString> texts;
    QSet<int> numbers;
    for (const Phrase2024Record& phrase : phrases) {
        if (!phrase.NAIYO.startsWith(QStringLiteral("語句 ")))
            continue;
        texts.insert(phrase.NAIYO);
        numbers.insert(phrase.TK_CD);
        QString label;
        circledNumber(phrase.TK_CD, label);
        EXPECT_EQ(phrase.NUM, label);
    }
    EXPECT_EQ(texts.size(), 2 * rounds);
    EXPECT_EQ(numbers.size(), 2 * rounds);
    Phrase2022Records phrases2022;
    clinic.phrases.list2022(phrases2022);
    QSet<int> numbers2022;
    for (const Phrase2022Record& phrase : phrases2022) {
        if (phrase.NAIYO.startsWith(QStringLiteral("目標 ")))
            numbers2022.insert(phrase.TK_CD);
    }
    EXPECT_EQ(numbers2022.size(), 2 * rounds);
}

} // namespace
} // namespace tesmarin
