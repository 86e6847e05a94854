#pragma once

#include "db/SqlConnection.h"

#include <QSqlQuery>
#include <QString>
#include <functional>
#include <map>
#include <memory>

namespace tesmarin {

// Writes the rows of a long load in transactions of a fixed number of rows.
// Committing row by row costs a disk flush per row; one transaction for a
// whole file holds every change in memory. Statements are prepared once per
// transaction and executed with each row's values (a statement prepared in a
// transaction is tied to it and has to be prepared again after the commit).
class BatchWriter {
public:
    // The statements of one transaction. Valid only inside the row function.
    class Statements {
    public:
        explicit Statements(SqlConnection& connection) : m_connection(connection) {}
        Statements(const Statements&) = delete;
        Statements& operator=(const Statements&) = delete;

        // Executes a change; raises DbError when it fails.
        void exec(const QString& sql, const SqlParams& params);
        // Executes a change and returns the number of rows it changed;
        // raises DbError when it fails.
        int change(const QString& sql, const SqlParams& params);
        // Runs a query and returns it positioned before its first row. The
        // query stays usable until the next select with the same statement.
        QSqlQuery& select(const QString& sql, const SqlParams& params);

    private:
        QSqlQuery& prepared(const QString& sql);
        void run(QSqlQuery& query, const QString& sql, const SqlParams& params);

        SqlConnection& m_connection;
        std::map<QString, std::unique_ptr<QSqlQuery>> m_queries;
    };

    struct Outcome {
        // Empty when every row was handled and committed; otherwise the
        // engine's reason: of a failing statement (the rows before it are
        // committed) or of a failing commit (the rows of that transaction
        // are lost).
        QString error;
        bool commitFailed = false;
    };

    BatchWriter(SqlConnection& connection, int rowsPerTransaction);

    // Calls row until it returns false (no more input), committing after
    // every rowsPerTransaction calls and at the end; committed runs after each
    // successful commit. Each call is a nested unit (a savepoint): a DbError
    // raised by row undoes every statement of that row and ends the run; the
    // rows before it are committed and the error is returned.
    Outcome run(const std::function<bool(Statements&)>& row, const std::function<void()>& committed);

private:
    SqlConnection& m_connection;
    int m_rowsPerTransaction;
};

} // namespace tesmarin
