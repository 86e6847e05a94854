// OrcaReader against the private PostgreSQL server: the clinic
// information cut by double-byte width, the receipt, drug, outcome and
// patient lists, the lookups, and the fixed-width cutting itself.

#include "OrcaTestSupport.h"
#include "db/OrcaConnection.h"
#include "orca/OrcaReader.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace tesmarin;
using namespace tesmarin::test;

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

class OrcaAccess : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fillOrcaDatabase(); }
    static void TearDownTestSuite() { emptyOrcaDatabase(); }

    void SetUp() override {
        ASSERT_FALSE(orcaServer().isEmpty()) << "the PostgreSQL test server is not configured";
        dataModule.setDatabaseName(orcaDatabase());
        access = std::make_unique<OrcaReader>(dataModule, orcaServer(), error,
                                              folder.filePath(QStringLiteral("ORCA.log")), orcaPassword(),
                                              QStringLiteral("postgres"), QStringLiteral("UTF8"));
        ASSERT_EQ(error, 0);
    }

    TempFolder folder;
    RecordingMessenger messages;
    OrcaConnection dataModule;
    int error = -1;
    std::unique_ptr<OrcaReader> access;
};

} // namespace

TEST(FixedWidthText, CutsByDoubleByteWidth) {
    struct Case {
        QString text;
        int position;
        int length;
        QString expected;
    };
    const QList<Case> cases = {
        {s("13ABCDEFG"), 3, 4, s("ABCD")}, // half-width: the same as by characters
        {s("ab漢字cd"), 3, 4, s("漢字")},  // two full-width characters fill four bytes
        {s("ab漢字cd"), 7, 2, s("cd")},
        {s("ab漢字cd"), 4, 2, QString()},       // starts inside 漢: half a character is left out
        {s("ab漢字cd"), 3, 3, s("漢")},         // ends inside 字
        {s("ab漢字cd"), 1, 100, s("ab漢字cd")}, // beyond the end
        {s("ab漢字cd"), 9, 2, QString()},       // after the end
        {s("ｱｲ12"), 3, 2, s("ｲ")},              // half-width kana: two bytes in the system's code
        {s("abc"), 0, 2, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cutFixedWidth(c.text, c.position, c.length), c.expected)
            << c.text.toStdString() << " " << c.position << "," << c.length;
}

TEST_F(OrcaAccess, ClinicInformationIsCutByBytePositions) {
    OrcaClinicRecord clinic;
    clinic.date = QStringLiteral("20240630");
    ASSERT_TRUE(access->readClinic(clinic));
    EXPECT_EQ(clinic.kenBng, s("13"));
    EXPECT_EQ(clinic.tensu, s("1"));
    EXPECT_EQ(clinic.receHspcd, s("1234567"));
    EXPECT_EQ(clinic.hspcdSbt, s("1"));
    EXPECT_EQ(clinic.hspid, s("131234567000001"));
    // The kanji name takes 20 of its 60 bytes; the fields behind it are found
    // only when a full-width character counts as two.
    EXPECT_EQ(clinic.name.trimmed(), s("さくら内科クリニック"));
    EXPECT_EQ(clinic.name.size(), 10 + 40);
    EXPECT_EQ(clinic.open.trimmed(), s("桜田　一郎"));
    EXPECT_EQ(clinic.admin.trimmed(), s("医療法人さくら会"));
    EXPECT_EQ(clinic.syoho, s("1"));
    EXPECT_EQ(clinic.js1.trimmed(), s("東京都千代田区千代田１－１"));
    EXPECT_EQ(clinic.tel, s("03-1234-5678   ")); // the field's 15 bytes
    ASSERT_EQ(clinic.mtlSryka.size(), 2);
    EXPECT_EQ(clinic.mtlSryka[0].sryka, s("01"));
    EXPECT_EQ(clinic.mtlSryka[0].srymi.trimmed(), s("内科"));
    EXPECT_EQ(clinic.mtlSryka[1].sryka, s("12"));
    EXPECT_EQ(clinic.mtlSryka[1].srymi.trimmed(), s("整形外科"));
    EXPECT_EQ(clinic.kbn1, s("1"));
    EXPECT_EQ(clinic.keta, s("07"));
    EXPECT_EQ(clinic.kbn2, s("a"));
    EXPECT_EQ(clinic.kbn3, s("b"));
    EXPECT_EQ(clinic.kbn4, s("c"));

    // The row valid on an earlier date.
    OrcaClinicRecord before;
    before.date = QStringLiteral("20230615");
    ASSERT_TRUE(access->readClinic(before));
    EXPECT_EQ(before.receHspcd, s("7654321"));
    EXPECT_EQ(before.name.trimmed(), s("旧医院"));
    EXPECT_EQ(before.syoho, s("0"));
}

TEST_F(OrcaAccess, PatientAndInsuranceLookups) {
    QString kana = QStringLiteral("previous");
    EXPECT_EQ(access->findPatientId(QStringLiteral("1002"), kana), 2);
    EXPECT_EQ(kana, s("スズキ　ハナコ"));
    EXPECT_EQ(access->findPatientId(QStringLiteral("9999"), kana), 0);
    EXPECT_EQ(kana, QString());

    OrcaInsuranceCombination combination;
    ASSERT_TRUE(access->findInsuranceCombination(2, combination, 2));
    EXPECT_EQ(combination.ptid, 2);
    EXPECT_EQ(combination.hkncombinum, 2);
    EXPECT_EQ(combination.hknid, 22);
    EXPECT_EQ(combination.hknnum, s("060"));
    EXPECT_EQ(combination.hojokbn, QString()); // null column: left as it was
    OrcaInsuranceCombination none;
    EXPECT_FALSE(access->findInsuranceCombination(3, none, 2));

    // The combinations of the patients with acts in June, in one query:
    // patients 1 and 2 of this institution, not patient 3 (no acts) nor the
    // other institution's patient 1.
    OrcaInsuranceCombinations combinations;
    ASSERT_TRUE(access->listInsuranceCombinations(QStringLiteral("202406"), combinations));
    QStringList keys;
    for (const OrcaInsuranceCombination& each : combinations)
        keys.append(QStringLiteral("%1/%2/%3").arg(each.ptid).arg(each.hkncombinum).arg(each.hknnum));
    keys.sort();
    EXPECT_EQ(keys, (QStringList{s("1/1/001"), s("2/1/001"), s("2/2/060")}));

    // Institution 1 alone: patients 1, 2 and 3 (institution 2 has two more).
    OrcaPatients patients;
    ASSERT_TRUE(access->listPatients(patients));
    ASSERT_EQ(patients.size(), 3);
}

TEST_F(OrcaAccess, ReceiptListChecksItsArgumentsAndOrdersRows) {
    OrcaReceiptLines list;
    EXPECT_FALSE(access->listReceiptLines(QStringLiteral("20246"), 1, list, 1, QStringLiteral("1")));
    EXPECT_FALSE(access->listReceiptLines(QStringLiteral("202406"), 0, list, 1, QStringLiteral("1")));
    EXPECT_TRUE(list.isEmpty());

    ASSERT_TRUE(access->listReceiptLines(QStringLiteral("202406"), 1, list, 1, QStringLiteral("1")));
    ASSERT_EQ(list.size(), 15); // the receipt marked "9" is left out
    EXPECT_EQ(list.first().ptnum, s("1001"));
    EXPECT_EQ(list.first().totalten, 700);
    EXPECT_EQ(list.first().kananame, s("ヤマダ　タロウ"));
    EXPECT_TRUE(list.first().recedata.startsWith(s("RE,9,1112,202406,山田　太郎")));
    // The CR the receipt system stores at the end of a record is not read.
    for (const OrcaReceiptLine& record : list)
        EXPECT_FALSE(record.recedata.contains(QLatin1Char('\r'))) << record.recedata.toStdString();
    EXPECT_EQ(list[6].sjkbn, s("1"));
    EXPECT_EQ(list.last().ptnum, s("1002"));
    EXPECT_EQ(list.last().teisyutusaki, 1);
    EXPECT_EQ(list.last().sryym, 202406);

    OrcaReceiptLines withoutRounding;
    ASSERT_TRUE(
        access->listReceiptLines(QStringLiteral("202406"), 1, withoutRounding, 0, QStringLiteral("1")));
    EXPECT_EQ(withoutRounding.size(), 16);

    OrcaReceiptLines national;
    ASSERT_TRUE(access->listReceiptLines(QStringLiteral("202406"), 2, national, 1, QStringLiteral("1")));
    EXPECT_EQ(national.size(), 3);
}

TEST_F(OrcaAccess, DrugListTakesDrugSlotsOfActsWithoutPoints) {
    OrcaDrugRecords drugs;
    ASSERT_TRUE(access->listOutsideDrugs(QStringLiteral("202406"), 1, drugs));
    QStringList codes;
    for (const OrcaDrugRecord& drug : drugs)
        codes.append(drug.cd);
    // 620005678 carries points, 620007777 is of kind 213; the procedure in
    // slot 1 of the first act is not a drug.
    EXPECT_EQ(codes, (QStringList{s("620001234"), s("610000111"), s("620009999")}));
    const OrcaDrugRecord& first = drugs.first();
    EXPECT_EQ(first.ptid, 1);
    EXPECT_EQ(first.suryo, s("2"));
    EXPECT_EQ(first.kaisu, 1);
    EXPECT_EQ(first.sryKbn, s("21"));
    EXPECT_EQ(first.srysyuKbn, s("210"));
    EXPECT_EQ(first.nyugaikbn, s("2"));
    EXPECT_EQ(first.zaikaisu, 14);
    EXPECT_EQ(first.hkncombi, 1);
    EXPECT_EQ(first.day[2], 1);
    EXPECT_EQ(first.day[16], 1);
    EXPECT_EQ(first.day[0], 0);
    EXPECT_EQ(drugs[2].hkncombi, 2);

    OrcaDrugRecords allKinds;
    ASSERT_TRUE(access->listOutsideDrugs(QStringLiteral("202406"), 0, allKinds));
    EXPECT_EQ(allKinds.size(), 4);
}

TEST_F(OrcaAccess, OutcomeListHoldsTheMonthsOutcomes) {
    OrcaOutcomes outcomes;
    ASSERT_TRUE(access->listOutcomes(QStringLiteral("202406"), outcomes));
    ASSERT_EQ(outcomes.size(), 3);
    for (const OrcaOutcome& outcome : outcomes) {
        EXPECT_EQ(outcome.ptid, 1);
        EXPECT_TRUE(outcome.tenkiymd.startsWith(s("202406")));
    }
    OrcaOutcomes july;
    ASSERT_TRUE(access->listOutcomes(QStringLiteral("202407"), july));
    ASSERT_EQ(july.size(), 1);
    EXPECT_EQ(july.first().byomei, s("脂質異常症"));
    EXPECT_EQ(july.first().khnbyomeicd, s("8844446"));
}
