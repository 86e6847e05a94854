#pragma once

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>

namespace tesmarin {

// Copies columns of the current row of a query into record fields. A NULL
// or missing column leaves the field as it was. The column layout is read
// once per query and each column's position is looked up once (callers pass
// the same name literals row after row), so walking many rows stays cheap.
class RowReader {
public:
    explicit RowReader(const QSqlQuery& query) : m_query(query), m_record(query.record()) {}

    void read(const char* column, QString& field) const {
        const int index = indexOf(column);
        if (index < 0 || m_query.isNull(index))
            return;
        QString value = m_query.value(index).toString();
        // CHAR columns come back padded with blanks.
        while (!value.isEmpty() && value.back() == QLatin1Char(' '))
            value.chop(1);
        field = value;
    }

    void read(const char* column, int& field) const {
        const int index = indexOf(column);
        if (index < 0 || m_query.isNull(index))
            return;
        field = m_query.value(index).toInt();
    }

    int indexOf(const char* column) const {
        const auto found = m_positions.constFind(column);
        if (found != m_positions.cend())
            return found.value();
        const int index = m_record.indexOf(QLatin1String(column));
        m_positions.insert(column, index);
        return index;
    }

private:
    const QSqlQuery& m_query;
    QSqlRecord m_record;
    // Keyed by the address of the caller's name literal.
    mutable QHash<const char*, int> m_positions;
};

} // namespace tesmarin
