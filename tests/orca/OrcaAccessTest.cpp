// TPGDataAccess against the private PostgreSQL server: the clinic
// information cut by double-byte width, the receipt, drug, outcome and
// patient lists, the lookups, and the fixed-width cutting itself.

#include "OrcaTestSupport.h"
#include "db/OrcaDataModule.h"
#include "orca/PGDataAccess.h"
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
        access = std::make_unique<TPGDataAccess>(dataModule, orcaServer(), error,
                                                 folder.filePath(QStringLiteral("ORCA.log")), orcaPassword(),
                                                 QStringLiteral("postgres"), QStringLiteral("UTF8"));
        ASSERT_EQ(error, 0);
    }

    TempFolder folder;
    RecordingMessenger messages;
    TDMDB dataModule;
    int error = -1;
    std::unique_ptr<TPGDataAccess> access;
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
    TMInfSstinfRecord clinic;
    clinic.mstDate = QStringLiteral("20240630");
    ASSERT_TRUE(access->IFGetSst(clinic));
    EXPECT_EQ(clinic.mstKenBng, s("13"));
    EXPECT_EQ(clinic.mstTensu, s("1"));
    EXPECT_EQ(clinic.mstReceHspcd, s("1234567"));
    EXPECT_EQ(clinic.mstHspcdSbt, s("1"));
    EXPECT_EQ(clinic.mstHspid, s("131234567000001"));
    // The kanji name takes 20 of its 60 bytes; the fields behind it are found
    // only when a full-width character counts as two.
    EXPECT_EQ(clinic.mstName.trimmed(), s("さくら内科クリニック"));
    EXPECT_EQ(clinic.mstName.size(), 10 + 40);
    EXPECT_EQ(clinic.mstOpen.trimmed(), s("桜田　一郎"));
    EXPECT_EQ(clinic.mstAdmin.trimmed(), s("医療法人さくら会"));
    EXPECT_EQ(clinic.mstSyoho, s("1"));
    EXPECT_EQ(clinic.mstJs1.trimmed(), s("東京都千代田区千代田１－１"));
    EXPECT_EQ(clinic.mstTel, s("03-1234-5678   ")); // the field's 15 bytes
    ASSERT_EQ(clinic.mtlSryka.size(), 2);
    EXPECT_EQ(clinic.mtlSryka[0].mstSryka, s("01"));
    EXPECT_EQ(clinic.mtlSryka[0].mstSrymi.trimmed(), s("内科"));
    EXPECT_EQ(clinic.mtlSryka[1].mstSryka, s("12"));
    EXPECT_EQ(clinic.mtlSryka[1].mstSrymi.trimmed(), s("整形外科"));
    EXPECT_EQ(clinic.mstKbn1, s("1"));
    EXPECT_EQ(clinic.mstKeta, s("07"));
    EXPECT_EQ(clinic.mstKbn2, s("a"));
    EXPECT_EQ(clinic.mstKbn3, s("b"));
    EXPECT_EQ(clinic.mstKbn4, s("c"));

    // The row valid on an earlier date.
    TMInfSstinfRecord before;
    before.mstDate = QStringLiteral("20230615");
    ASSERT_TRUE(access->IFGetSst(before));
    EXPECT_EQ(before.mstReceHspcd, s("7654321"));
    EXPECT_EQ(before.mstName.trimmed(), s("旧医院"));
    EXPECT_EQ(before.mstSyoho, s("0"));
}

TEST_F(OrcaAccess, PatientAndInsuranceLookups) {
    QString kana = QStringLiteral("previous");
    EXPECT_EQ(access->IFGetPtid(QStringLiteral("1002"), kana), 2);
    EXPECT_EQ(kana, s("スズキ　ハナコ"));
    EXPECT_EQ(access->IFGetPtid(QStringLiteral("9999"), kana), 0);
    EXPECT_EQ(kana, QString());

    THknCombi combination;
    ASSERT_TRUE(access->IFGetHCmb(2, combination, 2));
    EXPECT_EQ(combination.ptid, 2);
    EXPECT_EQ(combination.hkncombinum, 2);
    EXPECT_EQ(combination.hknid, 22);
    EXPECT_EQ(combination.hknnum, s("060"));
    EXPECT_EQ(combination.hojokbn, QString()); // null column: left as it was
    THknCombi none;
    EXPECT_FALSE(access->IFGetHCmb(3, none, 2));

    // The combinations of the patients with acts in June, in one query:
    // patients 1 and 2 of this institution, not patient 3 (no acts) nor the
    // other institution's patient 1.
    THknCombiList combinations;
    ASSERT_TRUE(access->IFMakeHCmbList(QStringLiteral("202406"), combinations));
    QStringList keys;
    for (const THknCombi& each : combinations)
        keys.append(QStringLiteral("%1/%2/%3").arg(each.ptid).arg(each.hkncombinum).arg(each.hknnum));
    keys.sort();
    EXPECT_EQ(keys, (QStringList{s("1/1/001"), s("2/1/001"), s("2/2/060")}));

    // Institution 1 alone: patients 1, 2 and 3 (institution 2 has two more).
    TPtinfList patients;
    ASSERT_TRUE(access->IFMakePtinfList(patients));
    ASSERT_EQ(patients.size(), 3);
}

TEST_F(OrcaAccess, ReceiptListChecksItsArgumentsAndOrdersRows) {
    TReceDenList list;
    EXPECT_FALSE(access->IFMakeReceList(QStringLiteral("20246"), 1, list, 1, QStringLiteral("1")));
    EXPECT_FALSE(access->IFMakeReceList(QStringLiteral("202406"), 0, list, 1, QStringLiteral("1")));
    EXPECT_TRUE(list.isEmpty());

    ASSERT_TRUE(access->IFMakeReceList(QStringLiteral("202406"), 1, list, 1, QStringLiteral("1")));
    ASSERT_EQ(list.size(), 15); // the receipt marked "9" is left out
    EXPECT_EQ(list.first().ptnum, s("1001"));
    EXPECT_EQ(list.first().totalten, 700);
    EXPECT_EQ(list.first().kananame, s("ヤマダ　タロウ"));
    EXPECT_TRUE(list.first().recedata.startsWith(s("RE,9,1112,202406,山田　太郎")));
    // The CR the receipt system stores at the end of a record is not read.
    for (const TReceDen& record : list)
        EXPECT_FALSE(record.recedata.contains(QLatin1Char('\r'))) << record.recedata.toStdString();
    EXPECT_EQ(list[6].sjkbn, s("1"));
    EXPECT_EQ(list.last().ptnum, s("1002"));
    EXPECT_EQ(list.last().teisyutusaki, 1);
    EXPECT_EQ(list.last().sryym, 202406);

    TReceDenList withoutRounding;
    ASSERT_TRUE(access->IFMakeReceList(QStringLiteral("202406"), 1, withoutRounding, 0, QStringLiteral("1")));
    EXPECT_EQ(withoutRounding.size(), 16);

    TReceDenList national;
    ASSERT_TRUE(access->IFMakeReceList(QStringLiteral("202406"), 2, national, 1, QStringLiteral("1")));
    EXPECT_EQ(national.size(), 3);
}

TEST_F(OrcaAccess, DrugListTakesDrugSlotsOfActsWithoutPoints) {
    TSryRecordList drugs;
    ASSERT_TRUE(access->IFMakeYkziList(QStringLiteral("202406"), 1, drugs));
    QStringList codes;
    for (const TSryRecord& drug : drugs)
        codes.append(drug.mstCd);
    // 620005678 carries points, 620007777 is of kind 213; the procedure in
    // slot 1 of the first act is not a drug.
    EXPECT_EQ(codes, (QStringList{s("620001234"), s("610000111"), s("620009999")}));
    const TSryRecord& first = drugs.first();
    EXPECT_EQ(first.minPtid, 1);
    EXPECT_EQ(first.mstSuryo, s("2"));
    EXPECT_EQ(first.minKaisu, 1);
    EXPECT_EQ(first.mstSryKbn, s("21"));
    EXPECT_EQ(first.mstSrysyuKbn, s("210"));
    EXPECT_EQ(first.mstNyugaikbn, s("2"));
    EXPECT_EQ(first.minZaikaisu, 14);
    EXPECT_EQ(first.minHkncombi, 1);
    EXPECT_EQ(first.mstDay[2], 1);
    EXPECT_EQ(first.mstDay[16], 1);
    EXPECT_EQ(first.mstDay[0], 0);
    EXPECT_EQ(drugs[2].minHkncombi, 2);

    TSryRecordList allKinds;
    ASSERT_TRUE(access->IFMakeYkziList(QStringLiteral("202406"), 0, allKinds));
    EXPECT_EQ(allKinds.size(), 4);
}

TEST_F(OrcaAccess, OutcomeListHoldsTheMonthsOutcomes) {
    TPtbyomeiList outcomes;
    ASSERT_TRUE(access->IFMakeByomeiList(QStringLiteral("202406"), outcomes));
    ASSERT_EQ(outcomes.size(), 3);
    for (const TPtbyomei& outcome : outcomes) {
        EXPECT_EQ(outcome.ptid, 1);
        EXPECT_TRUE(outcome.tenkiymd.startsWith(s("202406")));
    }
    TPtbyomeiList july;
    ASSERT_TRUE(access->IFMakeByomeiList(QStringLiteral("202407"), july));
    ASSERT_EQ(july.size(), 1);
    EXPECT_EQ(july.first().byomei, s("脂質異常症"));
    EXPECT_EQ(july.first().khnbyomeicd, s("8844446"));
}
