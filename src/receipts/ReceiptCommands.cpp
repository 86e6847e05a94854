#include "receipts/ReceiptCommands.h"

#include "core/Errors.h"
#include "db/DataModule.h"
#include "db/FBDataAccess.h"
#include "db/SharedAccess.h"
#include "receipts/ReceiptImport.h"
#include "receipts/SimulationList.h"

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
        const bool clean =
            result.complete() && result.headerWritten && result.copyError.isEmpty() && result.refused == 0;
        return clean ? 0 : 1;
    } catch (const TesmarinError& error) {
        err << error.message() << Qt::endl;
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
    err << "usage: tesmarin-admin simulate MONTH [--revision 1|2|3] [--data-add-on] [--filter 0-3] --csv "
           "FILE "
           "[--home DIR]"
        << Qt::endl;
}

} // namespace

int simulateCommand(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    QStringList rest = arguments;
    QString revision = QStringLiteral("1");
    QString filter = QStringLiteral("0");
    QString csv;
    bool hasRevision = false;
    bool hasFilter = false;
    bool hasCsv = false;
    if (!takeValue(rest, QStringLiteral("--revision"), revision, hasRevision) ||
        !takeValue(rest, QStringLiteral("--filter"), filter, hasFilter) ||
        !takeValue(rest, QStringLiteral("--csv"), csv, hasCsv)) {
        simulateUsage(err);
        return 2;
    }
    const bool dataAddOn = rest.removeAll(QStringLiteral("--data-add-on")) > 0;
    const QStringList revisions = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    const QStringList filters = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                                 QStringLiteral("3")};
    if (rest.size() != 1 || rest.first().size() != 6 || !hasCsv || csv.isEmpty() ||
        !revisions.contains(revision) || !filters.contains(filter)) {
        if (rest.size() == 1 && rest.first().size() != 6)
            err << "MONTH は yyyymm の6桁で指定してください: " << rest.first() << Qt::endl;
        simulateUsage(err);
        return 2;
    }
    const QString month = rest.first();
    try {
        TDataModule1 dataModule;
        SharedAccess access(dataModule);
        access.setUp();
        SimulationList list(*access.clinic());
        list.load(month);
        // Every revision computes the same list; the revision only names the
        // screen it stands for.
        list.DataSet(SimulationSort::ChartAscending, filter.toInt(), dataAddOn);
        QString error;
        if (!list.SaveCsv(csv, error)) {
            err << error << Qt::endl;
            return 1;
        }
        out << "置換えシミュレーション " << month << " (改定 " << revision << "): " << list.rows().size()
            << " 件を " << csv << " に書き出しました" << Qt::endl;
        out << "対象件数（患者レセプト数）: " << list.targetCountText() << Qt::endl;
        out << "差額合計（対象レセプト全体）: " << list.differenceText() << Qt::endl;
        out << "差額合計（プラスレセプトのみ）: " << list.positiveDifferenceText() << Qt::endl;
        return 0;
    } catch (const TesmarinError& error) {
        err << error.message() << Qt::endl;
        return 1;
    }
}

} // namespace tesmarin
