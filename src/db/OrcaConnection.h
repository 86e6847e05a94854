#pragma once

#include "core/Result.h"
#include "db/SqlConnection.h"

#include <QSqlError>
#include <QString>

namespace tesmarin {

// The receipt system's PostgreSQL database ("orca" unless told otherwise),
// read only.
// The cause of a failed connection to the receipt system's database, in
// Japanese and in parentheses: the login refused, the server not reached,
// no such database, the encoding refused; the setting to look at is named,
// the password never shown.
QString orcaConnectionCause(const QSqlError& error, const QString& server, const QString& database,
                            const QString& encoding);

class OrcaConnection {
public:
    OrcaConnection();

    // The database open opens on the server (ORCA/Database); an empty name
    // keeps "orca".
    void setDatabaseName(const QString& name);

    // Opens the connection. server is "host", "host:port" or "host/port".
    // On a database error writes the error to the log (logError) and returns
    // a failure carrying "ORCAに接続できません" and its cause
    // (orcaConnectionCause) for the screen to show. The password is never
    // written anywhere.
    Result open(const QString& server, const QString& characterSet, const QString& logFilePath,
                const QString& password, const QString& user);

    // Writes the error to the log file (the screen tells the user).
    void logError(const QSqlError& error, const QString& logFilePath, const QString& statement = QString());

    void close();

    SqlConnection& connection() { return m_connection; }

private:
    SqlConnection m_connection;
    QString m_databaseName = QStringLiteral("orca");
};

// The log line that names the kind of a receipt-system error, from the
// error's SQLSTATE and type.
QString orcaErrorKindLine(const QSqlError& error);

} // namespace tesmarin
