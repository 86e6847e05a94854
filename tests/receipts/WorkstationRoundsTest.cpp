// Rounds of tesmarin-admin commands (import-patients, import-receipts,
// upgrade, backup) started from three workstations at once, each
// workstation running the four in its own shuffled order: through the
// private Firebird server of the tests (three program folders), and as
// three processes of one embedded installation. After every round the
// stored patients, receipt rows and month header must be what one import
// alone stores.
//
// TESMARIN_ROUNDS (default 2) and TESMARIN_ROUND_RECEIPTS (default 5000)
// set the size; tests/scripts/workstation-rounds.sh runs the full 20 rounds.

#include "DbTestSupport.h"
#include "ReceiptTestSupport.h"
#include "db/EmbeddedEngine.h"
#include "db/WorkstationLock.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>

using namespace tesmarin;
using namespace tesmarin::test;

namespace {

// Returns the positive integer set in the environment. Unset, unparsable, zero or negative values
// give the fallback.
int environmentNumber(const char* name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

// Each workstation runs these four once per round; only the two imports are handed the receipt
// file.
const QStringList commandNames = {QStringLiteral("import-patients"), QStringLiteral("import-receipts"),
                                  QStringLiteral("upgrade"), QStringLiteral("backup")};

bool isImport(const QString& command) {
    return command.startsWith(QLatin1String("import-"));
}

// exitCode stays −1 for a crash or a command stopped at the limit. workstation stays 0 for a run
// recorded after the limit.
struct CommandRun {
    int workstation = 0;
    QString command;
    bool finished = false;
    int exitCode = -1;
    double seconds = 0;
    QString output;
};

// Runs each workstation's commands one after the other, the workstations
// at the same time; a command still running after `limitSeconds` is
// stopped (and counts as not finished).
QList<CommandRun> runChains(const QStringList& homes, const QList<QStringList>& chains, const QString& file,
                            int limitSeconds) {
    // Each chain owns a QProcess and a timer behind a unique_ptr. The finished handler captures
    // the raw pointer, which must not change when the vector grows.
    struct Chain {
        QString home;
        QStringList commands;
        int next = 0;
        QProcess process;
        QElapsedTimer timer;
    };
    QList<CommandRun> runs;
    std::vector<std::unique_ptr<Chain>> running;
    QEventLoop loop;
    int open = 0;
    // Arguments are the command, the file for imports, then --home and the chain's folder. The
    // timer restarts here so seconds measure that command alone.
    auto startNext = [&](Chain& chain) {
        const QString command = chain.commands.at(chain.next);
        QStringList arguments = {command};
        if (isImport(command))
            arguments.append(file);
        arguments << QStringLiteral("--home") << chain.home;
        chain.timer.start();
        chain.process.start(QStringLiteral(TESMARIN_ADMIN_EXE), arguments);
    };
    for (qsizetype i = 0; i < homes.size(); ++i) {
        auto chain = std::make_unique<Chain>();
        chain->home = homes.at(i);
        chain->commands = chains.at(i);
        chain->process.setProcessChannelMode(QProcess::MergedChannels);
        Chain* raw = chain.get();
        // i is captured by value because the loop moves on. runs, open, loop and startNext are
        // captured by reference and live until runChains returns.
        QObject::connect(&raw->process, &QProcess::finished, &loop,
                         [&, raw, i](int code, QProcess::ExitStatus status) {
                             CommandRun run;
                             run.workstation = int(i) + 1;
                             run.command = raw->commands.at(raw->next);
                             run.finished = true;
                             run.exitCode = status == QProcess::NormalExit ? code : -1;
                             run.seconds = double(raw->timer.elapsed()) / 1000.0;
                             run.output = QString::fromUtf8(raw->process.readAll());
                             runs.append(run);
                             // Either starts the chain's next command or, when the chain is done,
                             // quits the loop once no chain is left open.
                             if (++raw->next < raw->commands.size())
                                 startNext(*raw);
                             else if (--open == 0)
                                 loop.quit();
                         });
        running.push_back(std::move(chain));
        ++open;
    }
    for (const auto& chain : running)
        startNext(*chain);
    // One limit covers all chains together, not each command.
    QTimer::singleShot(limitSeconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    for (const auto& chain : running) {
        // Chains whose last command finished within the limit are skipped.
        if (chain->process.state() == QProcess::NotRunning)
            continue;
        // Disconnecting first keeps the finished handler from recording the killed command as
        // finished or starting the next one. Later commands of the chain are never run or
        // recorded.
        chain->process.disconnect();
        chain->process.kill();
        chain->process.waitForFinished();
        CommandRun run;
        run.command = chain->commands.at(chain->next);
        run.output = QString::fromUtf8(chain->process.readAll());
        runs.append(run);
    }
    return runs;
}

class WorkstationRounds : public ::testing::Test {
protected:
    // update or insert matches on code and KBN, so seeding twice still leaves one row per code.
    // The kinds 1, 2 and 3 go into SSKBN.
    void seedMaster(Connections& dataModule) {
        // The diseases of the generated file, whatever the standard master
        // holds; no excluding codes.
        for (const auto& [code, kind] :
             {std::pair{"2500015", 1}, std::pair{"8840107", 2}, std::pair{"8844446", 3}})
            ASSERT_TRUE(dataModule.master().change(
                QStringLiteral("update or insert into \"tbl_byomei\" (\"BYOMEICD\", \"KBN\", \"SSKBN\") "
                               "values (:sData1, '1', :sData2) matching (\"BYOMEICD\", \"KBN\")"),
                {{QStringLiteral("sData1"), QLatin1String(code)}, {QStringLiteral("sData2"), kind}}))
                << dataModule.master().lastError().toStdString();
        ASSERT_TRUE(dataModule.master().change(QStringLiteral("delete from \"tbl_omit\"")));
    }

    // The stored rows of a table, one line per row in key order, without
    // the moment of the import.
    static QStringList rowsOf(Connections& dataModule, const char* sql) {
        QStringList rows;
        QSqlQuery query = dataModule.clinic().select(QLatin1String(sql));
        while (query.next()) {
            QStringList values;
            // A null is written as <null> so it cannot compare equal to an empty string.
            for (int i = 0; i < query.record().count(); ++i)
                values.append(query.value(i).isNull() ? QStringLiteral("<null>") : query.value(i).toString());
            rows.append(values.join(QLatin1Char('|')));
        }
        return rows;
    }
    static QStringList patients(Connections& dataModule) {
        return rowsOf(dataModule,
                      "select \"PATIENT_NO\", \"PATIENT_NM\", \"PATIENT_KN\", \"SEX\", \"BIRTHDAY\", "
                      "\"LKBN\", \"SYUBYO\" from \"PATIENT\" order by 1");
    }
    static QStringList targets(Connections& dataModule) {
        return rowsOf(
            dataModule,
            "select \"SRYNGT\", \"SNSKBN\", \"RECESBT\", \"PATIENT_NO\", \"PATIENT_NM\", \"SEX\", "
            "\"BIRTHDAY\", \"BKBN\", \"KOHI\", \"FTN\", \"TEN1\", \"TEN2\", \"TEN3\", \"TEN4\", \"TEN5\", "
            "\"TEN6\", \"TEN7\", \"TEN8\", \"TEN9\", \"TEN10\" from \"KNJINF\" order by 1, 2, 3, 4");
    }
    static QStringList headers(Connections& dataModule) {
        return rowsOf(dataModule, "select \"SRYNGT\", \"SNSKBN\", \"GKNS\", \"GTNS\", \"S1KNS\", \"S2KNS\", "
                                  "\"S3KNS\", \"T1KNS\", \"T2KNS\", \"T3KNS\", \"SAGAKU1\", \"SAGAKU2\", "
                                  "\"FNAME_1\", \"FNAME_2\", \"FNAME_3\" from \"RECEHEADER\" order by 1, 2");
    }
    // Empties patients, receipt rows and month headers of the clinic database.
    static void clearMonth(Connections& dataModule) {
        for (const char* table : {"PATIENT", "KNJINF", "RECEHEADER"})
            ASSERT_TRUE(
                dataModule.clinic().change(QStringLiteral("delete from \"%1\"").arg(QLatin1String(table))));
    }

    // Runs the rounds on the workstations' program folders (the same folder
    // several times for processes of one installation).
    void runRounds(const QStringList& homes, Connections& dataModule) {
        const int rounds = environmentNumber("TESMARIN_ROUNDS", 2);
        const int receipts = environmentNumber("TESMARIN_ROUND_RECEIPTS", 5000);
        const QString file = files.filePath(QStringLiteral("month.UKE"));
        // One generated file serves the baseline and every round.
        writeGeneratedMonth(file, receipts);

        // What one import alone stores: the receipt import gives the
        // receipt rows, the header and its patients (without a main
        // disease); the patient import the patients with theirs.
        const QList<CommandRun> receiptImport =
            runChains({homes.first()}, {{QStringLiteral("import-receipts")}}, file, 600);
        // The baseline runs on the first folder alone, with a ten-minute limit per command chain.
        ASSERT_EQ(receiptImport.size(), 1);
        ASSERT_EQ(receiptImport.first().exitCode, 0) << receiptImport.first().output.toStdString();
        const QStringList expectedTargets = targets(dataModule);
        const QStringList expectedHeaders = headers(dataModule);
        const QStringList patientsOfReceiptImport = patients(dataModule);
        const QList<CommandRun> patientImport =
            runChains({homes.first()}, {{QStringLiteral("import-patients")}}, file, 600);
        ASSERT_EQ(patientImport.first().exitCode, 0) << patientImport.first().output.toStdString();
        const QStringList patientsOfPatientImport = patients(dataModule);
        ASSERT_EQ(expectedHeaders.size(), 1);
        // Checks one header and more than nine tenths of the generated receipts stored (over 4500
        // of 5000 by default). The two imports must give the same number of patients with
        // different contents.
        ASSERT_GT(expectedTargets.size(), receipts * 9 / 10);
        ASSERT_EQ(patientsOfPatientImport.size(), patientsOfReceiptImport.size());
        ASSERT_NE(patientsOfPatientImport, patientsOfReceiptImport);
        // Used only in the summary line, as the time the two imports take one after the other.
        const double aloneSeconds = receiptImport.first().seconds + patientImport.first().seconds;

        double longestImport = 0;
        double longestRound = 0;
        int imports = 0;
        int failedBackups = 0;
        for (int round = 1; round <= rounds; ++round) {
            SCOPED_TRACE(round);
            // Every other round starts from an empty month: the imports race
            // to add the rows; the others replace them.
            if (round % 2 == 1)
                clearMonth(dataModule);
            QList<QStringList> chains;
            for (qsizetype i = 0; i < homes.size(); ++i) {
                QStringList order = commandNames;
                // Uses the global generator, so orders differ between workstations and runs and
                // cannot be repeated.
                std::shuffle(order.begin(), order.end(), *QRandomGenerator::global());
                chains.append(order);
            }
            QElapsedTimer roundTimer;
            roundTimer.start();
            const QList<CommandRun> runs = runChains(homes, chains, file, 1800);
            longestRound = std::max(longestRound, double(roundTimer.elapsed()) / 1000.0);
            // A chain stopped before its last command records fewer runs than commands, so the
            // count check fails first. A last command stopped at the limit is caught by the
            // finished check.
            ASSERT_EQ(runs.size(), homes.size() * commandNames.size());
            for (const CommandRun& run : runs) {
                SCOPED_TRACE(
                    QStringLiteral("workstation %1 %2").arg(run.workstation).arg(run.command).toStdString());
                ASSERT_TRUE(run.finished) << run.output.toStdString();
                // Failed back-ups are printed with their last output line; the expectation below
                // fails them too.
                if (run.command == QLatin1String("backup") && run.exitCode != 0) {
                    ++failedBackups;
                    std::printf("  backup of workstation %d failed: %s\n", run.workstation,
                                qPrintable(run.output.trimmed().split(QLatin1Char('\n')).last()));
                }
                // Back-ups of one database at once take turns: every one ends well.
                EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
                if (isImport(run.command)) {
                    ++imports;
                    longestImport = std::max(longestImport, run.seconds);
                    // No import waits longer than its bounded wait (and the
                    // work of its own).
                    EXPECT_LT(run.seconds, receiptFileImportWaitSeconds) << run.output.toStdString();
                }
            }
            // Receipt rows and header must equal the baseline whether the round began empty or on
            // the previous round's rows.
            EXPECT_EQ(targets(dataModule), expectedTargets);
            EXPECT_EQ(headers(dataModule), expectedHeaders);
            const QStringList stored = patients(dataModule);
            // The patients as the one import that ran last stores them, never
            // a mixture of two.
            EXPECT_TRUE(stored == patientsOfPatientImport || stored == patientsOfReceiptImport)
                << stored.size()
                << " patients, neither what the patient import nor what the receipt import "
                   "stores alone";
            QStringList times;
            for (const CommandRun& run : runs)
                times.append(QStringLiteral("%1:%2 %3s")
                                 .arg(run.workstation)
                                 .arg(run.command)
                                 .arg(run.seconds, 0, 'f', 1));
            std::printf("  %s\n", qPrintable(times.join(QStringLiteral(", "))));
            std::printf("round %d of %d: %lld commands, longest import %.1f s, round %.1f s\n", round, rounds,
                        static_cast<long long>(runs.size()), std::max(0.0, longestImport),
                        double(roundTimer.elapsed()) / 1000.0);
            std::fflush(stdout);
            // Stops after the first failing round so one fault is not reported again for every
            // later round.
            if (HasFailure())
                break;
        }
        // The summary reports "all exit 0" as no whenever any expectation so far has failed.
        std::printf(
            "%d rounds, %d receipts, %lld workstations: %d imports, all exit 0: %s; longest import "
            "%.1f s (bounded wait %d s); longest round %.1f s; one receipt and one patient import alone "
            "%.1f s; failed back-ups %d\n",
            rounds, receipts, static_cast<long long>(homes.size()), imports, HasFailure() ? "no" : "yes",
            longestImport, receiptFileImportWaitSeconds, longestRound, aloneSeconds, failedBackups);
        std::fflush(stdout);
        // A folder's SYSTEM.log must hold no line containing 取込; folders without a log are
        // skipped.
        for (const QString& home : homes) {
            const QString log = QDir(home).filePath(QStringLiteral("Log/SYSTEM.log"));
            if (QFile::exists(log)) {
                EXPECT_EQ(logTextsOf(log).filter(QStringLiteral("取込")), QStringList())
                    << home.toStdString();
            }
        }
    }

    TempFolder files;
};

TEST_F(WorkstationRounds, ThreeWorkstationsOnTheServerStoreWhatOneImportAloneStores) {
    // Fails, rather than skips, when no test server address is set.
    ASSERT_FALSE(testServerAddress().isEmpty()) << "the Firebird test server is not configured";
    ServerProgramFolder folder;
    const InstallationReport installed = installProgramFolder();
    ASSERT_TRUE(installed.ok()) << installed.error.toStdString();
    // Two more workstation folders for the same server, kept until the test ends.
    const std::unique_ptr<TempFolder> second = folder.addWorkstation();
    const std::unique_ptr<TempFolder> third = folder.addWorkstation();
    Connections dataModule;
    dataModule.openClinic();
    dataModule.openMaster();
    seedMaster(dataModule);
    runRounds({folder.path(), second->path(), third->path()}, dataModule);
}

TEST_F(WorkstationRounds, ThreeProcessesOfOneEmbeddedInstallationStoreWhatOneImportAloneStores) {
    // useSharedEmbeddedEngine returns an error text, empty when it succeeds.
    ASSERT_EQ(useSharedEmbeddedEngine(), QString());
    InstalledFolder folder;
    Connections dataModule;
    dataModule.openClinic();
    dataModule.openMaster();
    seedMaster(dataModule);
    // The same folder three times: three processes of one installation.
    runRounds({folder.path(), folder.path(), folder.path()}, dataModule);
}

} // namespace
