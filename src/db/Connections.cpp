#include "db/DataModule.h"

#include "core/AppSettings.h"
#include "core/Settings.h"
#include "db/FirebirdDatabase.h"

#include <QFileInfo>

namespace tesmarin {

QString firebirdConnectOptions(const QString& role) {
    QString options = QStringLiteral("ISC_DPB_LC_CTYPE=UTF8");
    const QString trimmedRole = role.trimmed();
    // The driver splits options at ';' and '='; a role holding them could
    // smuggle in other options, so such a role is not passed.
    if (!trimmedRole.isEmpty() && !trimmedRole.contains(QLatin1Char(';')) &&
        !trimmedRole.contains(QLatin1Char('=')))
        options += QStringLiteral(";ISC_DPB_SQL_ROLE_NAME=") + trimmedRole;
    return options;
}

TDataModule1::TDataModule1()
    : m_clinic(QStringLiteral("QIBASE"), QStringLiteral("診療データベース")),
      m_master(QStringLiteral("QIBASE"), QStringLiteral("マスターデータベース")),
      m_mergeSource(QStringLiteral("QIBASE"), QStringLiteral("取込元データベース")),
      m_report(QStringLiteral("QSQLITE"), QStringLiteral("帳票データベース")) {}

TDataModule1::~TDataModule1() = default;

void TDataModule1::loginFirebird(SqlConnection& connection, const QString& server, const QString& path) {
    const FirebirdCredentials credentials = firebirdCredentialsFromSettings();
    FirebirdLocation location{server, path, credentials.user, credentials.password, credentials.role};
    connection.open(location.connectionString(), credentials.user, credentials.password,
                    firebirdConnectOptions(credentials.role));
}

void TDataModule1::LoginDB() {
    loginFirebird(m_clinic, settings::readText(settings::data::Server),
                  settings::readText(settings::data::DataBaseName));
}

void TDataModule1::LoginDB2() {
    loginFirebird(m_master, settings::readText(settings::data::Server2),
                  settings::readText(settings::data::DataBaseName2));
}

void TDataModule1::reopenClinicIfBroken() {
    if (!m_clinic.answers())
        LoginDB();
}

void TDataModule1::reopenMasterIfBroken() {
    if (!m_master.answers())
        LoginDB2();
}

void TDataModule1::LoginDB3(const QString& filePath) {
    const bool serverConfigured = !settings::readText(settings::data::Server).trimmed().isEmpty();
    loginFirebird(m_mergeSource, serverConfigured ? QStringLiteral("localhost") : QString(), filePath);
}

void TDataModule1::OpenMDB(const QString& dataSourcePath) {
    m_report.close();
    if (!dataSourcePath.isEmpty())
        m_reportPath = dataSourcePath;
    // SQLite would create a missing file; the report database is supplied by
    // the installation, so a missing file is an opening error like any other.
    if (!QFileInfo(m_reportPath).isFile()) {
        m_report.setOpenFailure(m_reportPath, QStringLiteral("ファイルがありません"));
        return;
    }
    m_report.open(m_reportPath, QString(), QString(), QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
}

void TDataModule1::CloseDB() {
    m_clinic.close();
}
void TDataModule1::CloseDB2() {
    m_master.close();
}
void TDataModule1::CloseDB3() {
    m_mergeSource.close();
}
void TDataModule1::CloseMDB() {
    m_report.close();
}

} // namespace tesmarin
