// Master loading figures: generated master files of 30,000 disease rows
// (病名セット, loadDiseases) and 100,000 procedure rows (national basic master of
// kind S, loadBasicMaster) loaded into a new embedded master database, each
// compared with inserting the same rows with one prepared statement in a
// single transaction into another new master database.
//
//   bench/master/tesmarin_bench_master [DISEASE_ROWS [PROCEDURE_ROWS [RUNS]]]
//   bench/master/tesmarin_bench_master --keep-rows=FILE [DISEASE_ROWS [PROCEDURE_ROWS]]
//   bench/master/tesmarin_bench_master --blocks [PROCEDURE_ROWS [RUNS]]
//
// --keep-rows loads the generated files one after the other with the clock
// fixed (diseases, modifiers of some of the same codes, diseases again,
// excluding codes twice, procedures twice) and writes the counts of every
// load and every row of the tables into FILE, so that the rows two builds
// store can be compared.
//
// --blocks times the procedure rows written one statement per row, in
// EXECUTE BLOCK statements of 8, 16 and 32 rows prepared once, in single
// INSERT ... SELECT statements of as many rows (UNION ALL), and by the
// engine's own loop, taking turns, and prints every run.
//
// Each load is also compared with the engine's own loop: the reference's
// rows inserted by one EXECUTE BLOCK loop inside the engine (EngineLoop.h)
// into a third new master database.
//
// Prints rows per second of all three (the best of RUNS runs, 3 by default,
// the three taking turns) and the ratios, then the processor times of each
// (the embedded engine's work included) and their ratios; exits with 1 when
// a loader takes more than one and a half times as long as its reference.

#include "EngineLoop.h"
#include "core/Clock.h"
#include "core/ProgramFolder.h"
#include "db/Connections.h"
#include "db/DbError.h"
#include "db/DirectStatement.h"
#include "db/Installation.h"
#include "db/MasterStore.h"
#include "master/MasterLoader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <tuple>
#include <utility>

namespace tesmarin {
namespace {

constexpr double ratioLimit = 1.5;
// What a loader may take against the engine's own loop.
constexpr double engineLoopTarget = 2.0;

// The wall-clock and the processor time of a stretch of work (the embedded
// engine works in this process, so its processor time counts too): on a
// machine that other work shares, the processor time varies less.
class Stopwatch {
public:
    Stopwatch() : m_cpuStart(cpuNow()) { m_wall.start(); }
    double wall() const { return m_wall.nsecsElapsed() / 1e9; }
    double cpu() const { return cpuNow() - m_cpuStart; }

private:
    static double cpuNow() {
        timespec now{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
    }
    QElapsedTimer m_wall;
    double m_cpuStart;
};

struct Seconds {
    double wall = 0;
    double cpu = 0;
};

// A new program folder with new databases, current while it lives.
class BenchFolder {
public:
    BenchFolder() {
        if (!m_dir.isValid())
            qFatal("cannot create a temporary folder");
        ProgramFolder::setPath(m_dir.path());
        const InstallationReport report = installProgramFolder();
        if (!report.ok())
            qFatal("installation failed: %s", qPrintable(report.error));
    }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

void writeCp932(const QString& path, const QStringList& lines) {
    QStringEncoder encoder("CP932");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    for (const QString& line : lines) {
        file.write(encoder.encode(line));
        file.write("\r\n");
    }
}

// The rows of the generated files, as the loaders store them.
struct Generated {
    QStringList diseaseLines;
    QStringList diabetes, hypertension, dyslipidaemia;
    QList<DiseaseRecord> diseases;
    QStringList procedureLines;
    QList<ProcedureRecord> procedures;
};

Generated generate(int diseaseRows, int procedureRows) {
    Generated g;
    const QString date = QStringLiteral("20240603");
    const QString time = QStringLiteral("093015");
    const QString classes[] = {QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"),
                               QStringLiteral("0")};
    const QString mapped[] = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                              QStringLiteral("")};
    for (int i = 0; i < diseaseRows; ++i) {
        DiseaseRecord d;
        d.BYOMEICD = QString::number(1000000 + i);
        d.BYOMEI = QStringLiteral("生活習慣病関連疾患名称%1").arg(i);
        d.KBN = QStringLiteral("1");
        d.HDATE = QStringLiteral("20200601");
        d.TKSKBN = mapped[i % 4];
        d.SSKBN = i % 10 < 3 ? i % 10 + 1 : 0;
        d.RDATE = date;
        d.UDATE = date;
        d.UTIME = time;
        g.diseaseLines.append(
            QStringLiteral("%1,%2,%3,%4").arg(d.BYOMEICD, d.BYOMEI, classes[i % 4], d.HDATE));
        if (d.SSKBN == 1)
            g.diabetes.append(d.BYOMEICD);
        else if (d.SSKBN == 2)
            g.hypertension.append(d.BYOMEICD);
        else if (d.SSKBN == 3)
            g.dyslipidaemia.append(d.BYOMEICD);
        g.diseases.append(d);
    }
    for (int i = 0; i < procedureRows; ++i) {
        ProcedureRecord p;
        p.SRYCD = QString::number(110000000 + i);
        p.STRDATE = QStringLiteral("00000000");
        p.ENDDATE = QStringLiteral("99999999");
        p.NAME = QStringLiteral("診療行為名称（検査）%1").arg(i);
        p.TNS = QString::number(1 + i % 997);
        p.KANANAME = QStringLiteral("");
        p.TANINAME = QStringLiteral("");
        p.YAKAKJNCD = QStringLiteral("");
        p.SRYKBN = p.SRYCD.left(2);
        p.GAIRAIKBN = i % 2;
        p.GZKBN = 1;
        p.RDATE = date;
        p.UDATE = date;
        p.UTIME = time;
        QStringList fields(150);
        fields[0] = QStringLiteral("0");
        fields[1] = QStringLiteral("S");
        fields[2] = p.SRYCD;
        fields[3] = QStringLiteral("20");
        fields[4] = p.NAME;
        fields[5] = QStringLiteral("20");
        fields[6] = QStringLiteral("ｼﾝﾘｮｳｺｳｲﾒｲｼｮｳ");
        fields[10] = QStringLiteral("1");
        fields[11] = p.TNS;
        fields[55] = QString::number(p.GAIRAIKBN);
        fields[86] = QStringLiteral("20240601");
        fields[87] = QStringLiteral("99999999");
        g.procedureLines.append(fields.join(u','));
        g.procedures.append(p);
    }
    return g;
}

// Inserts the rows with one prepared statement in one transaction.
template <typename Record>
Seconds referenceSeconds(const QString& statement, const QList<Record>& rows,
                         const std::function<SqlParams(const Record&)>& params) {
    BenchFolder folder;
    Connections dataModule;
    dataModule.openMaster();
    SqlConnection& connection = dataModule.master();
    const Stopwatch stopwatch;
    const bool ok = connection.inTransaction([&] {
        QSqlQuery query(connection.database());
        if (!query.prepare(statement))
            qFatal("prepare failed");
        for (const Record& row : rows) {
            for (const auto& [name, value] : params(row))
                query.bindValue(QLatin1Char(':') + name, value);
            if (!query.exec())
                qFatal("reference insert failed");
        }
        return true;
    });
    if (!ok)
        qFatal("reference commit failed: %s", qPrintable(connection.lastError()));
    return {stopwatch.wall(), stopwatch.cpu()};
}

// Runs write in one DirectTransaction on a new master database and commits
// it, timed. The statements write prepares end with it, before the commit.
Seconds timedDirectWrite(const char* what, const std::function<void(DirectTransaction&)>& write) {
    BenchFolder folder;
    Connections dataModule;
    dataModule.openMaster();
    const Stopwatch stopwatch;
    try {
        DirectTransaction transaction(dataModule.master());
        write(transaction);
        transaction.commit();
    } catch (const DbError& error) {
        qFatal("%s failed: %s", what, qPrintable(error.message()));
    }
    return {stopwatch.wall(), stopwatch.cpu()};
}

// Inserts the rows with one statement prepared once through the engine's
// client library (DirectStatement, the transport of the loads), in one
// transaction: what handing the rows over costs without the loader's
// reading and checking of the file.
template <typename Record>
Seconds directSeconds(const QString& statement, const QList<Record>& rows,
                      const std::function<SqlParams(const Record&)>& params) {
    return timedDirectWrite("direct insert", [&](DirectTransaction& transaction) {
        DirectStatement insert(transaction, statement);
        for (const Record& row : rows)
            insert.execute(params(row));
    });
}

// An INSERT ... VALUES statement whose values are its parameters in the
// order of its columns, taken apart: "INSERT INTO t (a, b)", the columns and
// the parameters' names (Act1, Act2).
struct InsertParts {
    QString head;
    QStringList columns;
    QStringList parameters;
};

InsertParts insertPartsOf(const QString& insertSql) {
    const qsizetype columnsStart = insertSql.indexOf(QLatin1Char('('));
    const qsizetype valuesStart = insertSql.indexOf(QLatin1String(") VALUES ("), columnsStart);
    InsertParts parts;
    parts.head = insertSql.left(valuesStart + 1);
    parts.columns =
        insertSql.mid(columnsStart + 1, valuesStart - columnsStart - 1).split(QStringLiteral(", "));
    for (const QString& value : insertSql.mid(valuesStart + 10).chopped(1).split(QStringLiteral(", ")))
        parts.parameters.append(value.mid(1));
    return parts;
}

// The parameters of rowsPerBlock rows, row by row: each row has its own
// copy, named by its row (parameter Act1 of the third row is R2_Act1).
QList<QStringList> rowParameterNames(const InsertParts& parts, int rowsPerBlock) {
    QList<QStringList> rows;
    for (int k = 0; k < rowsPerBlock; ++k) {
        QStringList row;
        for (const QString& parameter : parts.parameters)
            row.append(QStringLiteral("R%1_%2").arg(k).arg(parameter));
        rows.append(row);
    }
    return rows;
}

// An EXECUTE BLOCK that runs the one-row statement rowsPerBlock times, each
// with its own copy of the parameters, declared with the type of its column.
// Returns the block and fills names with its parameters in order.
QString insertBlock(const QString& insertSql, const QString& table, int rowsPerBlock, QStringList& names) {
    const InsertParts parts = insertPartsOf(insertSql);
    QStringList declarations;
    QString body;
    for (const QStringList& row : rowParameterNames(parts, rowsPerBlock)) {
        QStringList values;
        for (qsizetype i = 0; i < row.size(); ++i) {
            declarations.append(QStringLiteral("\"%1\" TYPE OF COLUMN %2.%3 = :%1")
                                    .arg(row.at(i), table, parts.columns.at(i)));
            values.append(QStringLiteral(":\"%1\"").arg(row.at(i)));
        }
        body += parts.head + QStringLiteral(" VALUES (") + values.join(QStringLiteral(", ")) +
                QStringLiteral("); ");
        names += row;
    }
    return QStringLiteral("EXECUTE BLOCK (") + declarations.join(QStringLiteral(", ")) +
           QStringLiteral(") AS BEGIN ") + body + QStringLiteral("END");
}

// One INSERT ... SELECT of rowsPerBlock rows: a SELECT of each row's
// parameters (cast to their columns' types) from RDB$DATABASE, joined by
// UNION ALL. Fills names with its parameters in order.
QString insertUnion(const QString& insertSql, const QString& table, int rowsPerBlock, QStringList& names) {
    const InsertParts parts = insertPartsOf(insertSql);
    QStringList selects;
    for (const QStringList& row : rowParameterNames(parts, rowsPerBlock)) {
        QStringList values;
        for (qsizetype i = 0; i < row.size(); ++i)
            values.append(QStringLiteral("CAST(:%1 AS TYPE OF COLUMN %2.%3)")
                              .arg(row.at(i), table, parts.columns.at(i)));
        selects.append(QStringLiteral("SELECT ") + values.join(QStringLiteral(", ")) +
                       QStringLiteral(" FROM RDB$DATABASE"));
        names += row;
    }
    return parts.head + QLatin1Char(' ') + selects.join(QStringLiteral(" UNION ALL "));
}

// How many rows go into one statement.
enum class MultiRowForm { Block, Union };

// Inserts the rows rowsPerBlock at a time through an insertBlock or an
// insertUnion prepared once (the rows left over one at a time, as
// directSeconds does), in one transaction.
template <typename Record>
Seconds blockSeconds(const QString& statement, const QString& table, int rowsPerBlock, MultiRowForm form,
                     const QList<Record>& rows, const std::function<SqlParams(const Record&)>& params) {
    return timedDirectWrite("block insert", [&](DirectTransaction& transaction) {
        QStringList names;
        DirectStatement block(transaction, form == MultiRowForm::Union
                                               ? insertUnion(statement, table, rowsPerBlock, names)
                                               : insertBlock(statement, table, rowsPerBlock, names));
        DirectStatement insert(transaction, statement);
        SqlParams blockParams;
        blockParams.reserve(names.size());
        qsizetype next = 0;
        for (; next + rowsPerBlock <= rows.size(); next += rowsPerBlock) {
            blockParams.clear();
            qsizetype name = 0;
            for (int k = 0; k < rowsPerBlock; ++k) {
                for (const auto& param : params(rows.at(next + k)))
                    blockParams.append({names.at(name++), param.second});
            }
            block.execute(blockParams);
        }
        for (; next < rows.size(); ++next)
            insert.execute(params(rows.at(next)));
    });
}

// Inserts the rows with the engine's own loop into a new master database.
Seconds engineLoopSecondsOf(const EngineLoop& loop) {
    BenchFolder folder;
    Connections dataModule;
    dataModule.openMaster();
    const Stopwatch stopwatch;
    engineLoopSeconds(dataModule.master(), {&loop});
    return {stopwatch.wall(), stopwatch.cpu()};
}

template <typename Record>
EngineLoop engineLoopOf(const QString& statement, const QList<Record>& rows,
                        const std::function<SqlParams(const Record&)>& params) {
    QList<SqlParams> values;
    values.reserve(rows.size());
    for (const Record& row : rows)
        values.append(params(row));
    return EngineLoop(statement, values);
}

Seconds loaderSeconds(const std::function<void(const BenchFolder&)>& writeFiles,
                      const std::function<MasterLoadResult(MasterLoader&, const BenchFolder&)>& load,
                      qint64 rows) {
    BenchFolder folder;
    writeFiles(folder);
    Connections dataModule;
    MasterStore master(dataModule);
    MasterLoader loader(master);
    const Stopwatch stopwatch;
    const MasterLoadResult result = load(loader, folder);
    const Seconds seconds{stopwatch.wall(), stopwatch.cpu()};
    if (!result.ok())
        qFatal("load failed: %s", qPrintable(result.error));
    if (result.written != rows)
        qFatal("load stored %lld rows, not %lld", static_cast<long long>(result.written),
               static_cast<long long>(rows));
    return seconds;
}

// The wall-clock lines, then the processor times and their ratios.
bool report(const char* what, qint64 rows, const Seconds& loaderTimes, const Seconds& referenceTimes,
            const Seconds& engineTimes, const Seconds& directTimes) {
    const double loader = loaderTimes.wall;
    const double reference = referenceTimes.wall;
    const double engine = engineTimes.wall;
    const double direct = directTimes.wall;
    const double ratio = loader / reference;
    std::printf("%s: %lld rows\n", what, static_cast<long long>(rows));
    std::printf("  loader:    %7.3f s  %9.0f rows/s\n", loader, rows / loader);
    std::printf("  reference: %7.3f s  %9.0f rows/s  (one prepared insert, one transaction)\n", reference,
                rows / reference);
    std::printf("  ratio loader/reference: %.2f (limit %.1f) %s\n", ratio, ratioLimit,
                ratio <= ratioLimit ? "ok" : "OVER THE LIMIT");
    std::printf("  engine loop: %7.3f s  %9.0f rows/s  (one EXECUTE BLOCK loop inside the engine)\n", engine,
                rows / engine);
    std::printf("  ratio loader/engine loop: %.2f (target %.1f)\n", loader / engine, engineLoopTarget);
    std::printf(
        "  direct:    %7.3f s  %9.0f rows/s  (one statement prepared once through the client library)\n",
        direct, rows / direct);
    std::printf("  ratio direct/reference: %.2f, direct/engine loop: %.2f\n", direct / reference,
                direct / engine);
    // On a machine whose disk other work keeps busy the wall-clock times
    // wait for it; the processor times do not.
    std::printf("  processor: loader %.3f s, reference %.3f s, engine loop %.3f s, direct %.3f s\n",
                loaderTimes.cpu, referenceTimes.cpu, engineTimes.cpu, directTimes.cpu);
    std::printf(
        "  processor ratio loader/reference: %.2f, loader/engine loop: %.2f, direct/engine loop: %.2f\n",
        loaderTimes.cpu / referenceTimes.cpu, loaderTimes.cpu / engineTimes.cpu,
        directTimes.cpu / engineTimes.cpu);
    std::fflush(stdout);
    return ratio <= ratioLimit;
}

int run(int diseaseRows, int procedureRows, int runs) {
    const Generated g = generate(diseaseRows, procedureRows);

    // The files are written into each loader's own folder before the timing
    // starts.
    auto writeDiseaseFiles = [&](const BenchFolder& folder) {
        writeCp932(folder.filePath(QStringLiteral("byomei.csv")), g.diseaseLines);
        writeCp932(folder.filePath(QStringLiteral("diabetes.csv")), g.diabetes);
        writeCp932(folder.filePath(QStringLiteral("hypertension.csv")), g.hypertension);
        writeCp932(folder.filePath(QStringLiteral("dyslipidaemia.csv")), g.dyslipidaemia);
    };

    // Each figure is the best of a few runs, loader, reference and engine
    // loop taking turns, so that a busy moment of the machine does not
    // decide the ratio.
    auto best = [](int run, Seconds& bestSoFar, const Seconds& seconds) {
        bestSoFar.wall = run == 0 ? seconds.wall : std::min(bestSoFar.wall, seconds.wall);
        bestSoFar.cpu = run == 0 ? seconds.cpu : std::min(bestSoFar.cpu, seconds.cpu);
    };
    auto alternate = [&](const std::function<Seconds()>& loader, const std::function<Seconds()>& reference,
                         const std::function<Seconds()>& engine, const std::function<Seconds()>& direct) {
        Seconds bestLoader;
        Seconds bestReference;
        Seconds bestEngine;
        Seconds bestDirect;
        for (int i = 0; i < runs; ++i) {
            best(i, bestLoader, loader());
            best(i, bestReference, reference());
            best(i, bestEngine, engine());
            best(i, bestDirect, direct());
        }
        return std::make_tuple(bestLoader, bestReference, bestEngine, bestDirect);
    };
    const EngineLoop diseaseLoop = engineLoopOf<DiseaseRecord>(
        masterstatements::insertDiseaseRow(), g.diseases, &masterstatements::diseaseRowParams);
    const EngineLoop procedureLoop = engineLoopOf<ProcedureRecord>(
        masterstatements::insertProcedureRow(), g.procedures, &masterstatements::procedureRowParams);

    bool ok = true;
    {
        const auto [loader, reference, engine, direct] = alternate(
            [&] {
                return loaderSeconds(
                    writeDiseaseFiles,
                    [&](MasterLoader& l, const BenchFolder& folder) {
                        return l.loadDiseases(folder.filePath(QStringLiteral("byomei.csv")),
                                              folder.filePath(QStringLiteral("diabetes.csv")),
                                              folder.filePath(QStringLiteral("hypertension.csv")),
                                              folder.filePath(QStringLiteral("dyslipidaemia.csv")));
                    },
                    diseaseRows);
            },
            [&] {
                return referenceSeconds<DiseaseRecord>(masterstatements::insertDiseaseRow(), g.diseases,
                                                       &masterstatements::diseaseRowParams);
            },
            [&] { return engineLoopSecondsOf(diseaseLoop); },
            [&] {
                return directSeconds<DiseaseRecord>(masterstatements::insertDiseaseRow(), g.diseases,
                                                    &masterstatements::diseaseRowParams);
            });
        ok = report("diseases (loadDiseases, replacement per row)", diseaseRows, loader, reference, engine,
                    direct) &&
             ok;
    }
    {
        const auto [loader, reference, engine, direct] = alternate(
            [&] {
                return loaderSeconds(
                    [&](const BenchFolder& folder) {
                        writeCp932(folder.filePath(QStringLiteral("basic_s.csv")), g.procedureLines);
                    },
                    [&](MasterLoader& l, const BenchFolder& folder) {
                        return l.loadBasicMaster(folder.filePath(QStringLiteral("basic_s.csv")));
                    },
                    procedureRows);
            },
            [&] {
                return referenceSeconds<ProcedureRecord>(masterstatements::insertProcedureRow(), g.procedures,
                                                         &masterstatements::procedureRowParams);
            },
            [&] { return engineLoopSecondsOf(procedureLoop); },
            [&] {
                return directSeconds<ProcedureRecord>(masterstatements::insertProcedureRow(), g.procedures,
                                                      &masterstatements::procedureRowParams);
            });
        ok = report("procedures (loadBasicMaster kind S, conditional insert per row)", procedureRows, loader,
                    reference, engine, direct) &&
             ok;
    }
    return ok ? 0 : 1;
}

// Hands the procedure rows over one statement per row, in blocks and unions
// of 8, 16 and 32 rows, and by the engine's own loop, taking turns; prints
// every run.
int compareBlocks(int procedureRows, int runs) {
    const Generated g = generate(1, procedureRows);
    const EngineLoop procedureLoop = engineLoopOf<ProcedureRecord>(
        masterstatements::insertProcedureRow(), g.procedures, &masterstatements::procedureRowParams);
    const QString table = QStringLiteral("\"tbl_srymst\"");
    for (int i = 0; i < runs; ++i) {
        const Seconds direct = directSeconds<ProcedureRecord>(
            masterstatements::insertProcedureRow(), g.procedures, &masterstatements::procedureRowParams);
        std::printf("run %d: one statement per row: %7.3f s (processor %7.3f s)\n", i + 1, direct.wall,
                    direct.cpu);
        for (const int rowsPerBlock : {8, 16, 32}) {
            const Seconds block = blockSeconds<ProcedureRecord>(
                masterstatements::insertProcedureRow(), table, rowsPerBlock, MultiRowForm::Block,
                g.procedures, &masterstatements::procedureRowParams);
            std::printf("run %d: blocks of %2d rows:       %7.3f s (processor %7.3f s; %.2f and %.2f of one "
                        "per row)\n",
                        i + 1, rowsPerBlock, block.wall, block.cpu, block.wall / direct.wall,
                        block.cpu / direct.cpu);
            const Seconds unionRows = blockSeconds<ProcedureRecord>(
                masterstatements::insertProcedureRow(), table, rowsPerBlock, MultiRowForm::Union,
                g.procedures, &masterstatements::procedureRowParams);
            std::printf("run %d: union of %2d rows:        %7.3f s (processor %7.3f s; %.2f and %.2f of one "
                        "per row)\n",
                        i + 1, rowsPerBlock, unionRows.wall, unionRows.cpu, unionRows.wall / direct.wall,
                        unionRows.cpu / direct.cpu);
        }
        BenchFolder folder;
        Connections dataModule;
        dataModule.openMaster();
        const Stopwatch stopwatch;
        engineLoopSeconds(dataModule.master(), {&procedureLoop});
        std::printf("run %d: engine loop:            %7.3f s (processor %7.3f s)\n", i + 1, stopwatch.wall(),
                    stopwatch.cpu());
        std::fflush(stdout);
    }
    return 0;
}

// Loads the generated files one after the other and writes the counts and
// the stored rows.
int keepRows(const QString& output, int diseaseRows, int procedureRows) {
    const Generated g = generate(diseaseRows, procedureRows);
    FixedClock clock(QDateTime(QDate(2024, 6, 3), QTime(9, 30, 15)));
    BenchFolder folder;
    writeCp932(folder.filePath(QStringLiteral("byomei.csv")), g.diseaseLines);
    writeCp932(folder.filePath(QStringLiteral("diabetes.csv")), g.diabetes);
    writeCp932(folder.filePath(QStringLiteral("hypertension.csv")), g.hypertension);
    writeCp932(folder.filePath(QStringLiteral("dyslipidaemia.csv")), g.dyslipidaemia);
    writeCp932(folder.filePath(QStringLiteral("basic_s.csv")), g.procedureLines);
    QStringList modifiers;
    QStringList omitted;
    for (int i = 0; i < diseaseRows; i += 7) {
        QStringList fields(8);
        // A line of the modifier master (kind 0, record Z) of a disease's
        // code.
        fields[0] = QStringLiteral("0");
        fields[1] = QStringLiteral("Z");
        fields[2] = g.diseases.at(i).BYOMEICD;
        fields[6] = QStringLiteral("修飾語%1").arg(i);
        modifiers.append(fields.join(u','));
        omitted.append(QString::number(110000000 + i % (procedureRows / 2 + 1)));
    }
    writeCp932(folder.filePath(QStringLiteral("modifiers.csv")), modifiers);
    writeCp932(folder.filePath(QStringLiteral("omit.csv")), omitted);

    Connections dataModule;
    MasterStore master(dataModule);
    MasterLoader loader(master);
    QFile file(output);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(output));
    QTextStream out(&file);
    auto counts = [&](const char* what, const MasterLoadResult& r) {
        out << what << ": count " << r.count << " lines " << r.lines << " written " << r.written
            << " replaced " << r.replaced << " leftOut " << r.leftOut << " skipped " << r.skipped << " error "
            << r.error << "\n";
    };
    auto diseases = [&] {
        return loader.loadDiseases(folder.filePath(QStringLiteral("byomei.csv")),
                                   folder.filePath(QStringLiteral("diabetes.csv")),
                                   folder.filePath(QStringLiteral("hypertension.csv")),
                                   folder.filePath(QStringLiteral("dyslipidaemia.csv")));
    };
    counts("diseases", diseases());
    counts("modifiers", loader.loadModifiers(folder.filePath(QStringLiteral("modifiers.csv"))));
    counts("diseases again", diseases());
    counts("excluding codes", loader.loadOmitCodes(folder.filePath(QStringLiteral("omit.csv"))));
    counts("excluding codes again", loader.loadOmitCodes(folder.filePath(QStringLiteral("omit.csv"))));
    counts("procedures", loader.loadBasicMaster(folder.filePath(QStringLiteral("basic_s.csv"))));
    counts("procedures again", loader.loadBasicMaster(folder.filePath(QStringLiteral("basic_s.csv"))));
    const char* tables[][2] = {{"tbl_byomei", "\"BYOMEICD\", \"KBN\""},
                               {"tbl_omit", "\"SRYCD\", \"SSKBN\""},
                               {"tbl_srymst", "\"SRYCD\", \"STRDATE\", \"ENDDATE\""}};
    for (const auto& table : tables) {
        QSqlQuery query =
            master.connection().select(QStringLiteral("SELECT * FROM \"%1\" ORDER BY %2")
                                           .arg(QLatin1String(table[0]), QLatin1String(table[1])));
        out << table[0] << "\n";
        while (query.next()) {
            QStringList values;
            for (int i = 0; i < query.record().count(); ++i)
                values.append(query.isNull(i) ? QStringLiteral("NULL") : query.value(i).toString());
            out << values.join(u'|') << "\n";
        }
    }
    return 0;
}

} // namespace
} // namespace tesmarin

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() > 1 && arguments.at(1) == QLatin1String("--blocks")) {
        const int rows = arguments.size() > 2 ? arguments.at(2).toInt() : 100000;
        const int runs = arguments.size() > 3 ? arguments.at(3).toInt() : 3;
        return tesmarin::compareBlocks(std::max(1, rows), std::max(1, runs));
    }
    if (arguments.size() > 1 && arguments.at(1).startsWith(QLatin1String("--keep-rows="))) {
        const QString output = arguments.takeAt(1).mid(12);
        return tesmarin::keepRows(output, arguments.size() > 1 ? arguments.at(1).toInt() : 30000,
                                  arguments.size() > 2 ? arguments.at(2).toInt() : 100000);
    }
    const int diseaseRows = arguments.size() > 1 ? arguments.at(1).toInt() : 30000;
    const int procedureRows = arguments.size() > 2 ? arguments.at(2).toInt() : 100000;
    const int runs = arguments.size() > 3 ? arguments.at(3).toInt() : 3;
    if (diseaseRows <= 0 || procedureRows <= 0 || runs <= 0) {
        std::fprintf(stderr, "usage: tesmarin_bench_master [DISEASE_ROWS [PROCEDURE_ROWS [RUNS]]]\n");
        return 2;
    }
    return tesmarin::run(diseaseRows, procedureRows, runs);
}
