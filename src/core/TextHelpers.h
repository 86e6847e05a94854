#pragma once

// Number and text helpers: digit grouping, comma splitting,
// width and kana conversion, circled numbers, the displayed chart number.

#include <QString>
#include <QStringList>

namespace tesmarin {

// Flags of convertWidthAndKana; they combine (4 | 16: full-width katakana).
enum StrConvFlag : int {
    kStrConvUpperCase = 1,
    kStrConvLowerCase = 2,
    kStrConvWide = 4,   // full width
    kStrConvNarrow = 8, // half width
    kStrConvKatakana = 16,
    kStrConvHiragana = 32,
};

// Character mapping as the Windows locale mapping (LCMapString, Japanese) does it:
// upper/lower case, full/half width, katakana/hiragana. Flags combine; the
// conflicting pairs 1|2, 4|8 and 16|32 fail. Width conversion covers ASCII,
// the space, kana and Japanese punctuation; half width writes a voiced kana as
// two characters (ガ → ｶﾞ), full width joins them again (ｶﾞ → ガ; a mark that
// cannot join becomes ゛/゜). Kana conversion touches full-width kana only (a
// half-width katakana stays as it is unless 4 is given too; the small ヵ ヶ
// stay too; ゝゞ ↔ ヽヾ follow). Flags 0 return the
// text unchanged. The output is cut to 1024 characters (UTF-16 units); a failed
// mapping gives an empty text.
QString convertWidthAndKana(const QString& text, int flags);

// The text in its composed form (NFC) when it holds a combining mark ("か"
// and U+3099 become "が"): text from UTF-8 files and from the receipt system
// may come decomposed, and neither Shift_JIS nor the stored columns have the
// marks on their own. Text without a combining mark is returned as it is.
QString composedText(const QString& text);

// Digit grouping of an integer text: "1234567" → "1,234,567", "-1234" →
// "-1,234". Surrounding blanks are ignored; an empty text gives empty; a text
// that is not an integer throws ConversionError.
QString groupDigits(const QString& number);
QString groupDigits(qint64 number);

// Appends the pieces of the line split at every "," to the list, every
// double-quote character removed (a comma inside quotes still splits). A line
// with n commas appends n + 1 items. Returns true.
bool splitCommaLine(const QString& line, QStringList& list);
// Sets the list to the pieces splitCommaLine appends to an empty list, writing
// them into the list's own texts: a reader that reuses one list for every
// line of a file allocates again only for the texts it kept.
void splitCommaLineInto(const QString& line, QStringList& list);

// 1..20 → "①".."⑳"; 21..30 → "?"; any other number leaves result unchanged.
void circledNumber(int number, QString& result);

// The displayed part of a chart number, cut by the settings PARAM/STARTPOS and
// PARAM/ENDPOS (user.ini); the whole trimmed number without those settings.
QString shownChartNumber(const QString& chartNo);
// The same cut with explicit positions (what shownChartNumber does after reading them):
// when start >= 0, end > 0 and start < end, the end - start + 1 characters from
// the 1-based position start (0 counts as 1) of the trimmed number, trimmed;
// otherwise the trimmed number.
QString cutChartNumber(const QString& chartNo, int startPos, int endPos);

// A number typed into a measurement field (height, weight, blood pressure,
// HbA1c, test values) in the form it is computed with: the trimmed text with
// full-width digits, point, sign and blanks turned into their ASCII forms
// ("１７０．５" → "170.5"); the Japanese input method types either width.
QString halfWidthNumberText(const QString& text);
// Full-width ASCII characters (digits, letters, signs, point) and the
// ideographic space in their ASCII forms, everything else as it is; one
// character for one, so positions in the text stay ("１２月" → "12月").
QString halfWidthAscii(const QString& text);
// Reads such a number: a decimal after halfWidthNumberText. False (value 0)
// for an empty text, a text that is not a decimal or a value out of range.
bool parseTypedDecimal(const QString& text, double* value);
// Whether a number field may hold the text: after halfWidthNumberText,
// digits only, or (decimals) digits with one decimal point between them
// ("170", "65.5"); no sign, exponent ("1e2"), separators or inner blanks.
// False for an empty text.
bool isTypedNumber(const QString& text, bool decimals);

// Integer parse in the manner of the platform's parseIntegerStrict: leading blanks, an
// optional sign and ASCII digits, nothing else (a trailing blank fails).
qint64 parseInteger(const QString& text, bool* ok);
// The same, throwing ConversionError ("'x' is not a valid integer value").
qint64 parseIntegerStrict(const QString& text);

} // namespace tesmarin
