// Number and text helpers.

#include "core/Errors.h"
#include "core/TextHelpers.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace tesmarin;

namespace {

// Builds a QString from a UTF-16 literal, so full-width, kana and surrogate-pair texts reach the
// helpers exactly as written in the source.
QString s(const char16_t* text) {
    return QString::fromUtf16(text);
}

// Writes the bytes as user.ini in the temporary folder. Once that folder is the program folder,
// shownChartNumber takes its cut positions from this file.
void writeSettings(const tesmarin::test::TempFolder& folder, const QByteArray& text) {
    tesmarin::test::writeFileBytes(folder.filePath(QStringLiteral("user.ini")), text);
}

} // namespace

// Wide conversion turns ASCII letters, digits, space and hyphen into their full-width forms.
// Half-width katakana become full-width, and text that is already full-width stays as it is.
TEST(convertWidthAndKana, FullWidth) {
    EXPECT_EQ(convertWidthAndKana(s(u"123abcABC"), kStrConvWide), s(u"１２３ａｂｃＡＢＣ"));
    EXPECT_EQ(convertWidthAndKana(s(u"a b-c"), kStrConvWide), s(u"ａ　ｂ－ｃ"));
    EXPECT_EQ(convertWidthAndKana(s(u"１２３ひらがなカタカナ漢字"), kStrConvWide),
              s(u"１２３ひらがなカタカナ漢字"));
    // Each half-width mark or punctuation character maps to one full-width character: prolonged
    // mark, comma, full stop, brackets and middle dot.
    EXPECT_EQ(convertWidthAndKana(s(u"ｱｲｳｴｵｰ､｡｢｣･"), kStrConvWide), s(u"アイウエオー、。「」・"));
    // Voiced kana written as two half-width characters are joined.
    EXPECT_EQ(convertWidthAndKana(s(u"ｶﾞﾊﾟｳﾞﾎﾟ"), kStrConvWide), s(u"ガパヴポ"));
    // Joined and plain marks in one word: ﾃﾞ and ﾍﾞ each collapse to one character, so eight input
    // characters give six.
    EXPECT_EQ(convertWidthAndKana(s(u"ﾃﾞｰﾀﾍﾞｰｽ"), kStrConvWide), s(u"データベース"));
    // A mark that cannot join becomes the spacing mark.
    EXPECT_EQ(convertWidthAndKana(s(u"ｱﾞ"), kStrConvWide), s(u"ア゛"));
    EXPECT_EQ(convertWidthAndKana(s(u"ｶﾟ"), kStrConvWide), s(u"カ゜"));
    // A mark with no base before it, or after a character that takes no mark, becomes the spacing
    // mark ゛ or ゜.
    EXPECT_EQ(convertWidthAndKana(s(u"ﾞﾟ"), kStrConvWide), s(u"゛゜"));
    EXPECT_EQ(convertWidthAndKana(s(u"aﾞ"), kStrConvWide), s(u"ａ゛"));
    // Only one mark joins a base: ｶﾞ becomes ガ, and the second ﾞ has no base left, so it becomes a
    // spacing ゛.
    EXPECT_EQ(convertWidthAndKana(s(u"ｶﾞﾞ"), kStrConvWide), s(u"ガ゛"));
    // A full-width kana followed by a half-width mark is not joined.
    EXPECT_EQ(convertWidthAndKana(s(u"カﾞ"), kStrConvWide), s(u"カ゛"));
}

// Narrow conversion is the reverse: full-width Latin letters and digits become ASCII.
TEST(convertWidthAndKana, HalfWidth) {
    EXPECT_EQ(convertWidthAndKana(s(u"１２３ＡＢＣａｂｃ"), kStrConvNarrow), s(u"123ABCabc"));
    // Ideographic spaces become ASCII spaces, and the leading and trailing ones are kept rather
    // than trimmed.
    EXPECT_EQ(convertWidthAndKana(s(u"　５０６０４１５　"), kStrConvNarrow), s(u" 5060415 "));
    // Voiced kana become two characters, as the Windows mapping writes them.
    EXPECT_EQ(convertWidthAndKana(s(u"ガパヴ"), kStrConvNarrow), s(u"ｶﾞﾊﾟｳﾞ"));
    EXPECT_EQ(convertWidthAndKana(s(u"データベース"), kStrConvNarrow), s(u"ﾃﾞｰﾀﾍﾞｰｽ"));
    // The full-width minus becomes an ASCII '-', while the prolonged mark ー becomes the half-width
    // ｰ.
    EXPECT_EQ(convertWidthAndKana(s(u"、。「」・ー－"), kStrConvNarrow), s(u"､｡｢｣･ｰ-"));
    EXPECT_EQ(convertWidthAndKana(s(u"゛゜"), kStrConvNarrow), s(u"ﾞﾟ"));
    // Hiragana, kanji and kana without a half-width form stay.
    EXPECT_EQ(convertWidthAndKana(s(u"ひらがな漢字ヵヶ"), kStrConvNarrow), s(u"ひらがな漢字ヵヶ"));
    // There and back.
    const QString kana = s(u"ガギグゲゴザジズゼゾダヂヅデドバビブベボパピプペポヴ");
    // Every voiced and semi-voiced katakana narrows to a base plus a mark and widens back to the
    // same single character, so the two directions agree.
    EXPECT_EQ(convertWidthAndKana(convertWidthAndKana(kana, kStrConvNarrow), kStrConvWide), kana);
}

// The kana flags swap hiragana and full-width katakana, ゔ and ヴ included; the middle dot and the
// ideographic space are unchanged.
TEST(convertWidthAndKana, Kana) {
    EXPECT_EQ(convertWidthAndKana(s(u"ひらがな・ゔ"), kStrConvKatakana), s(u"ヒラガナ・ヴ"));
    EXPECT_EQ(convertWidthAndKana(s(u"カタカナヴ"), kStrConvHiragana), s(u"かたかなゔ"));
    EXPECT_EQ(convertWidthAndKana(s(u"やまだ　たろう"), kStrConvKatakana), s(u"ヤマダ　タロウ"));
    // Half-width katakana is left to the width flags.
    EXPECT_EQ(convertWidthAndKana(s(u"ｶﾀｶﾅ"), kStrConvHiragana), s(u"ｶﾀｶﾅ"));
    // A kana flag combined with a width flag applies both changes in one call: ｶﾞｸｾｲ gives がくせい.
    EXPECT_EQ(convertWidthAndKana(s(u"ｶﾞｸｾｲ"), kStrConvHiragana | kStrConvWide), s(u"がくせい"));
    // Narrow plus katakana turns hiragana into half-width katakana, and the voiced が splits into
    // ｶﾞ.
    EXPECT_EQ(convertWidthAndKana(s(u"がっこう"), kStrConvKatakana | kStrConvNarrow), s(u"ｶﾞｯｺｳ"));
    EXPECT_EQ(convertWidthAndKana(s(u"ｶﾞｯｺｳ"), kStrConvKatakana | kStrConvWide), s(u"ガッコウ"));
    // The iteration marks follow; the small ヵ ヶ stay (no Shift_JIS hiragana).
    EXPECT_EQ(convertWidthAndKana(s(u"ゝゞ"), kStrConvKatakana), s(u"ヽヾ"));
    EXPECT_EQ(convertWidthAndKana(s(u"ヽヾ"), kStrConvHiragana), s(u"ゝゞ"));
    // ヶ and ヵ stay under the hiragana flag, also when they sit next to kanji.
    EXPECT_EQ(convertWidthAndKana(s(u"霞ヶ関ヵ"), kStrConvHiragana), s(u"霞ヶ関ヵ"));
    // Non-kana stays.
    EXPECT_EQ(convertWidthAndKana(s(u"abc漢字１"), kStrConvHiragana), s(u"abc漢字１"));
}

// The case flags also change full-width Latin letters, and they leave kanji alone.
TEST(convertWidthAndKana, Case) {
    EXPECT_EQ(convertWidthAndKana(s(u"abcＡｂｃ漢"), kStrConvUpperCase), s(u"ABCＡＢＣ漢"));
    EXPECT_EQ(convertWidthAndKana(s(u"ABCａＢＣ"), kStrConvLowerCase), s(u"abcａｂｃ"));
    // Case and width flags combine in one call: abc1 gives ＡＢＣ１, and ＡＢＣ１ gives abc1.
    EXPECT_EQ(convertWidthAndKana(s(u"abc1"), kStrConvUpperCase | kStrConvWide), s(u"ＡＢＣ１"));
    EXPECT_EQ(convertWidthAndKana(s(u"ＡＢＣ１"), kStrConvLowerCase | kStrConvNarrow), s(u"abc1"));
    // One character for one character.
    EXPECT_EQ(convertWidthAndKana(s(u"straße"), kStrConvUpperCase), s(u"STRAßE"));
}

// Opposing flag pairs give a null text rather than the input, and a null input gives a null text.
TEST(convertWidthAndKana, FailuresAndLimits) {
    EXPECT_EQ(convertWidthAndKana(s(u"abc"), kStrConvUpperCase | kStrConvLowerCase), QString());
    EXPECT_EQ(convertWidthAndKana(s(u"abc"), kStrConvWide | kStrConvNarrow), QString());
    EXPECT_EQ(convertWidthAndKana(s(u"abc"), kStrConvKatakana | kStrConvHiragana), QString());
    EXPECT_EQ(convertWidthAndKana(QString(), kStrConvWide), QString());
    // A flags value of 0 returns the input unchanged.
    EXPECT_EQ(convertWidthAndKana(s(u"abc"), 0), s(u"abc"));

    // Output is cut at 1024 UTF-16 units: 3000 'a' widen to 1024 'ａ', and uppercasing cuts the
    // same way.
    const QString longText(3000, u'a');
    EXPECT_EQ(convertWidthAndKana(longText, kStrConvWide), QString(1024, QChar(u'ａ')));
    EXPECT_EQ(convertWidthAndKana(longText, kStrConvUpperCase), QString(1024, QChar(u'A')));
    // A cut never splits a surrogate pair.
    const QString pair = QString(1023, u'a') + s(u"𠮷") + u'b';
    EXPECT_EQ(convertWidthAndKana(pair, kStrConvUpperCase), QString(1023, u'A'));
    // 1022 + 2 = 1024 units fits exactly, so the pair is kept whole.
    const QString fits = QString(1022, u'a') + s(u"𠮷");
    EXPECT_EQ(convertWidthAndKana(fits, kStrConvUpperCase), QString(1022, u'A') + s(u"𠮷"));
}

// groupDigits puts a comma before every third digit counted from the right, and keeps a minus sign
// in front.
TEST(groupDigits, Grouping) {
    EXPECT_EQ(groupDigits(s(u"1234567")), s(u"1,234,567"));
    EXPECT_EQ(groupDigits(s(u"-1234")), s(u"-1,234"));
    EXPECT_EQ(groupDigits(s(u"999")), s(u"999"));
    EXPECT_EQ(groupDigits(s(u"0")), s(u"0"));
    EXPECT_EQ(groupDigits(s(u"-999")), s(u"-999"));
    EXPECT_EQ(groupDigits(s(u"1000")), s(u"1,000"));
    EXPECT_EQ(groupDigits(s(u"-1000")), s(u"-1,000"));
    EXPECT_EQ(groupDigits(s(u"100000")), s(u"100,000"));
    // -0 gives 0. A plus sign and leading zeros are dropped (007 gives 7), and the spaces around
    // the number are trimmed.
    EXPECT_EQ(groupDigits(s(u"-0")), s(u"0"));
    EXPECT_EQ(groupDigits(s(u"+12345")), s(u"12,345"));
    EXPECT_EQ(groupDigits(s(u"007")), s(u"7"));
    EXPECT_EQ(groupDigits(s(u" 1234 ")), s(u"1,234"));
    // The qint64 minimum is accepted and grouped with its sign.
    EXPECT_EQ(groupDigits(s(u"-9223372036854775808")), s(u"-9,223,372,036,854,775,808"));
    // Empty or all-space text gives a null text instead of throwing.
    EXPECT_EQ(groupDigits(s(u"")), QString());
    EXPECT_EQ(groupDigits(s(u"   ")), QString());
    // The qint64 overload groups the same way as the text overload.
    EXPECT_EQ(groupDigits(qint64(-1234567)), s(u"-1,234,567"));
    EXPECT_EQ(groupDigits(qint64(0)), s(u"0"));
}

// Letters, a decimal point, existing commas, a lone sign, full-width digits, or one past the
// qint64 maximum each throw ConversionError.
TEST(groupDigits, NotANumber) {
    EXPECT_THROW(groupDigits(s(u"abc")), ConversionError);
    EXPECT_THROW(groupDigits(s(u"12.5")), ConversionError);
    EXPECT_THROW(groupDigits(s(u"1,000")), ConversionError);
    EXPECT_THROW(groupDigits(s(u"-")), ConversionError);
    EXPECT_THROW(groupDigits(s(u"１２３")), ConversionError);
    EXPECT_THROW(groupDigits(s(u"9223372036854775808")), ConversionError);
}

// parseInteger reports success through ok. Leading spaces are accepted but a trailing space is
// not, and empty text or a lone '+' fails.
TEST(ParseInteger, PlatformRules) {
    bool ok = false;
    EXPECT_EQ(parseInteger(s(u"  -42"), &ok), -42);
    EXPECT_TRUE(ok);
    EXPECT_EQ(parseInteger(s(u"9223372036854775807"), &ok), std::numeric_limits<qint64>::max());
    EXPECT_TRUE(ok);
    parseInteger(s(u"42 "), &ok);
    EXPECT_FALSE(ok);
    parseInteger(QString(), &ok);
    EXPECT_FALSE(ok);
    parseInteger(s(u"+"), &ok);
    EXPECT_FALSE(ok);
    // parseIntegerStrict returns 6 for 06, leading zero and all, and throws ConversionError for
    // text that is not a number.
    EXPECT_EQ(parseIntegerStrict(s(u"06")), 6);
    EXPECT_THROW(parseIntegerStrict(s(u"x6")), ConversionError);
}

// parseTypedDecimal accepts digits, a point, a minus and commas in either width, and trims both
// kinds of space. A unit suffix or a range fails.
TEST(ParseTypedDecimal, EitherWidthCounts) {
    const struct {
        const char16_t* text;
        bool ok;
        double value;
    } cases[] = {
        {u"170", true, 170},       {u"１７０", true, 170},
        {u"１０．２", true, 10.2}, {u"　６５．５ ", true, 65.5},
        {u"－１．５", true, -1.5}, {u"１７０cm", false, 0},
        {u"", false, 0},           {u"１，７００", true, 1700},
        {u"100-120", false, 0},
    };
    for (const auto& c : cases) {
        // The value starts at -1, so the failed cases, which expect 0, show that a failed parse
        // still writes 0 rather than leaving the value alone.
        double value = -1;
        EXPECT_EQ(parseTypedDecimal(s(c.text), &value), c.ok) << QString::fromUtf16(c.text).toStdString();
        EXPECT_DOUBLE_EQ(value, c.value) << QString::fromUtf16(c.text).toStdString();
    }
    // halfWidthNumberText trims the spaces and narrows full-width digits.
    EXPECT_EQ(halfWidthNumberText(s(u" １８８ ")), s(u"188"));
    // Other characters pass through unchanged.
    EXPECT_EQ(halfWidthNumberText(s(u"約１８８")), s(u"約188"));
}

// With false only digits, with optional spaces around them, are accepted; true also allows one
// point between digits. Signs, exponents, commas, hex, inf, a leading or trailing point and inner
// spaces fail in both modes.
TEST(IsTypedNumber, DigitsAndOnePointWhereDecimalsAreTaken) {
    const struct {
        const char16_t* text;
        bool whole;
        bool decimal;
    } cases[] = {
        {u"170", true, true},      {u"１７０", true, true},    {u" 065 ", true, true},
        {u"65.5", false, true},    {u"６５．５", false, true}, {u"1e2", false, false},
        {u"１ｅ２", false, false}, {u"-5", false, false},      {u"+5", false, false},
        {u"1,700", false, false},  {u"1.2.3", false, false},   {u".5", false, false},
        {u"5.", false, false},     {u"1 2", false, false},     {u"", false, false},
        {u"inf", false, false},    {u"0x1A", false, false},    {u"１１０くらい", false, false},
    };
    for (const auto& c : cases) {
        const QString text = s(c.text);
        EXPECT_EQ(isTypedNumber(text, false), c.whole) << text.toStdString();
        EXPECT_EQ(isTypedNumber(text, true), c.decimal) << text.toStdString();
    }
}

// splitCommaLine appends its pieces after what the list already holds and returns true. Double
// quotes are dropped and do not group fields.
TEST(splitCommaLine, Splitting) {
    QStringList list{s(u"existing")};
    EXPECT_TRUE(splitCommaLine(s(u"RE,\"山田 太郎\",,1234"), list));
    EXPECT_EQ(list, (QStringList{s(u"existing"), s(u"RE"), s(u"山田 太郎"), QString(), s(u"1234")}));

    QStringList quoted;
    splitCommaLine(s(u"\"a,b\",c"), quoted); // a comma inside quotes still splits
    EXPECT_EQ(quoted, (QStringList{s(u"a"), s(u"b"), s(u"c")}));

    // A leading and a trailing comma each add an empty piece, so ",x," gives three pieces.
    QStringList edges;
    splitCommaLine(s(u",x,"), edges);
    EXPECT_EQ(edges, (QStringList{QString(), s(u"x"), QString()}));

    QStringList empty;
    // A null line still gives one piece rather than an empty list.
    splitCommaLine(QString(), empty);
    EXPECT_EQ(empty, QStringList{QString()});

    QStringList spaces;
    splitCommaLine(s(u" a , b "), spaces); // pieces are not trimmed
    EXPECT_EQ(spaces, (QStringList{s(u" a "), s(u" b ")}));
}

// Every piece, also an empty one, is an empty text rather than a null one
// (a null text would be stored as NULL), and the pieces are those of the line
// with its quotes removed and split at every comma.
TEST(splitCommaLine, PiecesAsOfTheLineWithoutQuotes) {
    // These lines cover doubled quotes, an unbalanced quote, half-width and full-width text, and
    // long runs of empty fields.
    const char16_t* const lines[] = {
        u"",
        u",",
        u",,,",
        u"\"\"",
        u"\"\",\"",
        u"a",
        u"RE,1,1112,202406,山田　太郎,1,3350415,,,,,,,00000001,,",
        u"\"a\"\"b\",\"\",c\"",
        u"x\"\"\"",
        u"SI,12,1,112007410,,75,1,,,,,,,,,1,,,,,,,,,,,,,,1,,,,,,,,,,,,,,",
        u"\"ﾃｽﾄ\",\"１２,３４\"",
    };
    for (const char16_t* line : lines) {
        // The expected pieces come from Qt itself: remove every quote, then split at each comma,
        // which gives n + 1 pieces for n commas.
        QString withoutQuotes = s(line);
        withoutQuotes.remove(u'"');
        const QStringList expected = withoutQuotes.split(u',');
        // The list starts with one entry, so the size check with + 1 and the first-entry check
        // show the pieces were appended after it.
        QStringList pieces{s(u"kept")};
        EXPECT_TRUE(splitCommaLine(s(line), pieces));
        ASSERT_EQ(pieces.size(), expected.size() + 1) << s(line).toStdString();
        EXPECT_EQ(pieces.first(), s(u"kept"));
        for (qsizetype i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(pieces.at(i + 1), expected.at(i)) << s(line).toStdString() << " piece " << i;
            EXPECT_FALSE(pieces.at(i + 1).isNull()) << s(line).toStdString() << " piece " << i;
        }
    }
    QStringList fromNull;
    splitCommaLine(QString(), fromNull);
    ASSERT_EQ(fromNull.size(), 1);
    EXPECT_FALSE(fromNull.first().isNull());
    EXPECT_TRUE(fromNull.first().isEmpty());
}

// One list reused line after line gives each line's pieces, as a new list
// does, whatever the earlier lines left in it; texts kept from an earlier
// line keep their own value.
TEST(splitCommaLine, ListReusedForEveryLine) {
    // Piece counts rise and fall from line to line, with an empty line and an all-quoted line
    // among them, so a short line follows a long one.
    const char16_t* const lines[] = {
        u"RE,1,1112,202406,山田　太郎,1,3350415,,,,,,,00000001,,",
        u"HO,06130012,１２,３４５,2,1000,,,,,,,,,",
        u"",
        u"\"a\"\"b\",\"\",c\",,\"x\"",
        u"SI,12,1,112007410,,75,1,,,,,,,,,1,,,,,,,,,,,,,,1,,,,,,,,,,,,,,",
        u"GO,5,1234,99",
        u"\"\",\"\",\"\"",
        u"IR,1,13,1,1234567,,医院,202407,00,03-0000-0000",
    };
    QStringList reused;
    QList<QStringList> kept;
    for (const char16_t* line : lines) {
        // splitCommaLineInto replaces the list's contents rather than appending; the size check
        // against a new list shows this.
        splitCommaLineInto(s(line), reused);
        QStringList expected;
        splitCommaLine(s(line), expected);
        ASSERT_EQ(reused.size(), expected.size()) << s(line).toStdString();
        for (qsizetype i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(reused.at(i), expected.at(i)) << s(line).toStdString() << " piece " << i;
            EXPECT_FALSE(reused.at(i).isNull()) << s(line).toStdString() << " piece " << i;
        }
        // Half of the texts are kept as a caller keeps a record's values.
        QStringList copies;
        // Copies every second piece (0, 2, 4, ...) before the next line reuses the list.
        for (qsizetype i = 0; i < reused.size(); i += 2)
            copies.append(reused.at(i));
        kept.append(copies);
    }
    // Each kept copy is checked against a fresh split of its own line, so a later reuse that
    // changed earlier texts fails here.
    for (qsizetype n = 0; n < kept.size(); ++n) {
        QStringList pieces;
        splitCommaLine(s(lines[n]), pieces);
        for (qsizetype i = 0; i < kept.at(n).size(); ++i)
            EXPECT_EQ(kept.at(n).at(i), pieces.at(i * 2)) << s(lines[n]).toStdString() << " piece " << i * 2;
    }
}

// circledNumber writes ① to ⑳ for 1 to 20 and '?' for 21 to 30. For 0, 31 or a negative number it
// leaves the result untouched.
TEST(circledNumber, CircledNumbers) {
    QString result = s(u"keep");
    circledNumber(1, result);
    EXPECT_EQ(result, s(u"①"));
    circledNumber(10, result);
    EXPECT_EQ(result, s(u"⑩"));
    circledNumber(20, result);
    EXPECT_EQ(result, s(u"⑳"));
    circledNumber(21, result);
    EXPECT_EQ(result, s(u"?"));
    circledNumber(30, result);
    EXPECT_EQ(result, s(u"?"));
    // Resets the result, so the cases below can show that it is left as it was.
    result = s(u"keep");
    circledNumber(0, result);
    EXPECT_EQ(result, s(u"keep"));
    circledNumber(31, result);
    EXPECT_EQ(result, s(u"keep"));
    circledNumber(-1, result);
    EXPECT_EQ(result, s(u"keep"));
}

// Positions are 1-based over the trimmed number: start 6 and end 10 on 0000012345 keep characters
// 6 to 10, which are 12345.
TEST(CutChartNumber, Positions) {
    EXPECT_EQ(cutChartNumber(s(u"0000012345"), 6, 10), s(u"12345"));
    EXPECT_EQ(cutChartNumber(s(u" 0000012345 "), 6, 10), s(u"12345"));
    EXPECT_EQ(cutChartNumber(s(u"0000012345"), 1, 3), s(u"000"));
    // A start of 0 starts at the first character and keeps end + 1 characters.
    EXPECT_EQ(cutChartNumber(s(u"ABCDEFGHIJ"), 0, 3), s(u"ABCD"));
    // Without a usable pair: the whole number.
    EXPECT_EQ(cutChartNumber(s(u" 0000012345 "), 0, 0), s(u"0000012345"));
    // A start equal to the end, a start after the end, or a negative start each give the whole
    // trimmed number.
    EXPECT_EQ(cutChartNumber(s(u"0000012345"), 5, 5), s(u"0000012345"));
    EXPECT_EQ(cutChartNumber(s(u"0000012345"), 7, 3), s(u"0000012345"));
    EXPECT_EQ(cutChartNumber(s(u"0000012345"), -1, 3), s(u"0000012345"));
    // Past the end: what is there; the result is trimmed.
    EXPECT_EQ(cutChartNumber(s(u"12345"), 4, 10), s(u"45"));
    EXPECT_EQ(cutChartNumber(s(u"12345"), 7, 10), QString());
    // Characters 3 to 6 of "12 345" are " 345", which trims to 345.
    EXPECT_EQ(cutChartNumber(s(u"12 345"), 3, 6), s(u"345"));
}

// shownChartNumber cuts as cutChartNumber does, using STARTPOS and ENDPOS from the [PARAM] section
// of user.ini.
TEST(shownChartNumber, ReadsTheSettings) {
    tesmarin::test::TempFolder folder;
    tesmarin::test::ScopedProgramFolder programFolder(folder.path());

    // No settings file: the trimmed number.
    EXPECT_EQ(shownChartNumber(s(u" 0000012345 ")), s(u"0000012345"));

    writeSettings(folder, "[PARAM]\nSTARTPOS=6\nENDPOS=10\n");
    EXPECT_EQ(shownChartNumber(s(u"0000012345")), s(u"12345"));
    EXPECT_EQ(shownChartNumber(s(u"  0000012345")), s(u"12345"));
    // With nine characters, positions 6 to 10 cover only 1234.
    EXPECT_EQ(shownChartNumber(s(u"000001234")), s(u"1234"));

    writeSettings(folder, "[PARAM]\nSTARTPOS=0\nENDPOS=3\n");
    EXPECT_EQ(shownChartNumber(s(u"ABCDEFGHIJ")), s(u"ABCD"));

    // With ENDPOS missing there is no usable pair, so the whole trimmed number is returned.
    writeSettings(folder, "[PARAM]\nSTARTPOS=6\n");
    EXPECT_EQ(shownChartNumber(s(u"0000012345")), s(u"0000012345"));

    // A STARTPOS that is not a number acts as 0, so with ENDPOS 4 the first five characters are
    // kept.
    writeSettings(folder, "[PARAM]\nSTARTPOS=x\nENDPOS=4\n");
    EXPECT_EQ(shownChartNumber(s(u"ABCDEFGHIJ")), s(u"ABCDE"));
}
