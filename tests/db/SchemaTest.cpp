// Installation of a program folder and the clinic schema upgrade on the
// embedded engine.

#include "DbTestSupport.h"
#include "core/AppSettings.h"
#include "core/Settings.h"
#include "db/ClinicStores.h"
#include "db/DbError.h"
#include "db/MasterStore.h"
#include "db/SharedAccess.h"
#include "db/TableDefinitions.h"
#include "support/StoreRows.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace tesmarin;
using namespace tesmarin::test;

namespace {

// Builds a master phrase record from its kind (TK_KBN), subject (TK_KBN2), code (TK_CD), text
// (NAIYO) and label (NUM). UKBN and the stamp fields are fixed so every record is complete.
Phrase2024Record phrase(int kind, int subject, int code, const QString& text, const QString& label) {
    Phrase2024Record record;
    record.TK_KBN = kind;
    record.TK_KBN2 = subject;
    record.TK_CD = code;
    record.NAIYO = text;
    record.NUM = label;
    record.UKBN = 0;
    record.RDATE = QStringLiteral("20260401");
    record.RTIME = QStringLiteral("090000");
    return record;
}

// Seeds three master phrases, in kinds 1, 2 and 4. Their circled-number labels and variant kanji
// are what the upgrade test later checks survive copying into a clinic whose older columns are
// Shift_JIS.
void seedMasterPhrases(Connections& dataModule) {
    MasterStore master(dataModule);
    ASSERT_TRUE(test::insertPhrase2024(
        master, phrase(1, 1, 1, QStringLiteral("HbA1cが目標値に近づいた"), QStringLiteral("①"))));
    ASSERT_TRUE(test::insertPhrase2024(
        master, phrase(2, 2, 1, QStringLiteral("家庭血圧135/85未満"), QStringLiteral("②"))));
    ASSERT_TRUE(test::insertPhrase2024(
        master, phrase(4, 9, 1, QStringLiteral("髙橋先生の指導で減塩する"), QStringLiteral("⑳"))));
}

// Lists the TESMARIN column names in definition order. Callers compare them as sets because the
// database may list columns in another order.
QStringList expectedPlanColumns() {
    QStringList names;
    for (const ColumnDef& column : tesmarinColumns())
        names.append(QLatin1String(column.name));
    return names;
}

// The set drops order and duplicates, so a size check is needed alongside it where duplicates
// matter.
QSet<QString> asSet(const QStringList& list) {
    return QSet<QString>(list.begin(), list.end());
}

} // namespace

// InstalledFolder installs into a temporary program folder. The test then checks the files and
// settings it made, runs the installation a second time, and confirms an existing row survives.
TEST(Installation, CreatesEveryTableAndKeepsWhatExists) {
    InstalledFolder folder;
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("TESMARIN.FDB"))));
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("TMST.FDB"))));
    // The list prints need no report database: no file of older versions
    // and no setting for it.
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("TRD"))));
    // storedSetting returns the given default when the key is absent, so the "<missing>" result
    // proves the report setting was never written.
    EXPECT_EQ(test::storedSetting(olderReportDatabaseSetting, QStringLiteral("<missing>")),
              QStringLiteral("<missing>"));
    EXPECT_TRUE(QFileInfo(folder.filePath(QStringLiteral("Log"))).isDir());
    // A new installation prints the current form, whatever a reader would
    // assume for a missing key.
    EXPECT_EQ(test::storedSetting(folder.filePath(QStringLiteral("user.ini")), settings::data::formRevision),
              QStringLiteral("3"));

    // The inner scope ends this ClinicStores before the second installation, while the Connections
    // object lives on and is reused afterwards.
    Connections dataModule;
    {
        ClinicStores clinic(dataModule);
        QStringList tables;
        ASSERT_TRUE(clinic.schema.listTables(tables));
        EXPECT_EQ(asSet(tables),
                  asSet({QStringLiteral("PATIENT"), QStringLiteral("DOCTOR"), QStringLiteral("USER"),
                         QStringLiteral("TESMARIN"), QStringLiteral("TEIKEI"), QStringLiteral("TEIKEI2024"),
                         QStringLiteral("RECEHEADER"), QStringLiteral("KNJINF"), QStringLiteral("WORKLOCK"),
                         QStringLiteral("KNJINF_NEW")}));
        QStringList planColumns;
        clinic.schema.listColumns(QStringLiteral("TESMARIN"), planColumns);
        EXPECT_EQ(asSet(planColumns), asSet(expectedPlanColumns()));
        // The count of 148 also catches duplicate columns, which the set comparison above would
        // hide.
        EXPECT_EQ(planColumns.size(), 148);

        // Every text column of the new database is UTF8.
        QSqlQuery charsets = clinic.connection().select(
            QStringLiteral("SELECT DISTINCT TRIM(cs.RDB$CHARACTER_SET_NAME) FROM RDB$RELATION_FIELDS rf "
                           "JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
                           "JOIN RDB$CHARACTER_SETS cs ON cs.RDB$CHARACTER_SET_ID = f.RDB$CHARACTER_SET_ID "
                           "JOIN RDB$RELATIONS r ON r.RDB$RELATION_NAME = rf.RDB$RELATION_NAME "
                           "WHERE r.RDB$SYSTEM_FLAG = 0 AND f.RDB$FIELD_TYPE IN (14, 37) "
                           "AND rf.RDB$FIELD_NAME NOT IN ('RDATE', 'RTIME')"));
        QStringList sets;
        while (charsets.next())
            sets.append(charsets.value(0).toString());
        EXPECT_EQ(sets, QStringList{QStringLiteral("UTF8")});

        // A row that must survive a second installation run.
        ASSERT_TRUE(clinic.connection().change(
            QStringLiteral("INSERT INTO \"PATIENT\" (\"PATIENT_NO\", \"PATIENT_NM\") VALUES ('1', '﨑山')")));
    }
    MasterStore master(dataModule);
    // A fresh installation's master database starts at initialMasterVersion().
    EXPECT_EQ(master.masterVersion(), initialMasterVersion());

    // The second run must create nothing and keep what exists. None of the kept entries may be an
    // older report database.
    const InstallationReport second = installProgramFolder();
    EXPECT_TRUE(second.ok()) << second.error.toStdString();
    EXPECT_TRUE(second.created.isEmpty()) << second.created.join(QStringLiteral(", ")).toStdString();
    EXPECT_FALSE(second.kept.isEmpty());
    for (const QString& kept : second.kept) {
        EXPECT_FALSE(kept.contains(QStringLiteral("DATAREP"))) << kept.toStdString();
        EXPECT_FALSE(kept.contains(QStringLiteral("Data.Rep"))) << kept.toStdString();
    }
    // A new ClinicStores on the same Connections reads back the row inserted before the second
    // installation.
    ClinicStores clinic(dataModule);
    QSqlQuery kept = clinic.connection().select(QStringLiteral("SELECT \"PATIENT_NM\" FROM \"PATIENT\""));
    ASSERT_TRUE(kept.next());
    EXPECT_EQ(kept.value(0).toString(), QStringLiteral("﨑山"));
}

// Settings written before installation win. The clinic database is created at the configured path
// instead of TESMARIN.FDB, and form revision 2 is not replaced by 3.
TEST(Installation, KeepsSettingsThatAreAlreadySet) {
    TempFolder folder;
    // ScopedProgramFolder makes the temporary folder the program folder for this test's scope, so
    // the settings below are written there.
    ScopedProgramFolder current(folder.path());
    const QString elsewhere = folder.filePath(QStringLiteral("data/clinic.fdb"));
    settings::writeText(settings::data::clinicDatabase, elsewhere);
    settings::writeText(settings::data::formRevision, QStringLiteral("2"));
    const InstallationReport report = installProgramFolder();
    ASSERT_TRUE(report.ok()) << report.error.toStdString();
    EXPECT_TRUE(QFile::exists(elsewhere));
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("TESMARIN.FDB"))));
    EXPECT_EQ(test::storedSetting(settings::data::formRevision), QStringLiteral("2"));
}

// The clinic database is replaced by an old schema with a written plan, and the master is seeded
// first so the upgrade has phrases to copy.
TEST(SchemaUpgrade, BringsAnOldDatabaseToTheFullSchemaOnceAndThenChangesNothing) {
    InstalledFolder folder;
    folder.replaceClinicWithOldSchema();
    Connections dataModule;
    seedMasterPhrases(dataModule);

    SharedAccess access(dataModule);
    int pauses = 0;
    // setUp() calls its callback once before changing the schema. The count of pauses, 1 after
    // both runs, shows the second run never paused.
    const SchemaUpgradeReport first = access.setUp([&pauses] { ++pauses; });
    EXPECT_TRUE(first.failed.isEmpty()) << first.failed.join(QStringLiteral(", ")).toStdString();
    // The three tables, two USER, two PATIENT, one TEIKEI2024 and 38
    // TESMARIN columns.
    EXPECT_EQ(first.changed.size(), 3 + 2 + 2 + 1 + 38);
    EXPECT_EQ(first.changed.first(), QStringLiteral("TEIKEI2024"));
    EXPECT_EQ(first.changed.at(1), QStringLiteral("WORKLOCK"));
    EXPECT_EQ(first.changed.at(2), QStringLiteral("KNJINF_NEW"));
    EXPECT_EQ(first.changed.last(), QStringLiteral("TESMARIN.CB70"));
    EXPECT_EQ(pauses, 1);
    // Three phrases are copied, one for each seeded master phrase.
    EXPECT_EQ(first.phrasesCopied, 3);

    EXPECT_EQ(asSet(clinicColumns(dataModule, QStringLiteral("TESMARIN"))), asSet(expectedPlanColumns()));
    EXPECT_TRUE(clinicColumns(dataModule, QStringLiteral("USER")).contains(QStringLiteral("KBN3")));
    EXPECT_TRUE(clinicColumns(dataModule, QStringLiteral("PATIENT")).contains(QStringLiteral("SYUBYO")));

    // The clinic now holds the master's phrases, "①", "⑳" and "髙" intact,
    // although its older text columns are Shift_JIS.
    Phrase2024Records goals;
    // list2024() returns the clinic's phrases of one kind. Kind 1 holds only the seeded goal
    // phrase.
    ASSERT_TRUE(access.clinic()->phrases.list2024(1, goals));
    ASSERT_EQ(goals.size(), 1);
    EXPECT_EQ(goals.first().NUM, QStringLiteral("①"));
    EXPECT_EQ(goals.first().NAIYO, QStringLiteral("HbA1cが目標値に近づいた"));
    Phrase2024Records actions;
    ASSERT_TRUE(access.clinic()->phrases.list2024(4, actions));
    EXPECT_EQ(actions.first().NUM, QStringLiteral("⑳"));
    EXPECT_EQ(actions.first().NAIYO, QStringLiteral("髙橋先生の指導で減塩する"));

    // The plan written before the upgrade is still there.
    QSqlQuery plan = access.clinic()->connection().select(
        QStringLiteral("SELECT \"TASSEI\", \"CB70\" FROM \"TESMARIN\" WHERE \"PATIENT_NO\"='0000012345'"));
    ASSERT_TRUE(plan.next());
    EXPECT_EQ(plan.value(0).toString(), QStringLiteral("体重を３ｋｇ減らす"));
    // A column added by the upgrade is null for rows written before it.
    EXPECT_TRUE(plan.isNull(1));

    // A second run finds everything in place: no change statement, no pause.
    const int changesBefore = access.clinic()->connection().changeStatementCount();
    const SchemaUpgradeReport second = access.setUp([&pauses] { ++pauses; });
    EXPECT_FALSE(second.schemaChanged());
    EXPECT_EQ(second.phrasesCopied, 0);
    EXPECT_EQ(access.clinic()->connection().changeStatementCount(), changesBefore);
    EXPECT_EQ(pauses, 1);
}

// Dropping CB70 and then upgrading shows the upgrade compares column by column. The report names
// only CB70, and the count rises by exactly the drop and one ALTER TABLE.
TEST(SchemaUpgrade, AddsOnlyTheMissingColumn) {
    InstalledFolder folder;
    Connections dataModule;
    {
        ClinicStores clinic(dataModule);
        ASSERT_TRUE(clinic.connection().change(QStringLiteral("ALTER TABLE \"TESMARIN\" DROP \"CB70\"")));
    }
    SharedAccess access(dataModule);
    // This first setUp restores everything, so the baseline count taken next excludes the upgrade
    // of the first drop.
    access.setUp([] {});
    const int changesBefore = access.clinic()->connection().changeStatementCount();
    {
        ClinicStores clinic(dataModule);
        ASSERT_TRUE(clinic.connection().change(QStringLiteral("ALTER TABLE \"TESMARIN\" DROP \"CB70\"")));
    }
    const SchemaUpgradeReport report = access.setUp([] {});
    EXPECT_EQ(report.changed, QStringList{QStringLiteral("TESMARIN.CB70")});
    // The drop above and the one ALTER TABLE of the upgrade.
    EXPECT_EQ(access.clinic()->connection().changeStatementCount(), changesBefore + 2);
}

// Phrases are copied only when the clinic table is empty. After the first copy of 3, kinds above 1
// are deleted, leaving 1, and a fourth master phrase is added. setUp then copies 0 and the count
// stays 1. After emptying the table, all 4 are copied.
TEST(SchemaUpgrade, CopiesMasterPhrasesOnlyIntoAnEmptyTable) {
    InstalledFolder folder;
    Connections dataModule;
    seedMasterPhrases(dataModule);
    SharedAccess access(dataModule);
    EXPECT_EQ(access.setUp([] {}).phrasesCopied, 3);

    // The clinic's own phrases are never overwritten, even when the master
    // has more.
    ASSERT_TRUE(access.clinic()->connection().change(
        QStringLiteral("DELETE FROM \"TEIKEI2024\" WHERE \"TK_KBN\" > 1")));
    // access.master() gives the master store, so the extra phrase reaches the master only, not the
    // clinic.
    ASSERT_TRUE(test::insertPhrase2024(*access.master(),
                                       phrase(3, 6, 1, QStringLiteral("3か月ごとに見直す"), QString())));
    EXPECT_EQ(access.setUp([] {}).phrasesCopied, 0);
    EXPECT_EQ(access.clinic()->phrases.count2024(), 1);

    // A table the user emptied gets the master's phrases again.
    ASSERT_TRUE(access.clinic()->connection().change(QStringLiteral("DELETE FROM \"TEIKEI2024\"")));
    EXPECT_EQ(access.setUp([] {}).phrasesCopied, 4);
    EXPECT_EQ(access.clinic()->phrases.count2024(), 4);
}

TEST(SchemaUpgrade, AddsAColumnOnceAndReportsASecondAdd) {
    InstalledFolder folder;
    Connections dataModule;
    ClinicStores clinic(dataModule);
    // A 20-wide text column not in the schema; addColumn() returns true the first time.
    const ColumnDef note{"TEST_NOTE", ColumnKind::Text, 20, true};
    ASSERT_TRUE(clinic.schema.addColumn(QStringLiteral("TESMARIN"), note));
    QStringList columns;
    ASSERT_TRUE(clinic.schema.listColumns(QStringLiteral("TESMARIN"), columns));
    EXPECT_TRUE(columns.contains(QStringLiteral("TEST_NOTE")));
    // An existing column cannot be added twice; the failure is reported, not raised.
    EXPECT_FALSE(clinic.schema.addColumn(QStringLiteral("TESMARIN"), note));
    EXPECT_FALSE(
        clinic.schema.addColumn(QStringLiteral("TESMARIN"), ColumnDef{"AGE", ColumnKind::Integer, 0, true}));
}

// An emptied master version setting is written again by setUp() from the master database, and no
// report database setting appears.
TEST(DatabaseSetUp, WritesTheMasterVersionAndNoReportPath) {
    InstalledFolder folder;
    settings::writeText(settings::param::masterVersion, QString());
    Connections dataModule;
    SharedAccess access(dataModule);
    access.setUp([] {});
    EXPECT_EQ(test::storedSetting(settings::param::masterVersion), initialMasterVersion());
    EXPECT_EQ(test::storedSetting(olderReportDatabaseSetting, QStringLiteral("<missing>")),
              QStringLiteral("<missing>"));
}

// The clinic database path points into a folder that does not exist. setUp() must throw a DbError
// that names the clinic database, quotes the path and gives a non-empty reason.
TEST(DatabaseSetUp, NamesTheDatabaseAndTheReasonWhenItCannotBeOpened) {
    InstalledFolder folder;
    const QString missing = folder.filePath(QStringLiteral("nowhere/TESMARIN.FDB"));
    settings::writeText(settings::data::clinicDatabase, missing);
    Connections dataModule;
    SharedAccess access(dataModule);
    // The throw is the expected path; FAIL() ends the test if setUp() returns normally.
    try {
        access.setUp([] {});
        FAIL() << "the set-up went on without a clinic database";
    } catch (const DbError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("診療データベース")))
            << error.message().toStdString();
        EXPECT_TRUE(error.message().contains(missing)) << error.message().toStdString();
        EXPECT_FALSE(error.reason().trimmed().isEmpty());
        EXPECT_FALSE(error.message().contains(QStringLiteral("kelpstone")));
    }
}
