#pragma once

#include "db/DirectStatement.h"
#include "db/SqlConnection.h"

#include <QString>
#include <functional>
#include <map>
#include <memory>

namespace tesmarin {

// Writes the rows of a long load in transactions of a fixed number of rows.
// Committing row by row costs a disk flush per row; one transaction for a
// whole file holds every change in memory. The load runs in one transaction
// that is committed with COMMIT RETAIN after every rowsPerTransaction rows:
// the rows written so far are committed and the transaction stays open, so
// a statement is prepared once per load and executed with each row's values.
// The transaction and its statements go through the engine's client library
// (DirectTransaction, DirectStatement), which hands a row's values over in
// buffers filled in place; every statement of a load, the selects that must
// see the load's own earlier rows included, runs in it.
//
// A row is atomic without a unit of its own when it writes with one
// statement: the engine undoes a failing statement entirely (a replacement
// therefore goes in one UPDATE OR INSERT rather than a delete and an
// insert). Only a row that needs several writing statements runs them in
// Statements::asOneUnit, a savepoint inside the batch.
class BatchWriter {
public:
    // The statements of one load. Valid only inside the row function.
    class Statements {
    public:
        explicit Statements(DirectTransaction& transaction) : m_transaction(transaction) {}
        Statements(const Statements&) = delete;
        Statements& operator=(const Statements&) = delete;

        // Executes a change; raises DbError when it fails.
        void exec(const QString& sql, const SqlParams& params);
        // Executes a change and returns the number of rows it changed;
        // raises DbError when it fails.
        int change(const QString& sql, const SqlParams& params);
        // Executes an insert; false, with nothing stored, when the engine
        // refuses it as a duplicate key (the row is there already); raises
        // DbError when it fails otherwise.
        bool insertUnlessDuplicate(const QString& sql, const SqlParams& params);
        // Runs a query (or a change with RETURNING) and returns it
        // positioned before its first row. The query stays usable until the
        // next select with the same statement.
        DirectStatement& select(const QString& sql, const SqlParams& params);

        // Runs the writes of a row that takes several statements as one unit
        // (a savepoint): a DbError from body undoes every statement of the
        // row and passes on.
        template <typename Body> auto asOneUnit(Body body) {
            DirectTransaction::Savepoint rowUnit(m_transaction);
            auto result = body();
            rowUnit.keep();
            return result;
        }

    private:
        DirectStatement& prepared(const QString& sql);

        DirectTransaction& m_transaction;
        std::map<QString, std::unique_ptr<DirectStatement>> m_statements;
    };

    struct Outcome {
        // Empty when every row was handled and committed; otherwise the
        // engine's reason: of a failing statement (the rows before it are
        // committed) or of a failing commit (the rows since the last commit
        // are lost).
        QString error;
        bool commitFailed = false;
    };

    BatchWriter(SqlConnection& connection, int rowsPerTransaction);

    // Calls row until it returns false (no more input), committing after
    // every rowsPerTransaction calls and at the end; committed runs after each
    // successful commit. A DbError raised by row ends the run: the failing
    // statement left nothing behind (nor did the other statements of a row
    // written asOneUnit), the rows before it are committed and the error is
    // returned.
    Outcome run(const std::function<bool(Statements&)>& row, const std::function<void()>& committed);

private:
    SqlConnection& m_connection;
    int m_rowsPerTransaction;
};

} // namespace tesmarin
