/*
 * Converts between the program's text dates (yyyymmdd, yyyymm and the era-coded receipt forms
 * GYYMMDD and GYYMM), QDate values, Japanese era names and ages. Parsing goes through digitsToInt
 * and dateOf, which accept only ASCII digits forming a real date, and era lookups go through the
 * single eras() table. Lenient helpers return a null date or empty text, while strict ones call
 * throwInvalidDate to raise ConversionError. Sentinel texts such as "00000000" are filtered out
 * before a strict parse, so they never throw. Anything about today reads Clock, so a test that
 * fixes the clock fixes these results.
 */
#include "core/DateHelpers.h"

#include "core/Clock.h"
#include "core/Errors.h"
#include "core/TextHelpers.h"

namespace tesmarin {

namespace {

// A field of ASCII digits only (no blanks, no sign) as a number.
bool digitsToInt(QStringView text, int& value) {
    // Nine digits at most keep the value below 1,000,000,000, within int, so the loop cannot
    // overflow.
    if (text.isEmpty() || text.size() > 9)
        return false;
    int result = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
        result = result * 10 + (c.unicode() - u'0');
    }
    value = result;
    return true;
}

// The date of the digit fields, or a null date.
QDate dateOf(QStringView year, QStringView month, QStringView day) {
    int y = 0, m = 0, d = 0;
    if (!digitsToInt(year, y) || !digitsToInt(month, m) || !digitsToInt(day, d))
        return {};
    // Year 0000 gives a null date before QDate is built. QDate itself then rejects an impossible
    // month or day, such as 20230229.
    if (y < 1 || y > 9999)
        return {};
    QDate date(y, m, d);
    return date.isValid() ? date : QDate();
}

// The first day of a yyyymm month, or a null date.
QDate monthOf(QStringView yyyymm) {
    if (yyyymm.size() != 6)
        return {};
    // The day is fixed to "01", so "202404" becomes 2024-04-01 and "202413" a null date.
    return dateOf(yyyymm.mid(0, 4), yyyymm.mid(4, 2), u"01");
}

[[noreturn]] void throwInvalidDate(const QString& text) {
    throw ConversionError(QStringLiteral("'%1' is not a valid date").arg(text));
}

QString twoDigits(int value) {
    return QString::number(value).rightJustified(2, u'0');
}

QString fourDigits(int value) {
    return QString::number(value).rightJustified(4, u'0');
}

// formatReceiptDate / formatReceiptTime: a two-character field in full width, a leading 0
// written as a full-width space.
QString fullWidthField(const QString& field) {
    // "05" becomes a full-width space followed by a full-width 5; "15" becomes a full-width "15".
    if (field.startsWith(u'0'))
        return QStringLiteral("\u3000") + convertWidthAndKana(field.mid(1, 1), kStrConvWide);
    return convertWidthAndKana(field, kStrConvWide);
}

} // namespace

const QList<Era>& eras() {
    static const QList<Era> table = {
        {QStringLiteral("明治"), u'M', 1, QDate(1868, 1, 1), 1867},
        {QStringLiteral("大正"), u'T', 2, QDate(1912, 7, 30), 1911},
        {QStringLiteral("昭和"), u'S', 3, QDate(1926, 12, 25), 1925},
        {QStringLiteral("平成"), u'H', 4, QDate(1989, 1, 8), 1988},
        {QStringLiteral("令和"), u'R', 5, QDate(2019, 5, 1), 2018},
    };
    return table;
}

const Era* eraOf(const QDate& date) {
    if (!date.isValid())
        return nullptr;
    const QList<Era>& table = eras();
    // Scans newest era first and returns the first whose start is on or before the date.
    // 1989-01-07 is before 平成's start, so it falls in 昭和, era year 1989 − 1925 = 64.
    for (qsizetype i = table.size() - 1; i >= 0; --i) {
        if (date >= table[i].start)
            return &table[i];
    }
    return nullptr;
}

const Era* eraByCode(int code) {
    for (const Era& era : eras()) {
        if (era.code == code)
            return &era;
    }
    return nullptr;
}

const Era* eraByCode(QChar digit) {
    if (digit < u'0' || digit > u'9')
        return nullptr;
    return eraByCode(digit.unicode() - u'0');
}

const Era* eraByLetter(QChar letter) {
    const QChar upper = letter.toUpper();
    for (const Era& era : eras()) {
        if (era.letter == upper)
            return &era;
    }
    return nullptr;
}

const Era* eraByName(const QString& name) {
    for (const Era& era : eras()) {
        if (era.name == name)
            return &era;
    }
    return nullptr;
}

int eraYear(const QDate& date) {
    const Era* era = eraOf(date);
    return era ? date.year() - era->yearOffset : 0;
}

QString formatEraLong(const QDate& date) {
    const Era* era = eraOf(date);
    if (!era)
        return {};
    return era->name + twoDigits(date.year() - era->yearOffset) + u'年' + twoDigits(date.month()) + u'月' +
           twoDigits(date.day()) + u'日';
}

QString formatEraMonth(const QDate& date) {
    const Era* era = eraOf(date);
    if (!era)
        return {};
    return era->name + twoDigits(date.year() - era->yearOffset) + u'年' + twoDigits(date.month()) + u'月';
}

QString formatEraShort(const QDate& date) {
    const Era* era = eraOf(date);
    if (!era)
        return {};
    return era->letter + twoDigits(date.year() - era->yearOffset) + u'.' + twoDigits(date.month()) + u'.' +
           twoDigits(date.day());
}

QDate parseYmd(const QString& text) {
    const QString t = text.trimmed();
    if (t.size() != 8)
        return {};
    const QStringView v(t);
    return dateOf(v.mid(0, 4), v.mid(4, 2), v.mid(6, 2));
}

QDate parseYmdStrict(const QString& text) {
    const QDate date = parseYmd(text);
    if (!date.isValid())
        throwInvalidDate(text.trimmed());
    return date;
}

QString formatYmd(const QDate& date) {
    if (!date.isValid())
        return {};
    return fourDigits(date.year()) + twoDigits(date.month()) + twoDigits(date.day());
}

QString formatEraShortOrMonth(const QString& dateText) {
    const QString t = dateText.trimmed();
    // Only the zero texts are excluded here. Other invalid dates become a null date through
    // parseYmd or monthOf, which formatEraShort and formatEraMonth turn into empty text.
    if (t.size() == 8 && t != u"00000000")
        return formatEraShort(parseYmd(t));
    if (t.size() == 6 && t != u"000000")
        return formatEraMonth(monthOf(t));
    return {};
}

namespace {
// An era text "GYY..." (era code, two-digit era year, the rest) of exactly
// `length` characters after trimming, with the western year in front of the
// rest; an unknown era code gives year 0. Empty for another length, for all
// zeros and when YY is not a number.
QString westernFromEraText(const QString& text, qsizetype length) {
    const QString t = text.trimmed();
    // For "50604" at length 5, era 5 gives 6 + 2018 = 2024 and the rest "04", so the result is
    // "202404".
    if (t.size() != length || t == QString(length, u'0'))
        return {};
    int year = 0;
    if (const Era* era = eraByCode(t.at(0))) {
        bool ok = false;
        const qint64 yy = parseInteger(t.mid(1, 2), &ok);
        if (!ok)
            return {};
        year = int(yy) + era->yearOffset;
    }
    return QString::number(year) + t.mid(3);
}
} // namespace

QString receiptMonthToYm(const QString& gyymm) {
    return westernFromEraText(gyymm, 5);
}

QString receiptDateToYmd(const QString& gyymmdd) {
    const QString result = westernFromEraText(gyymmdd, 7);
    // An unknown era code leaves year 0, so "9060415" yields the five characters "00415" and fails
    // the length check, while "5060415" yields "20240415".
    if (result.size() != 8 || !parseYmd(result).isValid())
        return {};
    return result;
}

QDate parseStoredYmd(const QString& ymd) {
    const QString t = ymd.trimmed();
    // The sentinels return a null date before the strict parse, so only other malformed texts
    // throw.
    if (t.size() != 8 || t == u"99999999" || t == u"00000000")
        return {};
    return parseYmdStrict(t);
}

QString formatEraLongOrMonth(const QString& dateText) {
    const QString t = dateText.trimmed();
    if (t.size() == 8 && t != u"00000000")
        return formatEraLong(parseYmdStrict(t));
    if (t.size() == 6 && t != u"000000") {
        const QDate first = monthOf(t);
        if (!first.isValid())
            throwInvalidDate(t);
        return formatEraMonth(first);
    }
    return {};
}

QString monthEndYmd(const QString& yyyymm) {
    const QString t = yyyymm.trimmed();
    if (t.size() != 6 || t == u"999999" || t == u"000000")
        return {};
    const QDate first = monthOf(t);
    if (!first.isValid())
        throwInvalidDate(t);
    // The day before the next month's first day: "202402" gives 2024-03-01 minus one day,
    // "20240229".
    return formatYmd(first.addMonths(1).addDays(-1));
}

QString ymdOfThisYear(const QString& month, const QString& day) {
    // The year comes from Clock::today(). Month and day are not checked, so "13" and "40" pass
    // through.
    return fourDigits(Clock::today().year()) + padToTwoDigits(month) + padToTwoDigits(day);
}

QString formatEraLongOfYmd(const QString& ymd) {
    const QString t = ymd.trimmed();
    if (t.size() != 8 || t == u"00000000")
        return {};
    return formatEraLong(parseYmdStrict(t));
}

QString followingMonth(const QString& yyyymm) {
    const QString t = yyyymm.trimmed();
    if (t.size() != 6 || t == u"999999" || t == u"000000")
        return {};
    const QDate first = monthOf(t);
    if (!first.isValid())
        throwInvalidDate(t);
    // addMonths rolls the year over: "202412" gives "202501".
    const QDate next = first.addMonths(1);
    return fourDigits(next.year()) + twoDigits(next.month());
}

QString padToTwoDigits(const QString& text) {
    const QString t = text.trimmed();
    return t.size() == 1 ? u'0' + t : t;
}

QString formatReceiptDate(const QString& gyymmdd) {
    // The text is narrowed first, so a full-width era digit is still read by eraByCode, which
    // accepts only '0' to '9'.
    const QString t = convertWidthAndKana(gyymmdd.trimmed(), kStrConvNarrow).trimmed();
    QString result;
    if (!t.isEmpty()) {
        // An unknown era code leaves out the era name, but the year, month and day fields are
        // still written.
        if (const Era* era = eraByCode(t.at(0)))
            result = era->name;
    }
    result += fullWidthField(t.mid(1, 2)) + u'年';
    result += fullWidthField(t.mid(3, 2)) + u'月';
    result += fullWidthField(t.mid(5, 2)) + u'日';
    return result;
}

QString formatReceiptTime(const QString& hhmm) {
    const QString t = hhmm.trimmed();
    return fullWidthField(t.mid(0, 2)) + u'時' + fullWidthField(t.mid(2, 2)) + u'分';
}

namespace {
int ageOn(const QDate& birth, const QDate& on) {
    int age = on.year() - birth.year();
    // The year difference drops by one until the birthday's month and day are reached. A birthday
    // of 2000-02-29 gives 23 − 1 = 22 on 2023-02-28, and 23 on 2023-03-01.
    if (on.month() < birth.month() || (on.month() == birth.month() && on.day() < birth.day()))
        --age;
    return age;
}
} // namespace

int ageToday(const QString& birthday) {
    const QDate birth = parseYmd(birthday);
    if (!birth.isValid())
        return -1;
    return ageOn(birth, Clock::today());
}

int ageOnYmd(const QString& birthday, const QString& referenceDate) {
    // With a 2000-01-01 birthday and an invalid reference, the age is counted to 1899-12-30:
    // December is past January, so no decrement, and the result is 1899 − 2000 = −101.
    static const QDate dateZero(1899, 12, 30);
    QDate birth = parseYmd(birthday);
    if (!birth.isValid())
        birth = dateZero;
    QDate reference = parseYmd(referenceDate);
    if (!reference.isValid())
        reference = dateZero;
    return ageOn(birth, reference);
}

} // namespace tesmarin
