// The month's receipt file built from the receipt system's database: the
// whole file of each payer kind, the settings written for outside callers,
// the log, a refused login, a file that cannot be written, the month choice,
// the generated lines, the screen and the administration command.

#include "OrcaTestSupport.h"
#include "PatientTestSupport.h"
#include "core/AppSettings.h"
#include "core/Clock.h"
#include "core/Errors.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "db/OrcaConnection.h"
#include "orca/OrcaReceiptExport.h"
#include "orca/screens/OrcaImportWindow.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QWidget>
#include <gtest/gtest.h>

using namespace tesmarin;
using namespace tesmarin::test;

namespace {

// Converts a UTF-8 literal so the Japanese text in these tests compares equal to what the exporter
// writes and cp932Lines decodes.
QString s(const char* text) {
    return QString::fromUtf8(text);
}

// A stored RE record as the file carries it: renumbered, widened to 38
// values, the kana name in position 36.
QString fileRe(const QString& record, int number, const QString& kana) {
    // Splitting on commas keeps empty values. For re1 this turns "RE,9,1112,..." into
    // "RE,1,1112,...", because value 1 is replaced by the running number the file gives each
    // receipt. Padding only lengthens the record; a record with more than 38 values keeps them
    // all. Index 36 then always exists for the kana name.
    QStringList fields = record.split(QLatin1Char(','));
    fields[1] = QString::number(number);
    while (fields.size() < 38)
        fields.append(QString());
    fields[36] = kana;
    return fields.join(QLatin1Char(','));
}

// A drug line: care category, "1", code, quantity, empty, times, six empty
// values, then the counts of days 1 to 31 (empty when 0), each value ended
// by a comma.
QString drugLine(const char* category, const char* code, const char* quantity, int times,
                 const QMap<int, int>& days) {
    // The first arg call fills %1 to %3 and the second fills %4 with the times. For drugLine("21",
    // "620001234", "2", 14, {{3, 1}, {17, 1}}) the head is "IY,21,1,620001234,2,,14,,,,,,," with
    // 13 commas. The 31 day values add 31 more, which gives the 44 commas checked in the
    // social-insurance test.
    QString line =
        QStringLiteral("IY,%1,1,%2,%3,,%4,,,,,,,").arg(s(category), s(code), s(quantity)).arg(times);
    // Days missing from the map stay empty rather than "0", so {{3, 1}, {17, 1}} writes "1" only
    // in the third and seventeenth day values.
    for (int day = 1; day <= 31; ++day)
        line += (days.contains(day) ? QString::number(days.value(day)) : QString()) + QLatin1Char(',');
    return line;
}

// These copy the RE texts that fillOrcaDatabase stores, without the CR. re2 has one more trailing
// comma than re1, exactly as stored, and re3 has one fewer.
const QString re1 = s("RE,9,1112,202406,山田　太郎,1,19550101,,,,,,,1001,,,,,,,,,,,,,,,,,,,,,,");
const QString re2 = s("RE,9,1112,202406,山田　太郎,1,19550101,,,,,,,1001,,,,,,,,,,,,,,,,,,,,,,,");
const QString re3 = s("RE,9,1112,202406,鈴木　花子,2,19601224,,,,,,,1002,,,,,,,,,,,,,,,,,,,,,");
const QString kana1 = s("ヤマダ　タロウ");
const QString kana2 = s("スズキ　ハナコ");

// The whole suite shares one database filled once and emptied at the end. Each test gets a new
// temporary program folder with a Log subfolder and settings that hold the correct password.
class OrcaExport : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fillOrcaDatabase(); }
    static void TearDownTestSuite() { emptyOrcaDatabase(); }

    OrcaExport() {
        // The log file lives under Log, so the run has somewhere to append to.
        QDir(folder.path()).mkpath(QStringLiteral("Log"));
        writeOrcaSettings(orcaPassword());
    }

    // Each call builds a new exporter from OrcaSettings::load(), so settings a test writes just
    // before the call take effect. The output goes to the temporary folder unless another folder
    // is given. The error flag is copied only when a pointer is passed.
    OrcaRunResult run(const QString& month, const QString& payer, bool* errorFlag = nullptr,
                      const QString& outputFolder = QString()) {
        OrcaReceiptExport exporter(dataModule, OrcaSettings::load(), logPath(),
                                   outputFolder.isEmpty() ? folder.path() : outputFolder);
        const OrcaRunResult result = exporter.exportMonthWithMessages(month, payer);
        if (errorFlag != nullptr)
            *errorFlag = exporter.errorFlag();
        return result;
    }

    // Tests read the log through cp932Lines and drop the first two space-separated fields of each
    // line with section(' ', 2).
    QString logPath() const { return folder.filePath(QStringLiteral("Log/ORCA.log")); }
    // The "<missing>" default tells an absent key apart from one written empty. The refused-login
    // test relies on this when it expects importEnd to be empty.
    QString orcaKey(const settings::SettingKey& key) const {
        return test::storedSetting(key, QStringLiteral("<missing>"));
    }
    // Every byte of every file in the program folder but the settings file
    // (where the clinic keeps the password).
    QByteArray filesOtherThanSettings() const {
        QByteArray bytes;
        QDirIterator files(folder.path(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = files.next();
            if (!file.endsWith(QStringLiteral("/user.ini")))
                bytes += readFileBytes(file);
        }
        return bytes;
    }

    // folder must be declared before programFolder, because members are built in declaration order
    // and programFolder reads folder.path().
    TempFolder folder;
    ScopedProgramFolder programFolder{folder.path()};
    // The tests read the messages shown during a run from here, through texts() and entries().
    RecordingMessenger messages;
    // One connection serves every exporter that run() builds in a test.
    OrcaConnection dataModule;
};

} // namespace

TEST_F(OrcaExport, SocialInsuranceFileOfTwoPatients) {
    // Payer "1" gives the social-insurance file, with the letter S. The count of 15 is what the
    // run reports for the month, not the 18 lines of the file.
    const OrcaRunResult result = run(QStringLiteral("202406"), QStringLiteral("1"));
    ASSERT_TRUE(result.connected);
    ASSERT_TRUE(result.fileWritten);
    EXPECT_EQ(result.file, folder.filePath(QStringLiteral("202406S.csv")));
    EXPECT_EQ(result.count, 15);

    const QStringList expected = {
        s("IR,1,13,1,1234567,,さくら内科クリニック,202407,00,"),
        fileRe(re1, 1, kana1),
        s("HO,06130012,1,2,1,700,,,,"),
        // Outcome dates completed: by code and start date (era form), and
        // by name for the uncoded disease.
        s("SY,2500015,5060401,2,,,01,,20240620"),
        s("SY,0000999,20240501,2,,高血圧性心疾患,,,20240615"),
        s("SY,8840107,20190510,1,,,,"),
        s("SI,13,1,113000010,,225,1,,"),
        fileRe(re2, 2, kana1),
        s("HO,06130012,1,1,1,300,,,,"),
        s("SY,4011001,20240610,,,,,"),
        // The drug lines of patient 1 once, after his last receipt.
        drugLine("21", "620001234", "2", 14, {{3, 1}, {17, 1}}),
        fileRe(re3, 3, kana2),
        s("HO,06130012,1,1,1,500,,,,"),
        s("SY,8844446,20200101,1,,,01,"),
        // Before the prescription-fee line; the national-insurance drug
        // (combination "060") is not added to the social-insurance file.
        drugLine("21", "610000111", "3", 28, {{1, 1}, {29, 2}}),
        s("SI,80,1,120002710,,68,1,,"),
        s("SI,13,1,113000010,,225,1,,"),
        s("GO,3,1500,99,"),
    };
    // The stored records end with CR; the file holds a CR only before its
    // LF. Institution 2 of the same database (a patient with the same id and
    // chart number, its own clinic row, drugs and outcomes) is left out.
    const QStringList lines = cp932Lines(result.file);
    EXPECT_EQ(lines, expected);
    const QByteArray bytes = readFileBytes(result.file);
    // Every CR belongs to a CRLF, so the CR that ends each stored record is not written a second
    // time.
    EXPECT_EQ(bytes.count('\r'), bytes.count("\r\n"));
    // One LF per expected line means the GO line also ends with CRLF, which cp932Lines chops.
    EXPECT_EQ(bytes.count('\n'), expected.size());
    EXPECT_TRUE(result.warnings.isEmpty());
    // 43 values after the identifier, each followed by a comma.
    EXPECT_EQ(lines[10], s("IY,21,1,620001234,2,,14,,,,,,,,,1,,,,,,,,,,,,,,1,,,,,,,,,,,,,,,"));
    EXPECT_EQ(lines[10].count(QLatin1Char(',')), 44);
    // IR, IY and GO lines are built by the exporter rather than copied from storage, and each
    // value of those lines ends with a comma.
    for (const QString& line : lines) {
        if (line.startsWith(s("IR")) || line.startsWith(s("IY")) || line.startsWith(s("GO"))) {
            EXPECT_TRUE(line.endsWith(QLatin1Char(','))) << line.toStdString();
        }
    }

    // The results are also written as settings for outside callers. Status "1" and end "1" mark a
    // finished run, and the count repeats result.count.
    EXPECT_EQ(orcaKey(settings::orca::importFile), result.file);
    EXPECT_EQ(orcaKey(settings::orca::importCount), s("15"));
    EXPECT_EQ(orcaKey(settings::orca::importStatus), s("1"));
    EXPECT_EQ(orcaKey(settings::orca::importEnd), s("1"));
    // The month is written in the Reiwa era form, followed by the payer's name.
    EXPECT_EQ(orcaKey(settings::orca::importMonth), s("令和06年06月社保"));

    QStringList log;
    for (const QString& line : cp932Lines(logPath()))
        log.append(line.section(QLatin1Char(' '), 2));
    EXPECT_EQ(log, (QStringList{
                       s("ORCA IP:") + orcaServer() +
                           s(" ユーザーID:postgres パスワード：******** まるめ：1 医療機関識別番号：1"),
                       s("2024061情報を取得しています"),
                       s("tbl_receden 対象件数:15件"),
                       s("2024061転帰情報を取得しています"),
                       s("2024061転帰情報を書き込んでいます"),
                       s("2024061転帰情報を書き込んでいます"),
                       s("院外処方内容取得"),
                       s("tbl_sryact 対象件数：3件"),
                       s("カルテ番号sort"),
                   }));
    // The run also writes tnk.csv into the program folder. It holds the outcome row of patient 1's
    // diabetes with its start and outcome dates.
    const QStringList comparisons = cp932Lines(folder.filePath(QStringLiteral("tnk.csv")));
    EXPECT_TRUE(comparisons.contains(s("1,ヤマダ　タロウ,1,糖尿病,2500015,20240401,20240620")));
    // The log line above shows the password as asterisks. This checks that the password appears
    // nowhere else either.
    EXPECT_FALSE(filesOtherThanSettings().contains(orcaPassword().toUtf8()));
    EXPECT_TRUE(messages.entries().isEmpty());
}

TEST_F(OrcaExport, NationalInsuranceFileGetsTheNationalDrug) {
    // Payer "2" gives the national-insurance file, with the letter K. It holds only the rows
    // stored with payer 2. The drug 620009999 is added because its act uses combination 2, whose
    // insurer number is "060". GO is then 1 receipt with 400 points.
    const OrcaRunResult result = run(QStringLiteral("202406"), QStringLiteral("2"));
    ASSERT_TRUE(result.fileWritten);
    EXPECT_EQ(result.file, folder.filePath(QStringLiteral("202406K.csv")));
    const QString re4 = s("RE,9,1112,202406,鈴木　花子,2,19601224,,,,,,,1002,,,,,,,,,,,,,,,,,,,,,");
    EXPECT_EQ(cp932Lines(result.file), (QStringList{
                                           s("IR,2,13,1,1234567,,さくら内科クリニック,202407,00,"),
                                           fileRe(re4, 1, kana2),
                                           s("HO,138057,1,1,1,400,,,,"),
                                           s("SY,8840107,20210301,1,,,01,"),
                                           drugLine("21", "620009999", "1", 10, {{20, 1}}),
                                           s("GO,1,400,99,"),
                                       }));
    EXPECT_EQ(orcaKey(settings::orca::importMonth), s("令和06年06月国保"));
}

TEST_F(OrcaExport, SecondInstitutionIsExportedByItsNumberAlone) {
    // Only the institution number changes, and run() reads it again through OrcaSettings::load().
    // Count 5 is the five stored receipt rows of institution 2. GO is 2 receipts with 900 + 100 =
    // 1000 points.
    settings::writeInt(settings::orca::institution, 2);
    const OrcaRunResult result = run(QStringLiteral("202406"), QStringLiteral("1"));
    ASSERT_TRUE(result.fileWritten);
    EXPECT_EQ(result.count, 5);
    const QString re1 = s("RE,9,1112,202406,別　次郎,1,19500505,,,,,,,1001,,,,,,,,,,,,,,,,,,,,,,");
    const QString re2 = s("RE,9,1112,202406,他　三郎,1,19450303,,,,,,,2001,,,,,,,,,,,,,,,,,,,,,,");
    EXPECT_EQ(cp932Lines(result.file), (QStringList{
                                           s("IR,1,13,1,7777777,,第二病院,202407,00,"),
                                           fileRe(re1, 1, s("ベツ　ジロウ")),
                                           s("HO,06130012,1,1,1,900,,,,"),
                                           // The outcome of this institution's patient 1, not the other's.
                                           s("SY,2500015,5060401,2,,,01,,20240625"),
                                           drugLine("21", "629999999", "5", 3, {{9, 1}}),
                                           fileRe(re2, 2, s("ホカ　サブロウ")),
                                           s("HO,06130012,1,1,1,100,,,,"),
                                           drugLine("21", "628888888", "1", 2, {{9, 1}}),
                                           s("GO,2,1000,99,"),
                                       }));
}

TEST_F(OrcaExport, CharacterOutsideShiftJisBecomesTheSubstituteWithAWarning) {
    // 森　鷗外 (chart 1003) in May: 鷗 has no Shift_JIS code.
    const OrcaRunResult result = run(QStringLiteral("202405"), QStringLiteral("1"));
    ASSERT_TRUE(result.fileWritten);
    const QByteArray bytes = readFileBytes(result.file);
    EXPECT_FALSE(bytes.contains("\xFC\xFC"));
    const QStringList lines = cp932Lines(result.file);
    ASSERT_EQ(lines.size(), 5);
    // Value 4 of the RE line is the name and value 36 is the kana, the same positions fileRe uses.
    // Only the name holds the character without a code.
    EXPECT_EQ(lines[1].section(QLatin1Char(','), 4, 4), s("森　〓外"));
    EXPECT_EQ(lines[1].section(QLatin1Char(','), 36, 36), s("モリ　オウガイ"));
    ASSERT_EQ(result.warnings.size(), 1);
    const QString warning = result.warnings.first();
    // The warning names the chart number, the field ("氏名") and the character with its code point,
    // so the clinic can find the record.
    EXPECT_TRUE(warning.contains(s("カルテ番号 1003"))) << warning.toStdString();
    EXPECT_TRUE(warning.contains(s("氏名")));
    EXPECT_TRUE(warning.contains(s("「鷗 (U+9DD7)」")));
    // The same line in the log, where 鷗 itself shows as 〓 beside its code.
    QStringList log;
    for (const QString& line : cp932Lines(logPath()))
        log.append(line.section(QLatin1Char(' '), 2));
    // The log is also written in CP932, so the expected log line is the warning with 鷗 replaced by
    // 〓, while the code point text stays.
    QString logged = warning;
    logged.replace(s("鷗"), s("〓"));
    EXPECT_TRUE(log.contains(logged)) << log.join(QLatin1Char('\n')).toStdString();
}

TEST_F(OrcaExport, NoReceiptsWritesNoFile) {
    // Payer 6 has no stored receipts, so no R file is created. The settings still record the path
    // the file would have had, count "0" and a finished status. The last log line names the month
    // and the payer.
    const OrcaRunResult result = run(QStringLiteral("202406"), QStringLiteral("6"));
    EXPECT_TRUE(result.connected);
    EXPECT_FALSE(result.fileWritten);
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("202406R.csv"))));
    EXPECT_EQ(orcaKey(settings::orca::importFile), folder.filePath(QStringLiteral("202406R.csv")));
    EXPECT_EQ(orcaKey(settings::orca::importMonth), s("令和06年06月後期高齢者"));
    EXPECT_EQ(orcaKey(settings::orca::importCount), s("0"));
    EXPECT_EQ(orcaKey(settings::orca::importStatus), s("1"));
    EXPECT_EQ(orcaKey(settings::orca::importEnd), s("1"));
    EXPECT_EQ(cp932Lines(logPath()).last().section(QLatin1Char(' '), 2), s("診療年月：202406 提出先：6 1"));
}

// orca-export names why it could not reach the receipt system, against the
// real test server: each cause with the setting to look at, the password
// never shown; an institution number that is none is refused before any
// connection.
TEST_F(OrcaExport, TheCommandNamesWhyItCannotConnect) {
    const QString wrongPassword = QStringLiteral("wrong-pass-5Hq");
    struct Case {
        const char* what;
        QString password;
        QString server;
        QString database;
        QString hospNum;
        QString cause;
    } cases[] = {
        {"wrong password", wrongPassword, orcaServer(), orcaDatabase(), s("1"),
         s("ORCAに接続できません（ユーザー名またはパスワードが違います。設定 ORCA の User と Pass "
           "を確かめてください）")},
        {"wrong port", orcaPassword(), s("127.0.0.1:1"), orcaDatabase(), s("1"),
         s("ORCAに接続できません（サーバー「127.0.0.1:1」に届きません。")},
        {"missing database", orcaPassword(), orcaServer(), s("no_such_orca"), s("1"),
         s("ORCAに接続できません（サーバーにデータベース「no_such_orca」がありません。設定 ORCA の Database "
           "を確かめてください）")},
        {"HospNum abc", orcaPassword(), orcaServer(), orcaDatabase(), s("abc"),
         s("設定の医療機関識別番号（user.ini の [ORCA] HospNum）には 1 以上の整数を指定してください（設定: "
           "abc）")},
        {"HospNum -1", orcaPassword(), orcaServer(), orcaDatabase(), s("-1"),
         s("設定の医療機関識別番号（user.ini の [ORCA] HospNum）には 1 以上の整数を指定してください（設定: "
           "-1）")},
    };
    // Each case rewrites all the connection settings and then runs the real admin program against
    // the temporary folder. Exit code 1 marks a connection or settings failure. The error text
    // must name the cause but never the password. For the wrong port, only the start of the
    // message is fixed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeOrcaSettings(c.password);
        settings::writeText(settings::orca::server, c.server);
        settings::writeText(settings::orca::database, c.database);
        settings::writeText(settings::orca::institution, c.hospNum);
        QProcess command;
        command.start(QStringLiteral(TESMARIN_ADMIN_EXE),
                      {QStringLiteral("orca-export"), QStringLiteral("--month"), QStringLiteral("202406"),
                       QStringLiteral("--payer"), QStringLiteral("1"), QStringLiteral("--home"),
                       folder.path()});
        ASSERT_TRUE(command.waitForFinished(60000));
        const QString err = QString::fromUtf8(command.readAllStandardError());
        EXPECT_EQ(command.exitCode(), 1);
        EXPECT_TRUE(err.contains(c.cause)) << err.toStdString();
        EXPECT_FALSE(err.contains(c.password)) << err.toStdString();
        EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("202406S.csv"))));
    }
    // The institution number is set back to 1 after the loop, because the last case leaves "-1"
    // stored.
    settings::writeText(settings::orca::institution, s("1"));
}

TEST_F(OrcaExport, RefusedLoginLeavesStatusNineAndNoPassword) {
    const QString wrong = QStringLiteral("wrong-pass-7Qz");
    writeOrcaSettings(wrong);
    // Status is set to "1" beforehand, so the later "9" can only come from this run.
    settings::writeText(settings::orca::importStatus, QStringLiteral("1"));
    bool errorFlag = false;
    // A refused login is reported through the messenger and the error flag, with connected false,
    // rather than by throwing.
    const OrcaRunResult result = run(QStringLiteral("202406"), QStringLiteral("1"), &errorFlag);
    EXPECT_FALSE(result.connected);
    EXPECT_TRUE(errorFlag);
    EXPECT_EQ(messages.texts(), QStringList{s("ORCAに接続できません（ユーザー名またはパスワードが違います。"
                                              "設定 ORCA の User と Pass を確かめてください）")});
    EXPECT_EQ(orcaKey(settings::orca::importStatus), s("9"));
    EXPECT_EQ(orcaKey(settings::orca::importCount), s("0"));
    // importEnd is written as an empty value rather than left absent, which orcaKey's "<missing>"
    // default would show.
    EXPECT_EQ(orcaKey(settings::orca::importEnd), QString());
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("202406S.csv"))));

    const QStringList log = cp932Lines(logPath());
    // The refused login writes exactly five log lines: the message, an error count of 1, the error
    // code, the server's text and the SQL.
    ASSERT_EQ(log.size(), 5);
    EXPECT_TRUE(log[0].section(QLatin1Char(' '), 2).startsWith(s("Message:")));
    EXPECT_EQ(log[1].section(QLatin1Char(' '), 2), s("ErrorCount:1"));
    EXPECT_TRUE(log[2].section(QLatin1Char(' '), 2).startsWith(s("ErrorCode:")));
    EXPECT_EQ(log[3].section(QLatin1Char(' '), 2),
              s("データベースへのログイン用に指定されたパスワードやユーザー名が正しくありません。"));
    EXPECT_TRUE(log[4].section(QLatin1Char(' '), 2).startsWith(s("SQL：")));
    // Neither the wrong password used here nor the correct one from the environment may appear
    // outside user.ini.
    const QByteArray others = filesOtherThanSettings();
    EXPECT_FALSE(others.contains(wrong.toUtf8()));
    EXPECT_FALSE(others.contains(orcaPassword().toUtf8()));
}

TEST_F(OrcaExport, FileThatCannotBeWrittenLeavesNothingAndTheErrorFlag) {
    // The output folder is a file: the receipt file cannot be created.
    const QString notAFolder = folder.filePath(QStringLiteral("blocked"));
    // A plain file stands where the output folder should be, so creating the CSV inside it has to
    // fail.
    writeFileBytes(notAFolder, "x");
    OrcaReceiptExport exporter(dataModule, OrcaSettings::load(), logPath(), notAFolder);
    // Unlike a refused login, a write failure throws FileError out of exportMonthWithMessages,
    // with the error flag already set.
    EXPECT_THROW(exporter.exportMonthWithMessages(QStringLiteral("202406"), QStringLiteral("1")), FileError);
    EXPECT_TRUE(exporter.errorFlag());
    // Because the exception skipped the end of the run, the test calls finishStatus itself with
    // the flag. This writes count "0" and status "9".
    OrcaReceiptExport::finishStatus(exporter.errorFlag());
    EXPECT_EQ(orcaKey(settings::orca::importCount), s("0"));
    EXPECT_EQ(orcaKey(settings::orca::importStatus), s("9"));
    // No CSV may remain anywhere under the program folder, not even a partly written one.
    QDirIterator files(folder.path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        EXPECT_FALSE(files.next().endsWith(QStringLiteral(".csv")));
}

TEST(OrcaMonthChoice, TenthProposesThePreviousMonthEleventhTheCurrent) {
    // Up to the 10th the previous month is proposed, and from the 11th the current one. On 5
    // January 2024 the previous month is December 2023.
    EXPECT_EQ(OrcaMonth::proposed(QDate(2024, 7, 10)), s("202406"));
    EXPECT_EQ(OrcaMonth::proposed(QDate(2024, 7, 11)), s("202407"));
    EXPECT_EQ(OrcaMonth::proposed(QDate(2024, 1, 5)), s("202312"));
    EXPECT_EQ(OrcaMonth::radioCaption(s("202406")), s("06月対象"));
    EXPECT_EQ(OrcaMonth::eraYearOf(s("202406")), s("06"));
    // April 2019 is still Heisei 31, since the Reiwa era began in May 2019.
    EXPECT_EQ(OrcaMonth::eraYearOf(s("201904")), s("31"));

    // The choices run from the era year before the given date to the era year after it. Near the
    // era change, both Heisei years and the Reiwa years are offered, which makes four entries. In
    // 2026 there are only three: 07, 08 and 09.
    EXPECT_EQ(OrcaMonth::eraYearChoices(QDate(2019, 6, 1)),
              (QStringList{s("30"), s("31"), s("01"), s("02")}));
    EXPECT_EQ(OrcaMonth::eraYearChoices(QDate(2020, 6, 1)),
              (QStringList{s("31"), s("01"), s("02"), s("03")}));
    EXPECT_EQ(OrcaMonth::eraYearChoices(QDate(2026, 6, 1)), (QStringList{s("07"), s("08"), s("09")}));

    struct Case {
        const char* year;
        const char* month;
        const char* expected;
    };
    // "30" and "31" are read as Heisei years, "01" as Reiwa, and a year without its leading zero
    // such as "6" is accepted. Months 13 and 0, a non-numeric year and an empty year all give an
    // empty month.
    for (const Case& c : {Case{"06", "4", "202404"}, Case{"6", "12", "202412"}, Case{"31", "04", "201904"},
                          Case{"30", "12", "201812"}, Case{"01", "05", "201905"}, Case{"06", "13", ""},
                          Case{"06", "0", ""}, Case{"x", "04", ""}, Case{"", "04", ""}})
        EXPECT_EQ(OrcaMonth::fromEraYear(s(c.year), s(c.month)), s(c.expected)) << c.year << " " << c.month;

    // Only payers 1, 2 and 6 have a file letter. Any other payer gives an empty letter.
    EXPECT_EQ(orcaFileLetter(s("1")), s("S"));
    EXPECT_EQ(orcaFileLetter(s("2")), s("K"));
    EXPECT_EQ(orcaFileLetter(s("6")), s("R"));
    EXPECT_EQ(orcaFileLetter(s("3")), QString());
}

TEST(OrcaLines, GeneratedLinesCarryTheirValueCountsAndEndWithAComma) {
    // Each identifier has a fixed number of values: GO 3, IR 9 and IY 43. Missing values are
    // written empty, and every value ends with a comma. IR with two values becomes "IR,1,13,"
    // followed by seven empty values.
    ReceiptFileRecord go{QStringLiteral("GO"), {s("3"), s("1500"), s("99")}};
    EXPECT_EQ(OrcaReceiptExport::receiptFileLine(go), s("GO,3,1500,99,"));
    ReceiptFileRecord ir{QStringLiteral("IR"), {s("1"), s("13")}};
    EXPECT_EQ(OrcaReceiptExport::receiptFileLine(ir), s("IR,1,13,,,,,,,"));
    // The 31 blanked values are the day counts of drugLine. A 0 among the first twelve values
    // stays "0".
    ReceiptFileRecord iy{QStringLiteral("IY"), QStringList(43, s("0"))};
    // Values 13 to 43 that are 0 are written empty; the first twelve stay.
    EXPECT_EQ(OrcaReceiptExport::receiptFileLine(iy),
              s("IY,") + QStringLiteral("0,").repeated(12) + QStringLiteral(",").repeated(31));
}

TEST_F(OrcaExport, ScreenOffersTheMonthsAndWritesTheFile) {
    // On 10 July the screen checks the previous month, June, by default. Both radio captions are
    // built with radioCaption.
    FixedClock clock(QDateTime(QDate(2024, 7, 10), QTime(9, 0)));
    {
        OrcaImportWindow screen;
        auto& current = child<QRadioButton>(screen, "rbCurrentMonth");
        auto& previous = child<QRadioButton>(screen, "rbPreviousMonth");
        EXPECT_EQ(current.text(), s("07月対象"));
        EXPECT_EQ(previous.text(), s("06月対象"));
        EXPECT_TRUE(previous.isChecked());
        EXPECT_EQ(screen.chosenMonth(), s("202406"));
        // The employee-insurance button exports payer 1 for the chosen month and accepts the
        // dialog. The S file exists before the screen is destroyed.
        child<QPushButton>(screen, "btnEmployeeInsurance").click();
        EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("202406S.csv"))));
        EXPECT_EQ(screen.result(), int(QDialog::Accepted));
    }
    // The status and count written by the screen's run are checked after the window is gone.
    EXPECT_EQ(orcaKey(settings::orca::importStatus), s("1"));
    EXPECT_EQ(orcaKey(settings::orca::importCount), s("15"));

    // The era-year boxes replace the radio buttons.
    settings::writeText(settings::param::orcaMonthPanel, QStringLiteral("1"));
    {
        OrcaImportWindow screen;
        EXPECT_FALSE(child<QRadioButton>(screen, "rbCurrentMonth").isVisibleTo(&screen));
        EXPECT_TRUE(child<QLineEdit>(screen, "edtEraYear").isVisibleTo(&screen));
        auto& year = child<QLineEdit>(screen, "edtEraYear");
        auto& month = child<QLineEdit>(screen, "edtMonth");
        EXPECT_EQ(year.text(), s("06"));
        EXPECT_EQ(month.text(), s("06"));
        // A month typed as "5" is accepted without its leading zero, which gives 202405.
        month.setText(QStringLiteral("5"));
        EXPECT_EQ(screen.chosenMonth(), s("202405"));
        child<QPushButton>(screen, "btnCancel").click();
    }
    // Cancel leaves status "8", and the button named btnOther leaves status "2". Neither writes a
    // file.
    EXPECT_EQ(orcaKey(settings::orca::importStatus), s("8"));
    {
        OrcaImportWindow screen;
        child<QPushButton>(screen, "btnOther").click();
    }
    EXPECT_EQ(orcaKey(settings::orca::importStatus), s("2"));

    // The institution number: shown from the settings, kept when changed,
    // and the run reads that institution.
    settings::writeText(settings::param::orcaMonthPanel, QString());
    {
        OrcaImportWindow screen;
        auto& hospNum = child<QSpinBox>(screen, "spnHospNum");
        EXPECT_EQ(hospNum.value(), 1);
        // A changed spin box value is saved as the institution setting, and the same run exports
        // institution 2. Its IR line carries the second clinic's number and name.
        hospNum.setValue(2);
        child<QRadioButton>(screen, "rbPreviousMonth").setChecked(true);
        child<QPushButton>(screen, "btnEmployeeInsurance").click();
    }
    EXPECT_EQ(settings::readInt(settings::orca::institution), 2);
    EXPECT_EQ(cp932Lines(folder.filePath(QStringLiteral("202406S.csv"))).first(),
              s("IR,1,13,1,7777777,,第二病院,202407,00,"));
}

TEST_F(OrcaExport, AdminCommandPrintsPathAndCount) {
    QProcess admin;
    admin.start(QStringLiteral(TESMARIN_ADMIN_EXE),
                {QStringLiteral("orca-export"), QStringLiteral("--month"), QStringLiteral("202406"),
                 QStringLiteral("--payer"), QStringLiteral("1"), QStringLiteral("--home"), folder.path()});
    ASSERT_TRUE(admin.waitForFinished(60000));
    const QString output = QString::fromUtf8(admin.readAllStandardOutput());
    // The exit code must be 0 on success, and on failure the error output is shown.
    EXPECT_EQ(admin.exitCode(), 0) << QString::fromUtf8(admin.readAllStandardError()).toStdString();
    // The path is printed with native separators, so it is compared after
    // QDir::toNativeSeparators.
    EXPECT_TRUE(output.contains(QDir::toNativeSeparators(folder.filePath(QStringLiteral("202406S.csv")))))
        << output.toStdString();
    EXPECT_TRUE(output.contains(s("件数: 15"))) << output.toStdString();
    EXPECT_FALSE(output.contains(s("警告")));
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("202406S.csv"))));

    // A character written as "〓" is named in the outcome.
    QProcess substituted;
    // May holds the name with 鷗, so the command prints a "警告: " line naming chart 1003 and still
    // exits with 0.
    substituted.start(QStringLiteral(TESMARIN_ADMIN_EXE),
                      {QStringLiteral("orca-export"), QStringLiteral("--month"), QStringLiteral("202405"),
                       QStringLiteral("--payer"), QStringLiteral("1"), QStringLiteral("--home"),
                       folder.path()});
    ASSERT_TRUE(substituted.waitForFinished(60000));
    EXPECT_EQ(substituted.exitCode(), 0);
    const QString substitutedOutput = QString::fromUtf8(substituted.readAllStandardOutput());
    EXPECT_TRUE(substitutedOutput.contains(s("警告: ")) && substitutedOutput.contains(s("カルテ番号 1003")))
        << substitutedOutput.toStdString();

    QProcess badMonth;
    // "20246" is not a six-digit month, and this usage error exits with 2 rather than 1.
    badMonth.start(QStringLiteral(TESMARIN_ADMIN_EXE),
                   {QStringLiteral("orca-export"), QStringLiteral("--month"), QStringLiteral("20246"),
                    QStringLiteral("--payer"), QStringLiteral("1"), QStringLiteral("--home"), folder.path()});
    ASSERT_TRUE(badMonth.waitForFinished(60000));
    EXPECT_EQ(badMonth.exitCode(), 2);

    // A wrong password with payer 2 exits with 1, shows the login cause on the error output and
    // leaves status "9".
    writeOrcaSettings(QStringLiteral("refused-pw-3k"));
    QProcess refused;
    refused.start(QStringLiteral(TESMARIN_ADMIN_EXE),
                  {QStringLiteral("orca-export"), QStringLiteral("--month"), QStringLiteral("202406"),
                   QStringLiteral("--payer"), QStringLiteral("2"), QStringLiteral("--home"), folder.path()});
    ASSERT_TRUE(refused.waitForFinished(60000));
    EXPECT_EQ(refused.exitCode(), 1);
    EXPECT_TRUE(
        QString::fromUtf8(refused.readAllStandardError()).contains(s("ORCAに接続できません（ユーザー名")));
    EXPECT_EQ(orcaKey(settings::orca::importStatus), s("9"));
}
