/*
 * Computes a month's replacement simulation for the target receipts. load or setMonth stores the
 * month's header rows, summed over payer kinds, and its target receipts. loadData or computeTotals
 * then runs rebuild, which filters by disease kind, applies replacementOf to each receipt and
 * gathers the running totals. setMonth leaves the rows and totals of the previous rebuild in
 * place, so a rebuild must follow it before the text getters, print titles or CSV functions, which
 * only read that state. The free functions do the point arithmetic, the rounding, the percentages
 * and the CP932 CSV writing.
 */
#include "receipts/SimulationList.h"

#include "core/DateHelpers.h"
#include "core/FileErrorText.h"
#include "core/SaveFileCommit.h"
#include "core/SystemCodePage.h"
#include "core/TextHelpers.h"
#include "db/ClinicStores.h"
#include "patients/PatientSelection.h"

#include <QSaveFile>
#include <algorithm>
#include <cstdlib>

namespace tesmarin {

namespace {

QString separated(qint64 value) {
    return groupDigits(value);
}

// The total line: sum, "円", the opening, the percentage, "％ ＝  ", sum,
// "／", the month's yen, "）  [", count, "件]".
QString differenceLine(qint64 points, const QString& opening, const QString& percent, qint64 totalPoints,
                       int count) {
    // Points become yen by × 10, and the sum in yen appears twice: once before the percentage and
    // once over the month's total yen.
    return separated(points * 10) + QStringLiteral("円") + opening + percent + QStringLiteral("％ ＝  ") +
           separated(points * 10) + QStringLiteral("／") + separated(totalPoints * 10) +
           QStringLiteral("）  [") + separated(count) + QStringLiteral("件]");
}

// Case-insensitive, so chart numbers differing only in letter case sort as equal and keep their
// read order under stable_sort.
int compareText(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive);
}

} // namespace

qint64 copaymentChangeYen(int copaymentRate, qint64 differencePoints) {
    // FTN × D ÷ 10 yen = FTN × D tenths of a yen; nearest 100 tenths.
    const qint64 tenths = qint64(copaymentRate) * differencePoints;
    // Rounds the magnitude and then restores the sign, so halves go away from zero. Example: rate
    // 30 and D 17 give 510 tenths, (510 + 50) / 100 × 10 = 50 yen from 51.0 yen. Rate 10 and D 5
    // give 50 tenths, which becomes 10 yen.
    const qint64 magnitude = (std::llabs(tenths) + 50) / 100 * 10;
    return tenths < 0 ? -magnitude : magnitude;
}

// TEN1 and TEN2 are printed without separators and the other point columns with them. The add-on
// cell shows "0" unless dataAddOn, matching replacementOf, which adds TEN2 only then.
QStringList replacementCells(const TargetReceiptRecord& r, const ReceiptReplacement& x, bool dataAddOn) {
    return {
        diseaseKindName(r.BKBN),
        QString::number(r.TEN1),
        dataAddOn ? QString::number(r.TEN2) : QStringLiteral("0"),
        separated(r.TEN3),
        separated(r.TEN4),
        separated(r.TEN5),
        separated(r.TEN6),
        separated(x.replaced),
        separated(x.differenceYen) + QStringLiteral("円"),
        x.publicExpense ? QStringLiteral("-") : separated(x.copaymentChange) + QStringLiteral("円"),
    };
}

ReceiptReplacement replacementOf(const TargetReceiptRecord& r, bool dataAddOn) {
    ReceiptReplacement result;
    result.current = r.TEN6;
    // Example: TEN6 1000, TEN1 333, TEN3 50, TEN4 100, TEN5 200 and the add-on TEN2 50 give 1000 +
    // 333 − 350 + 50 = 1033, a difference of 33 points (330 yen). The casts make the sums run in
    // 64 bits.
    result.replaced = qint64(r.TEN6) + r.TEN1 - (qint64(r.TEN3) + r.TEN4 + r.TEN5) + (dataAddOn ? r.TEN2 : 0);
    result.difference = result.replaced - result.current;
    result.differenceYen = result.difference * 10;
    result.copaymentChange = copaymentChangeYen(r.FTN, result.difference);
    // KOHI is trimmed here, so a value of only spaces counts as no public expense.
    result.publicExpense = !r.KOHI.trimmed().isEmpty();
    return result;
}

QString percentText(qint64 part, qint64 whole) {
    if (whole == 0)
        return QStringLiteral("0.00");
    // part ÷ whole × 10000, rounded half away from zero, in hundredths.
    const qint64 scaled = part * 10000;
    // Divides with rounding on the magnitudes. Example: part 7 and whole 2000 give scaled 70000
    // and (140000 + 2000) / 4000 = 35 hundredths, printed "0.35".
    qint64 hundredths = (std::llabs(scaled) * 2 + std::llabs(whole)) / (2 * std::llabs(whole));
    // The minus sign is added only when the rounded result is not zero, so a tiny negative share
    // prints "0.00" rather than "-0.00".
    const bool negative = (scaled < 0) != (whole < 0) && hundredths != 0;
    return (negative ? QStringLiteral("-") : QString()) + QString::number(hundredths / 100) +
           QLatin1Char('.') + QStringLiteral("%1").arg(hundredths % 100, 2, 10, QLatin1Char('0'));
}

QString simulationCsvHeader() {
    return QStringLiteral("カルテ番号,患者氏名,公費,自己負担,対象疾患,生活習慣病管理料(点),データ提供評価点,"
                          "医学管理料等,注射,検査等,総点数 現在,総点数 包括,差額 総額,差額 負担");
}

QString csvLine(const QStringList& fields) {
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString& value : fields) {
        // A field needs quotes only for a comma or a double quote, and every quote inside it is
        // doubled.
        if (value.contains(QLatin1Char(',')) || value.contains(QLatin1Char('"')))
            quoted.append(QLatin1Char('"') +
                          QString(value).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                          QLatin1Char('"'));
        else
            quoted.append(value);
    }
    return quoted.join(QLatin1Char(','));
}

void sortSimulationReceipts(TargetReceiptRecords& receipts, SimulationSort sort) {
    // Orders by SortKbn and then by chart number, case-insensitively.
    auto byChart = [](const TargetReceiptRecord& a, const TargetReceiptRecord& b) {
        if (a.SortKbn != b.SortKbn)
            return a.SortKbn < b.SortKbn;
        return compareText(a.PATIENT_NO, b.PATIENT_NO) < 0;
    };
    switch (sort) {
    case SimulationSort::ChartAscending:
        std::stable_sort(receipts.begin(), receipts.end(), byChart);
        break;
    case SimulationSort::ChartDescending:
        std::stable_sort(receipts.begin(), receipts.end(),
                         [](const TargetReceiptRecord& a, const TargetReceiptRecord& b) {
                             if (a.SortKbn != b.SortKbn)
                                 return a.SortKbn > b.SortKbn;
                             // Only SortKbn is reversed here, so within one SortKbn the chart
                             // numbers still ascend.
                             return compareText(a.PATIENT_NO, b.PATIENT_NO) < 0;
                         });
        break;
    case SimulationSort::DifferenceAscending:
        std::stable_sort(receipts.begin(), receipts.end(),
                         [](const TargetReceiptRecord& a, const TargetReceiptRecord& b) {
                             // Ties on Sagaku fall back to SortKbn ascending in both directions,
                             // and full ties keep their read order because the sort is stable.
                             if (a.Sagaku != b.Sagaku)
                                 return a.Sagaku < b.Sagaku;
                             return a.SortKbn < b.SortKbn;
                         });
        break;
    case SimulationSort::DifferenceDescending:
        std::stable_sort(receipts.begin(), receipts.end(),
                         [](const TargetReceiptRecord& a, const TargetReceiptRecord& b) {
                             if (a.Sagaku != b.Sagaku)
                                 return a.Sagaku > b.Sagaku;
                             return a.SortKbn < b.SortKbn;
                         });
        break;
    }
}

SimulationList::SimulationList(ClinicStores& clinic) : m_clinic(clinic) {}

void SimulationList::load(const QString& month) {
    ReceiptMonthRecords headers;
    TargetReceiptRecords receipts;
    // A blank month reads nothing, so setMonth leaves no header and no receipts and the month
    // counts as never imported.
    if (!month.trimmed().isEmpty()) {
        m_clinic.receipts.listMonths(month, headers);
        m_clinic.receipts.listReceiptsOfMonth(month, receipts);
    }
    setMonth(month, headers, std::move(receipts));
}

void SimulationList::setMonth(const QString& month, const ReceiptMonthRecords& headers,
                              TargetReceiptRecords receipts) {
    m_month = month;
    m_header = ReceiptMonthRecord();
    // The summed header carries the month, and only the fields added up below change from their
    // defaults.
    m_header.SRYNGT = month;
    m_headerCount = 0;
    m_headerPayerKinds.clear();
    // The stored names are cleared so that a payer kind absent from this month does not keep the
    // previous month's file name.
    for (QString& name : m_fileNames)
        name.clear();
    for (const ReceiptMonthRecord& h : headers) {
        ++m_headerCount;
        m_headerPayerKinds.append(h.SNSKBN.trimmed());
        m_header.GKNS += h.GKNS;
        m_header.GTNS += h.GTNS;
        m_header.S1KNS += h.S1KNS;
        m_header.S2KNS += h.S2KNS;
        m_header.S3KNS += h.S3KNS;
        m_header.T1KNS += h.T1KNS;
        m_header.T2KNS += h.T2KNS;
        m_header.T3KNS += h.T3KNS;
        m_header.SAGAKU1 += h.SAGAKU1;
        m_header.SAGAKU2 += h.SAGAKU2;
        // Each payer kind takes its name from its own column: kind "1" from FNAME_1, "2" from
        // FNAME_2, "6" from FNAME_3. A later header of the same kind overwrites an earlier one,
        // and other kinds store no name.
        if (h.SNSKBN == QLatin1String("1"))
            m_fileNames[0] = h.FNAME_1;
        else if (h.SNSKBN == QLatin1String("2"))
            m_fileNames[1] = h.FNAME_2;
        else if (h.SNSKBN == QLatin1String("6"))
            m_fileNames[2] = h.FNAME_3;
    }
    m_receipts = std::move(receipts);
}

bool SimulationList::incomplete() const {
    // Example: with headers only for kind "1", a single receipt of kind "2" makes the month
    // incomplete.
    return std::any_of(m_receipts.begin(), m_receipts.end(), [this](const TargetReceiptRecord& receipt) {
        return !m_headerPayerKinds.contains(receipt.SNSKBN.trimmed());
    });
}

QString neverImportedText(const QString& month) {
    return formatEraShortOrMonth(month) + QStringLiteral(" のレセプトは取り込まれていません");
}

QString incompleteImportText(const QString& month) {
    return formatEraShortOrMonth(month) +
           QStringLiteral(" は取込が完了していません（もう一度取り込んでください）");
}

QString SimulationList::notImportedText() const {
    // neverImported is tested first; a month with receipts but no header for one of their payer
    // kinds then reads as incomplete.
    if (neverImported())
        return neverImportedText(m_month);
    if (incomplete())
        return incompleteImportText(m_month);
    return QString();
}

QString SimulationList::storedFileName(const QString& payerKind) const {
    if (payerKind == QLatin1String("1"))
        return m_fileNames[0];
    if (payerKind == QLatin1String("2"))
        return m_fileNames[1];
    if (payerKind == QLatin1String("6"))
        return m_fileNames[2];
    return QString();
}

void SimulationList::loadData(SimulationSort sort, int filter, bool dataAddOn) {
    // Sorts a copy, so m_receipts keeps the read order that computeTotals uses.
    TargetReceiptRecords sorted = m_receipts;
    sortSimulationReceipts(sorted, sort);
    rebuild(sorted, filter, dataAddOn, true);
}

void SimulationList::computeTotals(int filter, bool dataAddOn) {
    rebuild(m_receipts, filter, dataAddOn, false);
}

void SimulationList::rebuild(const TargetReceiptRecords& receipts, int filter, bool dataAddOn,
                             bool withTexts) {
    // Every total is reset, so a rebuild never adds onto the figures of the previous one.
    m_rows.clear();
    m_rows.reserve(receipts.size());
    std::fill(std::begin(m_kinds), std::end(m_kinds), 0);
    m_ten8 = 0;
    m_ten10 = 0;
    m_positiveCount = 0;
    m_currentSum = 0;
    m_replacedSum = 0;
    m_copaymentSum = 0;
    for (const TargetReceiptRecord& r : receipts) {
        // Any filter outside 1 to 3, such as 0, keeps every receipt.
        if (filter >= 1 && filter <= 3 && r.BKBN != filter)
            continue;
        SimulationRow row;
        row.receipt = r;
        row.replacement = replacementOf(r, dataAddOn);
        const ReceiptReplacement& x = row.replacement;
        if (withTexts) {
            // The rate cell takes the first digit of FTN, so 30 shows "3割" and 10 shows "1割". It
            // stays blank with a public expense or an unknown rate.
            const bool showsRate = r.FTN > 0 && r.KOHI.isEmpty();
            row.cells =
                QStringList{
                    r.PATIENT_NO,
                    r.PATIENT_NM,
                    r.KOHI,
                    showsRate ? QString::number(r.FTN).left(1) + QStringLiteral("割") : QString(),
                } +
                replacementCells(r, x, dataAddOn);
        }
        // A receipt whose BKBN is outside 1 to 3 still becomes a row and adds to the sums but to
        // no kind count, so shownCount can be lower than rows().size().
        if (r.BKBN >= 1 && r.BKBN <= 3)
            ++m_kinds[r.BKBN - 1];
        m_ten8 += x.difference;
        m_currentSum += x.current;
        m_replacedSum += x.replaced;
        // Rows with a public expense add no co-payment change, matching the "-" in their cell.
        if (!x.publicExpense)
            m_copaymentSum += x.copaymentChange;
        // Only positive differences feed the positive sum and count, which are printed as their
        // own total line.
        if (x.difference > 0) {
            m_ten10 += x.difference;
            ++m_positiveCount;
        }
        m_rows.append(std::move(row));
    }
}

QString SimulationList::totalReceiptsText() const {
    return hasHeader() ? QString::number(m_header.GKNS) + QStringLiteral("件") : QString();
}

QString SimulationList::alreadyBilledText() const {
    return hasHeader()
               ? QString::number(m_header.S1KNS + m_header.S2KNS + m_header.S3KNS) + QStringLiteral("件")
               : QString();
}

QString SimulationList::totalPointsText() const {
    // Shows the month's total points and the same total × 10 in yen.
    return hasHeader() ? separated(m_header.GTNS) + QStringLiteral("点（") +
                             separated(qint64(m_header.GTNS) * 10) + QStringLiteral("円）")
                       : QString();
}

QString SimulationList::alreadyBilledDetailText() const {
    if (!hasHeader())
        return QString();
    return QStringLiteral("糖尿病（") + QString::number(m_header.S1KNS) + QStringLiteral("件）、高血圧症（") +
           QString::number(m_header.S2KNS) + QStringLiteral("件）、脂質異常症（") +
           QString::number(m_header.S3KNS) + QStringLiteral("件）");
}

QString SimulationList::targetCountText() const {
    return QString::number(shownCount()) + QStringLiteral("件    糖尿病（") + QString::number(m_kinds[0]) +
           QStringLiteral("件）、高血圧症（") + QString::number(m_kinds[1]) +
           QStringLiteral("件）、脂質異常症（") + QString::number(m_kinds[2]) + QStringLiteral("件）");
}

QString SimulationList::differencePercent() const {
    // The percentages are of the month's summed GTNS, and without a header that is 0, which gives
    // "0.00".
    return percentText(m_ten8, m_header.GTNS);
}

QString SimulationList::positivePercent() const {
    return percentText(m_ten10, m_header.GTNS);
}

QString SimulationList::differenceText() const {
    return differenceLine(m_ten8, QStringLiteral("    （   +"), differencePercent(), m_header.GTNS,
                          shownCount());
}

QString SimulationList::positiveDifferenceText() const {
    return differenceLine(m_ten10, QStringLiteral("     （   +"), positivePercent(), m_header.GTNS,
                          m_positiveCount);
}

QString simulationFilterCaption(int filter) {
    return filter >= 1 && filter <= 3 ? diseaseKindName(filter) : QStringLiteral("全て");
}

QStringList SimulationList::printTitles(int filter, bool dataAddOn) const {
    return {formatEraShortOrMonth(m_month),
            totalReceiptsText(),
            totalPointsText(),
            alreadyBilledText(),
            alreadyBilledDetailText(),
            targetCountText(),
            QStringLiteral("対象患者リスト　") + simulationFilterCaption(filter) + QStringLiteral("   ") +
                (dataAddOn ? QStringLiteral("外来データ提供加算あり")
                           : QStringLiteral("外来データ提供加算なし"))};
}

QList<ReportTotalRow> SimulationList::printTotals() const {
    // Widened before × 10, so a large GTNS does not overflow int.
    const qint64 gtns = qint64(m_header.GTNS) * 10;
    ReportTotalRow whole;
    // The whole row uses digit grouping while the positive row uses plain digits. In both rows
    // Gokei3 repeats Gokei1, as differenceLine repeats the sum.
    whole.Gokei1 = groupDigits(m_ten8 * 10);
    whole.Gokei2 = differencePercent();
    whole.Gokei3 = whole.Gokei1;
    whole.Gokei4 = groupDigits(gtns);
    whole.Gokei5 = groupDigits(shownCount());
    ReportTotalRow positive;
    positive.Gokei1 = QString::number(m_ten10 * 10);
    positive.Gokei2 = positivePercent();
    positive.Gokei3 = positive.Gokei1;
    positive.Gokei4 = QString::number(gtns);
    positive.Gokei5 = QString::number(m_positiveCount);
    return {whole, positive};
}

QStringList SimulationList::csvLines() const {
    // After computeTotals the rows' cells are empty, so each row yields an empty line. loadData
    // must run first for a full file.
    QStringList lines{simulationCsvHeader()};
    for (const SimulationRow& row : m_rows)
        lines.append(csvLine(row.cells));
    return lines;
}

bool SimulationList::saveCsv(const QString& path, QString& error) const {
    return writeCsvFile(path, csvLines(), error);
}

QStringList SimulationList::csvReplacedCharacters() const {
    // Splits into the fourteen captions, so cell i is named by caption i; value returns an empty
    // caption for an index past the end.
    const QStringList captions = simulationCsvHeader().split(QLatin1Char(','));
    SystemCodePageEncoder encoder;
    QStringList warnings;
    for (const SimulationRow& row : m_rows) {
        for (qsizetype i = 0; i < row.cells.size(); ++i) {
            QList<char32_t> lost;
            // Only the list of lost characters is used here; an empty list means the cell encodes
            // whole.
            encoder.encode(row.cells.at(i), &lost);
            if (lost.isEmpty())
                continue;
            warnings.append(QStringLiteral("Shift_JISにない文字を「〓」にしました: カルテ番号 ") +
                            row.receipt.PATIENT_NO + QStringLiteral(" ") + captions.value(i) +
                            QStringLiteral("「") + row.cells.at(i) + QStringLiteral("」の「") +
                            lostCharactersText(lost) + QStringLiteral("」"));
        }
    }
    return warnings;
}

bool writeCsvFile(const QString& path, const QStringList& lines, QString& error) {
    // QSaveFile writes to a temporary file that replaces the target only on commit, so every early
    // return below leaves an existing file untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("CSVファイルを作成できません: ") + path + QStringLiteral("\n") +
                fileErrorReason(file);
        return false;
    }
    // Characters CP932 cannot hold become "〓".
    SystemCodePageEncoder encoder;
    for (const QString& line : lines) {
        // Each line, including the last, ends with CR LF.
        const QByteArray bytes = encoder.encode(line + QStringLiteral("\r\n"));
        // A short or failed write stops the file at once, reporting the device's reason.
        if (file.write(bytes) != bytes.size()) {
            error = QStringLiteral("CSVファイルを書き込めません: ") + path + QStringLiteral("\n") +
                    fileErrorReason(file);
            return false;
        }
    }
    // commitSaveFile returns an empty text on success and the reason otherwise.
    if (const QString reason = commitSaveFile(file); !reason.isEmpty()) {
        error = QStringLiteral("CSVファイルを書き込めません: ") + path + QStringLiteral("\n") + reason;
        return false;
    }
    return true;
}

} // namespace tesmarin
