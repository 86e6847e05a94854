// The shared checks of values from outside files, without a database.

#include "db/InputCheck.h"

#include <gtest/gtest.h>

namespace tesmarin {
namespace {

TEST(InputCheck, KeysMustBeVisible) {
    struct Case {
        QString value;
        bool blank;
        bool control;
    };
    const Case cases[] = {
        {QStringLiteral("1001"), false, false},
        {QStringLiteral("髙橋"), false, false},
        {QStringLiteral("𠮷"), false, false}, // a surrogate pair
        {QString(), true, false},
        {QStringLiteral(" \t"), true, true},   // blank first: the key check says "がありません"
        {QStringLiteral("　　"), true, false}, // full-width blanks
        {QStringLiteral("10") + QChar(0x0000) + QStringLiteral("1"), false, true},
        {QStringLiteral("10") + QChar(0x001A), false, true}, // CP932's mark of a damaged byte
        {QStringLiteral("10") + QChar(0x001C), false, true}, // CP932's 0x1A inside a line
        {QStringLiteral("10") + QChar(0x007F), false, true},
        {QStringLiteral("10") + QChar(0x0085), false, true},
        {QStringLiteral("10") + QChar(0x200B), false, true}, // zero-width space
        {QStringLiteral("10") + QChar(QChar::ReplacementCharacter), false, true},
        {QStringLiteral("10") + QChar(0xD800), false, true}, // a lone surrogate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        EXPECT_EQ(isBlank(c.value), c.blank);
        EXPECT_EQ(hasControlCharacter(c.value), c.control);
    }
}

// Each row gets its own FieldCheck, which runs key() and then text(). Once a field fails, later
// fields are not reported. The row with a full-width blank number and a 101-character name
// therefore expects only the missing-number problem, not the overlong name.
TEST(InputCheck, FieldsAreCheckedInOrderAndTheFirstProblemKept) {
    // The widths come from the clinic's PATIENT table. width() gives a text column's limit in
    // characters and -1 for a column that is not text, as SEX shows.
    const ColumnWidths widths = ColumnWidths::clinic("PATIENT");
    EXPECT_EQ(widths.width("PATIENT_NO"), 20);
    EXPECT_EQ(widths.width("SEX"), -1); // not a text column

    struct Case {
        QString number;
        QString name;
        QString problem;
    };
    // Limits count characters, not bytes. Twenty full-width digits and 100 two-byte-in-CP932
    // characters still pass, while 25 ASCII digits or 27 full-width digits both exceed the 20 of
    // PATIENT_NO.
    const Case cases[] = {
        {QStringLiteral("1001"), QStringLiteral("名前"), QString()},
        {QString(20, QChar(0xFF11)), QString(100, QChar(0x540D)), QString()}, // at the widths
        {QString(10, QChar(0xD842))
             .replace(QChar(0xD842), QStringLiteral("𠮷")), // ten pairs = ten characters
         QStringLiteral("x"), QString()},
        {QStringLiteral("1234567890123456789012345"), QStringLiteral("x"),
         QStringLiteral("カルテ番号が20文字を超えています")},
        {QString(27, QChar(0xFF11)), QStringLiteral("x"), QStringLiteral("カルテ番号が20文字を超えています")},
        {QStringLiteral("1001"), QString(101, QChar(0x540D)), QStringLiteral("氏名が100文字を超えています")},
        {QStringLiteral("　"), QString(101, QChar(0x540D)), QStringLiteral("カルテ番号がありません")},
        {QStringLiteral("1\u001A"), QStringLiteral("x"),
         QStringLiteral("カルテ番号に制御文字か読めない文字が含まれています")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number.toStdString());
        // A new check for each row is needed because a FieldCheck keeps its first problem for the
        // rest of its life.
        FieldCheck check(widths);
        // key() and text() take the label used in messages, the column whose width applies, and
        // the value. key() returns the check itself so the text() call can chain on it.
        check.key(QStringLiteral("カルテ番号"), "PATIENT_NO", c.number)
            .text(QStringLiteral("氏名"), "PATIENT_NM", c.name);
        EXPECT_EQ(check.problem(), c.problem);
        // ok() is true exactly when problem() is empty, for passing and failing rows alike.
        EXPECT_EQ(check.ok(), c.problem.isEmpty());
    }
}

// integer() trims surrounding spaces and accepts a leading plus. It reports decimals, full-width
// digits and a bare minus as not numbers. Values outside the bounds are reported as out of range,
// even a 23-digit one too large for any integer type. An empty text is reported as missing.
TEST(InputCheck, IntegersMustBeNumbersInTheirRange) {
    const ColumnWidths widths = ColumnWidths::clinic("TEIKEI");
    struct Case {
        const char* text;
        const char* problem;
        int value;
    };
    const Case cases[] = {
        {"1001", "", 1001},
        {" 42 ", "", 42},
        {"+7", "", 7},
        {"2147483647", "", 2147483647},
        {"0", "番号が範囲外です (1～2147483647)", -1},
        {"-5", "番号が範囲外です (1～2147483647)", -1},
        {"2147483648", "番号が範囲外です (1～2147483647)", -1},
        {"99999999999", "番号が範囲外です (1～2147483647)", -1},
        {"99999999999999999999999", "番号が範囲外です (1～2147483647)", -1},
        {"", "番号がありません", -1},
        {"abc", "番号が数字ではありません", -1},
        {"1.5", "番号が数字ではありません", -1},
        {"１２", "番号が数字ではありません", -1},
        {"-", "番号が数字ではありません", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The output starts at -1, and every failing row expects -1 afterwards, so a failed check
        // leaves the output variable untouched.
        int value = -1;
        FieldCheck check(widths);
        // The bounds 1 and 2147483647 are inclusive, and the out-of-range message quotes both of
        // them.
        check.integer(QStringLiteral("番号"), QString::fromUtf8(c.text), 1, 2147483647, value);
        EXPECT_EQ(check.problem(), QString::fromUtf8(c.problem));
        EXPECT_EQ(value, c.value);
    }
}

TEST(InputCheck, LineProblemsAndEngineRefusals) {
    EXPECT_EQ(lineProblem(12, QStringLiteral("カルテ番号が20文字を超えています")),
              QStringLiteral("12 行目: カルテ番号が20文字を超えています"));
    LineProblems problems;
    for (int line = 1; line <= 22; ++line)
        problems.add(line, QStringLiteral("カルテ番号がありません"));
    EXPECT_EQ(problems.count(), 22);
    EXPECT_EQ(problems.described().size(), LineProblems::describedLimit);
    EXPECT_TRUE(problems.summary().endsWith(QStringLiteral("20 行目: カルテ番号がありません\nほか 2 件")));

    // Each engine message is matched to a reason for the user. The CHECK constraint message
    // matches none of the specific kinds and gets the general database error.
    const QPair<const char*, const char*> refusals[] = {
        {"violation of PRIMARY or UNIQUE KEY constraint \"INTEG_8\" on table \"TEIKEI\"",
         "すでに登録されています"},
        {"arithmetic exception, numeric overflow, or string truncation - string right truncation - expected "
         "length 20, actual 25",
         "値が長すぎます"},
        {"Malformed string", "データベースに保存できない文字が含まれています"},
        {"lock conflict on no wait transaction",
         "ほかの端末が同じデータを更新中です。しばらくしてからやり直してください"},
        {"Error writing data to the connection.", "データベースとの接続が切れました"},
        {"Operation violates CHECK constraint", "データベースのエラーです"},
    };
    for (const auto& [engine, reason] : refusals) {
        SCOPED_TRACE(engine);
        EXPECT_EQ(databaseRefusalReason(QString::fromUtf8(engine)), QString::fromUtf8(reason));
    }
}

} // namespace
} // namespace tesmarin
