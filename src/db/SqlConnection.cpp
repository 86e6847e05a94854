/*
 * Wraps one named QSqlDatabase connection. It opens the connection, probes it and reopens it after
 * failures, runs selects that raise DbError and changes that return false and log, and nests units
 * of change. The first Transaction starts a database transaction and inner ones become savepoints
 * named by depth. m_unitDepth counts the open units, so they must end innermost first. A failed
 * statement arms a probe that the next select, change or unit runs before any work, but only while
 * no unit is open.
 */
#include "db/SqlConnection.h"

#include "core/Errors.h"
#include "core/ProcessSafety.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "db/DbError.h"
#include "db/EmbeddedEngine.h"
#include "db/InputCheck.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <atomic>
#include <optional>

namespace tesmarin {

namespace {
// Each connection gets a distinct name in Qt's process-wide registry; the atomic counter keeps
// names unique across threads, and the first name ends in 1.
QString newConnectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("tesmarin-connection-%1").arg(++counter);
}

// One process-wide callback, run after every successful open of any connection; it is empty until
// setOpenedObserver sets it.
std::function<void()>& openedObserver() {
    static std::function<void()> observer;
    return observer;
}

// Uses the driver text alone when the database gave none, and gives "driver: database" when the
// driver text is not already part of the database text; whitespace runs are then folded.
QString describe(const QSqlError& error) {
    QString text = error.databaseText().trimmed();
    const QString driverText = error.driverText().trimmed();
    if (text.isEmpty())
        text = driverText;
    else if (!driverText.isEmpty() && !text.contains(driverText))
        text = driverText + QStringLiteral(": ") + text;
    return text.simplified();
}
} // namespace

SqlConnection::SqlConnection(const QString& driver, const QString& label)
    : m_connectionName(newConnectionName()), m_label(label) {
    // Before the driver first calls into the Firebird client library.
    if (driver == QLatin1String("QIBASE"))
        useSharedEmbeddedEngine();
    QSqlDatabase::addDatabase(driver, m_connectionName);
}

SqlConnection::~SqlConnection() {
    close();
    QSqlDatabase::removeDatabase(m_connectionName);
}

QSqlDatabase SqlConnection::database() const {
    return QSqlDatabase::database(m_connectionName, false);
}

bool SqlConnection::open(const QString& databaseName, const QString& user, const QString& password,
                         const QString& connectOptions, const QString& host, int port) {
    // Closing first rolls back any open unit, so an open with new parameters never carries over an
    // unfinished unit.
    close();
    QSqlDatabase db = database();
    m_databaseName = databaseName;
    db.setDatabaseName(databaseName);
    db.setUserName(user);
    db.setPassword(password);
    db.setConnectOptions(connectOptions);
    db.setHostName(host);
    db.setPort(port);
    m_openError.clear();
    // An invalid handle means the driver was not loaded; the reason stays in m_openError, where
    // ensureOpen and change report it later.
    if (!db.isValid()) {
        m_openError = QStringLiteral("データベースのドライバーがインストールされていません");
        return false;
    }
    bool opened = false;
    {
        std::optional<EngineThreadSignalGuard> engineThreads;
        if (db.driverName() == QLatin1String("QIBASE"))
            engineThreads.emplace();
        opened = db.open();
    }
    if (!opened) {
        m_openError = describe(db.lastError());
        if (m_openError.isEmpty())
            m_openError = QStringLiteral("接続できませんでした");
        db.close();
        return false;
    }
    // The engine opened the database file and its lock files without
    // close-on-exec; no program started later may inherit them.
    markDescriptorsCloseOnExec();
    if (openedObserver())
        openedObserver()();
    return true;
}

void SqlConnection::setOpenedObserver(std::function<void()> observer) {
    openedObserver() = std::move(observer);
}

void SqlConnection::close() {
    QSqlDatabase db = database();
    // A unit still open at close is rolled back, so nothing uncommitted survives a close or a
    // reopen.
    if (m_unitDepth > 0 && db.isOpen())
        db.rollback();
    // Guards still open find the connection closed and only forget their
    // unit.
    m_unitDepth = 0;
    m_unitBroken = false;
    if (db.isOpen())
        db.close();
}

bool SqlConnection::answers() {
    QSqlDatabase db = database();
    if (!db.isOpen())
        return false;
    // Firebird needs a FROM clause, so its probe reads the one-row RDB$DATABASE; the connection
    // counts as answering only when a row comes back.
    const QString probe = db.driverName() == QLatin1String("QIBASE")
                              ? QStringLiteral("select 1 from RDB$DATABASE")
                              : QStringLiteral("select 1");
    QSqlQuery query(db);
    query.setForwardOnly(true);
    return query.exec(probe) && query.next();
}

bool SqlConnection::reopen() {
    const QSqlDatabase db = database();
    // Reopens with the parameters the handle already holds; open() closes first and so rolls back
    // any unit.
    return open(db.databaseName(), db.userName(), db.password(), db.connectOptions(), db.hostName(),
                db.port());
}

void SqlConnection::reopenIfBroken() {
    // The probe runs once per armed failure and never inside an open unit, where a reopen would
    // drop the unit's uncommitted changes.
    if (!m_checkBeforeNextUse || m_unitDepth > 0)
        return;
    m_checkBeforeNextUse = false;
    if (isOpen() && !answers())
        reopen();
}

QString SqlConnection::statementFailure(const QSqlError& error) {
    // Every statement failure arms the probe for the next use of the connection.
    m_checkBeforeNextUse = true;
    QString reason = describe(error);
    if (isLostConnection(reason))
        reason = QStringLiteral("データベースとの接続が切れました。もう一度操作すると接続し直します (") +
                 reason + QLatin1Char(')');
    return reason;
}

bool SqlConnection::isOpen() const {
    return database().isOpen();
}

void SqlConnection::ensureOpen(const QString& sql) const {
    if (!database().isOpen()) {
        QString reason = m_openError;
        if (reason.isEmpty())
            reason = QStringLiteral("接続が開かれていません");
        throw DbError(
            m_label, m_databaseName.isEmpty() ? reason : m_databaseName + QStringLiteral(": ") + reason, sql);
    }
}

QSqlQuery SqlConnection::prepareAndBind(const QString& sql, const SqlParams& params) {
    QSqlQuery query(database());
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        return query;
    for (const auto& [name, value] : params)
        query.bindValue(QLatin1Char(':') + name, value);
    return query;
}

QSqlQuery SqlConnection::select(const QString& sql, const SqlParams& params) {
    reopenIfBroken();
    ensureOpen(sql);
    QSqlQuery query = prepareAndBind(sql, params);
    // On a failed prepare the query comes back unprepared with its error set, which raises here
    // before exec is tried.
    if (!query.isValid() && query.lastError().isValid()) {
        m_lastError = statementFailure(query.lastError());
        throw DbError(m_label, m_lastError, sql);
    }
    if (!query.exec()) {
        m_lastError = statementFailure(query.lastError());
        throw DbError(m_label, m_lastError, sql);
    }
    return query;
}

void SqlConnection::execOrRaise(const QString& sql, const SqlParams& params) {
    QSqlQuery query = prepareAndBind(sql, params);
    // The prepare is judged by its error alone: none, or NoError, lets exec run.
    bool ok = !query.lastError().isValid() || query.lastError().type() == QSqlError::NoError;
    if (ok)
        ok = query.exec();
    if (!ok) {
        m_lastError = statementFailure(query.lastError());
        throw DbError(m_label, m_lastError, sql);
    }
}

bool SqlConnection::change(const QString& sql, const SqlParams& params) {
    ++m_changeStatements;
    reopenIfBroken();
    if (!database().isOpen()) {
        m_lastError = m_openError.isEmpty() ? QStringLiteral("接続が開かれていません") : m_openError;
        logFailure(sql, m_lastError);
        return false;
    }
    try {
        // Inside an outer unit this is a savepoint: commit only releases it, and the outer unit
        // decides what is kept. On a DbError the guard's destructor undoes it.
        Transaction unit(*this);
        execOrRaise(sql, params);
        unit.commit();
        return true;
    } catch (const DbError& error) {
        m_lastError = error.reasonOrMessage();
        logFailure(sql, m_lastError);
        return false;
    }
}

void SqlConnection::changeUncommitted(const QString& sql, const SqlParams& params) {
    ++m_changeStatements;
    ensureOpen(sql);
    // Unlike change(), this needs a unit the caller opened, and it leaves committing to that unit;
    // a closed connection raises through ensureOpen.
    if (m_unitDepth == 0) {
        m_lastError = QStringLiteral("変更の単位 (Transaction) が開かれていません");
        throw DbError(m_label, m_lastError, sql);
    }
    execOrRaise(sql, params);
}

namespace {
// Depth 2 gives TESMARIN_UNIT_2; depth 1 is the transaction itself and has no savepoint.
QString savepointName(int depth) {
    return QStringLiteral("TESMARIN_UNIT_%1").arg(depth);
}
} // namespace

void SqlConnection::beginUnit(int& depth) {
    reopenIfBroken();
    ensureOpen(QString());
    // m_unitBroken is reset only when a fresh transaction starts, so a failed inner undo spoils
    // the whole outer unit.
    if (m_unitDepth == 0) {
        QSqlDatabase db = database();
        if (!db.transaction()) {
            m_lastError = statementFailure(db.lastError());
            throw DbError(m_label, m_lastError);
        }
        m_unitBroken = false;
    } else {
        QSqlQuery query(database());
        if (!query.exec(QStringLiteral("SAVEPOINT ") + savepointName(m_unitDepth + 1))) {
            m_lastError = describe(query.lastError());
            throw DbError(m_label, m_lastError);
        }
    }
    // The caller passes this depth back unchanged to commitUnit or undoUnit; for example, a unit
    // opened inside one open unit gets depth 2.
    depth = ++m_unitDepth;
}

void SqlConnection::commitUnit(int depth) {
    if (depth != m_unitDepth || depth == 0)
        throw DbError(m_label, QStringLiteral("変更の単位が入れ子の順に閉じられていません"));
    QSqlDatabase db = database();
    if (depth > 1) {
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("RELEASE SAVEPOINT ") + savepointName(depth))) {
            m_lastError = describe(query.lastError());
            throw DbError(m_label, m_lastError);
        }
        --m_unitDepth;
        return;
    }
    if (m_unitBroken) {
        // An inner unit could not be undone: what the transaction holds is
        // not known, so none of it is kept.
        m_lastError = QStringLiteral("途中の変更を取り消せなかったため確定しません");
        throw DbError(m_label, m_lastError);
    }
    // A failed commit leaves m_unitDepth at 1; Transaction::commit then calls undoUnit, which
    // rolls back and sets the depth to 0.
    if (!db.commit()) {
        m_lastError = statementFailure(db.lastError());
        throw DbError(m_label, m_lastError);
    }
    m_unitDepth = 0;
}

void SqlConnection::undoUnit(int depth) noexcept {
    // Units that have already ended are ignored, for example after close() has set the depth to
    // zero.
    if (depth == 0 || depth > m_unitDepth)
        return;
    QSqlDatabase db = database();
    if (!db.isOpen()) {
        m_unitDepth = depth - 1;
        return;
    }
    if (depth > 1) {
        QSqlQuery query(db);
        // When either savepoint statement fails, the inner changes may remain, so m_unitBroken
        // refuses the outer commit.
        if (!query.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepointName(depth)) ||
            !query.exec(QStringLiteral("RELEASE SAVEPOINT ") + savepointName(depth)))
            m_unitBroken = true;
        m_unitDepth = depth - 1;
        return;
    }
    // A failed rollback is tried once more; the depth is cleared either way, because this method
    // must not throw.
    if (!db.rollback())
        db.rollback();
    m_unitDepth = 0;
    m_unitBroken = false;
}

// When body returns false, the guard undoes the unit and nothing is logged; a TesmarinError from
// body or from the unit is logged and returned as false.
bool SqlConnection::inTransaction(const std::function<bool()>& body) {
    if (!database().isOpen()) {
        m_lastError = m_openError;
        return false;
    }
    try {
        Transaction unit(*this);
        if (!body())
            return false;
        unit.commit();
        return true;
    } catch (const TesmarinError& error) {
        m_lastError = error.message();
        logFailure(QString(), m_lastError);
        return false;
    }
}

Transaction::Transaction(SqlConnection& connection) : m_connection(connection) {
    m_connection.beginUnit(m_depth);
}

// A guard that was never committed, including one left behind by an exception, undoes its unit.
Transaction::~Transaction() {
    if (!m_done)
        m_connection.undoUnit(m_depth);
}

void Transaction::commit() {
    if (m_done)
        return;
    try {
        m_connection.commitUnit(m_depth);
        m_done = true;
    } catch (...) {
        // Marked done before the undo, so the destructor does not undo a second time.
        m_done = true;
        m_connection.undoUnit(m_depth);
        throw;
    }
}

void SqlConnection::logFailure(const QString& sql, const QString& reason) {
    m_lastErrorLogged = false;
    QString path;
    switch (m_errorLog.kind) {
    case ErrorLog::Kind::Off:
        return;
    case ErrorLog::Kind::File:
        path = m_errorLog.path;
        break;
    case ErrorLog::Kind::ProgramFolder: {
        const QString folder = ProgramFolder::logFolder();
        if (!QFileInfo(folder).isDir())
            return;
        path = QDir(folder).filePath(QStringLiteral("SYSTEM.log"));
        break;
    }
    }
    if (path.isEmpty())
        return;
    QString line = m_label + QStringLiteral(" 更新失敗: ") + reason;
    if (!sql.isEmpty())
        line += QStringLiteral(" SQL: ") + sql.simplified();
    try {
        appendLogLine(path, line);
        m_lastErrorLogged = true;
    } catch (const FileError&) {
        // Logging must never turn a reported failure into a crash; the
        // caller's message carries the reason itself (lastErrorLogged).
    }
}

} // namespace tesmarin
