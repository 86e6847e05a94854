/*
 * Opens the report database read only through SQLite and reads its table REP into a ReportDataset
 * for the list forms.
 */
#include "print/ReportDatabase.h"

#include "core/Errors.h"
#include "db/DbError.h"
#include "db/SqlConnection.h"
#include "report/Report.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace tesmarin {

std::unique_ptr<SqlConnection> openReportDatabase(const QString& file) {
    // A blank path, or one that is not an existing regular file, returns nullptr before SQLite is
    // asked, so no new file is ever made.
    if (file.trimmed().isEmpty() || !QFileInfo(file).isFile())
        return nullptr;
    auto connection =
        std::make_unique<SqlConnection>(QStringLiteral("QSQLITE"), QStringLiteral("帳票データベース"));
    // A busy timeout of 5000 ms waits up to five seconds on a lock held elsewhere before the open
    // fails.
    if (!connection->open(file, QString(), QString(),
                          QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000")))
        return nullptr;
    return connection;
}

bool readReportTable(SqlConnection& connection, ReportDataset& rows, QString* error) {
    try {
        QSqlQuery query = connection.select(QStringLiteral("select * from REP"));
        rows = ReportDataset::fromQuery(query);
        return true;
    } catch (const TesmarinError& failure) {
        // error may be null; the failure is then reported only by the false result.
        if (error != nullptr)
            *error = failure.message();
        return false;
    }
}

} // namespace tesmarin
