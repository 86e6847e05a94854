#pragma once

// The engine's own loop as a benchmark reference: the rows a benchmark's
// reference inserts, inserted again by one EXECUTE BLOCK whose loop makes
// each row's values inside the engine. Nothing is handed over per row, so
// its time is what the engine itself needs for the rows.
//
// The values of each column are worked out from the reference's rows: a
// value the same in every row is a parameter of the block; a number, or a
// text of a fixed head, a number and a fixed tail (a number padded with
// zeros to one width too), that follows the row number (a + b * row, or
// a + b * (row mod p)) is computed from the loop's counter; a column that
// repeats its values in turn is chosen from parameters by the row number modulo
// its period (DECODE of the row number modulo the period, the values
// bound as parameters). Every row's value is compared with what its
// expression gives before the loop runs, so the loop stores the reference's
// values.

#include "db/SqlConnection.h"

#include <QElapsedTimer>
#include <QList>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <optional>

namespace tesmarin {

class EngineLoop {
public:
    // insertSql: an INSERT ... VALUES statement with :name markers; rows:
    // the values of every row, each with the same names in the same order.
    EngineLoop(const QString& insertSql, const QList<SqlParams>& rows) : m_rows(rows.size()) {
        if (rows.isEmpty())
            qFatal("the engine loop needs rows");
        QString body = insertSql;
        const SqlParams& first = rows.first();
        // Longer names first, so that :Act1 does not replace the head of :Act10.
        QList<qsizetype> order;
        for (qsizetype j = 0; j < first.size(); ++j)
            order.append(j);
        std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
            return first.at(a).first.size() > first.at(b).first.size();
        });
        for (qsizetype j : order) {
            QList<QVariant> column;
            column.reserve(rows.size());
            for (const SqlParams& row : rows)
                column.append(row.at(j).second);
            body.replace(QLatin1Char(':') + first.at(j).first, expressionOf(j, column));
        }
        m_sql = QStringLiteral("EXECUTE BLOCK (ROWS_TO_INSERT INTEGER = ?") + m_declarations +
                QStringLiteral(") AS DECLARE I INTEGER = 0; BEGIN WHILE (I < :ROWS_TO_INSERT) DO BEGIN ") +
                body + QStringLiteral("; I = I + 1; END END");
    }

    // Runs the loop in the connection's open transaction; false with the
    // engine's text when it fails.
    bool run(SqlConnection& connection, QString& error) const {
        QSqlQuery query(connection.database());
        if (!query.prepare(m_sql)) {
            error = query.lastError().text();
            return false;
        }
        query.bindValue(0, m_rows);
        for (qsizetype i = 0; i < m_values.size(); ++i)
            query.bindValue(int(i + 1), m_values.at(i));
        if (!query.exec()) {
            error = query.lastError().text();
            return false;
        }
        return true;
    }

    const QString& sql() const { return m_sql; }

private:
    // A number in a text: fixed head, digits, fixed tail.
    struct NumberInText {
        QString head;
        qint64 number = 0;
        QString tail;
        qsizetype digits = 0;
        bool padded = false;
    };

    static std::optional<NumberInText> numberIn(const QString& text) {
        qsizetype end = text.size();
        while (end > 0 && !text.at(end - 1).isDigit())
            --end;
        qsizetype start = end;
        while (start > 0 && text.at(start - 1).isDigit() && text.at(start - 1).unicode() < 128)
            --start;
        if (start == end || end - start > 15)
            return std::nullopt;
        NumberInText n;
        n.head = text.left(start);
        n.tail = text.mid(end);
        n.digits = end - start;
        n.padded = end - start > 1 && text.at(start) == QLatin1Char('0');
        n.number = text.mid(start, end - start).toLongLong();
        return n;
    }

    // a + b * row or a + b * (row mod period): the expression, or nothing.
    static std::optional<QString> progression(const QList<qint64>& numbers) {
        const qsizetype count = numbers.size();
        if (count < 2)
            return std::nullopt;
        qsizetype period = count;
        for (qsizetype k = 1; k < count; ++k) {
            if (numbers.at(k) == numbers.at(0)) {
                period = k;
                break;
            }
        }
        const qint64 a = numbers.at(0);
        const qint64 b = period > 1 ? numbers.at(1) - a : 0;
        for (qsizetype k = 0; k < count; ++k) {
            if (numbers.at(k) != a + b * qint64(k % period))
                return std::nullopt;
        }
        const QString row =
            period == count ? QStringLiteral(":I") : QStringLiteral("MOD(:I, %1)").arg(period);
        return QStringLiteral("(%1 + %2 * %3)").arg(a).arg(b).arg(row);
    }

    QString parameter(const QVariant& value, const QString& type) {
        const QString name = QStringLiteral("V%1").arg(m_values.size());
        m_declarations += QStringLiteral(", %1 %2 = ?").arg(name, type);
        m_values.append(value);
        return QLatin1Char(':') + name;
    }

    QString constant(const QVariant& value) {
        if (value.typeId() == QMetaType::QString || value.isNull())
            return parameter(
                value, QStringLiteral("VARCHAR(%1)").arg(std::max<qsizetype>(1, value.toString().size())));
        return parameter(value, QStringLiteral("BIGINT"));
    }

    QString expressionOf(qsizetype column, const QList<QVariant>& values) {
        const QVariant& first = values.first();
        bool same = true;
        for (const QVariant& v : values)
            same = same && v == first && v.isNull() == first.isNull();
        if (same)
            return constant(first);
        const bool text = first.typeId() == QMetaType::QString;
        if (!text) {
            QList<qint64> numbers;
            for (const QVariant& v : values)
                numbers.append(v.toLongLong());
            if (const auto e = progression(numbers))
                return *e;
        } else if (const auto n0 = numberIn(first.toString())) {
            QList<qint64> numbers;
            bool shaped = true;
            for (const QVariant& v : values) {
                const auto n = numberIn(v.toString());
                if (!n || n->head != n0->head || n->tail != n0->tail ||
                    (n0->padded ? n->digits != n0->digits : n->padded)) {
                    shaped = false;
                    break;
                }
                numbers.append(n->number);
            }
            if (shaped) {
                if (const auto e = progression(numbers)) {
                    QString number = n0->padded ? QStringLiteral("LPAD(%1, %2, '0')").arg(*e).arg(n0->digits)
                                                : QStringLiteral("CAST(%1 AS VARCHAR(20))").arg(*e);
                    QString expression = number;
                    if (!n0->head.isEmpty())
                        expression = parameter(n0->head, QStringLiteral("VARCHAR(%1)").arg(n0->head.size())) +
                                     QStringLiteral(" || ") + expression;
                    if (!n0->tail.isEmpty())
                        expression += QStringLiteral(" || ") +
                                      parameter(n0->tail, QStringLiteral("VARCHAR(%1)").arg(n0->tail.size()));
                    return expression;
                }
            }
        }
        // Values repeated in turn (up to a thousand).
        for (qsizetype period = 2; period <= 1000 && period < values.size(); ++period) {
            bool repeats = true;
            for (qsizetype k = period; k < values.size() && repeats; ++k)
                repeats = values.at(k) == values.at(k % period) &&
                          values.at(k).isNull() == values.at(k % period).isNull();
            if (!repeats)
                continue;
            QString expression = QStringLiteral("DECODE(MOD(:I, %1)").arg(period);
            for (qsizetype k = 0; k < period; ++k)
                expression += QStringLiteral(", %1, %2").arg(k).arg(constant(values.at(k)));
            return expression + QStringLiteral(")");
        }
        QStringList shown;
        for (qsizetype k = 0; k < std::min<qsizetype>(values.size(), 120); ++k)
            shown.append(values.at(k).toString());
        qFatal("the engine loop cannot make the values of column %lld: %s", static_cast<long long>(column),
               qPrintable(shown.join(u',')));
        return QString();
    }

    qsizetype m_rows;
    QString m_sql;
    QString m_declarations;
    QVariantList m_values;
};

// Inserts the rows of each loop, one after the other, in one transaction of
// the connection and returns the seconds it took.
inline double engineLoopSeconds(SqlConnection& connection, const QList<const EngineLoop*>& loops) {
    QElapsedTimer timer;
    timer.start();
    QString error;
    const bool ok = connection.inTransaction([&] {
        for (const EngineLoop* loop : loops) {
            if (!loop->run(connection, error))
                return false;
        }
        return true;
    });
    if (!ok)
        qFatal("the engine loop failed: %s %s", qPrintable(error), qPrintable(connection.lastError()));
    return timer.nsecsElapsed() / 1e9;
}

} // namespace tesmarin
