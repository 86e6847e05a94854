#pragma once

#include "db/Connections.h"
#include "db/FirebirdDatabase.h"
#include "db/Installation.h"
#include "support/TestSupport.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <memory>

namespace tesmarin::test {

// A program folder in a temporary folder, made current, with the databases
// of a new installation.
class InstalledFolder {
public:
    InstalledFolder();
    QString path() const { return m_folder.path(); }
    QString filePath(const QString& name) const { return m_folder.filePath(name); }
    QString clinicPath() const;
    QString masterPath() const;

    // Replaces the clinic database by one as older installations have it
    // (tests/fixtures/db/old_clinic_schema.sql).
    void replaceClinicWithOldSchema();

private:
    TempFolder m_folder;
    ScopedProgramFolder m_current;
};

// Runs the statements of an SQL file (one statement per line; lines starting
// with "--" are comments) as committed changes; fails the test on an error.
void runSqlFile(SqlConnection& connection, const QString& path);

// Column names of a table through a fresh connection to the clinic database.
QStringList clinicColumns(Connections& dataModule, const QString& table);

QString fixturePath(const QString& relative);

// The chart numbers (trimmed, sorted) stored in a clinic database file, read
// through a connection of its own (a copy, a back-up, a restored file).
QStringList chartNumbersIn(const QString& databaseFile);

// The private Firebird server of the tests (ctest fixture firebird_server):
// its address ("127.0.0.1/PORT"); empty when the test runs without it.
QString testServerAddress();

// A program folder, made current, whose clinic and master databases (new
// names in the server's data folder, not created yet) are reached through
// the test server. installProgramFolder() creates them.
class ServerProgramFolder {
public:
    ServerProgramFolder();
    QString path() const { return m_folder.path(); }
    QString clinic() const { return m_clinic; }
    FirebirdLocation clinicLocation() const;

    // Another workstation: a program folder of its own whose settings point
    // at the same databases, installed (the installation keeps databases
    // that exist). Fails the test when the installation fails.
    std::unique_ptr<TempFolder> addWorkstation() const;
    // A connection of another workstation to the clinic database, open
    // (fails the test when it cannot be opened).
    std::unique_ptr<SqlConnection> connectAnotherWorkstation() const;

private:
    void writeServerSettings() const;

    TempFolder m_folder;
    ScopedProgramFolder m_current;
    QString m_clinic;
    QString m_master;
};

// Stops the test server and starts it again on the same folder: its
// databases and login stay, every connection made before is broken, as when
// a clinic's server restarts. Fails the test when it does not come back.
void restartTestServer();

// What one workstation's run of a command did.
struct WorkstationRun {
    bool finished = false; // false: still running after five minutes, then stopped
    int exitCode = -1;     // -1 when the program crashed
    QString output;        // standard output and errors together
};

// Runs "<program> <command> <file> --home <program folder>" of every
// workstation at the same time and waits for every one.
QList<WorkstationRun> runTogether(const QString& program, const QString& command,
                                  const QList<QPair<QString, QString>>& homeAndFile);

} // namespace tesmarin::test
