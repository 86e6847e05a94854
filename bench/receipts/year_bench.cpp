// The summary over months (SimulationYear) of twelve months of 10,000
// target receipts each, against reading the same rows with one bare query
// (the columns the summary reads, of the twelve months, each value read
// once),
// measured in the same iteration. Besides Google Benchmark's counters it
// prints one line per iteration:
//   summary 12 x 10000: S ms, bare query: B ms, ratio summary/bare: X.XX

#include "BenchProgramFolder.h"
#include "core/ProgramFolder.h"
#include "db/ClinicStoreRows.h"
#include "db/ClinicStores.h"
#include "db/Connections.h"
#include "db/Installation.h"
#include "db/SharedAccess.h"
#include "db/SqlConnection.h"
#include "receipts/SimulationList.h"
#include "receipts/SimulationYear.h"
#include "support/StoreRows.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace tesmarin {
namespace {

// 12 months of 10,000 rows each make 120,000 target receipts, the count the benchmark checks.
constexpr int monthCount = 12;
constexpr int receiptsPerMonth = 10000;

QString monthAt(int index) {
    // 202401 … 202412
    return QStringLiteral("2024%1").arg(index + 1, 2, 10, QLatin1Char('0'));
}

// Fills the database in its constructor, so the static in the benchmark stores the rows only on
// the first run.
class YearBenchFolder : public BenchProgramFolder {
public:
    YearBenchFolder() { fill(); }

private:
    // Twelve months of receipts: patients 0 … 14,999, each month a window of
    // 10,000 of them; differences spread from about -2,000 to +1,000 points.
    void fill() {
        // All 120,000 KNJINF rows go in one transaction through one prepared statement. The month
        // headers are collected and stored only after that transaction succeeds.
        SqlConnection& connection = access->clinic()->connection();
        QList<ReceiptMonthRecord> headers;
        const bool stored = connection.inTransaction([&] {
            QSqlQuery insert(connection.database());
            insert.prepare(clinicrows::targetReceiptColumns().insertStatement());
            for (int m = 0; m < monthCount; ++m) {
                ReceiptMonthRecord header;
                header.SRYNGT = monthAt(m);
                header.SNSKBN = QStringLiteral("1");
                // Header totals are fixed per month: 20,000 for GKNS and 10,000 for T1KNS.
                header.GKNS = receiptsPerMonth * 2;
                header.GTNS = 30000000;
                header.T1KNS = receiptsPerMonth;
                for (int i = 0; i < receiptsPerMonth; ++i) {
                    // Month 0 covers patients 0 to 9,999. Month 11 starts at 5,500 and wraps,
                    // covering 5,500 to 14,999 and then 0 to 499.
                    const int patient = (i + m * 500) % 15000;
                    TargetReceiptRecord r;
                    r.SRYNGT = header.SRYNGT;
                    r.SNSKBN = QStringLiteral("1");
                    r.RECESBT = QStringLiteral("1112");
                    r.PATIENT_NO = QStringLiteral("%1").arg(patient, 8, 10, QLatin1Char('0'));
                    r.PATIENT_NM = QStringLiteral("山田　太郎%1").arg(patient);
                    r.SEX = 1 + patient % 2;
                    r.BIRTHDAY = QStringLiteral("19600415");
                    r.BKBN = 1 + i % 3;
                    // Every 17th receipt carries KOHI "54"; the others leave it empty.
                    r.KOHI = i % 17 == 0 ? QStringLiteral("54") : QString();
                    r.FTN = i % 5 == 0 ? 10 : 30;
                    r.TEN1 = 720;
                    r.TEN2 = 50;
                    r.TEN3 = 225 + (i * 37 + m * 11) % 2000;
                    r.TEN4 = i % 7 == 0 ? 60 : 0;
                    r.TEN5 = (i * 13) % 400;
                    r.TEN6 = 1500 + (i * 7) % 3000;
                    // For i = 0, m = 0: TEN3 = 225, TEN4 = 60, TEN5 = 0 and TEN6 = 1500, so TEN7 =
                    // 1500 + 720 + 50 − 285 = 1985 and TEN8 = (1985 − 1500) × 10 = 4850.
                    r.TEN7 = r.TEN6 + r.TEN1 + r.TEN2 - (r.TEN3 + r.TEN4 + r.TEN5);
                    r.TEN8 = (r.TEN7 - r.TEN6) * 10;
                    for (const auto& [name, value] : clinicrows::targetReceiptInsertParams(r))
                        insert.bindValue(QLatin1Char(':') + name, value);
                    // A failed insert returns false from the lambda, so stored is false and qFatal
                    // stops the run.
                    if (!insert.exec())
                        return false;
                }
                headers.append(header);
            }
            return true;
        });
        if (!stored)
            qFatal("the receipts could not be stored");
        for (const ReceiptMonthRecord& header : headers) {
            if (!test::insertReceiptMonth(access->clinic()->receipts, header))
                qFatal("a header could not be stored");
        }
    }
};

// One bare query over the same rows and columns, every value read.
qint64 readBare(SqlConnection& connection) {
    QSqlQuery query(connection.database());
    // Forward-only, so the bare read does not keep rows it has passed.
    query.setForwardOnly(true);
    // The month strings compare in calendar order, so "between" selects all twelve months.
    query.prepare(QStringLiteral(
        "select \"SRYNGT\", \"SNSKBN\", \"RECESBT\", \"PATIENT_NO\", \"BKBN\", \"KOHI\", \"FTN\", "
        "\"TEN1\", \"TEN2\", \"TEN3\", \"TEN4\", \"TEN5\", \"TEN6\", \"TEN7\" from \"KNJINF\" "
        "where \"SRYNGT\" between :sData1 and :sData2"));
    query.bindValue(QStringLiteral(":sData1"), monthAt(0));
    query.bindValue(QStringLiteral(":sData2"), monthAt(monthCount - 1));
    if (!query.exec())
        qFatal("the bare query failed");
    qint64 rows = 0;
    const int columns = query.record().count();
    while (query.next()) {
        for (int c = 0; c < columns; ++c)
            benchmark::DoNotOptimize(query.value(c));
        ++rows;
    }
    return rows;
}

void BM_SimulationYearTwelveMonths(benchmark::State& state) {
    static YearBenchFolder bench;
    ClinicStores& clinic = *bench.access->clinic();
    double bareSeconds = 0;
    double summarySeconds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // Three timed steps run in order: the bare read, the month lists' reads and the summary.
        // Only the summary becomes the iteration time, while the month lists' time is only
        // printed.
        const qint64 rows = readBare(clinic.connection());
        const double bare = timer.nsecsElapsed() / 1e9;

        // The month lists' own reads alone (headers and target receipts of
        // each month, in the list's order), to tell reading from computing.
        timer.restart();
        for (int m = 0; m < monthCount; ++m) {
            SimulationList list(clinic);
            list.load(monthAt(m));
            benchmark::DoNotOptimize(list.receiptsRead());
        }
        const double reads = timer.nsecsElapsed() / 1e9;

        timer.restart();
        SimulationYear year(clinic);
        year.loadData(monthAt(0), monthAt(monthCount - 1), 0, false);
        const double summary = timer.nsecsElapsed() / 1e9;
        // Three checks: the bare read finds 120,000 rows, the summary's target count equals that
        // number, and twelve months count as imported.
        if (rows != qint64(monthCount) * receiptsPerMonth || year.totals().targetCount != rows ||
            year.importedCount() != monthCount)
            state.SkipWithError("the summary did not read every row");
        state.SetIterationTime(summary);
        bareSeconds += bare;
        summarySeconds += summary;
        std::printf("summary %d x %d: %.0f ms, bare query: %.0f ms, month lists' reads: %.0f ms, "
                    "ratio summary/bare: %.2f\n",
                    monthCount, receiptsPerMonth, summary * 1000, bare * 1000, reads * 1000, summary / bare);
        std::fflush(stdout);
    }
    state.counters["bare_query_ms"] =
        benchmark::Counter(bareSeconds * 1000, benchmark::Counter::kAvgIterations);
    state.counters["summary_ms"] =
        benchmark::Counter(summarySeconds * 1000, benchmark::Counter::kAvgIterations);
    // A ratio of the summed times, equal to the ratio of the per-iteration averages.
    state.counters["ratio_to_bare"] = summarySeconds / bareSeconds;
}
BENCHMARK(BM_SimulationYearTwelveMonths)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace tesmarin
