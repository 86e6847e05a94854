// Receipt import figures, as a time, as receipts per second and as a ratio
// to the bare database work of the same rows measured in the same
// iteration: importing a generated receipt file of 10,000 receipts
// (importReceiptFile: reading, record rules, master lookups, one "update or
// insert" per row (an insert for the targets of a month without rows) in
// bounded-wait transactions of 2,000 receipts, header and stored copy)
// against inserting the same 10,000 PATIENT and 10,000 KNJINF rows with one
// prepared statement each in one transaction, and against the engine's own
// loop inserting the same rows (one EXECUTE BLOCK per table, EngineLoop.h).
//
// With TESMARIN_BENCH_KEEP_ROWS=FILE in the environment it imports, with the
// clock fixed, the generated file, a small file of receipts that are
// skipped, refused or repeated, and the generated file again, and writes
// the counts of every import and every stored PATIENT, KNJINF and
// RECEHEADER row into FILE (no timing), so that the rows two builds store
// can be compared.

#include "BenchFiles.h"
#include "BenchProgramFolder.h"
#include "EngineLoop.h"
#include "ReceiptBenchMonth.h"
#include "core/Clock.h"
#include "core/ProgramFolder.h"
#include "core/TextFileReader.h"
#include "db/ClinicStoreRows.h"
#include "db/ClinicStores.h"
#include "db/Connections.h"
#include "db/Installation.h"
#include "db/MasterRecords.h"
#include "db/MasterStore.h"
#include "db/SharedAccess.h"
#include "receipts/ReceiptImport.h"
#include "receipts/ReceiptSummaryBuilder.h"
#include "support/StoreRows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTextStream>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace tesmarin {
namespace {

constexpr int importedReceipts = 10000;

class BenchFolder : public BenchProgramFolder {
public:
    BenchFolder() { addBenchDiseases(*access); }
};

BenchFolder& folder() {
    static BenchFolder instance;
    return instance;
}

QString writeReceiptFile(const QString& path) {
    return writeBenchReceiptFile(path, importedReceipts);
}

// The rows the import stores, worked out once without the database.
struct ImportRows {
    QList<PatientRecord> patients;
    QList<TargetReceiptRecord> targets;
};

ImportRows rowsOf(const QString& path, MasterStore& master) {
    ImportRows rows;
    ReceiptSummaryBuilder builder([&master](const QString& code) { return master.diseaseKind(code); },
                                  ReceiptCodeLists());
    builder.setPatientSink([&](const PatientRecord& patient) { rows.patients.append(patient); });
    builder.setTargetSink([&](const TargetReceiptRecord& row) { rows.targets.append(row); });
    TextFileReader reader(path);
    if (!reader.open())
        qFatal("cannot read the receipt file");
    QStringList fields;
    while (reader.nextFields(fields) == TextFileReader::Status::Line)
        builder.record(fields, reader.lineNumber());
    builder.finish();
    return rows;
}

const QString barePatientInsert = QStringLiteral(
    "insert into \"PATIENT\" (\"PATIENT_NO\", \"PATIENT_NM\", \"PATIENT_KN\", \"SEX\", \"BIRTHDAY\", "
    "\"POST_CD\", \"ADDRESS\", \"TEL1\", \"TEL2\", \"RDATE\", \"RTIME\", \"LKBN\", \"SYUBYO\") "
    "values "
    "(:Act1, :Act2, :Act3, :Act4, :Act5, '', '', '', '', :Act6, :Act7, 0, 0)");

// The bare inserts: one prepared statement per table, one transaction.
void insertBare(SqlConnection& connection, const ImportRows& rows) {
    connection.inTransaction([&] {
        QSqlQuery patient(connection.database());
        patient.prepare(barePatientInsert);
        QSqlQuery target(connection.database());
        target.prepare(clinicrows::targetReceiptColumns().insertStatement());
        for (qsizetype i = 0; i < rows.patients.size(); ++i) {
            const PatientRecord& p = rows.patients.at(i);
            patient.bindValue(QStringLiteral(":Act1"), p.PATIENT_NO);
            patient.bindValue(QStringLiteral(":Act2"), p.PATIENT_NM);
            patient.bindValue(QStringLiteral(":Act3"), p.PATIENT_KN);
            patient.bindValue(QStringLiteral(":Act4"), p.SEX);
            patient.bindValue(QStringLiteral(":Act5"), p.BIRTHDAY);
            patient.bindValue(QStringLiteral(":Act6"), p.RDATE);
            patient.bindValue(QStringLiteral(":Act7"), p.RTIME);
            if (!patient.exec())
                qFatal("patient insert failed");
            if (i < rows.targets.size()) {
                for (const auto& [name, value] : clinicrows::targetReceiptInsertParams(rows.targets.at(i)))
                    target.bindValue(QLatin1Char(':') + name, value);
                if (!target.exec())
                    qFatal("target insert failed");
            }
        }
        return true;
    });
}

// The same rows made by the engine's own loops.
struct EngineLoops {
    EngineLoop patients;
    EngineLoop targets;
};

std::unique_ptr<EngineLoops> engineLoopsOf(const ImportRows& rows) {
    QList<SqlParams> patients;
    for (const PatientRecord& p : rows.patients)
        patients.append({{QStringLiteral("Act1"), p.PATIENT_NO},
                         {QStringLiteral("Act2"), p.PATIENT_NM},
                         {QStringLiteral("Act3"), p.PATIENT_KN},
                         {QStringLiteral("Act4"), p.SEX},
                         {QStringLiteral("Act5"), p.BIRTHDAY},
                         {QStringLiteral("Act6"), p.RDATE},
                         {QStringLiteral("Act7"), p.RTIME}});
    QList<SqlParams> targets;
    for (const TargetReceiptRecord& row : rows.targets)
        targets.append(clinicrows::targetReceiptInsertParams(row));
    return std::make_unique<EngineLoops>(
        EngineLoops{EngineLoop(barePatientInsert, patients),
                    EngineLoop(clinicrows::targetReceiptColumns().insertStatement(), targets)});
}

void clearRows(ClinicStores& clinic) {
    test::removeAllPatients(clinic.patients);
    test::removeAllTargetReceipts(clinic.receipts);
    test::removeAllReceiptMonths(clinic.receipts);
}

// A small file with what the generated one lacks: a receipt without a
// chart number (skipped), a name too long for its column (refused), a
// patient with two receipts, a line longer than the cap.
QString writeVariedFile(const QString& path) {
    QString text = QStringLiteral("IR,1,13,1,1234567,,ベンチ医院,202407,00,03-0000-0000\r\n");
    const QString name[] = {QStringLiteral("佐藤　花子"), QStringLiteral("鈴木　一郎"),
                            QString(300, QChar(0x540D)), QStringLiteral("田中　次郎"),
                            QStringLiteral("佐藤　花子")};
    const QString chart[] = {QStringLiteral("00000007"), QString(), QStringLiteral("00000123"),
                             QStringLiteral("77770001"), QStringLiteral("00000007")};
    for (int i = 0; i < 5; ++i) {
        text += QStringLiteral("RE,%1,1112,202406,%2,%3,3350415,,,,,,,%4,,,,,,,,,,,,,,,,,,,,,,,"
                               "サトウ,\r\n")
                    .arg(i)
                    .arg(name[i])
                    .arg(1 + i % 2)
                    .arg(chart[i]);
        text += QStringLiteral("HO,06130012,１２,３４５,2,%1,,,,,,,,,\r\n").arg(500 + i);
        text += QStringLiteral("SY,%1,20180401,1,,,01,\r\n").arg(QLatin1String(benchDiseaseCodes[i % 3]));
        text += QStringLiteral("SI,12,1,112007410,,75,1,,,,,,,,,1,,,,,,,,,,,,,,1,,,,,,,,,,,,,,\r\n");
        if (i == 3)
            text += QStringLiteral("CO,") + QString(70000, QLatin1Char('x')) + QStringLiteral("\r\n");
    }
    text += QStringLiteral("GO,5,1234,99\r\n");
    writeCp932File(path, text);
    return path;
}

// Imports the files with the clock fixed and writes the counts and every
// stored row.
void keepRows(const QString& output) {
    BenchFolder& bench = folder();
    ClinicStores& clinic = *bench.access->clinic();
    FixedClock clock(QDateTime(QDate(2024, 7, 10), QTime(9, 30, 15)));
    clearRows(clinic);
    QFile file(output);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(output));
    QTextStream out(&file);
    const QString generated = writeReceiptFile(bench.filePath(QStringLiteral("bench.UKE")));
    const QString varied = writeVariedFile(bench.filePath(QStringLiteral("varied.UKE")));
    for (const QString& path : {generated, varied, generated}) {
        ReceiptImporter importer(clinic, *bench.access->master());
        importer.setBatchSize(700);
        const ReceiptImportResult r = importer.importReceiptFile(path);
        out << QFileInfo(path).fileName() << " receipts " << r.receipts << " targets " << r.targets
            << " patients " << r.patients << " refused " << r.refused << " skipped " << r.skippedCount
            << " complete " << r.complete() << " header " << r.headerWritten << " committed "
            << r.committedReceipts << "/" << r.committedLine << "\n"
            << receiptImportMessage(r).replace(bench.filePath(QString()), QString()) << "\n";
    }
    for (const char* table : {"PATIENT", "KNJINF", "RECEHEADER"}) {
        const QString order = QLatin1String(table) == QLatin1String("PATIENT")
                                  ? QStringLiteral("\"PATIENT_NO\"")
                              : QLatin1String(table) == QLatin1String("KNJINF")
                                  ? QStringLiteral("\"SRYNGT\", \"SNSKBN\", \"RECESBT\", \"PATIENT_NO\"")
                                  : QStringLiteral("\"SRYNGT\", \"SNSKBN\"");
        QSqlQuery query = clinic.connection().select(
            QStringLiteral("select * from \"%1\" order by %2").arg(QLatin1String(table), order));
        out << table << "\n";
        while (query.next()) {
            QStringList values;
            for (int i = 0; i < query.record().count(); ++i)
                values.append(query.isNull(i) ? QStringLiteral("<null>") : query.value(i).toString());
            out << values.join(u'|') << "\n";
        }
    }
}

void BM_ImportTenThousandReceipts(benchmark::State& state) {
    if (const QString kept = qEnvironmentVariable("TESMARIN_BENCH_KEEP_ROWS"); !kept.isEmpty()) {
        keepRows(kept);
        for (auto _ : state)
            state.SetIterationTime(1);
        std::printf("rows written to %s\n", qPrintable(kept));
        return;
    }
    BenchFolder& bench = folder();
    ClinicStores& clinic = *bench.access->clinic();
    const QString file = writeReceiptFile(bench.filePath(QStringLiteral("bench.UKE")));
    const ImportRows rows = rowsOf(file, *bench.access->master());
    if (rows.patients.size() != importedReceipts || rows.targets.size() != importedReceipts)
        qFatal("the generated file does not give one target per receipt");

    const std::unique_ptr<EngineLoops> loops = engineLoopsOf(rows);

    double bareSeconds = 0;
    double importSeconds = 0;
    double engineSeconds = 0;
    for (auto _ : state) {
        clearRows(clinic);
        QElapsedTimer timer;
        timer.start();
        insertBare(clinic.connection(), rows);
        const double bare = timer.nsecsElapsed() / 1e9;

        clearRows(clinic);
        engineSeconds += engineLoopSeconds(clinic.connection(), {&loops->patients, &loops->targets});

        clearRows(clinic);
        timer.restart();
        ReceiptImporter importer(clinic, *bench.access->master());
        const ReceiptImportResult result = importer.importReceiptFile(file);
        const double import = timer.nsecsElapsed() / 1e9;
        if (!result.complete() || result.targets != importedReceipts || result.patients != importedReceipts ||
            !result.headerWritten)
            state.SkipWithError("the import did not store every row");
        state.SetIterationTime(import);
        bareSeconds += bare;
        importSeconds += import;
    }
    state.counters["bare_inserts_ms"] =
        benchmark::Counter(bareSeconds * 1000, benchmark::Counter::kAvgIterations);
    state.counters["import_ms"] =
        benchmark::Counter(importSeconds * 1000, benchmark::Counter::kAvgIterations);
    state.counters["receipts_per_s"] =
        benchmark::Counter(double(importedReceipts) * double(state.iterations()) / importSeconds);
    state.counters["ratio_to_bare"] = importSeconds / bareSeconds;
    state.counters["ratio_to_engine_loop"] = importSeconds / engineSeconds;
    std::printf("import of %d receipts: %.0f ms, bare prepared inserts of the same rows: %.0f ms\n",
                importedReceipts, importSeconds * 1000 / double(state.iterations()),
                bareSeconds * 1000 / double(state.iterations()));
    std::printf("ratio import/bare inserts: %.2f (target 1.25)\n", importSeconds / bareSeconds);
    std::printf("engine loop (one EXECUTE BLOCK per table inserting the same rows): %.0f ms\n",
                engineSeconds * 1000 / double(state.iterations()));
    std::printf("ratio import/engine loop: %.2f (target 2.0)\n", importSeconds / engineSeconds);
    std::fflush(stdout);
}
BENCHMARK(BM_ImportTenThousandReceipts)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace tesmarin
