#pragma once

#include "db/DirectStatement.h"
#include "db/SqlConnection.h"

#include <QString>
#include <functional>

namespace tesmarin {

// Units of writes that several workstations may do on the same rows at
// once (the imports of receipt files, the numbered rows): each unit runs in
// a DirectTransaction with a BoundedWait, so it never waits without bound
// for another workstation's rows, and a unit that meets another
// workstation's work is rolled back and tried again.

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
    static BoundedWriteEnd after(const DirectStatement& failed);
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

// Runs `write` as one unit of the open transaction `unit` (a BoundedWait
// one) and commits it, keeping the transaction and its statements open
// (commitRetaining), when `write` returns a Committed end; any other end
// rolls the unit back, the transaction staying open (rollbackRetaining),
// so the statements that work prepared once serve every unit and every
// attempt. A unit that ends in a Conflict is tried again after a random
// pause that grows with each attempt (workstations that met then do not
// meet again at once), at most retries.attempts times in all: by then the
// other workstation's rows are committed and the unit replaces them
// (retries.lockTimeoutSeconds is the unit's transaction's). `write` is
// called once per attempt and starts afresh each time (what it counted in a
// rolled-back attempt does not count). A DbError on the way (a statement
// cannot be prepared, the commit fails) ends the unit as Failed with the
// engine's text. Returns the end of the last attempt.
//
// Under long work (WorkControl::ofThisThread()) the pauses before a retry
// set the work's status line ("他の端末の処理を待っています (2/5)", cleared at
// the end), and a stop request ends the pause and the retries at once: the
// unit stays undone and its end is the conflict met last.
BoundedWriteEnd writeWithRetries(DirectTransaction& unit, const BoundedWriteRetries& retries,
                                 const std::function<BoundedWriteEnd()>& write);

// The same for a unit of its own: a DirectTransaction with a BoundedWait of
// retries.lockTimeoutSeconds is started on the connection and ended
// (committed or rolled back) with the unit; `write` prepares what it runs
// in it. Failing to start the transaction ends the unit as Failed.
BoundedWriteEnd writeWithRetries(SqlConnection& connection, const BoundedWriteRetries& retries,
                                 const std::function<BoundedWriteEnd(DirectTransaction&)>& write);

// Runs a select whose first row's first column is an integer (a max()+1, a
// count()); false when it failed (the statement's failure() and error() say
// why). A select without a row, or a NULL, gives `fallback`.
bool readInteger(DirectStatement& select, const SqlParams& params, qint64& value, qint64 fallback = 0);

} // namespace tesmarin
