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
    if (file.trimmed().isEmpty() || !QFileInfo(file).isFile())
        return nullptr;
    auto connection =
        std::make_unique<SqlConnection>(QStringLiteral("QSQLITE"), QStringLiteral("帳票データベース"));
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
        if (error != nullptr)
            *error = failure.message();
        return false;
    }
}

bool refillReportTable(SqlConnection& connection, const QList<QStringList>& rows) {
    static const QString insertRow = QStringLiteral(
        "insert into REP (LINE1, LINE2, LINE3, LINE4, LINE5, LINE6, LINE7, LINE8, LINE9, LINE10, LINE11, "
        "LINE12, LINE13, LINE14, LINE15) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    constexpr int columns = 15;
    return connection.inTransaction([&] {
        connection.changeUncommitted(QStringLiteral("delete from REP"));
        QSqlQuery insert(connection.database());
        if (!insert.prepare(insertRow))
            throw DbError(connection.label(), insert.lastError().text(), insertRow);
        for (const QStringList& row : rows) {
            for (int i = 0; i < columns; ++i) {
                const QString value = row.value(i);
                insert.bindValue(i, value.isNull() ? QStringLiteral("") : value);
            }
            if (!insert.exec())
                throw DbError(connection.label(), insert.lastError().text(), insertRow);
        }
        return true;
    });
}

} // namespace tesmarin
