/*
 * Reads one receipt back from a stored receipt file by scanning its lines in order and keeping
 * those from a matching RE line up to the next RE line. The wanted chart number and month are
 * normalised as the import normalises them, so a chart number with surrounding blanks, or a month
 * in either date form, still matches.
 */
#include "receipts/ReceiptLines.h"

#include "core/TextFileReader.h"
#include "core/TextHelpers.h"
#include "receipts/ReceiptKeyCheck.h"
#include "receipts/ReceiptSummaryBuilder.h"

namespace tesmarin {

ReceiptLines readReceiptLines(const QString& file, const QString& chartNo, const QString& month,
                              const QString& receiptType, const QString& payerKind) {
    ReceiptLines result;
    TextFileReader reader(file, TextFileReader::Encoding::Detect);
    // On an open failure only error is set: opened stays false and lines stays empty.
    if (!reader.open()) {
        result.error = reader.error();
        return result;
    }
    result.opened = true;
    const QString wantedChart = trimReceiptKey(chartNo);
    const QString wantedMonth = receiptMonth(month);
    const QString wantedType = receiptType.trimmed();
    const QString wantedPayer = payerKind.trimmed();
    bool collecting = false;
    QString line;
    for (;;) {
        const TextFileReader::Status status = reader.next(line);
        if (status == TextFileReader::Status::End)
            break;
        // A read error midway keeps the lines collected so far and returns them together with the
        // error.
        if (status == TextFileReader::Status::Error) {
            result.error = reader.error();
            break;
        }
        // A line that is too long counts as read, but it is neither split nor collected, even
        // inside a matching receipt.
        ++result.linesRead;
        if (status == TextFileReader::Status::TooLong)
            continue;
        QStringList fields;
        splitCommaLine(line, fields);
        const QString kind = fields.value(0).trimmed();
        if (kind == QLatin1String("IR") && fields.value(1).trimmed() != wantedPayer)
            break;
        // Every RE line decides collecting again, so a receipt ends at the next RE line. An empty
        // wanted chart number or unreadable wanted month never matches, even against an RE line
        // whose own value is empty.
        if (kind == QLatin1String("RE"))
            collecting = !wantedChart.isEmpty() && trimReceiptKey(fields.value(13)) == wantedChart &&
                         !wantedMonth.isEmpty() && receiptMonth(fields.value(3)) == wantedMonth &&
                         fields.value(2).trimmed() == wantedType;
        // Lines before the first RE line are never kept, because collecting starts false.
        if (collecting)
            result.lines.append(line);
    }
    return result;
}

} // namespace tesmarin
