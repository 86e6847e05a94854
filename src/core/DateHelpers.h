#pragma once

// Date, era and age helpers.
//
// The program keeps dates as text: "yyyymmdd" for days, "yyyymm" for months
// and, in receipt data, the era forms "GYYMMDD" / "GYYMM" (G = era code 1..5).
// A date value is a QDate; a null QDate stands for "no date" (the date value
// 0 of the old day-count representation, 1899-12-30).
//
// Argument texts are trimmed by the helpers. Where a helper
// "parses strictly", an invalid date throws tesmarin::ConversionError; "parses
// leniently" gives the stated fallback. "Today" is tesmarin::Clock::today().
//
// Era formats (ggee年mm月dd日, gee.mm.dd) of a date before 1868-01-01 (no era)
// are empty.

#include <QDate>
#include <QList>
#include <QString>

namespace tesmarin {

// One era of the Japanese calendar.
struct Era {
    QString name;   // "令和"
    QChar letter;   // 'R'
    int code;       // 5: the era digit of the receipt forms
    QDate start;    // first day (2019-05-01)
    int yearOffset; // Western year = era year + yearOffset (2018)
};

// The eras, oldest first: 明治 M 1, 大正 T 2, 昭和 S 3, 平成 H 4, 令和 R 5.
const QList<Era>& eras();
// The era a date falls in; nullptr for a null/invalid date or one before Meiji.
const Era* eraOf(const QDate& date);
// The era of a code 1..5 (also accepts the digit as a character); nullptr otherwise.
const Era* eraByCode(int code);
const Era* eraByCode(QChar digit);
// The era of a letter M, T, S, H, R (upper or lower case); nullptr otherwise.
const Era* eraByLetter(QChar letter);
// The era of a name "明治" … "令和"; nullptr otherwise.
const Era* eraByName(const QString& name);
// The era year of a date (1 for the first year); 0 when the date has no era.
int eraYear(const QDate& date);

// "令和06年04月15日" (ggee年mm月dd日); empty when the date has no era.
QString formatEraLong(const QDate& date);
// "令和06年04月" (ggee年mm月); empty when the date has no era.
QString formatEraMonth(const QDate& date);
// "R06.04.15" (era letter, ee.mm.dd); empty when the date has no era.
QString formatEraShort(const QDate& date);

// The date of a "yyyymmdd" text (surrounding blanks ignored): exactly 8 ASCII
// digits forming a real calendar date; a null QDate otherwise.
QDate parseYmd(const QString& text);
// The same, throwing ConversionError ("'x' is not a valid date") when invalid.
QDate parseYmdStrict(const QString& text);
// "yyyymmdd" of a date; empty for a null/invalid date.
QString formatYmd(const QDate& date);

// yyyymmdd → "R06.04.15"; yyyymm → "令和06年04月"; empty otherwise (leniently:
// invalid dates and months, "00000000", "000000" give empty).
QString formatEraShortOrMonth(const QString& dateText);

// GYYMM → yyyymm: year = YY + the offset of era G, then MM. Empty when the
// length is not 5 or the text is "00000". An unknown era code gives year 0
// (90104 → "004"). A YY that is not a number gives empty.
QString receiptMonthToYm(const QString& gyymm);

// GYYMMDD → yyyymmdd: year = YY + the offset of era G, then MMDD; kept only when
// it is 8 characters and a valid date, else empty. Empty for "0000000" or a
// length other than 7.
QString receiptDateToYmd(const QString& gyymmdd);

// yyyymmdd → date: null QDate for a length other than 8, "99999999" and
// "00000000"; otherwise strict (ConversionError when not a valid date).
QDate parseStoredYmd(const QString& ymd);

// yyyymmdd → "令和06年04月15日" (strict); yyyymm → "令和06年04月" (strict);
// "00000000", "000000" and other lengths → empty.
QString formatEraLongOrMonth(const QString& dateText);

// yyyymm → the last day of that month as yyyymmdd (strict); empty for other
// lengths, "999999" and "000000".
QString monthEndYmd(const QString& yyyymm);

// The current year followed by month and day, each given a leading 0 when its
// trimmed length is 1 ("4", "5" in 2024 → "20240405"). No validation.
QString ymdOfThisYear(const QString& month, const QString& day);

// yyyymmdd → "令和06年04月15日" (strict); "00000000" and other lengths → empty.
QString formatEraLongOfYmd(const QString& ymd);

// yyyymm → the following month as yyyymm (strict: ConversionError for an
// invalid month); other lengths, "999999", "000000" → empty.
QString followingMonth(const QString& yyyymm);

// Trimmed; a single character gets a leading 0 ("6" → "06", "12" → "12").
QString padToTwoDigits(const QString& text);

// GYYMMDD (receipt comments) → "令和　６年　４月１５日": era name of G, then year,
// month and day in full width, a leading 0 shown as a full-width space.
QString formatReceiptDate(const QString& gyymmdd);

// HHMM → "　９時　５分" (same field rule as formatReceiptDate).
QString formatReceiptTime(const QString& hhmm);

// Age today of a yyyymmdd birthday; −1 when it is not a valid date. A 29
// February birthday counts on 1 March in common years.
int ageToday(const QString& birthday);

// Age on the reference date (yyyymmdd). Both parse leniently: an invalid date
// counts as 1899-12-30 (day-count value 0). May be negative.
int ageOnYmd(const QString& birthday, const QString& referenceDate);

} // namespace tesmarin
