// Feeds arbitrary bytes as a receipt file through the line reader, the
// import's record rules and the reading back of one receipt, and checks
// what must hold for any file: no row without a usable chart number, counts
// that add up, and nothing longer than a column can hold in a key.

#include "core/TextFileReader.h"
#include "receipts/ReceiptKeyCheck.h"
#include "receipts/ReceiptLines.h"
#include "receipts/ReceiptSummaryBuilder.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

using namespace tesmarin;

namespace {

// The folder is static, so it lasts for the whole fuzzing process and every input is written to
// the same file inside it.
QString inputPath() {
    static QTemporaryDir folder;
    return folder.filePath(QStringLiteral("input.UKE"));
}

// Aborting makes the fuzzer keep the input as a crash, and the broken rule is printed first.
void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_receipt_reader";
    static char* argv[] = {name, nullptr};
    // Built once, on the first input, and kept for the rest of the run, because a Qt process holds
    // a single application object.
    static QCoreApplication app(argc, argv);

    const QString path = inputPath();
    {
        QFile file(path);
        // Truncate keeps the bytes of a longer earlier input from trailing after a shorter one.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }

    ReceiptCodeLists codes;
    // One code is in both lists and one is only omitted, so the builder meets both cases.
    codes.omit = {QStringLiteral("113001810"), QStringLiteral("120000710")};
    codes.alreadyBilled = {QStringLiteral("113001810")};
    // The kind comes from the code's last character: for example "…3" is 51, and 51 % 5 gives 1;
    // an empty code gives 0. The results run from 0 to 4, so codes both inside and outside the 1
    // to 3 that the target check accepts are offered.
    ReceiptSummaryBuilder builder(
        [](const QString& code) { return code.isEmpty() ? 0 : int(code.at(code.size() - 1).unicode() % 5); },
        codes);
    int patients = 0;
    int targets = 0;
    QString firstChart;
    QString firstMonth;
    QString firstType;
    // Every patient the builder emits is counted for the check against the number of receipts, and
    // its chart number must pass the key check at a width of 20.
    builder.setPatientSink([&](const TPatient& patient) {
        ++patients;
        check(receiptKeyProblem(patient.PATIENT_NO, 20).isEmpty(), "patient without a usable chart number");
    });
    builder.setTargetSink([&](const TKnjInf& row) {
        ++targets;
        check(receiptKeyProblem(row.PATIENT_NO, 20).isEmpty(), "target without a usable chart number");
        check(row.SRYNGT.size() == 6, "target month not yyyymm");
        check(row.BKBN >= 1 && row.BKBN <= 3, "target without a disease kind");
        // The first target's chart, month and type are kept so that this receipt can be read back
        // from the file after the import.
        if (firstChart.isEmpty()) {
            firstChart = row.PATIENT_NO;
            firstMonth = row.SRYNGT;
            firstType = row.RECESBT;
        }
    });

    // The 512-character cap given here is the same limit that the read-back lines are checked
    // against at the end.
    TextFileReader reader(path, TextFileReader::Encoding::Detect, 512);
    if (!reader.open())
        return 0;
    QStringList fields;
    for (;;) {
        const TextFileReader::Status status = reader.nextFields(fields);
        if (status == TextFileReader::Status::End || status == TextFileReader::Status::Error)
            break;
        // An over-long line is reported to the builder as skipped, with its line number, instead
        // of being parsed; End and Error both end the reading.
        if (status == TextFileReader::Status::TooLong)
            builder.skipLine(reader.lineNumber(), QStringLiteral("too long"));
        else
            builder.record(fields, reader.lineNumber());
    }
    // Finish comes before the header and the counts are read.
    builder.finish();

    const TReceHeader header = builder.header();
    check(patients <= builder.receipts(), "more patients than receipts");
    check(targets == builder.targetsFinished(), "targets miscounted");
    // The three target kind counts must add up to exactly the number of rows that reached the
    // target sink.
    check(header.T1KNS + header.T2KNS + header.T3KNS == targets, "target counts do not add up");
    check(header.S1KNS + header.S2KNS + header.S3KNS <= builder.receipts(), "already-billed counts too high");
    check(builder.skipped().size() <= ReceiptSummaryBuilder::maxSkippedKept, "skipped list unbounded");

    // The read-back runs only when at least one target row was emitted.
    if (!firstChart.isEmpty()) {
        const ReceiptLines lines = GetSyosai(path, firstChart, firstMonth, firstType, builder.payerKind());
        check(lines.opened, "stored file not readable");
        for (const QString& line : lines.lines)
            check(line.size() <= 512, "a line longer than the cap came back");
    }
    return 0;
}
