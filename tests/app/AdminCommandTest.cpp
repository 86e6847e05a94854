// The administration command tesmarin-admin, run as the built program.

#include "ProgramProcesses.h"
#include "core/AppSettings.h"
#include "core/Settings.h"
#include "db/Connections.h"
#include "db/FirebirdDatabase.h"
#include "db/Installation.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace tesmarin {
namespace {

using test::runAdmin;
using test::TempFolder;

// These arguments make the temporary folder the program folder for one run of tesmarin-admin.
QStringList home(const TempFolder& folder) {
    return {QStringLiteral("--home"), folder.path()};
}

QString iniValue(const TempFolder& folder, const settings::SettingKey& key) {
    // Reads a setting back from the user.ini in the folder through the test helper, so the test
    // sees the file as the command stored it.
    return test::storedSetting(folder.filePath(QStringLiteral("user.ini")), key);
}

// Number of rows a query counts in a database of the program folder.
int countRows(SqlConnection& connection, const QString& sql) {
    QSqlQuery query = connection.select(sql);
    // Returns -1 when the query yields no row. No test expects -1, so a failed select shows up as
    // a mismatch instead of passing as 0.
    return query.next() ? query.value(0).toInt() : -1;
}

// init on an empty folder must create both databases and user.ini as non-empty files and a Log
// folder. The settings must point at the two databases by their full paths in that folder.
TEST(AdminCommand, InitPreparesANewProgramFolder) {
    TempFolder folder;
    // The test stops here if the process did not finish, because its exit code and output would
    // then mean nothing.
    const test::ProgramRun run = runAdmin(QStringList{QStringLiteral("init")} + home(folder));
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("プログラムフォルダの準備ができました")))
        << run.out.toStdString();

    for (const char* name : {"TESMARIN.FDB", "TMST.FDB", "user.ini"}) {
        // The trace names the file in any failure inside the loop.
        SCOPED_TRACE(name);
        EXPECT_TRUE(QFileInfo(folder.filePath(QLatin1String(name))).isFile());
        EXPECT_GT(QFileInfo(folder.filePath(QLatin1String(name))).size(), 0);
    }
    EXPECT_TRUE(QFileInfo(folder.filePath(QStringLiteral("Log"))).isDir());
    EXPECT_EQ(iniValue(folder, settings::data::clinicDatabase),
              folder.filePath(QStringLiteral("TESMARIN.FDB")));
    EXPECT_EQ(iniValue(folder, settings::data::masterDatabase), folder.filePath(QStringLiteral("TMST.FDB")));
    // The list prints need no report database: neither the file of older
    // versions nor its setting is made.
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("TRD"))));
    EXPECT_FALSE(test::readFileBytes(folder.filePath(QStringLiteral("user.ini"))).contains("DATAREP"));
    EXPECT_FALSE(run.out.contains(QStringLiteral("Data.Rep"))) << run.out.toStdString();
    EXPECT_FALSE(run.out.contains(QStringLiteral("DATAREP"))) << run.out.toStdString();

    // The databases are usable: the menu's set-up finds nothing to change.
    const test::ProgramRun upgrade = runAdmin(QStringList{QStringLiteral("upgrade")} + home(folder));
    EXPECT_EQ(upgrade.exitCode, 0) << upgrade.err.toStdString();
    // A current database prints "データベースは最新です" and no "追加: " line. Both are checked, so an addition
    // made quietly would also fail the test.
    EXPECT_TRUE(upgrade.out.contains(QStringLiteral("データベースは最新です"))) << upgrade.out.toStdString();
    EXPECT_FALSE(upgrade.out.contains(QStringLiteral("追加: "))) << upgrade.out.toStdString();
}

TEST(AdminCommand, SecondInitKeepsWhatExists) {
    TempFolder folder;
    ASSERT_EQ(runAdmin(QStringList{QStringLiteral("init")} + home(folder)).exitCode, 0);

    // Marks in every database and in the settings, and the report database
    // file and setting an older version left behind.
    const QString olderReportDatabase = folder.filePath(QStringLiteral("TRD/Data.Rep"));
    const QByteArray olderReportBytes("report database of an older version\n");
    {
        // The scope and dataModule end with this block, before the command runs in its own
        // process.
        test::ScopedProgramFolder scope(folder.path());
        settings::writeText(settings::data::formRevision, QStringLiteral("1"));
        settings::writeText(settings::param::lastDoctorName,
                            QStringLiteral("残す")); // a name init never writes
        settings::writeText(test::olderReportDatabaseSetting, olderReportDatabase);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(olderReportDatabase).absolutePath()));
        test::writeFileBytes(olderReportDatabase, olderReportBytes);
        Connections dataModule;
        dataModule.openClinic();
        dataModule.openMaster();
        // The patient 目印 and an unusual master version act as markers. If init rebuilt either
        // database, the counts at the end would fail.
        ASSERT_TRUE(dataModule.clinic().change(QStringLiteral(
            "INSERT INTO \"PATIENT\" (\"PATIENT_NO\", \"PATIENT_NM\") VALUES ('0000000042', '目印')")));
        ASSERT_TRUE(dataModule.master().change(
            QStringLiteral("UPDATE \"tbl_mstmng\" SET \"VERSION\" = '9.9.9(build:999)'")));
    }
    const QByteArray settingsBefore = test::readFileBytes(folder.filePath(QStringLiteral("user.ini")));
    // This assertion confirms the older report setting really reached the file. The byte
    // comparison later then also proves that init kept it.
    ASSERT_TRUE(settingsBefore.contains("DATAREP"));

    const test::ProgramRun again = runAdmin(QStringList{QStringLiteral("init")} + home(folder));
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    // Any "作成:" line would mean init created something in a folder that was already prepared.
    EXPECT_FALSE(again.out.contains(QStringLiteral("作成:"))) << again.out.toStdString();
    EXPECT_TRUE(
        again.out.contains(QStringLiteral("既存: ") + folder.filePath(QStringLiteral("TESMARIN.FDB"))));

    EXPECT_FALSE(again.out.contains(QStringLiteral("Data.Rep"))) << again.out.toStdString();

    EXPECT_EQ(test::readFileBytes(folder.filePath(QStringLiteral("user.ini"))), settingsBefore);
    EXPECT_EQ(test::readFileBytes(olderReportDatabase), olderReportBytes);
    // The databases are reopened after the command, so the counts read what the second init left.
    test::ScopedProgramFolder scope(folder.path());
    Connections dataModule;
    dataModule.openClinic();
    dataModule.openMaster();
    EXPECT_EQ(countRows(dataModule.clinic(),
                        QStringLiteral("SELECT COUNT(*) FROM \"PATIENT\" WHERE \"PATIENT_NM\" = '目印'")),
              1);
    EXPECT_EQ(countRows(dataModule.master(),
                        QStringLiteral(
                            "SELECT COUNT(*) FROM \"tbl_mstmng\" WHERE \"VERSION\" = '9.9.9(build:999)'")),
              1);
}

// upgrade on a clinic database built from an older schema must add what is missing on the first
// run and report the database as current on the second. Rows must survive both runs.
TEST(AdminCommand, UpgradeBringsAnOldClinicDatabaseUpToDateOnce) {
    TempFolder folder;
    ASSERT_EQ(runAdmin(QStringList{QStringLiteral("init")} + home(folder)).exitCode, 0);

    // Replace the new clinic database with one of an older installation.
    const QString clinic = folder.filePath(QStringLiteral("TESMARIN.FDB"));
    // The removed file is recreated empty with the credentials from the settings, then filled from
    // the fixture script.
    ASSERT_TRUE(QFile::remove(clinic));
    {
        test::ScopedProgramFolder scope(folder.path());
        const FirebirdCredentials credentials = firebirdCredentialsFromSettings();
        const FirebirdLocation location{QString(), clinic, credentials.user, credentials.password,
                                        credentials.role};
        // An empty text from createFirebirdDatabase is what this test expects on success.
        ASSERT_EQ(createFirebirdDatabase(location), QString());
        Connections dataModule;
        dataModule.openClinic();
        QFile schema(QStringLiteral(TESMARIN_FIXTURES_DIR "/db/old_clinic_schema.sql"));
        ASSERT_TRUE(schema.open(QIODevice::ReadOnly));
        // The fixture is run one line per statement. Blank lines and "--" comments are skipped and
        // a trailing semicolon is dropped, so every statement in the script must fit on one line.
        for (const QString& line : QString::fromUtf8(schema.readAll()).split(u'\n')) {
            QString statement = line.trimmed();
            if (statement.isEmpty() || statement.startsWith(QLatin1String("--")))
                continue;
            if (statement.endsWith(u';'))
                statement.chop(1);
            // The connection's last error is attached to the failure, so a bad fixture line shows
            // why it failed.
            ASSERT_TRUE(dataModule.clinic().change(statement))
                << dataModule.clinic().lastError().toStdString();
        }
    }

    const test::ProgramRun first = runAdmin(QStringList{QStringLiteral("upgrade")} + home(folder));
    EXPECT_EQ(first.exitCode, 0) << first.err.toStdString() << first.out.toStdString();
    EXPECT_TRUE(first.out.contains(QStringLiteral("追加: "))) << first.out.toStdString();
    // The first run must list additions, no "失敗: " failures, and must not claim the database was
    // already current.
    EXPECT_FALSE(first.out.contains(QStringLiteral("失敗: "))) << first.out.toStdString();
    EXPECT_FALSE(first.out.contains(QStringLiteral("データベースは最新です")));

    // A second run finding nothing to add shows that the upgrade can be repeated safely.
    const test::ProgramRun second = runAdmin(QStringList{QStringLiteral("upgrade")} + home(folder));
    EXPECT_EQ(second.exitCode, 0) << second.err.toStdString();
    EXPECT_TRUE(second.out.contains(QStringLiteral("データベースは最新です"))) << second.out.toStdString();
    EXPECT_FALSE(second.out.contains(QStringLiteral("追加: "))) << second.out.toStdString();

    // The rows of the old installation are still there.
    test::ScopedProgramFolder scope(folder.path());
    Connections dataModule;
    dataModule.openClinic();
    // 山田太郎 is the row looked for from the older installation.
    EXPECT_EQ(countRows(dataModule.clinic(),
                        QStringLiteral("SELECT COUNT(*) FROM \"PATIENT\" WHERE \"PATIENT_NM\" = '山田太郎'")),
              1);
}

// A database setting pointing at a file that is not a database, or at no file at all, must make
// upgrade exit normally with a non-zero code. The error output must name the file, and an existing
// file must be left byte for byte as it was.
TEST(AdminCommand, UnreadableDatabaseFailsAndNamesTheFile) {
    struct Case {
        const char* name;
        settings::TextSetting key;
        bool fileExists;
    };
    const Case cases[] = {
        {"clinic database is another file", settings::data::clinicDatabase, true},
        {"master database is another file", settings::data::masterDatabase, true},
        {"clinic database is missing", settings::data::clinicDatabase, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        ASSERT_EQ(runAdmin(QStringList{QStringLiteral("init")} + home(folder)).exitCode, 0);
        const QString other = folder.filePath(QStringLiteral("notes.txt"));
        // Without fileExists, notes.txt is never written, so the setting names a missing file.
        if (c.fileExists)
            test::writeFileBytes(other, QByteArray("clinic notes, not a database\n").repeated(100));
        // The bad path is written straight into user.ini, so the command in its own process is the
        // one that reads it.
        test::storeSetting(folder.filePath(QStringLiteral("user.ini")), c.key, other);

        const test::ProgramRun run = runAdmin(QStringList{QStringLiteral("upgrade")} + home(folder));
        ASSERT_TRUE(run.finished);
        // A normal exit separates a refused database from a crash. Only after a normal exit does
        // the non-zero code mean a refusal.
        EXPECT_EQ(run.exitStatus, QProcess::NormalExit);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_TRUE(run.err.contains(other)) << run.err.toStdString();
        EXPECT_FALSE(run.out.contains(QStringLiteral("データベースは最新です")));
        if (c.fileExists) {
            EXPECT_EQ(test::readFileBytes(other), QByteArray("clinic notes, not a database\n").repeated(100));
        }
    }
}

// Every command's wrong arguments: exit 2, the error in Japanese naming the
// argument and what it accepts, the command's usage line in Japanese, and
// nothing made in the program folder.
TEST(AdminCommand, CommandLineMistakesAreRefused) {
    struct Case {
        QStringList arguments;
        int exitCode;
        QString errorText; // part of the error output; empty: none expected
    };
    // a turns a brace list of UTF-8 literals into a QStringList, so each case reads as the words
    // typed.
    const auto a = [](std::initializer_list<const char*> words) {
        QStringList list;
        for (const char* word : words)
            list.append(QString::fromUtf8(word));
        return list;
    };
    const Case cases[] = {
        {{}, 2, QString()},
        {a({"frobnicate"}), 2, QStringLiteral("知らないコマンドです: frobnicate")},
        {a({"init", "extra"}), 2, QStringLiteral("余分な引数があります: extra")},
        {a({"upgrade", "extra"}), 2, QStringLiteral("余分な引数があります: extra")},
        {a({"upgrade", "--all"}), 2, QStringLiteral("知らないオプションです: --all")},
        {a({"init", "--home"}), 2, QStringLiteral("--home の後にプログラムフォルダを指定してください")},
        {a({"load-master", "nosuch", "a.csv"}), 2, QStringLiteral("種類には diseases、modifiers")},
        {a({"load-master", "omit"}), 2, QStringLiteral("読み込むファイルを指定してください")},
        {a({"print-plan", "--kdate", "20240601"}), 2,
         QStringLiteral("--patient でカルテ番号を指定してください")},
        {a({"print-plan", "--patient", "1", "--kdate", "20240601", "--revision", "4"}), 2,
         QStringLiteral("--revision には 1、2、3 のいずれかを指定してください（指定: 4）")},
        {a({"print-sample", "--revision", "2"}), 2,
         QStringLiteral("--pdf で PDF の出力先ファイル名を指定してください")},
        {a({"print-sample", "--revision", "2", "--pdf", "a.pdf", "--count", "0"}), 2,
         QStringLiteral("--count には 1 から 9999 までの整数を指定してください（指定: 0）")},
        {a({"backup", "--kind", "3"}), 2,
         QStringLiteral("--kind には 1、2 のいずれかを指定してください（指定: 3）")},
        {a({"backup", "--kind"}), 2, QStringLiteral("--kind の後に1、2 のいずれかを指定してください")},
        {a({"import-patients"}), 2,
         QStringLiteral("取り込むレセ電データ（UKE）のファイルを指定してください")},
        {a({"import-patients", "a.UKE", "b.UKE"}), 2, QStringLiteral("余分な引数があります: b.UKE")},
        {a({"merge"}), 2, QStringLiteral("他端末の移行データのフォルダ")},
        {a({"merge", "dir", "--everything"}), 2, QStringLiteral("知らないオプションです: --everything")},
        {a({"import-receipts", "--fast", "a.UKE"}), 2, QStringLiteral("知らないオプションです: --fast")},
        {a({"simulate", "202406"}), 2, QStringLiteral("--csv ファイル と --pdf ファイル の一方または両方")},
        {a({"simulate", "202413", "--csv", "a.csv"}), 2,
         QStringLiteral("診療年月には年月を yyyymm の6桁で指定してください")},
        {a({"simulate", "202406", "--filter", "4", "--csv", "a.csv"}), 2,
         QStringLiteral("--filter には 0、1、2、3 のいずれかを指定してください（指定: 4）")},
        {a({"simulate", "202406", "--csv"}), 2,
         QStringLiteral("--csv の後にCSV の出力先ファイル名を指定してください")},
        {a({"simulate-year", "202404", "202406", "--min-months", "0", "--csv", "a.csv"}), 2,
         QStringLiteral("--min-months には 1 から 9999 までの整数を指定してください（指定: 0）")},
        {a({"simulate-year", "202404", "--csv", "a.csv"}), 2,
         QStringLiteral("終了年月（yyyymm）を指定してください")},
        {a({"simulate-year", "202404", "202406"}), 2,
         QStringLiteral("--csv ファイル と --pdf ファイル の一方または両方で出力先を指定してください")},
        {a({"orca-export", "--month", "202406"}), 2, QStringLiteral("--payer で提出先を指定してください")},
        {a({"orca-export", "--month", "202413", "--payer", "1"}), 2,
         QStringLiteral("--month には診療年月を yyyymm の6桁で指定してください（指定: 202413）")},
        {a({"orca-export", "--month", "202406", "--payer", "3"}), 2,
         QStringLiteral("--payer には 1、2、6 のいずれかを指定してください（指定: 3）")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        TempFolder folder;
        // Run inside an empty folder so that nothing is made by accident.
        QStringList arguments = c.arguments;
        // Only the case that gives --home itself keeps it as written. That case then tests the
        // missing-folder message instead of having a valid folder appended.
        if (!arguments.contains(QStringLiteral("--home")))
            arguments += home(folder);
        const test::ProgramRun run = runAdmin(arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        if (!c.errorText.isEmpty()) {
            EXPECT_TRUE(run.err.contains(c.errorText)) << run.err.toStdString();
        }
        // No English "usage" may appear, in any letter case.
        EXPECT_FALSE(run.err.contains(QStringLiteral("usage"), Qt::CaseInsensitive)) << run.err.toStdString();
        // The Japanese usage line naming the command is checked only for cases with more than one
        // argument, except load-master and the --home case.
        if (c.arguments.size() > 1 && c.arguments.first() != QLatin1String("load-master") &&
            !c.arguments.contains(QStringLiteral("--home"))) {
            EXPECT_TRUE(run.err.contains(QStringLiteral("使い方: tesmarin-admin ") + c.arguments.first()))
                << run.err.toStdString();
        }
        // An empty folder after each case shows the refusal happened before anything was written,
        // user.ini and Log included.
        EXPECT_TRUE(QDir(folder.path()).isEmpty()) << "a refused command changed the folder";
    }
    // --help runs without --home. It must exit 0 and name at least init and upgrade on standard
    // output.
    const test::ProgramRun help = runAdmin({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains(QStringLiteral("init"))) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains(QStringLiteral("upgrade"))) << help.out.toStdString();
}

} // namespace
} // namespace tesmarin
