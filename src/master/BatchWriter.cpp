#include "master/BatchWriter.h"

#include "db/DbError.h"

#include <QSqlError>
#include <algorithm>

namespace tesmarin {

namespace {
QString reasonOf(const QSqlError& error) {
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    return text.simplified();
}
} // namespace

QSqlQuery& BatchWriter::Statements::prepared(const QString& sql) {
    auto found = m_queries.find(sql);
    if (found != m_queries.end())
        return *found->second;
    auto query = std::make_unique<QSqlQuery>(m_connection.database());
    query->setForwardOnly(true);
    if (!query->prepare(sql))
        throw DbError(m_connection.label(), reasonOf(query->lastError()), sql);
    return *m_queries.emplace(sql, std::move(query)).first->second;
}

void BatchWriter::Statements::run(QSqlQuery& query, const QString& sql, const SqlParams& params) {
    query.finish();
    for (const auto& [name, value] : params)
        query.bindValue(QLatin1Char(':') + name, value);
    if (!query.exec())
        throw DbError(m_connection.label(), reasonOf(query.lastError()), sql);
}

void BatchWriter::Statements::exec(const QString& sql, const SqlParams& params) {
    run(prepared(sql), sql, params);
}

int BatchWriter::Statements::change(const QString& sql, const SqlParams& params) {
    QSqlQuery& query = prepared(sql);
    run(query, sql, params);
    return query.numRowsAffected();
}

QSqlQuery& BatchWriter::Statements::select(const QString& sql, const SqlParams& params) {
    QSqlQuery& query = prepared(sql);
    run(query, sql, params);
    return query;
}

BatchWriter::BatchWriter(SqlConnection& connection, int rowsPerTransaction)
    : m_connection(connection), m_rowsPerTransaction(std::max(1, rowsPerTransaction)) {}

BatchWriter::Outcome BatchWriter::run(const std::function<bool(Statements&)>& row,
                                      const std::function<void()>& committed) {
    Outcome outcome;
    QString failure;
    try {
        Transaction load(m_connection);
        {
            // The statements end before the final commit.
            Statements statements(m_connection);
            bool more = true;
            while (more) {
                for (int n = 0; n < m_rowsPerTransaction && more; ++n) {
                    try {
                        more = row(statements);
                    } catch (const DbError& error) {
                        failure = error.reason().isEmpty() ? error.message() : error.reason();
                        more = false;
                    }
                }
                if (!more)
                    break;
                // The rows so far are committed; the transaction, and the
                // statements prepared in it, stay open for the next rows.
                QSqlQuery commitRetaining(m_connection.database());
                if (!commitRetaining.exec(QStringLiteral("COMMIT RETAIN")))
                    throw DbError(m_connection.label(), reasonOf(commitRetaining.lastError()));
                if (committed)
                    committed();
            }
        }
        // The rows before a failing one are kept.
        load.commit();
    } catch (const DbError& error) {
        outcome.commitFailed = true;
        outcome.error = error.reason().isEmpty() ? error.message() : error.reason();
        return outcome;
    }
    if (committed)
        committed();
    outcome.error = failure;
    return outcome;
}

} // namespace tesmarin
