#pragma once

#include "db/SqlConnection.h"

#include <QString>
#include <QVariant>
#include <memory>

namespace tesmarin {

// A write transaction of long loads, run through the engine's client
// library on the attachment of a Firebird connection rather than through
// Qt's QIBASE driver. The driver converts every value on every run, builds
// its parameter descriptor anew, and asks the engine about the statement
// after each one; for a load of a hundred thousand rows that costs more than
// the engine's own work. A DirectStatement is prepared once and keeps one
// buffer per parameter that each run fills in place.
//
// The transaction takes the same parameters as the driver's transactions
// (the engine's defaults: a snapshot that waits for a row another
// transaction holds). It rolls back unless commit() is called; its
// statements must end before it does. It is separate from the connection's
// Transaction guard and may not be opened while a guard is open on the same
// connection (that guard's uncommitted rows would be invisible to it and
// its locks in its way).
class DirectTransaction {
public:
    // Raises DbError when the connection is not an open Firebird
    // connection, a Transaction guard is open on it, or the engine refuses
    // to start the transaction.
    explicit DirectTransaction(SqlConnection& connection);
    ~DirectTransaction();
    DirectTransaction(const DirectTransaction&) = delete;
    DirectTransaction& operator=(const DirectTransaction&) = delete;

    // Commits the changes so far and keeps the transaction, and the
    // statements prepared in it, open. Raises DbError when the commit fails.
    void commitRetaining();
    // Raises DbError when the commit fails; the transaction is rolled back
    // then.
    void commit();

    // A savepoint inside the transaction (RAII): what was changed since it
    // began is undone unless keep() is called. Savepoints nest strictly.
    class Savepoint {
    public:
        explicit Savepoint(DirectTransaction& transaction);
        ~Savepoint();
        Savepoint(const Savepoint&) = delete;
        Savepoint& operator=(const Savepoint&) = delete;
        // Makes the changes part of the enclosing transaction; raises
        // DbError when the engine refuses.
        void keep();

    private:
        DirectTransaction& m_transaction;
        QString m_name;
        bool m_kept = false;
    };

    const QString& label() const;

private:
    friend class DirectStatement;
    void runImmediate(const QString& sql);
    struct State;
    std::unique_ptr<State> m_state;
};

// A statement prepared once in a DirectTransaction and run any number of
// times with SqlParams (named parameters, ':name'). Values are bound as the
// QIBASE driver binds them, without its conversions on every run: a null
// QVariant or a null QString binds NULL; a number bound to an integer
// parameter is handed over as a number; a text as UTF-8 (the connections'
// character set) with its own length, which the engine converts to the
// parameter's type and refuses when it does not fit (the driver cut such a
// text to the column's width without a word); anything else as its text.
//
// A select, or a change with RETURNING, leaves its rows to be read with
// next()/value() until the next run or finish().
class DirectStatement {
public:
    // Raises DbError with the engine's reason when it cannot be prepared.
    DirectStatement(DirectTransaction& transaction, const QString& sql);
    ~DirectStatement();
    DirectStatement(const DirectStatement&) = delete;
    DirectStatement& operator=(const DirectStatement&) = delete;

    // Runs the statement; raises DbError with the engine's reason when it
    // fails (the engine leaves nothing of the failing run behind).
    void execute(const SqlParams& params);
    // The rows the last run inserted, updated or deleted (those its kind of
    // statement changes: an INSERT ... SELECT counts its inserts).
    int rowsAffected() const;

    // Moves to the next row of the last run's result; false after the last.
    bool next();
    bool isNull(int column) const;
    // The column of the current row: a text as QString, an integer as int
    // (qlonglong for a BIGINT), a scaled or floating number as double.
    QVariant value(int column) const;
    // Closes the result of the last run.
    void finish();

private:
    struct Handles;
    void bind(const SqlParams& params);
    [[noreturn]] void fail(const void* status) const;
    DirectTransaction& m_transaction;
    QString m_sql;
    std::unique_ptr<Handles> m_handles;
};

} // namespace tesmarin
