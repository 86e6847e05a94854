#pragma once

#include "db/SqlConnection.h"

#include <QString>
#include <QStringEncoder>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

namespace tesmarin {

// Why a statement of a BoundedWaitTransaction failed.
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

// A write transaction on a Firebird connection that never waits without
// bound for another one.
//
// Qt's QIBASE driver starts every transaction with an empty parameter
// block, which the engine reads as a snapshot transaction that waits for a
// row held by another transaction until that one ends, however long that
// takes; the driver offers no way to pass other parameters. Work that
// several workstations do on the same rows at once (importing one receipt
// file on two computers) therefore runs here instead: a read-committed
// transaction, started through the client library on the connection's own
// attachment, that waits at most lockTimeoutSeconds for a row and then
// fails with a Conflict. Read committed also lets a statement see what
// other workstations committed after the transaction began, so a row that
// another workstation stored a moment ago is updated rather than refused as
// a conflict with an old snapshot.
//
// The transaction rolls back unless commit() is called; its statements
// (BoundedWaitStatement) must end before it does. It is separate from the
// connection's Transaction guard and may not be opened while a guard is
// open on the same connection.
class BoundedWaitTransaction {
public:
    // Raises DbError when the connection is not open, a Transaction guard is
    // open on it, or the engine refuses to start the transaction.
    BoundedWaitTransaction(SqlConnection& connection, int lockTimeoutSeconds);
    ~BoundedWaitTransaction();
    BoundedWaitTransaction(const BoundedWaitTransaction&) = delete;
    BoundedWaitTransaction& operator=(const BoundedWaitTransaction&) = delete;

    // Raises DbError when the commit fails; the transaction is rolled back
    // then.
    void commit();

private:
    friend class BoundedWaitStatement;
    struct State;
    std::unique_ptr<State> m_state;
};

// How a statement with named parameters binds a null text (a QString that
// is null rather than empty): the records of the clinic keep both.
enum class NullText {
    // NULL where the column takes one, an empty text where it does not.
    NullWhereAllowed,
    // An empty text always, as the clinic's other writes store a record's
    // texts (clinicrows::nonNullTexts).
    Empty,
};

// A statement prepared in a BoundedWaitTransaction and run any number of
// times in it. Parameters are positional ('?', run with a list of values)
// or named (':name', run with SqlParams like the connection's statements);
// a null QVariant binds NULL, an integer binds a number and anything else
// its text, which the engine converts to the column's type (a text that
// does not fit is Refused). Statements without a result set (insert,
// update, delete, update or insert) are run with exec(); a select of one
// integer (the next free key of a table, taken inside the unit that inserts
// it) with readInteger().
class BoundedWaitStatement {
public:
    // Raises DbError when the statement cannot be prepared. nullText says
    // how exec(const SqlParams&) binds a null text.
    BoundedWaitStatement(BoundedWaitTransaction& transaction, const QString& sql,
                         NullText nullText = NullText::NullWhereAllowed);
    ~BoundedWaitStatement();
    BoundedWaitStatement(const BoundedWaitStatement&) = delete;
    BoundedWaitStatement& operator=(const BoundedWaitStatement&) = delete;

    // Runs the statement; false when it failed (failure() and error() say
    // why). A failed statement leaves nothing of itself behind.
    bool exec(const QVariantList& values);
    // Runs a statement with named parameters; a null text binds as the
    // statement's NullText says.
    bool exec(const SqlParams& params);

    // Runs a select whose first row's first column is an integer (a
    // max()+1, a count()); false when it failed (failure() and error() say
    // why). A select without a row, or a NULL, gives `fallback`.
    bool readInteger(const SqlParams& params, qint64& value, qint64 fallback = 0);

    WriteFailure failure() const { return m_failure; }
    // The engine's text of the last failure.
    const QString& error() const { return m_error; }
    // Rows the last successful run inserted and updated (asked of the
    // engine when first wanted, so runs whose counts nobody reads do not
    // pay for them).
    int insertedRows() const;
    int updatedRows() const;

private:
    struct Handles;
    // Binds the values to the statement's parameters; false (Refused) when
    // they do not fit it.
    bool bind(const QVariantList& values, std::vector<QByteArray>& data, std::vector<short>& nulls);
    bool bindNamed(const SqlParams& params, QVariantList& values);
    BoundedWaitTransaction& m_transaction;
    std::unique_ptr<Handles> m_handles;
    QStringList m_parameterNames; // of a statement with named parameters, in order
    NullText m_nullText;
    void readRowCounts() const;

    // Where each named parameter was found in the last SqlParams (callers
    // pass their parameters in the same order every run).
    std::vector<qsizetype> m_namedAt;
    // The values of the last run, kept so that a run allocates nothing new.
    QVariantList m_values;
    std::vector<QByteArray> m_data;
    std::vector<short> m_nulls;
    QStringEncoder m_encoder{QStringEncoder::Utf8};
    WriteFailure m_failure = WriteFailure::None;
    QString m_error;
    mutable bool m_countsRead = true;
    mutable int m_inserted = 0;
    mutable int m_updated = 0;
};

// How a unit of bounded-wait writes ended.
struct BoundedWriteEnd {
    enum class Kind {
        Committed,
        // Another workstation's work was in the way (WriteFailure::Conflict
        // or DuplicateKey): the unit was rolled back and may be tried again.
        Conflict,
        // The database failed; the unit was rolled back.
        Failed,
    };
    Kind kind = Kind::Committed;
    QString error; // the engine's text of the conflict or the failure

    bool committed() const { return kind == Kind::Committed; }
    // The end that a failed statement gives its unit: Conflict when another
    // transaction holds or has just stored the row, Failed otherwise.
    static BoundedWriteEnd after(const BoundedWaitStatement& failed);
};

// How long a unit of writes waits for a row that another workstation
// holds, and how often it is tried.
struct BoundedWriteRetries {
    // A transaction of another workstation's import ends within a second or
    // two; one that holds a row longer is stuck. Longer than the server's
    // deadlock scan (10 seconds by default), so that the server ends a true
    // deadlock by failing one side rather than both sides timing out
    // together and meeting again.
    int lockTimeoutSeconds = 15;
    int attempts = 5;
};

// Runs `write` in a BoundedWaitTransaction of its own and commits it when
// `write` returns a Committed end; any other end rolls it back. A unit that
// ends in a Conflict is tried again after a random pause that grows with
// each attempt (workstations that met then do not meet again at once), at
// most retries.attempts times in all: by then the other workstation's rows
// are committed and the unit replaces them. `write` is called once per
// attempt and starts afresh each time (what it counted in a rolled-back
// attempt does not count). A DbError on the way (the transaction cannot
// start, a statement cannot be prepared, the commit fails) ends the unit as
// Failed with the engine's text. Returns the end of the last attempt.
//
// Under long work (WorkControl::ofThisThread()) the pauses before a retry
// set the work's status line ("他の端末の処理を待っています (2/5)", cleared at
// the end), and a stop request ends the pause and the retries at once: the
// unit stays undone and its end is the conflict met last.
BoundedWriteEnd writeWithRetries(SqlConnection& connection, const BoundedWriteRetries& retries,
                                 const std::function<BoundedWriteEnd(BoundedWaitTransaction&)>& write);

} // namespace tesmarin
