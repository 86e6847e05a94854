/*
 * Runs every statement of the clinic stores on the clinic connection, which each call takes fresh
 * from the shared Connections rather than keeping it. Statements pass through select or change,
 * where null texts become empty texts before they are bound. The schema store reads the Firebird
 * catalogue and runs the CREATE and ALTER steps of the upgrade. ClinicStores builds every store on
 * the same Connections, so all of them share one clinic connection, and it opens that connection
 * on construction.
 */
#include "db/ClinicStores.h"

#include "db/ClinicStoreRows.h"
#include "db/Connections.h"
#include "db/TableDefinitions.h"

#include <QSqlQuery>

namespace tesmarin {

SqlConnection& ClinicStore::connection() {
    return m_connections.clinic();
}

QSqlQuery ClinicStore::select(const QString& sql, const SqlParams& params) {
    return connection().select(sql, clinicrows::nonNullTexts(params));
}

bool ClinicStore::change(const QString& sql, const SqlParams& params) {
    return connection().change(sql, clinicrows::nonNullTexts(params));
}

bool ClinicSchema::listTables(QStringList& tables) {
    // Views (a view source is set) and system tables (non-zero flag) are left out. The list is
    // appended to, not cleared.
    QSqlQuery query = connection().select(QStringLiteral(
        "SELECT RDB$RELATION_NAME AS TABLE_NAME FROM RDB$RELATIONS  WHERE RDB$VIEW_SOURCE IS NULL "
        "AND RDB$SYSTEM_FLAG = 0     ORDER BY RDB$RELATION_NAME ASC"));
    bool any = false;
    while (query.next()) {
        // Catalogue names come padded with trailing blanks, so they are trimmed before use.
        tables.append(query.value(0).toString().trimmed());
        any = true;
    }
    return any;
}

bool ClinicSchema::listColumns(const QString& table, QStringList& columns) {
    // Unlike listTables, the list is cleared first, so a table without columns leaves it empty and
    // gives false.
    columns.clear();
    QSqlQuery query =
        connection().select(QStringLiteral("select rdb$field_name as field_name from rdb$relation_fields "
                                           " where rdb$relation_name=:sData1"),
                            {{QStringLiteral("sData1"), table}});
    bool any = false;
    while (query.next()) {
        columns.append(query.value(0).toString().trimmed());
        any = true;
    }
    return any;
}

bool ClinicSchema::createTable(const TableDef& table) {
    return connection().change(createTableStatement(table, QStringLiteral("UTF8"), false));
}

bool ClinicSchema::addColumn(const QString& table, const ColumnDef& column) {
    // Names come from the table definitions, never from outside input.
    QString statement =
        QStringLiteral("ALTER TABLE \"%1\" add \"%2\" ").arg(table, QLatin1String(column.name));
    // Every kind other than Integer becomes text of the column's width: width 40 gives
    // "VARCHAR(40) CHARACTER SET UTF8".
    if (column.kind == ColumnKind::Integer)
        statement += QStringLiteral("INTEGER");
    else
        statement += QStringLiteral("VARCHAR(%1) CHARACTER SET UTF8").arg(column.width);
    return connection().change(statement);
}

ClinicStores::ClinicStores(Connections& connections)
    : schema(connections), patients(connections), doctors(connections), installation(connections),
      plans(connections), phrases(connections), receipts(connections), m_connections(connections) {
    // Opening errors are kept by the connection rather than raised, so construction still succeeds
    // when the database cannot be reached.
    open();
}

void ClinicStores::open() {
    m_connections.openClinic();
}

void ClinicStores::close() {
    m_connections.closeClinic();
}

SqlConnection& ClinicStores::connection() {
    return m_connections.clinic();
}

} // namespace tesmarin
