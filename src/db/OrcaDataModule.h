#pragma once

#include "db/SqlConnection.h"

#include <QSqlError>
#include <QString>

namespace tesmarin {

// The receipt system's PostgreSQL database "orca", read only.
class TDMDB {
public:
    TDMDB();

    // Opens the connection. server is "host", "host:port" or "host/port".
    // On a database error writes the error to the log (ShowError), tells the
    // user "ORCAに接続できません" and returns false. The password is never
    // written anywhere.
    bool OpenDB(const QString& server, const QString& characterSet, const QString& logFilePath,
                const QString& password, const QString& user);

    // Writes the error to the log file and shows the message screen.
    void ShowError(const QSqlError& error, const QString& logFilePath, const QString& statement = QString());

    void CloseDB();

    SqlConnection& connection() { return m_connection; }

private:
    SqlConnection m_connection;
};

// The log line that names the kind of a receipt-system error, from the
// error's SQLSTATE and type.
QString orcaErrorKindLine(const QSqlError& error);

} // namespace tesmarin
