#pragma once

// The receipt detail: one receipt of a stored receipt file as the detail
// screen shows it, with names from the master. Plain code: tests run it
// without a window.

#include <QList>
#include <QString>
#include <QStringList>

namespace tesmarin {

class MasterStore;

// Whether a disease name as the receipt shows it is one of the list's disease
// kind: 1 "糖尿病", 2 "高血圧症", 3 "脂質異常症" (or its older names
// "高コレステロール血症", "高脂血症").
bool diseaseNameIsOfKind(const QString& name, int diseaseKind);

// A disease line (SY) of the receipt.
struct ReceiptDetailDisease {
    // The modifiers that go before, the master's name, those that go after
    // (codes 8xxx) and the supplement in "（）"; the receipt's own text for
    // the unlisted-disease code 0000999.
    QString name;
    QString startDate; // era short form ("R06.04.01"), empty when no date
    QString outcome;   // "治癒", "死亡", "中止" or empty (continuing)
    bool main = false; // the receipt's main disease ("主")
    bool ofKind = false;
    QString code;
    QString modifierCodes;
    // The master's special-disease class; empty for a suspected disease
    // ("疑い") and for a code the master does not know.
    QString specialDiseaseClass;
};

// A procedure, drug, material or comment line (SI, IY, TO, CO).
struct ReceiptDetailProcedure {
    bool comment = false; // a CO line: only its text is shown
    QString name;
    QString price; // the master's points or price; "2" on a comment line
    QString count;
    QString points;
    QString code; // the master's SRYCD; empty when the master has no row
    QString drugPriceCode;
    // The receipt category of the line: its own, else the last one named
    // above it.
    QString category;
    // The category is one whose points the management fee includes (the
    // receipt summary's rule).
    bool included = false;
};

struct ReceiptDetail {
    // From the RE line.
    QString month;     // "yyyymm"
    QString monthText; // era form of the month
    QString ageText;   // "NN歳" at the end of the month; empty without a birthday
    QString chartNo;
    QString name;
    QString receiptType;
    QString condition; // "妊婦" or empty
    // From the HO line and the first two KO lines.
    QString insurer;
    QString insurerSymbol;
    QString insurerNumber;
    QString publicExpensePayer[2];
    QString publicExpenseRecipient[2];
    // Points and days: [0] insurance, [1] and [2] the public expenses.
    QString claimedPoints[3];
    QString treatmentDays[3];

    QList<ReceiptDetailDisease> diseases;
    QList<ReceiptDetailProcedure> procedures;

    // The detail of a receipt's lines (RE first, as readReceiptLines reads them),
    // diseases matched against the list's disease kind. Procedures are named
    // by the master row valid at the end of the receipt's month, else at the
    // end of this month.
    static ReceiptDetail fromLines(MasterStore& master, const QStringList& lines, int diseaseKind);
};

} // namespace tesmarin
