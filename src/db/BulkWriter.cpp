#include "db/BulkWriter.h"

#include "db/DbError.h"
#include "db/TableDefinitions.h"

#include <QSqlError>
#include <algorithm>
#include <utility>

namespace tesmarin {

namespace {

// The engine takes at most 64 KB of parameters and, before its fourth
// version, 64 KB of statement text; the blocks stay below both.
constexpr int largestMessageBytes = 60000;
constexpr int largestTextBytes = 60000;
// Rows of one block at most. The engine's work to prepare a block grows
// faster than its rows (about 1.5 ms a block of 10 rows, 50 ms one of 51
// rows of the receipt patients' rule, each prepared and run by isql), while
// the calls it saves are as many as its rows: a block of ten or so saves
// nine calls in ten at a small price.
constexpr int largestRows = 12;

// What a parameter takes in the message besides its value: the length of a
// text, the null flag, alignment.
constexpr int parameterOverhead = 8;

// The engine allows 256 contexts (a table, a view or a procedure named in a
// statement) in one request; a block stays below with some room.
constexpr int largestContexts = 240;

// The contexts a row's statement takes at most: each table after FROM or
// INTO, and an UPDATE twice (the row before and after).
int contextsOf(const QString& statement) {
    int contexts = 0;
    const QString upper = statement.toUpper();
    for (const auto& [word, weight] : {std::pair{"FROM ", 1}, std::pair{"INTO ", 1}, std::pair{"UPDATE ", 2}})
        contexts += weight * int(upper.count(QLatin1String(word)));
    return std::max(1, contexts);
}

bool isNameCharacter(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

QString reasonOf(const QSqlError& error) {
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    return text.simplified();
}

} // namespace

BulkRowStatement BulkRowStatement::ofInsert(const QString& insertSql, const QList<TableDef>& tables,
                                            const QString& sql) {
    BulkRowStatement row;
    row.sql = sql.isEmpty() ? insertSql : sql;
    const qsizetype into = insertSql.indexOf(QLatin1String("INTO "), 0, Qt::CaseInsensitive);
    const qsizetype columnsStart = insertSql.indexOf(QLatin1Char('('), into);
    const qsizetype valuesStart =
        insertSql.indexOf(QLatin1String(") VALUES ("), columnsStart, Qt::CaseInsensitive);
    Q_ASSERT(into >= 0 && columnsStart > into && valuesStart > columnsStart);
    const QString table = insertSql.mid(into + 5, columnsStart - into - 5).trimmed();
    const QStringList columns =
        insertSql.mid(columnsStart + 1, valuesStart - columnsStart - 1).split(QLatin1Char(','));
    const QStringList values = insertSql.mid(valuesStart + 10).chopped(1).split(QLatin1Char(','));
    Q_ASSERT(columns.size() == values.size());
    QString bareTable = table;
    bareTable.remove(QLatin1Char('"'));
    const TableDef* definition = nullptr;
    for (const TableDef& candidate : tables) {
        if (bareTable == QLatin1String(candidate.name))
            definition = &candidate;
    }
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QString value = values.at(i).trimmed();
        if (!value.startsWith(QLatin1Char(':')))
            continue; // a value written into the statement ('', 0)
        const QString column = columns.at(i).trimmed();
        QString bareColumn = column;
        bareColumn.remove(QLatin1Char('"'));
        int bytes = 8;
        bool notNull = false;
        if (definition != nullptr) {
            for (const ColumnDef& c : definition->columns) {
                if (bareColumn != QLatin1String(c.name))
                    continue;
                if (c.kind == ColumnKind::Text)
                    bytes = c.width * 4 + 2;
                notNull = c.notNull || definition->primaryKey.contains(bareColumn);
            }
        }
        row.parameters.append(
            {value.mid(1), QStringLiteral("TYPE OF COLUMN %1.%2").arg(table, column), bytes, notNull});
    }
    return row;
}

QVariantList BulkRowStatement::valuesOf(const SqlParams& params) const {
    QVariantList values;
    values.reserve(parameters.size());
    for (qsizetype p = 0; p < parameters.size(); ++p) {
        const QString& name = parameters.at(p).name;
        // Usually the parameters come in the same order.
        if (p < params.size() && params.at(p).first == name) {
            values.append(params.at(p).second);
            continue;
        }
        const auto found = std::find_if(params.begin(), params.end(),
                                        [&](const auto& param) { return param.first == name; });
        Q_ASSERT(found != params.end());
        values.append(found != params.end() ? found->second : QVariant());
    }
    return values;
}

BulkBlock::BulkBlock(BulkRowStatement row) : m_row(std::move(row)) {
    // The row's statement in parts between its :name markers; text in
    // quotes is passed over.
    const QString& statement = m_row.sql;
    QString part;
    bool inQuote = false;
    for (qsizetype i = 0; i < statement.size(); ++i) {
        const QChar c = statement.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            inQuote = !inQuote;
        if (!inQuote && c == QLatin1Char(':') && i + 1 < statement.size() &&
            isNameCharacter(statement.at(i + 1))) {
            qsizetype end = i + 1;
            while (end < statement.size() && isNameCharacter(statement.at(end)))
                ++end;
            const QString name = statement.mid(i + 1, end - i - 1);
            int index = -1;
            for (qsizetype p = 0; p < m_row.parameters.size(); ++p) {
                if (m_row.parameters.at(p).name == name)
                    index = int(p);
            }
            Q_ASSERT(index >= 0);
            m_rowParts.append(part);
            m_markerParameters.append(index);
            part.clear();
            i = end - 1;
            continue;
        }
        part += c;
    }
    m_rowParts.append(part);

    int rowBytes = 0;
    for (const BulkParameter& parameter : m_row.parameters)
        rowBytes += parameter.bytes + parameterOverhead;
    const int rowText = int(sql(1).toUtf8().size());
    m_largestBlock = std::max(
        1, std::min({largestRows, largestMessageBytes / std::max(1, rowBytes),
                     largestTextBytes / std::max(1, rowText), largestContexts / contextsOf(statement)}));
}

void BulkBlock::limitRows(int rows) {
    m_largestBlock = std::max(1, std::min(m_largestBlock, rows));
}

QString BulkBlock::parameterName(int row, int parameter) {
    return QStringLiteral("V%1_%2").arg(row).arg(parameter);
}

QString BulkBlock::sql(int rows, Markers markers) const {
    // The block's variables are named in its body after a colon and a blank
    // (": P0_1"), which the engine reads as the variable and the drivers do
    // not take for a parameter of their own.
    QString text = QStringLiteral("EXECUTE BLOCK (");
    for (int r = 0; r < rows; ++r) {
        for (qsizetype p = 0; p < m_row.parameters.size(); ++p) {
            if (r > 0 || p > 0)
                text += QStringLiteral(", ");
            text += QStringLiteral("P%1_%2 %3 = ").arg(r).arg(p).arg(m_row.parameters.at(p).type);
            text +=
                markers == Markers::Named ? QLatin1Char(':') + parameterName(r, int(p)) : QStringLiteral("?");
        }
    }
    text += QStringLiteral(") RETURNS (OUTCOMES INTEGER) AS ");
    const bool returnsOld = m_row.outcome == BulkRowStatement::Outcome::ReturnedOld;
    if (returnsOld)
        text += QStringLiteral("DECLARE OLD_VALUE %1; ").arg(m_row.returnedType);
    text += QStringLiteral("BEGIN OUTCOMES = 0; ");
    for (int r = 0; r < rows; ++r) {
        for (qsizetype i = 0; i < m_rowParts.size(); ++i) {
            text += m_rowParts.at(i);
            if (i < m_markerParameters.size())
                text += QStringLiteral(": P%1_%2").arg(r).arg(m_markerParameters.at(i));
        }
        if (returnsOld)
            text +=
                QStringLiteral(" INTO : OLD_VALUE; IF (OLD_VALUE IS NOT NULL) THEN OUTCOMES = OUTCOMES + 1; "
                               "OLD_VALUE = NULL; ");
        else
            text += QStringLiteral("; IF (ROW_COUNT > 0) THEN OUTCOMES = OUTCOMES + 1; ");
    }
    return text + QStringLiteral("SUSPEND; END");
}

BulkWriter::BulkWriter(SqlConnection& connection, BulkRowStatement row)
    : m_connection(connection), m_block(std::move(row)) {}

BulkWriter::~BulkWriter() = default;

QSqlQuery& BulkWriter::prepared(int rows) {
    auto found = m_queries.find(rows);
    if (found != m_queries.end())
        return *found->second;
    auto query = std::make_unique<QSqlQuery>(m_connection.database());
    query->setForwardOnly(true);
    const QString sql = m_block.sql(rows);
    if (!query->prepare(sql))
        throw DbError(m_connection.label(), reasonOf(query->lastError()), sql);
    return *m_queries.emplace(rows, std::move(query)).first->second;
}

qint64 BulkWriter::run(qsizetype first, int rows, QString& error, QString& sql) {
    QSqlQuery& query = prepared(rows);
    query.finish();
    int position = 0;
    for (qsizetype r = first; r < first + rows; ++r) {
        for (const QVariant& value : m_rows.at(r))
            query.bindValue(position++, value);
    }
    if (!query.exec() || !query.next()) {
        error = reasonOf(query.lastError());
        sql = query.lastQuery();
        return -1;
    }
    const qint64 outcomes = query.value(0).toLongLong();
    query.finish();
    return outcomes;
}

void BulkWriter::add(QVariantList values, qint64 tag) {
    Q_ASSERT(values.size() == m_block.row().parameters.size());
    m_rows.append(std::move(values));
    m_tags.push_back(tag);
    if (int(m_rows.size()) >= m_block.largestBlock())
        flush();
}

void BulkWriter::flush() {
    // The queue is empty afterwards, also when a refused row ends the flush.
    struct Emptied {
        BulkWriter& writer;
        ~Emptied() {
            writer.m_rows.clear();
            writer.m_tags.clear();
        }
    } emptied{*this};
    qsizetype done = 0;
    while (done < m_rows.size()) {
        const int rows = int(std::min<qsizetype>(m_block.largestBlock(), m_rows.size() - done));
        QString error;
        QString sql;
        qint64 outcomes = 0;
        try {
            outcomes = run(done, rows, error, sql);
        } catch (const DbError&) {
            // A block the engine cannot prepare (beyond one of its limits):
            // smaller ones.
            if (rows == 1)
                throw;
            m_block.limitRows(rows / 2);
            continue;
        }
        if (outcomes >= 0) {
            if (m_written)
                m_written(rows, outcomes);
            done += rows;
            continue;
        }
        // The block left nothing behind: its rows one by one, to find the
        // refused one.
        for (qsizetype r = done; r < done + rows; ++r) {
            const qint64 outcome = run(r, 1, error, sql);
            if (outcome >= 0) {
                if (m_written)
                    m_written(1, outcome);
                continue;
            }
            const DbError refusal(m_connection.label(), error, sql);
            if (!m_refused || !m_refused(m_tags.at(std::size_t(r)), m_rows.at(r), refusal))
                throw refusal;
        }
        done += rows;
    }
}

BulkUnitWriter::BulkUnitWriter(BoundedWaitTransaction& unit, const BulkBlock& block)
    : m_unit(unit), m_block(block), m_largestBlock(block.largestBlock()) {}

BulkUnitWriter::~BulkUnitWriter() = default;

bool BulkUnitWriter::write(const QList<QVariantList>& rows, qint64& outcomes) {
    const int count = int(rows.size());
    Q_ASSERT(count >= 1 && count <= m_block.largestBlock());
    m_failed = nullptr;
    if (count > m_largestBlock)
        return false;
    auto found = m_statements.find(count);
    if (found == m_statements.end()) {
        std::unique_ptr<BoundedWaitStatement> statement;
        try {
            statement =
                std::make_unique<BoundedWaitStatement>(m_unit, m_block.sql(count, BulkBlock::Markers::Named));
        } catch (const DbError&) {
            // Beyond a limit of the engine: smaller blocks, or the rows one
            // by one.
            m_largestBlock = count > 1 ? count / 2 : 0;
            return false;
        }
        found = m_statements.emplace(count, std::move(statement)).first;
    }
    const QList<BulkParameter>& parameters = m_block.row().parameters;
    if (m_names.isEmpty()) {
        for (int r = 0; r < m_block.largestBlock(); ++r) {
            for (qsizetype p = 0; p < parameters.size(); ++p)
                m_names.append(BulkBlock::parameterName(r, int(p)));
        }
    }
    m_params.clear();
    qsizetype name = 0;
    for (int r = 0; r < count; ++r) {
        const QVariantList& values = rows.at(r);
        Q_ASSERT(values.size() == parameters.size());
        for (qsizetype p = 0; p < values.size(); ++p, ++name) {
            const QVariant& value = values.at(p);
            const bool nullText = value.metaType() == QMetaType::fromType<QString>() &&
                                  static_cast<const QString*>(value.constData())->isNull();
            m_params.append({m_names.at(name), nullText && parameters.at(p).notNull
                                                   ? QVariant(QString(QLatin1String("")))
                                                   : value});
        }
    }
    if (found->second->readInteger(m_params, outcomes))
        return true;
    m_failed = found->second.get();
    return false;
}

} // namespace tesmarin
