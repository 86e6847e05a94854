// The receipt detail without a window: a month imported into a real
// embedded database, one receipt read back from the stored receipt file and
// turned into what the detail screen shows.

#include "receipts/ReceiptDetail.h"

#include "ReceiptTestSupport.h"
#include "core/Clock.h"
#include "db/MasterRecords.h"
#include "db/MasterStore.h"
#include "receipts/ReceiptLines.h"
#include "receipts/ReceiptSettings.h"
#include "receipts/ReceiptSummaryBuilder.h"
#include "support/StoreRows.h"

#include <gtest/gtest.h>

using namespace tesmarin;
using namespace tesmarin::test;

namespace {

// Turns a UTF-8 literal into a QString, so every Japanese literal in these tests goes through the
// same conversion.
QString s(const char* text) {
    return QString::fromUtf8(text);
}

// Each test gets a fresh fixture. The constructor fills the master with six disease rows and four
// procedure rows before any import. The first importedReceipt call then imports the month, and
// later calls in the same test reuse its stored copy.
class ReceiptDetails : public ReceiptDatabaseTest {
protected:
    ReceiptDetails() {
        // The fourth argument is the row's kind: "1" for a disease name and "2" for a modifier
        // (prefix 1001 and 2056, suffix 8002). The last argument is the lifestyleKind that list
        // kinds 1 to 3 of the second test select; it is 0 on each modifier.
        addName(s("2500016"), s("２型糖尿病"), s("1"), s("3"), 1);
        addName(s("4019999"), s("本態性高血圧症"), s("1"), s("5"), 2);
        addName(s("2720004"), s("高コレステロール血症"), s("1"), QString(), 3);
        addName(s("1001"), s("左"), s("2"), QString(), 0);
        addName(s("2056"), s("慢性"), s("2"), QString(), 0);
        addName(s("8002"), s("の疑い"), s("2"), QString(), 0);
        // Valid in the receipt's month; the second only from this year on,
        // so it is found by the fallback to the current month.
        addProcedure(s("113000010"), s("20240401"), s("99999999"), s("生活習慣病管理料"), s("333"));
        addProcedure(s("160000010"), s("20260101"), s("99999999"), s("ＨｂＡ１ｃ"), s("49"));
        // From 00000000 to 99999999 the row is valid on any date, so the receipt's own month finds
        // it without the fallback.
        addProcedure(s("130000001"), s("00000000"), s("99999999"), s("皮下筋肉内注射"), s("25"));
        // This is the only procedure row with a drug price code; the procedure test reads it back
        // on the 錠剤 line.
        addProcedure(s("620000001"), s("00000000"), s("99999999"), s("錠剤"), s("10.10"), s("1234567F1"));
    }

    void addName(const QString& code, const QString& name, const QString& kind, const QString& specialClass,
                 int lifestyleKind) {
        DiseaseRecord row;
        row.BYOMEICD = code;
        row.BYOMEI = name;
        row.KBN = kind;
        row.TKSKBN = specialClass;
        row.SSKBN = lifestyleKind;
        // ASSERT_TRUE in a void helper returns only from the helper, so the constructor goes on,
        // but the test is already marked failed.
        ASSERT_TRUE(test::insertDisease(master(), row));
    }

    void addProcedure(const QString& code, const QString& from, const QString& to, const QString& name,
                      const QString& price, const QString& drugPriceCode = QString()) {
        ProcedureRecord row;
        row.SRYCD = code;
        row.STRDATE = from;
        row.ENDDATE = to;
        row.NAME = name;
        row.TNS = price;
        row.YAKAKJNCD = drugPriceCode;
        ASSERT_TRUE(test::insertProcedure(master(), row));
    }

    // Imports the month (once) and reads back the receipt of the chart
    // number from the stored copy.
    QStringList importedReceipt(const QString& chartNo, const QString& receiptType = s("1112")) {
        // storedCopy stays empty until importMonth sets it, so the month is imported at most once
        // per test even when two receipts are read.
        if (storedCopy.isEmpty())
            importMonth();
        // The lines come from the stored copy, not the file written to the temporary folder, and
        // are chosen by chart number, month 202406, receipt type and "1".
        const ReceiptLines read = readReceiptLines(storedCopy, chartNo, s("202406"), receiptType, s("1"));
        // EXPECT rather than ASSERT, so a failed read returns empty lines and the calling test
        // stops on its own size check.
        EXPECT_TRUE(read.opened) << read.error.toStdString();
        return read.lines;
    }

    void importMonth() {
        // Chart 21 carries each case the tests check. SY 4019999 packs modifiers 2056 and 8002
        // into one field. SY 0000999 has a free-text name, and SY 9999991 is unknown to the
        // master. An SI with an empty category follows a category-13 line. A CO 31 line changes
        // the category, and TO 700000001 is unknown to the master.
        const QStringList lines = {
            s("IR,1,13,1,1234567,,さくら内科,202407,00"),
            reLine(s("1112"), s("202406"), s("詳　細"), s("21"), s("3350415")) + s("001"),
            s("HO,06130012,１２,３４５,5,5000,,,"),
            s("KO,12,3456789,,3,400,"),
            s("KO,54,1111111,,2,300,"),
            s("KO,99,2222222,,1,100,"),
            s("SY,2500016,20180401,1,1001,,01,"),
            s("SY,4019999,4300401,2,20568002,,,"),
            s("SY,0000999,20200101,3,,高脂血症の既往,,"),
            s("SY,2720004,20190501,4,,,,補足"),
            s("SY,9999991,20190501,1,,,,"),
            s("SI,13,1,113000010,,333,1,"),
            s("SI,,1,160000010,,49,2,"),
            s("IY,21,1,620000001,,5,14,"),
            s("CO,,1,810000001,自由文"),
            s("CO,31,1"),
            s("SI,,1,130000001,,25,1,"),
            s("TO,40,1,700000001,,7,1,"),
            reLine(s("1113"), s("202406"), s("別　人"), s("22")),
            s("HO,06130012,１２,３４５,1,900,,,"),
            s("SY,8844446,20180401,1,,,01,"),
            s("SI,60,1,160000010,,20,1,"),
            s("GO,2,5900,99"),
        };
        const ReceiptImportResult result = import(writeReceiptFile(s("month.UKE"), lines));
        EXPECT_TRUE(result.headerWritten) << result.headerProblem.toStdString();
        // The stored copy, as the month's list finds it.
        EXPECT_EQ(result.storedCopy, storedReceiptFilePath(result.header.FNAME_1))
            << result.copyError.toStdString();
        storedCopy = result.storedCopy;
    }

    QString storedCopy;
    // With "now" fixed at 2026-12-13, the HbA1c row valid from 20260101 is not valid in June 2024,
    // but it is valid now, so only the fallback to the current month finds it.
    FixedClock clock{QDateTime(QDate(2026, 12, 13), QTime(9, 0))};
};

TEST_F(ReceiptDetails, ReceiptRecordInsurerAndPublicExpenses) {
    const QStringList lines = importedReceipt(s("21"));
    ASSERT_FALSE(lines.isEmpty());
    // The third argument is the list kind; the second test shows it sets each disease's ofKind
    // flag.
    const ReceiptDetail detail = ReceiptDetail::fromLines(master(), lines, 1);
    EXPECT_EQ(detail.month, s("202406"));
    EXPECT_EQ(detail.monthText, s("令和06年06月"));
    // Born S35.04.15 (era form), 64 at the end of June 2024.
    EXPECT_EQ(detail.ageText, s("64歳"));
    EXPECT_EQ(detail.chartNo, s("21"));
    EXPECT_EQ(detail.name, s("詳　細"));
    EXPECT_EQ(detail.receiptType, s("1112"));
    EXPECT_EQ(detail.condition, s("妊婦"));
    EXPECT_EQ(detail.insurer, s("06130012"));
    EXPECT_EQ(detail.insurerSymbol, s("１２"));
    EXPECT_EQ(detail.insurerNumber, s("３４５"));
    // The third public expense is not shown.
    EXPECT_EQ((QStringList{detail.publicExpensePayer[0], detail.publicExpensePayer[1]}),
              (QStringList{s("12"), s("54")}));
    EXPECT_EQ((QStringList{detail.publicExpenseRecipient[0], detail.publicExpenseRecipient[1]}),
              (QStringList{s("3456789"), s("1111111")}));
    // Index 0 is the HO line (5000 points, 5 days). Indexes 1 and 2 are the first two KO lines in
    // file order (400/3 and 300/2); KO 99's 100 points have no slot checked.
    EXPECT_EQ((QStringList{detail.claimedPoints[0], detail.claimedPoints[1], detail.claimedPoints[2]}),
              (QStringList{s("5000"), s("400"), s("300")}));
    EXPECT_EQ((QStringList{detail.treatmentDays[0], detail.treatmentDays[1], detail.treatmentDays[2]}),
              (QStringList{s("5"), s("3"), s("2")}));

    // The other receipt of the file: no condition, no public expense.
    const ReceiptDetail other = ReceiptDetail::fromLines(master(), importedReceipt(s("22"), s("1113")), 3);
    EXPECT_EQ(other.chartNo, s("22"));
    EXPECT_EQ(other.condition, QString());
    EXPECT_EQ(other.publicExpensePayer[0], QString());
    EXPECT_EQ(other.claimedPoints[0], s("900"));
    ASSERT_EQ(other.diseases.size(), 1);
    ASSERT_EQ(other.procedures.size(), 1);
    // Its single SI line has category 60, which includedCategory maps to Test, so the line counts
    // as included.
    EXPECT_EQ(other.procedures.at(0).category, s("60"));
    EXPECT_TRUE(other.procedures.at(0).included);
}

TEST_F(ReceiptDetails, DiseaseNamesOutcomesAndTheListsKind) {
    const QStringList lines = importedReceipt(s("21"));
    struct Expected {
        const char* name;
        const char* startDate;
        const char* outcome;
        bool main;
        const char* specialClass;
    };
    // Rows follow chart 21's SY lines in file order. Outcome fields 1 to 4 show as empty, 治癒, 死亡
    // and 中止, and the 01 field marks only the first row as main. The era-form 4300401 gives the
    // same H30.04.01 as 20180401.
    const Expected expected[] = {
        {"左２型糖尿病", "H30.04.01", "", true, "3"},
        // Modifiers: 2056 before the name, 8002 after it; a suspected
        // disease has no special class.
        {"慢性本態性高血圧症の疑い", "H30.04.01", "治癒", false, ""},
        {"高脂血症の既往", "R02.01.01", "死亡", false, ""},
        {"高コレステロール血症（補足）", "R01.05.01", "中止", false, ""},
        // A code the master does not know: no name, no class.
        {"", "R01.05.01", "", false, ""},
    };
    const ReceiptDetail detail = ReceiptDetail::fromLines(master(), lines, 1);
    // Five SY lines give five rows, including the one whose code the master lacks, so an unknown
    // code is kept, not dropped.
    ASSERT_EQ(detail.diseases.size(), std::size(expected));
    for (int i = 0; i < detail.diseases.size(); ++i) {
        SCOPED_TRACE(i);
        const ReceiptDetailDisease& disease = detail.diseases.at(i);
        EXPECT_EQ(disease.name, s(expected[i].name));
        EXPECT_EQ(disease.startDate, s(expected[i].startDate));
        EXPECT_EQ(disease.outcome, s(expected[i].outcome));
        EXPECT_EQ(disease.main, expected[i].main);
        EXPECT_EQ(disease.specialDiseaseClass, s(expected[i].specialClass));
    }
    EXPECT_EQ(detail.diseases.at(1).code, s("4019999"));
    // The modifier field keeps its packed four-digit codes as read: 2056 followed by 8002.
    EXPECT_EQ(detail.diseases.at(1).modifierCodes, s("20568002"));

    // Which names are of the list's kind, for each kind.
    const QList<QList<bool>> ofKind = {
        {false, false, false, false, false}, // 0: none
        {true, false, false, false, false},  // 糖尿病
        {false, true, false, false, false},  // 高血圧症
        {false, false, true, true, false},   // 高脂血症, 高コレステロール血症
    };
    // Each kind gets a fresh ReceiptDetail from the same lines; only the ofKind flags are
    // compared.
    for (int kind = 0; kind <= 3; ++kind) {
        SCOPED_TRACE(kind);
        QList<bool> shown;
        for (const ReceiptDetailDisease& disease : ReceiptDetail::fromLines(master(), lines, kind).diseases)
            shown.append(disease.ofKind);
        EXPECT_EQ(shown, ofKind.at(kind));
    }
}

// Categories carry forward: an SI, IY or CO line with an empty category takes the one last set,
// whether by a shown line or by the hidden CO 31 line.
TEST_F(ReceiptDetails, ProceduresCarryTheirCategoryAndTheSummarysIncludedRule) {
    const ReceiptDetail detail = ReceiptDetail::fromLines(master(), importedReceipt(s("21")), 1);
    struct Expected {
        bool comment;
        const char* name;
        const char* price;
        const char* count;
        const char* points;
        const char* code;
        const char* category;
        bool included;
    };
    // The 錠剤 row shows price 10.10 from the master, count 14 and points 5 from the IY line. Only
    // 13 and 31 are included, 21 and 40 are not.
    const Expected expected[] = {
        {false, "生活習慣病管理料", "333", "1", "333", "113000010", "13", true},
        // Not valid in June 2024: named by the row valid now; the category
        // of the line above.
        {false, "ＨｂＡ１ｃ", "49", "2", "49", "160000010", "13", true},
        {false, "錠剤", "10.10", "14", "5", "620000001", "21", false},
        // A comment line: its text only. The short comment line after it
        // is not shown, but its category counts from there on.
        {true, "自由文", "2", "", "", "", "21", false},
        {false, "皮下筋肉内注射", "25", "1", "25", "130000001", "31", true},
        // A material the master does not know.
        {false, "", "", "1", "7", "", "40", false},
    };
    ASSERT_EQ(detail.procedures.size(), std::size(expected));
    for (int i = 0; i < detail.procedures.size(); ++i) {
        SCOPED_TRACE(i);
        const ReceiptDetailProcedure& procedure = detail.procedures.at(i);
        EXPECT_EQ(procedure.comment, expected[i].comment);
        EXPECT_EQ(procedure.name, s(expected[i].name));
        EXPECT_EQ(procedure.price, s(expected[i].price));
        EXPECT_EQ(procedure.count, s(expected[i].count));
        EXPECT_EQ(procedure.points, s(expected[i].points));
        EXPECT_EQ(procedure.code, s(expected[i].code));
        EXPECT_EQ(procedure.category, s(expected[i].category));
        EXPECT_EQ(procedure.included, expected[i].included);
        // One rule with the summary's points columns.
        EXPECT_EQ(procedure.included, includedCategory(procedure.category) != IncludedCategory::None);
    }
    // The drug price code comes from the master row of 620000001, not from the IY line.
    EXPECT_EQ(detail.procedures.at(2).drugPriceCode, s("1234567F1"));
}

TEST(IncludedCategories, TheCategoriesTheManagementFeeIncludes) {
    // The single digit "3" counts as Injection like 31 and 33, while "130" and "61" count as None.
    // So matching is not by a leading "13" or "6", and empty or unknown categories give None.
    const std::pair<const char*, IncludedCategory> cases[] = {
        {"13", IncludedCategory::Management}, {"31", IncludedCategory::Injection},
        {"33", IncludedCategory::Injection},  {"3", IncludedCategory::Injection},
        {"60", IncludedCategory::Test},       {"11", IncludedCategory::None},
        {"14", IncludedCategory::None},       {"21", IncludedCategory::None},
        {"40", IncludedCategory::None},       {"", IncludedCategory::None},
        {"130", IncludedCategory::None},      {"61", IncludedCategory::None},
    };
    for (const auto& [category, expected] : cases) {
        SCOPED_TRACE(category);
        EXPECT_EQ(includedCategory(QString::fromLatin1(category)), expected);
        // isIncludedCategory must agree with includedCategory != None for each case.
        EXPECT_EQ(isIncludedCategory(QString::fromLatin1(category)), expected != IncludedCategory::None);
    }
}

} // namespace
