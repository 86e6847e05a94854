#pragma once

#include "db/SqlConnection.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

namespace tesmarin {

// Why a statement run with DirectStatement::tryExecute failed.
enum class WriteFailure {
    None,
    // Another transaction holds or has just changed the row: a lock
    // conflict, an update conflict, a deadlock or the lock time-out. The
    // transaction should be rolled back and the work tried again.
    Conflict,
    // A row with the same key appeared after the statement looked for it:
    // another transaction stored it in the meantime.
    DuplicateKey,
    // The connection to the database is gone.
    ConnectionLost,
    // The database refused the values (too long, not a number, out of
    // range...); the statement changed nothing and the transaction goes on.
    Refused,
};

// How a DirectStatement binds a null text (a QString that is null rather
// than empty): the records of the clinic keep both.
enum class NullText {
    // NULL always.
    Null,
    // NULL where the parameter takes one, an empty text where it does not.
    NullWhereAllowed,
    // An empty text always, as the clinic's other writes store a record's
    // texts (clinicrows::nonNullTexts).
    Empty,
};

// The rows one run of a statement changed, by kind.
struct ChangedRows {
    int inserted = 0;
    int updated = 0;
    int deleted = 0;
};

// A write transaction of long loads, run through the engine's client
// library on the attachment of a Firebird connection rather than through
// Qt's QIBASE driver. The driver converts every value on every run, builds
// its parameter descriptor anew, and asks the engine about the statement
// after each one; for a load of a hundred thousand rows that costs more than
// the engine's own work. A DirectStatement is prepared once and keeps one
// buffer per parameter that each run fills in place.
//
// By default the transaction takes the same parameters as the driver's
// transactions (the engine's defaults: a snapshot that waits for a row
// another transaction holds, however long that takes). Work that several
// workstations do on the same rows at once (the imports of receipt files,
// the numbered rows, the workstations' turns) asks for a BoundedWait
// instead: read committed, seeing the latest committed version of a row, so
// that a row another workstation stored a moment ago is updated rather than
// refused as a conflict with an old snapshot; and a wait for a row another
// transaction holds of at most lockTimeoutSeconds, after which the
// statement fails with a Conflict.
//
// The transaction rolls back unless commit() is called; its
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
    struct BoundedWait {
        int lockTimeoutSeconds = 15; // at least 1
    };
    DirectTransaction(SqlConnection& connection, BoundedWait wait);
    ~DirectTransaction();
    DirectTransaction(const DirectTransaction&) = delete;
    DirectTransaction& operator=(const DirectTransaction&) = delete;

    // Commits the changes so far and keeps the transaction, and the
    // statements prepared in it, open (the engine goes on in a new
    // transaction with the same parameters, so rows it held are free).
    // Raises DbError when the commit fails.
    void commitRetaining();
    // Raises DbError when the commit fails; the transaction is rolled back
    // then.
    void commit();
    // Undoes the changes since the last commit and keeps the transaction,
    // and the statements prepared in it, open: the engine ends the
    // transaction that held the rows (other transactions waiting for them
    // go on) and goes on in a new one with the same parameters. Raises
    // DbError when the engine refuses (the connection is gone).
    void rollbackRetaining();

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
    DirectTransaction(SqlConnection& connection, std::vector<char> parameters);
    void runImmediate(const QString& sql);
    struct State;
    std::unique_ptr<State> m_state;
};

// A statement prepared once in a DirectTransaction and run any number of
// times with SqlParams (named parameters, ':name') or, for a statement with
// '?' parameters, a list of values in their order. Values are bound as the
// QIBASE driver binds them, without its conversions on every run: a null
// QVariant binds NULL, a null QString as the statement's NullText says
// (NULL unless told otherwise); a number bound to an integer
// parameter is handed over as a number; a text as UTF-8 (the connections'
// character set) with its own length, which the engine converts to the
// parameter's type and refuses when it does not fit (the driver cut such a
// text to the column's width without a word); anything else as its text.
//
// execute() raises the engine's refusal; tryExecute() tells it as a
// WriteFailure, for work that reacts to each kind (tries a unit again after
// a conflict, refuses one row and goes on).
//
// A select, or a change with RETURNING, leaves its rows to be read with
// next()/value() until the next run or finish().
class DirectStatement {
public:
    // Raises DbError with the engine's reason when it cannot be prepared.
    DirectStatement(DirectTransaction& transaction, const QString& sql, NullText nullText = NullText::Null);
    ~DirectStatement();
    DirectStatement(const DirectStatement&) = delete;
    DirectStatement& operator=(const DirectStatement&) = delete;

    // Runs the statement; raises DbError with the engine's reason when it
    // fails (the engine leaves nothing of the failing run behind).
    void execute(const SqlParams& params);
    // Runs the statement; false when it failed (failure() and error() say
    // why: the engine's text, or the binding's when a value did not fit or
    // was missing, a Refused). A failed run leaves nothing of itself behind.
    bool tryExecute(const SqlParams& params);
    // The same for a statement with '?' parameters, given in their order.
    bool tryExecuteInOrder(const QVariantList& values);
    WriteFailure failure() const;
    const QString& error() const;

    // The rows the last run inserted, updated or deleted (those its kind of
    // statement changes: an INSERT ... SELECT counts its inserts).
    int rowsAffected() const;
    // The same by kind (an UPDATE OR INSERT or a MERGE tells a new row from
    // a replaced one).
    ChangedRows changedRows() const;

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
    void bind(const QVariantList& values);
    void bindValue(qsizetype n, const QVariant& value);
    // Runs the bound statement; false with the engine's status in `status`
    // when it failed.
    bool run(void* status);
    // Keeps the failure's kind and text; false.
    bool failed(const void* status);
    // Binds with bindValues and runs: false with the failure noted when the
    // binding or the run fails.
    bool tryBoundRun(const std::function<void()>& bindValues);
    [[noreturn]] void fail(const void* status) const;
    DirectTransaction& m_transaction;
    QString m_sql;
    std::unique_ptr<Handles> m_handles;
};

} // namespace tesmarin
