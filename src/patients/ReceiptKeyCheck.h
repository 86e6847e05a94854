#pragma once

#include <QString>

namespace tesmarin {

// The checks a key read from a receipt file (chart number, disease code,
// procedure code, excluding code) passes before anything is stored or looked
// up under it. Kept in one place so all receipt-file readers agree.

// The key without surrounding blanks (ASCII blanks and the full-width blank).
QString trimReceiptKey(const QString& key);

// Why the trimmed key cannot be used, in Japanese ("空です", "制御文字を含み
// ます", "長すぎます（最大20文字）"); empty when it can. A key holding a
// control character or a character the decoder could not read (the
// replacement character, or U+001A / U+001C that the CP932 decoder gives for
// broken bytes and for the byte 0x1A) cannot. maxLength 0 means no limit.
QString receiptKeyProblem(const QString& trimmedKey, int maxLength = 0);

// Why a text read from a receipt file does not fit its column of maxLength
// characters ("長すぎます（最大100文字）"); empty when it fits.
QString receiptTextProblem(const QString& text, int maxLength);

} // namespace tesmarin
