// The clinic databases through a Firebird server: two workstations upgrading
// the same clinic database at the same time end with one schema; the
// connections open again after the server restarts.

#include "DbTestSupport.h"
#include "core/AppSettings.h"
#include "core/Settings.h"
#include "db/ClinicStores.h"
#include "db/DbError.h"
#include "db/DirectStatement.h"
#include "db/FirebirdDatabase.h"
#include "db/MasterStore.h"
#include "db/SharedAccess.h"
#include "db/TableDefinitions.h"
#include "support/StoreRows.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QStringDecoder>
#include <QUuid>
#include <gtest/gtest.h>

using namespace tesmarin;
using namespace tesmarin::test;

namespace {

// The lines of a program folder's Log/SYSTEM.log (CP932), empty when there is
// none.
QStringList systemLogLines(const QString& programFolder) {
    QFile file(QDir(programFolder).filePath(QStringLiteral("Log/SYSTEM.log")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringDecoder cp932("CP932");
    return QString(cp932.decode(file.readAll())).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// One round: a clinic database through the server, upgraded by two
// workstations at once. An old one lacks tables and columns; a current one
// lacks only the phrases, so both workstations copy them at the same moment.
void upgradeFromTwoWorkstationsAtOnce(bool oldSchema) {
    ServerProgramFolder folder;

    // An old clinic database is created first, through the server; the
    // installation keeps it and adds the other databases, or creates a
    // current one.
    const FirebirdLocation location = folder.clinicLocation();
    if (oldSchema) {
        ASSERT_EQ(createFirebirdDatabase(location), QString());
        SqlConnection connection(QStringLiteral("QIBASE"), QStringLiteral("fixture"));
        ASSERT_TRUE(connection.open(location.connectionString(), location.user, location.password,
                                    firebirdConnectOptions(QString())))
            << connection.openError().toStdString();
        runSqlFile(connection, fixturePath(QStringLiteral("db/old_clinic_schema.sql")));
    }
    const InstallationReport installed = installProgramFolder();
    ASSERT_TRUE(installed.ok()) << installed.error.toStdString();
    {
        Connections dataModule;
        MasterStore master(dataModule);
        for (int code = 1; code <= 80; ++code) {
            Phrase2024Record record;
            record.TK_KBN = 1 + code % 4;
            record.TK_KBN2 = 1 + code % 13;
            record.TK_CD = code;
            record.NAIYO = QStringLiteral("定型文%1").arg(code);
            record.RDATE = QStringLiteral("20260401");
            record.RTIME = QStringLiteral("090000");
            ASSERT_TRUE(test::insertPhrase2024(master, record));
        }
    }
    const std::unique_ptr<TempFolder> second = folder.addWorkstation();

    // Two administration commands at once, each with its own connections.
    QList<QProcess*> runs;
    for (const QString& home : {folder.path(), second->path()}) {
        auto* process = new QProcess;
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(QStringLiteral(TESMARIN_ADMIN_PATH),
                       {QStringLiteral("upgrade"), QStringLiteral("--home"), home});
        runs.append(process);
    }
    for (QProcess* process : runs) {
        const bool finished = process->waitForFinished(120000);
        const QString output = QString::fromUtf8(process->readAll());
        const int exitCode = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
        delete process;
        ASSERT_TRUE(finished);
        // A step that the other workstation did first is done, not failed,
        // and the database is complete either way.
        EXPECT_EQ(exitCode, 0) << output.toStdString();
        EXPECT_FALSE(output.contains(QStringLiteral("失敗"))) << output.toStdString();
        EXPECT_FALSE(output.contains(QStringLiteral("できませんでした"))) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("データベースを最新にしました")) ||
                    output.contains(QStringLiteral("データベースは最新です")))
            << output.toStdString();
    }
    // A race that ended well leaves nothing in the log.
    EXPECT_EQ(systemLogLines(folder.path()), QStringList());
    EXPECT_EQ(systemLogLines(second->path()), QStringList());

    Connections dataModule;
    SharedAccess access(dataModule);
    const SchemaUpgradeReport afterwards = access.setUp([] {});
    EXPECT_FALSE(afterwards.schemaChanged()) << afterwards.changed.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(afterwards.complete());

    QStringList columns;
    access.clinic()->schema.listColumns(QStringLiteral("TESMARIN"), columns);
    QStringList expected;
    for (const ColumnDef& column : tesmarinColumns())
        expected.append(QLatin1String(column.name));
    columns.sort();
    expected.sort();
    EXPECT_EQ(columns, expected);
    QStringList teikeiColumns;
    access.clinic()->schema.listColumns(QStringLiteral("TEIKEI2024"), teikeiColumns);
    EXPECT_TRUE(teikeiColumns.contains(QStringLiteral("NUM")));
    // Each master phrase once, whichever workstation copied it.
    EXPECT_EQ(access.clinic()->phrases.count2024(), 80);
}

} // namespace

TEST(ServerUpgrade, TwoWorkstationsUpgradingAtOnceEndWithOneSchema) {
    ASSERT_FALSE(testServerAddress().isEmpty()) << "the Firebird test server is not configured";
    // The two meet at a different step each time; enough rounds that they
    // meet at the columns and at the phrase copy.
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        upgradeFromTwoWorkstationsAtOnce(round % 2 == 0);
    }
}

TEST(ServerUpgrade, AWrongPasswordIsAnOpeningErrorThatNamesTheReason) {
    ASSERT_FALSE(testServerAddress().isEmpty());
    ServerProgramFolder folder;
    const InstallationReport installed = installProgramFolder();
    ASSERT_TRUE(installed.ok()) << installed.error.toStdString();
    settings::writeText(settings::data::firebirdPassword, QStringLiteral("wrong-password"));
    Connections dataModule;
    ClinicStores clinic(dataModule);
    EXPECT_FALSE(dataModule.clinic().isOpen());
    EXPECT_FALSE(dataModule.clinic().openError().isEmpty());
    EXPECT_FALSE(dataModule.clinic().openError().contains(QStringLiteral("wrong-password")));
    QStringList tables;
    EXPECT_THROW(clinic.schema.listTables(tables), DbError);
}

TEST(ServerConnection, ConnectionsOpenAgainAfterTheServerRestarts) {
    ASSERT_FALSE(testServerAddress().isEmpty());
    ServerProgramFolder folder;
    const InstallationReport installed = installProgramFolder();
    ASSERT_TRUE(installed.ok()) << installed.error.toStdString();
    Connections dataModule;
    SharedAccess access(dataModule);
    access.setUp([] {});
    ASSERT_TRUE(access.clinic()->connection().change(QStringLiteral(
        "insert into \"PATIENT\" (\"PATIENT_NO\", \"PATIENT_NM\", \"PATIENT_KN\", \"SEX\", "
        "\"BIRTHDAY\", \"POST_CD\", \"ADDRESS\", \"TEL1\", \"TEL2\", \"RDATE\", \"RTIME\") "
        "values ('0000000001', '再接続', '', 1, '19500101', '', '', '', '', '20260401', '090000')")));
    const QString masterVersion = access.master()->masterVersion();
    auto readPatient = [&] {
        PatientRecord patient;
        patient.PATIENT_NO = QStringLiteral("0000000001");
        return access.clinic()->patients.find(patient) ? patient.PATIENT_NM : QString();
    };
    ASSERT_EQ(readPatient(), QStringLiteral("再接続"));

    // A screen that was open: its next action meets the broken connection
    // and says so; the action after it works.
    restartTestServer();
    try {
        readPatient();
        ADD_FAILURE() << "the broken connection went unnoticed";
    } catch (const DbError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("データベースとの接続が切れました")))
            << error.message().toStdString();
    }
    EXPECT_EQ(readPatient(), QStringLiteral("再接続"));

    // A screen that starts its work: the set-up finds both connections
    // broken and opens them again before anything fails.
    restartTestServer();
    EXPECT_NO_THROW(access.setUp([] {}));
    EXPECT_TRUE(dataModule.clinic().answers());
    EXPECT_TRUE(dataModule.master().answers());
    EXPECT_EQ(readPatient(), QStringLiteral("再接続"));
    EXPECT_EQ(access.master()->masterVersion(), masterVersion);
    // Changes work again too.
    EXPECT_TRUE(access.clinic()->connection().change(QStringLiteral(
        "update \"PATIENT\" set \"PATIENT_NM\" = '再接続後' where \"PATIENT_NO\" = '0000000001'")));
    EXPECT_EQ(readPatient(), QStringLiteral("再接続後"));
}

TEST(ServerConnection, ALoadTransactionOpensABrokenConnectionAgain) {
    ASSERT_FALSE(testServerAddress().isEmpty());
    ServerProgramFolder folder;
    const InstallationReport installed = installProgramFolder();
    ASSERT_TRUE(installed.ok()) << installed.error.toStdString();
    Connections dataModule;
    dataModule.openMaster();
    SqlConnection& master = dataModule.master();
    ASSERT_TRUE(master.answers());
    restartTestServer();
    // The load's transaction starts on a connection the restart broke: it
    // is opened again before anything is written.
    DirectTransaction transaction(master);
    DirectStatement insert(transaction, QStringLiteral("INSERT INTO \"tbl_omit\" (\"SRYCD\", \"SSKBN\", "
                                                       "\"RDATE\", \"UDATE\", \"UTIME\") VALUES (:Code, 1, "
                                                       "'20260401', '20260401', '090000')"));
    insert.execute({{QStringLiteral("Code"), QStringLiteral("999999991")}});
    transaction.commit();
    QSqlQuery query =
        master.select(QStringLiteral("SELECT COUNT(*) FROM \"tbl_omit\" WHERE \"SRYCD\" = '999999991'"));
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toInt(), 1);
}
