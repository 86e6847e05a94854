// Tests of the settings file and log helpers.

#include "core/Settings.h"

#include "core/AppSettings.h"
#include "core/Clock.h"
#include "core/Errors.h"
#include "core/ProgramFolder.h"
#include "support/SmallFileSystem.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace tesmarin;
using tesmarin::test::readFileBytes;
using tesmarin::test::ScopedProgramFolder;
using tesmarin::test::TempFolder;
using tesmarin::test::writeFileBytes;

namespace {

// Turns a UTF-8 source literal into a QString, so the Japanese text written in this file is
// compared as Unicode and not as its source bytes.
QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Bytes of a literal that may hold NUL characters.
template <std::size_t N> QByteArray raw(const char (&bytes)[N]) {
    // N counts the literal's terminating NUL, so N - 1 keeps every byte, including embedded NULs
    // that a const char* constructor would stop at. For example, raw("a\0b") gives three bytes,
    // not one.
    return QByteArray(bytes, qsizetype(N - 1));
}

// "①髙橋﨑" in CP932.
const QByteArray kJapaneseCp932("\x87\x40\xFB\xFC\x8B\xB4\xFA\xB1");
// The same characters as kJapaneseCp932, written as UTF-8 source text; the tests pair the two to
// check that values go into the file as CP932 and come back as Unicode.
const char* const kJapanese = "①髙橋﨑";

// Each test gets a fresh temporary folder set as the program folder, so user.ini starts absent and
// nothing carries over between tests.
class SettingsTest : public ::testing::Test {
protected:
    // m_folder is declared before m_scope, so it exists before ScopedProgramFolder takes its path.
    // Destruction runs in reverse, so the previous program folder is restored before the folder is
    // removed.
    SettingsTest() : m_scope(m_folder.path()) {}
    // Asks ProgramFolder on every call, so the path follows whatever scope is active.
    QString ini() const { return ProgramFolder::settingsFile(); }
    // These two helpers skip the settings code, so tests can plant hand-made bytes and check the
    // exact bytes a write leaves.
    QByteArray iniBytes() const { return readFileBytes(ini()); }
    void setIni(const QByteArray& bytes) const { writeFileBytes(ini(), bytes); }

    TempFolder m_folder;
    ScopedProgramFolder m_scope;
};

// Every FileError message names the file.
template <typename F> void expectFileError(F&& action, const QString& file) {
    // A normal return counts as a failure. A FileError passes only if its message contains the
    // path, and any other exception type escapes and fails the test.
    try {
        action();
        ADD_FAILURE() << "no FileError for " << file.toStdString();
    } catch (const FileError& error) {
        EXPECT_TRUE(error.message().contains(file)) << error.message().toStdString();
    }
}

// ---------------------------------------------------------------- basics

// ---------------------------------------------------------------- typed keys

TEST_F(SettingsTest, TypedKeysGiveTheirDefaultsAndConvertAsTheirReadersDo) {
    // Missing file: every reader gets the key's default.
    EXPECT_EQ(settings::readInt(settings::data::formRevision), 1);
    // Each key has its own default (2 here, 1 above), so the checks show that readers use the
    // key's default and not a shared fallback such as 0.
    EXPECT_EQ(settings::readInt(settings::param::chartSearchMode), 2);
    EXPECT_EQ(settings::readInt(settings::param::printMode), 1);
    EXPECT_EQ(settings::readText(settings::param::masterUpdateMode), u("0"));
    EXPECT_EQ(settings::readText(settings::orca::user), u("ORCA"));
    EXPECT_EQ(settings::readText(settings::orca::password), u("orca"));
    EXPECT_FALSE(settings::readFlag(settings::param::sizeableScreens));

    // A non-number falls back to the default; a number is read with blanks.
    settings::writeText(settings::param::chartSearchMode, u("x"));
    // "x" is not a number, so readInt returns the key's default 2 and not 0.
    EXPECT_EQ(settings::readInt(settings::param::chartSearchMode), 2);
    settings::writeInt(settings::data::formRevision, 3);
    // formRevision is stored as text under [Data] VERSION, which is why the generic readSetting
    // finds the typed write there.
    EXPECT_EQ(readSetting(u("Data"), u("VERSION")), u("3"));
    settings::writeText(settings::data::formRevision, u(" 2 "));
    // The value is stored as " 2 " with its blanks, yet readInt still gives 2.
    EXPECT_EQ(settings::readInt(settings::data::formRevision), 2);

    // Flags: "1" (blanks ignored) is on; written as "1" or an empty value.
    settings::writeFlag(settings::param::pdfTicked, true);
    // A true flag is stored as "1".
    EXPECT_EQ(readSetting(u("PARAM"), u("PDF2")), u("1"));
    EXPECT_TRUE(settings::readFlag(settings::param::pdfTicked));
    settings::writeFlag(settings::param::pdfTicked, false);
    // False is stored as an empty value and the key stays. Because of that the read returns an
    // empty string and not the "missing" default.
    EXPECT_EQ(readSetting(u("PARAM"), u("PDF2"), u("missing")), QString());
    EXPECT_FALSE(settings::readFlag(settings::param::pdfTicked));
    // Blanks around the 1 are ignored, so a hand-written " 1 " still reads as on.
    settings::writeText(settings::param::sizeableScreens, u(" 1 "));
    EXPECT_TRUE(settings::readFlag(settings::param::sizeableScreens));

    // describe() joins the key's section and name with a slash.
    EXPECT_EQ(settings::describe(settings::orca::importFile), u("ORCA/FILE"));
}

TEST_F(SettingsTest, SettingsFileIsUserIniOfTheProgramFolder) {
    // The settings file sits directly in the program folder; the check builds the same path with
    // QDir::filePath.
    EXPECT_EQ(ini(), QDir(m_folder.path()).filePath(QStringLiteral("user.ini")));
}

TEST_F(SettingsTest, MissingFileGivesTheDefault) {
    // With no file, the given default comes back; with no default argument, an empty string.
    EXPECT_EQ(readSetting(u("PARAM"), u("KNSK"), u("2")), u("2"));
    EXPECT_EQ(readSetting(u("PARAM"), u("KNSK")), QString());
    // Other tests that start from an absent user.ini rely on reads never creating it.
    EXPECT_FALSE(QFileInfo::exists(ini())) << "a read never creates the file";
}

TEST_F(SettingsTest, WriteCreatesFileSectionAndKey) {
    // The first write creates the file with the section header and the key, each line ending in CR
    // LF, and with no blank line after them.
    writeSetting(u("Data"), u("VERSION"), u("2"));
    EXPECT_EQ(iniBytes(), QByteArray("[Data]\r\nVERSION=2\r\n"));
    EXPECT_EQ(readSetting(u("Data"), u("VERSION"), u("1")), u("2"));
}

TEST_F(SettingsTest, JapaneseRoundTripIsCp932InTheFile) {
    writeSetting(u("PARAM"), u("DR_NM"), u(kJapanese));
    // The file holds the CP932 bytes, not UTF-8; the read converts them back.
    EXPECT_EQ(iniBytes(), QByteArray("[PARAM]\r\nDR_NM=") + kJapaneseCp932 + "\r\n");
    EXPECT_EQ(readSetting(u("PARAM"), u("DR_NM")), u(kJapanese));

    // Half-width kana, full-width tilde, NEC and IBM extensions.
    const QString mixed = u("ﾃｽﾄ～ ㈱№∑ 纊 山田　太郎");
    // Characters from several CP932 ranges must survive a write and a read unchanged.
    writeSetting(u("PARAM"), u("TANTO_NM"), mixed);
    EXPECT_EQ(readSetting(u("PARAM"), u("TANTO_NM")), mixed);
    // Besides the round trip, the file's bytes must start the value with the CP932 form given
    // here.
    EXPECT_TRUE(iniBytes().contains(QByteArray("TANTO_NM=\xC3\xBD\xC4\x81\x60")));
}

TEST_F(SettingsTest, ReadsCp932FileAsWindowsWroteIt) {
    // Raw CP932 as a Windows program leaves it. The backslash in the path stays a backslash after
    // decoding.
    setIni(QByteArray("[PARAM]\r\nDR_NM=") + kJapaneseCp932 + "\r\nPDF=C:\\\x95\xB6\x8F\x91\r\n");
    EXPECT_EQ(readSetting(u("PARAM"), u("DR_NM")), u(kJapanese));
    EXPECT_EQ(readSetting(u("PARAM"), u("PDF")), u("C:\\文書"));
}

TEST_F(SettingsTest, ReadsUtf8FileWithBom) {
    // With a BOM, the file is decoded as UTF-8.
    setIni(QByteArray("\xEF\xBB\xBF[PARAM]\r\nDR_NM=") + QByteArray(kJapanese) + "\r\n");
    EXPECT_EQ(readSetting(u("PARAM"), u("DR_NM")), u(kJapanese));
}

TEST_F(SettingsTest, ReadsUtf8FileWithoutBom) {
    // With no BOM and LF-only line ends, the lines still decode as UTF-8, and KNSK on a later line
    // is found too.
    setIni(QByteArray("; ") + QByteArray("設定") + "\n[PARAM]\nDR_NM=" + QByteArray(kJapanese) +
           "\nKNSK=1\n");
    EXPECT_EQ(readSetting(u("PARAM"), u("DR_NM")), u(kJapanese));
    EXPECT_EQ(readSetting(u("PARAM"), u("KNSK")), u("1"));
}

TEST_F(SettingsTest, TextValidInBothEncodingsIsReadSensibly) {
    // "山田" in UTF-8 is also valid CP932; "ﾃｽ" in CP932 is also valid UTF-8.
    setIni("[PARAM]\r\nDR_NM=\xE5\xB1\xB1\xE7\x94\xB0\r\n");
    // These bytes decode in both encodings, and the expected result is the UTF-8 reading.
    EXPECT_EQ(readSetting(u("PARAM"), u("DR_NM")), u("山田"));
    setIni("[PARAM]\r\nDR_NM=\xC3\xBD\r\n");
    // These bytes also decode in both encodings, and here the expected result is the CP932
    // reading.
    EXPECT_EQ(readSetting(u("PARAM"), u("DR_NM")), u("ﾃｽ"));
    // A line valid in one encoding only decides.
    setIni("[PARAM]\r\nDR_NM=\xC3\xBD\r\nTANTO_NM=\x8E\x52\x93\x63\r\n");
    // The TANTO_NM line decodes only as CP932, so the whole file is read as CP932 and DR_NM keeps
    // its CP932 meaning.
    EXPECT_EQ(readSetting(u("PARAM"), u("DR_NM")), u("ﾃｽ"));
    EXPECT_EQ(readSetting(u("PARAM"), u("TANTO_NM")), u("山田"));
}

// A UTF-8 file is written back whole as CP932: the BOM is dropped, the comment is re-encoded, and
// LF becomes CR LF.
TEST_F(SettingsTest, Utf8FileBecomesCp932OnWrite) {
    setIni(QByteArray("\xEF\xBB\xBF; ") + QByteArray("設定") + "\n[PARAM]\nDR_NM=" + QByteArray(kJapanese) +
           "\n");
    writeSetting(u("PARAM"), u("KNSK"), u("1"));
    EXPECT_EQ(iniBytes(),
              QByteArray("; \x90\xDD\x92\xE8\r\n[PARAM]\r\nDR_NM=") + kJapaneseCp932 + "\r\nKNSK=1\r\n");
    EXPECT_EQ(readSetting(u("PARAM"), u("DR_NM")), u(kJapanese));
}

// The garbage line does not decode, yet the file still counts as UTF-8 for the readable lines.
TEST_F(SettingsTest, Utf8FileKeepsItsUndecodableLinesRaw) {
    const QByteArray garbage("junk \xFF\xFE\x80 line");
    setIni(QByteArray("[PARAM]\r\nDR_NM=") + QByteArray(kJapanese) + "\r\n" + garbage + "\r\n");
    EXPECT_EQ(readSetting(u("PARAM"), u("DR_NM")), u(kJapanese));
    // On rewrite, the readable lines are converted to CP932 while the undecodable line is copied
    // back as its raw bytes.
    writeSetting(u("PARAM"), u("KNSK"), u("1"));
    EXPECT_EQ(iniBytes(),
              QByteArray("[PARAM]\r\nDR_NM=") + kJapaneseCp932 + "\r\n" + garbage + "\r\nKNSK=1\r\n");
}

TEST_F(SettingsTest, CharactersOutsideCp932) {
    // Unicode variants of JIS characters become the CP932 ones; the rest the
    // substitute "〓" (81 AC), never the converter's invalid bytes.
    writeSetting(u("PARAM"), u("DR_NM"), u("a😀b〜−é𠮷鷗"));
    // Tracing "a😀b〜−é𠮷鷗": a, substitute, b, then the two JIS variants mapped to their CP932 forms,
    // then three substitutes. No character drops out or turns into an invalid byte.
    EXPECT_EQ(iniBytes(), QByteArray("[PARAM]\r\nDR_NM=a\x81\xAC"
                                     "b\x81\x60\x81\x7C\x81\xAC\x81\xAC\x81\xAC\r\n"));
    // The substitutes read back as 〓, so those characters are lost while the mapped variants come
    // back as the CP932 forms.
    EXPECT_EQ(readSetting(u("PARAM"), u("DR_NM")), u("a〓b～－〓〓〓"));
}

TEST_F(SettingsTest, LineBreaksInAValueBecomeBlanks) {
    // CR LF, LF and CR each become a single blank and the NUL is dropped, so "a\r\nb" gives "a b",
    // not "a  b".
    writeSetting(u("PARAM"), u("DR_NM"), u("a\r\nb\nc\rd") + QChar(0) + u("e"));
    // The second write checks that the first one left a single, parseable line.
    writeSetting(u("PARAM"), u("KNSK"), u("1"));
    EXPECT_EQ(iniBytes(), QByteArray("[PARAM]\r\nDR_NM=a b c de\r\nKNSK=1\r\n"));
}

// ---------------------------------------------------------------- INI rules

TEST_F(SettingsTest, NamesCompareCaseInsensitivelyAndBlanksAreIgnored) {
    // Section and key names match regardless of case. Spaces and tabs around names and values are
    // trimmed, and the tabbed line is CP932.
    setIni("[param]\r\n  Knsk   =   1  \r\n\tDr_Nm\t=\t\x97\xE9\x96\xD8\t\r\n");
    EXPECT_EQ(readSetting(u("PARAM"), u("KNSK")), u("1"));
    // The section argument passed by the caller is trimmed too.
    EXPECT_EQ(readSetting(u(" Param "), u("knsk")), u("1"));
    EXPECT_EQ(readSetting(u("PARAM"), u("DR_NM")), u("鈴木"));
}

TEST_F(SettingsTest, SectionHeaderBlanksAndTrailingTextAreIgnored) {
    // Blanks inside the brackets and any text after the closing bracket do not change the section
    // name.
    setIni("  [ PARAM ]  ; comment\r\nKNSK=1\r\n");
    EXPECT_EQ(readSetting(u("PARAM"), u("KNSK")), u("1"));
}

TEST_F(SettingsTest, ValueIsKeptAsStoredApartFromSurroundingBlanks) {
    // Only outer blanks are removed. Quotes stay, and the value starts after the first '=', so
    // "EQ=a=b" gives "a=b".
    setIni("[PARAM]\r\nPDF= C:\\a b\\ \r\nQ=\"quoted\"\r\nEQ=a=b\r\nW=\xE3\x80\x80\r\n");
    EXPECT_EQ(readSetting(u("PARAM"), u("PDF")), u("C:\\a b\\"));
    EXPECT_EQ(readSetting(u("PARAM"), u("Q")), u("\"quoted\""));
    EXPECT_EQ(readSetting(u("PARAM"), u("EQ")), u("a=b"));
}

TEST_F(SettingsTest, FullWidthBlanksAreContent) {
    // The full-width blank is not trimmed, because it counts as content. The W line above likewise
    // keeps its UTF-8 full-width blank.
    setIni("[PARAM]\r\nDR_NM=\x81\x40\x8E\x52\x93\x63\x81\x40\r\n"); // "　山田　"
    EXPECT_EQ(readSetting(u("PARAM"), u("DR_NM")), u("　山田　"));
}

TEST_F(SettingsTest, FirstOccurrenceWins) {
    // Reads take the first matching key of the first section with that name.
    setIni("[PARAM]\r\nKNSK=1\r\nknsk=2\r\n[PARAM]\r\nKNSK=3\r\nMAX=1\r\n");
    EXPECT_EQ(readSetting(u("PARAM"), u("KNSK")), u("1"));
    // Only the first section of a name is looked at, as on Windows.
    EXPECT_EQ(readSetting(u("PARAM"), u("MAX"), u("0")), u("0"));

    // The write replaces only the first KNSK. MAX is missing from the first [PARAM], so it is
    // added at that section's end, even though the second [PARAM] already has MAX.
    writeSetting(u("PARAM"), u("KNSK"), u("9"));
    writeSetting(u("PARAM"), u("MAX"), u("1"));
    EXPECT_EQ(iniBytes(),
              QByteArray("[PARAM]\r\nKNSK=9\r\nknsk=2\r\nMAX=1\r\n[PARAM]\r\nKNSK=3\r\nMAX=1\r\n"));
    // The new MAX in the first section is now what reads see.
    EXPECT_EQ(readSetting(u("PARAM"), u("MAX"), u("0")), u("1"));
}

TEST_F(SettingsTest, KeysOnlyBelongToTheirSection) {
    // A key in another section does not count, and a section missing entirely also gives the
    // default.
    setIni("[Data]\r\nKNSK=1\r\n[PARAM]\r\nMAX=1\r\n");
    EXPECT_EQ(readSetting(u("PARAM"), u("KNSK"), u("2")), u("2"));
    EXPECT_EQ(readSetting(u("Data"), u("MAX"), u("0")), u("0"));
    EXPECT_EQ(readSetting(u("ORCA"), u("MAX"), u("0")), u("0"));
}

TEST_F(SettingsTest, EmptyNamesGiveTheDefaultAndCannotBeWritten) {
    // The line "=1" has an empty key, and reads never match it.
    setIni("[PARAM]\r\n=1\r\n");
    EXPECT_EQ(readSetting(u("PARAM"), QString(), u("d")), u("d"));
    EXPECT_EQ(readSetting(QString(), u("KNSK"), u("d")), u("d"));
    // Writes with an empty key or section throw FileError, and the check below shows the file's
    // bytes are unchanged.
    EXPECT_THROW(writeSetting(u("PARAM"), QString(), u("1")), FileError);
    EXPECT_THROW(writeSetting(QString(), u("KNSK"), u("1")), FileError);
    EXPECT_EQ(iniBytes(), QByteArray("[PARAM]\r\n=1\r\n"));
}

TEST_F(SettingsTest, EmptyValueIsKeptAndReadAsEmpty) {
    // Writing an empty value keeps the key line as "PDF2=" rather than removing it.
    writeSetting(u("PARAM"), u("PDF2"), u("1"));
    writeSetting(u("PARAM"), u("PDF2"), QString());
    EXPECT_EQ(iniBytes(), QByteArray("[PARAM]\r\nPDF2=\r\n"));
    // The stored empty value beats the default for text reads.
    EXPECT_EQ(readSetting(u("PARAM"), u("PDF2"), u("default")), QString());
    // An empty value is not a number, so readIniInt falls back to 7.
    EXPECT_EQ(readIniInt(u("PARAM"), u("PDF2"), 7), 7);
}

TEST_F(SettingsTest, ReplacingAValueKeepsTheKeyAsSpelledInTheFile) {
    // The key keeps its case and its leading blanks, and only the text after '=' is replaced. "
    // Knsk = 1 " becomes "  Knsk =2", and the old trailing blank goes too.
    setIni("[PARAM]\r\n  Knsk = 1 \r\nMAX=1\r\n");
    writeSetting(u("PARAM"), u("KNSK"), u("2"));
    EXPECT_EQ(iniBytes(), QByteArray("[PARAM]\r\n  Knsk =2\r\nMAX=1\r\n"));
}

TEST_F(SettingsTest, NewKeyGoesAtTheEndOfItsSectionBeforeBlankLines) {
    // New keys go after the last non-blank line of their section, and a comment line counts as
    // non-blank. A section that does not exist is appended at the end of the file.
    setIni("; settings\r\n[Data]\r\nVERSION=1\r\n\r\n  \r\n[PARAM]\r\nKNSK=1\r\n; last comment\r\n\r\n");
    writeSetting(u("Data"), u("EDATE"), u("2"));
    writeSetting(u("PARAM"), u("MAX"), u("1"));
    writeSetting(u("CALL"), u("STATUS2"), u("3"));
    EXPECT_EQ(iniBytes(), QByteArray("; settings\r\n[Data]\r\nVERSION=1\r\nEDATE=2\r\n\r\n  \r\n"
                                     "[PARAM]\r\nKNSK=1\r\n; last comment\r\nMAX=1\r\n\r\n"
                                     "[CALL]\r\nSTATUS2=3\r\n"));
}

TEST_F(SettingsTest, NewKeyInAnEmptySection) {
    // In an empty section, the key goes right after the header, before the blank line.
    setIni("[PARAM]\r\n\r\n[Data]\r\nVERSION=1\r\n");
    writeSetting(u("PARAM"), u("KNSK"), u("1"));
    EXPECT_EQ(iniBytes(), QByteArray("[PARAM]\r\nKNSK=1\r\n\r\n[Data]\r\nVERSION=1\r\n"));
}

TEST_F(SettingsTest, CommentsAndOtherKeysAreKeptByteExact) {
    // Odd spacing, a CP932 comment, characters that do not round-trip through
    // Unicode (NEC-selected IBM extension ED40, user-defined F040), an
    // unassigned code and tabs must all survive a rewrite byte for byte.
    const QByteArray before = QByteArray("; \x90\xDD\x92\xE8\x83\x74\x83\x40\x83\x43\x83\x8B\r\n"
                                         "\r\n"
                                         "[Data]\r\n"
                                         "Server = localhost \r\n"
                                         "DataBaseName=C:\\TESMARIN\\TESMARIN.FDB\r\n"
                                         "\tNote\t=\t\xED\x40\xF0\x40\r\n"
                                         "odd line without equals\r\n"
                                         "; [PARAM]\r\n"
                                         "bad=\x85\x40\r\n"
                                         "[PARAM]\r\n"
                                         "KNSK=1\r\n"
                                         "DR_NM=") +
                              kJapaneseCp932 + "\r\n";
    // Only the written line changes. Every other byte, including codes that do not survive a trip
    // through Unicode, must be copied as is, so lines that are not written can't be decoded and
    // re-encoded.
    setIni(before);
    writeSetting(u("PARAM"), u("KNSK"), u("2"));
    QByteArray expected = before;
    expected.replace("KNSK=1", "KNSK=2");
    EXPECT_EQ(iniBytes(), expected);

    // The blanks around "localhost" are trimmed.
    EXPECT_EQ(readSetting(u("Data"), u("Server")), u("localhost"));
    // An undecodable line gives the default, not a partly decoded value.
    EXPECT_EQ(readSetting(u("Data"), u("bad"), u("d")), u("d"));
    EXPECT_EQ(readSetting(u("Data"), u("Note")), u("纊\xEE\x80\x80"));
}

TEST_F(SettingsTest, LfLineEndsAreReadAndWrittenAsCrLf) {
    // LF line ends and a missing final line end are accepted on read.
    setIni("[PARAM]\nKNSK=1\nMAX=1");
    EXPECT_EQ(readSetting(u("PARAM"), u("MAX")), u("1"));
    // Any rewrite turns every line end into CR LF, including a final one.
    writeSetting(u("PARAM"), u("KNSK"), u("2"));
    EXPECT_EQ(iniBytes(), QByteArray("[PARAM]\r\nKNSK=2\r\nMAX=1\r\n"));
}

// The script below stands in for another program changing the file between two reads.
TEST_F(SettingsTest, ReadSeesChangesMadeByAnotherProgram) {
    writeSetting(u("CALL"), u("STATUS"), QString());
    EXPECT_EQ(readSetting(u("CALL"), u("STATUS"), u("x")), QString());
    setIni("[CALL]\r\nSTATUS=9\r\n"); // the updater
    // The second read sees the new value, so reads are not answered from a copy kept in memory.
    EXPECT_EQ(readSetting(u("CALL"), u("STATUS")), u("9"));
}

// The explicit-path functions touch only the file they are given; user.ini is never created.
TEST_F(SettingsTest, ExplicitFileFunctions) {
    const QString other = m_folder.filePath(QStringLiteral("other.ini"));
    writeIniString(other, u("Data"), u("DataBaseName"), u("/data/TESMARIN.FDB"));
    EXPECT_EQ(readIniString(other, u("Data"), u("DataBaseName")), u("/data/TESMARIN.FDB"));
    EXPECT_EQ(readIniString(other, u("Data"), u("Server"), u("def")), u("def"));
    EXPECT_FALSE(QFileInfo::exists(ini()));
}

// The permission bits of a file as the system holds them.
static mode_t modeOf(const QString& path) {
    // On stat failure it returns mode_t(-1), which can never equal an expected mode, so a missing
    // file fails the test. The mask keeps the set-ID and sticky bits as well as rwx.
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return mode_t(-1);
    return status.st_mode & 07777;
}

TEST_F(SettingsTest, WriteKeepsThePermissionsAndLeavesNoTemporaryFile) {
    // An existing file keeps whatever mode it had, wider or narrower.
    for (const mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0644)}) {
        // Narrower and wider modes than 0600 are both tried, so a write that forced a fixed mode
        // would fail on at least one.
        SCOPED_TRACE(mode);
        // Setting up the file again on each pass gives every mode a fresh file.
        setIni("[PARAM]\r\nKNSK=1\r\n");
        ASSERT_EQ(::chmod(QFile::encodeName(ini()).constData(), mode), 0);
        writeSetting(u("PARAM"), u("KNSK"), u("2"));
        EXPECT_EQ(modeOf(ini()), mode);
        // The new value is in place even though the mode was kept.
        EXPECT_EQ(readSetting(u("PARAM"), u("KNSK")), u("2"));
        // Beside the file only its lock file, which stays for every writer.
        EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  (QStringList{QStringLiteral("user.ini"), QStringLiteral("user.ini.lock")}));
    }
}

TEST_F(SettingsTest, ANewSettingsFileIsReadableByItsOwnerOnly) {
    // Whatever the process's umask allows, the login in a new file stays private.
    const mode_t previous = ::umask(0);
    writeSetting(u("Data"), u("User"), u("SYSDBA"));
    ::umask(previous);
    // A new settings file must come out 0600.
    EXPECT_EQ(modeOf(ini()), mode_t(0600));
}

// ---------------------------------------------------------------- integers

TEST_F(SettingsTest, ReadIniIntFallsBackLikeStrToIntDef) {
    // Both a missing file and a missing key give the default.
    EXPECT_EQ(readIniInt(u("PARAM"), u("KNSK"), 2), 2) << "missing file";
    setIni("[PARAM]\r\nSTARTPOS=0\r\n");
    EXPECT_EQ(readIniInt(u("PARAM"), u("KNSK"), 2), 2) << "missing key";

    // Tracing: " 3 " gives 3, and "03", "-1" and "+4" parse. Trailing text, a decimal point, a
    // value beyond int range and a full-width digit all give the default 2.
    const struct {
        const char* stored;
        int expected;
    } cases[] = {
        {"x", 2},
        {"", 2},
        {" 3 ", 3},
        {"1", 1},
        {"03", 3},
        {"-1", -1},
        {"+4", 4},
        {"3x", 2},
        {"1.5", 2},
        {"99999999999", 2},
        {"\xEF\xBC\x91", 2} /* full-width 1 */,
    };
    // Each value goes through writeSetting, so the case also covers how the value is stored.
    for (const auto& c : cases) {
        writeSetting(u("PARAM"), u("KNSK"), u(c.stored));
        EXPECT_EQ(readIniInt(u("PARAM"), u("KNSK"), 2), c.expected) << "value '" << c.stored << "'";
    }
}

// ---------------------------------------------------------------- garbage

struct GarbageCase {
    // name labels the SCOPED_TRACE output of each case.
    const char* name;
    QByteArray bytes; // the file before (every line ended by CR LF)
    QString key;      // a key of [PARAM] to read
    QString expected; // the value read ("<default>" for the default)
};

// All 254 byte values except LF and CR, so the result stays on one line and cannot start a new
// one.
QByteArray allBytes() {
    QByteArray bytes;
    for (int i = 0; i < 256; ++i) {
        if (i != '\n' && i != '\r')
            bytes += char(i);
    }
    return bytes;
}

// Both long lines are 1 MiB (1048576 bytes), to test lines and values far beyond ordinary sizes.
std::vector<GarbageCase> garbageCases() {
    const QByteArray longLine = QByteArray(1024 * 1024, 'A');
    const QByteArray longValue = "LONG=" + QByteArray(1024 * 1024, 'v');
    // Some rules shown below: a NUL in the key line hides the key, and a bare CR inside a line is
    // part of the value. CR CR LF still gives "1", and only the first [PARAM] is looked at.
    return {
        {"all byte values in one line", "[PARAM]\r\n" + allBytes() + "\r\nKNSK=1\r\n", u("KNSK"), u("1")},
        {"all byte values before the section", allBytes() + "\r\n[PARAM]\r\nKNSK=1\r\n", u("KNSK"), u("1")},
        {"NUL bytes in the key line", raw("[PARAM]\r\nKNSK=1\0\0\r\n"), u("KNSK"), u("<default>")},
        {"NUL bytes in another line", raw("[PARAM]\r\n\0\0\0\r\nKNSK=1\r\n"), u("KNSK"), u("1")},
        {"a 1 MB line", "[PARAM]\r\n" + longLine + "\r\nKNSK=1\r\n", u("KNSK"), u("1")},
        {"a 1 MB value", "[PARAM]\r\n" + longValue + "\r\nKNSK=1\r\n", u("LONG"), QString(1024 * 1024, u'v')},
        {"key before any section", "KNSK=1\r\n[PARAM]\r\nMAX=1\r\n", u("KNSK"), u("<default>")},
        {"line without equals", "[PARAM]\r\nKNSK\r\n", u("KNSK"), u("<default>")},
        {"duplicate sections", "[PARAM]\r\nMAX=1\r\n[PARAM]\r\nKNSK=1\r\n", u("KNSK"), u("<default>")},
        {"header without closing bracket", "[PARAM\r\nKNSK=1\r\n", u("KNSK"), u("<default>")},
        {"truncated CP932 character", "[PARAM]\r\nKNSK=1\x81\r\nMAX=1\r\n", u("KNSK"), u("<default>")},
        {"unassigned CP932 code", "[PARAM]\r\nDR_NM=\x85\x40\r\nKNSK=1\r\n", u("DR_NM"), u("<default>")},
        {"good line after an undecodable one", "[PARAM]\r\nX=\x85\x40\r\nDR_NM=" + kJapaneseCp932 + "\r\n",
         u("DR_NM"), u(kJapanese)},
        {"stray CR inside a line", "[PARAM]\r\nKNSK=1\rMAX=2\r\n", u("KNSK"), u("1\rMAX=2")},
        {"CR CR LF", "[PARAM]\r\nKNSK=1\r\r\n", u("KNSK"), u("1")},
        {"only blank lines", "\r\n\r\n\r\n", u("KNSK"), u("<default>")},
        {"empty file", "", u("KNSK"), u("<default>")},
        {"brackets only", "[]\r\n[[]]\r\n]\r\n", u("KNSK"), u("<default>")},
    };
}

// Each file is read, then a new section is added; the result must be the old bytes followed by the
// new section, so the garbage is copied through untouched.
TEST_F(SettingsTest, GarbageFilesGiveDefaultsAndSurviveAWrite) {
    for (const GarbageCase& c : garbageCases()) {
        SCOPED_TRACE(c.name);
        setIni(c.bytes);
        const QString read = readSetting(u("PARAM"), c.key, u("<default>"));
        // Sizes are compared first, so a mismatch on the 1 MiB value isn't printed whole; the
        // message below shows at most 80 characters.
        EXPECT_EQ(read.size(), c.expected.size());
        EXPECT_TRUE(read == c.expected) << read.left(80).toStdString();

        writeSetting(u("ZZZ"), u("NEW"), u("1"));
        const QByteArray after = iniBytes();
        // On failure, the first 200 bytes are printed as hex, since the file may hold unprintable
        // bytes.
        EXPECT_TRUE(after == c.bytes + "[ZZZ]\r\nNEW=1\r\n") << after.left(200).toHex(' ').toStdString();
        EXPECT_EQ(readSetting(u("ZZZ"), u("NEW")), u("1"));
    }
}

TEST_F(SettingsTest, GarbageDoesNotStopAWriteIntoTheSameSection) {
    // The line "KNSK=1\0x" is not a match for KNSK, because of its NUL.
    const QByteArray before = "[PARAM]\r\n" + allBytes() + raw("\r\nKNSK=1\0x\r\n");
    setIni(before);
    writeSetting(u("PARAM"), u("KNSK"), u("2"));
    // The garbage in the same section does not stop the write, and KNSK=2 is appended at the
    // section's end while the NUL line stays.
    EXPECT_TRUE(iniBytes() == before + "KNSK=2\r\n");
    EXPECT_EQ(readSetting(u("PARAM"), u("KNSK")), u("2"));
}

// ---------------------------------------------------------------- write failures

TEST_F(SettingsTest, WriteToADirectoryThrowsNamingTheFile) {
    // A folder named user.ini: the read gives the default, and the write must throw with that path
    // in its message.
    ASSERT_TRUE(QDir(m_folder.path()).mkdir(QStringLiteral("user.ini")));
    EXPECT_EQ(readSetting(u("PARAM"), u("KNSK"), u("2")), u("2"));
    expectFileError([] { writeSetting(u("PARAM"), u("KNSK"), u("1")); }, ini());
}

TEST_F(SettingsTest, WriteIntoAMissingFolderThrowsAndCreatesNothing) {
    // Writes do not create missing folders.
    const QString missing = m_folder.filePath(QStringLiteral("missing/user.ini"));
    expectFileError([&] { writeIniString(missing, u("PARAM"), u("KNSK"), u("1")); }, missing);
    EXPECT_FALSE(QFileInfo::exists(m_folder.filePath(QStringLiteral("missing"))));
}

TEST_F(SettingsTest, WriteToAReadOnlyFileOrFolderThrows) {
    // root ignores permission bits, so the read-only checks could not fail.
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes read-only files; covered by the directory and missing-folder cases";
    setIni("[PARAM]\r\nKNSK=1\r\n");
    // The file is readable only. The write throws and leaves the old bytes, and the permission is
    // restored so the later reads and TempFolder cleanup can work.
    QFile::setPermissions(ini(), QFile::ReadOwner);
    expectFileError([] { writeSetting(u("PARAM"), u("KNSK"), u("2")); }, ini());
    EXPECT_EQ(iniBytes(), QByteArray("[PARAM]\r\nKNSK=1\r\n"));
    QFile::setPermissions(ini(), QFile::ReadOwner | QFile::WriteOwner);

    const QString folder = m_folder.filePath(QStringLiteral("ro"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString file = QDir(folder).filePath(QStringLiteral("user.ini"));
    writeFileBytes(file, "[PARAM]\r\nKNSK=1\r\n");
    // The file itself stays writable, so the failure here comes from the folder lacking write
    // permission.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    expectFileError([&] { writeIniString(file, u("PARAM"), u("KNSK"), u("2")); }, file);
    // Restored before reading, so the bytes check and cleanup work.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(readFileBytes(file), QByteArray("[PARAM]\r\nKNSK=1\r\n"));
}

// ---------------------------------------------------------------- appendLogLine

class LogTest : public ::testing::Test {
protected:
    // LogTest sets no program folder; each test passes full log paths under its own temporary
    // folder.
    QString logFile(const char* name = "SYSTEM.log") const {
        return m_folder.filePath(QString::fromUtf8(name));
    }
    TempFolder m_folder;
};

TEST_F(LogTest, LineFormatWithAFixedClock) {
    // While the FixedClock exists, the log stamp uses its time. The hour has no leading zero (9,
    // not 09), and the line ends in CR LF.
    FixedClock clock(QDateTime(QDate(2024, 4, 15), QTime(9, 5, 3)));
    appendLogLine(logFile(), u("text"));
    EXPECT_EQ(readFileBytes(logFile()), QByteArray("2024/04/15 9:05:03 text\r\n"));
}

// Each FixedClock sits in its own scope, so only one is alive at a time.
TEST_F(LogTest, TwoDigitHourAndMidnight) {
    const QString file = logFile();
    {
        FixedClock clock(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)));
        appendLogLine(file, u("a"));
    }
    {
        FixedClock clock(QDateTime(QDate(2025, 1, 1), QTime(0, 0, 0)));
        appendLogLine(file, u("b"));
    }
    // 23:59:59 shows a two-digit hour, and midnight is written as 0:00:00. The second line is
    // appended, not written over the first.
    EXPECT_EQ(readFileBytes(file), QByteArray("2024/12/31 23:59:59 a\r\n2025/01/01 0:00:00 b\r\n"));
}

TEST_F(LogTest, CreatesTheFileWhenMissing) {
    // The log file does not exist yet; appending creates it.
    FixedClock clock(QDateTime(QDate(2024, 4, 15), QTime(9, 5, 3)));
    ASSERT_FALSE(QFileInfo::exists(logFile()));
    appendLogLine(logFile(), u("Log設定開始"));
    // The Japanese message is written in CP932, after the same stamp.
    EXPECT_EQ(readFileBytes(logFile()),
              QByteArray("2024/04/15 9:05:03 Log\x90\xDD\x92\xE8\x8A\x4A\x8E\x6E\r\n"));
}

TEST_F(LogTest, TwoCallsGiveTwoLinesInOrder) {
    // Existing content stays, and both new lines follow in call order with the same stamp.
    writeFileBytes(logFile(), "old line\r\n");
    FixedClock clock(QDateTime(QDate(2024, 4, 15), QTime(10, 0, 0)));
    appendLogLine(logFile(), u("first"));
    appendLogLine(logFile(), u(kJapanese));
    EXPECT_EQ(readFileBytes(logFile()), QByteArray("old line\r\n2024/04/15 10:00:00 first\r\n"
                                                   "2024/04/15 10:00:00 ") +
                                            kJapaneseCp932 + "\r\n");
}

TEST_F(LogTest, UsesTheClock) {
    // With no FixedClock, the real date is used. Taking the date before and after lets the check
    // pass even across midnight.
    const QDate before = QDate::currentDate();
    appendLogLine(logFile(), u("now"));
    const QDate after = QDate::currentDate();
    const QByteArray line = readFileBytes(logFile());
    EXPECT_TRUE(line.startsWith(before.toString(QStringLiteral("yyyy/MM/dd ")).toLatin1()) ||
                line.startsWith(after.toString(QStringLiteral("yyyy/MM/dd ")).toLatin1()));
    EXPECT_TRUE(line.endsWith(" now\r\n"));
}

TEST_F(LogTest, MissingFolderThrowsAndIsNotCreated) {
    // The Log folder is absent; appendLogLine must throw naming the file and must not create the
    // folder.
    const QString file = m_folder.filePath(QStringLiteral("Log/SYSTEM.log"));
    expectFileError([&] { appendLogLine(file, u("x")); }, file);
    EXPECT_FALSE(QFileInfo::exists(m_folder.filePath(QStringLiteral("Log"))));
}

TEST_F(LogTest, DirectoryPathThrows) {
    // A folder at the log path makes the append fail with the path in the message.
    ASSERT_TRUE(QDir(m_folder.path()).mkdir(QStringLiteral("SYSTEM.log")));
    expectFileError([&] { appendLogLine(logFile(), u("x")); }, logFile());
}

// ---------------------------------------------------------------- writeLogLines

TEST_F(LogTest, WrtSetWritesEachLineWithCrLfInCp932) {
    // Each string becomes one CR LF line in CP932, and an empty string gives an empty line.
    const QString file = logFile("out.csv");
    writeLogLines(file, {u("a,b"), QString(), u(kJapanese)});
    EXPECT_EQ(readFileBytes(file), QByteArray("a,b\r\n\r\n") + kJapaneseCp932 + "\r\n");
}

TEST_F(LogTest, WrtSetReplacesAnExistingFile) {
    // The old, longer content is replaced, not appended to or partly overwritten.
    const QString file = logFile("out.csv");
    writeFileBytes(file, "a much longer old content\r\nline 2\r\n");
    writeLogLines(file, {u("new")});
    EXPECT_EQ(readFileBytes(file), QByteArray("new\r\n"));
    // An empty list still leaves the file in place, now empty.
    writeLogLines(file, {});
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(readFileBytes(file), QByteArray());
}

TEST_F(LogTest, WrtSetFailuresThrow) {
    // Both a missing folder and a folder at the target path must throw naming the path.
    const QString missing = m_folder.filePath(QStringLiteral("nofolder/out.csv"));
    expectFileError([&] { writeLogLines(missing, {u("x")}); }, missing);
    ASSERT_TRUE(QDir(m_folder.path()).mkdir(QStringLiteral("dir.csv")));
    const QString dir = m_folder.filePath(QStringLiteral("dir.csv"));
    expectFileError([&] { writeLogLines(dir, {u("x")}); }, dir);
}

// ---------------------------------------------------------------- several processes

// The helper mode of this executable: writes COUNT keys "K0" ... into one
// section of a settings file, one write each, as another program would.
constexpr const char* writerOption = "--write-settings-keys";

// Runs in a child process started by main. Each key is a separate writeIniString, so each one goes
// through a full write of the file. The values are i * 7, so K3 is 21. On a FileError it prints
// the message to stderr, which the parent shows, and exits with 1.
int writeKeysAsAnotherProcess(const QString& file, const QString& section, int count) {
    try {
        for (int i = 0; i < count; ++i)
            writeIniString(file, section, QStringLiteral("K%1").arg(i), QString::number(i * 7));
    } catch (const FileError& error) {
        std::fprintf(stderr, "%s\n", error.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}

// What a reader finds in the file at one moment: a file read whole (its
// last line ended), and how many keys of each writer it holds.
struct SettingsSnapshot {
    // whole means the read ended on CR LF; an empty read also counts as whole.
    bool whole = false;
    int keysA = 0;
    int keysB = 0;
};

// Parses the bytes directly rather than through the settings code, so a half-written file can't be
// hidden by lenient parsing. It splits on LF, trims the CR, and counts lines starting with K under
// each writer's header.
SettingsSnapshot snapshot(const QString& file) {
    SettingsSnapshot result;
    const QByteArray bytes = readFileBytes(file);
    result.whole = bytes.isEmpty() || bytes.endsWith("\r\n");
    bool inA = false;
    bool inB = false;
    for (const QByteArray& line : bytes.split('\n')) {
        const QByteArray text = line.trimmed();
        if (text.startsWith('[')) {
            inA = text == "[WriterA]";
            inB = text == "[WriterB]";
        } else if (text.startsWith('K')) {
            result.keysA += inA ? 1 : 0;
            result.keysB += inB ? 1 : 0;
        }
    }
    return result;
}

// Two copies of this executable, each in writer mode, write 1000 keys each into user.ini at the
// same time.
TEST_F(SettingsTest, TwoProcessesWritingDifferentKeysLoseNoneAndNeverLeaveAHalfFile) {
    constexpr int writes = 1000;
    setIni("[PARAM]\r\nKNSK=1\r\n");
    QProcess writerA;
    QProcess writerB;
    const QString self = QCoreApplication::applicationFilePath();
    writerA.start(self, {QString::fromLatin1(writerOption), ini(), u("WriterA"), QString::number(writes)});
    writerB.start(self, {QString::fromLatin1(writerOption), ini(), u("WriterB"), QString::number(writes)});
    ASSERT_TRUE(writerA.waitForStarted());
    ASSERT_TRUE(writerB.waitForStarted());

    // Meanwhile the file is read as the program reads it: always whole, and
    // a key once there stays there.
    int reads = 0;
    // seen keeps the last good snapshot, and key counts must never fall below it.
    SettingsSnapshot seen;
    // Polls until both writers exit. The loop breaks on the first bad read to avoid a flood of
    // repeated failures. The 5 ms waits pace the loop and update the process states.
    while (writerA.state() != QProcess::NotRunning || writerB.state() != QProcess::NotRunning) {
        const SettingsSnapshot now = snapshot(ini());
        ++reads;
        EXPECT_TRUE(now.whole) << "read " << reads;
        EXPECT_GE(now.keysA, seen.keysA) << "read " << reads;
        EXPECT_GE(now.keysB, seen.keysB) << "read " << reads;
        if (!now.whole || now.keysA < seen.keysA || now.keysB < seen.keysB)
            break;
        seen = now;
        writerA.waitForFinished(5);
        writerB.waitForFinished(5);
    }
    // A writer still running gets up to 300000 ms (five minutes) to finish.
    for (QProcess* writer : {&writerA, &writerB}) {
        if (writer->state() != QProcess::NotRunning) {
            ASSERT_TRUE(writer->waitForFinished(300000));
        }
    }
    EXPECT_EQ(writerA.exitCode(), 0) << writerA.readAllStandardError().toStdString();
    EXPECT_EQ(writerB.exitCode(), 0) << writerB.readAllStandardError().toStdString();
    // More than 10 reads shows the reader really ran while the writers were working.
    EXPECT_GT(reads, 10);

    // Every key of both writers must be there with its value, so no write was lost.
    for (int i = 0; i < writes; ++i) {
        ASSERT_EQ(readIniString(ini(), u("WriterA"), QStringLiteral("K%1").arg(i)), QString::number(i * 7))
            << i;
        ASSERT_EQ(readIniString(ini(), u("WriterB"), QStringLiteral("K%1").arg(i)), QString::number(i * 7))
            << i;
    }
    // The key written before the writers started must survive their rewrites.
    EXPECT_EQ(readSetting(u("PARAM"), u("KNSK")), u("1"));
    // Nothing but the file and its lock file is left in the folder.
    EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{u("user.ini"), u("user.ini.lock")}));
}

// The lock is taken through a separate open of user.ini.lock, and a flock on a different open
// description conflicts even within this process.
TEST_F(SettingsTest, AWriteWaitsForTheLockAnotherProcessHolds) {
    setIni("[PARAM]\r\nKNSK=1\r\n");
    // Another process holds the lock for a moment (flock locks of two
    // descriptions conflict within one process too).
    const int fd =
        ::open(QFile::encodeName(ini() + u(".lock")).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // The release thread closes the descriptor after 400 ms, which drops the lock.
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    // The sleeping thread gives writeSetting time to reach the lock and block on it.
    std::thread release([fd] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        ::close(fd);
    });
    // Requiring at least 300 ms, not 400, leaves room for timer and scheduling slack while still
    // proving that the write waited.
    QElapsedTimer timer;
    timer.start();
    writeSetting(u("PARAM"), u("KNSK"), u("2"));
    const qint64 waited = timer.elapsed();
    release.join();
    // Waiting at least 300 ms shows the write blocked until the lock was released.
    EXPECT_GE(waited, 300);
    EXPECT_EQ(readSetting(u("PARAM"), u("KNSK")), u("2"));
}

TEST_F(SettingsTest, AFullDiskKeepsTheOldFileAndReportsTheFailure) {
    // A 256 KiB file system; where it can't be mounted the test is skipped with the reason. The
    // program folder moves onto it and the log folder is made there.
    test::SmallFileSystem disk(256 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    ScopedProgramFolder onTheSmallDisk(disk.path());
    ASSERT_TRUE(ProgramFolder::makeLogFolder());
    QByteArray before = "[Data]\r\nDataBaseName=/srv/clinic/TESMARIN.FDB\r\n[PARAM]\r\n";
    for (int i = 0; i < 200; ++i)
        before += "KEY" + QByteArray::number(i) + "=" + QByteArray(40, 'v') + "\r\n";
    writeFileBytes(ini(), before);
    writeFileBytes(disk.filePath(u("Log/SYSTEM.log")), "");
    disk.fill();

    // Both the generic and the typed writes throw naming user.ini, and the old bytes stay whole.
    expectFileError([] { writeSetting(u("PARAM"), u("KNSK"), u("2")); }, ini());
    expectFileError([] { settings::writeText(settings::param::masterVersion, u("99")); }, ini());
    EXPECT_EQ(readFileBytes(ini()), before);
    EXPECT_EQ(readSetting(u("Data"), u("DataBaseName")), u("/srv/clinic/TESMARIN.FDB"));
    // No temporary file of the failed writes is left behind.
    for (const QString& name : QDir(disk.path()).entryList(QDir::Files | QDir::Hidden))
        EXPECT_TRUE(name == u("user.ini") || name == u("user.ini.lock") || name == u(".filler"))
            << name.toStdString();

    // Room for a log line but not for the settings file: the failure is
    // logged as well.
    disk.fill(8 * 1024);
    // fill(8 * 1024) leaves about 8 KiB, less than the roughly 10 KB settings file but enough for
    // a log line.
    expectFileError([] { writeSetting(u("PARAM"), u("KNSK"), u("2")); }, ini());
    EXPECT_EQ(readFileBytes(ini()), before);
    // The log is read as CP932 and must hold the failure message naming the section and the key.
    const QString log = test::readCp932File(disk.filePath(u("Log/SYSTEM.log")));
    // The log entry names the failed write's section and key, so the failure can be traced from
    // the log.
    EXPECT_TRUE(log.contains(u("設定の保存に失敗: [PARAM] KNSK"))) << log.toStdString();

    // With room again, the next write works.
    disk.freeSpace();
    // After the space is freed, a write works and the other keys, such as KEY199, stay intact.
    writeSetting(u("PARAM"), u("KNSK"), u("3"));
    EXPECT_EQ(readSetting(u("PARAM"), u("KNSK")), u("3"));
    EXPECT_EQ(readSetting(u("PARAM"), u("KEY199")), QString(40, u'v'));
}

} // namespace

// Runs as the child writer when called with exactly four arguments and the writer option first, so
// no tests run in the child.
int main(int argc, char** argv) {
    // Writer mode returns before QCoreApplication and gtest are set up, so a child never runs the
    // test suite.
    if (argc == 5 && std::strcmp(argv[1], writerOption) == 0)
        return writeKeysAsAnotherProcess(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                                         std::atoi(argv[4]));
    // QCoreApplication must exist before the tests, since the multi-process test uses
    // applicationFilePath to start copies of this executable.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
