#pragma once

#include <QString>
#include <QStringList>
#include <span>

namespace tesmarin {

// Table definitions of the clinic and master databases: init creates new
// databases from them, and the upgrade (upgradeClinicSchema) adds to an older
// clinic database the tables it lacks and every missing column marked
// addedByUpgrade.

enum class ColumnKind { Text, Integer };

struct ColumnDef {
    const char* name;
    ColumnKind kind;
    int width; // characters of a text column
    bool addedByUpgrade;
    bool notNull = false;
};

struct TableDef {
    const char* name;
    std::span<const ColumnDef> columns;
    QStringList primaryKey;
    // A table whose rows belong to the connection that wrote them and last
    // until it closes (a global temporary table, "on commit preserve rows").
    bool connectionRows = false;
};

// The 148 columns of "TESMARIN" in table order (the order of the plan record
// and of its insert statement).
std::span<const ColumnDef> tesmarinColumns();

// Every table of a new clinic database (with the upgrade's columns), in
// creation order.
QList<TableDef> clinicTables();
// The table of the locks that workstations take in turn (WorkstationLock);
// one of clinicTables(), added to older databases by the upgrade.
TableDef workLockTable();

// The rows of a receipt import for months that already had rows, kept
// apart until the import completes (KNJINF's columns and key, rows of the
// importing connection only): one of clinicTables(), added to older
// databases by the upgrade.
TableDef receiptStagingTable();
// Every table of a new master database.
QList<TableDef> masterTables();

// The characters a text column of a clinic table holds (its VARCHAR width);
// 0 for an integer column or a name that is not there. Entry boxes take
// their length from here.
int clinicTextColumnWidth(const QString& table, const QString& column);

// CREATE TABLE statement for a table; text columns get the given character
// set. Columns marked addedByUpgrade are left out when withUpgradeColumns is
// false (used to build databases as older installations had them).
QString createTableStatement(const TableDef& table, const QString& characterSet,
                             bool withUpgradeColumns = true);

} // namespace tesmarin
