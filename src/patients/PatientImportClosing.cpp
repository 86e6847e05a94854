/*
 * Builds the closing message of a patient import from its result, with the details text always
 * first and the counts added only when the file was actually read.
 */
#include "patients/PatientImportClosing.h"

namespace tesmarin {

ImportClosing patientImportClosing(const PatientImportResult& result) {
    const QString details = patientImportMessage(result);
    if (!result.opened || result.fileRefused || result.otherImportRunning)
        return {details, MessageIcon::Warning};
    ImportCounts counts;
    counts.read = QStringLiteral("レセプト ") + countWithUnit(result.receipts, QStringLiteral("件"));
    counts.stored = QStringLiteral("新規 ") + countWithUnit(result.stored, QStringLiteral("件")) +
                    QStringLiteral("、更新 ") + countWithUnit(result.replaced, QStringLiteral("件"));
    counts.skipped = countWithUnit(result.skipped, QStringLiteral("件"));
    counts.refused = countWithUnit(result.refused, QStringLiteral("件"));
    // A complete import gets the finished sentence as heading, and any other import gets the
    // result heading. Both go out with the warning icon.
    return importClosing(details,
                         result.complete() ? QStringLiteral("患者データの取込が終わりました。")
                                           : QStringLiteral("【取込結果】"),
                         counts, MessageIcon::Warning);
}

} // namespace tesmarin
