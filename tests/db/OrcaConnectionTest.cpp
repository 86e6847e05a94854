// The receipt system's PostgreSQL connection against a private server.

#include "db/OrcaConnection.h"

#include "DbTestSupport.h"

#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace tesmarin;
using namespace tesmarin::test;

namespace {
// These three helpers read the test server, password and database from the environment. An empty
// server means the PostgreSQL tests have nothing to connect to.
QString server() {
    return qEnvironmentVariable("TESMARIN_TEST_PG_SERVER");
}
QString password() {
    return qEnvironmentVariable("TESMARIN_TEST_PG_PASSWORD");
}
// This suite's own database on the test server.
QString database() {
    return qEnvironmentVariable("TESMARIN_TEST_PG_DATABASE");
}
} // namespace

// open() takes the server, encoding, log file, password and user in that order. The password and
// user are padded with spaces here, and the login still succeeds, so open() trims both before use.
TEST(OrcaConnection, OpensWithTheRightLogin) {
    ASSERT_FALSE(server().isEmpty()) << "the PostgreSQL test server is not configured";
    TempFolder folder;
    RecordingMessenger messages;
    OrcaConnection orca;
    orca.setDatabaseName(database());
    ASSERT_TRUE(orca.open(server(), QStringLiteral("UTF8"), folder.filePath(QStringLiteral("ORCA.log")),
                          QStringLiteral(" ") + password() + QStringLiteral(" "),
                          QStringLiteral(" postgres ")));
    // The suite's own database is expected to hold an empty tbl_ptinf, which gives a known count
    // of 0.
    QSqlQuery query = orca.connection().select(QStringLiteral("SELECT count(*) FROM tbl_ptinf"));
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toInt(), 0);
    // The messenger records anything the database layer shows the user; a good login shows
    // nothing.
    EXPECT_TRUE(messages.entries().isEmpty());
    orca.close();
    // After close() the underlying connection reports itself as not open.
    EXPECT_FALSE(orca.connection().isOpen());
}

// A refused login comes back as a failed Result whose error points at the User and Pass settings.
// The details go only to the log file.
TEST(OrcaConnection, ARefusedLoginIsLoggedAndToldWithoutThePassword) {
    ASSERT_FALSE(server().isEmpty());
    TempFolder folder;
    const QString log = folder.filePath(QStringLiteral("ORCA.log"));
    RecordingMessenger messages;
    OrcaConnection orca;
    orca.setDatabaseName(database());
    const Result opened = orca.open(server(), QStringLiteral("UTF8"), log,
                                    QStringLiteral("not-the-password-x9"), QStringLiteral("postgres"));
    EXPECT_FALSE(opened);
    EXPECT_EQ(opened.error(), QStringLiteral("ORCAに接続できません（ユーザー名またはパスワードが違います。"
                                             "設定 ORCA の User と Pass を確かめてください）"));
    // The database layer shows nothing; the screen tells the user.
    EXPECT_TRUE(messages.entries().isEmpty());

    // The log is read as CP932 with CRLF line ends and must hold exactly five lines. section(' ',
    // 2) drops each line's first two space-separated fields, so the checks see only the message
    // text.
    const QStringList lines = readCp932File(log).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5);
    auto text = [&lines](int i) { return lines.at(i).section(QLatin1Char(' '), 2); };
    EXPECT_TRUE(text(0).startsWith(QStringLiteral("Message:")));
    EXPECT_EQ(text(1), QStringLiteral("ErrorCount:1"));
    EXPECT_TRUE(text(2).startsWith(QStringLiteral("ErrorCode:")));
    EXPECT_EQ(
        text(3),
        QStringLiteral("データベースへのログイン用に指定されたパスワードやユーザー名が正しくありません。"));
    EXPECT_TRUE(text(4).startsWith(QStringLiteral("SQL：")));
    // The raw bytes are searched, so the wrong password must not appear anywhere in the file.
    EXPECT_FALSE(readFileBytes(log).contains("not-the-password-x9"));
}

// This test needs no configured server, since it connects to loopback port 1 and expects no answer
// there.
TEST(OrcaConnection, AServerThatDoesNotAnswerIsAConnectionError) {
    TempFolder folder;
    const QString log = folder.filePath(QStringLiteral("ORCA.log"));
    RecordingMessenger messages;
    OrcaConnection orca;
    orca.setDatabaseName(database());
    // Port 1 on loopback: nothing listens there.
    const Result opened = orca.open(QStringLiteral("127.0.0.1:1"), QStringLiteral("UTF8"), log,
                                    QStringLiteral("x"), QStringLiteral("orca"));
    EXPECT_FALSE(opened);
    // The error quotes the server exactly as it was given, host and port together.
    EXPECT_EQ(opened.error(),
              QStringLiteral("ORCAに接続できません（サーバー「127.0.0.1:1」に届きません。"
                             "サーバーが動いているか、設定 ORCA の Server（ホスト名:ポート）を"
                             "確かめてください）"));
    EXPECT_TRUE(messages.entries().isEmpty());
    EXPECT_TRUE(readCp932File(log).contains(
        QStringLiteral("データベースまたはデータベース サーバーにアクセスできないか")));
}

// A missing database and an unknown encoding get different errors, each quoting the configured
// value.
TEST(OrcaConnection, AMissingDatabaseAndAnUnknownEncodingAreNamed) {
    ASSERT_FALSE(server().isEmpty());
    TempFolder folder;
    const QString log = folder.filePath(QStringLiteral("ORCA.log"));
    OrcaConnection missing;
    missing.setDatabaseName(QStringLiteral("no_such_orca"));
    const Result noDatabase =
        missing.open(server(), QStringLiteral("UTF8"), log, password(), QStringLiteral("postgres"));
    EXPECT_EQ(noDatabase.error(),
              QStringLiteral("ORCAに接続できません（サーバーにデータベース「no_such_orca」が"
                             "ありません。設定 ORCA の Database を確かめてください）"));
    OrcaConnection encoding;
    encoding.setDatabaseName(database());
    const Result noEncoding =
        encoding.open(server(), QStringLiteral("NOSUCH_CODE"), log, password(), QStringLiteral("postgres"));
    EXPECT_EQ(noEncoding.error(),
              QStringLiteral("ORCAに接続できません（文字コード「NOSUCH_CODE」で接続できません）"));
}

// orcaErrorKindLine maps a PostgreSQL SQLSTATE to a descriptive line. A QSqlError built by hand is
// enough, so no server is needed, and each case checks only the start of the line. An unlisted
// code such as XX000 yields the Other kind.
TEST(OrcaConnection, ErrorKindsFollowTheServersErrorCodes) {
    struct Case {
        const char* state;
        QString expectedStart;
    };
    const QList<Case> cases = {
        {"23505", QStringLiteral("データベースを変更しようとしましたが、一意制約違反")},
        {"23503", QStringLiteral("データベースを変更しようとしましたが、主キー制約違反")},
        {"42P01", QStringLiteral("指定されたオブジェクトが存在しないため")},
        {"55P03", QStringLiteral("いくつかの行を更新またはロックしようとしましたが")},
        {"57014", QStringLiteral("現在実行中のデータベース要求が")},
        {"08006", QStringLiteral("データベースまたはデータベース サーバーにアクセスできない")},
        {"42P02", QStringLiteral("SQL コマンドに無効なパラメータ指定子")},
        {"XX000", QStringLiteral("ErrorKind：Other")},
    };
    for (const Case& c : cases) {
        // The fourth constructor argument is the native error code, which carries the SQLSTATE
        // being tested.
        const QSqlError error(QStringLiteral("driver"), QStringLiteral("database"), QSqlError::StatementError,
                              QLatin1String(c.state));
        EXPECT_TRUE(orcaErrorKindLine(error).startsWith(c.expectedStart)) << c.state;
    }
}
