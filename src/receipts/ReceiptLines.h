#pragma once

#include <QString>
#include <QStringList>

namespace tesmarin {

// The lines of one receipt read back from a stored receipt file.
struct ReceiptLines {
    bool opened = false;
    QString error;     // why the file could not be read (Japanese, names the file)
    QStringList lines; // the RE line first, then the receipt's other lines as read
    qint64 linesRead = 0;
};

// Reads the lines of the receipt of (chart number, month, receipt type) of a
// payer kind from a receipt file (readReceiptLines). Reading stops at an IR line of
// another payer kind. An RE line starts collecting when its chart number,
// month (either date form) and receipt type all match, and stops it
// otherwise; every collected line is kept as it was read. Lines longer than
// the reader's cap are skipped.
ReceiptLines readReceiptLines(const QString& file, const QString& chartNo, const QString& month,
                              const QString& receiptType, const QString& payerKind);

} // namespace tesmarin
