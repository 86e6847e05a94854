/*
 * Keeps the report database's REP table, fifteen text columns LINE1 to LINE15, for list printing.
 * Building a ReportTable opens the database through Connections and destroying it closes it, so
 * connection() belongs between the two. Single rows go through change(); refillReportTable deletes
 * and inserts in one transaction.
 */
#include "db/ReportTable.h"

#include "db/Connections.h"
#include "db/DbError.h"
#include "db/SqlConnection.h"

#include <QSqlError>
#include <QSqlQuery>

namespace tesmarin {

namespace {

constexpr int reportColumns = 15;

const QString& deleteAllRows() {
    static const QString sql = QStringLiteral("delete from REP ");
    return sql;
}

// INSERT INTO REP (LINE1, ... LINE15) VALUES (:Data1, ... :Data15)
const QString& insertRow() {
    static const QString sql = [] {
        QStringList columns;
        QStringList values;
        for (int i = 1; i <= reportColumns; ++i) {
            columns.append(QStringLiteral("LINE%1").arg(i));
            values.append(QStringLiteral(":Data%1").arg(i));
        }
        return QStringLiteral("INSERT INTO REP (") + columns.join(QStringLiteral(", ")) +
               QStringLiteral(") VALUES (") + values.join(QStringLiteral(", ")) + QLatin1Char(')');
    }();
    return sql;
}

// An empty field is stored as an empty text, not as NULL.
QString storedText(const QString& value) {
    // Only a null QString becomes ""; an empty non-null text is passed on as it is.
    return value.isNull() ? QStringLiteral("") : value;
}

} // namespace

bool refillReportTable(SqlConnection& connection, const QList<QStringList>& rows) {
    return connection.inTransaction([&] {
        connection.changeUncommitted(deleteAllRows());
        // One prepared statement serves every row. Positions 0 to 14 bind to :Data1 to :Data15 in
        // statement order.
        QSqlQuery insert(connection.database());
        if (!insert.prepare(insertRow()))
            throw DbError(connection.label(), insert.lastError().text(), insertRow());
        for (const QStringList& row : rows) {
            for (int i = 0; i < reportColumns; ++i)
                insert.bindValue(i, storedText(row.value(i)));
            if (!insert.exec())
                throw DbError(connection.label(), insert.lastError().text(), insertRow());
        }
        return true;
    });
}

// The database opens here and closes in the destructor; the type cannot be copied, so one
// ReportTable cannot close it twice.
ReportTable::ReportTable(Connections& dataModule, const QString& path) : m_dataModule(dataModule) {
    open(path);
}

ReportTable::~ReportTable() {
    close();
}

void ReportTable::open(const QString& path) {
    m_dataModule.openReport(path);
}

void ReportTable::close() {
    m_dataModule.closeReport();
}

SqlConnection& ReportTable::connection() {
    return m_dataModule.report();
}

bool ReportTable::clear() {
    return connection().change(deleteAllRows());
}

bool ReportTable::appendRow(const ReportRow& record) {
    SqlParams params;
    // record.line is called with 1 to 15, matching :Data1 to :Data15.
    for (int i = 1; i <= reportColumns; ++i)
        params.append({QStringLiteral("Data%1").arg(i), storedText(record.line(i))});
    return connection().change(insertRow(), params);
}

bool ReportTable::refillReportTable(const QList<QStringList>& rows) {
    return tesmarin::refillReportTable(connection(), rows);
}

} // namespace tesmarin
