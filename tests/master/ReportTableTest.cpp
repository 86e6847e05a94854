// The report table REP of the report database.

#include "db/ReportTable.h"

#include "MasterTestSupport.h"
#include "core/AppSettings.h"
#include "core/Settings.h"
#include "db/SqlConnection.h"

#include <QFile>
#include <gtest/gtest.h>

namespace tesmarin {
namespace {

using test::queryRows;

// ReportTable is opened on the path stored under the report database setting of the temporary
// installation.
QString reportPath() {
    return test::storedSetting(settings::param::reportDatabase);
}

// Fills cells 1 to cells with "prefix-i" and leaves the rest as a default ReportRow has them:
// rowOf("A", 3) gives A-1, A-2, A-3.
ReportRow rowOf(const QString& prefix, int cells) {
    ReportRow row;
    for (int i = 1; i <= cells; ++i)
        row.setLine(i, QStringLiteral("%1-%2").arg(prefix).arg(i));
    return row;
}

// The second clear must drop the three patient rows, so only the A and B rows remain, in the order
// they were appended.
TEST(ReportTable, EachListPrintShowsOnlyItsOwnRowsInOrder) {
    test::InstalledFolder folder;
    Connections dataModule;
    ReportTable report(dataModule, reportPath());

    // First list: three patients (five cells each).
    ASSERT_TRUE(report.clear());
    for (const char* name : {"山田太郎", "髙橋花子", "佐藤一郎"})
        ASSERT_TRUE(report.appendRow(rowOf(QString::fromUtf8(name), 5)));
    // Second list: two simulation rows (fourteen cells each).
    ASSERT_TRUE(report.clear());
    ASSERT_TRUE(report.appendRow(rowOf(QStringLiteral("A"), 14)));
    ASSERT_TRUE(report.appendRow(rowOf(QStringLiteral("B"), 14)));

    const QList<QStringList> rows = queryRows(dataModule.report(), QStringLiteral("select * from REP"));
    ASSERT_EQ(rows.size(), 2);
    for (int r = 0; r < 2; ++r) {
        const QString prefix = r == 0 ? QStringLiteral("A") : QStringLiteral("B");
        // select * returns LINE1 to LINE15, so each row has 15 texts even though only 14 cells
        // were set.
        ASSERT_EQ(rows.at(r).size(), 15);
        for (int i = 1; i <= 14; ++i)
            EXPECT_EQ(rows.at(r).at(i - 1), QStringLiteral("%1-%2").arg(prefix).arg(i));
        // An unset cell comes back as empty text; a NULL would read as "<NULL>" through queryRows.
        EXPECT_EQ(rows.at(r).at(14), QString()); // LINE15 left empty
    }
}

TEST(ReportTable, AnEmptyRecordInsertsFifteenEmptyTexts) {
    test::InstalledFolder folder;
    Connections dataModule;
    ReportTable report(dataModule, reportPath());
    ASSERT_TRUE(report.clear());
    ASSERT_TRUE(report.appendRow(ReportRow{}));
    const QList<QStringList> rows = queryRows(dataModule.report(), QStringLiteral("select * from REP"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first(), QStringList(15, QString())) << rows.first().join(u'|').toStdString();
    // '' = '' is false for NULL, so a count of 1 shows both ends were stored as empty text, not
    // NULL.
    EXPECT_EQ(test::queryInt(dataModule.report(),
                             QStringLiteral("select count(*) from REP where LINE1 = '' and LINE15 = ''")),
              1);
}

// Three paths, each with its own Connections: no file, 1000 bytes that are not a database, and a
// zero-byte file without a REP table.
TEST(ReportTable, MissingOrBrokenReportDatabaseGivesFalse) {
    test::InstalledFolder folder;
    const QString broken = folder.filePath(QStringLiteral("broken.rep"));
    test::writeFileBytes(broken, QByteArray("not a database file\n").repeated(50));
    const QString noTable = folder.filePath(QStringLiteral("empty.rep"));
    test::writeFileBytes(noTable, QByteArray());

    for (const QString& path : {folder.filePath(QStringLiteral("missing.rep")), broken, noTable}) {
        SCOPED_TRACE(path.toStdString());
        Connections dataModule;
        ReportTable report(dataModule, path);
        EXPECT_FALSE(report.clear());
        EXPECT_FALSE(report.appendRow(rowOf(QStringLiteral("x"), 15)));
    }
    // The broken file is left as it was.
    EXPECT_EQ(test::readFileBytes(broken), QByteArray("not a database file\n").repeated(50));
}

// The one refill of both list prints (patients and simulation).
TEST(ReportTable, RefillReplacesTheRowsInOneUnitOrChangesNothing) {
    test::InstalledFolder folder;
    Connections dataModule;
    ReportTable report(dataModule, reportPath());
    SqlConnection& connection = dataModule.report();
    const QString everyRow = QStringLiteral("select * from REP");

    // Rows of an earlier list are replaced; rows keep their order, short
    // rows and null texts become empty texts, a sixteenth text is dropped.
    ASSERT_TRUE(report.appendRow(rowOf(QStringLiteral("old"), 15)));
    // Sixteen texts c1 to c16, one more than REP has lines.
    QStringList full;
    for (int i = 1; i <= 16; ++i)
        full.append(QStringLiteral("c%1").arg(i));
    // A short row with a null QString in its second place, the full row, and a row with no texts
    // at all.
    const QList<QStringList> rows = {
        {QStringLiteral("髙橋"), QString(), QStringLiteral("S33.06.15")}, full, {}};
    ASSERT_TRUE(report.refillReportTable(rows)) << connection.lastError().toStdString();
    QList<QStringList> stored = queryRows(connection, everyRow);
    ASSERT_EQ(stored.size(), 3);
    // The short row is padded with 12 empty texts to reach 15.
    EXPECT_EQ(stored.at(0), (QStringList{QStringLiteral("髙橋"), QString(), QStringLiteral("S33.06.15")} +
                             QStringList(12, QString())));
    EXPECT_EQ(stored.at(1), full.mid(0, 15));
    EXPECT_EQ(stored.at(2), QStringList(15, QString()));
    // The null QString was stored as empty text, so no row has a NULL LINE2.
    EXPECT_EQ(test::queryInt(connection, QStringLiteral("select count(*) from REP where LINE2 is null")), 0);
    EXPECT_FALSE(connection.hasOpenTransaction());

    // An empty list empties the table.
    ASSERT_TRUE(report.refillReportTable({}));
    EXPECT_TRUE(queryRows(connection, everyRow).isEmpty());

    // A row the database refuses in the middle: false with the reason, the
    // earlier rows as they were, no unit left open, and the next refill works.
    ASSERT_TRUE(report.refillReportTable(rows));
    // The trigger aborts only a row whose LINE1 is 'refused', so "a" is inserted before the second
    // row fails.
    ASSERT_TRUE(
        connection.change(QStringLiteral("create trigger refuse_row before insert on REP when "
                                         "NEW.LINE1 = 'refused' begin select raise(abort, 'refused'); end")));
    const QList<QStringList> refused = {
        {QStringLiteral("a")}, {QStringLiteral("refused")}, {QStringLiteral("c")}};
    EXPECT_FALSE(report.refillReportTable(refused));
    EXPECT_TRUE(connection.lastError().contains(QStringLiteral("refused")))
        << connection.lastError().toStdString();
    // The emptying and the "a" row were undone together, leaving exactly the earlier three rows.
    EXPECT_EQ(queryRows(connection, everyRow), stored);
    EXPECT_FALSE(connection.hasOpenTransaction());
    // The trigger is still there, but "b" does not match it.
    ASSERT_TRUE(report.refillReportTable({{QStringLiteral("b")}}));
    EXPECT_EQ(queryRows(connection, everyRow),
              (QList<QStringList>{QStringList{QStringLiteral("b")} + QStringList(14, QString())}));

    // A refill the emptying fails for (the table is gone): false, nothing
    // written.
    ASSERT_TRUE(connection.change(QStringLiteral("alter table REP rename to REP_AWAY")));
    // With REP renamed, the emptying step fails before any row is written.
    EXPECT_FALSE(report.refillReportTable(rows));
    EXPECT_FALSE(connection.hasOpenTransaction());
    // REP_AWAY still holds the single "b" row.
    EXPECT_EQ(test::queryInt(connection, QStringLiteral("select count(*) from REP_AWAY")), 1);
}

TEST(ReportTable, RefillOfAMissingOrBrokenReportDatabaseGivesFalse) {
    test::InstalledFolder folder;
    const QString broken = folder.filePath(QStringLiteral("broken.rep"));
    test::writeFileBytes(broken, QByteArray("not a database file\n").repeated(50));
    for (const QString& path : {folder.filePath(QStringLiteral("missing.rep")), broken}) {
        SCOPED_TRACE(path.toStdString());
        Connections dataModule;
        ReportTable report(dataModule, path);
        EXPECT_FALSE(report.refillReportTable({{QStringLiteral("x")}}));
        // The failed open leaves no unit of work behind.
        EXPECT_FALSE(report.connection().hasOpenTransaction());
    }
    EXPECT_EQ(test::readFileBytes(broken), QByteArray("not a database file\n").repeated(50));
    // Refilling never creates the missing database file.
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("missing.rep"))));
}

TEST(ReportRecord, FieldsByNumber) {
    ReportRow row;
    row.setLine(1, QStringLiteral("一"));
    row.setLine(15, QStringLiteral("十五"));
    // Numbers 0 and 16 are outside 1 to 15, so setLine leaves the row as it was.
    row.setLine(0, QStringLiteral("無視"));
    row.setLine(16, QStringLiteral("無視"));
    EXPECT_EQ(row.Line1, QStringLiteral("一"));
    EXPECT_EQ(row.Line15, QStringLiteral("十五"));
    EXPECT_EQ(row.line(15), QStringLiteral("十五"));
    // Reading a number out of range gives a null QString.
    EXPECT_EQ(row.line(0), QString());
    EXPECT_EQ(row.line(16), QString());
    for (int i = 2; i <= 14; ++i)
        EXPECT_TRUE(row.line(i).isEmpty()) << i;
}

} // namespace
} // namespace tesmarin
