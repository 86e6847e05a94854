/*
 * Summarises the fee replacement simulation over a range of months by running one SimulationList
 * per calendar month and collecting its figures. loadData reads all headers and target receipts of
 * the range at once and hands each month its share. It takes a SimulationMonthSummary from each
 * computed list and, for complete imports only, adds it into the range totals and counts the
 * months in which each patient appears. The remaining methods read that state after loadData: they
 * count imported and incomplete months and turn the summaries into grid cells, CSV lines and
 * condition texts.
 */
#include "receipts/SimulationYear.h"

#include "core/DateHelpers.h"
#include "core/TextHelpers.h"
#include "db/ClinicStores.h"
#include "receipts/SimulationList.h"

#include <QDate>
#include <QSet>
#include <algorithm>

namespace tesmarin {

namespace {

// Expects a valid "yyyymm" text, as checked by isMonth. The day is fixed to 1 so that addMonths
// never has to clip it.
QDate firstDayOf(const QString& month) {
    return QDate(month.left(4).toInt(), month.mid(4, 2).toInt(), 1);
}

QString monthOf(const QDate& date) {
    return date.toString(QStringLiteral("yyyyMM"));
}

} // namespace

SimulationMonthSummary SimulationMonthSummary::of(const SimulationList& list) {
    SimulationMonthSummary m;
    m.month = list.month();
    m.hasHeader = list.hasHeader();
    m.incomplete = list.incomplete();
    // A month counts as imported only with a header and no stopped import, so imported and
    // incomplete are never both true; notImportedParts relies on that.
    m.imported = m.hasHeader && !m.incomplete;
    m.totalReceipts = list.header().GKNS;
    m.totalPoints = list.header().GTNS;
    // Kinds 1 to 3 fill targets[0] to targets[2].
    for (int kind = 1; kind <= 3; ++kind)
        m.targets[kind - 1] = list.count(kind);
    m.targetCount = list.shownCount();
    m.currentPoints = list.currentSum();
    m.replacedPoints = list.replacedSum();
    // The list's sums are points and times 10 they are the yen figures, so these yen fields always
    // hold multiples of 10.
    m.differenceYen = list.differenceSum() * 10;
    m.positiveYen = list.positiveSum() * 10;
    m.positiveCount = list.positiveCount();
    m.copaymentChangeYen = list.copaymentChangeSum();
    m.differencePercent = list.differencePercent();
    m.positivePercent = list.positivePercent();
    return m;
}

void SimulationMonthSummary::add(const SimulationMonthSummary& o) {
    // month and incomplete are not merged, so the range totals keep the empty month and false of a
    // default summary.
    imported = imported || o.imported;
    hasHeader = hasHeader || o.hasHeader;
    totalReceipts += o.totalReceipts;
    totalPoints += o.totalPoints;
    for (int i = 0; i < 3; ++i)
        targets[i] += o.targets[i];
    targetCount += o.targetCount;
    currentPoints += o.currentPoints;
    replacedPoints += o.replacedPoints;
    // The yen fields stay multiples of 10, so dividing back to points below is exact; e.g. 5,000
    // yen becomes 500 points, set against the summed total points.
    differenceYen += o.differenceYen;
    positiveYen += o.positiveYen;
    positiveCount += o.positiveCount;
    copaymentChangeYen += o.copaymentChangeYen;
    // The list's percentage: points over the total points.
    differencePercent = percentText(differenceYen / 10, totalPoints);
    positivePercent = percentText(positiveYen / 10, totalPoints);
}

QString SimulationMonthSummary::statusText() const {
    if (imported)
        return QString();
    // A month without a complete import either stopped part way (incomplete) or has no import at
    // all.
    return incomplete ? QStringLiteral("取込未完了") : QStringLiteral("取込なし");
}

QString SimulationMonthSummary::notImportedText() const {
    if (imported)
        return QString();
    return incomplete ? incompleteImportText(month) : neverImportedText(month);
}

SimulationYear::SimulationYear(ClinicStores& clinic) : m_clinic(clinic) {}

QStringList SimulationYear::importedMonths() const {
    ReceiptMonthRecords headers;
    m_clinic.receipts.listMonths(QString(), headers);
    QStringList months;
    // Several headers may share a month, so each month is kept once, and texts that are not valid
    // months are dropped.
    for (const ReceiptMonthRecord& header : headers) {
        if (isMonth(header.SRYNGT) && !months.contains(header.SRYNGT))
            months.append(header.SRYNGT);
    }
    // Fixed-width yyyymm texts sort as strings in date order.
    std::sort(months.begin(), months.end());
    return months;
}

std::pair<QString, QString> SimulationYear::defaultRange(const QStringList& importedMonths) {
    if (importedMonths.isEmpty())
        return {};
    // e.g. 15 imported months give index 3, so the range spans the last 12 imported months, which
    // need not be 12 calendar months when there are gaps; 5 months start at index 0.
    const qsizetype first = std::max<qsizetype>(0, importedMonths.size() - 12);
    return {importedMonths.at(first), importedMonths.last()};
}

bool SimulationYear::isMonth(const QString& text) {
    if (text.size() != 6)
        return false;
    // Digits are checked first, so toInt below never sees signs or blanks; "202413" still fails on
    // the month range.
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    const int year = text.left(4).toInt();
    const int month = text.mid(4, 2).toInt();
    return year >= 1900 && year <= 2999 && month >= 1 && month <= 12;
}

QStringList SimulationYear::monthsBetween(const QString& first, const QString& last) {
    QStringList months;
    // Invalid or reversed bounds give an empty list, which loadData treats as nothing to
    // summarise.
    if (!isMonth(first) || !isMonth(last) || first > last)
        return months;
    // Fixed-width yyyymm texts compare in date order, so the string test ends the loop; e.g.
    // 202311 to 202402 gives 202311, 202312, 202401 and 202402.
    for (QDate d = firstDayOf(first); monthOf(d) <= last; d = d.addMonths(1))
        months.append(monthOf(d));
    return months;
}

void SimulationYear::loadData(const QString& first, const QString& last, int filter, bool dataAddOn,
                              const std::function<void(int, int)>& progress) {
    // Every result is reset before the range is checked, so an invalid range leaves an empty
    // summary rather than the previous one.
    m_filter = filter;
    m_dataAddOn = dataAddOn;
    m_months.clear();
    m_totals = SimulationMonthSummary();
    // The totals' percentages start as the text for zero over zero, which is what shows for a
    // range with no imported month.
    m_totals.differencePercent = percentText(0, 0);
    m_totals.positivePercent = m_totals.differencePercent;
    m_patientMonths.clear();
    const QStringList months = monthsBetween(first, last);
    if (months.isEmpty())
        return;

    // The range's headers and target receipts read at once, then handed to
    // each month's list, which computes the month as it does on its screen.
    QHash<QString, ReceiptMonthRecords> headers;
    ReceiptMonthRecords allHeaders;
    m_clinic.receipts.listMonths(QString(), allHeaders);
    for (const ReceiptMonthRecord& header : allHeaders) {
        // String comparison on yyyymm keeps only the headers inside the range.
        if (header.SRYNGT >= first && header.SRYNGT <= last)
            headers[header.SRYNGT].append(header);
    }
    QHash<QString, TargetReceiptRecords> receipts;
    {
        TargetReceiptRecords all;
        m_clinic.receipts.listReceiptsOfMonths(first, last, all);
        for (TargetReceiptRecord& receipt : all)
            receipts[receipt.SRYNGT].append(std::move(receipt));
    }

    // One list is reused for the whole range; setMonth replaces its month, headers and receipts on
    // each pass.
    SimulationList list(m_clinic);
    int done = 0;
    for (const QString& month : months) {
        // take removes the month's receipts from the hash and hands them over, so each month's
        // records are moved out once; a month with no receipts gets an empty list.
        list.setMonth(month, headers.value(month), receipts.take(month));
        list.computeTotals(filter, dataAddOn);
        const SimulationMonthSummary summary = SimulationMonthSummary::of(list);
        m_months.append(summary);
        // Progress is reported for every month, imported or not, so done reaches the month count.
        if (progress)
            progress(++done, int(months.size()));
        // A month whose import is not complete has no figures of its own.
        if (!summary.imported)
            continue;
        m_totals.add(summary);
        // A set per month, so a patient with several rows in one month adds one month, not one per
        // receipt.
        QSet<QString> patients;
        for (const SimulationRow& row : list.rows())
            patients.insert(row.receipt.PATIENT_NO);
        for (const QString& patient : patients)
            ++m_patientMonths[patient];
    }
}

int SimulationYear::importedCount() const {
    return int(std::count_if(m_months.begin(), m_months.end(),
                             [](const SimulationMonthSummary& m) { return m.imported; }));
}

int SimulationYear::incompleteCount() const {
    return int(std::count_if(m_months.begin(), m_months.end(),
                             [](const SimulationMonthSummary& m) { return m.incomplete; }));
}

QStringList SimulationYear::notImportedParts() const {
    const int incomplete = incompleteCount();
    // Imported and incomplete never overlap, so the remaining months have no import at all; e.g.
    // 12 months with 9 imported and 1 incomplete leave 2 missing.
    const int missing = int(m_months.size()) - importedCount() - incomplete;
    QStringList parts;
    if (missing > 0)
        parts.append(QStringLiteral("取込なし%1か月").arg(missing));
    if (incomplete > 0)
        parts.append(QStringLiteral("取込未完了%1か月").arg(incomplete));
    return parts;
}

QString SimulationYear::notImportedSummary() const {
    const QStringList parts = notImportedParts();
    return parts.isEmpty() ? QString()
                           : QStringLiteral("（") + parts.join(QStringLiteral("、")) + QStringLiteral("）");
}

int SimulationYear::patientsInAtLeast(int n) const {
    // Each patient in the map has at least one month, so any n of 1 or less counts them all.
    return int(std::count_if(m_patientMonths.cbegin(), m_patientMonths.cend(),
                             [n](int months) { return months >= n; }));
}

QStringList SimulationYear::summaryColumnCaptions() {
    return {QStringLiteral("診療年月"),          QStringLiteral("状態"),
            QStringLiteral("総レセプト件数"),    QStringLiteral("総保険点数"),
            QStringLiteral("対象件数"),          QStringLiteral("糖尿病"),
            QStringLiteral("高血圧症"),          QStringLiteral("脂質異常症"),
            QStringLiteral("総点数 現在"),       QStringLiteral("総点数 包括"),
            QStringLiteral("差額 総額(円)"),     QStringLiteral("差額 プラスのみ(円)"),
            QStringLiteral("プラス件数"),        QStringLiteral("患者負担 増減(円)"),
            QStringLiteral("差額割合 全体(％)"), QStringLiteral("差額割合 プラスのみ(％)")};
}

QStringList SimulationYear::rowCells(const SimulationMonthSummary& m, bool totalsRow) {
    const QString label = totalsRow ? QStringLiteral("合計") : formatEraShortOrMonth(m.month);
    // Only a month row is blanked when it is not imported; the totals row always shows its
    // figures, zeros when no month was imported.
    if (!m.imported && !totalsRow) {
        // One empty text per caption, so the row keeps the full column count.
        QStringList cells(summaryColumnCaptions().size());
        cells[summaryMonthColumn] = label;
        cells[summaryStatusColumn] = m.statusText();
        return cells;
    }
    return {label,
            QString(),
            groupDigits(m.totalReceipts),
            groupDigits(m.totalPoints),
            groupDigits(m.targetCount),
            groupDigits(m.targets[0]),
            groupDigits(m.targets[1]),
            groupDigits(m.targets[2]),
            groupDigits(m.currentPoints),
            groupDigits(m.replacedPoints),
            groupDigits(m.differenceYen),
            groupDigits(m.positiveYen),
            groupDigits(m.positiveCount),
            groupDigits(m.copaymentChangeYen),
            m.differencePercent,
            m.positivePercent};
}

QStringList SimulationYear::totalsCells() const {
    QStringList cells = rowCells(m_totals, true);
    // The totals' status names the months left out of the totals, joined with a blank.
    cells[summaryStatusColumn] = notImportedParts().join(QLatin1Char(' '));
    return cells;
}

QStringList SimulationYear::csvLines() const {
    // The header line joins the captions with plain commas; none of the captions contains one.
    QStringList lines{summaryColumnCaptions().join(QLatin1Char(','))};
    for (const SimulationMonthSummary& m : m_months)
        lines.append(csvLine(rowCells(m)));
    lines.append(csvLine(totalsCells()));
    return lines;
}

bool SimulationYear::saveCsv(const QString& path, QString& error) const {
    return writeCsvFile(path, csvLines(), error);
}

QString SimulationYear::conditionsText() const {
    return QStringLiteral("対象患者リスト　") + simulationFilterCaption(m_filter) + QStringLiteral("   ") +
           (m_dataAddOn ? QStringLiteral("外来データ提供加算あり")
                        : QStringLiteral("外来データ提供加算なし"));
}

QString SimulationYear::patientsText(int minimumMonths) const {
    // Both counts come from m_patientMonths as filled by the last loadData.
    return QStringLiteral("対象患者数（実人数）：") + groupDigits(distinctPatients()) +
           QStringLiteral("人    ") + QString::number(minimumMonths) +
           QStringLiteral("か月以上対象の患者：") + groupDigits(patientsInAtLeast(minimumMonths)) +
           QStringLiteral("人");
}

} // namespace tesmarin
