#include "receipts/ReceiptCommands.h"

#include "core/Errors.h"
#include "core/TextHelpers.h"
#include "db/DataModule.h"
#include "db/FBDataAccess.h"
#include "db/SharedAccess.h"
#include "receipts/ReceiptImport.h"
#include "receipts/SimulationList.h"
#include "receipts/SimulationListPrint.h"
#include "receipts/SimulationYear.h"

namespace tesmarin {

int importReceiptsCommand(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    if (arguments.size() != 1 || arguments.first().startsWith(QLatin1String("--"))) {
        err << "usage: tesmarin-admin import-receipts FILE [--home DIR]" << Qt::endl;
        return 2;
    }
    try {
        TDataModule1 dataModule;
        SharedAccess access(dataModule);
        access.setUp();
        ReceiptImporter importer(*access.clinic(), *access.master());
        importer.setProgress([&err](int receipts) {
            if (receipts % 1000 == 0)
                err << "処理中: " << receipts << " 件" << Qt::endl;
        });
        importer.setWaitingForOtherImport(waitingForOtherImportNotice(err));
        const ReceiptImportResult result = importer.ReceDataSave(arguments.first());
        if (result.opened) {
            const TReceHeader& h = result.header;
            out << "レセプト取込 " << result.file << Qt::endl;
            out << "診療年月: " << (h.SRYNGT.isEmpty() ? QStringLiteral("-") : h.SRYNGT)
                << "  保険者区分: " << (h.SNSKBN.isEmpty() ? QStringLiteral("-") : h.SNSKBN) << Qt::endl;
            out << "読込レセプト: " << result.receipts << " 件" << Qt::endl;
            out << "登録した対象レセプト: " << result.targets << " 件" << Qt::endl;
            out << "算定済件数: " << result.alreadyBilled() << " 件 (糖尿病 " << h.S1KNS << ", 高血圧症 "
                << h.S2KNS << ", 脂質異常症 " << h.S3KNS << ")" << Qt::endl;
            out << "対象件数: " << result.targetCount() << " 件 (糖尿病 " << h.T1KNS << ", 高血圧症 "
                << h.T2KNS << ", 脂質異常症 " << h.T3KNS << ")" << Qt::endl;
            if (!result.storedCopy.isEmpty() && result.copyError.isEmpty())
                out << "控え: " << result.storedCopy << Qt::endl;
        }
        const QString message = receiptImportMessage(result);
        if (!message.isEmpty())
            err << message << Qt::endl;
        // The last line says whether the import finished, and how far it got
        // when it did not.
        const QString skipped =
            QStringLiteral("読み飛ばし %1 行").arg(result.skippedCount) +
            (result.refused > 0 ? QStringLiteral("、登録できず %1 件").arg(result.refused) : QString());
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
            stopped = QStringLiteral("レセプトと集計は登録しましたが、レセ電データの控えを保存できません");
        if (!stopped.isEmpty()) {
            err << "中断: " << stopped << "（" << skipped << "）" << Qt::endl;
            return 1;
        }
        out << "取込完了: 読込レセプト " << result.receipts << " 件、登録した対象レセプト " << result.targets
            << " 件、" << skipped;
        // A valid file without a receipt of its claim month: stored whole,
        // without a month summary, and said so last.
        if (!result.headerWritten)
            out << "。" << result.headerProblem;
        out << Qt::endl;
        return 0;
    } catch (const FileError& error) {
        // The settings file or another file of the program folder could not
        // be written (a full disk): not the database's fault.
        err << error.message() << Qt::endl;
        err << "中断: ファイルに書き込めないため、取込を途中で中止しました" << Qt::endl;
        return 1;
    } catch (const TesmarinError& error) {
        err << error.message() << Qt::endl;
        err << "中断: データベースのエラーのため、取込を途中で中止しました" << Qt::endl;
        return 1;
    }
}

namespace {

// Takes "--name VALUE" out of the arguments; false when the value is missing.
bool takeValue(QStringList& arguments, const QString& name, QString& value, bool& present) {
    const qsizetype at = arguments.indexOf(name);
    if (at < 0)
        return true;
    present = true;
    if (at + 1 >= arguments.size())
        return false;
    value = arguments.at(at + 1);
    arguments.remove(at, 2);
    return true;
}

void simulateUsage(QTextStream& err) {
    err << "usage: tesmarin-admin simulate MONTH [--revision 1|2|3] [--data-add-on] [--filter 0-3] "
           "[--csv FILE] [--pdf FILE] [--home DIR]   (--csv or --pdf, or both)"
        << Qt::endl;
}

void simulateYearUsage(QTextStream& err) {
    err << "usage: tesmarin-admin simulate-year FROM TO [--revision 1|2|3] [--data-add-on] [--filter 0-3] "
           "[--min-months N] --csv FILE [--home DIR]   (FROM, TO: yyyymm)"
        << Qt::endl;
}

// The options both simulate commands take.
struct SimulationOptions {
    QString revision = QStringLiteral("1");
    QString filter = QStringLiteral("0");
    QString csv;
    QString pdf;
    QString minMonths = QStringLiteral("3");
    bool hasCsv = false;
    bool hasPdf = false;
    bool hasMinMonths = false;
    bool dataAddOn = false;
};

// Takes the options out of the arguments; false when one lacks its value or
// holds a value outside its choices.
bool takeSimulationOptions(QStringList& rest, SimulationOptions& options) {
    bool hasRevision = false;
    bool hasFilter = false;
    if (!takeValue(rest, QStringLiteral("--revision"), options.revision, hasRevision) ||
        !takeValue(rest, QStringLiteral("--filter"), options.filter, hasFilter) ||
        !takeValue(rest, QStringLiteral("--csv"), options.csv, options.hasCsv) ||
        !takeValue(rest, QStringLiteral("--pdf"), options.pdf, options.hasPdf) ||
        !takeValue(rest, QStringLiteral("--min-months"), options.minMonths, options.hasMinMonths))
        return false;
    options.dataAddOn = rest.removeAll(QStringLiteral("--data-add-on")) > 0;
    const QStringList revisions = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    const QStringList filters = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                                 QStringLiteral("3")};
    bool minMonthsNumber = false;
    const int minMonths = options.minMonths.toInt(&minMonthsNumber);
    return revisions.contains(options.revision) && filters.contains(options.filter) &&
           (!options.hasCsv || !options.csv.isEmpty()) && (!options.hasPdf || !options.pdf.isEmpty()) &&
           minMonthsNumber && minMonths >= 1;
}

} // namespace

int simulateCommand(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    QStringList rest = arguments;
    SimulationOptions options;
    if (!takeSimulationOptions(rest, options) || options.hasMinMonths || rest.size() != 1 ||
        (!options.hasCsv && !options.hasPdf)) {
        if (rest.size() == 1 && rest.first().size() != 6)
            err << "MONTH は yyyymm の6桁で指定してください: " << rest.first() << Qt::endl;
        simulateUsage(err);
        return 2;
    }
    const QString month = rest.first();
    if (month.size() != 6) {
        err << "MONTH は yyyymm の6桁で指定してください: " << month << Qt::endl;
        simulateUsage(err);
        return 2;
    }
    try {
        TDataModule1 dataModule;
        SharedAccess access(dataModule);
        access.setUp();
        SimulationList list(*access.clinic());
        list.load(month);
        // Every revision computes the same list; the revision only names the
        // screen it stands for.
        const int filter = options.filter.toInt();
        list.DataSet(SimulationSort::ChartAscending, filter, options.dataAddOn);
        QString error;
        if (options.hasCsv) {
            if (!list.SaveCsv(options.csv, error)) {
                err << error << Qt::endl;
                return 1;
            }
            out << "置換えシミュレーション " << month << " (改定 " << options.revision
                << "): " << list.rows().size() << " 件を " << options.csv << " に書き出しました" << Qt::endl;
        }
        if (options.hasPdf) {
            if (!writeSimulationListPdf(list, filter, options.dataAddOn, options.pdf, &error)) {
                err << "PDF を書き出せませんでした: " << error << Qt::endl;
                return 1;
            }
            out << "置換えシミュレーション " << month << " (改定 " << options.revision
                << "): " << list.rows().size() << " 件の一覧を " << options.pdf << " に書き出しました"
                << Qt::endl;
        }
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
    QStringList rest = arguments;
    SimulationOptions options;
    if (!takeSimulationOptions(rest, options) || options.hasPdf || !options.hasCsv || rest.size() != 2) {
        simulateYearUsage(err);
        return 2;
    }
    const QString first = rest.at(0);
    const QString last = rest.at(1);
    for (const QString& month : {first, last}) {
        if (!SimulationYear::isMonth(month)) {
            err << "FROM と TO は yyyymm の6桁の年月で指定してください: " << month << Qt::endl;
            simulateYearUsage(err);
            return 2;
        }
    }
    if (first > last) {
        err << "FROM には TO より前の年月を指定してください: " << first << " > " << last << Qt::endl;
        return 2;
    }
    try {
        TDataModule1 dataModule;
        SharedAccess access(dataModule);
        access.setUp();
        SimulationYear year(*access.clinic());
        const int minMonths = options.minMonths.toInt();
        year.DataSet(first, last, options.filter.toInt(), options.dataAddOn);
        QString error;
        if (!year.SaveCsv(options.csv, error)) {
            err << error << Qt::endl;
            return 1;
        }
        const SimulationMonthSummary& totals = year.totals();
        out << "年間集計 " << first << "-" << last << " (改定 " << options.revision
            << "): " << year.months().size() << " か月 (取込あり " << year.importedCount() << " か月) を "
            << options.csv << " に書き出しました" << Qt::endl;
        out << year.conditionsText() << Qt::endl;
        QStringList missing;
        for (const SimulationMonthSummary& m : year.months()) {
            if (!m.imported)
                missing.append(m.month);
        }
        if (!missing.isEmpty())
            out << "取込なし: " << missing.join(QStringLiteral(", ")) << Qt::endl;
        out << "対象件数: " << totals.targetCount << " 件" << Qt::endl;
        out << "差額合計（対象レセプト全体）: " << SetComma(totals.differenceYen) << "円 ("
            << totals.differencePercent << "％)" << Qt::endl;
        out << "差額合計（プラスレセプトのみ）: " << SetComma(totals.positiveYen) << "円 ("
            << totals.positivePercent << "％, " << totals.positiveCount << " 件)" << Qt::endl;
        out << year.patientsText(minMonths) << Qt::endl;
        if (year.importedCount() == 0)
            err << "警告: 期間内に取り込まれた月がありません" << Qt::endl;
        return 0;
    } catch (const TesmarinError& error) {
        err << error.message() << Qt::endl;
        return 1;
    }
}

} // namespace tesmarin
