/*
 * Runs Firebird transactions and prepared statements straight through the client library, on the
 * attachment that a SqlConnection already holds. DirectTransaction starts the engine transaction
 * and owns its handle. Its Savepoint nests inside it and counts its depth in the shared State.
 * DirectStatement reads that State as a friend: it prepares once against the transaction,
 * describes parameters and columns into buffers it keeps, and fills those buffers in place on each
 * run. Results come back either as a DbError or, for the try variants, as a WriteFailure and its
 * text kept on the statement. A statement needs its transaction to outlive it.
 */
#include "db/DirectStatement.h"

#include "db/ClientLibrary.h"
#include "db/DbError.h"
#include "db/FirebirdStatus.h"
#include "db/PositionalParameters.h"

#include <QSqlDriver>
#include <QStringEncoder>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ibase.h>
#include <limits>
#include <vector>

namespace tesmarin {

namespace {

// The engine's text of a failed call, its messages joined as the QIBASE
// driver joins them (so the log reads as it did for the driver's
// statements), on one line.
QString engineText(const ISC_STATUS* status) {
    // simplified() turns the line breaks between the engine's messages into single spaces, so a
    // failure fills one log line.
    return firebirdStatusText(status, QLatin1StringView(" - ")).simplified();
}

// Whether a failed call met a connection that is gone.
bool connectionLost(const ISC_STATUS* status) {
    // Any one of these codes in the status vector counts as a lost connection; isc_bad_db_handle
    // is among them because an attachment the engine no longer knows cannot be used again either.
    for (const ISC_STATUS code :
         {isc_network_error, isc_net_read_err, isc_net_write_err, isc_lost_db_connection, isc_conn_lost,
          isc_shutdown, isc_att_shutdown, isc_bad_db_handle}) {
        if (firebirdStatusHas(status, code))
            return true;
    }
    return false;
}

// The order of the checks decides mixed vectors: a status that holds a lock conflict and a
// unique-key violation is a Conflict. A dead transaction handle is reported as ConnectionLost, and
// every code not listed here falls through to Refused.
WriteFailure classify(const ISC_STATUS* status) {
    for (const ISC_STATUS code : {isc_lock_timeout, isc_lock_conflict, isc_update_conflict, isc_deadlock}) {
        if (firebirdStatusHas(status, code))
            return WriteFailure::Conflict;
    }
    for (const ISC_STATUS code : {isc_unique_key_violation, isc_no_dup}) {
        if (firebirdStatusHas(status, code))
            return WriteFailure::DuplicateKey;
    }
    if (connectionLost(status) || firebirdStatusHas(status, isc_bad_trans_handle))
        return WriteFailure::ConnectionLost;
    return WriteFailure::Refused;
}

// The transaction parameters of a bounded wait (version 3 block): write,
// read committed seeing the latest committed version of a row, waiting for
// a held row at most `seconds` (the time-out as a length byte and a
// little-endian number).
std::vector<char> boundedWaitParameters(int seconds) {
    // Zero or a negative count is raised to 1 second, because a zero time-out would stop the wait
    // altogether. Example: 300 seconds is 0x12C, which goes out as the bytes 0x2C, 0x01, 0, 0.
    const auto timeout = static_cast<quint32>(std::max(1, seconds));
    // The 4 before the time-out bytes is the length of the lock time-out value, which the engine
    // reads after isc_tpb_lock_timeout.
    return {isc_tpb_version3,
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
}

// The low bit of an engine type is the nullable flag; clearing it lets SQL_LONG|1 count as
// SQL_LONG.
bool isIntegerType(short type) {
    type &= ~1;
    return type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64;
}

// Qt value types that go to an integer parameter as a number rather than as text. A Bool becomes 0
// or 1. A double is not listed and goes through the text path.
bool isNumberValue(int typeId) {
    return typeId == QMetaType::Int || typeId == QMetaType::LongLong || typeId == QMetaType::UInt ||
           typeId == QMetaType::Short || typeId == QMetaType::UShort || typeId == QMetaType::Bool ||
           typeId == QMetaType::ULongLong;
}

} // namespace

// Shared by the transaction, its Savepoints and its DirectStatements (as a friend); it lives as
// long as the DirectTransaction does.
struct DirectTransaction::State {
    SqlConnection& connection;
    QString label;
    // The transaction's parameter block; empty for the engine's defaults.
    std::vector<char> parameters;
    // Both handles are 0 when unset: the attachment is taken from the connection, and the
    // transaction handle goes back to 0 once the transaction has ended, which the other methods
    // test.
    isc_db_handle attachment = 0;
    isc_tr_handle transaction = 0;
    // The depth of the open Savepoints, used to give each nested one its own name.
    int savepoints = 0;
};

DirectTransaction::DirectTransaction(SqlConnection& connection)
    : DirectTransaction(connection, std::vector<char>()) {}

DirectTransaction::DirectTransaction(SqlConnection& connection, BoundedWait wait)
    : DirectTransaction(connection, boundedWaitParameters(wait.lockTimeoutSeconds)) {}

// The guard check comes before the attachment is read, so a connection with an open Transaction
// guard is refused before the engine is asked for anything.
DirectTransaction::DirectTransaction(SqlConnection& connection, std::vector<char> parameters)
    : m_state(std::make_unique<State>(State{connection, connection.label(), std::move(parameters)})) {
    if (connection.hasOpenTransaction())
        throw DbError(connection.label(), QStringLiteral("変更の単位 (Transaction) が開かれています"));
    m_state->attachment = attachmentOf(connection);
    if (m_state->attachment == 0) {
        const QString reason = connection.openError();
        throw DbError(connection.label(),
                      reason.isEmpty() ? QStringLiteral("接続が開かれていません") : reason);
    }
    // Without a parameter block the engine's default transaction, as the
    // QIBASE driver starts its own.
    const auto length = static_cast<unsigned short>(m_state->parameters.size());
    // A zero length with a null block starts the engine's default transaction; the count of 1 with
    // one attachment handle makes the transaction cover just this database.
    const char* block = length == 0 ? nullptr : m_state->parameters.data();
    ISC_STATUS_ARRAY status{};
    // The client calls return 0 on success and fill `status` otherwise.
    if (isc_start_transaction(status, &m_state->transaction, 1, &m_state->attachment, length, block) == 0)
        return;
    // The handle is cleared after a failed start, so the destructor does not roll back a
    // transaction that never began.
    m_state->transaction = 0;
    // A connection that a server restart broke since its last use is opened
    // again: nothing of this transaction has been done yet.
    if (connectionLost(status) && connection.reopen()) {
        // Reopening gives the connection a new attachment, so the handle is read again. The status
        // is cleared so that a second failure reports its own reason, and a second failure is not
        // tried again.
        m_state->attachment = attachmentOf(connection);
        status[0] = status[1] = 0;
        if (m_state->attachment != 0 &&
            isc_start_transaction(status, &m_state->transaction, 1, &m_state->attachment, length, block) == 0)
            return;
        m_state->transaction = 0;
    }
    throw DbError(connection.label(), engineText(status));
}

// The rollback's status is ignored: a destructor must not throw.
DirectTransaction::~DirectTransaction() {
    if (m_state->transaction != 0) {
        ISC_STATUS_ARRAY status{};
        // A connection that is gone has nothing left to roll back.
        isc_rollback_transaction(status, &m_state->transaction);
    }
}

const QString& DirectTransaction::label() const {
    return m_state->label;
}

// When the commit fails, the handle is left as it is, so the destructor still rolls the
// transaction back. The same message applies to a transaction already ended by commit().
void DirectTransaction::commitRetaining() {
    ISC_STATUS_ARRAY status{};
    if (m_state->transaction == 0 || isc_commit_retaining(status, &m_state->transaction) != 0)
        throw DbError(m_state->label, m_state->transaction == 0
                                          ? QStringLiteral("トランザクションは終了しています")
                                          : engineText(status));
}

// A successful commit clears the handle, which makes later calls and the destructor see an ended
// transaction.
void DirectTransaction::commit() {
    if (m_state->transaction == 0)
        throw DbError(m_state->label, QStringLiteral("トランザクションは終了しています"));
    ISC_STATUS_ARRAY status{};
    if (isc_commit_transaction(status, &m_state->transaction) != 0) {
        const QString reason = engineText(status);
        ISC_STATUS_ARRAY rollbackStatus{};
        // The reason kept is the commit's, not the rollback's. The handle is cleared whether or
        // not the rollback works, so the destructor does not try again.
        isc_rollback_transaction(rollbackStatus, &m_state->transaction);
        m_state->transaction = 0;
        throw DbError(m_state->label, reason);
    }
    m_state->transaction = 0;
}

// Like commitRetaining: the handle stays valid after success, and a refusal leaves it for the
// destructor to roll back.
void DirectTransaction::rollbackRetaining() {
    ISC_STATUS_ARRAY status{};
    if (m_state->transaction == 0 || isc_rollback_retaining(status, &m_state->transaction) != 0)
        throw DbError(m_state->label, m_state->transaction == 0
                                          ? QStringLiteral("トランザクションは終了しています")
                                          : engineText(status));
}

// Runs a statement that takes no parameters and returns no rows (the savepoint commands), in
// dialect 3. On failure the statement text goes into the error's statement, which stays out of the
// message box.
void DirectTransaction::runImmediate(const QString& sql) {
    const QByteArray text = sql.toUtf8();
    ISC_STATUS_ARRAY status{};
    if (isc_dsql_execute_immediate(status, &m_state->attachment, &m_state->transaction, 0, text.constData(),
                                   SQL_DIALECT_V6, nullptr) != 0)
        throw DbError(m_state->label, engineText(status), sql);
}

// The name follows the depth: the outermost is DIRECT_UNIT_1 and one inside it is DIRECT_UNIT_2.
// Because savepoints nest strictly, a later sibling reuses a name only after the earlier one has
// gone.
DirectTransaction::Savepoint::Savepoint(DirectTransaction& transaction)
    : m_transaction(transaction),
      m_name(QStringLiteral("DIRECT_UNIT_%1").arg(transaction.m_state->savepoints + 1)) {
    m_transaction.runImmediate(QStringLiteral("SAVEPOINT ") + m_name);
    // The count rises only after the engine has made the savepoint. A constructor that throws runs
    // no destructor, so the count stays as it was.
    ++m_transaction.m_state->savepoints;
}

DirectTransaction::Savepoint::~Savepoint() {
    // The depth drops first, on every path, so the next Savepoint gets this name again.
    --m_transaction.m_state->savepoints;
    if (m_kept)
        return;
    // Rolling back to the savepoint does not remove it, so it is released afterwards. ONLY
    // releases just this one, not savepoints made after it.
    try {
        m_transaction.runImmediate(QStringLiteral("ROLLBACK TO SAVEPOINT ") + m_name);
        m_transaction.runImmediate(QStringLiteral("RELEASE SAVEPOINT ") + m_name + QStringLiteral(" ONLY"));
    } catch (const DbError&) {
        // The transaction is broken (the connection is gone): its end
        // reports it.
    }
}

void DirectTransaction::Savepoint::keep() {
    m_transaction.runImmediate(QStringLiteral("RELEASE SAVEPOINT ") + m_name + QStringLiteral(" ONLY"));
    // Set only after the release succeeds: if the engine refuses, the destructor still rolls the
    // changes back.
    m_kept = true;
}

// Per-statement engine state. The descriptors point into the vectors below, so those vectors must
// not be resized while the engine still holds pointers from a run, except in bindValue, which
// points sqldata again after growing.
struct DirectStatement::Handles {
    isc_stmt_handle statement = 0;
    int type = 0; // isc_info_sql_stmt_...
    XsqldaPointer parameters;
    XsqldaPointer columns;
    QStringList names;         // of the parameters, in order
    // -1 means no position has been found yet. When a caller passes its parameters in the same
    // order every run, each lookup is one comparison.
    std::vector<qsizetype> at; // where each name was found in the last SqlParams
    // The type the engine described for each parameter.
    struct Described {
        short type = 0; // without the nullable flag
        short length = 0;
        short scale = 0;
        bool nullable = false;
    };
    NullText nullText = NullText::Null;
    // A statement written with '?' rather than names, run with a list.
    bool positional = false;
    // failure and error describe only the last try run; tryBoundRun resets them before each run.
    WriteFailure failure = WriteFailure::None;
    QString error;
    std::vector<Described> described;
    // One buffer per parameter: a number sits at its start, while a text has a 2-byte length
    // followed by its bytes.
    std::vector<std::vector<char>> data;
    // The null indicators that the parameters' sqlind point to: -1 binds NULL, 0 binds the value.
    std::vector<short> nulls;
    std::vector<std::vector<char>> columnData;
    std::vector<short> columnNulls;
    // Reused on every run; it encodes each text straight into the parameter's buffer.
    QStringEncoder encoder{QStringEncoder::Utf8};
    bool cursorOpen = false;
    // The row of a change with RETURNING, not read yet.
    bool returnedRow = false;
    // True only while next() has a row for value() to read.
    bool onRow = false;
};

// A failure in any step throws through fail() with the engine's text and this SQL.
DirectStatement::DirectStatement(DirectTransaction& transaction, const QString& sql, NullText nullText)
    : m_transaction(transaction), m_sql(sql), m_handles(std::make_unique<Handles>()) {
    DirectTransaction::State& state = *transaction.m_state;
    Handles& h = *m_handles;
    h.nullText = nullText;
    ISC_STATUS_ARRAY status{};
    // positionalStatement gives the text handed to the engine and fills h.names with the parameter
    // names it found, in order.
    const QByteArray text = positionalStatement(sql, h.names).toUtf8();
    if (isc_dsql_allocate_statement(status, &state.attachment, &h.statement) != 0)
        fail(status);
    if (isc_dsql_prepare(status, &state.transaction, &h.statement, 0, text.constData(), SQL_DIALECT_V6,
                         nullptr) != 0)
        fail(status);

    // The answer is a tag byte, a 2-byte little-endian length, then the value in that many bytes;
    // isc_vax_integer reads the little-endian numbers. If the tag is something else, type stays 0.
    const char typeRequest[] = {isc_info_sql_stmt_type};
    char typeAnswer[16] = {};
    if (isc_dsql_sql_info(status, &h.statement, sizeof typeRequest, typeRequest, sizeof typeAnswer,
                          typeAnswer) != 0)
        fail(status);
    if (typeAnswer[0] == isc_info_sql_stmt_type) {
        const short length = static_cast<short>(isc_vax_integer(typeAnswer + 1, 2));
        h.type = static_cast<int>(isc_vax_integer(typeAnswer + 3, length));
    }

    // A descriptor as the engine describes the statement's parameters or
    // columns, made larger when the first guess holds too few.
    const auto described = [&](auto describe, short guess) {
        // The engine reports in sqld how many entries it needs and in sqln how many the descriptor
        // holds. Example: a guess of 1 for a five-column select gives sqld 5 > sqln 1, so a
        // descriptor of 5 is made and described again.
        XsqldaPointer descriptor = newDescriptor(guess);
        if (describe(status, &h.statement, SQLDA_VERSION1, descriptor.get()) != 0)
            fail(status);
        if (descriptor->sqld > descriptor->sqln) {
            descriptor = newDescriptor(descriptor->sqld);
            if (describe(status, &h.statement, SQLDA_VERSION1, descriptor.get()) != 0)
                fail(status);
        }
        return descriptor;
    };
    // The guess is the number of names found, and at least 1; a '?' statement has no names and
    // gets a larger descriptor if it needs one.
    h.parameters = described(isc_dsql_describe_bind, std::max<short>(1, static_cast<short>(h.names.size())));
    const short count = h.parameters->sqld;
    // A statement with no parameters at all is neither named nor positional, so both bind forms
    // accept it, the list form only when the list is empty.
    h.positional = h.names.isEmpty() && count > 0;
    // A named statement must have exactly one name for each parameter the engine described.
    if (count != h.names.size() && !h.positional)
        throw DbError(
            state.label,
            QStringLiteral("parameter count mismatch: %1 named, %2 described").arg(h.names.size()).arg(count),
            sql);
    h.at.assign(static_cast<size_t>(count), -1);
    h.data.resize(static_cast<size_t>(count));
    h.nulls.assign(static_cast<size_t>(count), 0);
    for (short i = 0; i < count; ++i) {
        XSQLVAR& variable = h.parameters->sqlvar[i];
        // The described type, length and scale are kept apart, because bindValue changes the
        // XSQLVAR for each value and restores it from these.
        h.described.push_back({static_cast<short>(variable.sqltype & ~1), variable.sqllen, variable.sqlscale,
                               (variable.sqltype & 1) != 0});
        // Room for the longest value the parameter takes (and for a number
        // of any width), so that a run seldom grows it.
        h.data[static_cast<size_t>(i)].resize(sizeof(short) +
                                              static_cast<size_t>(std::max<short>(variable.sqllen, 8)));
        // The buffer already holds the 2-byte length plus max(sqllen, 8) bytes. Example: a
        // parameter of length 40 gets 42 bytes; an INTEGER of length 4 gets 10, enough for a
        // 64-bit number.
        variable.sqlind = &h.nulls[static_cast<size_t>(i)];
    }

    // The columns are described with a guess of 1; a change without RETURNING has sqld 0 and no
    // buffers.
    h.columns = described(isc_dsql_describe, 1);
    const short columns = h.columns->sqld;
    // Sized once before the loop, so the sqldata pointers set below stay valid for the statement's
    // life.
    h.columnData.resize(static_cast<size_t>(columns));
    h.columnNulls.assign(static_cast<size_t>(columns), 0);
    for (short i = 0; i < columns; ++i) {
        XSQLVAR& column = h.columns->sqlvar[i];
        // Integers, floats and doubles keep their own form; texts get room for a 2-byte length
        // plus sqllen bytes.
        const short type = static_cast<short>(column.sqltype & ~1);
        size_t size = 0;
        if (isIntegerType(type) || type == SQL_FLOAT || type == SQL_DOUBLE) {
            // Numbers as the engine gives them (a scaled one too).
            size = static_cast<size_t>(column.sqllen);
        } else if (type == SQL_TEXT || type == SQL_VARYING) {
            size = sizeof(short) + static_cast<size_t>(column.sqllen);
        } else {
            // Any other column (a date, a time stamp...) read as its text.
            column.sqltype = static_cast<short>(SQL_VARYING | 1);
            // Any other type is asked for as a VARYING of 64 bytes, so the engine converts it to
            // text; value() then reads it as a QString.
            column.sqllen = 64;
            column.sqlscale = 0;
            size = sizeof(short) + 64;
        }
        // Every column is marked nullable so the engine always writes its indicator, and isNull()
        // can rely on it.
        column.sqltype |= 1;
        // At least one byte, so every column's sqldata points into a buffer.
        h.columnData[static_cast<size_t>(i)].resize(std::max<size_t>(size, 1));
        column.sqldata = h.columnData[static_cast<size_t>(i)].data();
        column.sqlind = &h.columnNulls[static_cast<size_t>(i)];
    }
}

// DSQL_drop frees the prepared statement itself, not only its cursor.
DirectStatement::~DirectStatement() {
    if (m_handles->statement != 0) {
        ISC_STATUS_ARRAY status{};
        isc_dsql_free_statement(status, &m_handles->statement, DSQL_drop);
    }
}

// Never returns. The DbError carries the transaction's label, the engine's text on one line, and
// this statement's SQL for the log.
void DirectStatement::fail(const void* status) const {
    throw DbError(m_transaction.label(), engineText(static_cast<const ISC_STATUS*>(status)), m_sql);
}

// Extra entries in params that the statement does not name are ignored. For a name given twice,
// the search takes the first.
void DirectStatement::bind(const SqlParams& params) {
    Handles& h = *m_handles;
    if (h.positional)
        throw DbError(m_transaction.label(), QStringLiteral("the statement takes its values in order"),
                      m_sql);
    for (qsizetype n = 0; n < h.names.size(); ++n) {
        const auto index = static_cast<size_t>(n);
        // Callers pass their parameters in the same order every run.
        qsizetype at = h.at[index];
        const QString& name = h.names.at(n);
        // Example: with names [id, name] and params [(id, 1), (name, "x")], the first run searches
        // and stores positions 0 and 1. Later runs in the same order only compare the names at
        // those positions.
        if (at < 0 || at >= params.size() || params.at(at).first != name) {
            const auto found = std::find_if(params.cbegin(), params.cend(),
                                            [&](const auto& param) { return param.first == name; });
            if (found == params.cend())
                throw DbError(m_transaction.label(), QStringLiteral("parameter %1 has no value").arg(name),
                              m_sql);
            at = found - params.cbegin();
            h.at[index] = at;
        }
        bindValue(n, params.at(at).second);
    }
}

// The list must match the described count exactly, and a named statement with parameters refuses a
// list.
void DirectStatement::bind(const QVariantList& values) {
    const Handles& h = *m_handles;
    const qsizetype count = h.parameters->sqld;
    if (values.size() != count || (count > 0 && !h.positional))
        throw DbError(
            m_transaction.label(),
            QStringLiteral("parameter count mismatch: %1 given, %2 expected").arg(values.size()).arg(count),
            m_sql);
    for (qsizetype n = 0; n < count; ++n)
        bindValue(n, values.at(n));
}

// Writes one value into parameter n's buffer and sets its indicator, type and length for this run
// only.
void DirectStatement::bindValue(qsizetype n, const QVariant& value) {
    Handles& h = *m_handles;
    const auto index = static_cast<size_t>(n);
    XSQLVAR& variable = h.parameters->sqlvar[n];
    const Handles::Described& described = h.described[index];
    std::vector<char>& buffer = h.data[index];
    // The parameter as the engine described it, so that the engine takes
    // the value as it is; the message keeps one layout from run to run.
    variable.sqltype = static_cast<short>(described.type | 1);
    // The described length and scale are put back each run because an earlier run may have
    // switched this parameter to INT64 or to a VARYING of another length.
    variable.sqllen = described.length;
    variable.sqlscale = described.scale;
    // Set again each run because a buffer that grew may have moved.
    variable.sqldata = buffer.data();
    // Only a QString counts as text here; other values reach the text path through toString().
    const int typeId = value.metaType().id();
    const bool isText = typeId == QMetaType::QString;
    const bool nullText = isText && static_cast<const QString*>(value.constData())->isNull();
    // A null value of any type but QString binds NULL.
    if (value.isNull() && !nullText) {
        h.nulls[index] = -1;
        return;
    }
    // A null QString binds NULL under Null, and under NullWhereAllowed only when the parameter is
    // nullable. Otherwise, including under Empty, it falls through to the text path and binds an
    // empty text.
    if (nullText &&
        (h.nullText == NullText::Null || (h.nullText == NullText::NullWhereAllowed && described.nullable))) {
        h.nulls[index] = -1;
        return;
    }
    // The value is not null, so the indicator goes back to 0 after a NULL bound in an earlier run.
    h.nulls[index] = 0;
    const short type = described.type;
    // Only an unscaled integer parameter takes a number as a number. A scaled one (a NUMERIC with
    // decimals) gets the number's text, and the engine converts it.
    if (isNumberValue(typeId) && isIntegerType(type) && described.scale == 0) {
        const qint64 number = value.toLongLong();
        // A number is written at the start of the buffer, with no length before it, in the
        // described width when it fits.
        if (type == SQL_LONG && number >= std::numeric_limits<qint32>::min() &&
            number <= std::numeric_limits<qint32>::max()) {
            const auto narrow = static_cast<qint32>(number);
            std::memcpy(buffer.data(), &narrow, sizeof narrow);
        } else if (type == SQL_SHORT && number >= std::numeric_limits<qint16>::min() &&
                   number <= std::numeric_limits<qint16>::max()) {
            const auto narrow = static_cast<qint16>(number);
            std::memcpy(buffer.data(), &narrow, sizeof narrow);
        } else {
            // A BIGINT, or a number too large for the column, which the
            // engine refuses as an overflow.
            std::memcpy(buffer.data(), &number, sizeof number);
            // Example: 70000 for a SMALLINT is out of range, so it is sent as an 8-byte INT64, and
            // the engine checks whether it fits.
            variable.sqltype = SQL_INT64 | 1;
            variable.sqllen = sizeof(qint64);
        }
        return;
    }
    // A text with its length, converted into the buffer in place (a null
    // text bound as an empty one).
    const QString converted = isText ? QString() : value.toString();
    // The QString is read in place, with no copy; a null QString reads as empty.
    const QString& text = isText ? *static_cast<const QString*>(value.constData()) : converted;
    // A UTF-16 unit encodes to at most 3 UTF-8 bytes, and a surrogate pair to 4 from 2 units, so
    // three bytes per unit always suffice.
    const size_t needed = sizeof(short) + static_cast<size_t>(text.size()) * 3;
    // Growing the buffer may move it, so sqldata is pointed at the new storage.
    if (buffer.size() < needed) {
        buffer.resize(needed);
        variable.sqldata = buffer.data();
    }
    char* const start = buffer.data() + sizeof(short);
    // appendToBuffer returns the end of what it wrote, so the difference is the byte count.
    // Example: "abc" gives 3.
    const qsizetype size = h.encoder.appendToBuffer(start, text) - start;
    // The byte count must stay within longestParameterText before it is stored in the 2-byte
    // length; a longer text is refused here, as a binding failure.
    if (size > longestParameterText)
        throw DbError(m_transaction.label(),
                      QStringLiteral("string right truncation: parameter %1 is longer than %2 bytes")
                          .arg(n + 1)
                          .arg(longestParameterText),
                      m_sql);
    // The length prefix goes in front of the text's bytes.
    const auto length = static_cast<short>(size);
    std::memcpy(buffer.data(), &length, sizeof length);
    // The value always goes as a VARYING, whatever type the parameter was described as.
    variable.sqltype = SQL_VARYING | 1;
    // A text parameter keeps its described room; a text longer than
    // that, or for a parameter of another type, is handed over with
    // its own length and the engine converts it (or refuses it).
    const bool textParameter = type == SQL_VARYING || type == SQL_TEXT;
    // Example: a text parameter described with length 40 keeps 40 for a 12-byte text, but gets
    // sqllen 50 for a 50-byte one, so the engine sees the whole text and refuses what does not
    // fit. A text for an integer parameter goes with its own length and scale 0.
    if (!textParameter || length > described.length) {
        variable.sqllen = length;
        variable.sqlscale = 0;
    }
}

// Leaves no cursor open and no row pending on failure, because the flags are set only after
// success.
bool DirectStatement::run(void* status) {
    DirectTransaction::State& state = *m_transaction.m_state;
    Handles& h = *m_handles;
    auto* vector = static_cast<ISC_STATUS*>(status);
    // A statement the engine types as an executed procedure with output columns returns a single
    // row; execute2 writes that row straight into the column buffers, and next() hands it out
    // once.
    const bool returnsOneRow = h.type == isc_info_sql_stmt_exec_procedure && h.columns->sqld > 0;
    if (returnsOneRow) {
        if (isc_dsql_execute2(vector, &state.transaction, &h.statement, SQLDA_VERSION1, h.parameters.get(),
                              h.columns.get()) != 0)
            return false;
        h.returnedRow = true;
        return true;
    }
    if (isc_dsql_execute(vector, &state.transaction, &h.statement, SQLDA_VERSION1, h.parameters.get()) != 0)
        return false;
    // Only a select opens a cursor; for other kinds, next() returns false at once.
    h.cursorOpen = h.type == isc_info_sql_stmt_select || h.type == isc_info_sql_stmt_select_for_upd;
    return true;
}

// Closing the last run's result first means a cursor left unread does not stay open when the
// statement runs again.
void DirectStatement::execute(const SqlParams& params) {
    finish();
    bind(params);
    ISC_STATUS_ARRAY status{};
    if (!run(status))
        fail(status);
}

// Always returns false, so that `run(status) || failed(status)` returns whether the run succeeded
// and records the failure when it did not.
bool DirectStatement::failed(const void* status) {
    Handles& h = *m_handles;
    const auto* vector = static_cast<const ISC_STATUS*>(status);
    h.failure = classify(vector);
    // The text as the imports have always logged it.
    h.error = firebirdStatusText(vector).simplified();
    return false;
}

// Binding errors do not throw here; tryBoundRun turns them into a Refused.
bool DirectStatement::tryExecute(const SqlParams& params) {
    return tryBoundRun([&] { bind(params); });
}

bool DirectStatement::tryExecuteInOrder(const QVariantList& values) {
    return tryBoundRun([&] { bind(values); });
}

// The failure and error are reset before binding, so a successful run leaves None and an empty
// text.
bool DirectStatement::tryBoundRun(const std::function<void()>& bindValues) {
    Handles& h = *m_handles;
    finish();
    h.failure = WriteFailure::None;
    h.error.clear();
    try {
        bindValues();
    } catch (const DbError& error) {
        // A missing name, a count mismatch or a text over the limit is a Refused, with the
        // DbError's reason and not its full message, so the text matches the engine's failures.
        h.failure = WriteFailure::Refused;
        h.error = error.reason();
        return false;
    }
    ISC_STATUS_ARRAY status{};
    // An engine failure is classified from its status by classify(); a binding failure has already
    // returned above.
    return run(status) || failed(status);
}

WriteFailure DirectStatement::failure() const {
    return m_handles->failure;
}

const QString& DirectStatement::error() const {
    return m_handles->error;
}

// readChangedRows needs a non-const handle, hence the const_cast. If the counts cannot be read,
// all three are -1.
ChangedRows DirectStatement::changedRows() const {
    ChangedRows rows;
    auto* statement = const_cast<isc_stmt_handle*>(&m_handles->statement);
    if (!readChangedRows(statement, rows.inserted, rows.updated, rows.deleted))
        return {-1, -1, -1};
    return rows;
}

// A count of -1 means the counts could not be read.
int DirectStatement::rowsAffected() const {
    const ChangedRows rows = changedRows();
    if (rows.inserted < 0)
        return -1;
    switch (m_handles->type) {
    case isc_info_sql_stmt_insert:
        return rows.inserted;
    case isc_info_sql_stmt_update:
        return rows.updated;
    case isc_info_sql_stmt_delete:
        return rows.deleted;
    default:
        // Other kinds of statement give the sum: 2 inserted and 3 updated make 5.
        return rows.inserted + rows.updated + rows.deleted;
    }
}

bool DirectStatement::next() {
    Handles& h = *m_handles;
    // Cleared first, so a fetch that ends or fails leaves no current row.
    h.onRow = false;
    // The row from execute2 is already in the buffers and is served once, without a fetch.
    if (h.returnedRow) {
        h.returnedRow = false;
        h.onRow = true;
        return true;
    }
    if (!h.cursorOpen)
        return false;
    ISC_STATUS_ARRAY status{};
    const ISC_STATUS fetched = isc_dsql_fetch(status, &h.statement, SQLDA_VERSION1, h.columns.get());
    // 100 is the fetch's end-of-cursor result; the cursor is closed then, so later calls return
    // false.
    if (fetched == 100) {
        finish();
        return false;
    }
    // The cursor is closed before the throw, so the statement can run again.
    if (fetched != 0) {
        finish();
        fail(status);
    }
    h.onRow = true;
    return true;
}

// Without a current row, or for a column outside the result, every column reads as null, so
// value() gives an invalid QVariant.
bool DirectStatement::isNull(int column) const {
    const Handles& h = *m_handles;
    if (!h.onRow || column < 0 || column >= h.columns->sqld)
        return true;
    return h.columnNulls[static_cast<size_t>(column)] != 0;
}

// Decodes the column buffer according to the type the column was given at prepare time.
QVariant DirectStatement::value(int column) const {
    if (isNull(column))
        return QVariant();
    const XSQLVAR& variable = m_handles->columns->sqlvar[column];
    const char* data = variable.sqldata;
    const short type = static_cast<short>(variable.sqltype & ~1);
    // A scale of -n divides by 10 n times. Example: 12345 with scale -2 becomes 123.45. With scale
    // 0, a BIGINT stays a qlonglong and a SMALLINT or INTEGER becomes an int.
    auto scaled = [&](qint64 number) -> QVariant {
        if (variable.sqlscale == 0)
            return type == SQL_INT64 ? QVariant(qlonglong(number)) : QVariant(int(number));
        double value = double(number);
        for (int i = 0; i < -variable.sqlscale; ++i)
            value /= 10;
        return value;
    };
    switch (type) {
    case SQL_VARYING: {
        short length = 0;
        std::memcpy(&length, data, sizeof length);
        return QString::fromUtf8(data + sizeof(short), length);
    }
    case SQL_TEXT:
        // A fixed-length text is read as all sqllen bytes, including the engine's padding.
        return QString::fromUtf8(data, variable.sqllen);
    case SQL_SHORT: {
        qint16 number = 0;
        std::memcpy(&number, data, sizeof number);
        return scaled(number);
    }
    case SQL_LONG: {
        qint32 number = 0;
        std::memcpy(&number, data, sizeof number);
        return scaled(number);
    }
    case SQL_INT64: {
        qint64 number = 0;
        std::memcpy(&number, data, sizeof number);
        return scaled(number);
    }
    case SQL_FLOAT: {
        float number = 0;
        std::memcpy(&number, data, sizeof number);
        return double(number);
    }
    case SQL_DOUBLE: {
        double number = 0;
        std::memcpy(&number, data, sizeof number);
        return number;
    }
    default:
        return QVariant();
    }
}

// The row flags are reset even when no cursor is open, which drops a row returned by execute2 and
// not yet read.
void DirectStatement::finish() {
    Handles& h = *m_handles;
    h.returnedRow = false;
    h.onRow = false;
    if (!h.cursorOpen)
        return;
    h.cursorOpen = false;
    // DSQL_close closes only the cursor; the prepared statement stays for the next run.
    ISC_STATUS_ARRAY status{};
    // A cursor the engine closed already (at a commit) has nothing to close.
    isc_dsql_free_statement(status, &h.statement, DSQL_close);
}

} // namespace tesmarin
