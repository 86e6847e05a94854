/*
 * Prepares a program folder for first use: it makes the folder and its Log folder, writes the
 * missing database settings, then creates the clinic and master Firebird databases with their
 * tables. installProgramFolder runs every step in order and stops at the first failure, leaving
 * the reason in the report's error; whatever was made or found along the way is listed in created
 * or kept. The paths returned by ensureSetting feed ensureFirebirdDatabase, so a path already
 * stored in the settings wins over the default file in the program folder. A TesmarinError thrown
 * by any step becomes the report's error.
 */
#include "db/Installation.h"

#include "core/AppSettings.h"
#include "core/Clock.h"
#include "core/Errors.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "db/Connections.h"
#include "db/DbError.h"
#include "db/FirebirdDatabase.h"
#include "db/SqlConnection.h"
#include "db/TableDefinitions.h"

#include <QDir>
#include <QFileInfo>

namespace tesmarin {

namespace {
// Writes a setting only when it is missing or empty.
QString ensureSetting(InstallationReport& report, const settings::SettingKey& key, const QString& value) {
    // The stored value is trimmed, so a setting holding only blanks counts as missing and is
    // written over; the trimmed text is what is reported and returned.
    const QString present = settings::readStored(key).trimmed();
    if (!present.isEmpty()) {
        report.kept.append(settings::describe(key) + QLatin1Char('=') + present);
        return present;
    }
    // The default is returned as written, so the caller goes on with the same value the settings
    // now hold.
    settings::writeText(key, value);
    report.created.append(settings::describe(key) + QLatin1Char('=') + value);
    return value;
}

// Creates a Firebird database with the tables; a database that already
// exists is kept as it is.
bool ensureFirebirdDatabase(InstallationReport& report, const QString& server, const QString& path,
                            const QList<TableDef>& tables,
                            const QList<QPair<QString, SqlParams>>& afterCreate) {
    const FirebirdCredentials credentials = firebirdCredentialsFromSettings();
    const FirebirdLocation location{server, path, credentials.user, credentials.password, credentials.role};
    // For an embedded location the path is a file on this computer, so a file at that path is kept
    // as it is, without being opened or checked for tables.
    if (location.embedded() && QFileInfo::exists(path)) {
        report.kept.append(path);
        return true;
    }
    if (!location.embedded()) {
        // Through a server the file may live on another computer: a database
        // that opens already exists and is kept.
        SqlConnection probe(QStringLiteral("QIBASE"), path);
        // A failed probe only means the database has to be created, so its error is not written to
        // the log.
        probe.setErrorLog(ErrorLog::off());
        if (probe.open(location.connectionString(), credentials.user, credentials.password,
                       firebirdConnectOptions(QString()))) {
            report.kept.append(location.connectionString());
            return true;
        }
    }
    if (location.embedded())
        QDir().mkpath(QFileInfo(path).absolutePath());
    // An empty text means the database was created; anything else is the engine's reason.
    const QString createError = createFirebirdDatabase(location);
    if (!createError.isEmpty()) {
        report.error = QStringLiteral("データベースを作成できません: %1\n理由: %2").arg(path, createError);
        return false;
    }
    SqlConnection connection(QStringLiteral("QIBASE"), path);
    connection.setErrorLog(ErrorLog::off());
    if (!connection.open(location.connectionString(), credentials.user, credentials.password,
                         firebirdConnectOptions(QString()))) {
        report.error = QStringLiteral("作成したデータベースを開けません: %1\n理由: %2")
                           .arg(path, connection.openError());
        return false;
    }
    // Every table is created with the UTF8 character set.
    QStringList statements;
    for (const TableDef& table : tables)
        statements.append(createTableStatement(table, QStringLiteral("UTF8")));
    // Tables must be committed before rows can go into them.
    for (const QString& statement : statements) {
        // The first statement that fails ends the function, with the engine's text as the reason.
        if (!connection.change(statement)) {
            report.error =
                QStringLiteral("表を作成できません: %1\n理由: %2").arg(path, connection.lastError());
            return false;
        }
    }
    // Rows to store once the tables exist: empty for the clinic database, the version row for the
    // master database.
    for (const auto& [statement, params] : afterCreate) {
        if (!connection.change(statement, params)) {
            report.error =
                QStringLiteral("初期データを登録できません: %1\n理由: %2").arg(path, connection.lastError());
            return false;
        }
    }
    // A new database is reported by its path, while a kept server database is reported by its
    // connection string.
    report.created.append(path);
    return true;
}

} // namespace

QString initialMasterVersion() {
    return QStringLiteral("1.0.0(build:001)");
}

InstallationReport installProgramFolder() {
    InstallationReport report;
    try {
        const QDir home(ProgramFolder::path());
        // The folder is only made when it is missing; a failed mkpath ends the installation before
        // anything else is written.
        if (!home.exists() && !QDir().mkpath(home.path())) {
            report.error = QStringLiteral("フォルダを作成できません: ") + home.path();
            return report;
        }
        const QString logFolder = ProgramFolder::logFolder();
        // A Log folder that is already there is kept; a new one is made private.
        if (QFileInfo(logFolder).isDir()) {
            report.kept.append(logFolder);
        } else if (ProgramFolder::makePrivateFolder(logFolder)) {
            report.created.append(logFolder);
        } else {
            report.error = QStringLiteral("フォルダを作成できません: ") + logFolder;
            return report;
        }

        const QString clinicPath = ensureSetting(report, settings::data::clinicDatabase,
                                                 ProgramFolder::filePath(QStringLiteral("TESMARIN.FDB")));
        const QString masterPath = ensureSetting(report, settings::data::masterDatabase,
                                                 ProgramFolder::filePath(QStringLiteral("TMST.FDB")));
        // New installations print the current form.
        ensureSetting(report, settings::data::formRevision, QStringLiteral("3"));
        // The master that comes with the installation counts as the last
        // master update, so the manual-update reminder starts counting now.
        ensureSetting(report, settings::param::lastMasterUpdate, stampDate());

        // The server settings are only read here, never written.
        const QString server = settings::readText(settings::data::clinicServer).trimmed();
        const QString server2 = settings::readText(settings::data::masterServer).trimmed();

        // The clinic database comes first; when it fails, the master database is not attempted.
        if (!ensureFirebirdDatabase(report, server, clinicPath, clinicTables(), {}))
            return report;
        const QString today = stampDate();
        const QString now = stampTime();
        // The version row goes in only when the master database is newly created, because
        // ensureFirebirdDatabase returns before afterCreate for a database that is kept. RDATE and
        // UDATE both get today and KBN1 to KBN3 get 0.
        const QPair<QString, SqlParams> versionRow{
            QStringLiteral(
                "INSERT INTO \"tbl_mstmng\" (\"VERSION\", \"KBN1\", \"KBN2\", \"KBN3\", \"RDATE\", "
                "\"UDATE\", \"UTIME\") VALUES (:Act1, 0, 0, 0, :Act2, :Act3, :Act4)"),
            {{QStringLiteral("Act1"), initialMasterVersion()},
             {QStringLiteral("Act2"), today},
             {QStringLiteral("Act3"), today},
             {QStringLiteral("Act4"), now}}};
        if (!ensureFirebirdDatabase(report, server2, masterPath, masterTables(), {versionRow}))
            return report;
    } catch (const TesmarinError& error) {
        report.error = error.message();
    }
    return report;
}

} // namespace tesmarin
