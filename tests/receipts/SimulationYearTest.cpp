// The summary over months (SimulationYear): each month's figures against
// that month's own simulation list, the range totals, a month without an
// import, the patient counts, the CSV file and the month ranges.

#include "receipts/SimulationYear.h"

#include "ReceiptTestSupport.h"
#include "core/DateHelpers.h"
#include "core/TextHelpers.h"
#include "db/ClinicStores.h"
#include "receipts/SimulationList.h"
#include "receipts/SimulationYearPrint.h"

#include <QFile>
#include <QStringDecoder>

using namespace tesmarin;
using namespace tesmarin::test;

namespace {

// Turns a UTF-8 literal into a QString; every month, payer kind and expected text in the file goes
// through it.
QString s(const char* text) {
    return QString::fromUtf8(text);
}

// Builds one target receipt for the fixture; the SetUp comments' differences are ten1 minus
// included, so 720 and 300 give +420. TEN2 is fixed at 50, the amount the totals test adds to each
// difference when the add-on is on.
TargetReceiptRecord receipt(const QString& month, const QString& no, int kind, int ten6, int ten1,
                            int included, const QString& payer = QStringLiteral("1"),
                            const QString& kohi = QString(), int ftn = 30) {
    TargetReceiptRecord r;
    r.SRYNGT = month;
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
    // TEN7 and TEN8 are derived, not passed in: for 1500, 720 and 300, TEN7 is 1500 + 720 + 50 −
    // 300 = 1970 and TEN8 is (1970 − 1500) × 10 = 4700.
    r.TEN7 = ten6 + ten1 + 50 - included;
    r.TEN8 = (r.TEN7 - ten6) * 10;
    return r;
}

// Builds one payer kind's month header. GKNS and GTNS become the month's receipt count and point
// total in the summary, so April's 120 and 45000 reappear in the CSV line and the range totals.
// T1KNS is always 1 here.
ReceiptMonthRecord header(const QString& month, const QString& payer, int gkns, int gtns) {
    ReceiptMonthRecord h;
    h.SRYNGT = month;
    h.SNSKBN = payer;
    h.GKNS = gkns;
    h.GTNS = gtns;
    h.T1KNS = 1;
    return h;
}

// The number in a cell of the month list ("1,234", "-800円"); the public
// expense "-" counts nothing.
qint64 cellNumber(const QString& text) {
    QString digits = text;
    digits.remove(QLatin1Char(',')).remove(QStringLiteral("円"));
    // Only commas and 円 are stripped, so "-800円" keeps its sign and sums as −800. The lone "-" of
    // no public expense is turned into zero before toLongLong sees it.
    return digits == QLatin1String("-") ? 0 : digits.toLongLong();
}

// Three imported months (April, May, July 2024) and June without an import.
// Patients: 1 in every imported month (twice in May, two payer kinds), 2 in
// April and July, 3 only in May, 4 only in April (dyslipidaemia, public
// expense).
class SimulationYearTest : public ReceiptDatabaseTest {
protected:
    void SetUp() override {
        // April has one header and three receipts of kinds 1, 2 and 3. That gives the 3, 1, 1, 1
        // target counts expected at the start of April's CSV line.
        addHeader(header(s("202404"), s("1"), 120, 45000));
        addTargetReceipt(receipt(s("202404"), s("1"), 1, 1500, 720, 300));  // +420
        addTargetReceipt(receipt(s("202404"), s("2"), 2, 5000, 620, 1100)); // -480
        addTargetReceipt(
            receipt(s("202404"), s("4"), 3, 2345, 570, 0, s("1"), s("54"))); // +570, public expense

        // May has two headers, so its receipt count is 80 + 40 = 120 and its points are 30000 +
        // 12345 = 42345. Patient 1 is stored under both payer kinds.
        addHeader(header(s("202405"), s("1"), 80, 30000));
        addHeader(header(s("202405"), s("2"), 40, 12345));
        addTargetReceipt(receipt(s("202405"), s("1"), 1, 1400, 720, 815));        // -95
        addTargetReceipt(receipt(s("202405"), s("1"), 1, 900, 720, 715, s("2"))); // +5: 15 yen
        addTargetReceipt(receipt(s("202405"), s("3"), 2, 12000, 620, 7000, s("2"), QString(), 10)); // -6380

        // July is stored under payer kind 6 only. Nothing is added for June, which leaves a gap at
        // index 2 of the April to July range.
        addHeader(header(s("202407"), s("6"), 60, 20000));
        addTargetReceipt(receipt(s("202407"), s("1"), 2, 800, 620, 100, s("6"), QString(), 10)); // +520
        addTargetReceipt(receipt(s("202407"), s("2"), 2, 700, 620, 640, s("6")));                // -20
    }

    // Summarises April to July 2024, four months with June among them; filter and addOn go
    // straight to loadData.
    SimulationYear summarised(int filter = 0, bool addOn = false) {
        SimulationYear year(clinic());
        year.loadData(s("202404"), s("202407"), filter, addOn);
        return year;
    }
};

} // namespace

TEST_F(SimulationYearTest, EachMonthEqualsThatMonthsOwnListTotals) {
    // Four filters with and without the add-on make eight combinations. In each one, every
    // imported month is checked against the list a user opens for that month.
    for (int filter = 0; filter <= 3; ++filter) {
        for (bool addOn : {false, true}) {
            SCOPED_TRACE(testing::Message() << "filter " << filter << ", add-on " << addOn);
            const SimulationYear year = summarised(filter, addOn);
            ASSERT_EQ(year.months().size(), 4);
            for (const SimulationMonthSummary& m : year.months()) {
                // June has no list to compare with; how it is shown is checked in the next test.
                if (m.month == s("202406"))
                    continue;
                SCOPED_TRACE(m.month.toStdString());
                // A fresh list per month with the same filter and add-on. The sort only orders the
                // rows, and the column sums below do not depend on order.
                SimulationList list(clinic());
                list.load(m.month);
                list.loadData(SimulationSort::DifferenceDescending, filter, addOn);
                ASSERT_TRUE(m.imported);
                // The list's total boxes.
                EXPECT_EQ(QString::number(m.totalReceipts) + s("件"), list.totalReceiptsText());
                // The yen figure in brackets is the point total times ten, e.g. April's 45000
                // points shown as 450,000 yen.
                EXPECT_EQ(groupDigits(m.totalPoints) + s("点（") + groupDigits(m.totalPoints * 10) +
                              s("円）"),
                          list.totalPointsText());
                // targets[0], [1] and [2] line up with the diabetes, hypertension and
                // dyslipidaemia counts in the list's text.
                EXPECT_EQ(QString::number(m.targetCount) + s("件    糖尿病（") +
                              QString::number(m.targets[0]) + s("件）、高血圧症（") +
                              QString::number(m.targets[1]) + s("件）、脂質異常症（") +
                              QString::number(m.targets[2]) + s("件）"),
                          list.targetCountText());
                EXPECT_EQ(groupDigits(m.differenceYen) + s("円    （   +") + m.differencePercent +
                              s("％ ＝  ") + groupDigits(m.differenceYen) + s("／") +
                              groupDigits(m.totalPoints * 10) + s("）  [") + groupDigits(m.targetCount) +
                              s("件]"),
                          list.differenceText());
                EXPECT_EQ(groupDigits(m.positiveYen) + s("円     （   +") + m.positivePercent + s("％ ＝  ") +
                              groupDigits(m.positiveYen) + s("／") + groupDigits(m.totalPoints * 10) +
                              s("）  [") + groupDigits(m.positiveCount) + s("件]"),
                          list.positiveDifferenceText());
                // The list's columns 12, 13 and 15 added up as shown.
                qint64 current = 0, replaced = 0, copayment = 0;
                // cellNumber handles the grouped, yen-suffixed and "-" cells, so the sums compare
                // as plain numbers.
                for (const SimulationRow& row : list.rows()) {
                    current += cellNumber(row.cells.at(10));
                    replaced += cellNumber(row.cells.at(11));
                    copayment += cellNumber(row.cells.at(13));
                }
                EXPECT_EQ(m.currentPoints, current);
                EXPECT_EQ(m.replacedPoints, replaced);
                EXPECT_EQ(m.copaymentChangeYen, copayment);
            }
        }
    }
}

TEST_F(SimulationYearTest, RangeTotalsAreTheSumsAndAMissingMonthIsShownAsMissing) {
    // Add-on on and no filter, so every receipt of the three imported months counts.
    const SimulationYear year = summarised(0, true);
    ASSERT_EQ(year.months().size(), 4);
    EXPECT_EQ(year.importedCount(), 3);
    // Months come in calendar order, so index 2 of April to July is June.
    const SimulationMonthSummary& june = year.months().at(2);
    EXPECT_EQ(june.month, s("202406"));
    EXPECT_FALSE(june.imported);
    QStringList expectedJune(SimulationYear::summaryColumnCaptions().size());
    expectedJune[0] = s("令和06年06月");
    expectedJune[1] = s("取込なし");
    // Every cell of June after the status must stay empty rather than show 0.
    EXPECT_EQ(SimulationYear::rowCells(june), expectedJune); // no zeros pretending to be data

    // Sums every month, June included, with SimulationMonthSummary::add; the range totals must
    // equal this sum field by field.
    SimulationMonthSummary sum;
    for (const SimulationMonthSummary& m : year.months())
        sum.add(m);
    const SimulationMonthSummary& t = year.totals();
    EXPECT_EQ(t.totalReceipts, 120 + 80 + 40 + 60);
    EXPECT_EQ(t.totalPoints, 45000 + 30000 + 12345 + 20000);
    EXPECT_EQ(t.targetCount, 8);
    // Kind 1 occurs once in April and twice in May, 3 in all. Kind 2 occurs once in April, once in
    // May and twice in July, 4 in all. Kind 3 occurs only for April's patient 4, 1 in all.
    EXPECT_EQ((QList<int>{t.targets[0], t.targets[1], t.targets[2]}), (QList<int>{3, 4, 1}));
    // With the add-on every difference is 50 points higher: 420, -480, 570;
    // -95, 5, -6380; 520, -20, each + 50.
    EXPECT_EQ(t.differenceYen, (420 - 480 + 570 - 95 + 5 - 6380 + 520 - 20 + 8 * 50) * 10);
    // Adding 50 to each listed difference gives 470, −430, 620, −45, 55, −6330, 570 and 30. The
    // five positive ones are summed here and counted below.
    EXPECT_EQ(t.positiveYen, (470 + 620 + 55 + 570 + 30) * 10);
    EXPECT_EQ(t.positiveCount, 5);
    // The percentage is taken in points, so the yen difference is divided back by ten.
    EXPECT_EQ(t.differencePercent, percentText(t.differenceYen / 10, t.totalPoints));
    for (auto field : {&SimulationMonthSummary::currentPoints, &SimulationMonthSummary::replacedPoints,
                       &SimulationMonthSummary::differenceYen, &SimulationMonthSummary::positiveYen,
                       &SimulationMonthSummary::copaymentChangeYen, &SimulationMonthSummary::totalPoints})
        EXPECT_EQ(t.*field, sum.*field);
    const QStringList totals = year.totalsCells();
    EXPECT_EQ(totals.at(0), s("合計"));
    // The totals' status cell counts the gaps, here June alone.
    EXPECT_EQ(totals.at(1), s("取込なし1か月"));
    EXPECT_EQ(totals.at(summaryDifferenceColumn), groupDigits(t.differenceYen));
}

// The print of a range longer than a page: the rows go on over a second
// page under the header row again, the title and conditions only on the
// first; every month once in order, a month not imported in its gray
// pattern, a loss in red, the totals in bold; the chart after the last row,
// on the last page only, one bar per month.
TEST_F(SimulationYearTest, APrintLongerThanAPageRepeatsItsHeaderAndEndsWithTheChart) {
    SimulationYear year(clinic());
    // January 2022 to July 2024 is 31 months, of which only three hold data. That is enough rows
    // to run past one page.
    year.loadData(s("202201"), s("202407"), 0, false);
    ASSERT_EQ(year.months().size(), 31);
    const QList<Report> pages = simulationYearReports(year, 3, true);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages.at(0).isVisible(s("Title")));
    EXPECT_FALSE(pages.at(1).isVisible(s("Title")));
    EXPECT_FALSE(pages.at(1).isVisible(s("Conditions")));
    EXPECT_TRUE(
        pages.at(0).text(s("Conditions")).startsWith(s("期間：令和04年01月～令和06年07月    31か月")));
    EXPECT_FALSE(pages.at(0).isVisible(s("Chart")));
    ASSERT_TRUE(pages.at(1).isVisible(s("Chart")));

    const SummaryPrintColumns columns = simulationYearPrintColumns(year);
    double tableWidth = 0;
    for (double width : columns.widths)
        tableWidth += width;
    // The summed column widths must not exceed 277, allowing a hundredth for rounding.
    EXPECT_LE(tableWidth, 277.01);

    QStringList firstColumn;
    QList<int> headersPerPage;
    double lastRowBottom = 0;
    for (const Report& page : pages) {
        int headers = 0;
        // Keeps only visible text objects at the left edge, which is the first column. The title,
        // conditions and patient line also start there and are dropped.
        for (const ReportObject* object : page.objects()) {
            if (!object->visible || object->kind != ReportObjectKind::Text || object->rect.left() > 0.01 ||
                object->name == s("Title") || object->name == s("Conditions") ||
                object->name == s("Patients"))
                continue;
            if (object->name.startsWith(s("HeaderCell"))) {
                EXPECT_EQ(object->text, s("診療年月"));
                ++headers;
                continue;
            }
            firstColumn.append(object->text);
            lastRowBottom = object->rect.bottom();
            const bool missing = object->name.startsWith(s("MissingCell"));
            // Text comparison of these era months works because they share one layout. Every month
            // before April 2024, and June itself, must therefore come from a missing cell.
            EXPECT_EQ(missing, object->text < s("令和06年04月") || object->text == s("令和06年06月"))
                << object->text.toStdString();
            if (object->text == s("合計")) {
                EXPECT_TRUE(object->bold);
            }
        }
        headersPerPage.append(headers);
    }
    EXPECT_EQ(headersPerPage, (QList<int>{1, 1}));
    QStringList expected;
    // The first column must hold each month's short era text once and in order, then the totals
    // caption.
    for (const SimulationMonthSummary& m : year.months())
        expected.append(formatEraShortOrMonth(m.month));
    expected.append(s("合計"));
    EXPECT_EQ(firstColumn, expected);

    // May's difference is a loss: printed red.
    bool redLoss = false;
    for (const ReportObject* object : pages.at(1).objects()) {
        // Index 28 is May 2024, counting January 2022 as index 0. Its difference of −95 + 5 − 6380
        // points is looked up by its text on the second page.
        if (object->visible &&
            object->text == SimulationYear::rowCells(year.months().at(28)).at(summaryDifferenceColumn))
            redLoss = object->textColor == QColor(Qt::red) && object->text.startsWith(QLatin1Char('-'));
    }
    EXPECT_TRUE(redLoss);

    const ReportObject& chart = pages.at(1).object(s("Chart"));
    // The chart must start below the last table row and end within the printable height.
    EXPECT_GE(chart.rect.top(), lastRowBottom);
    EXPECT_LE(chart.rect.bottom(), pages.at(1).printableSize().height() + 0.01);
    ASSERT_EQ(chart.chart.bars.size(), 31);
    // Index 29 is June, labelled as not imported under its short era month.
    EXPECT_EQ(chart.chart.bars.at(29).label, s("R06.06\n取込なし"));
    EXPECT_EQ(chart.chart.bars.at(28).value, double(year.months().at(28).differenceYen));
    EXPECT_TRUE(chart.chart.showValues);
}

TEST_F(SimulationYearTest, PatientCountsOverTheRange) {
    struct Case {
        int filter;
        int distinct;
        int atLeast1, atLeast2, atLeast3, atLeast4;
    };
    // All: 1 in 3 months (May twice), 2 in 2, 3 and 4 in 1. Hypertension:
    // 1 in July only, 2 in April and July, 3 in May.
    const Case cases[] = {
        {0, 4, 4, 2, 1, 0},
        {1, 1, 1, 1, 0, 0},
        {2, 3, 3, 1, 0, 0},
        {3, 1, 1, 0, 0, 0},
    };
    // The expected counts are those of keeping only receipts whose kind equals the filter. Kind 2,
    // for example, keeps patient 2 in April and July, patient 3 in May and patient 1 in July: 3
    // patients, one of them in two months.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        const SimulationYear year = summarised(c.filter);
        EXPECT_EQ(year.distinctPatients(), c.distinct);
        EXPECT_EQ(year.patientsInAtLeast(1), c.atLeast1);
        EXPECT_EQ(year.patientsInAtLeast(2), c.atLeast2);
        EXPECT_EQ(year.patientsInAtLeast(3), c.atLeast3);
        EXPECT_EQ(year.patientsInAtLeast(4), c.atLeast4);
    }
    // With no filter, four patients appear, and only patient 1 is in three or more months.
    EXPECT_EQ(summarised().patientsText(3), s("対象患者数（実人数）：4人    3か月以上対象の患者：1人"));
}

TEST_F(SimulationYearTest, CsvHasTheHeadersFieldCountOnEveryLine) {
    const SimulationYear year = summarised();
    const QString path = folder.filePath(s("year.csv"));
    QString error;
    // saveCsv reports failure through its result and puts the reason in error.
    ASSERT_TRUE(year.saveCsv(path, error)) << error.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The file is decoded as CP932 and must contain nothing that fails to decode.
    QStringDecoder decoder("CP932");
    const QString text = decoder.decode(bytes);
    ASSERT_FALSE(decoder.hasError());
    ASSERT_TRUE(text.endsWith(s("\r\n")));
    // chopped(2) drops the final CRLF so split yields no empty last line. One header, four months
    // and the totals remain.
    const QStringList lines = text.chopped(2).split(s("\r\n"));
    ASSERT_EQ(lines.size(), 1 + 4 + 1);
    // The header's field count is the reference; csvFields reads a quoted "45,000" as one field.
    const qsizetype fields = csvFields(lines.first()).size();
    EXPECT_EQ(fields, 16);
    for (const QString& line : lines)
        EXPECT_EQ(csvFields(line).size(), fields) << line.toStdString();
    // Numbers with separators are quoted as in the month list's file.
    EXPECT_TRUE(lines.at(1).startsWith(s("令和06年04月,,120,\"45,000\",3,1,1,1,")))
        << lines.at(1).toStdString();
    // June's line carries the not-imported caption, and its number cells are empty.
    EXPECT_TRUE(lines.at(3).startsWith(s("令和06年06月,取込なし,,"))) << lines.at(3).toStdString();
    // The last line must read back as exactly the totals cells.
    EXPECT_EQ(csvFields(lines.last()), year.totalsCells());
}

TEST_F(SimulationYearTest, AMonthWhoseImportStoppedIsMarkedAndLeftOutOfTheTotals) {
    // Taken before the extra rows are added, so its April and July summaries are the reference for
    // the totals below.
    const SimulationYear whole = summarised();
    // June: rows of an import that stopped before its header. May: the
    // second payer kind's import stopped (its rows, no header of its own).
    addTargetReceipt(receipt(s("202406"), s("5"), 1, 1000, 720, 0));
    addTargetReceipt(receipt(s("202405"), s("6"), 1, 1000, 720, 0, s("6")));
    const SimulationYear year = summarised();
    // Indexes 1 and 2 are May and June, the two months now holding rows without a matching header.
    for (const int month : {1, 2}) {
        const SimulationMonthSummary& m = year.months().at(month);
        SCOPED_TRACE(m.month.toStdString());
        EXPECT_FALSE(m.imported);
        EXPECT_TRUE(m.incomplete);
        QStringList expected(SimulationYear::summaryColumnCaptions().size());
        expected[0] = formatEraShortOrMonth(m.month);
        expected[1] = s("取込未完了");
        EXPECT_EQ(SimulationYear::rowCells(m), expected);
    }
    // The totals, percentages and patients are those of April and July.
    QStringList totals = year.totalsCells();
    EXPECT_EQ(totals.at(summaryStatusColumn), s("取込未完了2か月"));
    SimulationMonthSummary aprilAndJuly;
    aprilAndJuly.add(whole.months().at(0));
    aprilAndJuly.add(whole.months().at(3));
    const QStringList expectedTotals = SimulationYear::rowCells(aprilAndJuly, true);
    // Only the status cell differs from the two-month sum, so it is blanked before the comparison.
    totals[summaryStatusColumn] = QString();
    EXPECT_EQ(totals, expectedTotals);
    EXPECT_EQ(year.importedCount(), 2);
    EXPECT_EQ(year.notImportedSummary(), s("（取込未完了2か月）"));
    // Patients are counted over April and July only: patients 1, 2 and 4, with 1 and 2 in both
    // months. Patient 5 of June and patient 6 of May drop out.
    EXPECT_EQ(year.patientsText(2), s("対象患者数（実人数）：3人    2か月以上対象の患者：2人"));

    // The month's list says the same.
    SimulationList june(clinic());
    june.load(s("202406"));
    EXPECT_EQ(june.notImportedText(),
              s("令和06年06月 は取込が完了していません（もう一度取り込んでください）"));
    // August has no rows at all, so its list reports it as not imported rather than as not
    // completed.
    SimulationList august(clinic());
    august.load(s("202408"));
    EXPECT_EQ(august.notImportedText(), s("令和06年08月 のレセプトは取り込まれていません"));
}

TEST(SimulationYearRanges, MonthsDefaultRangeAndValidation) {
    // Both ends are included and the range crosses the year boundary.
    EXPECT_EQ(SimulationYear::monthsBetween(s("202411"), s("202502")),
              (QStringList{s("202411"), s("202412"), s("202501"), s("202502")}));
    EXPECT_EQ(SimulationYear::monthsBetween(s("202406"), s("202406")), QStringList{s("202406")});
    EXPECT_TRUE(SimulationYear::monthsBetween(s("202407"), s("202406")).isEmpty());

    QStringList fourteen = SimulationYear::monthsBetween(s("202301"), s("202402"));
    fourteen.removeAt(5); // 202306 was never imported
    // The list holds thirteen months after the removal. The first of the range is its twelfth
    // latest month, and the last is its latest.
    const auto [first, last] = SimulationYear::defaultRange(fourteen);
    EXPECT_EQ(first, s("202302")); // the twelfth latest imported month (202306 missing)
    EXPECT_EQ(last, s("202402"));
    // With fewer than twelve months, the whole list is the range.
    const auto [few, latest] = SimulationYear::defaultRange({s("202405"), s("202407")});
    EXPECT_EQ(few, s("202405"));
    EXPECT_EQ(latest, s("202407"));
    // With no months the range is empty.
    EXPECT_EQ(SimulationYear::defaultRange({}).first, QString());

    for (const char* good : {"202401", "199912", "202412"})
        EXPECT_TRUE(SimulationYear::isMonth(s(good))) << good;
    // Rejected inputs: months 00 and 13, five digits, a dash, letters, full-width digits and an
    // empty string.
    for (const char* bad : {"202400", "202413", "20241", "2024-1", "abcdef", "２０２４０１", ""})
        EXPECT_FALSE(SimulationYear::isMonth(s(bad))) << bad;
}
