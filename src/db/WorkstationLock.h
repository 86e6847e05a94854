#pragma once

#include "db/DirectStatement.h"

#include <QString>
#include <QTextStream>
#include <functional>
#include <memory>

namespace tesmarin {

class SqlConnection;

// The name of the lock that the imports of receipt files (the patient
// import and the receipt import) take in turn: they write the same patient
// rows, and two imports of one month write the same receipt rows.
QString receiptFileImportLockName();
// How long an import of a receipt file waits for the imports of other
// workstations before it gives up: several full months imported one after
// the other.
constexpr int receiptFileImportWaitSeconds = 600;

// What an import says when another workstation's import of a receipt file
// went on through its whole wait (nothing was changed).
QString otherImportRunningMessage(int waitedSeconds);

// The wait of a command without a window: one line on the error stream
// when the wait begins, "ほかの端末の取込が終わるのを待っています…".
std::function<bool(int waitedSeconds)> waitingForOtherImportNotice(QTextStream& err);

// A lock that workstations (and processes of one embedded installation)
// take in turn for work that must not run at the same time on one clinic
// database, such as two imports of the same receipt file.
//
// The lock is the row of its name in the table WORKLOCK, changed by a
// DirectTransaction with a BoundedWait that stays open while the lock is held, on a
// connection of its own to the same database (so that the work's
// connection may close, fail or be opened again meanwhile): another
// workstation's change of the row waits for it, a lock time-out at a time,
// and takes it when it is rolled back. The engine rolls the transaction
// back when the holding program ends in any way (a crash, a lost
// connection), so a lock is never left behind. Nothing is stored: the row
// keeps its last committed state.
class WorkstationLock {
public:
    enum class Outcome {
        Held,
        // Another workstation held the lock through the whole wait.
        TimedOut,
        // The database has no lock table (an upgrade that has not run):
        // the work goes on without the lock.
        Unavailable,
        // The database failed (error() says why).
        Failed,
    };

    WorkstationLock(SqlConnection& connection, QString name);
    ~WorkstationLock();
    WorkstationLock(const WorkstationLock&) = delete;
    WorkstationLock& operator=(const WorkstationLock&) = delete;

    // Takes the lock, waiting at most maxWaitSeconds for another holder;
    // `waiting` is called after every wait step of stepSeconds (the lock
    // time-out of one attempt) with the seconds waited so far, and ends the
    // wait early (TimedOut) when it returns false.
    Outcome acquire(int maxWaitSeconds, const std::function<bool(int waitedSeconds)>& waiting = {},
                    int stepSeconds = 2);
    // Gives the lock up (also done when the object ends).
    void release();

    bool held() const { return m_transaction != nullptr; }
    // Seconds spent waiting for another holder by the last acquire().
    int waitedSeconds() const { return m_waitedSeconds; }
    // The engine's text of a failure.
    const QString& error() const { return m_error; }

private:
    SqlConnection& m_connection;
    QString m_name;
    std::unique_ptr<SqlConnection> m_own; // the lock's connection
    std::unique_ptr<DirectTransaction> m_transaction;
    int m_waitedSeconds = 0;
    QString m_error;
};

} // namespace tesmarin
