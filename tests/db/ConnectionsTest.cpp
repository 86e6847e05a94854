// Statement conventions of the connections, on real embedded databases.

#include "DbTestSupport.h"
#include "core/AppSettings.h"
#include "core/Settings.h"
#include "db/ClinicStores.h"
#include "db/DbError.h"
#include "db/FirebirdDatabase.h"

#include <QSqlQuery>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace tesmarin;
using namespace tesmarin::test;

// Each case pairs a server and a path with the name connectionString() must give. An empty or
// all-blank server leaves the bare path. Any other server goes before the path with a colon, so
// "localhost" and "/srv/TESMARIN.FDB" give "localhost:/srv/TESMARIN.FDB".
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
        // Only the server and the path matter here, so the three remaining members are left empty.
        const FirebirdLocation location{c.server, c.path, {}, {}, {}};
        // The server is streamed with a failure so the failing case can be told apart.
        EXPECT_EQ(location.connectionString(), c.expected) << c.server.toStdString();
    }
}

// A plain role follows the character-set option after a semicolon. An empty role adds nothing. A
// role holding a semicolon and a further option is dropped whole, so the LC_CTYPE=NONE it carries
// never reaches the options.
TEST(FirebirdLocation, ConnectOptionsCarryTheRoleOnlyWhenItIsPlain) {
    EXPECT_EQ(firebirdConnectOptions(QStringLiteral("finance")),
              QStringLiteral("ISC_DPB_LC_CTYPE=UTF8;ISC_DPB_SQL_ROLE_NAME=finance"));
    EXPECT_EQ(firebirdConnectOptions(QString()), QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    EXPECT_EQ(firebirdConnectOptions(QStringLiteral("x;ISC_DPB_LC_CTYPE=NONE")),
              QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    // A literal is wrapped in single quotes, and each quote inside it is doubled.
    EXPECT_EQ(quoteFirebirdLiteral(QStringLiteral("it's")), QStringLiteral("'it''s'"));
}

// In a fresh program folder with no settings written, the credentials fall back on the
// installation defaults: user SYSDBA, role finance and some non-empty password.
TEST(FirebirdLocation, CredentialsComeFromTheSettingsWithTheInstallationDefaults) {
    TempFolder folder;
    ScopedProgramFolder current(folder.path());
    FirebirdCredentials credentials = firebirdCredentialsFromSettings();
    EXPECT_EQ(credentials.user, QStringLiteral("SYSDBA"));
    EXPECT_EQ(credentials.role, QStringLiteral("finance"));
    EXPECT_FALSE(credentials.password.isEmpty());
    // A second call after the setting is written sees the new password, so the credentials are
    // read again on each call.
    settings::writeText(settings::data::firebirdPassword, QStringLiteral("clinic-secret"));
    credentials = firebirdCredentialsFromSettings();
    EXPECT_EQ(credentials.password, QStringLiteral("clinic-secret"));
}

// The file already at the path holds bytes that are no database. Creation must report a failure
// and leave those bytes as they were.
TEST(FirebirdDatabase, CreationNeverReplacesAnExistingFile) {
    TempFolder folder;
    const QString path = folder.filePath(QStringLiteral("x.fdb"));
    writeFileBytes(path, "not a database");
    const FirebirdLocation location{QString(), path, QStringLiteral("SYSDBA"), QStringLiteral("pw"),
                                    QString()};
    // A non-empty result marks the refused creation.
    EXPECT_FALSE(createFirebirdDatabase(location).isEmpty());
    EXPECT_EQ(readFileBytes(path), QByteArray("not a database"));
}

// Members are built in declaration order, so the folder exists before the Connections module, and
// the stores are built on a module that already exists.
class ClinicConnection : public ::testing::Test {
protected:
    InstalledFolder folder;
    Connections dataModule;
    ClinicStores clinic{dataModule};

    QString patientName(const QString& number) {
        QSqlQuery query = clinic.connection().select(
            QStringLiteral("SELECT \"PATIENT_NM\" FROM \"PATIENT\" WHERE \"PATIENT_NO\"=:sData1"),
            {{QStringLiteral("sData1"), number}});
        return query.next() ? query.value(0).toString() : QStringLiteral("<none>");
    }
    // Goes through change(), which commits on its own outside a unit and reports failure as false
    // rather than throwing. The tests below build on that.
    bool insertPatient(const QVariant& number, const QString& name) {
        return clinic.connection().change(
            QStringLiteral("INSERT INTO \"PATIENT\" (\"PATIENT_NO\", \"PATIENT_NM\") VALUES (:Act1, :Act2)"),
            {{QStringLiteral("Act1"), number}, {QStringLiteral("Act2"), name}});
    }
};

// A second insert of number 100 breaks the key. change() returns false, records lastError and
// leaves no unit open, and the connection still takes the next insert.
TEST_F(ClinicConnection, AFailedChangeIsRolledBackReportedAsFalseAndLogged) {
    ASSERT_TRUE(insertPatient(QStringLiteral("100"), QStringLiteral("鈴木一郎")));
    EXPECT_EQ(patientName(QStringLiteral("100")), QStringLiteral("鈴木一郎"));
    EXPECT_FALSE(insertPatient(QStringLiteral("100"), QStringLiteral("二重登録")));
    EXPECT_FALSE(clinic.connection().lastError().isEmpty());
    EXPECT_FALSE(clinic.connection().hasOpenTransaction());
    // The connection goes on working after the failure.
    EXPECT_TRUE(insertPatient(QStringLiteral("101"), QStringLiteral("佐藤花子")));

    // The log is read as CP932 text from the Log folder of the installed folder.
    const QString log = readCp932File(folder.filePath(QStringLiteral("Log/SYSTEM.log")));
    EXPECT_FALSE(log.isEmpty());
    EXPECT_FALSE(log.contains(QStringLiteral("kelpstone")));
}

// The unit deletes row 200 and then inserts its replacement. A 50-character key passes the delete
// but fails the insert, so inTransaction returns false and the delete is undone. With key 200 both
// steps commit and the name becomes 新.
TEST_F(ClinicConnection, AUnitOfChangesIsKeptWholeOrNotAtAll) {
    ASSERT_TRUE(insertPatient(QStringLiteral("200"), QStringLiteral("旧")));
    auto replaceWith = [this](const QVariant& newNumber) {
        // inTransaction returns false when the body throws, so this lambda's true only counts when
        // both statements went through.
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

// A Transaction guard that unwinds on a std::runtime_error undoes its unit. That includes row 301,
// written with change() while the unit was open, because change() joins the open unit instead of
// committing.
TEST_F(ClinicConnection, AnExceptionThrownInsideAUnitLeavesNothingOfIt) {
    SqlConnection& connection = clinic.connection();
    auto insert = [&](const char* number) {
        connection.changeUncommitted(
            QStringLiteral("INSERT INTO \"PATIENT\" (\"PATIENT_NO\", \"PATIENT_NM\") "
                           "VALUES (:Act1, '途中')"),
            {{QStringLiteral("Act1"), QString::fromLatin1(number)}});
    };
    // Not one of the project's errors: the guard undoes the unit all the same.
    EXPECT_THROW(
        {
            Transaction unit(connection);
            insert("300");
            ASSERT_TRUE(insertPatient(QStringLiteral("301"), QStringLiteral("途中")));
            throw std::runtime_error("stopped inside the unit");
        },
        std::runtime_error);
    // The guard closed the unit while unwinding, so no transaction is left for later changes to
    // join.
    EXPECT_FALSE(connection.hasOpenTransaction());
    EXPECT_EQ(patientName(QStringLiteral("300")), QStringLiteral("<none>"));
    EXPECT_EQ(patientName(QStringLiteral("301")), QStringLiteral("<none>"));
    // The next change is a unit of its own and commits only itself.
    ASSERT_TRUE(insertPatient(QStringLiteral("302"), QStringLiteral("次")));
    EXPECT_EQ(patientName(QStringLiteral("302")), QStringLiteral("次"));

    // inTransaction reports a body that raises as false, with nothing kept.
    EXPECT_FALSE(connection.inTransaction([&] {
        // The second insert of 303 throws from changeUncommitted. inTransaction turns the throw
        // into false and also undoes the first insert.
        insert("303");
        insert("303"); // duplicate key
        return true;
    }));
    EXPECT_EQ(patientName(QStringLiteral("303")), QStringLiteral("<none>"));
}

// Inside an open Transaction, both change() and an inner inTransaction report success, but they
// commit nothing. When the outer guard ends without commit, rows 310 and 311 are both gone.
TEST_F(ClinicConnection, AChangeInsideAUnitJoinsItInsteadOfCommittingIt) {
    SqlConnection& connection = clinic.connection();
    {
        Transaction unit(connection);
        ASSERT_TRUE(insertPatient(QStringLiteral("310"), QStringLiteral("未確定")));
        // A unit of the same connection inside: its own commit keeps the
        // outer unit open.
        EXPECT_TRUE(connection.inTransaction(
            [&] { return insertPatient(QStringLiteral("311"), QStringLiteral("内側")); }));
        // The inner inTransaction finished, yet the outer unit stays open.
        EXPECT_TRUE(connection.hasOpenTransaction());
    } // ends without commit
    EXPECT_EQ(patientName(QStringLiteral("310")), QStringLiteral("<none>"));
    EXPECT_EQ(patientName(QStringLiteral("311")), QStringLiteral("<none>"));
}

// A second Transaction on a connection that already has one open is nested. An inner unit that
// ends without commit undoes only its own row (321). A committed inner unit keeps its row (322)
// for the outer unit to decide on. A failing change() undoes only itself, so the outer commit
// still keeps 320 and 322.
TEST_F(ClinicConnection, ANestedUnitIsUndoneAloneBackToItsSavepoint) {
    SqlConnection& connection = clinic.connection();
    {
        Transaction outer(connection);
        ASSERT_TRUE(insertPatient(QStringLiteral("320"), QStringLiteral("外側")));
        {
            Transaction inner(connection);
            EXPECT_TRUE(inner.isNested());
            ASSERT_TRUE(insertPatient(QStringLiteral("321"), QStringLiteral("取消")));
        } // the inner unit ends without commit
        {
            Transaction inner(connection);
            ASSERT_TRUE(insertPatient(QStringLiteral("322"), QStringLiteral("確定")));
            inner.commit();
        }
        // A failing change inside the unit is undone alone.
        EXPECT_FALSE(insertPatient(QStringLiteral("320"), QStringLiteral("二重")));
        outer.commit();
    }
    EXPECT_FALSE(connection.hasOpenTransaction());
    EXPECT_EQ(patientName(QStringLiteral("320")), QStringLiteral("外側"));
    EXPECT_EQ(patientName(QStringLiteral("321")), QStringLiteral("<none>"));
    EXPECT_EQ(patientName(QStringLiteral("322")), QStringLiteral("確定"));
}

// changeUncommitted with no open unit throws DbError, runs nothing and opens no unit. Inside a
// unit, a statement that fails throws DbError too.
TEST_F(ClinicConnection, AnUncommittedChangeNeedsAnOpenUnit) {
    EXPECT_THROW(clinic.connection().changeUncommitted(QStringLiteral(
                     "INSERT INTO \"PATIENT\" (\"PATIENT_NO\", \"PATIENT_NM\") VALUES ('330', '単位なし')")),
                 DbError);
    EXPECT_FALSE(clinic.connection().hasOpenTransaction());
    EXPECT_EQ(patientName(QStringLiteral("330")), QStringLiteral("<none>"));
    // The unit is never committed, so its guard undoes it when the test's scope ends.
    Transaction unit(clinic.connection());
    EXPECT_THROW(
        clinic.connection().changeUncommitted(QStringLiteral("INSERT INTO \"NO_SUCH_TABLE\" VALUES (1)")),
        DbError);
}

// A failing select throws DbError instead of handing back a query with no rows.
TEST_F(ClinicConnection, QueriesRaiseWhenTheStatementFails) {
    EXPECT_THROW(clinic.connection().select(QStringLiteral("SELECT * FROM \"NO_SUCH_TABLE\"")), DbError);
}
