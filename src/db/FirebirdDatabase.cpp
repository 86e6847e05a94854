#include "db/FirebirdDatabase.h"

#include "core/AppSettings.h"
#include "core/ProcessSafety.h"
#include "core/Settings.h"
#include "db/EmbeddedEngine.h"
#include "db/FirebirdStatus.h"

#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace tesmarin {

QString firebirdStatusText(const ISC_STATUS* status, QLatin1StringView separator) {
    QString message;
    char buffer[1024];
    const ISC_STATUS* cursor = status;
    while (fb_interpret(buffer, sizeof buffer, &cursor) > 0) {
        if (!message.isEmpty())
            message += separator;
        message += QString::fromLocal8Bit(buffer);
    }
    return message.isEmpty() ? QStringLiteral("unknown Firebird error") : message;
}

bool firebirdStatusHas(const ISC_STATUS* status, ISC_STATUS code) {
    // Clusters of the vector: isc_arg_gds CODE, then the code's arguments
    // (isc_arg_string TEXT, isc_arg_number N, ...), up to isc_arg_end.
    for (const ISC_STATUS* item = status; *item != isc_arg_end;) {
        const ISC_STATUS kind = item[0];
        if (kind == isc_arg_gds && item[1] == code)
            return true;
        // isc_arg_cstring carries a length and a pointer; every other kind one value.
        item += kind == isc_arg_cstring ? 3 : 2;
    }
    return false;
}

QString FirebirdLocation::connectionString() const {
    if (embedded())
        return path;
    return server.trimmed() + QLatin1Char(':') + path;
}

FirebirdCredentials firebirdCredentialsFromSettings() {
    FirebirdCredentials credentials;
    credentials.user = settings::readText(settings::data::firebirdUser);
    credentials.password = settings::readText(settings::data::firebirdPassword);
    credentials.role = settings::readText(settings::data::firebirdRole);
    return credentials;
}

QString quoteFirebirdLiteral(const QString& text) {
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString createFirebirdDatabase(const FirebirdLocation& location) {
    if (location.path.trimmed().isEmpty())
        return QStringLiteral("データベースのファイル名が空です");
    if (location.embedded() && QFileInfo::exists(location.path))
        return QStringLiteral("ファイルが既にあります: ") + location.path;

    // CREATE DATABASE cannot take parameters; every text is quoted as a
    // literal so a path or password cannot change the statement.
    const QString statement = QStringLiteral("CREATE DATABASE ") +
                              quoteFirebirdLiteral(location.connectionString()) + QStringLiteral(" USER ") +
                              quoteFirebirdLiteral(location.user) + QStringLiteral(" PASSWORD ") +
                              quoteFirebirdLiteral(location.password) +
                              QStringLiteral(" PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8");
    const QByteArray utf8 = statement.toUtf8();
    useSharedEmbeddedEngine();

    ISC_STATUS_ARRAY status{};
    isc_db_handle database = 0;
    isc_tr_handle transaction = 0;
    // Dialect 3; the statement text is UTF-8, which the engine reads as the
    // file name bytes on Linux.
    const EngineThreadSignalGuard engineThreads;
    if (isc_dsql_execute_immediate(status, &database, &transaction, 0, utf8.constData(), 3, nullptr))
        return firebirdStatusText(status);
    isc_detach_database(status, &database);
    // The engine gives a new file the mode 0660 whatever the process's
    // creation mask says; the file holds patient data, so the mask applies.
    if (location.embedded())
        ::chmod(QFile::encodeName(location.path).constData(), 0660 & ~mode_t(currentCreationMask()));
    return QString();
}

} // namespace tesmarin
