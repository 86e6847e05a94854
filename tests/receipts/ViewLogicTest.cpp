// The logic behind the receipt views and the graph: comment texts of every
// code family (commentText), the 1,000-yen bands and bars of the graph, and the
// reading back of one receipt from a stored file (readReceiptLines).

#include "ReceiptTestSupport.h"
#include "db/ClinicStores.h"
#include "db/MasterRecords.h"
#include "db/MasterStore.h"
#include "receipts/ReceiptComments.h"
#include "receipts/ReceiptLines.h"
#include "receipts/SimulationGraph.h"
#include "support/StoreRows.h"

using namespace tesmarin;
using namespace tesmarin::test;

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

class ViewLogic : public ReceiptDatabaseTest {
protected:
    // Inserts one procedure master row valid from 'from' to 'to'. Only the first six of the ten
    // fields are used; as the 840000001 case shows, they work as position and width pairs for the
    // blanks in the name.
    void addCode(const char* code, const char* name, const char* from = "00000000",
                 const char* to = "99999999", std::array<int, 10> fields = {}) {
        ProcedureRecord row;
        row.SRYCD = QLatin1String(code);
        row.STRDATE = QLatin1String(from);
        row.ENDDATE = QLatin1String(to);
        row.NAME = s(name);
        row.STR1 = fields[0];
        row.MJIS1 = fields[1];
        row.STR2 = fields[2];
        row.MJIS2 = fields[3];
        row.STR3 = fields[4];
        row.MJIS3 = fields[5];
        ASSERT_TRUE(test::insertProcedure(master(), row));
    }
    // Inserts a disease master row with KBN 2, which the 890 family reads as a modifier.
    void addModifier(const char* code, const char* name) {
        DiseaseRecord modifier;
        modifier.BYOMEICD = QLatin1String(code);
        modifier.BYOMEI = s(name);
        modifier.KBN = s("2");
        ASSERT_TRUE(test::insertDisease(master(), modifier));
    }
};

} // namespace

TEST_F(ViewLogic, CommentTextsOfEveryCodeFamily) {
    addCode("820100001", "起床時");
    addCode("830100001", "検査名：");
    addCode("831100001", "併施：");
    addCode("160000010", "尿検査");
    // Here the blanks start at characters 3 and 7 and are two wide each, so "６５５０" fills them with
    // ６５ and ５０.
    addCode("840000001", "体重　　ｋｇ　　ｇ", "00000000", "99999999", {3, 2, 7, 2});
    addCode("842100048", "実施回数");
    addCode("850100001", "算定日");
    addCode("851100001", "開始時刻");
    addCode("852100001", "実施時間");
    // Valid only from 2020 to 2023, so this code yields its name for June 2023 and nothing for
    // June 2024.
    addCode("820200002", "旧名称", "20200101", "20231231");
    addModifier("2052", "左");
    addModifier("8002", "の疑い");

    const QString month = s("202406");
    struct Case {
        const char* code;
        const char* data;
        const char* text;
    } cases[] = {
        {"810000001", "自由な文", "自由な文"},
        {"820100001", "", "起床時"},
        {"830100001", "ＨｂＡ１ｃ", "検査名：ＨｂＡ１ｃ"},
        {"831100001", "１６０００００１０", "併施：；尿検査"},
        {"890000001", "80022052", "左の疑い"},
        {"840000001", "６５５０", "体重６５ｋｇ５０ｇ"},
        {"840000001", "６", "体重６　ｋｇ　　ｇ"}, // fields longer than the data: only what the data has
        {"842100048", "６０", "実施回数；６０"},
        {"850100001", "5060415", "算定日；令和　６年　４月１５日"},
        {"851100001", "0905", "開始時刻；　９時　５分"},
        {"852100001", "３０", "実施時間；３０分"},
        {"852100001", "0", "実施時間"},
        {"852100001", "abc", "実施時間"},
        {"842999999", "６０", ""}, // no master row: empty
        {"820200002", "", ""},     // not valid in the receipt's month
        {"700000001", "何か", ""}, // another family
    };
    // The 831 family looks up the full-width code 160000010 in the master. The 890 family reads
    // four-digit modifier codes, yet puts 左 before の疑い. The 850 date 5060415 comes out as 令和, year
    // 6, April 15. Leading zeros of time parts become full-width spaces. The 852 family drops data
    // that is zero or not a number.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code + std::string(" ") + c.data);
        EXPECT_EQ(commentText(master(), QLatin1String(c.code), s(c.data), month), s(c.text));
    }
    // Same code, but June 2023 lies inside its validity.
    EXPECT_EQ(commentText(master(), s("820200002"), QString(), s("202306")), s("旧名称"));
}

TEST(GraphBands, DifferencesFallIntoThousandYenBands) {
    struct Case {
        qint64 yen;
        std::optional<int> band;
    } cases[] = {
        {0, 1},   {999, 1},   {1000, 1000},   {1999, 1000},     {10999, 10000},         {11000, std::nullopt},
        {-1, -1}, {-999, -1}, {-1000, -1000}, {-10999, -10000}, {-11000, std::nullopt},
    };
    // From 1,000 yen up, bands are 1,000 yen wide; 0 to 999 fall into band 1 and −1 to −999 into
    // band −1. Differences of 11,000 or more, either way, have no band.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yen);
        EXPECT_EQ(differenceBand(c.yen), c.band);
    }
}

TEST_F(ViewLogic, GraphBarsCountReceiptsPerBandAndLeaveOutTheFarOnes) {
    // The yen differences noted on the calls below are (ten1 − included) × 10, e.g. 720 − 600 =
    // 120 points, 1,200 yen. TEN6 is the same 5000 for all.
    auto add = [this](const char* no, int kind, int ten1, int included) {
        TargetReceiptRecord r;
        r.SRYNGT = s("202406");
        r.SNSKBN = s("1");
        r.RECESBT = s("1112");
        r.PATIENT_NO = QLatin1String(no);
        r.BKBN = kind;
        r.FTN = 30;
        r.TEN1 = ten1;
        r.TEN2 = 50;
        r.TEN3 = included;
        r.TEN6 = 5000;
        addTargetReceipt(r);
    };
    add("1", 1, 720, 720); // 0 yen: band 1, blue
    add("2", 1, 720, 600); // +1,200 yen
    add("3", 2, 620, 500); // +1,200 yen
    add("4", 2, 620, 800); // -1,800 yen
    add("5", 3, 570, 0);   // +5,700 yen
    add("6", 3, 0, 1100);  // -11,000 yen: no band
    add("7", 1, 1100, 0);  // +11,000 yen: no band
    SimulationList list(clinic());
    list.load(s("202406"));
    list.loadData(SimulationSort::ChartAscending, 0, false);
    // One bar per band that has receipts, in ascending band order; a loss band is red.
    const SimulationGraphData data = graphDataOf(list);
    QStringList bars;
    for (const GraphBar& bar : data.bars)
        bars.append(bar.label + QLatin1Char('=') + QString::number(bar.value) + (bar.red ? s("r") : s("b")));
    // The receipts at ±11,000 are in no bar, yet kept, both sums and the positive count still
    // include them.
    EXPECT_EQ(bars, (QStringList{s("-1,000=-1r"), s("1=1b"), s("1,000=2b"), s("5,000=1b")}));
    EXPECT_EQ(data.kept, 7);
    EXPECT_EQ(data.differenceYen, 0 + 1200 + 1200 - 1800 + 5700 - 11000 + 11000);
    EXPECT_EQ(data.positiveYen, 1200 + 1200 + 5700 + 11000);
    EXPECT_EQ(data.positiveCount, 4);
    // Receipts 1, 2 and 7 are kind 1.
    EXPECT_EQ(data.kinds[0], 3);

    // The add-on raises every receipt by its TEN2 (500 yen).
    list.loadData(SimulationSort::ChartAscending, 0, true);
    // 6300 is the difference above; each of the seven receipts gains 50 points, 500 yen.
    EXPECT_EQ(graphDataOf(list).differenceYen, 6300 + 7 * 500);
    // Only losses: only red bars.
    list.loadData(SimulationSort::ChartAscending, 2, false);
    list.load(s("202406"));
    // After all rows are replaced by a single loss, every bar must be red.
    ASSERT_TRUE(test::removeAllTargetReceipts(clinic().receipts));
    add("8", 2, 620, 800);
    list.load(s("202406"));
    list.loadData(SimulationSort::ChartAscending, 0, false);
    for (const GraphBar& bar : graphDataOf(list).bars)
        EXPECT_TRUE(bar.red);
}

TEST_F(ViewLogic, ReadingAReceiptCollectsItsLines) {
    // The wanted receipt is patient 5002, June 2024, kind 1112, under the IR block of payer kind
    // 1. A receipt of patient 5001 and one of another kind surround it.
    const QStringList lines = {
        s("IR,1,13,1,1234567,,X,202407,00"),
        reLine(s("1112"), s("202406"), s("一"), s("5001")),
        s("SY,2500015,20180401,1,,,01,"),
        reLine(s("1112"), s("50606"), s("二"), s("5002")), // era month
        s("HO,1,1,1,1,500,,"),
        s("SI,13,1,113000010,,100,1,"),
        reLine(s("1113"), s("202406"), s("二別"), s("5002")),
        s("SI,60,1,160000010,,10,1,"),
        s("IR,2,13,1,1234567,,X,202407,00"),
        reLine(s("1112"), s("202406"), s("二国保"), s("5002")),
    };
    const QString path = writeReceiptFile(s("stored.csv"), lines);
    const ReceiptLines found = readReceiptLines(path, s("5002"), s("202406"), s("1112"), s("1"));
    ASSERT_TRUE(found.opened);
    // The RE line at index 3 matches even though its month is in era form. Collection runs up to
    // the next RE line, whose kind 1113 is not taken.
    EXPECT_EQ(found.lines, (QStringList{lines.at(3), lines.at(4), lines.at(5)}));
    // Nine lines read means it went through the second IR line at index 8 and stopped, never
    // reaching the last RE line.
    EXPECT_EQ(found.linesRead, 9); // stops at the IR line of another payer kind
    EXPECT_TRUE(readReceiptLines(path, s("9999"), s("202406"), s("1112"), s("1")).lines.isEmpty());
    // A file that does not exist gives opened false and an error naming the file.
    const ReceiptLines missing =
        readReceiptLines(folder.filePath(s("none.csv")), s("5002"), s("202406"), s("1112"), s("1"));
    EXPECT_FALSE(missing.opened);
    EXPECT_TRUE(missing.error.contains(s("none.csv")));
}
