/*
 * Helpers shared by the master tests: fixture paths, CP932 test files, and queries whose results
 * come back as text or integers that are easy to compare. queryRows and queryInt both read through
 * SqlConnection::select, and rowCount builds on queryInt. MasterDatabase builds its members in
 * declaration order, so the temporary folder exists before Connections is made, and both stores
 * are handed that one Connections object.
 */
#include "MasterTestSupport.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringEncoder>
#include <gtest/gtest.h>

namespace tesmarin::test {

QString masterFixture(const QString& name) {
    return fixturePath(QStringLiteral("master/") + name);
}

void writeCp932Lines(const QString& path, const QStringList& lines) {
    QStringEncoder encoder("CP932");
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += encoder.encode(line);
        // Every line gets CR LF, the last one included, so {"a", "b"} becomes "a\r\nb\r\n" in
        // CP932 bytes.
        bytes += "\r\n";
    }
    writeFileBytes(path, bytes);
}

QList<QStringList> queryRows(SqlConnection& connection, const QString& sql, const SqlParams& params) {
    QSqlQuery query = connection.select(sql, params);
    QList<QStringList> rows;
    while (query.next()) {
        QStringList row;
        for (int i = 0; i < query.record().count(); ++i) {
            if (query.isNull(i)) {
                // The marker keeps a NULL apart from empty text: a NULL column gives "<NULL>", a
                // stored '' gives "".
                row.append(QStringLiteral("<NULL>"));
                continue;
            }
            QString value = query.value(i).toString();
            // Only trailing blanks go, one at a time: " ab  " becomes " ab".
            while (value.endsWith(QLatin1Char(' ')))
                value.chop(1);
            row.append(value);
        }
        rows.append(row);
    }
    return rows;
}

int queryInt(SqlConnection& connection, const QString& sql, const SqlParams& params) {
    QSqlQuery query = connection.select(sql, params);
    // -1 stands for "no row", so a query that really returns -1 looks the same.
    return query.next() ? query.value(0).toInt() : -1;
}

int rowCount(SqlConnection& connection, const QString& table) {
    return queryInt(connection, QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table));
}

MasterDatabase::MasterDatabase()
    : m_dataModule(std::make_unique<Connections>()), m_master(std::make_unique<MasterStore>(*m_dataModule)),
      m_clinic(std::make_unique<ClinicStores>(*m_dataModule)) {
    // EXPECT rather than ASSERT: a failure is recorded and the test goes on, since gtest's fatal
    // assertions cannot be used in a constructor.
    EXPECT_TRUE(m_dataModule->master().isOpen()) << m_dataModule->master().openError().toStdString();
    EXPECT_TRUE(m_dataModule->clinic().isOpen()) << m_dataModule->clinic().openError().toStdString();
}

} // namespace tesmarin::test
