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

// One database connection with the statement conventions of the stores:
// - queries (select) raise DbError when they fail, including when the
//   connection never opened;
// - a change is committed at once; when it fails it is rolled back and the
//   caller gets false (the engine's reason goes to the log and lastError());
// - changes that belong together run in one transaction (inTransaction), so a
//   failure leaves the database as it was before the unit;
// - an uncommitted change (changeUncommitted) joins the open transaction and
//   becomes durable with the next committing change or commitRetaining.
class SqlConnection {
public:
    // driver: "QIBASE", "QSQLITE" or "QPSQL". label: how the database is named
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
    // Records an opening failure found before the driver was asked.
    void setOpenFailure(const QString& databaseName, const QString& reason);

    QString label() const { return m_label; }
    QString databaseName() const { return m_databaseName; }
    QString openError() const { return m_openError; }
    QString lastError() const { return m_lastError; }

    // Runs a query and returns it positioned before the first row.
    QSqlQuery select(const QString& sql, const SqlParams& params = {});

    // Runs a change and commits it; false (after a rollback) when it failed.
    bool change(const QString& sql, const SqlParams& params = {});

    // Runs a change inside the open transaction (starting one when needed)
    // without committing; raises DbError when it fails.
    void changeUncommitted(const QString& sql, const SqlParams& params = {});

    // Commits / rolls back the open transaction, if any. True on success.
    bool commitRetaining();
    bool rollbackRetaining();
    bool hasOpenTransaction() const { return m_transactionOpen; }

    // Runs body inside one transaction. body uses changeUncommitted and
    // select; it returns false or raises to abandon the unit. Returns true
    // when the unit was committed; false after a rollback.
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
    // by default); empty switches logging off.
    void setErrorLogPath(const QString& path) { m_errorLogPath = path; }

private:
    QSqlQuery prepareAndBind(const QString& sql, const SqlParams& params);
    void ensureOpen(const QString& sql) const;
    bool beginIfNeeded();
    void logFailure(const QString& sql, const QString& reason);

    QString m_connectionName;
    QString m_label;
    QString m_databaseName;
    QString m_openError;
    QString m_lastError;
    QString m_errorLogPath;
    bool m_transactionOpen = false;
    int m_changeStatements = 0;
};

} // namespace tesmarin
