#include "master/BatchWriter.h"

#include "db/DbError.h"
#include "db/InputCheck.h"

#include <algorithm>

namespace tesmarin {

DirectStatement& BatchWriter::Statements::prepared(const QString& sql) {
    // The loads pass the same few texts for every row: a text met before is
    // found by where it is held, without comparing statements of a
    // thousand characters.
    for (const auto& [text, statement] : m_statements) {
        if (text.constData() == sql.constData() && text.size() == sql.size())
            return *statement;
    }
    auto found = m_statements.find(sql);
    if (found != m_statements.end())
        return *found->second;
    auto statement = std::make_unique<DirectStatement>(m_transaction, sql);
    return *m_statements.emplace(sql, std::move(statement)).first->second;
}

void BatchWriter::Statements::exec(const QString& sql, const SqlParams& params) {
    prepared(sql).execute(params);
}

int BatchWriter::Statements::change(const QString& sql, const SqlParams& params) {
    DirectStatement& statement = prepared(sql);
    statement.execute(params);
    return statement.rowsAffected();
}

bool BatchWriter::Statements::insertUnlessDuplicate(const QString& sql, const SqlParams& params) {
    try {
        exec(sql, params);
        return true;
    } catch (const DbError& error) {
        if (!isDuplicateKey(error.reason()))
            throw;
    }
    return false;
}

DirectStatement& BatchWriter::Statements::select(const QString& sql, const SqlParams& params) {
    DirectStatement& statement = prepared(sql);
    statement.execute(params);
    return statement;
}

BatchWriter::BatchWriter(SqlConnection& connection, int rowsPerTransaction)
    : m_connection(connection), m_rowsPerTransaction(std::max(1, rowsPerTransaction)) {}

BatchWriter::Outcome BatchWriter::run(const std::function<bool(Statements&)>& row,
                                      const std::function<void()>& committed) {
    Outcome outcome;
    QString failure;
    try {
        DirectTransaction load(m_connection);
        {
            // The statements end before the final commit.
            Statements statements(load);
            bool more = true;
            while (more) {
                for (int n = 0; n < m_rowsPerTransaction && more; ++n) {
                    try {
                        more = row(statements);
                    } catch (const DbError& error) {
                        failure = error.reasonOrMessage();
                        more = false;
                    }
                }
                if (!more)
                    break;
                // The rows so far are committed; the transaction, and the
                // statements prepared in it, stay open for the next rows.
                load.commitRetaining();
                if (committed)
                    committed();
            }
        }
        // The rows before a failing one are kept.
        load.commit();
    } catch (const DbError& error) {
        outcome.commitFailed = true;
        outcome.error = error.reasonOrMessage();
        return outcome;
    }
    if (committed)
        committed();
    outcome.error = failure;
    return outcome;
}

} // namespace tesmarin
