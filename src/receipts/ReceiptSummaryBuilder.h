#pragma once

#include "db/ClinicRecords.h"
#include "patients/ReceiptPatientRows.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

namespace tesmarin {

// Fee points of the lifestyle-disease management fee by disease kind and of
// the outpatient data-submission add-on.
int managementFeePoints(int diseaseKind);
constexpr int dataSubmissionAddOnPoints = 50;

// Why the payer kind of an IR record (trimmed) cannot be stored ("空です",
// "長すぎます（最大1文字）"); empty when it can.
QString payerKindProblem(const QString& payerKind);

// Co-payment rate in percent of a four-digit receipt type; 0 when unknown.
int copaymentRateOfReceiptType(const QString& receiptType);

// The special-note code of a late-stage elderly patient who pays 20 % (区カ).
inline constexpr char lateElderlyTwentyPercentNote[] = "41";

// Co-payment rate in percent of a receipt, from its RE record: a receipt
// type outside the table of copaymentRateOfReceiptType has none (0);
// otherwise the receipt's own statement wins over the table: its benefit
// rate (給付割合, field 7: 70, 80 or 90 percent paid by the insurer; the
// patient pays the rest), else the special note 41 区カ (field 11, a run of
// two-digit codes) on a late-stage elderly receipt (type 13xx): 20 %; else
// the table by receipt type.
int copaymentRateOfReceipt(const QString& receiptType, const QString& benefitRate,
                           const QString& specialNotes);

// A month of a receipt file as "yyyymm": the western form "yyyymm" (or the
// month of a "yyyymmdd" date) or the era form "GYYMM"; empty when the text
// is neither or not a real month.
QString receiptMonth(const QString& text);

// The receipt categories whose points the management fee includes: 13
// (medical management), 3x (injections) and 60 (tests). Each has its own
// total on the summary row (TEN3, TEN4, TEN5).
enum class IncludedCategory {
    None,
    Management, // 13
    Injection,  // 31, 32, 33 ...
    Test,       // 60
};
IncludedCategory includedCategory(const QString& category);
inline bool isIncludedCategory(const QString& category) {
    return includedCategory(category) != IncludedCategory::None;
}

// A line of a receipt file that was not used, with its 1-based number.
struct SkippedReceiptLine {
    qint64 line = 0;
    QString reason;
};

// The codes of the excluding list (tbl_omit): every code, and those whose
// SSKBN is 1 (already billed).
struct ReceiptCodeLists {
    QSet<QString> omit;
    QSet<QString> alreadyBilled;
};

// Turns the records of one receipt file, in order, into what the import
// stores: a patient for every receipt, a KNJINF row for every target receipt
// and the file's RECEHEADER totals. Every value is checked against its
// column first: an RE record whose key (chart number, receipt type) is
// blank, holds a control character or is too long, or whose name, kana name
// or birthday is too long, skips its receipt; a disease or procedure line
// with such a code is skipped; an IR record with such a payer kind is
// skipped. Each is reported with its line and reason. It holds no database: the disease kinds
// come from a lookup, and the rows come out through the two callbacks.
class ReceiptSummaryBuilder {
public:
    // SSKBN of a disease code of the master (kind "1"); 0 when unknown.
    using DiseaseKindLookup = std::function<int(const QString& code)>;
    using PatientSink = std::function<void(const PatientRecord&)>;
    using TargetSink = std::function<void(const TargetReceiptRecord&)>;

    ReceiptSummaryBuilder(DiseaseKindLookup diseaseKind, ReceiptCodeLists codes);

    void setPatientSink(PatientSink sink) { m_patientSink = std::move(sink); }
    void setTargetSink(TargetSink sink) { m_targetSink = std::move(sink); }
    // The moment registered patients carry as RDATE/RTIME.
    void setNow(const QDateTime& now) { m_patients = ReceiptRecordPatients(now); }

    // One record split at commas (splitCommaLine) and its line number.
    void record(const QStringList& fields, qint64 line);
    // A line the reader could not hand over (too long); reported only.
    void skipLine(qint64 line, const QString& reason);
    // End of the file: finishes the last receipt.
    void finish();

    // Receipts (RE records) read so far.
    int receipts() const { return m_receipts; }
    int targetsFinished() const { return m_targetsFinished; }
    // The file totals; hasHeader() is false when the file's month or the
    // payer kind is unknown (no header is written then).
    bool hasHeader() const { return !m_fileMonth.isEmpty() && !m_payerKind.isEmpty(); }
    ReceiptMonthRecord header() const;
    QString payerKind() const { return m_payerKind; }
    // Whether an IR record gave the payer kind and the claim month.
    bool hasClaim() const { return !m_claimMonth.isEmpty() && !m_payerKind.isEmpty(); }
    QString claimMonth() const { return m_claimMonth; }
    QString fileMonth() const { return m_fileMonth; }
    // The skipped lines: every one counted, the first maxSkippedKept kept
    // with their number and reason.
    const QList<SkippedReceiptLine>& skipped() const { return m_skipped; }
    qint64 skippedCount() const { return m_skippedCount; }
    static constexpr int maxSkippedKept = 1000;

private:
    struct Receipt {
        bool open = false;     // an RE record started it
        bool storable = false; // its chart number and month can be stored
        bool target = false;
        bool dropped = false; // an excluding line ended it as a target
        QString month;
        QString type;
        QString benefitRate;  // 給付割合 of the RE record
        QString specialNotes; // レセプト特記事項 of the RE record
        QString chartNo;
        QString name;
        int sex = 0;
        QString birthday;
        QString publicExpense;
        int kind = 0;
        bool billed[3] = {false, false, false};
        qint64 ten[10] = {};
        QString category;
    };

    void receiptRecord(const QStringList& fields, qint64 line);
    void insurer(const QStringList& fields);
    void publicExpense(const QStringList& fields);
    void disease(const QStringList& fields, qint64 line);
    void procedure(const QStringList& fields, qint64 line);
    void finishReceipt();
    void skip(qint64 line, const QString& reason);

    DiseaseKindLookup m_diseaseKind;
    ReceiptCodeLists m_codes;
    PatientSink m_patientSink;
    TargetSink m_targetSink;
    ReceiptRecordPatients m_patients;
    // The last RE record's month text, its month and the month after it,
    // worked out once per text: a file's receipts carry a handful of months.
    QString m_monthText;
    QString m_month;
    QString m_monthAfter;

    QString m_payerKind;
    QString m_claimMonth;
    QString m_claimMonthPrevious; // the month before the claim month
    QString m_fileMonth;
    int m_receipts = 0;
    qint64 m_fileTotal = 0;
    int m_billedCount[3] = {0, 0, 0};
    int m_targetCount[3] = {0, 0, 0};
    int m_targetsFinished = 0;
    Receipt m_receipt;
    QList<SkippedReceiptLine> m_skipped;
    qint64 m_skippedCount = 0;
};

} // namespace tesmarin
