#pragma once

#include "core/DiseaseKind.h"
#include "db/ClinicRecords.h"
#include "db/MasterRecords.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tesmarin {

class ClinicStores;

// Sort orders of the simulation list (sortKind).
enum class SimulationSort {
    ChartAscending = 1,
    DifferenceAscending = 2,
    ChartDescending = 3,
    DifferenceDescending = 4,
};

// What the replacement makes of one target receipt.
struct ReceiptReplacement {
    qint64 current = 0;         // P0: TEN6
    qint64 replaced = 0;        // P1: TEN6 + TEN1 − (TEN3 + TEN4 + TEN5), + TEN2 with the add-on
    qint64 difference = 0;      // D = P1 − P0, points
    qint64 differenceYen = 0;   // D × 10
    qint64 copaymentChange = 0; // FTN × D ÷ 10 yen, to the nearest 10 yen, halves away from zero
    bool publicExpense = false; // KOHI set: no co-payment change is shown
};
ReceiptReplacement replacementOf(const TargetReceiptRecord& receipt, bool dataAddOn);

// A receipt's points and their replacement as the month's list and the
// longitudinal view show them: the disease kind, the management fee, the
// data add-on ("0" without it), medical management, injections, tests, the
// current and the replaced total (separated), the difference in yen and the
// co-payment change in yen ("-" with a public expense).
QStringList replacementCells(const TargetReceiptRecord& receipt, const ReceiptReplacement& replacement,
                             bool dataAddOn);

// FTN × D ÷ 10 yen rounded to the nearest 10 yen, halves away from zero.
qint64 copaymentChangeYen(int copaymentRate, qint64 differencePoints);

// part ÷ whole × 100 rounded to two decimals (halves away from zero), shown
// with two decimals ("-0.35"); "0.00" when whole is 0.
QString percentText(qint64 part, qint64 whole);

// One row of the list: the receipt, its replacement and the texts of the
// grid's columns 2 to 15 as shown.
struct SimulationRow {
    TargetReceiptRecord receipt;
    ReceiptReplacement replacement;
    QStringList cells; // 14 texts: columns 2 to 15
    bool negative() const { return replacement.difference < 0; }
};

// The fourteen captions of the CSV header line.
QString simulationCsvHeader();
// One CSV line of the fields: a field holding a comma or a double quote is
// put in double quotes, a quote inside doubled, so every line keeps its
// field count.
QString csvLine(const QStringList& fields);
// Writes the lines, each ended with CR LF, in CP932 (Shift_JIS) as one
// complete file (an existing file is replaced only when all is written);
// false with a Japanese reason.
bool writeCsvFile(const QString& path, const QStringList& lines, QString& error);

// The simulation list of one month (SimulationListWindow and its revisions): the
// month's header totals, the target receipts sorted and filtered, the
// running totals and their texts, the CSV file and the print titles. Plain
// logic; the screens show what it computes.
class SimulationList {
public:
    explicit SimulationList(ClinicStores& clinic);

    // Reads the month's headers and target receipts (receipts.listMonths,
    // receipts.listReceiptsOfMonth); raises DbError when the database cannot be read.
    void load(const QString& month);
    // The same from rows read elsewhere: the month's headers and its target
    // receipts (the summary over months reads many months at once).
    void setMonth(const QString& month, const ReceiptMonthRecords& headers, TargetReceiptRecords receipts);

    // Rebuilds the rows with the sort order, the disease filter (0 all, 1 to
    // 3 one disease kind) and the data-submission add-on (loadData).
    void loadData(SimulationSort sort, int filter, bool dataAddOn);
    // The same rows and running totals as loadData, in the order read and
    // without the texts of the cells (rows' cells stay empty): for the
    // summary over months, which needs the figures only.
    void computeTotals(int filter, bool dataAddOn);

    const QString& month() const { return m_month; }
    // The month's headers added up over the payer kinds.
    bool hasHeader() const { return m_headerCount > 0; }
    // Receipts are stored for the month, but the import of their payer kind
    // did not end with its header (stopped, interrupted): the month's
    // figures are not whole, and the month is not an imported one.
    bool incomplete() const;
    // Neither a header nor a receipt: the month was never imported.
    bool neverImported() const { return m_headerCount == 0 && m_receipts.isEmpty(); }
    // Why the month has no list: "令和06年04月 のレセプトは取り込まれていません"
    // or "令和06年04月 は取込が完了していません（もう一度取り込んでください）";
    // empty for an imported month.
    QString notImportedText() const;
    const ReceiptMonthRecord& header() const { return m_header; }
    // The stored file of a payer kind ("1", "2", "6"); empty when none.
    QString storedFileName(const QString& payerKind) const;

    const QList<SimulationRow>& rows() const { return m_rows; }
    // Receipts read for the month, whatever the filter.
    int receiptsRead() const { return int(m_receipts.size()); }

    // Running totals of the rows shown.
    int count(int kind) const { return kind >= 1 && kind <= 3 ? m_kinds[kind - 1] : 0; }
    int shownCount() const { return m_kinds[0] + m_kinds[1] + m_kinds[2]; }
    qint64 differenceSum() const { return m_ten8; }       // ginTen8, points
    qint64 positiveSum() const { return m_ten10; }        // ginTen10, points
    int positiveCount() const { return m_positiveCount; } // ginKns
    qint64 currentSum() const { return m_currentSum; }    // column 12 added up, points
    qint64 replacedSum() const { return m_replacedSum; }  // column 13 added up, points
    // Column 15 added up: the co-payment changes of the rows without public
    // expense (the rows that show "-" there have none), yen.
    qint64 copaymentChangeSum() const { return m_copaymentSum; }

    // The total boxes; the first four are empty without a header.
    QString totalReceiptsText() const;       // 総レセプト件数
    QString alreadyBilledText() const;       // 算定済件数
    QString totalPointsText() const;         // 総保険点数
    QString alreadyBilledDetailText() const; // 算定済内容
    QString targetCountText() const;         // 対象件数（患者レセプト数）
    QString differenceText() const;          // 差額合計（対象レセプト全体）
    QString positiveDifferenceText() const;  // 差額合計（プラスレセプトのみ）
    QString differencePercent() const;
    QString positivePercent() const;

    // What the 印刷 button prints: the seven title lines (the filter's
    // caption by its number, the add-on choice) and the two total records.
    QStringList printTitles(int filter, bool dataAddOn) const;
    QList<ReportTotalRow> printTotals() const;

    // The CSV lines: the header and one line per row shown.
    QStringList csvLines() const;
    // Writes the CSV file in CP932; false with a Japanese reason.
    bool saveCsv(const QString& path, QString& error) const;
    // What the CSV file cannot hold in Shift_JIS and writes as "〓": one
    // warning per patient and field, naming the characters.
    QStringList csvReplacedCharacters() const;

private:
    void rebuild(const TargetReceiptRecords& receipts, int filter, bool dataAddOn, bool withTexts);

    ClinicStores& m_clinic;
    QString m_month;
    int m_headerCount = 0;
    ReceiptMonthRecord m_header;
    QString m_fileNames[3];
    QStringList m_headerPayerKinds;
    TargetReceiptRecords m_receipts;
    QList<SimulationRow> m_rows;
    int m_kinds[3] = {0, 0, 0};
    qint64 m_ten8 = 0;
    qint64 m_ten10 = 0;
    int m_positiveCount = 0;
    qint64 m_currentSum = 0;
    qint64 m_replacedSum = 0;
    qint64 m_copaymentSum = 0;
};

// The texts of a month that has no list (SimulationList::notImportedText).
QString neverImportedText(const QString& month);
QString incompleteImportText(const QString& month);

// "全て", "糖尿病", "高血圧症", "脂質異常症": the captions of the disease
// filter 0 to 3 (対象患者リスト).
QString simulationFilterCaption(int filter);

// Sorts the receipts in the list's order.
void sortSimulationReceipts(TargetReceiptRecords& receipts, SimulationSort sort);

} // namespace tesmarin
