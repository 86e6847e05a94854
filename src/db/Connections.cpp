/*
 * Opens the clinic, master and merge-source Firebird connections, all through one login step. That
 * step reads the credentials from the settings, builds the connection string from a server and a
 * file path, and adds the shared connect options. The clinic and master openings take their server
 * and path from the settings, while the merge source takes a file path from the caller. The reopen
 * calls log in again only when a connection does not answer.
 */
#include "db/Connections.h"

#include "core/AppSettings.h"
#include "core/Settings.h"
#include "db/FirebirdDatabase.h"

namespace tesmarin {

// For example, the role " ADMIN " gives "ISC_DPB_LC_CTYPE=UTF8;ISC_DPB_SQL_ROLE_NAME=ADMIN". A
// blank role, or one such as "A;B", gives only the character set.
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

// Each connection uses Qt's QIBASE driver for Firebird and carries its own name for the database.
Connections::Connections()
    : m_clinic(QStringLiteral("QIBASE"), QStringLiteral("診療データベース")),
      m_master(QStringLiteral("QIBASE"), QStringLiteral("マスターデータベース")),
      m_mergeSource(QStringLiteral("QIBASE"), QStringLiteral("取込元データベース")) {}

Connections::~Connections() = default;

void Connections::loginFirebird(SqlConnection& connection, const QString& server, const QString& path) {
    // Credentials are read at every login, so changed settings take effect at the next open or
    // reopen.
    const FirebirdCredentials credentials = firebirdCredentialsFromSettings();
    FirebirdLocation location{server, path, credentials.user, credentials.password, credentials.role};
    connection.open(location.connectionString(), credentials.user, credentials.password,
                    firebirdConnectOptions(credentials.role));
}

void Connections::openClinic() {
    loginFirebird(m_clinic, settings::readText(settings::data::clinicServer),
                  settings::readText(settings::data::clinicDatabase));
}

void Connections::openMaster() {
    loginFirebird(m_master, settings::readText(settings::data::masterServer),
                  settings::readText(settings::data::masterDatabase));
}

void Connections::reopenClinicIfBroken() {
    if (!m_clinic.answers())
        openClinic();
}

void Connections::reopenMasterIfBroken() {
    if (!m_master.answers())
        openMaster();
}

void Connections::openMergeSource(const QString& filePath) {
    const bool serverConfigured = !settings::readText(settings::data::clinicServer).trimmed().isEmpty();
    // The file lies on this workstation, so with a server configured it goes through "localhost"
    // even when the clinic server is remote. An empty server means the embedded engine.
    loginFirebird(m_mergeSource, serverConfigured ? QStringLiteral("localhost") : QString(), filePath);
}

void Connections::closeClinic() {
    m_clinic.close();
}
void Connections::closeMaster() {
    m_master.close();
}
void Connections::closeMergeSource() {
    m_mergeSource.close();
}
} // namespace tesmarin
