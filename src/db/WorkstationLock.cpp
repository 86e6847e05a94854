#include "db/WorkstationLock.h"

#include "core/Clock.h"
#include "db/DbError.h"
#include "db/SqlConnection.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <algorithm>

namespace tesmarin {

QString receiptFileImportLockName() {
    return QStringLiteral("RECEIPT_FILE_IMPORT");
}

QString otherImportRunningMessage(int waitedSeconds) {
    return QStringLiteral("ほかの端末がレセ電データを取り込んでいるため、取込を始められませんでした"
                          "（%1秒待ちました）。\n何も変更していません。ほかの端末の取込が終わってから、"
                          "もう一度取り込んでください。")
        .arg(waitedSeconds);
}

std::function<bool(int waitedSeconds)> waitingForOtherImportNotice(QTextStream& err) {
    return [&err, told = false](int) mutable {
        if (!told)
            err << QStringLiteral("ほかの端末の取込が終わるのを待っています…") << Qt::endl;
        told = true;
        return true;
    };
}

WorkstationLock::WorkstationLock(SqlConnection& connection, QString name)
    : m_connection(connection), m_name(std::move(name)) {}

WorkstationLock::~WorkstationLock() {
    release();
}

void WorkstationLock::release() {
    // Rolled back: the row keeps its committed state and the next waiter
    // takes it at once.
    m_transaction.reset();
    m_own.reset();
}

WorkstationLock::Outcome WorkstationLock::acquire(int maxWaitSeconds,
                                                  const std::function<bool(int waitedSeconds)>& waiting,
                                                  int stepSeconds) {
    release();
    m_waitedSeconds = 0;
    m_error.clear();
    stepSeconds = std::max(1, stepSeconds);
    QElapsedTimer waited;
    waited.start();
    // A connection of its own, with the work connection's database and
    // login.
    const QSqlDatabase work = m_connection.database();
    m_own = std::make_unique<SqlConnection>(work.driverName(), m_connection.label());
    if (!m_own->open(work.databaseName(), work.userName(), work.password(), work.connectOptions(),
                     work.hostName(), work.port())) {
        m_error = m_own->openError();
        m_own.reset();
        return Outcome::Failed;
    }
    try {
        const QDateTime now = Clock::now();
        const SqlParams values = {{QStringLiteral("name"), m_name},
                                  {QStringLiteral("rdate"), stampDate(now)},
                                  {QStringLiteral("rtime"), stampTime(now)}};
        for (;;) {
            // The row is stored (committed) before it is held: waiters then
            // wait for the holder's change of an existing row. Two
            // transactions that each inserted the missing row would wait for
            // each other's insert instead, time out together and meet again.
            {
                DirectTransaction unit(*m_own, DirectTransaction::BoundedWait{stepSeconds});
                DirectStatement insert(
                    unit,
                    QStringLiteral("insert into \"WORKLOCK\" (\"LOCK_NAME\", \"RDATE\", \"RTIME\") "
                                   "select :name, :rdate, :rtime from RDB$DATABASE where not exists "
                                   "(select 1 from \"WORKLOCK\" where \"LOCK_NAME\" = :name)"),
                    NullText::NullWhereAllowed);
                // Another workstation storing it at the same moment is as good.
                if (insert.tryExecute(values))
                    unit.commit();
            }
            auto transaction =
                std::make_unique<DirectTransaction>(*m_own, DirectTransaction::BoundedWait{stepSeconds});
            DirectStatement take(*transaction,
                                 QStringLiteral("update \"WORKLOCK\" set \"RDATE\" = :rdate, \"RTIME\" = "
                                                ":rtime where \"LOCK_NAME\" = :name"),
                                 NullText::NullWhereAllowed);
            for (;;) {
                if (take.tryExecute(values)) {
                    if (take.changedRows().updated == 0)
                        break; // the row is gone (deleted by hand): stored again
                    m_waitedSeconds = int(waited.elapsed() / 1000);
                    m_transaction = std::move(transaction);
                    return Outcome::Held;
                }
                if (take.failure() != WriteFailure::Conflict &&
                    take.failure() != WriteFailure::DuplicateKey) {
                    m_error = take.error();
                    return Outcome::Failed;
                }
                // Another holder: its transaction ended with a change of the
                // row (tried again at once) or is still open after a step.
                m_waitedSeconds = int(waited.elapsed() / 1000);
                m_error = take.error();
                if (waited.elapsed() >= qint64(maxWaitSeconds) * 1000 ||
                    (waiting && !waiting(m_waitedSeconds)))
                    return Outcome::TimedOut;
                // A holder that committed a change ends the wait at once with
                // a conflict; a short pause keeps this from spinning.
                QThread::msleep(50);
            }
        }
    } catch (const DbError& error) {
        m_error = error.reasonOrMessage();
        // A missing table is refused when the statement is prepared.
        try {
            QSqlQuery table = m_own->select(
                QStringLiteral("select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'WORKLOCK'"));
            if (!table.next()) {
                m_own.reset();
                return Outcome::Unavailable;
            }
        } catch (const DbError&) {
            // The connection failed: reported as the failure above.
        }
        m_own.reset();
        return Outcome::Failed;
    }
}

} // namespace tesmarin
