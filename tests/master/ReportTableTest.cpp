// The report table REP of the report database.

#include "MasterTestSupport.h"
#include "core/AppSettings.h"
#include "core/Settings.h"
#include "db/RptAccess.h"

#include <QFile>
#include <gtest/gtest.h>

namespace tesmarin {
namespace {

using test::queryRows;

QString reportPath() {
    return test::storedSetting(settings::param::DATAREP);
}

TRep rowOf(const QString& prefix, int cells) {
    TRep row;
    for (int i = 1; i <= cells; ++i)
        row.setLine(i, QStringLiteral("%1-%2").arg(prefix).arg(i));
    return row;
}

TEST(ReportTable, EachListPrintShowsOnlyItsOwnRowsInOrder) {
    test::InstalledFolder folder;
    TDataModule1 dataModule;
    TRptAccess report(dataModule, reportPath());

    // First list: three patients (five cells each).
    ASSERT_TRUE(report.DelRep());
    for (const char* name : {"山田太郎", "髙橋花子", "佐藤一郎"})
        ASSERT_TRUE(report.InsRep(rowOf(QString::fromUtf8(name), 5)));
    // Second list: two simulation rows (fourteen cells each).
    ASSERT_TRUE(report.DelRep());
    ASSERT_TRUE(report.InsRep(rowOf(QStringLiteral("A"), 14)));
    ASSERT_TRUE(report.InsRep(rowOf(QStringLiteral("B"), 14)));

    const QList<QStringList> rows = queryRows(dataModule.report(), QStringLiteral("select * from REP"));
    ASSERT_EQ(rows.size(), 2);
    for (int r = 0; r < 2; ++r) {
        const QString prefix = r == 0 ? QStringLiteral("A") : QStringLiteral("B");
        ASSERT_EQ(rows.at(r).size(), 15);
        for (int i = 1; i <= 14; ++i)
            EXPECT_EQ(rows.at(r).at(i - 1), QStringLiteral("%1-%2").arg(prefix).arg(i));
        EXPECT_EQ(rows.at(r).at(14), QString()); // LINE15 left empty
    }
}

TEST(ReportTable, AnEmptyRecordInsertsFifteenEmptyTexts) {
    test::InstalledFolder folder;
    TDataModule1 dataModule;
    TRptAccess report(dataModule, reportPath());
    ASSERT_TRUE(report.DelRep());
    ASSERT_TRUE(report.InsRep(TRep{}));
    const QList<QStringList> rows = queryRows(dataModule.report(), QStringLiteral("select * from REP"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first(), QStringList(15, QString())) << rows.first().join(u'|').toStdString();
    EXPECT_EQ(test::queryInt(dataModule.report(),
                             QStringLiteral("select count(*) from REP where LINE1 = '' and LINE15 = ''")),
              1);
}

TEST(ReportTable, MissingOrBrokenReportDatabaseGivesFalse) {
    test::InstalledFolder folder;
    const QString broken = folder.filePath(QStringLiteral("broken.rep"));
    test::writeFileBytes(broken, QByteArray("not a database file\n").repeated(50));
    const QString noTable = folder.filePath(QStringLiteral("empty.rep"));
    test::writeFileBytes(noTable, QByteArray());

    for (const QString& path : {folder.filePath(QStringLiteral("missing.rep")), broken, noTable}) {
        SCOPED_TRACE(path.toStdString());
        TDataModule1 dataModule;
        TRptAccess report(dataModule, path);
        EXPECT_FALSE(report.DelRep());
        EXPECT_FALSE(report.InsRep(rowOf(QStringLiteral("x"), 15)));
    }
    // The broken file is left as it was.
    EXPECT_EQ(test::readFileBytes(broken), QByteArray("not a database file\n").repeated(50));
}

TEST(ReportRecord, FieldsByNumber) {
    TRep row;
    row.setLine(1, QStringLiteral("一"));
    row.setLine(15, QStringLiteral("十五"));
    row.setLine(0, QStringLiteral("無視"));
    row.setLine(16, QStringLiteral("無視"));
    EXPECT_EQ(row.Line1, QStringLiteral("一"));
    EXPECT_EQ(row.Line15, QStringLiteral("十五"));
    EXPECT_EQ(row.line(15), QStringLiteral("十五"));
    EXPECT_EQ(row.line(0), QString());
    EXPECT_EQ(row.line(16), QString());
    for (int i = 2; i <= 14; ++i)
        EXPECT_TRUE(row.line(i).isEmpty()) << i;
}

} // namespace
} // namespace tesmarin
