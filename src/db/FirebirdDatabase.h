#pragma once

#include <QString>

namespace tesmarin {

// Where a Firebird database is and how to log in. An empty server means the
// embedded engine opens the file directly; otherwise the database name is
// "server:path" ("localhost:/srv/tesmarin/TESMARIN.FDB", a port as
// "host/3051:path").
struct FirebirdLocation {
    QString server;
    QString path;
    QString user;
    QString password;
    QString role;

    bool embedded() const { return server.trimmed().isEmpty(); }
    QString connectionString() const;
};

// Login of the program's Firebird connections: settings Data/DBUser,
// Data/DBPassword and Data/DBRole, with the installation's defaults.
struct FirebirdCredentials {
    QString user;
    QString password;
    QString role;
};
FirebirdCredentials firebirdCredentialsFromSettings();

// Creates an empty database file with UTF8 as its default character set.
// Returns an empty text on success, otherwise the engine's reason. Never
// touches an existing file: an existing path is refused before the engine
// is asked.
QString createFirebirdDatabase(const FirebirdLocation& location);

// Quotes a text as a Firebird string literal ('it''s').
QString quoteFirebirdLiteral(const QString& text);

} // namespace tesmarin
