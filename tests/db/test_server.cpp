// The schema upgrade through a Firebird server: two workstations upgrading
// the same old clinic database at the same time end with one schema.

#include "DbTestSupport.h"
#include "core/AppSettings.h"
#include "core/Settings.h"
#include "db/DbError.h"
#include "db/FBDataAccess.h"
#include "db/FirebirdDatabase.h"
#include "db/MSTDataAccess.h"
#include "db/SharedAccess.h"
#include "db/TableDefinitions.h"

#include <QDir>
#include <QProcess>
#include <QSqlQuery>
#include <QUuid>
#include <gtest/gtest.h>

using namespace tesmarin;
using namespace tesmarin::test;

// The first assertion stops the test with a message when no server address is configured, instead
// of failing later on a connection error.
TEST(ServerUpgrade, TwoWorkstationsUpgradingAtOnceEndWithOneSchema) {
    ASSERT_FALSE(testServerAddress().isEmpty()) << "the Firebird test server is not configured";
    ServerProgramFolder folder;

    // The old clinic database first, created through the server; the
    // installation then adds the master and report databases and keeps it.
    const FirebirdLocation location = folder.clinicLocation();
    // An empty returned string means the database was created; any other value is the error text
    // that the assertion prints.
    ASSERT_EQ(createFirebirdDatabase(location), QString());
    {
        // The fixture connection lives only in this block, so it is closed before the installation
        // and the two upgrade commands open their own connections.
        SqlConnection connection(QStringLiteral("QIBASE"), QStringLiteral("fixture"));
        ASSERT_TRUE(connection.open(location.connectionString(), location.user, location.password,
                                    firebirdConnectOptions(QString())))
            << connection.openError().toStdString();
        runSqlFile(connection, fixturePath(QStringLiteral("db/old_clinic_schema.sql")));
    }
    const InstallationReport installed = installProgramFolder();
    ASSERT_TRUE(installed.ok()) << installed.error.toStdString();
    {
        TDataModule1 dataModule;
        TMSTDataAccess master(dataModule);
        // Twenty phrases with codes 1 to 20; TK_KBN cycles through 1 to 4 and TK_KBN2 through 1 to
        // 13, so code 5 gives TK_KBN 2 and TK_KBN2 6. The count of 20 is checked at the end.
        for (int code = 1; code <= 20; ++code) {
            TTeikei2024 record;
            record.TK_KBN = 1 + code % 4;
            record.TK_KBN2 = 1 + code % 13;
            record.TK_CD = code;
            record.NAIYO = QStringLiteral("定型文%1").arg(code);
            record.RDATE = QStringLiteral("20260401");
            record.RTIME = QStringLiteral("090000");
            ASSERT_TRUE(master.IFInsTeikei2024(record));
        }
    }

    // Two administration commands at once, each with its own connections.
    QList<QProcess*> runs;
    // Both processes are started before either is waited on, so their upgrades overlap on the same
    // database.
    for (int i = 0; i < 2; ++i) {
        auto* process = new QProcess;
        // Merged channels let readAll in the failure message show the command's errors as well as
        // its normal output.
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(QStringLiteral(TESMARIN_ADMIN_PATH),
                       {QStringLiteral("upgrade"), QStringLiteral("--home"), folder.path()});
        runs.append(process);
    }
    for (QProcess* process : runs) {
        ASSERT_TRUE(process->waitForFinished(120000));
        // A step that the other workstation did first fails and is skipped.
        EXPECT_LE(process->exitCode(), 1) << process->readAll().toStdString();
        delete process;
    }

    TDataModule1 dataModule;
    SharedAccess access(dataModule);
    // A third set-up after both runs must find nothing left to change and nothing failing; the
    // changed list is printed if it is not empty.
    const SchemaUpgradeReport afterwards = access.setUp([] {});
    EXPECT_FALSE(afterwards.schemaChanged()) << afterwards.changed.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(afterwards.failed.isEmpty());

    QStringList columns;
    access.clinic()->IFMakeFieldList(QStringLiteral("TESMARIN"), columns);
    QStringList expected;
    for (const ColumnDef& column : tesmarinColumns())
        expected.append(QLatin1String(column.name));
    // Sorting both lists compares the sets of column names, whatever order the server reports them
    // in.
    columns.sort();
    expected.sort();
    EXPECT_EQ(columns, expected);
    QStringList teikeiColumns;
    access.clinic()->IFMakeFieldList(QStringLiteral("TEIKEI2024"), teikeiColumns);
    EXPECT_TRUE(teikeiColumns.contains(QStringLiteral("NUM")));
    // Each master phrase once, whichever workstation copied it.
    EXPECT_EQ(access.clinic()->IFGetTeikei2024Cnt(), 20);
}

TEST(ServerUpgrade, AWrongPasswordIsAnOpeningErrorThatNamesTheReason) {
    ASSERT_FALSE(testServerAddress().isEmpty());
    ServerProgramFolder folder;
    const InstallationReport installed = installProgramFolder();
    ASSERT_TRUE(installed.ok()) << installed.error.toStdString();
    // The password is overwritten after installation, so the data module created next tries to
    // open the clinic database with it.
    settings::writeText(settings::data::DBPassword, QStringLiteral("wrong-password"));
    TDataModule1 dataModule;
    TFBDataAccess clinic(dataModule);
    // Constructing TFBDataAccess on a connection that failed to open does not throw; the failure
    // surfaces as a DbError on the first call that needs the database.
    EXPECT_FALSE(dataModule.clinic().isOpen());
    EXPECT_FALSE(dataModule.clinic().openError().isEmpty());
    // The opening error must state a reason without repeating the password it was given.
    EXPECT_FALSE(dataModule.clinic().openError().contains(QStringLiteral("wrong-password")));
    QStringList tables;
    EXPECT_THROW(clinic.IFMakeTabelList(tables), DbError);
}
