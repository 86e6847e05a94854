#include "db/RptAccess.h"

#include "db/DataModule.h"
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
    return value.isNull() ? QStringLiteral("") : value;
}

} // namespace

bool refillReportTable(SqlConnection& connection, const QList<QStringList>& rows) {
    return connection.inTransaction([&] {
        connection.changeUncommitted(deleteAllRows());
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

TRptAccess::TRptAccess(TDataModule1& dataModule, const QString& path) : m_dataModule(dataModule) {
    IFOpenMDB(path);
}

TRptAccess::~TRptAccess() {
    IFCloseMDB();
}

void TRptAccess::IFOpenMDB(const QString& path) {
    m_dataModule.OpenMDB(path);
}

void TRptAccess::IFCloseMDB() {
    m_dataModule.CloseMDB();
}

SqlConnection& TRptAccess::connection() {
    return m_dataModule.report();
}

bool TRptAccess::DelRep() {
    return connection().change(deleteAllRows());
}

bool TRptAccess::InsRep(const TRep& pclRep) {
    SqlParams params;
    for (int i = 1; i <= reportColumns; ++i)
        params.append({QStringLiteral("Data%1").arg(i), storedText(pclRep.line(i))});
    return connection().change(insertRow(), params);
}

bool TRptAccess::refillReportTable(const QList<QStringList>& rows) {
    return tesmarin::refillReportTable(connection(), rows);
}

} // namespace tesmarin
