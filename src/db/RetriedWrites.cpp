#include "db/RetriedWrites.h"

#include "core/WorkControl.h"
#include "db/DbError.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>
#include <algorithm>

namespace tesmarin {

BoundedWriteEnd BoundedWriteEnd::after(const DirectStatement& failed) {
    const bool conflict =
        failed.failure() == WriteFailure::Conflict || failed.failure() == WriteFailure::DuplicateKey;
    return {conflict ? Kind::Conflict : Kind::Failed, failed.error()};
}

bool readInteger(DirectStatement& select, const SqlParams& params, qint64& value, qint64 fallback) {
    if (!select.tryExecute(params))
        return false;
    value = select.next() && !select.isNull(0) ? select.value(0).toLongLong() : fallback;
    select.finish();
    return true;
}

namespace {

// Sleeps for `milliseconds` in short steps; false as soon as the work is
// asked to stop.
bool pauseUnlessStopped(int milliseconds, const WorkControl* control) {
    QElapsedTimer paused;
    paused.start();
    for (;;) {
        if (control != nullptr && control->cancelRequested())
            return false;
        const qint64 left = milliseconds - paused.elapsed();
        if (left <= 0)
            return true;
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(left, 20)));
    }
}

// Tries `attempt` up to retries.attempts times while it ends in a Conflict,
// pausing before each new try.
BoundedWriteEnd retried(const BoundedWriteRetries& retries, const std::function<BoundedWriteEnd()>& attempt) {
    BoundedWriteEnd end;
    const int attempts = std::max(1, retries.attempts);
    // Work running beside a window says why it waits, and may be stopped
    // during the pause (the unit stays undone: it ends as the conflict).
    WorkControl* control = WorkControl::ofThisThread();
    bool saidWaiting = false;
    for (int number = 1; number <= attempts; ++number) {
        if (number > 1) {
            if (control != nullptr) {
                control->setStatus(
                    QStringLiteral("他の端末の処理を待っています (%1/%2)").arg(number).arg(attempts));
                saidWaiting = true;
            }
            // The other workstation's transaction ends meanwhile; pauses
            // that differ between workstations keep them from meeting again.
            if (!pauseUnlessStopped(static_cast<int>(number - 1) *
                                        int(QRandomGenerator::global()->bounded(50U, 250U)),
                                    control))
                break;
        }
        end = attempt();
        if (end.kind != BoundedWriteEnd::Kind::Conflict)
            break;
    }
    if (saidWaiting)
        control->setStatus(QString());
    return end;
}

} // namespace

BoundedWriteEnd writeWithRetries(DirectTransaction& unit, const BoundedWriteRetries& retries,
                                 const std::function<BoundedWriteEnd()>& write) {
    return retried(retries, [&] {
        BoundedWriteEnd end;
        try {
            end = write();
            if (end.committed())
                unit.commitRetaining();
        } catch (const DbError& error) {
            end = {BoundedWriteEnd::Kind::Failed, error.reasonOrMessage()};
        }
        if (!end.committed()) {
            try {
                unit.rollbackRetaining();
            } catch (const DbError& error) {
                // The connection is gone: nothing is left to undo, and the
                // unit fails whatever it met.
                end = {BoundedWriteEnd::Kind::Failed,
                       end.error.isEmpty() ? error.reasonOrMessage() : end.error};
            }
        }
        return end;
    });
}

BoundedWriteEnd writeWithRetries(SqlConnection& connection, const BoundedWriteRetries& retries,
                                 const std::function<BoundedWriteEnd(DirectTransaction&)>& write) {
    return retried(retries, [&] {
        BoundedWriteEnd end;
        try {
            DirectTransaction unit(connection, DirectTransaction::BoundedWait{retries.lockTimeoutSeconds});
            end = write(unit);
            if (end.committed())
                unit.commit();
        } catch (const DbError& error) {
            end = {BoundedWriteEnd::Kind::Failed, error.reasonOrMessage()};
        }
        return end;
    });
}

} // namespace tesmarin
