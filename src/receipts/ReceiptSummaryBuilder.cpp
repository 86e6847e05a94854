/*
 * Builds the import's rows from a receipt file's records, fed one split line at a time through
 * record(). An IR record sets the payer kind and claim month; each RE record closes the previous
 * receipt and opens the next; HO and KO records give its points; SY records decide whether it is a
 * target and of which kind; SI, IY and TO records add procedure points or drop it; GO gives the
 * file total. A patient goes to the patient sink when its RE record is read, a target receipt to
 * the target sink when the next RE record or finish() closes it, and header() then gives the
 * month's counts.
 */
#include "receipts/ReceiptSummaryBuilder.h"

#include "core/DateHelpers.h"
#include "core/TextHelpers.h"
#include "db/InputCheck.h"
#include "patients/ReceiptPatientRows.h"
#include "receipts/ReceiptKeyCheck.h"

#include <QDate>
#include <algorithm>
#include <climits>
#include <cstdint>

namespace tesmarin {

namespace {

// Widths of the key columns of KNJINF.
constexpr int chartNumberWidth = 20;

// The widths of the columns a receipt's values go into, as the tables are
// created: a value that does not fit is reported with its line before it
// reaches the database.
struct ReceiptColumnWidths {
    int receiptType;
    int payerKind;
    int name;
    int kanaName;
    int birthday;
    int diseaseCode;
};

// The widths are read from the table definitions once, on first use, and kept in a function-local
// static for the life of the process.
const ReceiptColumnWidths& receiptColumnWidths() {
    static const ReceiptColumnWidths widths = [] {
        const ColumnWidths target = ColumnWidths::clinic("KNJINF");
        const ColumnWidths patient = ColumnWidths::clinic("PATIENT");
        return ReceiptColumnWidths{
            target.width("RECESBT"),     target.width("SNSKBN"),
            patient.width("PATIENT_NM"), patient.width("PATIENT_KN"),
            patient.width("BIRTHDAY"),   ColumnWidths::master("tbl_byomei").width("BYOMEICD")};
    }();
    return widths;
}

// The first value of an RE record that cannot be stored, as "<label>が<problem>".
QString receiptRecordProblem(const PatientRecord& patient, const QString& receiptType) {
    const ReceiptColumnWidths& widths = receiptColumnWidths();
    // The checks run in this order, so a bad receipt type is reported ahead of a bad name.
    const std::pair<QString, QString> checks[] = {
        {QStringLiteral("レセプト種別が"), receiptKeyProblem(receiptType, widths.receiptType)},
        {QStringLiteral("氏名が"), receiptTextProblem(patient.PATIENT_NM, widths.name)},
        {QStringLiteral("カナ氏名が"), receiptTextProblem(patient.PATIENT_KN, widths.kanaName)},
        {QStringLiteral("生年月日が"), receiptTextProblem(patient.BIRTHDAY, widths.birthday)},
    };
    for (const auto& [label, problem] : checks) {
        if (!problem.isEmpty())
            return label + problem;
    }
    return QString();
}

QString field(const QStringList& fields, int index) {
    return fields.value(index).trimmed();
}

// A number of the file; empty or non-numeric text is 0.
qint64 number(const QStringList& fields, int index) {
    bool ok = false;
    const qint64 value = parseInteger(field(fields, index), &ok);
    return ok ? value : 0;
}

// Saturating arithmetic, so hostile numbers cannot overflow.
qint64 clampPoints(qint64 value) {
    // Values stay within ±2^52, so a sum of six clamped values, or a difference of two times ten,
    // still fits in qint64 before it is clamped again.
    constexpr qint64 limit = qint64(1) << 52;
    return std::clamp(value, -limit, limit);
}

qint64 multiplyPoints(qint64 points, qint64 count) {
    qint64 product = 0;
    // On overflow the result is pinned to the bound of the sign the true product would have: a
    // negative factor times a positive one gives -2^52.
    if (__builtin_mul_overflow(points, count, &product))
        return (points < 0) != (count < 0) ? clampPoints(INT64_MIN) : clampPoints(INT64_MAX);
    return clampPoints(product);
}

int toColumn(qint64 value) {
    // Points beyond the int range are pinned to its bounds before they go into int columns: 2^40
    // becomes INT_MAX.
    return int(std::clamp<qint64>(value, INT_MIN, INT_MAX));
}

QString nextMonth(const QString& yyyymm) {
    // "202412" gives "202501"; text that is not a valid yyyyMM gives an empty string.
    const QDate first = QDate::fromString(yyyymm + QStringLiteral("01"), QStringLiteral("yyyyMMdd"));
    return first.isValid() ? first.addMonths(1).toString(QStringLiteral("yyyyMM")) : QString();
}

bool isAllDigits(const QString& text) {
    // Only ASCII digits pass; full-width digits and an empty string fail.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
}

} // namespace

QString payerKindProblem(const QString& payerKind) {
    return receiptKeyProblem(payerKind, receiptColumnWidths().payerKind);
}

// Kinds other than 1 to 3, including 0 for a receipt that has no kind yet, give 0 points.
int managementFeePoints(int diseaseKind) {
    switch (diseaseKind) {
    case 1:
        return 720;
    case 2:
        return 620;
    case 3:
        return 570;
    default:
        return 0;
    }
}

// A type missing from all three lists gives 0, which copaymentRateOfReceipt passes on as the
// receipt's rate.
int copaymentRateOfReceiptType(const QString& receiptType) {
    static const QStringList thirty = {QStringLiteral("1110"), QStringLiteral("1111"), QStringLiteral("1112"),
                                       QStringLiteral("1115"), QStringLiteral("1116"), QStringLiteral("1119"),
                                       QStringLiteral("1310"), QStringLiteral("1319")};
    static const QStringList twenty = {QStringLiteral("1113"), QStringLiteral("1114"), QStringLiteral("1117"),
                                       QStringLiteral("1118")};
    static const QStringList ten = {QStringLiteral("1317"), QStringLiteral("1318")};
    const QString type = receiptType.trimmed();
    if (thirty.contains(type))
        return 30;
    if (twenty.contains(type))
        return 20;
    if (ten.contains(type))
        return 10;
    return 0;
}

// A type with no rate gives 0 whatever else the receipt holds. Otherwise a benefit rate that is a
// multiple of 10 from 10 to 90 decides (70 gives 30), then the note for a type whose second
// character is '3', then the type's own rate.
int copaymentRateOfReceipt(const QString& receiptType, const QString& benefitRate,
                           const QString& specialNotes) {
    const int byType = copaymentRateOfReceiptType(receiptType);
    if (byType == 0)
        return 0;
    bool ok = false;
    const int paidByInsurer = benefitRate.trimmed().toInt(&ok);
    if (ok && paidByInsurer >= 10 && paidByInsurer < 100 && paidByInsurer % 10 == 0)
        return 100 - paidByInsurer;
    const QString type = receiptType.trimmed();
    const bool lateElderly = type.size() == 4 && type.at(1) == QLatin1Char('3');
    const QString notes = specialNotes.trimmed();
    // The notes are read as two-character codes from the start, so a code straddling two of them
    // does not count: in "0120" only "01" and "20" are compared.
    for (qsizetype at = 0; lateElderly && at + 2 <= notes.size(); at += 2) {
        if (QStringView(notes).mid(at, 2) == QLatin1String(lateElderlyTwentyPercentNote))
            return 20;
    }
    return byType;
}

// These are the categories whose points go into ten[2], ten[3] and ten[4], which finishReceipt
// subtracts; "13", any category starting with '3', and "60" each have their own slot.
IncludedCategory includedCategory(const QString& category) {
    if (category == QLatin1String("13"))
        return IncludedCategory::Management;
    if (category.startsWith(QLatin1Char('3')))
        return IncludedCategory::Injection;
    if (category == QLatin1String("60"))
        return IncludedCategory::Test;
    return IncludedCategory::None;
}

// Accepts yyyyMM or yyyyMMdd, and the 5- or 7-digit form whose first digit is an era code that
// eraByCode knows, converted by receiptMonthToYm. The result must name a real month: "20241301"
// gives an empty string, because month 13 is not valid.
QString receiptMonth(const QString& text) {
    const QString trimmed = text.trimmed();
    if (!isAllDigits(trimmed))
        return QString();
    QString month;
    if (trimmed.size() == 6 || trimmed.size() == 8)
        month = trimmed.left(6);
    else if (trimmed.size() == 5 || trimmed.size() == 7)
        month = eraByCode(trimmed.at(0)) != nullptr ? receiptMonthToYm(trimmed.left(5)) : QString();
    if (month.size() != 6 ||
        !QDate::fromString(month + QStringLiteral("01"), QStringLiteral("yyyyMMdd")).isValid())
        return QString();
    return month;
}

ReceiptSummaryBuilder::ReceiptSummaryBuilder(DiseaseKindLookup diseaseKind, ReceiptCodeLists codes)
    : m_diseaseKind(std::move(diseaseKind)), m_codes(std::move(codes)),
      m_patients(QDateTime::currentDateTime()) {}

// Records of other kinds are ignored. An IR record whose payer kind fails its check is skipped and
// keeps the previous payer kind and claim month.
void ReceiptSummaryBuilder::record(const QStringList& fields, qint64 line) {
    const QString kind = field(fields, 0);
    if (kind == QLatin1String("IR")) {
        const QString payerKind = trimReceiptKey(fields.value(1));
        const QString problem = payerKindProblem(payerKind);
        if (!problem.isEmpty()) {
            skip(line, QStringLiteral("保険者区分が") + problem);
            return;
        }
        m_payerKind = payerKind;
        m_claimMonth = receiptMonth(field(fields, 7));
    } else if (kind == QLatin1String("RE")) {
        receiptRecord(fields, line);
    } else if (kind == QLatin1String("HO")) {
        insurer(fields);
    } else if (kind == QLatin1String("KO")) {
        publicExpense(fields);
    } else if (kind == QLatin1String("SY")) {
        disease(fields, line);
    } else if (kind == QLatin1String("SI") || kind == QLatin1String("IY") || kind == QLatin1String("TO")) {
        procedure(fields, line);
    } else if (kind == QLatin1String("GO")) {
        m_fileTotal = clampPoints(number(fields, 2));
    }
}

void ReceiptSummaryBuilder::skipLine(qint64 line, const QString& reason) {
    skip(line, reason);
}

void ReceiptSummaryBuilder::skip(qint64 line, const QString& reason) {
    ++m_skippedCount;
    if (m_skipped.size() < maxSkippedKept)
        m_skipped.append({line, reason});
}

void ReceiptSummaryBuilder::receiptRecord(const QStringList& fields, qint64 line) {
    // The receipt count saturates at INT_MAX. The previous receipt is finished before m_receipt is
    // reset, so its row is emitted with its own values.
    m_receipts = m_receipts == INT_MAX ? INT_MAX : m_receipts + 1;
    finishReceipt();
    m_receipt = Receipt();
    m_receipt.open = true;

    PatientRecord patient = m_patients.read(fields);
    patient.PATIENT_NO = trimReceiptKey(fields.value(13));
    const QString numberProblem = receiptKeyProblem(patient.PATIENT_NO, chartNumberWidth);
    const QString monthText = field(fields, 3);
    // The month is parsed again only when its text changes, so consecutive receipts of one month
    // reuse m_month and m_monthAfter.
    if (monthText != m_monthText) {
        m_monthText = monthText;
        m_month = receiptMonth(monthText);
        m_monthAfter = m_month.isEmpty() ? QString() : nextMonth(m_month);
    }
    m_receipt.month = m_month;
    // The file's month is that of the last receipt read whose month is the claim month or the
    // month before it. With claim month 202502, a receipt of 202501 sets it and a receipt of
    // 202411 does not.
    if (!m_receipt.month.isEmpty() && !m_claimMonth.isEmpty() &&
        (m_claimMonth == m_receipt.month || m_claimMonth == m_monthAfter))
        m_fileMonth = m_receipt.month;

    m_receipt.type = field(fields, 2);
    m_receipt.benefitRate = field(fields, 7);
    m_receipt.specialNotes = field(fields, 11);
    m_receipt.chartNo = patient.PATIENT_NO;
    m_receipt.name = patient.PATIENT_NM;
    m_receipt.sex = patient.SEX;
    m_receipt.birthday = patient.BIRTHDAY;

    // A receipt with a bad chart number or value stays open but not storable: its SY records are
    // ignored, its patient is not passed on, and no row is ever emitted for it.
    if (!numberProblem.isEmpty()) {
        skip(line, QStringLiteral("カルテ番号が") + numberProblem);
        return;
    }
    const QString valueProblem = receiptRecordProblem(patient, m_receipt.type);
    if (!valueProblem.isEmpty()) {
        skip(line, valueProblem);
        return;
    }
    // The patient is passed on before the month is checked, so a receipt whose month cannot be
    // read still registers its patient.
    if (m_patientSink)
        m_patientSink(patient);
    if (m_receipt.month.isEmpty()) {
        skip(line, QStringLiteral("診療年月が読めません（") + monthText.left(20) + QStringLiteral("）"));
        return;
    }
    m_receipt.storable = true;
}

void ReceiptSummaryBuilder::insurer(const QStringList& fields) {
    // Each HO record overwrites ten[5]; a KO record fills it only while it is still 0.
    if (m_receipt.open)
        m_receipt.ten[5] = clampPoints(number(fields, 5));
}

void ReceiptSummaryBuilder::publicExpense(const QStringList& fields) {
    if (!m_receipt.open)
        return;
    // Only the first KO record's code is kept, cut to two characters.
    if (m_receipt.publicExpense.isEmpty())
        m_receipt.publicExpense = field(fields, 1).left(2);
    if (m_receipt.ten[5] == 0)
        m_receipt.ten[5] = clampPoints(number(fields, 5));
}

void ReceiptSummaryBuilder::disease(const QStringList& fields, qint64 line) {
    // Once a receipt is dropped it stays dropped: later SY records no longer make it a target.
    if (!m_receipt.open || !m_receipt.storable || m_receipt.dropped)
        return;
    // A code longer than the master's column is never looked up.
    const QString code = trimReceiptKey(fields.value(1));
    const QString problem = receiptKeyProblem(code, receiptColumnWidths().diseaseCode);
    if (!problem.isEmpty()) {
        skip(line, QStringLiteral("傷病名コードが") + problem);
        return;
    }
    // Without a lookup every disease is kind 0, so no receipt becomes a target; any kind outside 1
    // to 3 is ignored.
    const int kind = m_diseaseKind ? m_diseaseKind(code) : 0;
    if (kind < 1 || kind > 3)
        return;
    const QString outcome = field(fields, 3);
    if (outcome == QLatin1String("2") || outcome == QLatin1String("3") || outcome == QLatin1String("4"))
        return;
    if (fields.value(4).contains(QLatin1String("8002")))
        return;
    m_receipt.target = true;
    // When several diseases qualify, the lowest kind wins: kinds 3 then 1 give 1.
    m_receipt.kind = m_receipt.kind == 0 ? kind : std::min(m_receipt.kind, kind);
}

void ReceiptSummaryBuilder::procedure(const QStringList& fields, qint64 line) {
    // Procedures read before the receipt has become a target add nothing, and neither do
    // procedures after it is dropped.
    if (!m_receipt.open || !m_receipt.target)
        return;
    const QString code = trimReceiptKey(fields.value(3));
    const QString problem = receiptKeyProblem(code);
    if (!problem.isEmpty()) {
        skip(line, QStringLiteral("診療行為コードが") + problem);
        return;
    }
    Receipt& r = m_receipt;
    // The management fee is set by the first counted procedure and then kept; the add-on is set
    // again on each one.
    if (r.ten[0] == 0)
        r.ten[0] = managementFeePoints(r.kind);
    r.ten[1] = dataSubmissionAddOnPoints;
    const int kindIndex = std::clamp(r.kind, 1, 3) - 1;
    // A billed mark on the receipt's kind counts toward m_billedCount only if the receipt is later
    // dropped.
    if (m_codes.alreadyBilled.contains(code))
        r.billed[kindIndex] = true;
    const QString category = field(fields, 1);
    // Category 11 or 14, or a code on the omit list, drops the receipt: it is never emitted, and
    // each kind marked billed so far counts once. Because later procedures are ignored, only
    // billed codes seen up to and including this line count.
    if (category == QLatin1String("11") || category == QLatin1String("14") || m_codes.omit.contains(code)) {
        r.target = false;
        r.dropped = true;
        for (int i = 0; i < 3; ++i) {
            if (r.billed[i])
                ++m_billedCount[i];
        }
    } else {
        // A line with an empty category takes the receipt's last non-empty category. Points are
        // price times count (fields 5 and 6): 120 × 3 adds 360 to the matching slot.
        const QString lineCategory = category.isEmpty() ? r.category : category;
        const qint64 points = multiplyPoints(number(fields, 5), number(fields, 6));
        switch (includedCategory(lineCategory)) {
        case IncludedCategory::Management:
            r.ten[2] = clampPoints(r.ten[2] + points);
            break;
        case IncludedCategory::Injection:
            r.ten[3] = clampPoints(r.ten[3] + points);
            break;
        case IncludedCategory::Test:
            r.ten[4] = clampPoints(r.ten[4] + points);
            break;
        case IncludedCategory::None:
            break;
        }
    }
    if (!category.isEmpty())
        r.category = category;
}

void ReceiptSummaryBuilder::finishReceipt() {
    Receipt& r = m_receipt;
    if (!r.open || !r.target || !r.storable)
        return;
    // Any target has a kind of 1 to 3, so the clamp only keeps the index in range.
    const int kindIndex = std::clamp(r.kind, 1, 3) - 1;
    ++m_targetCount[kindIndex];
    ++m_targetsFinished;
    qint64* ten = r.ten;
    // For example, ten[5]=1000, ten[0]=500, ten[1]=50 and included points of 200 give ten[6]=1350
    // and ten[7]=(1350−1000)×10=3500.
    ten[6] = clampPoints(ten[5] + ten[0] + ten[1] - (ten[2] + ten[3] + ten[4]));
    ten[7] = clampPoints((ten[6] - ten[5]) * 10);

    TargetReceiptRecord row;
    row.SRYNGT = r.month;
    row.SNSKBN = m_payerKind;
    row.RECESBT = r.type;
    row.PATIENT_NO = r.chartNo;
    row.PATIENT_NM = r.name;
    row.SEX = r.sex;
    row.BIRTHDAY = r.birthday;
    row.BKBN = r.kind;
    row.KOHI = r.publicExpense;
    row.FTN = copaymentRateOfReceipt(r.type, r.benefitRate, r.specialNotes);
    row.TEN1 = toColumn(ten[0]);
    row.TEN2 = toColumn(ten[1]);
    row.TEN3 = toColumn(ten[2]);
    row.TEN4 = toColumn(ten[3]);
    row.TEN5 = toColumn(ten[4]);
    row.TEN6 = toColumn(ten[5]);
    row.TEN7 = toColumn(ten[6]);
    row.TEN8 = toColumn(ten[7]);
    row.TEN9 = 0;
    row.TEN10 = 0;
    r.open = false;
    if (m_targetSink)
        m_targetSink(row);
}

// Must run after the last record, so that the last target receipt is emitted; the reset then makes
// any HO, KO, SY or procedure record that follows do nothing.
void ReceiptSummaryBuilder::finish() {
    finishReceipt();
    m_receipt = Receipt();
}

// The counts cover every receipt of the file, whatever its month. Only payer kinds "1", "2" and
// "6" get a file name (FNAME_1, FNAME_2, FNAME_3): month 202501 of kind "2" gives "202501_2.csv"
// in FNAME_2. With no receipt in or just before the claim month, SRYNGT stays empty.
ReceiptMonthRecord ReceiptSummaryBuilder::header() const {
    ReceiptMonthRecord header;
    header.SRYNGT = m_fileMonth;
    header.SNSKBN = m_payerKind;
    header.GKNS = m_receipts;
    header.GTNS = toColumn(m_fileTotal);
    header.S1KNS = m_billedCount[0];
    header.S2KNS = m_billedCount[1];
    header.S3KNS = m_billedCount[2];
    header.T1KNS = m_targetCount[0];
    header.T2KNS = m_targetCount[1];
    header.T3KNS = m_targetCount[2];
    const QString name = m_fileMonth + QLatin1Char('_') + m_payerKind + QStringLiteral(".csv");
    if (m_payerKind == QLatin1String("1"))
        header.FNAME_1 = name;
    else if (m_payerKind == QLatin1String("2"))
        header.FNAME_2 = name;
    else if (m_payerKind == QLatin1String("6"))
        header.FNAME_3 = name;
    return header;
}

} // namespace tesmarin
