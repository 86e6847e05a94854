// The one encoder of every file written in the system code page.

#include "core/SystemCodePage.h"

#include <QStringDecoder>
#include <gtest/gtest.h>

using namespace tesmarin;

TEST(SystemCodePage, CharactersOutsideCp932BecomeTheSubstituteAndAreReported) {
    struct Case {
        const char* name;
        QString text;
        QByteArray bytes;
        QList<char32_t> lost;
    };
    const QList<Case> cases = {
        {"plain",
         QStringLiteral("RE,山田　太郎,ﾔﾏﾀﾞ,①髙"),
         QByteArray("RE,\x8E\x52\x93\x63\x81\x40\x91\xBE\x98\x59,"
                    "\xD4\xCF\xC0\xDE,\x87\x40\xFB\xFC"),
         {}},
        {"kanji missing from Shift_JIS",
         QStringLiteral("森　鷗外"),
         QByteArray("\x90\x58\x81\x40\x81\xAC\x8A\x4F"),
         {U'鷗'}},
        {"surrogate pair and emoji",
         QStringLiteral("a𠮷b😀"),
         QByteArray("a\x81\xAC"
                    "b\x81\xAC"),
         {U'𠮷', U'😀'}},
        {"variants mapped, not lost", QStringLiteral("〜−é"), QByteArray("\x81\x60\x81\x7C\x81\xAC"), {U'é'}},
    };
    SystemCodePageEncoder encoder;
    for (const Case& c : cases) {
        QList<char32_t> lost;
        EXPECT_EQ(encoder.encode(c.text, &lost), c.bytes) << c.name;
        EXPECT_EQ(lost, c.lost) << c.name;
        EXPECT_EQ(encodeSystemCodePage(c.text), c.bytes) << c.name;
        EXPECT_EQ(encoder.canEncode(c.text), c.lost.isEmpty()) << c.name;
        // Every byte sequence written reads back without an invalid character.
        QStringDecoder decoder("CP932");
        const QString back = decoder.decode(c.bytes);
        EXPECT_FALSE(decoder.hasError()) << c.name;
        EXPECT_FALSE(back.contains(QChar(0xFFFD))) << c.name;
    }
    // A failed text leaves nothing behind for the next one.
    EXPECT_EQ(encoder.encode(QStringLiteral("abc")), QByteArray("abc"));
}

TEST(SystemCodePage, LostCharactersAreNamedOnceEach) {
    EXPECT_EQ(lostCharactersText({U'鷗', U'𠮷', U'鷗'}), QStringLiteral("鷗 (U+9DD7)、𠮷 (U+20BB7)"));
    EXPECT_EQ(lostCharactersText({}), QString());
}

// Decomposed kana (from a UTF-8 file or the receipt system) are written
// composed: "か" + U+3099 is "が", not "か〓", and nothing is reported lost.
TEST(SystemCodePage, DecomposedKanaAreWrittenComposed) {
    const QString decomposed = QStringLiteral("か\u3099ハ\u309Aイ,山田");
    QList<char32_t> lost;
    const QByteArray bytes = encodeSystemCodePage(decomposed, &lost);
    EXPECT_TRUE(lost.isEmpty());
    EXPECT_EQ(bytes, encodeSystemCodePage(QStringLiteral("がパイ,山田")));
    QStringDecoder decoder("CP932");
    EXPECT_EQ(QString(decoder.decode(bytes)), QStringLiteral("がパイ,山田"));
    // A character CP932 lacks beside a decomposed one: only it is lost.
    lost.clear();
    encodeSystemCodePage(QStringLiteral("か\u3099𠮷"), &lost);
    EXPECT_EQ(lost, QList<char32_t>{U'\U00020BB7'});
}
