#pragma once

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <functional>

namespace tesmarin {

// Named parameters of a statement: {"sData1", value}, {"Act1", value}, ...
using SqlParams = QList<QPair<QString, QVariant>>;

// Where a connection logs the changes that fail: the log of the program
// folder (Log/SYSTEM.log, when the folder has one), a file of the caller's,
// or nowhere (connections whose failures are expected or reported by their
// caller).
struct ErrorLog {
    enum class Kind { ProgramFolder, File, Off };
    Kind kind = Kind::ProgramFolder;
    QString path; // the file, for Kind::File

    static ErrorLog programFolder() { return {}; }
    static ErrorLog file(QString path) { return {Kind::File, std::move(path)}; }
    static ErrorLog off() { return {Kind::Off, QString()}; }
};

// One database connection with the statement conventions of the stores:
// - queries (select) raise DbError when they fail, including when the
//   connection never opened;
// - a change (change) is a unit of its own: outside a Transaction it is
//   committed at once; inside one it becomes part of that unit. When it fails
//   it is undone and the caller gets false (the engine's reason goes to the
//   log and lastError());
// - changes that belong together run under one Transaction guard (below),
//   with changeUncommitted, which raises DbError and needs an open unit;
// - after a failed statement the next select, change or unit first checks
//   that the connection still answers and opens it again when it does not
//   (a server restart breaks every connection made before it): the action
//   that met the broken connection reports it, the next one works.
class SqlConnection {
public:
    // driver: "QIBASE" or "QPSQL". label: how the database is named
    // to the user ("診療データベース").
    SqlConnection(const QString& driver, const QString& label);
    ~SqlConnection();
    SqlConnection(const SqlConnection&) = delete;
    SqlConnection& operator=(const SqlConnection&) = delete;

    // Opens with the given database name, user, password and connect options.
    // Opening errors are kept (openError) rather than raised: the first
    // statement on a connection that did not open raises a DbError that names
    // the database and the reason.
    bool open(const QString& databaseName, const QString& user, const QString& password,
              const QString& connectOptions = QString(), const QString& host = QString(), int port = -1);
    void close();
    bool isOpen() const;

    // Whether the open connection answers a trivial statement; false when it
    // is closed or its server is gone (restarted, unreachable).
    bool answers();
    // Opens the connection again with the database, login and options of
    // the last open(); false when that fails (openError() says why).
    bool reopen();

    QString label() const { return m_label; }
    QString databaseName() const { return m_databaseName; }
    QString openError() const { return m_openError; }
    QString lastError() const { return m_lastError; }
    // Whether the last failed change reached the log (a full disk or a
    // missing Log folder keeps it out; messages then carry the reason).
    bool lastErrorLogged() const { return m_lastErrorLogged; }

    // Runs a query and returns it positioned before the first row.
    QSqlQuery select(const QString& sql, const SqlParams& params = {});

    // Runs a change as a unit of its own (a savepoint inside an open
    // Transaction, else a transaction committed at once); false when it
    // failed, with nothing of it left.
    bool change(const QString& sql, const SqlParams& params = {});

    // Runs a change inside the open Transaction; raises DbError when it fails
    // and when no Transaction is open on this connection.
    void changeUncommitted(const QString& sql, const SqlParams& params = {});

    // Whether a Transaction guard is open on this connection.
    bool hasOpenTransaction() const { return m_unitDepth > 0; }

    // Runs body under one Transaction: committed when body returns true;
    // undone when it returns false or raises. A DbError or FileError from
    // body is reported as false (lastError() holds its reason); any other
    // exception passes on after the unit is undone.
    bool inTransaction(const std::function<bool()>& body);

    // Number of change statements attempted on this connection (tests and
    // the upgrade report use it to show that nothing was changed).
    int changeStatementCount() const { return m_changeStatements; }

    QSqlDatabase database() const;

    // Runs after every connection of the process has opened. The embedded
    // Firebird engine installs its own SIGTERM/SIGINT handlers when it
    // attaches its first database; the program uses this to put its own
    // handlers back. Empty switches it off.
    static void setOpenedObserver(std::function<void()> observer);

    // Where failed changes are logged (Log/SYSTEM.log of the program folder
    // by default).
    void setErrorLog(ErrorLog log) { m_errorLog = std::move(log); }
    const ErrorLog& errorLog() const { return m_errorLog; }

private:
    friend class Transaction;
    QSqlQuery prepareAndBind(const QString& sql, const SqlParams& params);
    void ensureOpen(const QString& sql) const;
    void execOrRaise(const QString& sql, const SqlParams& params);
    void logFailure(const QString& sql, const QString& reason);
    QString statementFailure(const QSqlError& error);
    void reopenIfBroken();
    // The guard's steps; depth is the guard's level (1 = outermost).
    void beginUnit(int& depth);
    void commitUnit(int depth);
    void undoUnit(int depth) noexcept;

    QString m_connectionName;
    QString m_label;
    QString m_databaseName;
    QString m_openError;
    QString m_lastError;
    bool m_lastErrorLogged = false;
    ErrorLog m_errorLog;
    // A statement failed: before the next one (outside a unit) the
    // connection is checked and opened again when it no longer answers.
    bool m_checkBeforeNextUse = false;
    int m_unitDepth = 0;
    bool m_unitBroken = false;
    int m_changeStatements = 0;
};

// Keeps the failed changes of a connection out of the log while it exists,
// for work that decides afterwards whether a failure was one (a change that
// another workstation made first) and logs a real one itself.
class UnloggedFailures {
public:
    explicit UnloggedFailures(SqlConnection& connection)
        : m_connection(connection), m_log(connection.errorLog()) {
        m_connection.setErrorLog(ErrorLog::off());
    }
    ~UnloggedFailures() { m_connection.setErrorLog(m_log); }
    UnloggedFailures(const UnloggedFailures&) = delete;
    UnloggedFailures& operator=(const UnloggedFailures&) = delete;

private:
    SqlConnection& m_connection;
    ErrorLog m_log;
};

// One unit of changes on a connection (RAII): it rolls back unless
// committed. The first guard on a connection starts a transaction; a guard
// made while another is open on the same connection is a savepoint inside it,
// so a nested unit can be undone alone. commit() makes a nested unit part of
// the enclosing one and the outermost durable. A guard that ends without
// commit() - an early return, a failed step, an exception of any type -
// undoes what was changed since it began. Guards nest strictly (the inner one
// ends first) and belong to one thread.
//
//     Transaction unit(connection);                // raises DbError
//     connection.changeUncommitted(deleteRow, key); // raises DbError
//     connection.changeUncommitted(insertRow, values);
//     unit.commit();                               // raises DbError
class Transaction {
public:
    explicit Transaction(SqlConnection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Raises DbError when the commit fails; the unit is undone then.
    void commit();
    bool isNested() const { return m_depth > 1; }

private:
    SqlConnection& m_connection;
    int m_depth = 0;
    bool m_done = false;
};

} // namespace tesmarin
