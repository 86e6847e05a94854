// The capped line reader that every reader of outside files goes through.

#include "core/TextFileReader.h"

#include "core/ImportSummary.h"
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
    // Without detection (files that must be Shift_JIS) a UTF-8 file is
    // refused rather than read as CP932.
    {
        TextFileReader reader(path);
        EXPECT_FALSE(reader.open());
        EXPECT_EQ(reader.error(),
                  QStringLiteral("ファイルを読み込めません: ") + path +
                      QStringLiteral("\n理由: UTF-8 で保存されたファイルです。Shift_JIS（CP932）"
                                     "で保存したファイルを指定してください"));
    }
    // Half-width kana that happen to be valid UTF-8 ("ﾃｽ" is "½") stay CP932.
    test::writeFileBytes(path, QByteArray("RE,\xC3\xBD\r\n"));
    {
        TextFileReader reader(path, TextFileReader::Encoding::Detect);
        ASSERT_TRUE(reader.open());
        EXPECT_FALSE(reader.isUtf8());
        QString line;
        ASSERT_EQ(reader.next(line), Status::Line);
        EXPECT_EQ(line, QStringLiteral("RE,ﾃｽ"));
    }
}

// A reader of some record kinds gets, for every line, what nextFields gives
// when the line's kind (its first field, trimmed) is one of them, and no
// fields otherwise, with the same statuses and line numbers: whatever bytes
// the first field holds (blanks, quotes, full-width blanks, control bytes).
TEST(TextFileReader, LinesOfOtherKindsGiveNoFields) {
    test::TempFolder folder;
    const QString path = folder.filePath(QStringLiteral("kinds.txt"));
    const QByteArray lines = QByteArray("IR,1,13\r\n") + "RE,a,\x8E\x52\x93\x63\r\n" + " SY ,b\r\n" +
                             "\tRE\t,c\r\n" + "HO,\x82\x50\x82\x51\r\n" + "\"RE\",d\r\n" +
                             "\x81\x40RE,e\r\n" + "REX,f\r\n" + "RE\r\n" + "\r\n" + "SI,1,2\r\n" +
                             "\x1ARE,g\r\n" + "re,h\r\n" + QByteArray(200, 'x') + "\r\n" + "SY,2500015\r\n";
    for (const bool utf8 : {false, true}) {
        SCOPED_TRACE(utf8 ? "UTF-8" : "CP932");
        QByteArray bytes = lines;
        if (utf8)
            bytes = QStringDecoder("CP932").decode(lines).operator QString().toUtf8();
        test::writeFileBytes(path, bytes);
        TextFileReader all(path, TextFileReader::Encoding::Detect, 100);
        TextFileReader some(path, TextFileReader::Encoding::Detect, 100);
        ASSERT_TRUE(all.open());
        ASSERT_TRUE(some.open());
        ASSERT_EQ(some.isUtf8(), utf8);
        QStringList allFields;
        QStringList someFields;
        int kept = 0;
        for (;;) {
            const Status expected = all.nextFields(allFields);
            const Status status = some.nextFieldsOfKinds(someFields, {"RE", "SY"});
            ASSERT_EQ(status, expected);
            ASSERT_EQ(some.lineNumber(), all.lineNumber());
            if (status != Status::Line && status != Status::TooLong)
                break;
            SCOPED_TRACE(all.lineNumber());
            const QString kind = allFields.value(0).trimmed();
            if (kind == QLatin1String("RE") || kind == QLatin1String("SY")) {
                EXPECT_EQ(someFields, allFields);
                ++kept;
            } else {
                EXPECT_TRUE(someFields.isEmpty()) << someFields.join(QLatin1Char('|')).toStdString();
            }
        }
        // RE,a  SY  RE(tab)  "RE"  (full-width blank)RE  RE  SY,2500015
        EXPECT_EQ(kept, 7);
    }
}

// A file that cannot be read as the text it should be is refused before
// the first line is handed out, with the line of the first bad byte.
// Every line reads as the file's converter reads it, whatever bytes it
// holds: plain ASCII lines, the control bytes the CP932 converter maps
// elsewhere, an empty line, Japanese text.
TEST(TextFileReader, DecomposedKanaOfAUtf8FileAreReadComposed) {
    test::TempFolder folder;
    const QString path = folder.filePath(QStringLiteral("nfd.txt"));
    test::writeFileBytes(path, QStringLiteral("\uFEFFRE,か\u3099き\u3099,ﾊﾟ\r\n").toUtf8());
    TextFileReader reader(path, TextFileReader::Encoding::Detect);
    ASSERT_TRUE(reader.open());
    QStringList fields;
    ASSERT_EQ(reader.nextFields(fields), Status::Line);
    // Half-width kana keep their own form: only combining marks are composed.
    EXPECT_EQ(fields, (QStringList{QStringLiteral("RE"), QStringLiteral("がぎ"), QStringLiteral("ﾊﾟ")}));
}

TEST(TextFileReader, LinesReadAsTheirEncodingReadsThem) {
    test::TempFolder folder;
    const QString path = folder.filePath(QStringLiteral("lines.txt"));
    QByteArray everyAsciiByte;
    for (int byte = 1; byte < 0x80; ++byte) {
        if (byte != '\n' && byte != '\r')
            everyAsciiByte.append(char(byte));
    }
    const QList<QByteArray> lines = {
        "SI,12,1,112007410,,75,1,,,,,,,,,1,,",
        everyAsciiByte,
        "a\x1A\x1C\x7F",
        "",
        "\x7F",
        "RE,\x87\x40,\xFB\xFC",
        "GO,5,1234,99",
    };
    const struct {
        TextFileReader::Encoding encoding;
        const char* converter;
        QByteArray japanese;
    } cases[] = {
        {TextFileReader::Encoding::Cp932, "CP932", QByteArray("RE,\x87\x40,\xFB\xFC")},
        {TextFileReader::Encoding::Detect, "UTF-8", QStringLiteral("RE,山田").toUtf8()},
    };
    for (const auto& c : cases) {
        QByteArray file;
        QList<QByteArray> written;
        for (QByteArray line : lines) {
            if (line.startsWith("RE,"))
                line = c.japanese;
            written.append(line);
            file += line + "\r\n";
        }
        test::writeFileBytes(path, file);
        const ReadOut out = readAll(path, c.encoding);
        ASSERT_EQ(out.last, Status::End) << c.converter;
        ASSERT_EQ(out.lines.size(), written.size()) << c.converter;
        QStringDecoder converter(c.converter, QStringConverter::Flag::Stateless);
        for (qsizetype i = 0; i < written.size(); ++i)
            EXPECT_EQ(out.lines.at(i), converter.decode(written.at(i))) << c.converter << " line " << i + 1;
    }
}

TEST(TextFileReader, FilesOfBadBytesAreRefusedWithTheLineOfTheFirst) {
    test::TempFolder folder;
    const QString path = folder.filePath(QStringLiteral("bad.txt"));
    QByteArray utf8Phrases;
    for (int i = 1; i <= 40; ++i)
        utf8Phrases += QStringLiteral("1,%1,①,HbA1c 7.0％未満を目指す\r\n").arg(i).toUtf8();
    QByteArray strayByte = utf8Phrases;
    strayByte.insert(strayByte.indexOf("1,17,") + 5, '\x93'); // line 17
    QByteArray fdb(4096, '\0');
    fdb.replace(0, 8, QByteArray("\x01\x00\x39\x30\x00\x00\x10\x00", 8));
    struct Case {
        const char* name;
        QByteArray bytes;
        TextFileReader::Encoding encoding;
        qint64 line;
        QString reason;
    };
    const QList<Case> cases = {
        {"UTF-8 with one stray byte, detected", strayByte, TextFileReader::Encoding::Detect, 17,
         QStringLiteral(
             "17 行目に UTF-8 として読めないバイトがあります（UTF-8 のファイルの一部が壊れています）")},
        {"UTF-8 with one stray byte, Shift_JIS expected", strayByte, TextFileReader::Encoding::Cp932, 17,
         QStringLiteral(
             "17 行目に UTF-8 として読めないバイトがあります（UTF-8 のファイルの一部が壊れています）")},
        {"FC FC, which no Shift_JIS character is",
         QByteArray("RE,1\r\nRE,\x90\x58\r\nRE,\x90\x58\xFC\xFC\r\n"), TextFileReader::Encoding::Detect, 3,
         QStringLiteral("3 行目に Shift_JIS（CP932）としても UTF-8 としても読めない文字があります")},
        {"a lead byte cut by the line end", QByteArray("a\r\n\x81\r\nnext\r\n"),
         TextFileReader::Encoding::Cp932, 2,
         QStringLiteral("2 行目に Shift_JIS（CP932）としても UTF-8 としても読めない文字があります")},
        {"a database file", fdb + "\n" + fdb, TextFileReader::Encoding::Cp932, 1,
         QStringLiteral("テキストファイルではありません（データベースなどのバイナリファイルのようです）")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::writeFileBytes(path, c.bytes);
        TextFileReader reader(path, c.encoding);
        EXPECT_FALSE(reader.open());
        EXPECT_EQ(reader.refusedLine(), c.line);
        EXPECT_EQ(reader.errorReason(), c.reason);
        EXPECT_EQ(reader.error(), QStringLiteral("ファイルを読み込めません: ") + path +
                                      QStringLiteral("\n理由: ") + c.reason);
        QString line;
        EXPECT_EQ(reader.next(line), Status::End);
    }
    // The same file without the stray byte is read as UTF-8, every line.
    test::writeFileBytes(path, utf8Phrases);
    const ReadOut out = readAll(path, TextFileReader::Encoding::Detect);
    ASSERT_EQ(out.lines.size(), 40);
    EXPECT_EQ(out.lines.at(16), QStringLiteral("1,17,①,HbA1c 7.0％未満を目指す"));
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

// The receipts of a file counted before an import: lines beginning with
// "RE,", whatever ends the lines, never "RE" inside a line or another record
// that begins alike.
TEST(CountLinesStartingWith, CountsTheRecordsOfAKindInEitherLineEnd) {
    const test::TempFolder dir;
    const QString path = dir.filePath(QStringLiteral("month.UKE"));
    test::writeFileBytes(path, QByteArray("IR,1,13\r\nRE,1,1112\r\nSY,RE,\r\nRE,2\nRECE,3\rRE,4\r\n"
                                          "HO,RE,1\r\nRE\r\nRE,") +
                                   QByteArray(3 << 20, 'x') + "\r\nRE,5");
    EXPECT_EQ(countLinesStartingWith(path, QByteArrayLiteral("RE,")), 5);
    EXPECT_EQ(countLinesStartingWith(dir.filePath(QStringLiteral("missing.UKE")), QByteArrayLiteral("RE,")),
              -1);
    test::writeFileBytes(path, QByteArray());
    EXPECT_EQ(countLinesStartingWith(path, QByteArrayLiteral("RE,")), 0);
}
