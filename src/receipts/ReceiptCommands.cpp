/*
 * Runs three admin commands. import-receipts gets a SharedAccess and a file from
 * receiptFileImportCommand and hands the file to a ReceiptImporter. It then prints the month
 * header counts and builds a stop text and a completion line from the import result. simulate and
 * simulate-year read their shared options and positional months through CommandArguments and
 * refuse with the usage text before any database is opened. They then set up Connections and
 * SharedAccess, load the month or the range, and write CSV and/or PDF. A TesmarinError becomes its
 * message on err and exit code 1.
 */
#include "receipts/ReceiptCommands.h"

#include "core/CommandArguments.h"
#include "core/Errors.h"
#include "core/TextHelpers.h"
#include "db/ClinicStores.h"
#include "db/Connections.h"
#include "db/SharedAccess.h"
#include "receipts/ReceiptImport.h"
#include "receipts/SimulationList.h"
#include "receipts/SimulationListPrint.h"
#include "receipts/SimulationYear.h"
#include "receipts/SimulationYearPrint.h"

#include <optional>

namespace tesmarin {

int importReceiptsCommand(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    return receiptFileImportCommand(
        QStringLiteral("import-receipts"), arguments, err, [&](SharedAccess& access, const QString& file) {
            ReceiptImporter importer(*access.clinic(), *access.master());
            // Progress is printed only at multiples of 1000 (1000, 2000, …), so a file of 999
            // receipts prints no progress line.
            importer.setProgress([&err](int receipts) {
                if (receipts % 1000 == 0)
                    err << "処理中: " << receipts << " 件" << Qt::endl;
            });
            importer.setWaitingForOtherImport(waitingForOtherImportNotice(err));
            const ReceiptImportResult result = importer.importReceiptFile(file);
            // The header and counts are printed only when the file was opened; an empty SRYNGT or
            // SNSKBN prints "-".
            if (result.opened) {
                const ReceiptMonthRecord& h = result.header;
                out << "レセプト取込 " << result.file << Qt::endl;
                out << "診療年月: " << (h.SRYNGT.isEmpty() ? QStringLiteral("-") : h.SRYNGT)
                    << "  保険者区分: " << (h.SNSKBN.isEmpty() ? QStringLiteral("-") : h.SNSKBN) << Qt::endl;
                out << "読込レセプト: " << result.receipts << " 件" << Qt::endl;
                out << "登録した対象レセプト: " << result.targets << " 件" << Qt::endl;
                out << "算定済件数: " << result.alreadyBilled() << " 件 (糖尿病 " << h.S1KNS << ", 高血圧症 "
                    << h.S2KNS << ", 脂質異常症 " << h.S3KNS << ")" << Qt::endl;
                out << "対象件数: " << result.targetCount() << " 件 (糖尿病 " << h.T1KNS << ", 高血圧症 "
                    << h.T2KNS << ", 脂質異常症 " << h.T3KNS << ")" << Qt::endl;
                // The path of the stored copy is shown only when the copy was saved without an
                // error.
                if (!result.storedCopy.isEmpty() && result.copyError.isEmpty())
                    out << "控え: " << result.storedCopy << Qt::endl;
            }
            // This text always gives the skipped line count and adds the refused count only when
            // it is above 0. It ends both the stop text and the completion line.
            const QString skipped =
                QStringLiteral("読み飛ばし %1 行").arg(result.skippedCount) +
                (result.refused > 0 ? QStringLiteral("、登録できず %1 件").arg(result.refused) : QString());
            // The cases are checked in order and the first match wins: not opened; a database or
            // read failure, which reports the last committed receipt and file line; header not
            // written, unless the file had no claim-month receipts; copy failed. When stopped
            // stays empty, endReceiptFileImportCommand gets an empty stop text, and the completion
            // line adds headerProblem only when no header was written.
            QString stopped;
            if (!result.opened)
                stopped = QStringLiteral("何も登録していません");
            else if (result.databaseFailed || result.readFailed)
                stopped = QStringLiteral("%1 件目のレセプト（ファイルの %2 行目）まで登録しました")
                              .arg(result.committedReceipts)
                              .arg(result.committedLine);
            else if (!result.headerWritten && !result.noClaimMonthReceipts)
                stopped = QStringLiteral("対象レセプト %1 件を登録しましたが、集計は登録していません")
                              .arg(result.targets);
            else if (!result.copyError.isEmpty())
                stopped =
                    QStringLiteral("レセプトと集計は登録しましたが、レセ電データの控えを保存できません");
            // A valid file without a receipt of its claim month: stored
            // whole, without a month summary, and said so last.
            return endReceiptFileImportCommand(
                out, err, receiptImportMessage(result),
                stopped.isEmpty() ? QString()
                                  : stopped + QStringLiteral("（") + skipped + QStringLiteral("）"),
                QStringLiteral("取込完了: 読込レセプト %1 件、登録した対象レセプト %2 件、")
                        .arg(result.receipts)
                        .arg(result.targets) +
                    skipped +
                    (result.headerWritten ? QString() : QStringLiteral("。") + result.headerProblem));
        });
}

namespace {

// Printed by args.refuse when any argument check fails.
const QString simulateUsage = QStringLiteral(
    "tesmarin-admin simulate 診療年月(yyyymm) [--revision 1|2|3] [--data-add-on] [--filter 0-3] "
    "[--csv ファイル] [--pdf ファイル] [--home フォルダ]   (--csv と --pdf の一方または両方)");
const QString simulateYearUsage = QStringLiteral(
    "tesmarin-admin simulate-year 開始年月 終了年月 [--revision 1|2|3] [--data-add-on] [--filter 0-3] "
    "[--min-months 月数] [--csv ファイル] [--pdf ファイル] [--home フォルダ]   (年月は yyyymm、--csv と "
    "--pdf の一方または両方)");

// The options both simulate commands take.
struct SimulationOptions {
    // These defaults stay when an option is absent: revision "1", filter 0, no output file, no
    // data add-on.
    QString revision = QStringLiteral("1");
    int filter = 0;
    std::optional<QString> csv;
    std::optional<QString> pdf;
    bool dataAddOn = false;
};

// takeChoice accepts only the listed values, so the filter's toInt is always 0 to 3, and an absent
// --filter gives 0. csv and pdf hold a value only when their option was given.
SimulationOptions takeSimulationOptions(CommandArguments& args) {
    SimulationOptions options;
    options.revision = args.takeChoice(QStringLiteral("--revision"),
                                       {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")})
                           .value_or(options.revision);
    options.filter = args.takeChoice(QStringLiteral("--filter"), {QStringLiteral("0"), QStringLiteral("1"),
                                                                  QStringLiteral("2"), QStringLiteral("3")})
                         .value_or(QStringLiteral("0"))
                         .toInt();
    options.csv = args.take(QStringLiteral("--csv"), QStringLiteral("CSV の出力先ファイル名"));
    options.pdf = args.take(QStringLiteral("--pdf"), QStringLiteral("PDF の出力先ファイル名"));
    options.dataAddOn = args.takeFlag(QStringLiteral("--data-add-on"));
    return options;
}

// An error when the text is not a month that can exist.
void checkMonth(CommandArguments& args, const QString& name, const QString& month) {
    // The month is checked only while no earlier error was recorded, so one call to refuse reports
    // the first problem; e.g. "202413" fails here, but only if the arguments were fine so far.
    if (args.ok() && !SimulationYear::isMonth(month))
        args.fail(
            name +
            QStringLiteral("には年月を yyyymm の6桁で指定してください（1900年01月～2999年12月、指定: ") +
            month + QStringLiteral("）"));
}

} // namespace

int simulateCommand(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    CommandArguments args(QStringLiteral("simulate"), arguments);
    const SimulationOptions options = takeSimulationOptions(args);
    // rest.value(0) is an empty string when the month is absent; checkMonth then rejects it unless
    // an earlier error already stands.
    const QStringList rest = args.positional({QStringLiteral("診療年月（yyyymm）")});
    // Both outputs are optional as flags, but the command needs at least one of them.
    if (args.ok() && !options.csv && !options.pdf)
        args.fail(
            QStringLiteral("--csv ファイル と --pdf ファイル の一方または両方で出力先を指定してください"));
    const QString month = rest.value(0);
    checkMonth(args, QStringLiteral("診療年月"), month);
    // Every argument error is refused here, before any database connection is made.
    if (!args.ok())
        return args.refuse(err, simulateUsage);
    try {
        Connections dataModule;
        SharedAccess access(dataModule);
        // setUp runs before clinic() is used by the list.
        access.setUp();
        SimulationList list(*access.clinic());
        // load only finds out whether the month was imported; the rows come from loadData after
        // the check below.
        list.load(month);
        // A month never imported, or whose import stopped, has no list: no
        // file is written.
        if (const QString problem = list.notImportedText(); !problem.isEmpty()) {
            err << problem << Qt::endl;
            return 1;
        }
        // Every revision computes the same list; the revision only names the
        // screen it stands for.
        const int filter = options.filter;
        // File output always uses chart-number order; filter and data add-on come from the
        // options.
        list.loadData(SimulationSort::ChartAscending, filter, options.dataAddOn);
        QString error;
        if (options.csv) {
            // The CSV is written before the PDF, so a CSV failure stops the command with no PDF. A
            // PDF failure leaves the CSV already written and still returns 1.
            if (!list.saveCsv(*options.csv, error)) {
                err << error << Qt::endl;
                return 1;
            }
            // These warnings come after a successful save and name the characters the CSV had to
            // replace.
            for (const QString& warning : list.csvReplacedCharacters())
                err << "警告: " << warning << Qt::endl;
            out << "置換えシミュレーション " << month << " (改定 " << options.revision
                << "): " << list.rows().size() << " 件を " << *options.csv << " に書き出しました" << Qt::endl;
        }
        if (options.pdf) {
            if (!writeSimulationListPdf(list, filter, options.dataAddOn, *options.pdf, &error)) {
                err << "PDF を書き出せませんでした: " << error << Qt::endl;
                return 1;
            }
            out << "置換えシミュレーション " << month << " (改定 " << options.revision
                << "): " << list.rows().size() << " 件の一覧を " << *options.pdf << " に書き出しました"
                << Qt::endl;
        }
        // The totals are printed only after every requested file was written.
        out << "対象件数（患者レセプト数）: " << list.targetCountText() << Qt::endl;
        out << "差額合計（対象レセプト全体）: " << list.differenceText() << Qt::endl;
        out << "差額合計（プラスレセプトのみ）: " << list.positiveDifferenceText() << Qt::endl;
        return 0;
    } catch (const TesmarinError& error) {
        err << error.message() << Qt::endl;
        return 1;
    }
}

int simulateYearCommand(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    CommandArguments args(QStringLiteral("simulate-year"), arguments);
    const SimulationOptions options = takeSimulationOptions(args);
    // --min-months accepts 1 to 9999 and defaults to 3. It affects only the PDF and patientsText,
    // not loadData.
    const int minimumMonths = args.takeNumber(QStringLiteral("--min-months"), 1, 9999).value_or(3);
    const QStringList rest =
        args.positional({QStringLiteral("開始年月（yyyymm）"), QStringLiteral("終了年月（yyyymm）")});
    if (args.ok() && !options.csv && !options.pdf)
        args.fail(
            QStringLiteral("--csv ファイル と --pdf ファイル の一方または両方で出力先を指定してください"));
    const QString first = rest.value(0);
    const QString last = rest.value(1);
    checkMonth(args, QStringLiteral("開始年月"), first);
    checkMonth(args, QStringLiteral("終了年月"), last);
    // Plain string order works because checkMonth passed both as six-digit yyyymm, e.g. "202403" >
    // "202312"; an equal start and end month is allowed.
    if (args.ok() && first > last)
        args.fail(QStringLiteral("開始年月には終了年月と同じか前の年月を指定してください（指定: %1 > %2）")
                      .arg(first, last));
    if (!args.ok())
        return args.refuse(err, simulateYearUsage);
    try {
        Connections dataModule;
        SharedAccess access(dataModule);
        access.setUp();
        SimulationYear year(*access.clinic());
        year.loadData(first, last, options.filter, options.dataAddOn);
        QString error;
        // Built once and reused by both messages: months().size() is the number of months the year
        // lists, and importedCount() only those with an import.
        const QString written = QStringLiteral("年間集計 %1-%2 (改定 %3): %4 か月 (取込あり %5 か月)")
                                    .arg(first, last, options.revision)
                                    .arg(year.months().size())
                                    .arg(year.importedCount());
        if (options.csv) {
            if (!year.saveCsv(*options.csv, error)) {
                err << error << Qt::endl;
                return 1;
            }
            out << written << " を " << *options.csv << " に書き出しました" << Qt::endl;
        }
        if (options.pdf) {
            // The print as the screen's "印刷" makes it, the bars without their values.
            if (!writeSimulationYearPdf(year, minimumMonths, false, *options.pdf, &error)) {
                err << "PDF を書き出せませんでした: " << error << Qt::endl;
                return 1;
            }
            out << written << " の集計表とグラフを " << *options.pdf << " に書き出しました" << Qt::endl;
        }
        const SimulationMonthSummary& totals = year.totals();
        out << year.conditionsText() << Qt::endl;
        QStringList missing;
        QStringList incomplete;
        // Imported months are skipped; the others are split into incomplete imports and months
        // never imported.
        for (const SimulationMonthSummary& m : year.months()) {
            if (!m.imported)
                (m.incomplete ? incomplete : missing).append(m.month);
        }
        if (!missing.isEmpty())
            out << "取込なし: " << missing.join(QStringLiteral(", ")) << Qt::endl;
        if (!incomplete.isEmpty())
            out << "取込未完了（集計に含めていません。もう一度取り込んでください）: "
                << incomplete.join(QStringLiteral(", ")) << Qt::endl;
        out << "対象件数: " << totals.targetCount << " 件" << Qt::endl;
        out << "差額合計（対象レセプト全体）: " << groupDigits(totals.differenceYen) << "円 ("
            << totals.differencePercent << "％)" << Qt::endl;
        out << "差額合計（プラスレセプトのみ）: " << groupDigits(totals.positiveYen) << "円 ("
            << totals.positivePercent << "％, " << totals.positiveCount << " 件)" << Qt::endl;
        out << year.patientsText(minimumMonths) << Qt::endl;
        // A range with no imported month still writes the files and returns 0, with only this
        // warning.
        if (year.importedCount() == 0)
            err << "警告: 期間内に取り込まれた月がありません" << Qt::endl;
        return 0;
    } catch (const TesmarinError& error) {
        err << error.message() << Qt::endl;
        return 1;
    }
}

} // namespace tesmarin
