/*
 * Opens the receipt system's PostgreSQL database through Qt's QPSQL driver and turns its failures
 * into log entries and Japanese messages. open splits the server setting into host and port and
 * builds libpq options. On failure it passes the driver's QSqlError to logError, which writes five
 * lines including orcaErrorKindLine's classification. The same error goes to orcaConnectionCause,
 * whose text is appended to the returned failure. Both classifiers test the SQLSTATE first and
 * then the driver's English text, because connection failures often carry no code.
 */
#include "db/OrcaConnection.h"

#include "core/Errors.h"
#include "core/Settings.h"

namespace tesmarin {

namespace {
struct HostAndPort {
    QString host;
    int port = -1;
};

// The last ':' or '/' splits off the port: "server1:5433" gives host "server1" and port 5433. A
// separator at index 0, or a port outside 1..65535 or not a number (as in "host:abc"), leaves the
// whole text as host and port -1.
HostAndPort splitServer(const QString& server) {
    HostAndPort result{server, -1};
    // lastIndexOf returns -1 when a character is absent, so with neither character separator is -1
    // and no split happens.
    const qsizetype separator =
        std::max(server.lastIndexOf(QLatin1Char(':')), server.lastIndexOf(QLatin1Char('/')));
    if (separator > 0) {
        bool ok = false;
        const int port = server.mid(separator + 1).toInt(&ok);
        if (ok && port > 0 && port < 65536) {
            result.host = server.left(separator);
            result.port = port;
        }
    }
    return result;
}

// libpq takes connection options as key=value pairs; only a plain encoding
// name is passed on.
bool isPlainName(const QString& text) {
    if (text.isEmpty())
        return false;
    for (const QChar character : text) {
        // Only letters, digits, '_' and '-' pass, so text holding '=', ';' or spaces is never
        // added to the option string.
        if (!character.isLetterOrNumber() && character != QLatin1Char('_') && character != QLatin1Char('-'))
            return false;
    }
    return true;
}
} // namespace

OrcaConnection::OrcaConnection()
    : m_connection(QStringLiteral("QPSQL"), QStringLiteral("ORCAデータベース")) {}

void OrcaConnection::setDatabaseName(const QString& name) {
    // Whitespace is trimmed; a blank name becomes "orca".
    m_databaseName = name.trimmed().isEmpty() ? QStringLiteral("orca") : name.trimmed();
}

Result OrcaConnection::open(const QString& server, const QString& characterSet, const QString& logFilePath,
                            const QString& password, const QString& user) {
    // Any earlier connection is closed first, so open can run again after the settings change.
    m_connection.close();
    const HostAndPort address = splitServer(server);
    // connect_timeout limits the wait for a server that does not answer; options are joined with
    // ';'.
    QString options = QStringLiteral("connect_timeout=10");
    const QString encoding = characterSet.trimmed();
    if (isPlainName(encoding))
        options += QStringLiteral(";client_encoding=") + encoding;
    if (m_connection.open(m_databaseName, user.trimmed(), password.trimmed(), options, address.host,
                          address.port))
        return {};
    // The error is read from the database handle after the failed open, and the same error feeds
    // both the log and the message.
    const QSqlError error = m_connection.database().lastError();
    logError(error, logFilePath);
    return Result::failure(QStringLiteral("ORCAに接続できません") +
                           orcaConnectionCause(error, server.trimmed(), m_databaseName, encoding));
}

QString orcaConnectionCause(const QSqlError& error, const QString& server, const QString& database,
                            const QString& encoding) {
    // The client library gives most connection failures without a code;
    // their English text tells which. Nothing of the text is shown: the
    // causes are said in our words, the password never.
    const QString state = error.nativeErrorCode().trimmed().toUpper();
    const QString text = error.databaseText() + QLatin1Char(' ') + error.driverText();
    const auto says = [&text](const char* words) {
        return text.contains(QLatin1String(words), Qt::CaseInsensitive);
    };
    // The first matching test wins. A login refusal is checked before the broad "encoding" word,
    // and a text that mentions encoding is reported as an encoding cause before the
    // unreachable-server tests run.
    if (state == QLatin1String("28P01") || state == QLatin1String("28000") ||
        says("password authentication failed") || says("no password supplied") ||
        (says("role \"") && says("does not exist")))
        return QStringLiteral(
            "（ユーザー名またはパスワードが違います。設定 ORCA の User と Pass を確かめてください）");
    if (state == QLatin1String("3D000") || (says("database \"") && says("does not exist")))
        return QStringLiteral(
                   "（サーバーにデータベース「%1」がありません。設定 ORCA の Database を確かめてください）")
            .arg(database);
    if (state == QLatin1String("22023") || says("client_encoding") || says("encoding"))
        return QStringLiteral("（文字コード「%1」で接続できません）").arg(encoding);
    // The server is shown as the user typed it; an empty setting is shown as localhost.
    if (state.startsWith(QLatin1String("08")) || says("could not connect") || says("connection refused") ||
        says("could not translate host name") || says("timeout expired") || says("no route to host") ||
        says("Connection timed out") || says("server closed the connection"))
        return QStringLiteral("（サーバー「%1」に届きません。サーバーが動いているか、設定 ORCA の Server"
                              "（ホスト名:ポート）を確かめてください）")
            .arg(server.isEmpty() ? QStringLiteral("localhost") : server);
    // No test matched, so the user is pointed to the log that logError wrote.
    return QStringLiteral("（原因は Log/ORCA.log にあります）");
}

QString orcaErrorKindLine(const QSqlError& error) {
    const QString state = error.nativeErrorCode().trimmed().toUpper();
    auto is = [&state](const char* code) { return state == QLatin1String(code); };
    auto classOf = [&state](const char* prefix) { return state.startsWith(QLatin1String(prefix)); };
    // Checks run in order and the first match decides; every line here comes from the SQLSTATE
    // alone.
    if (is("P0002") || is("02000"))
        return QStringLiteral("指定された正確な数の行を要求するクエリで、行が返されませんでした。");
    if (is("P0003") || is("21000"))
        return QStringLiteral(
            "指定された正確な数の行を要求するクエリで、要求された数より多い行が返されました。");
    if (is("55P03") || is("40P01"))
        return QStringLiteral(
            "いくつかの行を更新またはロックしようとしましたが、それらの行の一部が別のセッションで既に"
            "ロックされているため失敗しました。");
    if (is("23505"))
        return QStringLiteral("データベースを変更しようとしましたが、一意制約違反で失敗しました。");
    if (is("23503"))
        return QStringLiteral("データベースを変更しようとしましたが、主キー制約違反で失敗しました。");
    if (is("42P01") || is("42704") || is("42883") || is("3D000"))
        return QStringLiteral("指定されたオブジェクトが存在しないため、DROP コマンドが失敗しました。");
    // A refused login comes back from the client library as a connection
    // error without an error code; its message tells what happened.
    const QString text = error.databaseText() + QLatin1Char(' ') + error.driverText();
    // Unlike orcaConnectionCause, these text tests are case-sensitive.
    const bool loginRefused =
        text.contains(QLatin1String("password authentication failed")) ||
        text.contains(QLatin1String("no password supplied")) ||
        (text.contains(QLatin1String("role \"")) && text.contains(QLatin1String("does not exist")));
    if (is("28P01") || is("28000") || loginRefused)
        return QStringLiteral(
            "データベースへのログイン用に指定されたパスワードやユーザー名が正しくありません。");
    if (is("57014"))
        return QStringLiteral(
            "現在実行中のデータベース要求が呼び出し側のアプリケーションによって中止されました。");
    // A connection error without any SQLSTATE also lands here, as does any code of class 08.
    if (classOf("08") || is("57P01") || is("57P02") || is("57P03") ||
        (state.isEmpty() && error.type() == QSqlError::ConnectionError))
        return QStringLiteral(
            "データベースまたはデータベース サーバーにアクセスできないか、既存のデータベース セッションが"
            "何らかの理由で終了しました。");
    if (classOf("00") || classOf("01"))
        return QStringLiteral(
            "エラーでも警告でもない情報メッセージがデータベース サーバーから出力されました。");
    if (is("42P02") || classOf("07"))
        return QStringLiteral("SQL コマンドに無効なパラメータ指定子が含まれています。");
    // Fallback for every state no earlier test matched, including an empty state that is not a
    // connection error.
    return QStringLiteral("ErrorKind：Other");
}

void OrcaConnection::logError(const QSqlError& error, const QString& logFilePath, const QString& statement) {
    // The database's text is preferred, with the driver's text when it is empty; simplified() then
    // turns it into a single line.
    QString message = error.databaseText().trimmed();
    if (message.isEmpty())
        message = error.driverText().trimmed();
    // One error from the driver is one detail entry.
    const QStringList lines = {
        QStringLiteral("Message:") + message.simplified(),
        QStringLiteral("ErrorCount:1"),
        QStringLiteral("ErrorCode:") + error.nativeErrorCode(),
        orcaErrorKindLine(error),
        QStringLiteral("SQL：") + statement,
    };
    for (const QString& line : lines) {
        try {
            appendLogLine(logFilePath, line);
        } catch (const FileError&) {
            // The first FileError stops the loop, leaving the remaining lines unwritten, and the
            // exception is not passed on.
            break; // the caller still tells the user
        }
    }
}

void OrcaConnection::close() {
    m_connection.close();
}

} // namespace tesmarin
