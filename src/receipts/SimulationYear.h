#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

namespace tesmarin {

class ClinicStores;
class SimulationList;

// One month of the summary, every figure as the month's simulation list
// (SimulationList) computes it for the same filter and add-on choice.
struct SimulationMonthSummary {
    QString month;           // yyyymm
    bool imported = false;   // the month's import is complete: headers, every receipt's among them
    bool incomplete = false; // receipts stored without their header (an import that stopped)
    bool hasHeader = false;
    int totalReceipts = 0;         // 総レセプト件数 (GKNS)
    qint64 totalPoints = 0;        // 総保険点数 (GTNS), points
    int targets[3] = {0, 0, 0};    // 対象件数 per disease kind 1 to 3
    int targetCount = 0;           // 対象件数
    qint64 currentPoints = 0;      // 総点数 現在, added up
    qint64 replacedPoints = 0;     // 総点数 包括, added up
    qint64 differenceYen = 0;      // 差額合計（対象レセプト全体）
    qint64 positiveYen = 0;        // 差額合計（プラスレセプトのみ）
    int positiveCount = 0;         // receipts with a positive difference
    qint64 copaymentChangeYen = 0; // 差額 負担, added up (rows without public expense)
    QString differencePercent;     // of the total points, two decimals
    QString positivePercent;

    // The month's figures taken from its list after loadData.
    static SimulationMonthSummary of(const SimulationList& list);
    // Adds another month's figures (the range totals); the percentages are
    // taken again over the added total points.
    void add(const SimulationMonthSummary& other);
    // "" for an imported month, "取込なし" or "取込未完了".
    QString statusText() const;
    // Why a month that is not imported has no list (SimulationList's text).
    QString notImportedText() const;
};

// The fee replacement summarised over a range of months: one summary per
// calendar month of the range (a month without an import is listed as
// missing, one whose import stopped as incomplete: neither enters the
// totals, percentages or patients), the totals over the range, and the
// patients who were targets.
// Each month is computed by its own SimulationList, so the figures are the
// month list's own.
class SimulationYear {
public:
    explicit SimulationYear(ClinicStores& clinic);

    // The months that have a header, oldest first.
    QStringList importedMonths() const;
    // The range the summary opens with: from the twelfth latest imported
    // month to the latest one (fewer when fewer are imported); empty texts
    // when nothing is imported.
    static std::pair<QString, QString> defaultRange(const QStringList& importedMonths);
    // Whether the text is a month "yyyymm" (year 1900 to 2999, month 01 to 12).
    static bool isMonth(const QString& text);
    // Every calendar month from first to last (both "yyyymm", first <= last).
    static QStringList monthsBetween(const QString& first, const QString& last);

    // Summarises the months from first to last (both valid, first <= last)
    // with the disease filter (0 all, 1 to 3) and the add-on choice. Raises
    // DbError when the database cannot be read. progress, when set, is told
    // each month as it is done (done, count).
    void loadData(const QString& first, const QString& last, int filter, bool dataAddOn,
                  const std::function<void(int, int)>& progress = {});

    const QList<SimulationMonthSummary>& months() const { return m_months; }
    const SimulationMonthSummary& totals() const { return m_totals; }
    int importedCount() const;
    int incompleteCount() const;
    // "（取込なし2か月、取込未完了1か月）"; empty when every month is imported.
    QString notImportedSummary() const;
    int filter() const { return m_filter; }
    bool dataAddOn() const { return m_dataAddOn; }

    // Distinct patients (chart numbers) with at least one target receipt
    // shown in the range.
    int distinctPatients() const { return int(m_patientMonths.size()); }
    // Patients with target receipts shown in at least n different months.
    int patientsInAtLeast(int n) const;

    // The texts of a grid row / CSV line (columns of summaryColumnCaptions);
    // a month that is not imported has only its month and its status.
    static QStringList rowCells(const SimulationMonthSummary& month, bool totalsRow = false);
    QStringList totalsCells() const;
    // The captions of the table's columns.
    static QStringList summaryColumnCaptions();

    // The CSV lines: the header, one line per month, the totals line; quoted
    // as the month list's CSV.
    QStringList csvLines() const;
    // Writes the CSV file in CP932; false with a Japanese reason.
    bool saveCsv(const QString& path, QString& error) const;

    // "対象患者リスト　全て   外来データ提供加算なし": the conditions line.
    QString conditionsText() const;
    // "対象患者数（実人数）：12人    3か月以上対象の患者：5人".
    QString patientsText(int minimumMonths) const;

private:
    // "取込なし2か月", "取込未完了1か月": the months not imported, by kind.
    QStringList notImportedParts() const;

    ClinicStores& m_clinic;
    QList<SimulationMonthSummary> m_months;
    SimulationMonthSummary m_totals;
    QHash<QString, int> m_patientMonths; // chart number → months with a shown target receipt
    int m_filter = 0;
    bool m_dataAddOn = false;
};

// The column of summaryColumnCaptions() holding the yen difference and the
// month/status columns, for the screens.
constexpr int summaryMonthColumn = 0;
constexpr int summaryStatusColumn = 1;
constexpr int summaryDifferenceColumn = 10;
constexpr int summaryCopaymentColumn = 13;

} // namespace tesmarin
