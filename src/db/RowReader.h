#pragma once

#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <utility>
#include <vector>

namespace tesmarin {

// Copies columns of the current row of a query into record fields. A NULL
// or missing column leaves the field as it was.
//
// Make one reader per query, before walking its rows, and read each row
// through it: the column layout is asked of the driver once (the Firebird
// driver builds it with catalogue look-ups), and each column's position is
// resolved once and remembered by the address of the caller's name literal.
// Callers read the columns of every row in the same order, so the next
// position is found at the slot after the previous one.
class RowReader {
public:
    explicit RowReader(const QSqlQuery& query) : m_query(query), m_record(query.record()) {}

    void read(const char* column, QString& field) const {
        const int index = indexOf(column);
        if (index < 0 || m_query.isNull(index))
            return;
        QString value = m_query.value(index).toString();
        // CHAR columns come back padded with blanks; a value without them is
        // taken as it is, without a copy.
        qsizetype length = value.size();
        while (length > 0 && value.at(length - 1) == QLatin1Char(' '))
            --length;
        field = length == value.size() ? std::move(value) : value.left(length);
    }

    void read(const char* column, int& field) const {
        const int index = indexOf(column);
        if (index < 0 || m_query.isNull(index))
            return;
        field = m_query.value(index).toInt();
    }

    int indexOf(const char* column) const {
        const std::size_t count = m_positions.size();
        for (std::size_t step = 0; step < count; ++step) {
            const std::size_t slot = (m_nextSlot + step) % count;
            if (m_positions[slot].first == column) {
                m_nextSlot = slot + 1;
                return m_positions[slot].second;
            }
        }
        const int index = m_record.indexOf(QLatin1String(column));
        m_positions.emplace_back(column, index);
        m_nextSlot = m_positions.size();
        return index;
    }

private:
    const QSqlQuery& m_query;
    QSqlRecord m_record;
    // Name literal address and column position, in the order first asked.
    mutable std::vector<std::pair<const char*, int>> m_positions;
    mutable std::size_t m_nextSlot = 0;
};

} // namespace tesmarin
