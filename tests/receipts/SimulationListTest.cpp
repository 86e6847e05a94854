// The simulation list computations (SimulationListWindow's loadData): replaced
// totals, yen differences and co-payment changes, rounding, percentages over
// the month's total points, filter, sort and the CSV file.

#include "receipts/SimulationList.h"

#include "ReceiptTestSupport.h"
#include "db/ClinicStores.h"
#include "support/StoreRows.h"

#include <QFile>
#include <QStringDecoder>

using namespace tesmarin;
using namespace tesmarin::test;

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

// Builds a June 2024 target row; TEN2 is always 50 and TEN3 holds the included points.
TargetReceiptRecord receipt(const QString& no, int kind, int ten6, int ten1, int included, int ftn = 30,
                            const QString& kohi = QString(), const QString& payer = QStringLiteral("1")) {
    TargetReceiptRecord r;
    r.SRYNGT = QStringLiteral("202406");
    r.SNSKBN = payer;
    r.RECESBT = QStringLiteral("1112");
    r.PATIENT_NO = no;
    r.PATIENT_NM = QStringLiteral("患者") + no;
    r.BKBN = kind;
    r.KOHI = kohi;
    r.FTN = ftn;
    r.TEN1 = ten1;
    r.TEN2 = 50;
    r.TEN3 = included;
    r.TEN6 = ten6;
    // TEN7 is TEN6 + TEN1 + TEN2 - TEN3 and TEN8 ten yen per point of TEN7 - TEN6; for receipt 10,
    // 5000 + 720 + 50 - 800 = 4970 and TEN8 is -300.
    r.TEN7 = ten6 + ten1 + 50 - included;
    r.TEN8 = (r.TEN7 - ten6) * 10;
    return r;
}

// A June 2024 month with one header per payer and five target rows whose differences without TEN2
// are -80, +520, +570, +5 and -5.
class Simulation : public ReceiptDatabaseTest {
protected:
    void SetUp() override {
        ReceiptMonthRecord shaho;
        shaho.SRYNGT = s("202406");
        shaho.SNSKBN = s("1");
        shaho.GKNS = 100;
        shaho.GTNS = 40000;
        shaho.S1KNS = 2;
        shaho.S3KNS = 1;
        shaho.FNAME_1 = s("202406_1.csv");
        addHeader(shaho);
        // The two headers give 150 receipts, 50,000 points (500,000 yen) and already-billed counts
        // 2, 4 and 1 for kinds 1 to 3.
        ReceiptMonthRecord kokuho = shaho;
        kokuho.SNSKBN = s("2");
        kokuho.GKNS = 50;
        kokuho.GTNS = 10000;
        kokuho.S1KNS = 0;
        kokuho.S2KNS = 4;
        kokuho.S3KNS = 0;
        // Cleared so the copied file name does not show on the payer 2 header.
        kokuho.FNAME_1.clear();
        kokuho.FNAME_2 = s("202406_2.csv");
        addHeader(kokuho);

        addTargetReceipt(receipt(s("10"), 1, 5000, 720, 800)); // D -80 (no add-on), -30 with it
        addTargetReceipt(receipt(s("9"), 2, 1200, 620, 100));  // D +520
        addTargetReceipt(receipt(s("A-1"), 3, 1234567, 570, 0, 30, s("54")));         // public expense
        // Payer 2 files this row under the second header; 15 yen at 30 % shows as 20 yen after
        // rounding.
        addTargetReceipt(receipt(s("011"), 2, 900, 620, 615, 30, QString(), s("2"))); // D +5: 15 yen
        addTargetReceipt(receipt(s("12"), 3, 900, 570, 575, 30));                     // D -5: -15 yen
    }

    // Loads the month, then builds rows with the sort, disease-kind filter (0 shows all five rows
    // here) and add-on choice.
    SimulationList built(SimulationSort sort = SimulationSort::ChartAscending, int filter = 0,
                         bool addOn = false) {
        SimulationList list(clinic());
        list.load(s("202406"));
        list.loadData(sort, filter, addOn);
        return list;
    }

    static QStringList numbers(const SimulationList& list) {
        QStringList out;
        for (const SimulationRow& row : list.rows())
            out.append(row.receipt.PATIENT_NO);
        return out;
    }

    // Throws because a reference cannot be empty; the exception fails the test.
    static const SimulationRow& rowOf(const SimulationList& list, const QString& no) {
        for (const SimulationRow& row : list.rows()) {
            if (row.receipt.PATIENT_NO == no)
                return row;
        }
        throw std::runtime_error("no row " + no.toStdString());
    }
};

} // namespace

// Points times ten yen times the rate, rounded to ten yen: -80 points at 30 % are exactly -240
// yen, 12 points at 20 % are 24 yen and become 20.
TEST(SimulationRules, CopaymentChangeRoundsToTenYenHalvesAwayFromZero) {
    EXPECT_EQ(copaymentChangeYen(30, -80), -240);
    EXPECT_EQ(copaymentChangeYen(30, 5), 20);   // 15 yen
    EXPECT_EQ(copaymentChangeYen(30, -5), -20); // -15 yen
    EXPECT_EQ(copaymentChangeYen(30, 1), 0);    // 3 yen
    EXPECT_EQ(copaymentChangeYen(10, 7), 10);   // 7 yen
    EXPECT_EQ(copaymentChangeYen(20, 12), 20);  // 24 yen
    EXPECT_EQ(copaymentChangeYen(0, 500), 0);
}

// Part over total times 100 to two decimals: 2 / 3 gives 66.67 and -1 / 8 gives -12.50.
TEST(SimulationRules, PercentagesRoundToTwoDecimals) {
    EXPECT_EQ(percentText(1, 3), s("33.33"));
    EXPECT_EQ(percentText(2, 3), s("66.67"));
    EXPECT_EQ(percentText(-1, 8), s("-12.50"));
    EXPECT_EQ(percentText(1, 80000), s("0.00")); // 0.00125 %
    EXPECT_EQ(percentText(1, 40000), s("0.00")); // 0.0025 % rounds to 0.00
    EXPECT_EQ(percentText(3, 40000), s("0.01")); // 0.0075 %
    EXPECT_EQ(percentText(-3, 40000), s("-0.01"));
    EXPECT_EQ(percentText(5, 0), s("0.00"));
}

// For receipt 10 the cells show TEN2 as 0 without the add-on, the replaced total 5000 + 720 - 800
// = 4,920, -80 points as -800 yen and 30 % of that as -240 yen.
TEST_F(Simulation, RowsShowTheReplacementAsTheListDoes) {
    const SimulationList list = built();
    const SimulationRow& loss = rowOf(list, s("10"));
    EXPECT_EQ(loss.replacement.difference, -80);
    EXPECT_TRUE(loss.negative());
    EXPECT_EQ(loss.cells,
              (QStringList{s("10"), s("患者10"), QString(), s("3割"), s("糖尿病"), s("720"), s("0"), s("800"),
                           s("0"), s("0"), s("5,000"), s("4,920"), s("-800円"), s("-240円")}));
    const SimulationRow& publicExpense = rowOf(list, s("A-1"));
    EXPECT_EQ(publicExpense.cells.at(3), QString()); // no rate with a public expense
    EXPECT_EQ(publicExpense.cells.at(10), s("1,234,567"));
    EXPECT_EQ(publicExpense.cells.at(13), s("-"));
    EXPECT_EQ(rowOf(list, s("011")).cells.at(13), s("20円"));
    EXPECT_EQ(rowOf(list, s("12")).cells.at(13), s("-20円"));

    // With the add-on TEN2's 50 points count: -30 points give -300 yen and a -90 yen co-payment
    // change.
    const SimulationList withAddOn = built(SimulationSort::ChartAscending, 0, true);
    const SimulationRow& lossWithAddOn = rowOf(withAddOn, s("10"));
    EXPECT_EQ(lossWithAddOn.cells.at(6), s("50"));
    EXPECT_EQ(lossWithAddOn.cells.at(12), s("-300円"));
    EXPECT_EQ(lossWithAddOn.cells.at(13), s("-90円"));
}

TEST_F(Simulation, TotalsUseTheMonthsHeadersAndTheShownRows) {
    const SimulationList list = built();
    EXPECT_EQ(list.totalReceiptsText(), s("150件"));
    EXPECT_EQ(list.alreadyBilledText(), s("7件"));
    EXPECT_EQ(list.totalPointsText(), s("50,000点（500,000円）"));
    EXPECT_EQ(list.alreadyBilledDetailText(), s("糖尿病（2件）、高血圧症（4件）、脂質異常症（1件）"));
    EXPECT_EQ(list.storedFileName(s("2")), s("202406_2.csv"));
    EXPECT_EQ(list.targetCountText(), s("5件    糖尿病（1件）、高血圧症（2件）、脂質異常症（2件）"));
    // D: -80 + 520 + 570 + 5 - 5 = 1010 points; positives 520 + 570 + 5.
    EXPECT_EQ(list.differenceText(), s("10,100円    （   +2.02％ ＝  10,100／500,000）  [5件]"));
    // Only the positive differences count: 520 + 570 + 5 = 1,095 points, 10,950 yen, 2.19 % of
    // 500,000.
    EXPECT_EQ(list.positiveDifferenceText(), s("10,950円     （   +2.19％ ＝  10,950／500,000）  [3件]"));

    // The filter changes rows and counts, never the header totals; the
    // percentage stays over the month's points.
    const SimulationList hypertension = built(SimulationSort::ChartAscending, 2);
    // Filter 2 keeps the kind-2 rows 9 and 011; their 520 + 5 points give 5,250 yen, still over
    // the unfiltered 500,000.
    EXPECT_EQ(numbers(hypertension), (QStringList{s("9"), s("011")}));
    EXPECT_EQ(hypertension.receiptsRead(), 5);
    EXPECT_EQ(hypertension.totalReceiptsText(), s("150件"));
    EXPECT_EQ(hypertension.totalPointsText(), list.totalPointsText());
    EXPECT_EQ(hypertension.targetCountText(), s("2件    糖尿病（0件）、高血圧症（2件）、脂質異常症（0件）"));
    EXPECT_EQ(hypertension.differenceText(), s("5,250円    （   +1.05％ ＝  5,250／500,000）  [2件]"));
}

TEST_F(Simulation, MonthWithoutHeadersListsRowsWithEmptyTotalBoxes) {
    // Without headers the month's points are zero, so the totals stay blank and the percentages
    // show 0.00.
    ASSERT_TRUE(test::removeAllReceiptMonths(clinic().receipts));
    const SimulationList list = built();
    EXPECT_EQ(list.rows().size(), 5);
    EXPECT_EQ(list.totalReceiptsText(), QString());
    EXPECT_EQ(list.totalPointsText(), QString());
    EXPECT_TRUE(list.differenceText().contains(s("（   +0.00％"))) << list.differenceText().toStdString();
}

TEST_F(Simulation, SortOrders) {
    // A-1 comes first, then the numeric chart numbers by value, so 011 sorts as 11.
    EXPECT_EQ(numbers(built(SimulationSort::ChartAscending)),
              (QStringList{s("A-1"), s("9"), s("10"), s("011"), s("12")}));
    EXPECT_EQ(numbers(built(SimulationSort::ChartDescending)),
              (QStringList{s("12"), s("011"), s("10"), s("9"), s("A-1")}));
    // The stored difference includes TEN2: 10 is -30, 12 and 011 are +45
    // and +55, whatever the add-on box says.
    for (const bool addOn : {false, true}) {
        // Stored differences are 10 -30, 12 +45, 011 +55, 9 +570 and A-1 +620.
        EXPECT_EQ(numbers(built(SimulationSort::DifferenceAscending, 0, addOn)),
                  (QStringList{s("10"), s("12"), s("011"), s("9"), s("A-1")}));
        EXPECT_EQ(numbers(built(SimulationSort::DifferenceDescending, 0, addOn)),
                  (QStringList{s("A-1"), s("9"), s("011"), s("12"), s("10")}));
    }
}

// The CSV file keeps a decomposed "が" as "が" and says which patient's
// field lost a character to "〓".
TEST_F(Simulation, CsvNamesTheCharactersItReplaces) {
    // A sixth row whose name holds a character outside Shift_JIS and a kana followed by a
    // combining voiced mark.
    TargetReceiptRecord named = receipt(s("30"), 1, 2000, 720, 0);
    named.PATIENT_NM = QStringLiteral("𠮷田　か\u3099ん");
    addTargetReceipt(named);
    const SimulationList list = built();
    EXPECT_EQ(list.csvReplacedCharacters(),
              QStringList{QStringLiteral(
                  "Shift_JISにない文字を「〓」にしました: カルテ番号 30 患者氏名「𠮷田　か\u3099ん」の"
                  "「𠮷 (U+20BB7)」")});
    const QString path = folder.filePath(s("list.csv"));
    QString error;
    ASSERT_TRUE(list.saveCsv(path, error)) << error.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QStringDecoder decoder("CP932");
    // The CP932 file holds 〓 for the missing character and the composed が.
    EXPECT_TRUE(QString(decoder.decode(file.readAll())).contains(s("30,〓田　がん,")));
}

TEST_F(Simulation, CsvLinesKeepFourteenFieldsWithSeparatorsQuoted) {
    // The name holds a comma and double quotes, so the CSV must quote the field and double its
    // quotes.
    TargetReceiptRecord odd = receipt(s("20"), 1, 2000, 720, 0);
    odd.PATIENT_NM = s("山田,\"太郎\"");
    addTargetReceipt(odd);
    const SimulationList list = built();
    const QString path = folder.filePath(s("list.csv"));
    QString error;
    ASSERT_TRUE(list.saveCsv(path, error)) << error.toStdString();

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QStringDecoder decoder("CP932");
    const QString text = decoder.decode(file.readAll());
    EXPECT_TRUE(text.endsWith(s("\r\n")));
    const QStringList lines = text.trimmed().split(s("\r\n"));
    // One header line and six rows; A-1 sorts first and 20 last.
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines.first(), simulationCsvHeader());
    for (const QString& line : lines) {
        SCOPED_TRACE(line.toStdString());
        EXPECT_EQ(csvFields(line).size(), 14);
    }
    const QStringList big = csvFields(lines.at(1)); // A-1 sorts first
    EXPECT_EQ(big.at(10), s("1,234,567"));
    EXPECT_TRUE(lines.at(1).contains(s(",\"1,234,567\",")));
    const QStringList quoted = csvFields(lines.last());
    EXPECT_EQ(quoted.at(1), s("山田,\"太郎\""));
    // 720 points with nothing included and no add-on are 7,200 yen.
    EXPECT_EQ(quoted.at(12), s("7,200円"));

    // A path under a folder that does not exist fails and fills the error text.
    EXPECT_FALSE(list.saveCsv(folder.filePath(s("missing/list.csv")), error));
    EXPECT_TRUE(error.startsWith(s("CSVファイルを作成できません"))) << error.toStdString();
}
