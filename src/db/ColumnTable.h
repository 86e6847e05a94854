#pragma once

#include <QString>
#include <QStringList>

namespace tesmarin {

// The columns of a table as one statement family writes them, in order, with
// the columns of the key that tells its rows apart. The insert and the
// "update or insert" of the key are both built from it, so they always name
// the same columns; the values are the parameters :Act1, :Act2... in column
// order.
struct ColumnTable {
    QString table;
    QStringList columns;
    QStringList keyColumns;

    // insert into "TABLE" ("A", "B", ...) values (:Act1, :Act2, ...)
    QString insertStatement() const {
        QStringList values;
        values.reserve(columns.size());
        for (qsizetype i = 0; i < columns.size(); ++i)
            values.append(QStringLiteral(":Act%1").arg(i + 1));
        return QStringLiteral("insert into ") + quoted(table) + QStringLiteral(" (") + quotedList(columns) +
               QStringLiteral(") values (") + values.join(QStringLiteral(", ")) + QLatin1Char(')');
    }

    // The same row as one "update or insert" matching the key: the row of
    // the key is replaced, or stored when there is none, in one statement.
    QString replaceStatement() const {
        return QStringLiteral("update or ") + insertStatement() + QStringLiteral(" matching (") +
               quotedList(keyColumns) + QLatin1Char(')');
    }

private:
    static QString quoted(const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); }
    static QString quotedList(const QStringList& names) {
        QStringList quotedNames;
        quotedNames.reserve(names.size());
        for (const QString& name : names)
            quotedNames.append(quoted(name));
        return quotedNames.join(QStringLiteral(", "));
    }
};

} // namespace tesmarin
