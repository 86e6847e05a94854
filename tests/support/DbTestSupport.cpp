/*
 * Builds the database fixtures for tests that need real Firebird files. InstalledFolder and
 * ServerProgramFolder each create a temporary program folder and make it current through
 * ScopedProgramFolder, which is constructed from the folder's path, so the folder must be declared
 * before it. InstalledFolder installs local databases and reads their paths back from the stored
 * settings. ServerProgramFolder points both databases at the shared test server named by
 * environment variables, and further workstations copy those settings. The free helpers run SQL
 * fixture files, read columns and chart numbers, restart the server and run the program on several
 * workstations at once.
 */
#include "DbTestSupport.h"

#include "core/AppSettings.h"
#include "core/Settings.h"
#include "db/ClinicStores.h"
#include "db/Connections.h"
#include "db/FirebirdDatabase.h"
#include "db/SqlConnection.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QUuid>
#include <gtest/gtest.h>

namespace tesmarin::test {

// TESMARIN_FIXTURES_DIR is a string-literal macro, so it is joined with "/" at compile time; the
// relative part is appended as given.
QString fixturePath(const QString& relative) {
    return QStringLiteral(TESMARIN_FIXTURES_DIR "/") + relative;
}

// Installation runs with the temporary folder already current. A failed installation is a
// non-fatal expectation, so the object is still built and the test goes on with whatever was
// installed.
InstalledFolder::InstalledFolder() : m_current(m_folder.path()) {
    const InstallationReport report = installProgramFolder();
    EXPECT_TRUE(report.ok()) << report.error.toStdString();
}

// The path is not kept in the object; it is read from the setting the installation wrote in the
// current program folder.
QString InstalledFolder::clinicPath() const {
    return test::storedSetting(settings::data::clinicDatabase);
}

QString InstalledFolder::masterPath() const {
    return test::storedSetting(settings::data::masterDatabase);
}

// Deletes the installed clinic file and creates an empty database at the same path, with an empty
// server meaning a local file. It then fills that database from the old-schema fixture. Each
// ASSERT returns from this void method at once, so a failed step skips the rest.
void InstalledFolder::replaceClinicWithOldSchema() {
    const QString path = clinicPath();
    ASSERT_TRUE(QFile::remove(path));
    const FirebirdCredentials credentials = firebirdCredentialsFromSettings();
    const FirebirdLocation location{QString(), path, credentials.user, credentials.password,
                                    credentials.role};
    // createFirebirdDatabase reports success with an empty string, so any text it returns is the
    // failure shown by the assertion.
    ASSERT_EQ(createFirebirdDatabase(location), QString());
    SqlConnection connection(QStringLiteral("QIBASE"), QStringLiteral("fixture"));
    ASSERT_TRUE(
        connection.open(path, credentials.user, credentials.password, firebirdConnectOptions(QString())));
    runSqlFile(connection, fixturePath(QStringLiteral("db/old_clinic_schema.sql")));
}

// Statements are split on newlines only, so a statement written over several lines is sent in
// pieces. A trailing semicolon is removed first: "create table X (A int);" is sent as "create
// table X (A int)". The first failing statement stops the file.
void runSqlFile(SqlConnection& connection, const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        QString statement = raw.trimmed();
        if (statement.isEmpty() || statement.startsWith(QLatin1String("--")))
            continue;
        if (statement.endsWith(QLatin1Char(';')))
            statement.chop(1);
        ASSERT_TRUE(connection.change(statement)) << statement.toStdString() << "\n"
                                                  << connection.lastError().toStdString();
    }
}

// The column list is filled by the schema store of a ClinicStores built on the given connections.
QStringList clinicColumns(Connections& dataModule, const QString& table) {
    ClinicStores clinic(dataModule);
    QStringList columns;
    clinic.schema.listColumns(table, columns);
    return columns;
}

// Opens the file with the stored credentials and role, apart from any application connection. If
// opening fails, the test is marked failed and an empty list is returned. Each value is trimmed
// and the list sorted, so lists from different files can be compared regardless of row order.
QStringList chartNumbersIn(const QString& databaseFile) {
    const FirebirdCredentials credentials = firebirdCredentialsFromSettings();
    SqlConnection connection(QStringLiteral("QIBASE"), QStringLiteral("check"));
    connection.setErrorLog(ErrorLog::off());
    QStringList numbers;
    EXPECT_TRUE(connection.open(databaseFile, credentials.user, credentials.password,
                                firebirdConnectOptions(credentials.role)))
        << databaseFile.toStdString() << ": " << connection.openError().toStdString();
    if (!connection.isOpen())
        return numbers;
    QSqlQuery query = connection.select(QStringLiteral("select \"PATIENT_NO\" from \"PATIENT\""));
    while (query.next())
        numbers.append(query.value(0).toString().trimmed());
    numbers.sort();
    return numbers;
}

// Empty when TESMARIN_TEST_FB_SERVER is unset.
QString testServerAddress() {
    return qEnvironmentVariable("TESMARIN_TEST_FB_SERVER");
}

// A fresh UUID prefix keeps each test's two files apart inside the shared server data folder.
// mkpath creates that folder if it is missing; the database files themselves are not created here.
ServerProgramFolder::ServerProgramFolder() : m_current(m_folder.path()) {
    const QString data = qEnvironmentVariable("TESMARIN_TEST_FB_DATA");
    const QString unique = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QDir().mkpath(data);
    m_clinic = QDir(data).filePath(unique + QStringLiteral("-TESMARIN.FDB"));
    m_master = QDir(data).filePath(unique + QStringLiteral("-TMST.FDB"));
    writeServerSettings();
}

// Both servers get the same test address. Both the constructor and addWorkstation call this, so
// every program folder points at the same two files.
void ServerProgramFolder::writeServerSettings() const {
    for (const settings::TextSetting& key : {settings::data::clinicServer, settings::data::masterServer})
        settings::writeText(key, testServerAddress());
    settings::writeText(settings::data::firebirdPassword, qEnvironmentVariable("TESMARIN_TEST_FB_PASSWORD"));
    settings::writeText(settings::data::clinicDatabase, m_clinic);
    settings::writeText(settings::data::masterDatabase, m_master);
}

FirebirdLocation ServerProgramFolder::clinicLocation() const {
    const FirebirdCredentials credentials = firebirdCredentialsFromSettings();
    return {testServerAddress(), m_clinic, credentials.user, credentials.password, credentials.role};
}

// While `current` is alive, the workstation folder is current, so the settings and the
// installation go into it rather than into the first folder. The caller owns the returned folder
// and must keep it alive while that workstation is used.
std::unique_ptr<TempFolder> ServerProgramFolder::addWorkstation() const {
    auto workstation = std::make_unique<TempFolder>();
    ScopedProgramFolder current(workstation->path());
    writeServerSettings();
    const InstallationReport report = installProgramFolder();
    EXPECT_TRUE(report.ok()) << report.error.toStdString();
    return workstation;
}

// The location's connection string joins the server address and the clinic path. A failed open is
// recorded, but the unopened connection is still returned.
std::unique_ptr<SqlConnection> ServerProgramFolder::connectAnotherWorkstation() const {
    const FirebirdLocation location = clinicLocation();
    auto other =
        std::make_unique<SqlConnection>(QStringLiteral("QIBASE"), QStringLiteral("other workstation"));
    EXPECT_TRUE(other->open(location.connectionString(), location.user, location.password,
                            firebirdConnectOptions(QString())))
        << other->openError().toStdString();
    return other;
}

// Output and errors are merged, so a non-zero exit prints everything the script wrote. The script
// gets up to 60 seconds to finish.
void restartTestServer() {
    QProcess script;
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(qEnvironmentVariable("TESMARIN_TEST_FB_SCRIPT"),
                 {QStringLiteral("restart"), qEnvironmentVariable("TESMARIN_TEST_FB_DIR"),
                  qEnvironmentVariable("TESMARIN_TEST_FB_PORT")});
    ASSERT_TRUE(script.waitForFinished(60000)) << "the test server did not restart in time";
    ASSERT_EQ(script.exitCode(), 0) << script.readAll().toStdString();
}

// Every process is started before any is waited on, so they run concurrently. Each wait then
// allows 300000 ms, five minutes, counted from when that wait begins. A process still running is
// killed and waited for again, a crash maps to exit code -1, and the results keep the order of
// homeAndFile.
QList<WorkstationRun> runTogether(const QString& program, const QString& command,
                                  const QList<QPair<QString, QString>>& homeAndFile) {
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const auto& [home, file] : homeAndFile) {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(program, {command, file, QStringLiteral("--home"), home});
        processes.push_back(std::move(process));
    }
    QList<WorkstationRun> runs;
    for (const auto& process : processes) {
        WorkstationRun run;
        run.finished = process->waitForFinished(300000);
        if (!run.finished)
            process->kill();
        process->waitForFinished();
        run.exitCode = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
        run.output = QString::fromUtf8(process->readAll());
        runs.append(run);
    }
    return runs;
}

} // namespace tesmarin::test
