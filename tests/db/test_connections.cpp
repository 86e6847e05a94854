// Statement conventions of the connections, on real embedded databases.

#include "DbTestSupport.h"
#include "core/Settings.h"
#include "db/DbError.h"
#include "db/FBDataAccess.h"
#include "db/FirebirdDatabase.h"
#include "db/RptAccess.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace tesmarin;
using namespace tesmarin::test;

// A blank or whitespace-only server gives the path alone; any other server is joined as
// "server:path", with a "/port" suffix kept as written.
TEST(FirebirdLocation, BuildsTheDatabaseName) {
    struct Case {
        QString server;
        QString path;
        QString expected;
    };
    const QList<Case> cases = {
        {QString(), QStringLiteral("/srv/TESMARIN.FDB"), QStringLiteral("/srv/TESMARIN.FDB")},
        {QStringLiteral("  "), QStringLiteral("/srv/TESMARIN.FDB"), QStringLiteral("/srv/TESMARIN.FDB")},
        {QStringLiteral("localhost"), QStringLiteral("/srv/TESMARIN.FDB"),
         QStringLiteral("localhost:/srv/TESMARIN.FDB")},
        {QStringLiteral("192.168.1.20/3051"), QStringLiteral("/data/TMST.FDB"),
         QStringLiteral("192.168.1.20/3051:/data/TMST.FDB")},
    };
    for (const Case& c : cases) {
        // Only server and path feed the connection string, so user, password and role stay empty.
        const FirebirdLocation location{c.server, c.path, {}, {}, {}};
        EXPECT_EQ(location.connectionString(), c.expected) << c.server.toStdString();
    }
}

// A role is appended as ISC_DPB_SQL_ROLE_NAME after the UTF8 character set option. No role, or a
// role containing ';' and '=', leaves only the character set option, so an option written into the
// role is never passed on.
TEST(FirebirdLocation, ConnectOptionsCarryTheRoleOnlyWhenItIsPlain) {
    EXPECT_EQ(firebirdConnectOptions(QStringLiteral("finance")),
              QStringLiteral("ISC_DPB_LC_CTYPE=UTF8;ISC_DPB_SQL_ROLE_NAME=finance"));
    EXPECT_EQ(firebirdConnectOptions(QString()), QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    EXPECT_EQ(firebirdConnectOptions(QStringLiteral("x;ISC_DPB_LC_CTYPE=NONE")),
              QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    // A literal is wrapped in single quotes with each inner quote doubled.
    EXPECT_EQ(quoteFirebirdLiteral(QStringLiteral("it's")), QStringLiteral("'it''s'"));
}

// With an empty program folder, the user, role and password come from built-in defaults. Writing
// DBPassword in the Data section then makes the next read take the password from the settings.
TEST(FirebirdLocation, CredentialsComeFromTheSettingsWithTheInstallationDefaults) {
    TempFolder folder;
    ScopedProgramFolder current(folder.path());
    FirebirdCredentials credentials = firebirdCredentialsFromSettings();
    EXPECT_EQ(credentials.user, QStringLiteral("SYSDBA"));
    EXPECT_EQ(credentials.role, QStringLiteral("finance"));
    EXPECT_FALSE(credentials.password.isEmpty());
    IFWriteIniStr(QStringLiteral("Data"), QStringLiteral("DBPassword"), QStringLiteral("clinic-secret"));
    credentials = firebirdCredentialsFromSettings();
    EXPECT_EQ(credentials.password, QStringLiteral("clinic-secret"));
}

// Creation over an existing non-database file returns a non-empty error text and leaves the file's
// bytes unchanged.
TEST(FirebirdDatabase, CreationNeverReplacesAnExistingFile) {
    TempFolder folder;
    const QString path = folder.filePath(QStringLiteral("x.fdb"));
    writeFileBytes(path, "not a database");
    const FirebirdLocation location{QString(), path, QStringLiteral("SYSDBA"), QStringLiteral("pw"),
                                    QString()};
    EXPECT_FALSE(createFirebirdDatabase(location).isEmpty());
    EXPECT_EQ(readFileBytes(path), QByteArray("not a database"));
}

class ClinicConnection : public ::testing::Test {
protected:
    InstalledFolder folder;
    TDataModule1 dataModule;
    TFBDataAccess clinic{dataModule};

    QString patientName(const QString& number) {
        QSqlQuery query = clinic.connection().select(
            QStringLiteral("SELECT \"PATIENT_NM\" FROM \"PATIENT\" WHERE \"PATIENT_NO\"=:sData1"),
            {{QStringLiteral("sData1"), number}});
        return query.next() ? query.value(0).toString() : QStringLiteral("<none>");
    }
    // The number is a QVariant so that tests can pass a value too long for the column.
    bool insertPatient(const QVariant& number, const QString& name) {
        return clinic.connection().change(
            QStringLiteral("INSERT INTO \"PATIENT\" (\"PATIENT_NO\", \"PATIENT_NM\") VALUES (:Act1, :Act2)"),
            {{QStringLiteral("Act1"), number}, {QStringLiteral("Act2"), name}});
    }
};

// A duplicate PATIENT_NO makes the insert fail. The connection must report false, record a last
// error, keep no transaction open, still accept the next insert and have written to the CP932
// system log.
TEST_F(ClinicConnection, AFailedChangeIsRolledBackReportedAsFalseAndLogged) {
    ASSERT_TRUE(insertPatient(QStringLiteral("100"), QStringLiteral("鈴木一郎")));
    EXPECT_EQ(patientName(QStringLiteral("100")), QStringLiteral("鈴木一郎"));
    EXPECT_FALSE(insertPatient(QStringLiteral("100"), QStringLiteral("二重登録")));
    EXPECT_FALSE(clinic.connection().lastError().isEmpty());
    EXPECT_FALSE(clinic.connection().hasOpenTransaction());
    // The connection goes on working after the failure.
    EXPECT_TRUE(insertPatient(QStringLiteral("101"), QStringLiteral("佐藤花子")));

    const QString log = readCp932File(folder.filePath(QStringLiteral("Log/SYSTEM.log")));
    EXPECT_FALSE(log.isEmpty());
    EXPECT_FALSE(log.contains(QStringLiteral("kelpstone")));
}

TEST_F(ClinicConnection, AUnitOfChangesIsKeptWholeOrNotAtAll) {
    ASSERT_TRUE(insertPatient(QStringLiteral("200"), QStringLiteral("旧")));
    // The delete and the insert run in one transaction. changeUncommitted throws on failure, and
    // inTransaction then returns false with both statements undone.
    auto replaceWith = [this](const QVariant& newNumber) {
        return clinic.connection().inTransaction([&] {
            clinic.connection().changeUncommitted(
                QStringLiteral("DELETE FROM \"PATIENT\" WHERE \"PATIENT_NO\"='200'"));
            clinic.connection().changeUncommitted(
                QStringLiteral(
                    "INSERT INTO \"PATIENT\" (\"PATIENT_NO\", \"PATIENT_NM\") VALUES (:Act1, '新')"),
                {{QStringLiteral("Act1"), newNumber}});
            return true;
        });
    };
    // A key longer than its column fails the insert after the delete: the
    // old row stays.
    EXPECT_FALSE(replaceWith(QString(50, QLatin1Char('9'))));
    EXPECT_EQ(patientName(QStringLiteral("200")), QStringLiteral("旧"));
    EXPECT_TRUE(replaceWith(QStringLiteral("200")));
    EXPECT_EQ(patientName(QStringLiteral("200")), QStringLiteral("新"));
}

// changeUncommitted leaves its insert pending, so IFRollBKR discards it and patient 300 is absent.
TEST_F(ClinicConnection, UncommittedChangesBecomeDurableWithTheNextCommit) {
    clinic.connection().changeUncommitted(
        QStringLiteral("INSERT INTO \"PATIENT\" (\"PATIENT_NO\", \"PATIENT_NM\") VALUES ('300', '保留')"));
    EXPECT_TRUE(clinic.IFRollBKR());
    EXPECT_EQ(patientName(QStringLiteral("300")), QStringLiteral("<none>"));

    clinic.connection().changeUncommitted(
        QStringLiteral("INSERT INTO \"PATIENT\" (\"PATIENT_NO\", \"PATIENT_NM\") VALUES ('301', '確定')"));
    // A committing change on the same connection commits the pending insert too.
    ASSERT_TRUE(insertPatient(QStringLiteral("302"), QStringLiteral("次")));
    // The rollback comes after the committing insert, so 301 survives only because that commit
    // included it.
    EXPECT_TRUE(clinic.IFRollBKR());
    EXPECT_EQ(patientName(QStringLiteral("301")), QStringLiteral("確定"));

    // A failing uncommitted change throws DbError instead of returning false; IFCommitR still
    // succeeds afterwards.
    EXPECT_THROW(
        clinic.connection().changeUncommitted(QStringLiteral("INSERT INTO \"NO_SUCH_TABLE\" VALUES (1)")),
        DbError);
    EXPECT_TRUE(clinic.IFCommitR());
}

TEST_F(ClinicConnection, QueriesRaiseWhenTheStatementFails) {
    EXPECT_THROW(clinic.connection().select(QStringLiteral("SELECT * FROM \"NO_SUCH_TABLE\"")), DbError);
}

// A missing report file is neither opened nor created. Queries then throw a DbError that names the
// report database and the missing path. An existing file opens, and IFOpenMDB with an empty path
// keeps that path open.
TEST(ReportConnection, OpensOnlyAnExistingFileAndKeepsThePathWhenGivenNone) {
    InstalledFolder folder;
    TDataModule1 dataModule;
    const QString reportPath = folder.filePath(QStringLiteral("TRD/Data.Rep"));
    {
        TRptAccess report(dataModule, folder.filePath(QStringLiteral("missing.rep")));
        EXPECT_FALSE(dataModule.report().isOpen());
        EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("missing.rep"))));
        try {
            dataModule.report().select(QStringLiteral("SELECT * FROM REP"));
            FAIL() << "a query on a missing report database succeeded";
        } catch (const DbError& error) {
            EXPECT_TRUE(error.message().contains(QStringLiteral("帳票データベース")));
            EXPECT_TRUE(error.message().contains(QStringLiteral("missing.rep")));
        }
    }
    TRptAccess report(dataModule, reportPath);
    EXPECT_TRUE(dataModule.report().isOpen());
    report.IFOpenMDB(QString());
    EXPECT_TRUE(dataModule.report().isOpen());
    EXPECT_EQ(dataModule.report().databaseName(), reportPath);
}
