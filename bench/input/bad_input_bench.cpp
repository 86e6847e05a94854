// Peak memory of the readers of outside files on a file without line breaks.
//
// A receipt file of MEGABYTES (200 by default) that starts like a receipt
// record and never ends its line is written to a temporary program folder,
// imported as a receipt file (importPatientFile) and loaded with every master
// loader. The readers hold at most one line of 64 KB, so the peak memory of
// the process (ru_maxrss) must stay under a fixed bound whatever the size of
// the file; the figures are printed after each import. A second receipt
// file of the same size holds records just under the cap, each refused for
// its name, to show that nothing piles up from line to line.

#include "core/ProgramFolder.h"
#include "db/Connections.h"
#include "db/Installation.h"
#include "db/SharedAccess.h"
#include "master/MasterLoader.h"
#include "patients/PatientImport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <functional>
#include <sys/resource.h>

namespace {

using namespace tesmarin;

// The bound on the peak resident memory of the whole process (the embedded
// database engine included), in megabytes.
constexpr long peakBoundMegabytes = 64;

long peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024; // kilobytes on Linux
}

// Writes a file of the size without a line break, in pieces of 1 MB.
void writeEndlessLine(const QString& path, qint64 megabytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write("IR,1,13,1,1,,X,202407,00\r\nRE,1,1112,202406,NAME,1,19500101,,,,,,,1001,");
    QByteArray piece(1024 * 1024, 'A');
    for (int i = 0; i < piece.size(); i += 64)
        piece[i] = ','; // fields, but never a line end
    for (qint64 i = 0; i < megabytes; ++i) {
        if (file.write(piece) != piece.size())
            qFatal("cannot write %s", qPrintable(path));
    }
}

// Writes a receipt file of the size made of receipt records just under the
// reader's cap, each with its own chart number and a name far too long for
// its column.
qint64 writeLongRecords(const QString& path, qint64 megabytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    const QByteArray name(60 * 1024, 'N');
    file.write("IR,1,13,1,1,,X,202407,00\r\n");
    qint64 records = 0;
    for (qint64 written = 0; written < megabytes * 1024 * 1024; ++records) {
        const QByteArray line =
            "RE,1,1112,202406," + name + ",1,19500101,,,,,,," + QByteArray::number(records + 1) + "\r\n";
        if (file.write(line) != line.size())
            qFatal("cannot write %s", qPrintable(path));
        written += line.size();
    }
    return records;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 200;
    if (megabytes <= 0) {
        out << "usage: tesmarin_bench_bad_input [MEGABYTES]" << Qt::endl;
        return 2;
    }

    QTemporaryDir dir;
    if (!dir.isValid())
        qFatal("cannot create a temporary folder");
    ProgramFolder::setPath(dir.path());
    const InstallationReport installed = installProgramFolder();
    if (!installed.ok())
        qFatal("installation failed: %s", qPrintable(installed.error));
    Connections dataModule;
    SharedAccess access(dataModule);
    access.setUp();

    const QString file = dir.filePath(QStringLiteral("endless.UKE"));
    writeEndlessLine(file, megabytes);
    const QString codeList = dir.filePath(QStringLiteral("codes.csv"));
    {
        QFile list(codeList);
        if (!list.open(QIODevice::WriteOnly) || list.write("2500013\r\n") < 0)
            qFatal("cannot write %s", qPrintable(codeList));
    }
    out << "file: " << QFile(file).size() / (1024 * 1024) << " MB without a line break" << Qt::endl;
    out << "peak before the imports: " << peakMegabytes() << " MB" << Qt::endl;

    bool allRead = true;
    const auto measure = [&](const char* what, const std::function<QString()>& run) {
        QElapsedTimer timer;
        timer.start();
        const QString outcome = run();
        out << what << ": " << timer.elapsed() / 1000.0 << " s, peak " << peakMegabytes() << " MB; "
            << outcome << Qt::endl;
    };

    measure("importPatientFile (receipt file)", [&] {
        PatientImporter importer(*access.clinic(), *access.master());
        const PatientImportResult result = importer.importPatientFile(file);
        allRead = allRead && result.complete() && result.longLines == 1 && result.stored == 0;
        return QStringLiteral("lines %1, long lines %2, stored %3: %4")
            .arg(result.lines)
            .arg(result.longLines)
            .arg(result.stored)
            .arg(result.problems.summary());
    });

    const QString longRecords = dir.filePath(QStringLiteral("long-records.UKE"));
    const qint64 records = writeLongRecords(longRecords, megabytes);
    out << "file: " << QFile(longRecords).size() / (1024 * 1024) << " MB of " << records
        << " receipt records of 60 KB" << Qt::endl;
    measure("importPatientFile (long records)", [&] {
        PatientImporter importer(*access.clinic(), *access.master());
        const PatientImportResult result = importer.importPatientFile(longRecords);
        allRead = allRead && result.complete() && result.receipts == records && result.skipped == records;
        return QStringLiteral("receipts %1, skipped %2, stored %3; first: %4")
            .arg(result.receipts)
            .arg(result.skipped)
            .arg(result.stored)
            .arg(result.problems.described().value(0));
    });
    QFile::remove(longRecords);

    MasterLoader loader(*access.master(), access.clinic());
    const std::pair<const char*, std::function<MasterLoadResult()>> loads[] = {
        {"loadDiseases (diseases)", [&] { return loader.loadDiseases(file, codeList, codeList, codeList); }},
        {"loadModifiers (modifiers)", [&] { return loader.loadModifiers(file); }},
        {"loadOrcaProcedures", [&] { return loader.loadOrcaProcedures(file); }},
        {"loadBasicMaster", [&] { return loader.loadBasicMaster(file); }},
        {"loadOmitCodes (excluding codes)", [&] { return loader.loadOmitCodes(file); }},
        {"loadPhrases2022 (2022 phrases)", [&] { return loader.loadPhrases2022(file); }},
        {"loadPhrases2024 (2024 phrases)", [&] { return loader.loadPhrases2024(file); }},
    };
    for (const auto& [what, load] : loads) {
        measure(what, [&] {
            const MasterLoadResult result = load();
            // A loader reports the one long line, or refuses the file as one of
            // another kind from its first bytes; either way it stores nothing.
            allRead =
                allRead && result.written == 0 && (result.ok() ? result.lines == 1 : !result.error.isEmpty());
            return QStringLiteral("lines %1, stored %2: %3")
                .arg(result.lines)
                .arg(result.written)
                .arg(result.ok() ? result.skippedLines.join(QStringLiteral("; ")) : result.error);
        });
    }

    const long peak = peakMegabytes();
    out << "peak of the process: " << peak << " MB (bound " << peakBoundMegabytes << " MB)" << Qt::endl;
    if (!allRead) {
        out << "FAIL: a reader did not report the long line (or refuse the file) as expected" << Qt::endl;
        return 1;
    }
    if (peak > peakBoundMegabytes) {
        out << "FAIL: the peak passes the bound" << Qt::endl;
        return 1;
    }
    out << "OK" << Qt::endl;
    return 0;
}
