/*
 * Scans a receipt file from its first line up to its first IR or RE record to decide whether it
 * can be imported. It then rewinds the reader so the import starts from line one. Only the first
 * IR record's payer kind is checked, and no line after it is read here.
 */
#include "patients/ReceiptFileVerdict.h"

#include "core/TextFileReader.h"
#include "db/InputCheck.h"
#include "db/TableDefinitions.h"
#include "patients/ReceiptKeyCheck.h"

namespace tesmarin {

namespace {

bool isRecordOf(const QStringList& fields, const char* kind) {
    return fields.value(0).trimmed() == QLatin1String(kind);
}

} // namespace

QString receiptFileProblem(TextFileReader& reader) {
    QString problem;
    bool anyLine = false;
    QStringList fields;
    for (;;) {
        const TextFileReader::Status status = reader.nextFields(fields);
        // Returns without rewinding, so the import meets the same error itself.
        if (status == TextFileReader::Status::Error)
            return QString(); // the import meets the error and reports it
        if (status == TextFileReader::Status::End) {
            // A file of only blank lines counts as empty; one with any text names the lines it
            // read.
            problem = !anyLine
                          ? QStringLiteral("IRレコードがありません（空のファイルです）")
                          : QStringLiteral("IRレコードがありません（1～%1 行目）").arg(reader.lineNumber());
            break;
        }
        // A too-long line counts as content even though its fields are not looked at.
        if (status == TextFileReader::Status::TooLong || !fields.join(QString()).trimmed().isEmpty())
            anyLine = true;
        if (status != TextFileReader::Status::Line)
            continue;
        if (isRecordOf(fields, "RE")) {
            problem =
                QStringLiteral("IRレコードがありません（%1 行目のレセプトより前に IR レコードがありません）")
                    .arg(reader.lineNumber());
            break;
        }
        if (isRecordOf(fields, "IR")) {
            // The column width is looked up once, and a longer payer kind cannot be stored.
            static const int payerKindWidth = ColumnWidths::clinic("KNJINF").width("SNSKBN");
            const QString payerProblem = receiptKeyProblem(trimReceiptKey(fields.value(1)), payerKindWidth);
            if (!payerProblem.isEmpty())
                problem = lineProblem(reader.lineNumber(),
                                      QStringLiteral("IRレコードの保険者区分が") + payerProblem);
            // The first IR record ends the scan whether or not its payer kind passes.
            break;
        }
    }
    // A failed rewind refuses the file, because the import could not start from the top.
    if (!reader.rewind())
        return QStringLiteral("ファイルを読み直せません");
    return problem;
}

} // namespace tesmarin
