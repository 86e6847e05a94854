// The capped line reader that every reader of outside files goes through.

#include "core/TextFileReader.h"
#include "support/TestSupport.h"

#include <QStringDecoder>
#include <gtest/gtest.h>

using namespace tesmarin;
using Status = TextFileReader::Status;

namespace {

struct ReadOut {
    QStringList lines; // decoded lines, "<too long N>" for a skipped line
    Status last = Status::End;
};

ReadOut readAll(const QString& path, TextFileReader::Encoding encoding = TextFileReader::Encoding::Cp932,
                qsizetype cap = TextFileReader::defaultMaxLineBytes) {
    TextFileReader reader(path, encoding, cap);
    ReadOut out;
    if (!reader.open()) {
        out.last = Status::Error;
        return out;
    }
    QString line;
    for (;;) {
        out.last = reader.next(line);
        if (out.last == Status::Line)
            out.lines << line;
        else if (out.last == Status::TooLong)
            out.lines << QStringLiteral("<too long %1>").arg(reader.lineNumber());
        else
            break;
    }
    return out;
}

} // namespace

TEST(TextFileReader, LineEndsAndEndOfFileByte) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList lines;
    };
    const QList<Case> cases = {
        {"crlf", "a,1\r\nb,2\r\n", {QStringLiteral("a,1"), QStringLiteral("b,2")}},
        {"lf", "a\nb", {QStringLiteral("a"), QStringLiteral("b")}},
        {"cr only", "a\rb\r", {QStringLiteral("a"), QStringLiteral("b")}},
        // In a file with LF line ends a CR that is not before LF ends no
        // line and is left out.
        {"lone cr is no line end", "a\rb\r\nc", {QStringLiteral("ab"), QStringLiteral("c")}},
        {"mixed with empty lines", "a\r\n\nb\r\rc", {QStringLiteral("a"), QString(), QStringLiteral("bc")}},
        {"cr before cr lf and inside a record",
         "RE,1,\r,,ab,\r\nSY,01,\r\r\nx",
         {QStringLiteral("RE,1,,,ab,"), QStringLiteral("SY,01,"), QStringLiteral("x")}},
        {"eof byte on its own line", "a\r\nb\r\n\x1A", {QStringLiteral("a"), QStringLiteral("b")}},
        {"eof byte after the last line", "a\r\nb\x1A", {QStringLiteral("a"), QStringLiteral("b")}},
        {"eof byte with its own line end", "a\r\n\x1A\r\n", {QStringLiteral("a")}},
        // (the CP932 decoder maps the byte 1A to U+001C, a control character all the same)
        {"eof byte inside a line stays",
         "a\x1A"
         "b\r\nc",
         {QStringDecoder("CP932").decode(QByteArray("a\x1A"
                                                    "b")),
          QStringLiteral("c")}},
        {"empty file", "", {}},
    };
    test::TempFolder folder;
    for (const Case& c : cases) {
        const QString path = folder.filePath(QStringLiteral("f.txt"));
        test::writeFileBytes(path, c.bytes);
        const ReadOut out = readAll(path);
        EXPECT_EQ(out.last, Status::End) << c.name;
        EXPECT_EQ(out.lines, c.lines) << c.name;
    }
}

TEST(TextFileReader, LongLinesAreSkippedWithTheirNumberAndChunkEdgesHold) {
    test::TempFolder folder;
    const QString path = folder.filePath(QStringLiteral("long.txt"));
    // Lines that cross the reader's 64 KB chunks, a CR LF split across a chunk
    // edge, and a line over the cap between two good lines.
    QByteArray bytes;
    const QByteArray first(65535, 'x'); // the CR lands on the last byte of the first chunk
    bytes += first + "\r\n";
    bytes += QByteArray(200000, 'y') + "\r\n";
    bytes += "after\r\n";
    bytes += QByteArray(100000, 'z'); // unterminated last line, still under the cap below
    test::writeFileBytes(path, bytes);

    const ReadOut capped = readAll(path, TextFileReader::Encoding::Cp932, 150000);
    ASSERT_EQ(capped.lines.size(), 4);
    EXPECT_EQ(capped.lines.at(0), QString::fromLatin1(first));
    EXPECT_EQ(capped.lines.at(1), QStringLiteral("<too long 2>"));
    EXPECT_EQ(capped.lines.at(2), QStringLiteral("after"));
    EXPECT_EQ(capped.lines.at(3).size(), 100000);

    // Exactly at the cap is still a line; one byte more is not.
    test::writeFileBytes(path, QByteArray(10, 'a') + "\n" + QByteArray(11, 'b') + "\n");
    EXPECT_EQ(readAll(path, TextFileReader::Encoding::Cp932, 10).lines,
              (QStringList{QString(10, QLatin1Char('a')), QStringLiteral("<too long 2>")}));
}

TEST(TextFileReader, EncodingsAndFields) {
    test::TempFolder folder;
    const QString path = folder.filePath(QStringLiteral("enc.txt"));
    // CP932: 87 40 = ①, FB FC = 髙.
    test::writeFileBytes(path, QByteArray("RE,\x87\x40,\xFB\xFC\r\n"));
    {
        TextFileReader reader(path, TextFileReader::Encoding::Detect);
        ASSERT_TRUE(reader.open());
        EXPECT_FALSE(reader.isUtf8());
        QStringList fields;
        ASSERT_EQ(reader.nextFields(fields), Status::Line);
        EXPECT_EQ(fields, (QStringList{QStringLiteral("RE"), QStringLiteral("①"), QStringLiteral("髙")}));
        EXPECT_EQ(reader.lineNumber(), 1);
        EXPECT_EQ(reader.nextFields(fields), Status::End);
    }
    test::writeFileBytes(path, QStringLiteral("\uFEFFRE,山田\r\n").toUtf8());
    {
        TextFileReader reader(path, TextFileReader::Encoding::Detect);
        ASSERT_TRUE(reader.open());
        EXPECT_TRUE(reader.isUtf8());
        QString line;
        ASSERT_EQ(reader.next(line), Status::Line);
        EXPECT_EQ(line, QStringLiteral("RE,山田"));
    }
    // Without detection a UTF-8 file is read as CP932 and does not stop the reading.
    EXPECT_EQ(readAll(path).lines.size(), 1);
}

TEST(TextFileReader, FilesThatCannotBeReadAreNamedWithTheirCause) {
    test::TempFolder folder;
    struct Case {
        QString path;
        QString cause;
    };
    const QList<Case> cases = {
        {folder.filePath(QStringLiteral("missing.UKE")), QStringLiteral("ファイルがありません")},
        {folder.path(), QStringLiteral("フォルダです")},
        {QStringLiteral("/dev/null"), QStringLiteral("通常のファイルではありません")},
    };
    for (const Case& c : cases) {
        TextFileReader reader(c.path);
        EXPECT_FALSE(reader.open()) << c.path.toStdString();
        EXPECT_EQ(reader.error(),
                  QStringLiteral("ファイルを開けません: ") + c.path + QStringLiteral("\n理由: ") + c.cause);
    }
}
