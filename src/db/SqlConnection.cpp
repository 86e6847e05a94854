#include "db/SqlConnection.h"

#include "core/Errors.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "db/DbError.h"
#include "db/EmbeddedEngine.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <atomic>
#include <optional>

namespace tesmarin {

namespace {
QString newConnectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("tesmarin-connection-%1").arg(++counter);
}

std::function<void()>& openedObserver() {
    static std::function<void()> observer;
    return observer;
}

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
    if (openedObserver())
        openedObserver()();
    return true;
}

void SqlConnection::setOpenedObserver(std::function<void()> observer) {
    openedObserver() = std::move(observer);
}

void SqlConnection::close() {
    QSqlDatabase db = database();
    if (m_transactionOpen && db.isOpen())
        db.rollback();
    m_transactionOpen = false;
    if (db.isOpen())
        db.close();
}

void SqlConnection::setOpenFailure(const QString& databaseName, const QString& reason) {
    close();
    m_databaseName = databaseName;
    m_openError = reason;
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
    ensureOpen(sql);
    QSqlQuery query = prepareAndBind(sql, params);
    if (!query.isValid() && query.lastError().isValid()) {
        m_lastError = describe(query.lastError());
        throw DbError(m_label, m_lastError, sql);
    }
    if (!query.exec()) {
        m_lastError = describe(query.lastError());
        throw DbError(m_label, m_lastError, sql);
    }
    return query;
}

bool SqlConnection::beginIfNeeded() {
    if (m_transactionOpen)
        return true;
    if (!database().transaction())
        return false;
    m_transactionOpen = true;
    return true;
}

bool SqlConnection::change(const QString& sql, const SqlParams& params) {
    ++m_changeStatements;
    if (!database().isOpen()) {
        m_lastError = m_openError.isEmpty() ? QStringLiteral("接続が開かれていません") : m_openError;
        logFailure(sql, m_lastError);
        return false;
    }
    if (!beginIfNeeded()) {
        m_lastError = describe(database().lastError());
        logFailure(sql, m_lastError);
        return false;
    }
    {
        QSqlQuery query = prepareAndBind(sql, params);
        bool ok = !query.lastError().isValid() || query.lastError().type() == QSqlError::NoError;
        if (ok)
            ok = query.exec();
        if (!ok) {
            m_lastError = describe(query.lastError());
            query.finish();
            query = QSqlQuery();
            rollbackRetaining();
            logFailure(sql, m_lastError);
            return false;
        }
    }
    if (!commitRetaining()) {
        logFailure(sql, m_lastError);
        return false;
    }
    return true;
}

void SqlConnection::changeUncommitted(const QString& sql, const SqlParams& params) {
    ++m_changeStatements;
    ensureOpen(sql);
    if (!beginIfNeeded()) {
        m_lastError = describe(database().lastError());
        throw DbError(m_label, m_lastError, sql);
    }
    QSqlQuery query = prepareAndBind(sql, params);
    if (!query.exec()) {
        m_lastError = describe(query.lastError());
        throw DbError(m_label, m_lastError, sql);
    }
}

bool SqlConnection::commitRetaining() {
    if (!m_transactionOpen)
        return true;
    QSqlDatabase db = database();
    if (db.commit()) {
        m_transactionOpen = false;
        return true;
    }
    m_lastError = describe(db.lastError());
    db.rollback();
    m_transactionOpen = false;
    return false;
}

bool SqlConnection::rollbackRetaining() {
    if (!m_transactionOpen)
        return true;
    QSqlDatabase db = database();
    bool ok = db.rollback();
    if (!ok)
        ok = db.rollback();
    m_transactionOpen = false;
    return ok;
}

bool SqlConnection::inTransaction(const std::function<bool()>& body) {
    if (!database().isOpen()) {
        m_lastError = m_openError;
        return false;
    }
    if (!beginIfNeeded()) {
        m_lastError = describe(database().lastError());
        return false;
    }
    bool ok = false;
    try {
        ok = body();
    } catch (const TesmarinError& error) {
        m_lastError = error.message();
        logFailure(QString(), m_lastError);
        ok = false;
    }
    if (!ok) {
        rollbackRetaining();
        return false;
    }
    return commitRetaining();
}

void SqlConnection::logFailure(const QString& sql, const QString& reason) {
    QString path = m_errorLogPath;
    if (path.isNull()) {
        const QString folder = ProgramFolder::logFolder();
        if (!QFileInfo(folder).isDir())
            return;
        path = QDir(folder).filePath(QStringLiteral("SYSTEM.log"));
    }
    if (path.isEmpty())
        return;
    QString line = m_label + QStringLiteral(" 更新失敗: ") + reason;
    if (!sql.isEmpty())
        line += QStringLiteral(" SQL: ") + sql.simplified();
    try {
        WrtLog(path, line);
    } catch (const FileError&) {
        // Logging must never turn a reported failure into a crash.
    }
}

} // namespace tesmarin
