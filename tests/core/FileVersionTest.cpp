// Version marks of executables, file times and the version display
// (shortVersionText).

#include "core/FileVersion.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>
#include <gtest/gtest.h>

using namespace tesmarin;
using tesmarin::test::TempFolder;
using tesmarin::test::writeFileBytes;

#ifndef TESMARIN_EXPECTED_FILE_VERSION
#error "TESMARIN_EXPECTED_FILE_VERSION must be set by the build"
#endif

namespace {

// Wraps a UTF-16 literal in a QString for comparison.
QString s(const char16_t* text) {
    return QString::fromUtf16(text);
}

// A version-mark block as cmake/version_mark.cpp.in lays it out. The header is
// put together at run time so that this test program never carries a complete
// header besides its own real mark.
QByteArray markBlock(const QByteArray& fileVersion, int size = 2048, const QByteArray& extraLines = {}) {
    // The header is followed by the declared block size in decimal and a newline.
    QByteArray block("@(#)TESMARIN-VERSIONINFO ");
    block += QByteArray::number(size) + '\n';
    block += extraLines;
    // A null fileVersion leaves out the FileVersion line, which gives a mark without that key.
    if (!fileVersion.isNull())
        block += "FileVersion=" + fileVersion + '\n';
    block += "ProductVersion=" + fileVersion + "\nProductName=Tesmarin\nFileDescription=test\n";
    block += "@(#)END\n";
    // Zero bytes pad the block to exactly the declared size. Text longer than size is not cut.
    if (block.size() < size)
        block += QByteArray(size - block.size(), '\0');
    return block;
}

// A seeded generator makes the filler the same on every run, so a failure can be reproduced.
QByteArray randomBytes(qsizetype size, quint32 seed) {
    QRandomGenerator generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(generator.bounded(256));
    return bytes;
}

// size is set to -1 before each call, so the size expectations show what readVersionMark wrote: 0
// when no complete mark is found, otherwise the declared block size.
QString versionOf(const QString& path, int& size) {
    size = -1;
    return readVersionMark(path, size);
}

} // namespace

TEST(readVersionMark, MarkInRandomBytes) {
    TempFolder folder;
    const QString path = folder.filePath(QStringLiteral("prog"));
    writeFileBytes(path, randomBytes(100000, 1) + markBlock("1.2.0.1") + randomBytes(50000, 2));
    int size = 0;
    EXPECT_EQ(versionOf(path, size), s(u"1.2.0.1"));
    EXPECT_EQ(size, 2048);
}

// The first file is the mark alone at offset 0. The second ends exactly at the end of the file,
// after 4096 random bytes.
TEST(readVersionMark, MarkAtStartAndEndOfFile) {
    TempFolder folder;
    const QString first = folder.filePath(QStringLiteral("first"));
    writeFileBytes(first, markBlock("3.4.5.6"));
    int size = 0;
    EXPECT_EQ(versionOf(first, size), s(u"3.4.5.6"));
    EXPECT_EQ(size, 2048);

    const QString last = folder.filePath(QStringLiteral("last"));
    writeFileBytes(last, randomBytes(4096, 3) + markBlock("1.2.0.15", 512));
    EXPECT_EQ(versionOf(last, size), s(u"1.2.0.15"));
    EXPECT_EQ(size, 512);
}

TEST(readVersionMark, MarkAcrossReadChunks) {
    // The file is read in 1 MiB pieces; marks cut by a piece boundary, in the
    // header or in the body, are still found.
    constexpr qsizetype chunk = qsizetype(1) << 20;
    TempFolder folder;
    int size = 0;
    // The header is 25 bytes. chunk-10 and chunk-1 cut it, chunk-24 cuts off its last space, and
    // chunk-25 puts the size digits right after the boundary. The text is about 126 bytes long, so
    // chunk-500 puts the boundary in the zero padding. 2*chunk+7 puts the mark in the third piece.
    for (qsizetype offset : {chunk - 10, chunk - 1, chunk - 25, chunk - 24, chunk - 500, 2 * chunk + 7}) {
        const QString path = folder.filePath(QStringLiteral("big%1").arg(offset));
        QByteArray bytes = randomBytes(3 * chunk, quint32(offset));
        // The mark overwrites 2048 bytes, so the file stays 3 MiB.
        bytes.replace(offset, 2048, markBlock("7.8.9.10"));
        writeFileBytes(path, bytes);
        EXPECT_EQ(versionOf(path, size), s(u"7.8.9.10")) << "mark at " << offset;
        EXPECT_EQ(size, 2048) << "mark at " << offset;
    }
}

TEST(readVersionMark, FirstCompleteMarkWins) {
    TempFolder folder;
    const QString path = folder.filePath(QStringLiteral("two"));
    // Header prefixes without a size, a broken size line and a block without
    // end line come first and are skipped.
    QByteArray bytes = randomBytes(1000, 4);
    // A zero byte stands where the size digits belong.
    bytes += QByteArray("@(#)TESMARIN-VERSIONINFO ") + '\0';
    // A letter comes before the digits.
    bytes += QByteArray("@(#)TESMARIN-VERSIONINFO x2048\n");
    // The digits are not ended by a newline; the next block starts right after them.
    bytes += QByteArray("@(#)TESMARIN-VERSIONINFO 2048");
    QByteArray noEnd = markBlock("0.0.0.1", 256);
    // This 256-byte block has no end line.
    noEnd.replace("@(#)END\n", "@(#)XXX\n");
    bytes += noEnd;
    // Two complete blocks follow; only the first is reported.
    bytes += randomBytes(1000, 5) + markBlock("1.2.0.5") + markBlock("9.9.9.9");
    writeFileBytes(path, bytes);
    int size = 0;
    EXPECT_EQ(versionOf(path, size), s(u"1.2.0.5"));
    EXPECT_EQ(size, 2048);
}

TEST(readVersionMark, NoMarkOrTruncatedMark) {
    TempFolder folder;
    int size = 0;

    const QString none = folder.filePath(QStringLiteral("none"));
    writeFileBytes(none, randomBytes(200000, 6));
    EXPECT_EQ(versionOf(none, size), QString());
    EXPECT_EQ(size, 0);

    const QString empty = folder.filePath(QStringLiteral("empty"));
    writeFileBytes(empty, QByteArray());
    EXPECT_EQ(versionOf(empty, size), QString());
    EXPECT_EQ(size, 0);

    // The block runs past the end of the file.
    const QString truncated = folder.filePath(QStringLiteral("truncated"));
    // The text and its end line are present, but the declared 2048 bytes run past the end of the
    // file.
    writeFileBytes(truncated, randomBytes(5000, 7) + markBlock("1.2.0.1").left(1000));
    EXPECT_EQ(versionOf(truncated, size), QString());
    EXPECT_EQ(size, 0);

    // Cut inside the text, before the end line.
    const QString cutText = folder.filePath(QStringLiteral("cut"));
    writeFileBytes(cutText, randomBytes(5000, 8) + markBlock("1.2.0.1").left(60));
    EXPECT_EQ(versionOf(cutText, size), QString());
    EXPECT_EQ(size, 0);

    // Cut inside the header line.
    const QString cutHeader = folder.filePath(QStringLiteral("cutheader"));
    // 27 bytes are the 25-byte header and the first two size digits.
    writeFileBytes(cutHeader, randomBytes(5000, 9) + markBlock("1.2.0.1").left(27));
    EXPECT_EQ(versionOf(cutHeader, size), QString());
    EXPECT_EQ(size, 0);

    // A declared size too small for the text.
    const QString tooSmall = folder.filePath(QStringLiteral("small"));
    QByteArray small = markBlock("1.2.0.1");
    // 40 bytes are fewer than the text with its end line.
    small.replace("2048\n", "0040\n");
    writeFileBytes(tooSmall, small);
    EXPECT_EQ(versionOf(tooSmall, size), QString());
    EXPECT_EQ(size, 0);

    EXPECT_EQ(versionOf(folder.filePath(QStringLiteral("missing")), size), QString());
    EXPECT_EQ(size, 0);
    EXPECT_EQ(versionOf(folder.path(), size), QString()); // a folder
    EXPECT_EQ(size, 0);
}

// A mark without FileVersion still reports its size, 1024, so size tells an empty version apart
// from a missing mark.
TEST(readVersionMark, MarkWithoutFileVersion) {
    TempFolder folder;
    const QString path = folder.filePath(QStringLiteral("nover"));
    writeFileBytes(path, randomBytes(300, 10) + markBlock(QByteArray(), 1024));
    int size = 0;
    EXPECT_EQ(versionOf(path, size), QString());
    EXPECT_EQ(size, 1024);
}

// Lines end in CRLF and the carriage return is not part of the value. XFileVersion comes first but
// is not taken as the FileVersion key.
TEST(readVersionMark, CarriageReturnsAndOtherKeysFirst) {
    TempFolder folder;
    const QString path = folder.filePath(QStringLiteral("crlf"));
    QByteArray block("@(#)TESMARIN-VERSIONINFO ");
    block += "300\nProductVersion=5.0\r\nXFileVersion=0\r\nFileVersion=2.0.1.3\r\n@(#)END\n";
    block += QByteArray(300 - block.size(), '\0');
    writeFileBytes(path, block);
    int size = 0;
    EXPECT_EQ(versionOf(path, size), s(u"2.0.1.3"));
    EXPECT_EQ(size, 300);
}

TEST(readVersionMark, OwnExecutable) {
    // This test program is built with tesmarin_add_version_mark, as the
    // program's executables are.
    const QString self = QCoreApplication::applicationFilePath();
    ASSERT_TRUE(QFileInfo::exists(self));
    int size = 0;
    // The build defines the expected version, as the check at the top of the file requires.
    EXPECT_EQ(versionOf(self, size), QStringLiteral(TESMARIN_EXPECTED_FILE_VERSION));
    EXPECT_EQ(size, 2048);
    // On Linux, /proc/self/exe links to the running executable, so reading through the link must
    // find the same mark.
    EXPECT_EQ(versionOf(QStringLiteral("/proc/self/exe"), size),
              QStringLiteral(TESMARIN_EXPECTED_FILE_VERSION));
    // Five version characters plus the 7 characters of "(build:" make the 12 compared.
    EXPECT_EQ(shortVersionText(versionOf(self, size)).left(12),
              QStringLiteral(TESMARIN_EXPECTED_FILE_VERSION).left(5) + QStringLiteral("(build:"));
}

TEST(shortVersionText, Display) {
    // The display keeps the first five characters and zero-pads the fourth field to three digits.
    EXPECT_EQ(shortVersionText(s(u"1.2.0.1")), s(u"1.2.0(build:001)"));
    EXPECT_EQ(shortVersionText(s(u"1.2.0.5")), s(u"1.2.0(build:005)"));
    EXPECT_EQ(shortVersionText(s(u"1.2.0.15")), s(u"1.2.0(build:015)"));
    EXPECT_EQ(shortVersionText(s(u"1.3.2.7")), s(u"1.3.2(build:007)"));
    EXPECT_EQ(shortVersionText(s(u"1.2.0.123")), s(u"1.2.0(build:012)")); // characters 7–8 only
    // Without a fourth field, or with an empty one, the result is empty.
    EXPECT_EQ(shortVersionText(s(u"1.2.0")), QString());
    EXPECT_EQ(shortVersionText(s(u"1.2.0.")), QString());
    EXPECT_EQ(shortVersionText(QString()), QString());
}

TEST(readFileTimes, ExistingFile) {
    TempFolder folder;
    const QString path = folder.filePath(QStringLiteral("data.bin"));
    writeFileBytes(path, "content");
    const QDateTime stamp(QDate(2023, 6, 7), QTime(8, 9, 10));
    {
        // The QFile is closed at the end of this block, before the times are read.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(stamp, QFileDevice::FileModificationTime));
        ASSERT_TRUE(file.setFileTime(stamp.addDays(1), QFileDevice::FileAccessTime));
    }
    QDateTime created, accessed, modified;
    ASSERT_TRUE(readFileTimes(path, created, accessed, modified));
    EXPECT_EQ(modified, stamp);
    EXPECT_EQ(modified.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(accessed, stamp.addDays(1));
    EXPECT_TRUE(created.isValid());
    // Reading the times must leave the content as it was.
    EXPECT_EQ(tesmarin::test::readFileBytes(path), QByteArray("content")); // left as it was
}

// A missing file is created empty. The creation and modification times must fall within a few
// seconds around the call.
TEST(readFileTimes, MissingFileIsCreatedEmpty) {
    TempFolder folder;
    const QString path = folder.filePath(QStringLiteral("new.txt"));
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    QDateTime created, accessed, modified;
    ASSERT_TRUE(readFileTimes(path, created, accessed, modified));
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(QFileInfo(path).size(), 0);
    EXPECT_GE(created, before);
    EXPECT_GE(modified, before);
    EXPECT_LE(created, QDateTime::currentDateTime().addSecs(2));
}

TEST(readFileTimes, CannotOpen) {
    TempFolder folder;
    QDateTime created, accessed, modified;
    EXPECT_FALSE(
        readFileTimes(folder.filePath(QStringLiteral("no/such/folder/file")), created, accessed, modified));
    // Missing parent folders are not created, so the call fails.
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("no"))));
    EXPECT_FALSE(readFileTimes(folder.path(), created, accessed, modified)); // a folder
}

int main(int argc, char** argv) {
    // The QCoreApplication gives applicationFilePath the running executable used by the
    // OwnExecutable test.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
