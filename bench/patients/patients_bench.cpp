// Patient selection figures, each as a time and as a ratio to the bare
// database work of the same rows measured in the same iteration:
// - listing 50,000 patients: the patient grid rebuilt (query, sort, rows,
//   model, the shown grid painted) against a bare "select * from PATIENT"
//   read row by row;
// - importing a receipt file of 10,000 receipts (RE with a main-disease SY
//   and a procedure line each): importPatientFile against the bare inserts of the
//   same 10,000 patients with one prepared statement in one transaction, and
//   against the engine's own loop inserting them (one EXECUTE BLOCK,
//   EngineLoop.h).

#include "BenchFiles.h"
#include "BenchProgramFolder.h"
#include "EngineLoop.h"
#include "core/Messenger.h"
#include "core/ProgramFolder.h"
#include "db/ClinicStores.h"
#include "db/Connections.h"
#include "db/Installation.h"
#include "db/MasterRecords.h"
#include "db/MasterStore.h"
#include "db/SharedAccess.h"
#include "patients/PatientImport.h"
#include "patients/screens/PatientGrid.h"
#include "patients/screens/PatientSelectionWindow.h"
#include "support/StoreRows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace tesmarin {
namespace {

// Number of patients stored before the listing benchmark; both the bare read and the grid model
// are checked against it.
constexpr int listedPatients = 50000;
// Number of receipts in the generated file; the bare inserts and the engine loop insert the same
// number of patients, so each ratio compares equal row counts.
constexpr int importedReceipts = 10000;

// Stores disease 2500015 in the master, the code every generated SY line carries, before either
// benchmark runs.
class BenchFolder : public BenchProgramFolder {
public:
    BenchFolder() {
        DiseaseRecord disease;
        disease.BYOMEICD = QStringLiteral("2500015");
        disease.KBN = QStringLiteral("1");
        disease.SSKBN = 1;
        test::insertDisease(*access->master(), disease);
    }
};

// A function-local static, so the folder and its database are built on the first call and shared
// by both benchmarks; each benchmark therefore clears PATIENT itself before it inserts.
BenchFolder& folder() {
    static BenchFolder instance;
    return instance;
}

// Pads to eight digits, e.g. 42 gives "00000042"; the RE lines use the same form, so the bare
// inserts with offset 0 store the chart numbers the import stores.
QString chartNumber(int i) {
    return QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0'));
}

// Only Act1 to Act6 vary per row; the other columns are literals. The same text is given to
// EngineLoop, so both references run one statement.
const QString insertPatient = QStringLiteral("insert into \"PATIENT\" (\"PATIENT_NO\", \"PATIENT_NM\", "
                                             "\"PATIENT_KN\", \"SEX\", \"BIRTHDAY\", \"POST_CD\", "
                                             "\"ADDRESS\", \"TEL1\", \"TEL2\", \"RDATE\", \"RTIME\", "
                                             "\"LKBN\", \"SYUBYO\") values (:Act1, :Act2, :Act3, :Act4, "
                                             ":Act5, '', '', '', '', '20240701', '120000', 0, :Act6)");

// The bare inserts: one prepared statement, one transaction.
void insertBare(SqlConnection& connection, int count, int offset) {
    // Prepared once and rebound for each row; any failed insert ends the whole process through
    // qFatal.
    connection.inTransaction([&] {
        QSqlQuery query(connection.database());
        query.prepare(insertPatient);
        for (int i = 0; i < count; ++i) {
            query.bindValue(QStringLiteral(":Act1"), chartNumber(offset + i));
            // The name suffix makes every name distinct, Act4 alternates 1 and 2, and Act6 cycles
            // 0 to 3 (i = 5 gives 1).
            query.bindValue(QStringLiteral(":Act2"), QStringLiteral("山田　太郎%1").arg(i));
            query.bindValue(QStringLiteral(":Act3"), QStringLiteral("ヤマダタロウ"));
            query.bindValue(QStringLiteral(":Act4"), 1 + i % 2);
            query.bindValue(QStringLiteral(":Act5"), QStringLiteral("19600415"));
            query.bindValue(QStringLiteral(":Act6"), i % 4);
            if (!query.exec())
                qFatal("insert failed");
        }
        return true;
    });
}

// The values insertBare binds, row by row, for the engine's own loop.
QList<SqlParams> bareRows(int count, int offset) {
    QList<SqlParams> rows;
    rows.reserve(count);
    // Each row holds the same values insertBare binds for that index, so the engine loop inserts
    // exactly the bare rows.
    for (int i = 0; i < count; ++i)
        rows.append({{QStringLiteral("Act1"), chartNumber(offset + i)},
                     {QStringLiteral("Act2"), QStringLiteral("山田　太郎%1").arg(i)},
                     {QStringLiteral("Act3"), QStringLiteral("ヤマダタロウ")},
                     {QStringLiteral("Act4"), 1 + i % 2},
                     {QStringLiteral("Act5"), QStringLiteral("19600415")},
                     {QStringLiteral("Act6"), i % 4}});
    return rows;
}

void BM_ListFiftyThousandPatients(benchmark::State& state) {
    BenchFolder& bench = folder();
    ClinicStores& clinic = *bench.access->clinic();
    // Setup outside the timed loop: with offset 1 the chart numbers run from 00000001 to 00050000.
    test::removeAllPatients(clinic.patients);
    insertBare(clinic.connection(), listedPatients, 1);
    // The window is shown and its events processed once, so the grid has a viewport to repaint
    // inside the timing.
    PatientSelectionWindow screen(*bench.access);
    screen.show();
    QCoreApplication::processEvents();

    double bareSeconds = 0;
    double listSeconds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        {
            QSqlQuery query = clinic.connection().select(QStringLiteral("select * from \"PATIENT\""));
            int rows = 0;
            while (query.next()) {
                // 13 is the column count of insertPatient's column list; DoNotOptimize keeps each
                // read from being dropped.
                for (int column = 0; column < 13; ++column)
                    benchmark::DoNotOptimize(query.value(column));
                ++rows;
            }
            if (rows != listedPatients)
                state.SkipWithError("wrong number of patients");
        }
        const double bare = timer.nsecsElapsed() / 1e9;

        timer.restart();
        // fillList rebuilds the list and repaint paints the visible rows at once, so both fall
        // inside the list time.
        screen.fillList(0);
        screen.patientGrid().viewport()->repaint();
        const double list = timer.nsecsElapsed() / 1e9;
        if (screen.patientModel().rowCount() != listedPatients)
            state.SkipWithError("wrong number of rows");
        // Only the list time is the benchmark's own time; the bare time goes only into the
        // counters.
        state.SetIterationTime(list);
        bareSeconds += bare;
        listSeconds += list;
    }
    // kAvgIterations divides the summed milliseconds by the iterations, e.g. 5 runs totalling 1000
    // ms show 200 ms.
    state.counters["bare_query_ms"] =
        benchmark::Counter(bareSeconds * 1000, benchmark::Counter::kAvgIterations);
    state.counters["list_ms"] = benchmark::Counter(listSeconds * 1000, benchmark::Counter::kAvgIterations);
    // A ratio of sums, equal to the ratio of the per-iteration averages.
    state.counters["ratio_to_bare"] = listSeconds / bareSeconds;
    const double runs = static_cast<double>(state.iterations());
    std::printf("patient list of %d patients: %.1f ms\n", listedPatients, listSeconds * 1000 / runs);
    std::printf("  reference (bare query read row by row): %.1f ms\n", bareSeconds * 1000 / runs);
    // The limit is only printed, not checked.
    std::printf("  ratio list/bare query: %.2f (limit 1.5)\n", listSeconds / bareSeconds);
    std::fflush(stdout);
}
BENCHMARK(BM_ListFiftyThousandPatients)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Writes an IR header, then RE, HO, SY and SI lines for each receipt, then a GO line with the
// receipt count, all encoded as CP932. Receipt i carries chart number chartNumber(i), with sex
// alternating 1 and 2.
QString writeReceiptFile(const QString& path) {
    QString text = QStringLiteral("IR,1,13,1,1234567,,ベンチ医院,202407,00,03-0000-0000\r\n");
    for (int i = 0; i < importedReceipts; ++i) {
        text +=
            QStringLiteral(
                "RE,%1,1112,202406,山田　太郎%1,%2,3350415,,,,,,,%3,,,,,,,,,,,,,,,,,,,,,,,ヤマダタロウ,\r\n")
                .arg(i)
                .arg(1 + i % 2)
                .arg(chartNumber(i));
        text += QStringLiteral("HO,06130012,１２,３４５,2,1234,,,,,,,,,\r\n");
        text += QStringLiteral("SY,2500015,20180401,1,,,01,\r\n");
        text += QStringLiteral("SI,12,1,112007410,,75,2,,,,,,,,,1,,,,,,,,,,,,,,1,,,,,,,,,,,,,,\r\n");
    }
    text += QStringLiteral("GO,%1,1944,99\r\n").arg(importedReceipts);
    writeCp932File(path, text);
    return path;
}

void BM_ImportTenThousandReceipts(benchmark::State& state) {
    BenchFolder& bench = folder();
    ClinicStores& clinic = *bench.access->clinic();
    // The file is written once and read again by every iteration's import.
    const QString file = writeReceiptFile(bench.filePath(QStringLiteral("bench.UKE")));

    // Built outside the timed loop from the same rows insertBare(…, 0) inserts.
    const EngineLoop engineLoop(insertPatient, bareRows(importedReceipts, 0));

    double bareSeconds = 0;
    double importSeconds = 0;
    double engineSeconds = 0;
    for (auto _ : state) {
        // Each of the three steps (bare, engine loop, import) starts from an empty PATIENT table,
        // so none meets rows left by the one before.
        test::removeAllPatients(clinic.patients);
        QElapsedTimer timer;
        timer.start();
        insertBare(clinic.connection(), importedReceipts, 0);
        const double bare = timer.nsecsElapsed() / 1e9;

        test::removeAllPatients(clinic.patients);
        // engineLoopSeconds returns its own timing; this step is outside the QElapsedTimer.
        engineSeconds += engineLoopSeconds(clinic.connection(), {&engineLoop});

        test::removeAllPatients(clinic.patients);
        timer.restart();
        // The importer is built inside the timed region, so its construction counts in the import
        // time.
        PatientImporter importer(clinic, *bench.access->master());
        const PatientImportResult result = importer.importPatientFile(file);
        const double import = timer.nsecsElapsed() / 1e9;
        if (!result.complete() || result.stored != importedReceipts)
            state.SkipWithError("the import did not store every patient");
        state.SetIterationTime(import);
        bareSeconds += bare;
        importSeconds += import;
    }
    state.counters["bare_inserts_ms"] =
        benchmark::Counter(bareSeconds * 1000, benchmark::Counter::kAvgIterations);
    state.counters["import_ms"] =
        benchmark::Counter(importSeconds * 1000, benchmark::Counter::kAvgIterations);
    state.counters["ratio_to_bare"] = importSeconds / bareSeconds;
    state.counters["ratio_to_engine_loop"] = importSeconds / engineSeconds;
    const double runs = static_cast<double>(state.iterations());
    std::printf("patient import of %d receipts (importPatientFile): %.1f ms\n", importedReceipts,
                importSeconds * 1000 / runs);
    std::printf("  reference (bare prepared inserts of the same patients): %.1f ms\n",
                bareSeconds * 1000 / runs);
    std::printf("  ratio import/bare inserts: %.2f (limit 1.5)\n", importSeconds / bareSeconds);
    std::printf("  engine loop (one EXECUTE BLOCK inserting the same patients): %.1f ms\n",
                engineSeconds * 1000 / runs);
    std::printf("  ratio import/engine loop: %.2f (target 2.0)\n", importSeconds / engineSeconds);
    std::fflush(stdout);
}
BENCHMARK(BM_ImportTenThousandReceipts)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
} // namespace tesmarin
