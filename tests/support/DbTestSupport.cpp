#include "DbTestSupport.h"

#include "core/AppSettings.h"
#include "core/Settings.h"
#include "db/DataModule.h"
#include "db/FBDataAccess.h"
#include "db/FirebirdDatabase.h"
#include "db/SqlConnection.h"

#include <QFile>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace tesmarin::test {

QString fixturePath(const QString& relative) {
    return QStringLiteral(TESMARIN_FIXTURES_DIR "/") + relative;
}

InstalledFolder::InstalledFolder() : m_current(m_folder.path()) {
    const InstallationReport report = installProgramFolder();
    EXPECT_TRUE(report.ok()) << report.error.toStdString();
}

QString InstalledFolder::clinicPath() const {
    return test::storedSetting(settings::data::DataBaseName);
}

QString InstalledFolder::masterPath() const {
    return test::storedSetting(settings::data::DataBaseName2);
}

void InstalledFolder::replaceClinicWithOldSchema() {
    const QString path = clinicPath();
    ASSERT_TRUE(QFile::remove(path));
    const FirebirdCredentials credentials = firebirdCredentialsFromSettings();
    const FirebirdLocation location{QString(), path, credentials.user, credentials.password,
                                    credentials.role};
    ASSERT_EQ(createFirebirdDatabase(location), QString());
    SqlConnection connection(QStringLiteral("QIBASE"), QStringLiteral("fixture"));
    ASSERT_TRUE(
        connection.open(path, credentials.user, credentials.password, firebirdConnectOptions(QString())));
    runSqlFile(connection, fixturePath(QStringLiteral("db/old_clinic_schema.sql")));
}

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

QStringList clinicColumns(TDataModule1& dataModule, const QString& table) {
    TFBDataAccess clinic(dataModule);
    QStringList columns;
    clinic.IFMakeFieldList(table, columns);
    return columns;
}

QStringList chartNumbersIn(const QString& databaseFile) {
    const FirebirdCredentials credentials = firebirdCredentialsFromSettings();
    SqlConnection connection(QStringLiteral("QIBASE"), QStringLiteral("check"));
    connection.setErrorLogPath(QString(QLatin1String("")));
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

} // namespace tesmarin::test
