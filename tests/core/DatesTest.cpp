// Date, era and age helpers.

#include "core/Clock.h"
#include "core/DateHelpers.h"
#include "core/Errors.h"

#include <gtest/gtest.h>

using namespace tesmarin;

namespace {

// Wraps a UTF-16 literal in a QString, so the expected era names and full-width texts are compared
// as strings and not as pointers.
QString s(const char16_t* text) {
    return QString::fromUtf16(text);
}

} // namespace

// Readable failure output.
void PrintTo(const QDate& date, std::ostream* os) {
    *os << (date.isValid() ? date.toString(Qt::ISODate).toStdString() : std::string("null date"));
}

// The table holds five eras. Each era starts on its first day, and the day before still belongs to
// the previous era: 1912-07-29 is M and 1912-07-30 is T. Dates before 1868-01-01 and null dates
// have no era and give nullptr.
TEST(EraTable, LookupByDateCodeLetterName) {
    EXPECT_EQ(eras().size(), 5);
    EXPECT_EQ(eraOf(QDate(1868, 1, 1))->code, 1);
    EXPECT_EQ(eraOf(QDate(1867, 12, 31)), nullptr);
    EXPECT_EQ(eraOf(QDate()), nullptr);
    EXPECT_EQ(eraOf(QDate(1912, 7, 29))->letter, u'M');
    EXPECT_EQ(eraOf(QDate(1912, 7, 30))->letter, u'T');
    EXPECT_EQ(eraOf(QDate(1926, 12, 24))->letter, u'T');
    EXPECT_EQ(eraOf(QDate(1926, 12, 25))->letter, u'S');
    EXPECT_EQ(eraOf(QDate(1989, 1, 7))->name, s(u"昭和"));
    EXPECT_EQ(eraOf(QDate(1989, 1, 8))->name, s(u"平成"));
    EXPECT_EQ(eraOf(QDate(2019, 4, 30))->name, s(u"平成"));
    EXPECT_EQ(eraOf(QDate(2019, 5, 1))->name, s(u"令和"));
    EXPECT_EQ(eraByCode(3)->name, s(u"昭和"));
    // eraByCode takes an int or a digit character. Code 0, an unknown digit such as '9' and a
    // non-digit such as 'A' all give nullptr.
    EXPECT_EQ(eraByCode(QChar(u'5'))->letter, u'R');
    EXPECT_EQ(eraByCode(0), nullptr);
    EXPECT_EQ(eraByCode(QChar(u'9')), nullptr);
    EXPECT_EQ(eraByCode(QChar(u'A')), nullptr);
    // The lowercase 'h' finds the era with code 4, so these expectations match letters without
    // regard to case.
    EXPECT_EQ(eraByLetter(u'h')->code, 4);
    EXPECT_EQ(eraByLetter(u'X'), nullptr);
    // yearOffset is added to the era year to get the western year: Taisho year 1 plus 1911 is
    // 1912.
    EXPECT_EQ(eraByName(s(u"大正"))->yearOffset, 1911);
    EXPECT_EQ(eraByName(s(u"西暦")), nullptr);
    // The era year counts from 1 on the era's first day. 1989-01-07 is still Showa 64, the next
    // day is Heisei 1, and 2024 is Reiwa 2024 - 2018 = 6. A date outside every era gives 0.
    EXPECT_EQ(eraYear(QDate(1989, 1, 7)), 64);
    EXPECT_EQ(eraYear(QDate(1989, 1, 8)), 1);
    EXPECT_EQ(eraYear(QDate(2024, 4, 15)), 6);
    EXPECT_EQ(eraYear(QDate(1800, 1, 1)), 0);
}

// The long and month forms write the era name with a zero-padded two-digit year, month and day.
// The short form uses the era letter and dots. A date with no era, or a null date, gives an empty
// string.
TEST(EraTable, Formats) {
    EXPECT_EQ(formatEraLong(QDate(2024, 4, 15)), s(u"令和06年04月15日"));
    EXPECT_EQ(formatEraMonth(QDate(2024, 4, 1)), s(u"令和06年04月"));
    EXPECT_EQ(formatEraShort(QDate(2024, 4, 15)), s(u"R06.04.15"));
    EXPECT_EQ(formatEraShort(QDate(1926, 12, 25)), s(u"S01.12.25"));
    EXPECT_EQ(formatEraLong(QDate(1868, 1, 1)), s(u"明治01年01月01日"));
    EXPECT_EQ(formatEraLong(QDate(1867, 12, 31)), QString());
    EXPECT_EQ(formatEraShort(QDate()), QString());
}

// parseYmd accepts only eight ASCII digits, after blanks around them are trimmed, that form a real
// date. A missing leap day, seven digits, inner spaces, dashes, year 0 and full-width digits all
// give an invalid QDate. The strict variant throws instead.
TEST(DateText, ParseAndFormat) {
    EXPECT_EQ(parseYmd(s(u"20240229")), QDate(2024, 2, 29));
    EXPECT_EQ(parseYmd(s(u" 20240415 ")), QDate(2024, 4, 15));
    EXPECT_FALSE(parseYmd(s(u"20230229")).isValid());
    EXPECT_FALSE(parseYmd(s(u"2024041")).isValid());
    EXPECT_FALSE(parseYmd(s(u"2024 415")).isValid());
    EXPECT_FALSE(parseYmd(s(u"2024-4-1")).isValid());
    EXPECT_FALSE(parseYmd(s(u"00000101")).isValid());
    EXPECT_FALSE(parseYmd(s(u"２０２４０４１５")).isValid());
    EXPECT_THROW(parseYmdStrict(s(u"20240231")), ConversionError);
    EXPECT_EQ(formatYmd(QDate(2024, 4, 5)), s(u"20240405"));
    // The year is zero-padded to four digits, so year 812 becomes 0812.
    EXPECT_EQ(formatYmd(QDate(812, 1, 2)), s(u"08120102"));
    EXPECT_EQ(formatYmd(QDate()), QString());
}

// The branch is chosen by length. Eight characters give the short era date and six give the long
// era month. Any other length gives an empty string. An impossible date gives an empty string here
// rather than an exception.
TEST(formatEraShortOrMonth, ShortEraDateAndEraMonth) {
    EXPECT_EQ(formatEraShortOrMonth(s(u"20240415")), s(u"R06.04.15"));
    EXPECT_EQ(formatEraShortOrMonth(s(u"20190430")), s(u"H31.04.30"));
    EXPECT_EQ(formatEraShortOrMonth(s(u"20190501")), s(u"R01.05.01"));
    EXPECT_EQ(formatEraShortOrMonth(s(u"19890107")), s(u"S64.01.07"));
    EXPECT_EQ(formatEraShortOrMonth(s(u"19890108")), s(u"H01.01.08"));
    EXPECT_EQ(formatEraShortOrMonth(s(u"19120729")), s(u"M45.07.29"));
    EXPECT_EQ(formatEraShortOrMonth(s(u"19120730")), s(u"T01.07.30"));
    EXPECT_EQ(formatEraShortOrMonth(s(u"20240229")), s(u"R06.02.29"));
    EXPECT_EQ(formatEraShortOrMonth(s(u"20230229")), QString());
    EXPECT_EQ(formatEraShortOrMonth(s(u"20240231")), QString());
    EXPECT_EQ(formatEraShortOrMonth(s(u"00000000")), QString());
    EXPECT_EQ(formatEraShortOrMonth(s(u"99999999")), QString());
    EXPECT_EQ(formatEraShortOrMonth(s(u"abcdefgh")), QString());
    EXPECT_EQ(formatEraShortOrMonth(s(u"202404")), s(u"令和06年04月"));
    EXPECT_EQ(formatEraShortOrMonth(s(u"201904")), s(u"平成31年04月"));
    EXPECT_EQ(formatEraShortOrMonth(s(u"201905")), s(u"令和01年05月"));
    // The era of a month is that of its first day.
    EXPECT_EQ(formatEraShortOrMonth(s(u"198901")), s(u"昭和64年01月"));
    // Month 00 and month 13 of a six-character text also give an empty string.
    EXPECT_EQ(formatEraShortOrMonth(s(u"000000")), QString());
    EXPECT_EQ(formatEraShortOrMonth(s(u"202413")), QString());
    EXPECT_EQ(formatEraShortOrMonth(s(u"2024041")), QString());
    EXPECT_EQ(formatEraShortOrMonth(QString()), QString());
}

// The input is five characters: one era-code digit, a two-digit era year and a two-digit month.
// The era's year offset is added to the year: "30104" is Showa 1, and 1 + 1925 = 1926, giving
// 192604.
TEST(receiptMonthToYm, EraMonthToWesternMonth) {
    EXPECT_EQ(receiptMonthToYm(s(u"30104")), s(u"192604"));
    EXPECT_EQ(receiptMonthToYm(s(u"50604")), s(u"202404"));
    EXPECT_EQ(receiptMonthToYm(s(u"43104")), s(u"201904"));
    EXPECT_EQ(receiptMonthToYm(s(u"14512")), s(u"191212"));
    EXPECT_EQ(receiptMonthToYm(s(u"20101")), s(u"191201"));
    // Unknown era code: year 0, written 0, then the month.
    EXPECT_EQ(receiptMonthToYm(s(u"90104")), s(u"004"));
    // Code 0 is handled like the unknown code 9.
    EXPECT_EQ(receiptMonthToYm(s(u"00104")), s(u"004"));
    // The all-zero text gives an empty string, even though an unknown era with year 01 and month
    // 04 still converts.
    EXPECT_EQ(receiptMonthToYm(s(u"00000")), QString());
    // A length other than five, or letters in the year, give an empty string.
    EXPECT_EQ(receiptMonthToYm(s(u"5060")), QString());
    EXPECT_EQ(receiptMonthToYm(s(u"506041")), QString());
    EXPECT_EQ(receiptMonthToYm(s(u"5ab04")), QString());
}

// The input is seven characters: era digit, year, month and day. The result must be a real date.
// "5050229" would be 2023-02-29, which does not exist, so it gives empty. Unlike receiptMonthToYm,
// an unknown era code also gives empty.
TEST(receiptDateToYmd, EraDateToWesternDate) {
    EXPECT_EQ(receiptDateToYmd(s(u"4310430")), s(u"20190430"));
    EXPECT_EQ(receiptDateToYmd(s(u"5010501")), s(u"20190501"));
    EXPECT_EQ(receiptDateToYmd(s(u"5060415")), s(u"20240415"));
    EXPECT_EQ(receiptDateToYmd(s(u"3640107")), s(u"19890107"));
    EXPECT_EQ(receiptDateToYmd(s(u"5060229")), s(u"20240229"));
    EXPECT_EQ(receiptDateToYmd(s(u"5060230")), QString());
    EXPECT_EQ(receiptDateToYmd(s(u"5050229")), QString());
    EXPECT_EQ(receiptDateToYmd(s(u"9060415")), QString());
    EXPECT_EQ(receiptDateToYmd(s(u"0000000")), QString());
    EXPECT_EQ(receiptDateToYmd(s(u"506041")), QString());
    EXPECT_EQ(receiptDateToYmd(s(u"50604155")), QString());
    EXPECT_EQ(receiptDateToYmd(s(u"5xx0415")), QString());
}

// 00000000, 99999999, wrong lengths and empty text count as no date and give an invalid QDate. Any
// other eight-character text that is not a date, including text with letters, throws
// ConversionError.
TEST(parseStoredYmd, DateOfText) {
    EXPECT_EQ(parseStoredYmd(s(u"20240415")), QDate(2024, 4, 15));
    EXPECT_EQ(parseStoredYmd(s(u" 20240229 ")), QDate(2024, 2, 29));
    EXPECT_FALSE(parseStoredYmd(s(u"99999999")).isValid());
    EXPECT_FALSE(parseStoredYmd(s(u"00000000")).isValid());
    EXPECT_FALSE(parseStoredYmd(s(u"2024041")).isValid());
    EXPECT_FALSE(parseStoredYmd(QString()).isValid());
    EXPECT_THROW(parseStoredYmd(s(u"20230229")), ConversionError);
    EXPECT_THROW(parseStoredYmd(s(u"2024ab15")), ConversionError);
}

// These cases check the year at both sides of the era changes.
TEST(formatEraLong, LongEraDate) {
    EXPECT_EQ(formatEraLong(QDate(2024, 4, 15)), s(u"令和06年04月15日"));
    EXPECT_EQ(formatEraLong(QDate(2019, 4, 30)), s(u"平成31年04月30日"));
    EXPECT_EQ(formatEraLong(QDate(2019, 5, 1)), s(u"令和01年05月01日"));
    EXPECT_EQ(formatEraLong(QDate(1989, 1, 7)), s(u"昭和64年01月07日"));
    EXPECT_EQ(formatEraLong(QDate()), QString());
}

// All zeros and wrong lengths give an empty string. An impossible date, 99999999 and month 13
// throw, unlike in formatEraShortOrMonth.
TEST(formatEraLongOrMonth, LongEraDateOrMonth) {
    EXPECT_EQ(formatEraLongOrMonth(s(u"20240401")), s(u"令和06年04月01日"));
    EXPECT_EQ(formatEraLongOrMonth(s(u"202404")), s(u"令和06年04月"));
    EXPECT_EQ(formatEraLongOrMonth(s(u"198901")), s(u"昭和64年01月"));
    EXPECT_EQ(formatEraLongOrMonth(s(u"00000000")), QString());
    EXPECT_EQ(formatEraLongOrMonth(s(u"000000")), QString());
    EXPECT_EQ(formatEraLongOrMonth(s(u"2024041")), QString());
    EXPECT_EQ(formatEraLongOrMonth(QString()), QString());
    EXPECT_THROW(formatEraLongOrMonth(s(u"20240231")), ConversionError);
    EXPECT_THROW(formatEraLongOrMonth(s(u"99999999")), ConversionError);
    EXPECT_THROW(formatEraLongOrMonth(s(u"202413")), ConversionError);
}

// The Gregorian leap rule applies: 1900 is divisible by 100 and so is not a leap year, while 2000
// is divisible by 400 and is one. 999999, 000000 and five characters give an empty string. Month
// 00 and letters throw.
TEST(monthEndYmd, LastDayOfMonth) {
    EXPECT_EQ(monthEndYmd(s(u"202402")), s(u"20240229"));
    EXPECT_EQ(monthEndYmd(s(u"202302")), s(u"20230228"));
    EXPECT_EQ(monthEndYmd(s(u"190002")), s(u"19000228"));
    EXPECT_EQ(monthEndYmd(s(u"200002")), s(u"20000229"));
    EXPECT_EQ(monthEndYmd(s(u"202412")), s(u"20241231"));
    EXPECT_EQ(monthEndYmd(s(u"202404")), s(u"20240430"));
    EXPECT_EQ(monthEndYmd(s(u"999999")), QString());
    EXPECT_EQ(monthEndYmd(s(u"000000")), QString());
    EXPECT_EQ(monthEndYmd(s(u"20240")), QString());
    EXPECT_THROW(monthEndYmd(s(u"202400")), ConversionError);
    EXPECT_THROW(monthEndYmd(s(u"2024ab")), ConversionError);
}

// The FixedClock holds the time for this scope. Its last second of 2024 must still give year 2024.
// Month and day are trimmed and padded to two digits.
TEST(ymdOfThisYear, CurrentYearMonthDay) {
    const FixedClock clock(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)));
    EXPECT_EQ(ymdOfThisYear(s(u"4"), s(u"5")), s(u"20240405"));
    EXPECT_EQ(ymdOfThisYear(s(u" 4 "), s(u"15")), s(u"20240415"));
    EXPECT_EQ(ymdOfThisYear(s(u"12"), s(u"05")), s(u"20241205"));
}

// Only eight characters are formatted. A six-character month gives an empty string, and 00000000
// does as well. 99999999 and an impossible day throw.
TEST(formatEraLongOfYmd, LongEraDate) {
    EXPECT_EQ(formatEraLongOfYmd(s(u"20240415")), s(u"令和06年04月15日"));
    EXPECT_EQ(formatEraLongOfYmd(s(u"20190430")), s(u"平成31年04月30日"));
    EXPECT_EQ(formatEraLongOfYmd(s(u"00000000")), QString());
    EXPECT_EQ(formatEraLongOfYmd(s(u"202404")), QString());
    EXPECT_THROW(formatEraLongOfYmd(s(u"99999999")), ConversionError);
    EXPECT_THROW(formatEraLongOfYmd(s(u"20240230")), ConversionError);
}

// December rolls over to January of the next year. 999999, 000000 and seven characters give an
// empty string. Month 13 throws.
TEST(followingMonth, NextMonth) {
    EXPECT_EQ(followingMonth(s(u"202412")), s(u"202501"));
    EXPECT_EQ(followingMonth(s(u"202312")), s(u"202401"));
    EXPECT_EQ(followingMonth(s(u"202401")), s(u"202402"));
    EXPECT_EQ(followingMonth(s(u"999999")), QString());
    EXPECT_EQ(followingMonth(s(u"000000")), QString());
    EXPECT_EQ(followingMonth(s(u"2024121")), QString());
    EXPECT_THROW(followingMonth(s(u"202413")), ConversionError);
}

// The text is trimmed first. A leading zero is added only to a single character. Longer text is
// returned as is.
TEST(padToTwoDigits, LeadingZero) {
    EXPECT_EQ(padToTwoDigits(s(u"6")), s(u"06"));
    EXPECT_EQ(padToTwoDigits(s(u" 6 ")), s(u"06"));
    EXPECT_EQ(padToTwoDigits(s(u"12")), s(u"12"));
    EXPECT_EQ(padToTwoDigits(s(u"123")), s(u"123"));
    EXPECT_EQ(padToTwoDigits(QString()), QString());
}

TEST(formatReceiptDate, ReceiptCommentDate) {
    EXPECT_EQ(formatReceiptDate(s(u"5060415")), s(u"令和　６年　４月１５日"));
    EXPECT_EQ(formatReceiptDate(s(u"3640101")), s(u"昭和６４年　１月　１日"));
    EXPECT_EQ(formatReceiptDate(s(u"4311231")), s(u"平成３１年１２月３１日"));
    EXPECT_EQ(formatReceiptDate(s(u"1450730")), s(u"明治４５年　７月３０日"));
    EXPECT_EQ(formatReceiptDate(s(u"2150101")), s(u"大正１５年　１月　１日"));
    // Full-width input is made half width first; blanks are trimmed.
    EXPECT_EQ(formatReceiptDate(s(u"　５０６０４１５ ")), s(u"令和　６年　４月１５日"));
    // An unknown era code gives no era name.
    EXPECT_EQ(formatReceiptDate(s(u"9060415")), s(u"　６年　４月１５日"));
    // A short text gives empty fields.
    EXPECT_EQ(formatReceiptDate(s(u"506")), s(u"令和　６年月日"));
    // Empty input still gives the three markers.
    EXPECT_EQ(formatReceiptDate(QString()), s(u"年月日"));
}

// Hours come from the first two characters and minutes from the next two, with the same padding as
// the dates. "23" leaves the minutes empty.
TEST(formatReceiptTime, HoursMinutes) {
    EXPECT_EQ(formatReceiptTime(s(u"0905")), s(u"　９時　５分"));
    EXPECT_EQ(formatReceiptTime(s(u"1230")), s(u"１２時３０分"));
    EXPECT_EQ(formatReceiptTime(s(u"0000")), s(u"　０時　０分"));
    EXPECT_EQ(formatReceiptTime(s(u"23")), s(u"２３時分"));
}

// Age is counted in whole years up to the clock's date. In a non-leap year, a 29 February birthday
// is reached only on 1 March: 22 on 2023-02-28 and 23 on 2023-03-01. Each block sets its own
// FixedClock, which ends when its block closes.
TEST(ageToday, AgeToday) {
    {
        const FixedClock clock(QDateTime(QDate(2023, 2, 28), QTime(12, 0)));
        EXPECT_EQ(ageToday(s(u"20000229")), 22);
        EXPECT_EQ(ageToday(s(u"20000228")), 23);
        EXPECT_EQ(ageToday(s(u"20000301")), 22);
        EXPECT_EQ(ageToday(s(u"20230228")), 0);
        EXPECT_EQ(ageToday(s(u"20230301")), -1); // born tomorrow
    }
    {
        const FixedClock clock(QDateTime(QDate(2023, 3, 1), QTime(0, 0)));
        EXPECT_EQ(ageToday(s(u"20000229")), 23);
    }
    {
        const FixedClock clock(QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
        EXPECT_EQ(ageToday(s(u"20000229")), 24);
        EXPECT_EQ(ageToday(s(u"19500415")), 73);
        EXPECT_EQ(ageToday(s(u"19500229")), -1); // 1950 is not a leap year
        // Empty text, 99999999 and a seven-character text give -1.
        EXPECT_EQ(ageToday(s(u"")), -1);
        EXPECT_EQ(ageToday(s(u"99999999")), -1);
        EXPECT_EQ(ageToday(s(u"1950041")), -1);
        // Blanks are trimmed. From 1950-02-28 to 2024-02-29 is 74 years.
        EXPECT_EQ(ageToday(s(u" 19500228 ")), 74);
    }
}

// Age is the difference of the years, less one when the reference month and day fall before the
// birthday. A negative result is not adjusted further.
TEST(ageOnYmd, AgeOnReferenceDate) {
    EXPECT_EQ(ageOnYmd(s(u"20000229"), s(u"20230228")), 22);
    EXPECT_EQ(ageOnYmd(s(u"20000229"), s(u"20230301")), 23);
    EXPECT_EQ(ageOnYmd(s(u"20000229"), s(u"20240229")), 24);
    EXPECT_EQ(ageOnYmd(s(u"19500415"), s(u"20240414")), 73);
    EXPECT_EQ(ageOnYmd(s(u"19500415"), s(u"20240415")), 74);
    // An invalid date counts as 1899-12-30.
    EXPECT_EQ(ageOnYmd(s(u""), s(u"20240415")), 2024 - 1899 - 1);
    // A 99999999 reference becomes 1899-12-30, one day before the 1900-01-01 birth, so the age is
    // 0 - 1 = -1.
    EXPECT_EQ(ageOnYmd(s(u"19000101"), s(u"99999999")), -1);
    EXPECT_EQ(ageOnYmd(s(u"18991230"), s(u"")), 0);
    // Birth on 1899-12-29 and a bad reference of 1899-12-30 are one day apart, which is still age
    // 0.
    EXPECT_EQ(ageOnYmd(s(u"18991229"), s(u"bad")), 0);
    // The invalid 20230231 becomes 1899-12-30. Since 12-30 is not before 04-15, the age is 1899 -
    // 2024 = -125 with no decrement.
    EXPECT_EQ(ageOnYmd(s(u"20240415"), s(u"20230231")), 1899 - 2024);
}
