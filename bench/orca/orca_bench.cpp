// ORCA export figures: a month of generated receipts in the private
// PostgreSQL server of the tests (4,000 receipts of 3,000 patients, 25 stored
// records each, 24,000 drug records, 9,000 outcomes), exported with every
// option on (rounding, outcome dates) by OrcaReceiptExport, against the bare
// fetch of the same rows (the receipt records with their patients, the
// outcomes, the drugs and the insurance combinations of the month) through
// the same driver, every column of every row read. The two take turns; the
// best of each is printed with their ratio.
//
//   bench/orca/tesmarin_bench_orca [--runs N] [--receipts N] [--keep FILE]
//
// --keep copies the exported file to FILE (to compare the files of two
// builds byte for byte). The server of the tests is used when it answers on
// its port (TESMARIN_TEST_PG_SERVER / TESMARIN_TEST_PG_PASSWORD override it);
// otherwise one is started with the test script and stopped at the end. The
// tables are emptied and refilled: do not run it while the tests use the
// same server.

#include "OrcaBenchMonth.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "db/OrcaConnection.h"
#include "orca/OrcaReceiptExport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <limits>

namespace tesmarin {
namespace {

using bench::generateMonth;
using bench::openOrca;
using bench::prepareServer;
using bench::Server;

constexpr double ratioTarget = 3.0;
const QString month = QStringLiteral("202406");

struct Options {
    int runs = 3;
    int receipts = 4000;
    QString keep;
};

// Reads every column of every row of a query; returns the rows read.
qint64 fetchAll(QSqlDatabase& db, const QString& sql) {
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(sql))
        qFatal("%s", qPrintable(query.lastError().text()));
    const int columns = query.record().count();
    qint64 rows = 0;
    while (query.next()) {
        for (int column = 0; column < columns; ++column) {
            const QVariant value = query.value(column);
            if (value.isNull())
                continue;
        }
        ++rows;
    }
    return rows;
}

// The bare fetch of the rows the export is made of.
qint64 bareFetch(const Server& server) {
    QSqlDatabase db = openOrca(server, QStringLiteral("bench-fetch"));
    if (!db.isOpen())
        qFatal("cannot open the server: %s", qPrintable(db.lastError().text()));
    qint64 rows = 0;
    rows += fetchAll(
        db,
        QStringLiteral("SELECT tbl_ptnum.ptnum, tbl_ptinf.birthday, tbl_ptinf.name, tbl_ptinf.kananame,"
                       " tbl_receden.sryym, tbl_receden.nyugaikbn, tbl_receden.ptid, tbl_receden.receka,"
                       " tbl_receden.teisyutusaki, tbl_receden.recesyubetu, tbl_receden.hknjanum,"
                       " tbl_receden.hojokbn_key, tbl_receden.tekstymd, tbl_receden.reckbn,"
                       " tbl_receden.rennum, tbl_receden.creymd, tbl_receden.totalten, tbl_receden.recedata,"
                       " tbl_receden.sjkbn FROM tbl_ptinf"
                       " INNER JOIN tbl_receden ON tbl_receden.ptid = tbl_ptinf.ptid"
                       " AND tbl_receden.hospnum = tbl_ptinf.hospnum"
                       " INNER JOIN tbl_ptnum ON tbl_ptnum.ptid = tbl_ptinf.ptid"
                       " AND tbl_ptnum.hospnum = tbl_ptinf.hospnum"
                       " WHERE tbl_receden.sryym = 202406 AND tbl_receden.teisyutusaki = 1"
                       " AND tbl_receden.hospnum = 1 AND tbl_receden.reckbn <> '9'"
                       " ORDER BY tbl_receden.nyugaikbn DESC, tbl_ptnum.ptnum, tbl_receden.recesyubetu,"
                       " tbl_receden.hknjanum, tbl_receden.hojokbn_key, tbl_receden.kohid_key,"
                       " tbl_receden.rennum"));
    rows += fetchAll(db, QStringLiteral("SELECT * FROM tbl_ptbyomei WHERE tenkiymd >= '20240601'"
                                        " AND tenkiymd <= '20240630' AND hospnum = 1"));
    QString drugs = QStringLiteral("SELECT ACT.zainum, ");
    for (int slot = 1; slot <= 5; ++slot)
        drugs += QStringLiteral("ACT.srycd%1, ACT.srysuryo%1, ACT.srykaisu%1, ").arg(slot);
    drugs += QStringLiteral("ACT.srysyukbn, ACT.srykbn, ACCT.zaikaisu, ACT.ptid, ACT.nyugaikbn, ");
    for (int day = 1; day <= 31; ++day)
        drugs += QStringLiteral("ACCT.day_%1, ").arg(day);
    drugs += QStringLiteral("ACCT.hkncombi FROM TBL_SRYACT ACT INNER JOIN TBL_SRYACCT_MAIN ACCT"
                            " ON ACT.ptid = ACCT.ptid AND ACT.sryka = ACCT.sryka AND ACT.sryym = ACCT.sryym"
                            " AND ACT.zainum = ACCT.zainum AND ACT.hospnum = ACCT.hospnum"
                            " WHERE ACT.sryym = '202406' AND ACT.hospnum = 1 AND ACCT.zaiten = 0"
                            " AND ACT.srysyukbn NOT IN ('213', '223', '233')"
                            " ORDER BY ACT.ptid, ACT.nyugaikbn, ACT.zainum, ACT.rennum");
    rows += fetchAll(db, drugs);
    rows += fetchAll(db, QStringLiteral("SELECT ptid, hkncombinum, hknnum FROM tbl_hkncombi WHERE hospnum = 1"
                                        " AND ptid IN (SELECT ptid FROM tbl_sryacct_main WHERE hospnum = 1"
                                        " AND sryym = '202406')"));
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bench-fetch"));
    return rows;
}

Options parseOptions(const QStringList& arguments) {
    Options options;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        const bool hasValue = i + 1 < arguments.size();
        if (argument == QLatin1String("--runs") && hasValue)
            options.runs = std::max(1, arguments.at(++i).toInt());
        else if (argument == QLatin1String("--receipts") && hasValue)
            options.receipts = std::max(4, arguments.at(++i).toInt());
        else if (argument == QLatin1String("--keep") && hasValue)
            options.keep = arguments.at(++i);
        else
            qFatal("usage: tesmarin_bench_orca [--runs N] [--receipts N] [--keep FILE]");
    }
    return options;
}

int benchMain(const QStringList& arguments) {
    const Options options = parseOptions(arguments);
    QTemporaryDir folder;
    if (!folder.isValid())
        qFatal("cannot create a temporary folder");
    ProgramFolder::setPath(folder.path());
    QDir(folder.path()).mkpath(QStringLiteral("Log"));

    const Server server = prepareServer();
    QElapsedTimer timer;
    timer.start();
    generateMonth(server, options.receipts);
    std::printf("generated %d receipts in %.1f s\n", options.receipts, timer.nsecsElapsed() / 1e9);

    OrcaSettings settings;
    settings.server = server.address();
    settings.user = QStringLiteral("postgres");
    settings.password = server.password;
    settings.rounding = 1;
    settings.fetchOutcomeDates = true;

    double bestFetch = std::numeric_limits<double>::max();
    double bestExport = std::numeric_limits<double>::max();
    qint64 fetchedRows = 0;
    OrcaRunResult result;
    for (int runNo = 0; runNo < options.runs; ++runNo) {
        timer.restart();
        fetchedRows = bareFetch(server);
        bestFetch = std::min(bestFetch, timer.nsecsElapsed() / 1e9);

        OrcaConnection dataModule;
        OrcaReceiptExport exporter(dataModule, settings,
                                   QDir(folder.path()).filePath(QStringLiteral("Log/ORCA.log")),
                                   folder.path());
        timer.restart();
        result = exporter.exportMonthWithMessages(month, QStringLiteral("1"));
        exporter.closeAccess();
        const double seconds = timer.nsecsElapsed() / 1e9;
        if (!result.fileWritten)
            qFatal("the export wrote no file");
        bestExport = std::min(bestExport, seconds);
        std::printf("  run %d: export %.3f s\n", runNo + 1, seconds);
    }

    const qint64 fileSize = QFile(result.file).size();
    std::printf("ORCA export of %d receipts (%d stored records read), rounding and outcome dates on:\n",
                options.receipts, result.count);
    std::printf("  export: %.3f s, file %lld bytes (best of %d)\n", bestExport,
                static_cast<long long>(fileSize), options.runs);
    std::printf("  bare fetch of the same rows (%lld rows, QPSQL): %.3f s\n",
                static_cast<long long>(fetchedRows), bestFetch);
    const double ratio = bestExport / bestFetch;
    std::printf("  ratio export/fetch: %.2f (target %.1f) %s\n", ratio, ratioTarget,
                ratio <= ratioTarget ? "ok" : "OVER THE TARGET");
    if (!options.keep.isEmpty()) {
        QFile::remove(options.keep);
        if (!QFile::copy(result.file, options.keep))
            qFatal("cannot copy the file to %s", qPrintable(options.keep));
    }
    bench::stopServer(server);
    return 0;
}

} // namespace
} // namespace tesmarin

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return tesmarin::benchMain(app.arguments());
}
