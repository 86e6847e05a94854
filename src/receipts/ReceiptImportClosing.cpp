/*
 * Turns a finished import's result into what a screen shows: the details from
 * receiptImportMessage, a heading chosen by whether the import completed, and the counts of
 * receipts, stored rows, skipped lines and refused rows, or the details alone when the file was
 * never read.
 */
#include "receipts/ReceiptImportClosing.h"

namespace tesmarin {

ImportClosing receiptImportClosing(const ReceiptImportResult& result) {
    const QString details = receiptImportMessage(result);
    // A complete or cancelled import that still has something to report gets a warning; an import
    // stopped by a read or database failure gets an error.
    const MessageIcon troubleIcon =
        result.complete() || result.cancelled ? MessageIcon::Warning : MessageIcon::Error;
    // Nothing was counted for a file that was not opened, was refused or met another workstation's
    // import, so its reason is shown without counts.
    if (!result.opened || result.fileRefused || result.otherImportRunning)
        return {details, troubleIcon};
    ImportCounts counts;
    counts.read = QStringLiteral("レセプト ") + countWithUnit(result.receipts, QStringLiteral("件"));
    counts.stored = QStringLiteral("対象レセプト ") + countWithUnit(result.targets, QStringLiteral("件")) +
                    QStringLiteral("、患者 ") + countWithUnit(result.patients, QStringLiteral("件"));
    counts.skipped = countWithUnit(result.skippedCount, QStringLiteral("行"));
    counts.refused = countWithUnit(result.refused, QStringLiteral("件"));
    return importClosing(details,
                         result.complete() ? QStringLiteral("レセ電データの取込が終わりました。")
                                           : QStringLiteral("【取込結果】"),
                         counts, troubleIcon);
}

} // namespace tesmarin
