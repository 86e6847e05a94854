// Reading master input files: CP932 lines split at commas.

#include "master/MasterFile.h"

#include "MasterTestSupport.h"
#include "core/TextFileReader.h"
#include "db/InputCheck.h"
#include "master/MasterLoader.h"

#include <gtest/gtest.h>

namespace tesmarin {
namespace {

// Reads every line of a file as fields. After the last line, the reader must report no error. Its
// lineNumber must equal the number of lines returned, so blank lines are counted too.
QList<QStringList> readAll(const QString& path) {
    TextFileReader reader(path);
    EXPECT_TRUE(reader.open()) << reader.error().toStdString();
    QList<QStringList> lines;
    QStringList fields;
    while (reader.nextFields(fields) == TextFileReader::Status::Line)
        lines.append(fields);
    EXPECT_EQ(reader.error(), QString());
    EXPECT_EQ(reader.lineNumber(), lines.size());
    return lines;
}

TEST(MasterFile, LinesAreDecodedAsCp932AndSplitAtCommas) {
    test::TempFolder folder;
    const QString path = folder.filePath(QStringLiteral("lines.csv"));
    // CP932 bytes: 髙 (FB FC), ① (87 40), half-width kana ｱ (B1); CR LF, LF
    // and a last line without a line end; quotes are dropped.
    test::writeFileBytes(path, QByteArray("8830417,\xFB\xFC\x88\xC0\x93\xAE\x96\xAC\x89\x8A,,20090601\r\n"
                                          "1,1,\x87\x40,\"\xB1\"\n"
                                          "\r\n"
                                          "last"));
    // Four lines are expected: one ending in CR LF, one in LF, a blank one and a last one without
    // a line end.
    const QList<QStringList> lines = readAll(path);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines.at(0), (QStringList{QStringLiteral("8830417"), QStringLiteral("髙安動脈炎"), QString(),
                                        QStringLiteral("20090601")}));
    EXPECT_EQ(lines.at(1), (QStringList{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("①"),
                                        QStringLiteral("ｱ")}));
    // A blank line gives one empty field, not an empty list.
    EXPECT_EQ(lines.at(2), QStringList{QString()});
    EXPECT_EQ(lines.at(3), QStringList{QStringLiteral("last")});
}

// fieldAt returns an empty string for any position outside the list, a negative one included, so
// short lines need no length checks.
TEST(MasterFile, ShortLinesReadMissingPositionsAsEmpty) {
    const QStringList fields{QStringLiteral("0"), QStringLiteral("Y")};
    EXPECT_EQ(fieldAt(fields, 1), QStringLiteral("Y"));
    EXPECT_EQ(fieldAt(fields, 2), QString());
    EXPECT_EQ(fieldAt(fields, 55), QString());
    EXPECT_EQ(fieldAt(fields, -1), QString());
}

TEST(MasterFile, ControlBytesBecomeCharactersNoKeyMayHold) {
    test::TempFolder folder;
    const QString path = folder.filePath(QStringLiteral("control.csv"));
    QByteArray bytes("2500013,");
    // Appends every byte from 0x00 to 0x1F except CR and LF. Those two would split the line; the
    // others must stay inside the second field.
    for (int b = 0; b < 0x20; ++b) {
        if (b != '\n' && b != '\r')
            bytes.append(char(b));
    }
    bytes.append("\x7F\r\nnext,line\r\n");
    test::writeFileBytes(path, bytes);
    const QList<QStringList> lines = readAll(path);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.at(0).first(), QStringLiteral("2500013"));
    EXPECT_TRUE(hasControlCharacter(lines.at(0).at(1)));
    EXPECT_EQ(lines.at(1), (QStringList{QStringLiteral("next"), QStringLiteral("line")}));
}

TEST(MasterFile, BytesThatAreNoTextRefuseTheFileWithTheirLine) {
    test::TempFolder folder;
    const QString path = folder.filePath(QStringLiteral("binary.csv"));
    QByteArray bytes("first,line\r\n2500013,");
    for (int b = 0; b < 256; ++b) {
        if (b != '\n' && b != '\r' && b != ',')
            bytes.append(char(b));
    }
    bytes.append("\r\nnext,line\r\n");
    test::writeFileBytes(path, bytes);
    TextFileReader reader(path);
    EXPECT_FALSE(reader.open());
    // refusedLine counts from 1, so the second line is reported as 2.
    EXPECT_EQ(reader.refusedLine(), 2);
    EXPECT_TRUE(reader.error().contains(path)) << reader.error().toStdString();
    QStringList fields;
    // After a refused open, nextFields yields End at once, so a loop like codesOf reads nothing.
    EXPECT_EQ(reader.nextFields(fields), TextFileReader::Status::End);
}

// A missing file and a folder both fail open, and each error names the path given.
TEST(MasterFile, UnreadableFilesNameTheFile) {
    test::TempFolder folder;
    const QString missing = folder.filePath(QStringLiteral("無い.csv"));
    TextFileReader absent(missing);
    EXPECT_FALSE(absent.open());
    EXPECT_TRUE(absent.error().contains(missing)) << absent.error().toStdString();

    TextFileReader directory(folder.path());
    EXPECT_FALSE(directory.open());
    EXPECT_TRUE(directory.error().contains(folder.path())) << directory.error().toStdString();
}

// procedureCode trims each part and pads the third with leading zeros until the whole code has
// nine characters. For example, "84" and "1" take three characters, so "5" becomes "000005",
// giving 841000005. Codes already longer than nine characters are not padded.
TEST(CommentCode, PartsAreFilledWithZerosToNineCharacters) {
    struct Case {
        const char* part1;
        const char* part2;
        const char* part3;
        const char* code;
    };
    const Case cases[] = {
        {"84", "1", "5", "841000005"},
        {"81", "0", "1", "810000001"},
        {"84", "2", "100001", "842100001"},
        {" 84 ", " 1 ", " 5 ", "841000005"},
        {"8", "42", "100001", "842100001"},
        {"84", "21", "1000001", "84211000001"}, // too long already: no zeros
        {"", "", "", "000000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(procedureCode(QLatin1String(c.part1), QLatin1String(c.part2), QLatin1String(c.part3)),
                  QLatin1String(c.code));
    }
}

} // namespace
} // namespace tesmarin
