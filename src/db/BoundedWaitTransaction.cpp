/*
 * Runs bounded-wait writes on a Firebird connection through the client library, on the
 * connection's own attachment. BoundedWaitTransaction starts a read-committed write transaction
 * with an explicit lock time-out and rolls it back when destroyed unless commit() ended it first.
 * BoundedWaitStatement prepares SQL in that transaction and binds positional or named values into
 * buffers it keeps between runs. It executes, sorts engine failures into WriteFailure kinds, and
 * reads row counts only when asked. writeWithRetries opens a fresh transaction for each attempt
 * and retries conflicts after a growing random pause, reporting and stopping through the calling
 * thread's WorkControl.
 */
#include "db/BoundedWaitTransaction.h"

#include "core/WorkControl.h"
#include "db/ClientLibrary.h"
#include "db/DbError.h"
#include "db/FirebirdStatus.h"
#include "db/PositionalParameters.h"
#include "db/SqlConnection.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QStringEncoder>
#include <QThread>
#include <QVariant>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace tesmarin {

namespace {

// The groups are tested in order, so a status that carries both a lock conflict and a duplicate
// key counts as Conflict; a status that matches no listed code is Refused.
WriteFailure classify(const ISC_STATUS* status) {
    for (const ISC_STATUS code : {isc_lock_timeout, isc_lock_conflict, isc_update_conflict, isc_deadlock}) {
        if (firebirdStatusHas(status, code))
            return WriteFailure::Conflict;
    }
    for (const ISC_STATUS code : {isc_unique_key_violation, isc_no_dup}) {
        if (firebirdStatusHas(status, code))
            return WriteFailure::DuplicateKey;
    }
    for (const ISC_STATUS code :
         {isc_network_error, isc_net_read_err, isc_net_write_err, isc_lost_db_connection, isc_conn_lost,
          isc_shutdown, isc_att_shutdown, isc_bad_db_handle, isc_bad_trans_handle}) {
        if (firebirdStatusHas(status, code))
            return WriteFailure::ConnectionLost;
    }
    return WriteFailure::Refused;
}

// The text a QVariant holds, read in place when it holds a QString (the
// usual case, and a conversion through the meta-type system otherwise costs
// more than the rest of binding it).
QString textOf(const QVariant& value) {
    // Copies the held QString straight from the variant's storage; any other type goes through
    // toString().
    if (value.metaType() == QMetaType::fromType<QString>())
        return *static_cast<const QString*>(value.constData());
    return value.toString();
}

} // namespace

// A transaction handle of 0 means the transaction has ended or never started; commit() and the
// destructor both test for it.
struct BoundedWaitTransaction::State {
    SqlConnection& connection;
    isc_db_handle attachment = 0;
    isc_tr_handle transaction = 0;
};

BoundedWaitTransaction::BoundedWaitTransaction(SqlConnection& connection, int lockTimeoutSeconds)
    : m_state(std::make_unique<State>(State{connection})) {
    // This transaction is kept apart from the connection's Transaction guard, so it is refused
    // while a guard is open.
    if (connection.hasOpenTransaction())
        throw DbError(connection.label(), QStringLiteral("変更の単位 (Transaction) が開かれています"));
    // 0 means the connection has no open attachment; the connection's own open error is reported,
    // or a generic text when it has none.
    m_state->attachment = attachmentOf(connection);
    if (m_state->attachment == 0) {
        const QString reason = connection.openError();
        throw DbError(connection.label(),
                      reason.isEmpty() ? QStringLiteral("接続が開かれていません") : reason);
    }
    // A time-out of 0 or less becomes 1 second. For 15, the block ends with the length byte 4 and
    // then the bytes 15, 0, 0, 0.
    const auto timeout = static_cast<quint32>(std::max(1, lockTimeoutSeconds));
    // Version 3 block: write, read committed seeing the latest committed
    // version of a row, waiting for a held row at most `timeout` seconds
    // (the time-out as a length byte and a little-endian number).
    const char parameters[] = {isc_tpb_version3,
                               isc_tpb_write,
                               isc_tpb_read_committed,
                               isc_tpb_rec_version,
                               isc_tpb_wait,
                               isc_tpb_lock_timeout,
                               4,
                               static_cast<char>(timeout & 0xff),
                               static_cast<char>((timeout >> 8) & 0xff),
                               static_cast<char>((timeout >> 16) & 0xff),
                               static_cast<char>((timeout >> 24) & 0xff)};
    ISC_STATUS_ARRAY status{};
    // One attachment is passed; on failure the handle stays 0, so nothing later treats the failed
    // start as a live transaction.
    if (isc_start_transaction(status, &m_state->transaction, 1, &m_state->attachment,
                              static_cast<unsigned short>(sizeof parameters), parameters) != 0) {
        m_state->transaction = 0;
        throw DbError(connection.label(), firebirdStatusText(status));
    }
}

// Runs only when commit() did not already clear the handle; any rollback error is ignored.
BoundedWaitTransaction::~BoundedWaitTransaction() {
    if (m_state->transaction != 0) {
        ISC_STATUS_ARRAY status{};
        // A connection that is gone has nothing left to roll back.
        isc_rollback_transaction(status, &m_state->transaction);
    }
}

// A second commit, or a commit after a failed one, throws because the handle is already 0.
void BoundedWaitTransaction::commit() {
    if (m_state->transaction == 0)
        throw DbError(m_state->connection.label(), QStringLiteral("トランザクションは終了しています"));
    ISC_STATUS_ARRAY status{};
    if (isc_commit_transaction(status, &m_state->transaction) != 0) {
        // The reason is read before the rollback, which writes its own status array; the handle is
        // cleared either way, so the destructor then does nothing.
        const QString reason = firebirdStatusText(status);
        ISC_STATUS_ARRAY rollbackStatus{};
        isc_rollback_transaction(rollbackStatus, &m_state->transaction);
        m_state->transaction = 0;
        throw DbError(m_state->connection.label(), reason);
    }
    m_state->transaction = 0;
}

// The statement handle, its parameter descriptor and a nullable flag for each parameter.
struct BoundedWaitStatement::Handles {
    isc_stmt_handle statement = 0;
    XsqldaPointer parameters;
    std::vector<bool> nullable; // per parameter, as described when prepared
};

BoundedWaitStatement::BoundedWaitStatement(BoundedWaitTransaction& transaction, const QString& sql,
                                           NullText nullText)
    : m_transaction(transaction), m_handles(std::make_unique<Handles>()), m_nullText(nullText) {
    BoundedWaitTransaction::State& state = *transaction.m_state;
    ISC_STATUS_ARRAY status{};
    // positionalStatement rewrites the named parameters as positional ones and records their
    // names, in order, in m_parameterNames.
    const QByteArray text = positionalStatement(sql, m_parameterNames).toUtf8();
    // Throws with the SQL text attached, so the error shows which statement failed to prepare.
    auto fail = [&] { throw DbError(state.connection.label(), firebirdStatusText(status), sql); };
    if (isc_dsql_allocate_statement(status, &state.attachment, &m_handles->statement) != 0)
        fail();
    if (isc_dsql_prepare(status, &state.transaction, &m_handles->statement, 0, text.constData(),
                         SQL_DIALECT_V6, nullptr) != 0)
        fail();
    // Parameters are first described into a one-slot descriptor; sqld then gives the real count.
    // With 4 parameters, sqld 4 exceeds sqln 1, so a 4-slot descriptor is made and described
    // again.
    m_handles->parameters = newDescriptor(1);
    if (isc_dsql_describe_bind(status, &m_handles->statement, SQLDA_VERSION1, m_handles->parameters.get()) !=
        0)
        fail();
    const short count = m_handles->parameters->sqld;
    if (count > m_handles->parameters->sqln) {
        m_handles->parameters = newDescriptor(count);
        if (isc_dsql_describe_bind(status, &m_handles->statement, SQLDA_VERSION1,
                                   m_handles->parameters.get()) != 0)
            fail();
    }
    // Bit 0 of sqltype marks a parameter whose column accepts NULL.
    for (short i = 0; i < count; ++i)
        m_handles->nullable.push_back((m_handles->parameters->sqlvar[i].sqltype & 1) != 0);
}

BoundedWaitStatement::~BoundedWaitStatement() {
    if (m_handles->statement != 0) {
        ISC_STATUS_ARRAY status{};
        isc_dsql_free_statement(status, &m_handles->statement, DSQL_drop);
    }
}

// For each name in statement order, tries the index cached from the last run before searching. For
// names [A, B] and params [(B,1), (A,2)], the first run caches A at 1 and B at 0; later runs in
// the same order skip the search. With duplicate names, the first match wins.
bool BoundedWaitStatement::bindNamed(const SqlParams& params, QVariantList& values) {
    values.clear();
    values.reserve(m_parameterNames.size());
    // Keeps the indexes cached from earlier runs; only slots for new names start at -1.
    m_namedAt.resize(static_cast<size_t>(m_parameterNames.size()), -1);
    for (qsizetype n = 0; n < m_parameterNames.size(); ++n) {
        const QString& name = m_parameterNames.at(n);
        qsizetype at = m_namedAt[static_cast<size_t>(n)];
        if (at < 0 || at >= params.size() || params.at(at).first != name) {
            const auto found = std::find_if(params.cbegin(), params.cend(),
                                            [&](const auto& param) { return param.first == name; });
            // A name with no value fails as Refused before anything is bound.
            if (found == params.cend()) {
                m_failure = WriteFailure::Refused;
                m_error = QStringLiteral("parameter %1 has no value").arg(name);
                return false;
            }
            at = found - params.cbegin();
            m_namedAt[static_cast<size_t>(n)] = at;
        }
        const QVariant& value = params.at(at).second;
        // A null QString is detected in place; an empty but non-null text binds as that text.
        const bool nullText = value.metaType() == QMetaType::fromType<QString>() &&
                              static_cast<const QString*>(value.constData())->isNull();
        if (!nullText)
            values.append(value);
        else if (const auto position = static_cast<size_t>(values.size());
                 m_nullText == NullText::NullWhereAllowed &&
                 (position >= m_handles->nullable.size() || m_handles->nullable[position]))
            values.append(QVariant());
        else
            values.append(QString(QLatin1String("")));
    }
    return true;
}

bool BoundedWaitStatement::exec(const SqlParams& params) {
    m_failure = WriteFailure::None;
    m_error.clear();
    // Bound into the kept list (a run with the list itself would bind it
    // into itself).
    QVariantList values = std::move(m_values);
    const bool bound = bindNamed(params, values);
    const bool ran = bound && exec(values);
    m_values = std::move(values);
    return ran;
}

// The descriptor's sqldata and sqlind are pointed into data and nulls, so the caller must keep
// both alive and untouched until execution.
bool BoundedWaitStatement::bind(const QVariantList& values, std::vector<QByteArray>& data,
                                std::vector<short>& nulls) {
    XSQLDA* parameters = m_handles->parameters.get();
    const int count = parameters->sqld;
    if (values.size() != count) {
        m_failure = WriteFailure::Refused;
        m_error =
            QStringLiteral("parameter count mismatch: %1 given, %2 expected").arg(values.size()).arg(count);
        return false;
    }
    // Every value is handed over as a number or a text with its own length;
    // the engine converts it to the column's type and checks that it fits.
    data.resize(static_cast<size_t>(count));
    // An indicator of 0 means not null.
    nulls.assign(static_cast<size_t>(count), 0);
    for (int i = 0; i < count; ++i) {
        XSQLVAR& variable = parameters->sqlvar[i];
        const QVariant& value = values.at(i);
        QByteArray& buffer = data[static_cast<size_t>(i)];
        variable.sqlind = &nulls[static_cast<size_t>(i)];
        variable.sqlscale = 0;
        const int typeId = value.metaType().id();
        // NULL is sent as an empty VARYING with indicator -1, whatever the column's declared type.
        if (value.isNull()) {
            nulls[static_cast<size_t>(i)] = -1;
            variable.sqltype = SQL_VARYING | 1;
            variable.sqllen = 0;
            buffer.fill('\0', sizeof(short));
        } else if (typeId == QMetaType::Int || typeId == QMetaType::LongLong || typeId == QMetaType::UInt ||
                   typeId == QMetaType::Short || typeId == QMetaType::Bool) {
            // Int, LongLong, UInt, Short and Bool go as a native-order 64-bit integer; every other
            // type, doubles included, goes as text.
            const qint64 number = value.toLongLong();
            variable.sqltype = SQL_INT64 | 1;
            variable.sqllen = sizeof(qint64);
            buffer.resize(sizeof number);
            std::memcpy(buffer.data(), &number, sizeof number);
        } else {
            const QString text = textOf(value);
            // The text after its length, converted in place.
            buffer.resize(qsizetype(sizeof(short)) + text.size() * 3);
            char* const start = buffer.data() + sizeof(short);
            // appendToBuffer returns the end of what it wrote, so the difference is the byte
            // count.
            const qsizetype size = m_encoder.appendToBuffer(start, text) - start;
            // The limit is checked before the length is narrowed to short.
            if (size > longestParameterText) {
                m_failure = WriteFailure::Refused;
                m_error = QStringLiteral("string right truncation: parameter %1 is longer than %2 bytes")
                              .arg(i + 1)
                              .arg(longestParameterText);
                return false;
            }
            const auto length = static_cast<short>(size);
            variable.sqltype = SQL_VARYING | 1;
            variable.sqllen = length;
            // A text of the described character set when the column has
            // one (the connection's UTF8), otherwise UTF-8 bytes as they are.
            std::memcpy(buffer.data(), &length, sizeof length);
        }
        variable.sqldata = buffer.data();
    }
    return true;
}

// Binds into local buffers and leaves the kept run buffers alone. Only the first column of the
// first row is read, coerced to a 64-bit integer. With max(id)+1 on an empty table the result is
// NULL, so fallback is returned.
bool BoundedWaitStatement::readInteger(const SqlParams& params, qint64& value, qint64 fallback) {
    BoundedWaitTransaction::State& state = *m_transaction.m_state;
    m_failure = WriteFailure::None;
    m_error.clear();
    m_inserted = 0;
    m_updated = 0;
    QVariantList values;
    std::vector<QByteArray> data;
    std::vector<short> nulls;
    if (!bindNamed(params, values) || !bind(values, data, nulls))
        return false;
    XsqldaPointer columns = newDescriptor(1);
    ISC_STATUS_ARRAY status{};
    auto failed = [&] {
        m_failure = classify(status);
        m_error = firebirdStatusText(status).simplified();
        return false;
    };
    // Output columns are described into one slot, which is enough because only column 0 is used.
    if (isc_dsql_describe(status, &m_handles->statement, SQLDA_VERSION1, columns.get()) != 0)
        return failed();
    if (columns->sqld < 1) {
        m_failure = WriteFailure::Refused;
        m_error = QStringLiteral("the statement returns no column");
        return false;
    }
    qint64 number = 0;
    short isNull = 0;
    XSQLVAR& column = columns->sqlvar[0];
    column.sqltype = SQL_INT64 | 1;
    column.sqllen = sizeof(qint64);
    column.sqlscale = 0;
    column.sqldata = reinterpret_cast<char*>(&number);
    column.sqlind = &isNull;
    if (isc_dsql_execute(status, &state.transaction, &m_handles->statement, SQLDA_VERSION1,
                         m_handles->parameters.get()) != 0)
        return failed();
    const ISC_STATUS fetched = isc_dsql_fetch(status, &m_handles->statement, SQLDA_VERSION1, columns.get());
    // 100 means no row. In both the failure path and the success path the cursor is closed, so the
    // statement can run again in the transaction.
    if (fetched != 0 && fetched != 100) {
        ISC_STATUS_ARRAY closeStatus{};
        isc_dsql_free_statement(closeStatus, &m_handles->statement, DSQL_close);
        return failed();
    }
    value = fetched == 100 || isNull != 0 ? fallback : number;
    ISC_STATUS_ARRAY closeStatus{};
    isc_dsql_free_statement(closeStatus, &m_handles->statement, DSQL_close);
    return true;
}

// Counts are marked as read before execution, so a failed run reports 0 rows without asking the
// engine; only a successful run leaves them to be fetched.
bool BoundedWaitStatement::exec(const QVariantList& values) {
    BoundedWaitTransaction::State& state = *m_transaction.m_state;
    m_failure = WriteFailure::None;
    m_error.clear();
    m_inserted = 0;
    m_updated = 0;
    m_countsRead = true;
    XSQLDA* parameters = m_handles->parameters.get();
    if (!bind(values, m_data, m_nulls))
        return false;
    ISC_STATUS_ARRAY status{};
    if (isc_dsql_execute(status, &state.transaction, &m_handles->statement, SQLDA_VERSION1, parameters) !=
        0) {
        m_failure = classify(status);
        m_error = firebirdStatusText(status).simplified();
        return false;
    }
    m_countsRead = false;
    return true;
}

int BoundedWaitStatement::insertedRows() const {
    readRowCounts();
    return m_inserted;
}

int BoundedWaitStatement::updatedRows() const {
    readRowCounts();
    return m_updated;
}

// The answer starts with the item byte and a 2-byte length, followed by entries of a kind byte, a
// 2-byte little-endian length and a value. Parsing starts after that first header and stops at
// isc_info_end, at a negative length or at a length past the buffer. Only the insert and update
// counts are kept; if the call fails, both stay at the 0 that exec() set.
void BoundedWaitStatement::readRowCounts() const {
    if (m_countsRead)
        return;
    m_countsRead = true;
    // The rows the last run changed, by kind.
    ISC_STATUS_ARRAY status{};
    const char request[] = {isc_info_sql_records};
    char answer[64] = {};
    if (isc_dsql_sql_info(status, &m_handles->statement, sizeof request, request, sizeof answer, answer) ==
            0 &&
        answer[0] == isc_info_sql_records) {
        const char* end = answer + sizeof answer;
        for (const char* item = answer + 3; item + 3 <= end && *item != isc_info_end;) {
            const char kind = item[0];
            const short length = static_cast<short>(isc_vax_integer(item + 1, 2));
            if (length < 0 || item + 3 + length > end)
                break;
            const int rows = static_cast<int>(isc_vax_integer(item + 3, length));
            if (kind == isc_info_req_insert_count)
                m_inserted = rows;
            else if (kind == isc_info_req_update_count)
                m_updated = rows;
            item += 3 + length;
        }
    }
}

// DuplicateKey counts as a conflict because a retry sees the other transaction's row and updates
// it; None, ConnectionLost and Refused give Failed.
BoundedWriteEnd BoundedWriteEnd::after(const BoundedWaitStatement& failed) {
    const bool conflict =
        failed.failure() == WriteFailure::Conflict || failed.failure() == WriteFailure::DuplicateKey;
    return {conflict ? Kind::Conflict : Kind::Failed, failed.error()};
}

namespace {
// Sleeps for `milliseconds` in short steps; false as soon as the work is
// asked to stop.
bool pauseUnlessStopped(int milliseconds, const WorkControl* control) {
    // Wakes at most every 20 ms to check for a stop; without a control it always sleeps the full
    // time, so a 300 ms pause takes about 15 steps.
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
} // namespace

BoundedWriteEnd writeWithRetries(SqlConnection& connection, const BoundedWriteRetries& retries,
                                 const std::function<BoundedWriteEnd(BoundedWaitTransaction&)>& write) {
    BoundedWriteEnd end;
    // Values of 0 or less still give one attempt, and the first attempt never pauses, so end is
    // always set.
    const int attempts = std::max(1, retries.attempts);
    // Work running beside a window says why it waits, and may be stopped
    // during the pause (the unit stays undone: it ends as the conflict).
    WorkControl* control = WorkControl::ofThisThread();
    bool saidWaiting = false;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        if (attempt > 1) {
            if (control != nullptr) {
                control->setStatus(
                    QStringLiteral("他の端末の処理を待っています (%1/%2)").arg(attempt).arg(attempts));
                saidWaiting = true;
            }
            // The other workstation's transaction ends meanwhile; pauses
            // that differ between workstations keep them from meeting again.
            if (!pauseUnlessStopped(static_cast<int>(attempt - 1) *
                                        int(QRandomGenerator::global()->bounded(50U, 250U)),
                                    control))
                break;
        }
        try {
            // Each attempt gets a new transaction; a non-Committed end lets it go out of scope,
            // which rolls it back.
            BoundedWaitTransaction unit(connection, retries.lockTimeoutSeconds);
            end = write(unit);
            if (end.committed())
                unit.commit();
        } catch (const DbError& error) {
            end = {BoundedWriteEnd::Kind::Failed,
                   error.reason().isEmpty() ? error.message() : error.reason()};
        }
        // Only Conflict is retried; Committed and Failed end the loop.
        if (end.kind != BoundedWriteEnd::Kind::Conflict)
            break;
    }
    // Clears the status only when this call set it, so a status line written by the work itself is
    // not erased.
    if (saidWaiting)
        control->setStatus(QString());
    return end;
}

} // namespace tesmarin
