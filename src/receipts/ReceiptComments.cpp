/*
 * Builds the display text of a receipt comment line from its code, data and month. commentText
 * looks up the master row valid on the month's last day and picks a rule by code prefix. Data that
 * holds codes, dates, times or minutes is first made half-width; modifier names are put in their
 * written order.
 */
#include "receipts/ReceiptComments.h"

#include "core/DateHelpers.h"
#include "core/TextHelpers.h"
#include "db/MasterRecords.h"
#include "db/MasterStore.h"

#include <QDate>

namespace tesmarin {

namespace {

QString halfWidth(const QString& text) {
    return convertWidthAndKana(text, kStrConvNarrow);
}

QString fullWidthDigits(const QString& digits) {
    QString out;
    // Each digit d becomes the character 0xFF10 + d, e.g. "90" becomes U+FF19 U+FF10; other
    // characters are copied unchanged.
    for (const QChar c : digits)
        out += c.isDigit() ? QChar(char16_t(0xFF10 + c.digitValue())) : c;
    return out;
}

// Modifier names of the four-character codes in the text: those not
// beginning with "8" (written before a disease name) first, then those
// beginning with "8".
QString modifierNames(MasterStore& master, const QString& codes) {
    QString before;
    QString after;
    // The codes are read four characters at a time; a trailing piece shorter than 4 is ignored, so
    // 10 characters give two codes.
    for (qsizetype at = 0; at + 4 <= codes.size(); at += 4) {
        const QString code = codes.mid(at, 4);
        const QString name = master.diseaseName(code);
        if (code.startsWith(QLatin1Char('8')))
            after += name;
        else
            before += name;
    }
    return before + after;
}

// The name with the data written into the embedded fields (code family 840).
QString embedded(const ProcedureRecord& row, const QString& data) {
    QString text = row.NAME;
    // STRn are 1-based columns of NAME and MJISn their lengths; fields starting below 1 are
    // skipped. Data is used in order across fields, so with STR1 = 3, MJIS1 = 2 and data "ABCD",
    // columns 3 and 4 get A and B, and the next field starts at C. Data aimed past NAME's end is
    // used up but dropped.
    const int starts[] = {row.STR1, row.STR2, row.STR3, row.STR4, row.STR5};
    const int lengths[] = {row.MJIS1, row.MJIS2, row.MJIS3, row.MJIS4, row.MJIS5};
    qsizetype consumed = 0;
    for (int n = 0; n < 5; ++n) {
        if (starts[n] < 1)
            continue;
        for (int k = 0; k < lengths[n] && consumed < data.size(); ++k, ++consumed) {
            const qsizetype column = qsizetype(starts[n]) - 1 + k;
            if (column < text.size())
                text[column] = data.at(consumed);
        }
    }
    return text;
}

} // namespace

QString lastDayOfMonth(const QString& month) {
    // "202402" becomes "20240229"; a month that is not valid, such as "202413" or "", gives an
    // empty string.
    const QDate first = QDate::fromString(month.trimmed() + QStringLiteral("01"), QStringLiteral("yyyyMMdd"));
    return first.isValid() ? first.addDays(first.daysInMonth() - 1).toString(QStringLiteral("yyyyMMdd"))
                           : QString();
}

QString commentText(MasterStore& master, const QString& code, const QString& data, const QString& month) {
    const QString c = code.trimmed();
    const QString t = data.trimmed();
    const QString date = lastDayOfMonth(month);
    ProcedureRecord row;
    const bool known =
        !c.isEmpty() && !date.isEmpty() && master.findProcedure(c, date, row) && !row.NAME.isEmpty();
    const QString name = known ? row.NAME.trimmed() : QString();
    const QString semicolon = QStringLiteral("；");

    // Families 81 and 89 are answered before the known check, so they need no master row; every
    // later family gives empty text when the code is unknown.
    if (c.startsWith(QLatin1String("81")))
        return t;
    if (c.startsWith(QLatin1String("89")))
        return modifierNames(master, halfWidth(t));
    if (!known)
        return QString();
    if (c.startsWith(QLatin1String("82")))
        return name;
    if (c.startsWith(QLatin1String("830")))
        return name + t;
    if (c.startsWith(QLatin1String("831")))
        return name + semicolon + master.procedureName(halfWidth(t).trimmed(), date);
    if (c.startsWith(QLatin1String("840")))
        return embedded(row, t);
    if (c.startsWith(QLatin1String("842")))
        return name + semicolon + t;
    if (c.startsWith(QLatin1String("850")))
        return name + semicolon + formatReceiptDate(halfWidth(t));
    if (c.startsWith(QLatin1String("851")))
        return name + semicolon + formatReceiptTime(halfWidth(t));
    if (c.startsWith(QLatin1String("852"))) {
        bool ok = false;
        // Data that does not parse, or 0 or fewer minutes, gives the name alone; "90" gives the
        // name, "；", the full-width 90 and "分".
        const qint64 minutes = parseInteger(halfWidth(t).trimmed(), &ok);
        if (ok && minutes > 0)
            return name + semicolon + fullWidthDigits(QString::number(minutes)) + QStringLiteral("分");
        return name;
    }
    // A code of any other prefix gives empty text.
    return QString();
}

} // namespace tesmarin
