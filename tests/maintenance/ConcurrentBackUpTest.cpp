// A back-up taken while another connection keeps writing.

#include "MaintenanceTestSupport.h"
#include "db/Connections.h"
#include "db/FirebirdDatabase.h"
#include "db/SqlConnection.h"
#include "maintenance/BackUp.h"
#include "maintenance/DatabaseFile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

using namespace tesmarin;
using namespace tesmarin::test;

namespace {

// 20000 rows at 100 each make the account sum 2,000,000, which every committed state must keep.
constexpr int accountRows = 20000;
constexpr int accountStart = 100;

QString accountNumber(int i) {
    // The number is zero-padded to five digits, so 7 becomes A00007.
    return QStringLiteral("A%1").arg(i, 5, 10, QLatin1Char('0'));
}

// On its own connection, one committed transaction at a time: inserts new
// patients "N1", "N2", ... and moves amounts of LKBN between two "A" rows
// while changing the length of their names, so rows grow, shrink and move
// between pages. The sum of LKBN over the "A" rows never changes in any
// committed state.
class Writer : public QThread {
public:
    Writer(QString databasePath, FirebirdCredentials credentials)
        : m_path(std::move(databasePath)), m_credentials(std::move(credentials)) {}

    // The count advances only after a commit, so N1 to N(inserted) are all committed.
    std::atomic<int> inserted{0};
    std::atomic<bool> stop{false};
    // Set on the writer thread; a non-empty error ends its loop.
    QString error;

protected:
    void run() override {
        const QString name = QStringLiteral("concurrent-writer");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
            db.setDatabaseName(m_path);
            db.setUserName(m_credentials.user);
            db.setPassword(m_credentials.password);
            db.setConnectOptions(firebirdConnectOptions(m_credentials.role));
            if (!db.open())
                error = db.lastError().text();
            // The fixed seed makes the rows, amounts and address lengths the same on every run.
            QRandomGenerator random(7);
            while (error.isEmpty() && !stop) {
                const int next = inserted + 1;
                db.transaction();
                QSqlQuery insert(db);
                insert.prepare(QStringLiteral(
                    "insert into \"PATIENT\" (\"PATIENT_NO\", \"PATIENT_NM\", \"PATIENT_KN\", \"SEX\", "
                    "\"BIRTHDAY\", \"POST_CD\", \"ADDRESS\", \"TEL1\", \"TEL2\", \"RDATE\", \"RTIME\", "
                    "\"LKBN\", \"SYUBYO\") values (:no, :name, '', 1, '19600101', '', '', '', '', '', '', 0, "
                    "0)"));
                insert.bindValue(QStringLiteral(":no"), QStringLiteral("N%1").arg(next));
                // Ninety-character names make each new row large, which spreads inserts over many
                // pages.
                insert.bindValue(QStringLiteral(":name"), QString(90, QChar(0x9AD9)));
                QSqlQuery move(db);
                move.prepare(QStringLiteral("update \"PATIENT\" set \"LKBN\" = \"LKBN\" + :amount, "
                                            "\"ADDRESS\" = :address where \"PATIENT_NO\" = :no"));
                const int from = int(random.bounded(accountRows));
                // An offset of 1 to accountRows−1 means the target row always differs from the
                // source; for example, from 19999 with offset 1 wraps to row 0.
                const int to = (from + 1 + int(random.bounded(accountRows - 1))) % accountRows;
                // The upper bound is exclusive, so amounts range from 1 to 49.
                const int amount = int(random.bounded(1, 50));
                bool ok = insert.exec();
                // The debit and the matching credit run inside one transaction, so the sum changes
                // only in uncommitted states.
                for (const auto& [row, delta] : {std::pair{from, -amount}, std::pair{to, amount}}) {
                    move.bindValue(QStringLiteral(":amount"), delta);
                    // The address length varies from 0 to 199 characters, so the updated rows grow
                    // or shrink and may move.
                    move.bindValue(QStringLiteral(":address"),
                                   QString(int(random.bounded(200)), QChar(0x5D0E)));
                    move.bindValue(QStringLiteral(":no"), accountNumber(row));
                    ok = ok && move.exec();
                }
                // On failure every error text is gathered, the transaction is rolled back and the
                // loop stops, leaving inserted at the last commit.
                if (!ok || !db.commit()) {
                    error = insert.lastError().text() + move.lastError().text() + db.lastError().text();
                    db.rollback();
                    break;
                }
                inserted = next;
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

private:
    QString m_path;
    FirebirdCredentials m_credentials;
};

struct CopyContent {
    QString error;
    int accounts = 0;
    qint64 accountSum = 0;
    QList<int> inserted;
};

// Rows whose number starts with A are counted and summed; every other row is read as its number
// after the first character.
CopyContent readCopy(const QString& path) {
    CopyContent content;
    const FirebirdCredentials credentials = firebirdCredentialsFromSettings();
    SqlConnection connection(QStringLiteral("QIBASE"), QStringLiteral("copy"));
    connection.setErrorLog(ErrorLog::off());
    if (!connection.open(path, credentials.user, credentials.password,
                         firebirdConnectOptions(credentials.role))) {
        content.error = connection.openError();
        return content;
    }
    QSqlQuery query = connection.select(QStringLiteral("select \"PATIENT_NO\", \"LKBN\" from \"PATIENT\""));
    while (query.next()) {
        const QString number = query.value(0).toString();
        if (number.startsWith(QLatin1Char('A'))) {
            ++content.accounts;
            content.accountSum += query.value(1).toInt();
        } else {
            content.inserted.append(number.mid(1).toInt());
        }
    }
    // Sorting lets the caller check the inserted numbers as an unbroken run from 1.
    std::sort(content.inserted.begin(), content.inserted.end());
    return content;
}

class ConcurrentBackUp : public ::testing::Test {
protected:
    // All 20000 rows go in within one transaction.
    void SetUp() override {
        // Enough rows that the database file takes several megabytes.
        Connections dataModule;
        SqlConnection& clinic = dataModule.clinic();
        dataModule.openClinic();
        ASSERT_TRUE(clinic.inTransaction([&] {
            for (int i = 0; i < accountRows; ++i)
                clinic.changeUncommitted(
                    QStringLiteral(
                        "insert into \"PATIENT\" (\"PATIENT_NO\", \"PATIENT_NM\", \"SEX\", \"LKBN\") "
                        "values (:sData1, :sData2, 1, :sData3)"),
                    {{QStringLiteral("sData1"), accountNumber(i)},
                     {QStringLiteral("sData2"), QString(60, QChar(0x9AD9))},
                     {QStringLiteral("sData3"), accountStart}});
            return true;
        })) << clinic.lastError().toStdString();
    }
    // Clearing the observer keeps the 150 ms delay from carrying into later copies.
    void TearDown() override { setDatabaseCopyObserver({}); }

    BackupFolder folder;
};

} // namespace

TEST_F(ConcurrentBackUp, CopyOpensAndHoldsEveryRowCommittedBeforeItInOneConsistentState) {
    Writer writer(folder.clinicPath(), firebirdCredentialsFromSettings());
    writer.start();
    // The test waits up to 60 s for 100 commits, so the writer is under way before the copy
    // starts.
    QDeadlineTimer warmUp(60000);
    while (writer.inserted < 100 && !warmUp.hasExpired() && writer.error.isEmpty())
        QThread::msleep(10);
    ASSERT_TRUE(writer.error.isEmpty()) << writer.error.toStdString();

    // The copy slows down after every megabyte, so the writer commits many
    // transactions while the file is being read.
    int chunks = 0;
    setDatabaseCopyObserver([&chunks] {
        ++chunks;
        QThread::msleep(150);
    });
    // The values taken before and after bound which inserts the copy may hold: at least those
    // committed before it and at most those committed by its end.
    const int before = writer.inserted;
    const BackupReport report = runBackup(QStringLiteral("[テスト]"), kUserBackup);
    const int after = writer.inserted;
    writer.stop = true;
    writer.wait();
    ASSERT_TRUE(writer.error.isEmpty()) << writer.error.toStdString();
    ASSERT_TRUE(report.ok) << report.databaseError.toStdString();
    // At least four observer calls prove the copy ran long enough for the writer to interleave
    // with it.
    ASSERT_GE(chunks, 4);
    EXPECT_GT(after, before + 20) << "the writer should have gone on during the copy";

    const CopyContent copy =
        readCopy(QDir(report.folder).filePath(report.prefix + report.stamp + QStringLiteral(".FDB")));
    ASSERT_TRUE(copy.error.isEmpty()) << copy.error.toStdString();
    // Every committed state keeps all account rows and their sum.
    EXPECT_EQ(copy.accounts, accountRows);
    EXPECT_EQ(copy.accountSum, qint64(accountRows) * accountStart);
    // Every insert committed before the back-up is there, as an unbroken run
    // 1..n: nothing torn or missing.
    ASSERT_GE(copy.inserted.size(), before);
    ASSERT_LE(copy.inserted.size(), after);
    for (int i = 0; i < copy.inserted.size(); ++i)
        ASSERT_EQ(copy.inserted.at(i), i + 1);

    // The live database kept every row the writer committed.
    const CopyContent live = readCopy(folder.clinicPath());
    // After wait, the live database must hold exactly the final committed count.
    EXPECT_EQ(live.inserted.size(), writer.inserted.load());
    EXPECT_EQ(live.accountSum, qint64(accountRows) * accountStart);
}
