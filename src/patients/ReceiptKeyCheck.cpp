/*
 * Trims and checks keys read from receipt files with one rule set, so every reader strips the same
 * blanks and refuses the same keys.
 */
#include "patients/ReceiptKeyCheck.h"

#include "db/InputCheck.h"

namespace tesmarin {

namespace {

bool isKeyBlank(QChar c) {
    // Full-width space U+3000, space and tab only; other whitespace stays part of the key.
    return c == QChar(0x3000) || c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

} // namespace

QString trimReceiptKey(const QString& key) {
    qsizetype begin = 0;
    qsizetype end = key.size();
    while (begin < end && isKeyBlank(key.at(begin)))
        ++begin;
    while (end > begin && isKeyBlank(key.at(end - 1)))
        --end;
    return key.mid(begin, end - begin);
}

// The same rules as every other reader of outside files (db/InputCheck).
QString receiptKeyProblem(const QString& trimmedKey, int maxLength) {
    // The checks run in order, so a blank key reports 空です before any length check.
    if (isBlank(trimmedKey))
        return QStringLiteral("空です");
    if (hasControlCharacter(trimmedKey))
        return QStringLiteral("読めない文字（制御文字）を含みます");
    return receiptTextProblem(trimmedKey, maxLength);
}

QString receiptTextProblem(const QString& text, int maxLength) {
    // A maxLength of 0 or below means no limit.
    if (maxLength > 0 && characterCount(text) > maxLength)
        return QStringLiteral("長すぎます（最大%1文字）").arg(maxLength);
    return QString();
}

} // namespace tesmarin
