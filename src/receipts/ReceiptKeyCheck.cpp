/*
 * Trims and checks the keys read from receipt records: blanks (the ideographic space, the ASCII
 * space and tabs) are cut from both ends, and a key is refused when empty, when it holds a
 * control, surrogate, unassigned or line or paragraph separator character, or when it is longer
 * than a given width.
 */
#include "receipts/ReceiptKeyCheck.h"

namespace tesmarin {

namespace {

bool isBlank(QChar c) {
    return c == QChar(0x3000) || c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

bool isUnreadable(QChar c) {
    return c.category() == QChar::Other_Control || c == QChar::ReplacementCharacter ||
           c.category() == QChar::Other_Surrogate || c.category() == QChar::Other_NotAssigned ||
           c == QChar(0x2028) || c == QChar(0x2029);
}

} // namespace

// Only the ends are trimmed; blanks inside a key stay, so "12 34" keeps its inner space.
QString trimReceiptKey(const QString& key) {
    qsizetype begin = 0;
    qsizetype end = key.size();
    while (begin < end && isBlank(key.at(begin)))
        ++begin;
    while (end > begin && isBlank(key.at(end - 1)))
        --end;
    return key.mid(begin, end - begin);
}

// The checks run in the order empty, unreadable, length; a maxLength of 0 or less sets no length
// cap. An empty return means the key is usable.
QString receiptKeyProblem(const QString& trimmedKey, int maxLength) {
    if (trimmedKey.isEmpty())
        return QStringLiteral("空です");
    for (const QChar c : trimmedKey) {
        if (isUnreadable(c))
            return QStringLiteral("読めない文字（制御文字）を含みます");
    }
    if (maxLength > 0 && trimmedKey.size() > maxLength)
        return QStringLiteral("長すぎます（最大%1文字）").arg(maxLength);
    return QString();
}

} // namespace tesmarin
