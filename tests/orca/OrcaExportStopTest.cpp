// Stopping the month's receipt file on request ("中止"): whichever step the
// stop request meets, no receipt file is written (an older one stays as it
// was), the settings say STATUS "8" and COUNT "0", the error flag stays set
// and the run says it was stopped; the run on a worker thread with its own
// connection reports its progress, and a failure there is the same error as
// on the window's thread.

#include "OrcaTestSupport.h"
#include "PatientTestSupport.h"
#include "core/AppSettings.h"
#include "core/Clock.h"
#include "core/Errors.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "core/WorkControl.h"
#include "db/OrcaConnection.h"
#include "orca/OrcaReceiptExport.h"
#include "orca/screens/OrcaImportWindow.h"
#include "support/TestSupport.h"
#include "ui/LongWorkRunner.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>

using namespace tesmarin;
using namespace tesmarin::test;

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

class OrcaExportStop : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fillOrcaDatabase(); }
    static void TearDownTestSuite() { emptyOrcaDatabase(); }

    OrcaExportStop() {
        QDir(folder.path()).mkpath(QStringLiteral("Log"));
        writeOrcaSettings(orcaPassword());
    }

    QString logPath() const { return folder.filePath(QStringLiteral("Log/ORCA.log")); }
    QString orcaKey(const settings::SettingKey& key) const {
        return test::storedSetting(key, QStringLiteral("<missing>"));
    }
    QStringList filesNamedLike(const QString& part) const {
        QStringList found;
        QDirIterator files(folder.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = files.next();
            if (QFileInfo(file).fileName().contains(part))
                found.append(file);
        }
        return found;
    }

    TempFolder folder;
    ScopedProgramFolder programFolder{folder.path()};
    RecordingMessenger messages;
};

} // namespace

TEST_F(OrcaExportStop, StopAtAnyStepWritesNoFileAndLeavesStatusEight) {
    // The steps a request can meet: before the connection is used, while
    // the receipt records are read, while the outcomes are read, while the
    // drugs are read, and with every line built, just before the file would
    // take its name.
    const char* const steps[] = {"ORCAに接続しています", "レセプト情報を取得しています",
                                 "転帰情報を取得しています", "処方内容を取得しています",
                                 "ファイルを作成しています"};
    const QString target = folder.filePath(QStringLiteral("202406S.csv"));
    for (const char* step : steps) {
        SCOPED_TRACE(step);
        // An older file of the month stays as it was.
        writeFileBytes(target, "older file");
        settings::writeText(settings::orca::importStatus, QStringLiteral("1"));
        OrcaConnection dataModule;
        OrcaReceiptExport exporter(dataModule, OrcaSettings::load(), logPath(), folder.path());
        WorkControl control;
        WorkControlScope scope(&control);
        QStringList seen;
        exporter.setStepObserver([&](const QString& reached) {
            seen.append(reached);
            if (reached == s(step))
                control.requestCancel();
        });
        const OrcaRunResult result = exporter.exportMonth(QStringLiteral("202406"), QStringLiteral("1"));
        EXPECT_TRUE(seen.contains(s(step))) << seen.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(result.connected);
        EXPECT_TRUE(result.cancelled);
        EXPECT_FALSE(result.fileWritten);
        EXPECT_EQ(result.count, 0);
        EXPECT_TRUE(exporter.errorFlag());
        EXPECT_EQ(readFileBytes(target), QByteArray("older file"));
        EXPECT_TRUE(filesNamedLike(QStringLiteral("202406S.csv.")).isEmpty())
            << filesNamedLike(QStringLiteral("202406S.csv.")).join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(orcaKey(settings::orca::importStatus), s("8"));
        EXPECT_EQ(orcaKey(settings::orca::importCount), s("0"));
        EXPECT_EQ(orcaKey(settings::orca::importEnd), QString());
        EXPECT_EQ(cp932Lines(logPath()).last().section(QLatin1Char(' '), 2),
                  s("2024061の取込を中止しました"));

        // Closing the screen afterwards keeps "8" and writes COUNT "0".
        OrcaReceiptExport::finishStatus(exporter.errorFlag());
        EXPECT_EQ(orcaKey(settings::orca::importStatus), s("8"));
        EXPECT_EQ(orcaKey(settings::orca::importCount), s("0"));
    }
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_FALSE(orcaExportStoppedMessage().isEmpty());
}

TEST_F(OrcaExportStop, RunOnAWorkerThreadReportsProgressAndWritesTheFile) {
    // The worker opens a connection of its own (a Qt connection belongs to
    // the thread that made it) and closes it when the run ends.
    WorkControl control;
    std::optional<OrcaRunResult> result;
    QString failure;
    QThread* worker = QThread::create([&] {
        WorkControlScope scope(&control);
        OrcaConnection dataModule;
        OrcaReceiptExport exporter(dataModule, OrcaSettings::load(), logPath(), folder.path());
        try {
            result = exporter.exportMonth(QStringLiteral("202406"), QStringLiteral("1"));
        } catch (const TesmarinError& error) {
            failure = error.message();
        }
        exporter.closeAccess();
    });
    worker->start();
    ASSERT_TRUE(worker->wait(60000));
    delete worker;
    ASSERT_TRUE(result.has_value()) << failure.toStdString();
    EXPECT_TRUE(result->fileWritten);
    EXPECT_FALSE(result->cancelled);
    EXPECT_EQ(result->count, 15);
    // Every receipt record read was gone through.
    EXPECT_EQ(control.total(), 15);
    EXPECT_EQ(control.done(), 15);
    EXPECT_EQ(control.status(), s("ファイルを作成しています"));
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("202406S.csv"))));
    EXPECT_EQ(orcaKey(settings::orca::importStatus), s("1"));
    EXPECT_EQ(orcaKey(settings::orca::importCount), s("15"));
}

TEST_F(OrcaExportStop, FailureOnTheWorkerIsTheSameErrorAndConnectionErrorIsReturned) {
    // The output folder is a file: the same FileError as on the window's
    // thread reaches the caller.
    const QString notAFolder = folder.filePath(QStringLiteral("blocked"));
    writeFileBytes(notAFolder, "x");
    QString onWorker;
    QThread* worker = QThread::create([&] {
        OrcaConnection dataModule;
        OrcaReceiptExport exporter(dataModule, OrcaSettings::load(), logPath(), notAFolder);
        try {
            exporter.exportMonth(QStringLiteral("202406"), QStringLiteral("1"));
        } catch (const FileError& error) {
            onWorker = error.message();
        }
    });
    worker->start();
    ASSERT_TRUE(worker->wait(60000));
    delete worker;
    QString here;
    {
        OrcaConnection dataModule;
        OrcaReceiptExport exporter(dataModule, OrcaSettings::load(), logPath(), notAFolder);
        try {
            exporter.exportMonthWithMessages(QStringLiteral("202406"), QStringLiteral("1"));
        } catch (const FileError& error) {
            here = error.message();
        }
    }
    EXPECT_FALSE(onWorker.isEmpty());
    EXPECT_EQ(onWorker, here);

    // A refused login: exportMonth shows nothing and returns the text that
    // exportMonthWithMessages shows.
    writeOrcaSettings(QStringLiteral("wrong-pass-9Kx"));
    OrcaConnection dataModule;
    OrcaReceiptExport exporter(dataModule, OrcaSettings::load(), logPath(), folder.path());
    const OrcaRunResult refused = exporter.exportMonth(QStringLiteral("202406"), QStringLiteral("1"));
    EXPECT_FALSE(refused.connected);
    EXPECT_TRUE(
        refused.openError.startsWith(s("ORCAに接続できません（ユーザー名またはパスワードが違います。")))
        << refused.openError.toStdString();
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_EQ(orcaKey(settings::orca::importStatus), s("9"));
}

TEST_F(OrcaExportStop, ScreenRunsBesideTheWindowAndItsStopButtonStopsTheRun) {
    FixedClock clock(QDateTime(QDate(2024, 7, 10), QTime(9, 0)));
    // Another session of the receipt system holds the receipt table: the
    // run waits in its read of the receipt records, where the test presses
    // "中止" and then lets the read go on.
    const QString lockName = QStringLiteral("orca-stop-test-lock");
    {
        QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), lockName);
        holder.setHostName(orcaServer().section(QLatin1Char(':'), 0, 0));
        holder.setPort(orcaServer().section(QLatin1Char(':'), 1).toInt());
        holder.setDatabaseName(orcaDatabase());
        holder.setUserName(QStringLiteral("postgres"));
        holder.setPassword(orcaPassword());
        ASSERT_TRUE(holder.open()) << holder.lastError().text().toStdString();
        ASSERT_TRUE(holder.transaction());
        QSqlQuery lock(holder);
        ASSERT_TRUE(lock.exec(QStringLiteral("LOCK TABLE tbl_receden IN ACCESS EXCLUSIVE MODE")))
            << lock.lastError().text().toStdString();

        bool sawRun = false;
        bool payersDisabled = false;
        bool stopEnabled = false;
        bool panelShown = false;
        {
            OrcaImportWindow screen;
            screen.show();
            QTimer watch;
            QElapsedTimer waited;
            waited.start();
            watch.setInterval(20);
            QObject::connect(&watch, &QTimer::timeout, &screen, [&] {
                LongWorkRunner* runner = LongWorkRunner::active();
                const bool reading =
                    runner != nullptr && runner->control().status() == s("レセプト情報を取得しています");
                if (!reading && waited.elapsed() < 20000)
                    return;
                watch.stop();
                if (reading) {
                    sawRun = true;
                    payersDisabled = !child<QPushButton>(screen, "btnEmployeeInsurance").isEnabled() &&
                                     !child<QPushButton>(screen, "btnNationalInsurance").isEnabled();
                    stopEnabled = child<QPushButton>(screen, "btnCancel").isEnabled();
                    panelShown = runner->panel() != nullptr && runner->panel()->isVisible();
                    child<QPushButton>(screen, "btnCancel").click();
                }
                holder.rollback();
            });
            watch.start();
            child<QPushButton>(screen, "btnEmployeeInsurance").click();
            EXPECT_EQ(screen.result(), int(QDialog::Rejected));
        }
        EXPECT_TRUE(sawRun);
        EXPECT_TRUE(payersDisabled);
        EXPECT_TRUE(stopEnabled);
        EXPECT_TRUE(panelShown);
        holder.close();
    }
    QSqlDatabase::removeDatabase(lockName);

    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("202406S.csv"))));
    EXPECT_TRUE(filesNamedLike(QStringLiteral("202406S.csv")).isEmpty());
    EXPECT_EQ(orcaKey(settings::orca::importStatus), s("8"));
    EXPECT_EQ(orcaKey(settings::orca::importCount), s("0"));
    EXPECT_EQ(messages.texts(), QStringList{orcaExportStoppedMessage()});
    // The run's connection was closed on its own thread.
    for (const QString& name : QSqlDatabase::connectionNames())
        EXPECT_FALSE(QSqlDatabase::database(name, false).isOpen()) << name.toStdString();
}
