/*
 * Runs the admin merge command: it reads a folder and the --all flag, finds the transfer file in
 * that folder and opens it through PlanMerge over the shared clinic access. It prints the copy's
 * plans that this database lacks as tab-separated lines. Only with --all does it take a system
 * back-up and then add the rows. It returns 0 on success and 1 on a bad command line, a missing or
 * unreadable copy, a failed back-up, any failed row or a TesmarinError.
 */
#include "maintenance/MergeCommand.h"

#include "core/CommandArguments.h"
#include "core/Errors.h"
#include "db/Connections.h"
#include "db/SharedAccess.h"
#include "maintenance/BackUp.h"
#include "maintenance/PlanMerge.h"

namespace tesmarin {

int mergeCommand(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    CommandArguments args(QStringLiteral("merge"), arguments);
    const bool all = args.takeFlag(QStringLiteral("--all"));
    const QString folder =
        args.positional({QStringLiteral("他端末の移行データのフォルダ（Sub_TESMARIN.FDB のあるフォルダ）")})
            .value(0);
    if (!args.ok())
        return args.refuse(err, QStringLiteral("tesmarin-admin merge フォルダ [--all] [--home フォルダ]"));
    const QString file = findTransferFile(folder);
    if (file.isEmpty()) {
        err << "他端末(サブ)の療養計画データ(Sub_TESMARIN.FDB)が見つかりません: " << folder << Qt::endl;
        return 1;
    }
    try {
        Connections dataModule;
        SharedAccess access(dataModule);
        access.setUp();
        PlanMerge merge(dataModule, *access.clinic());
        const QString openError = merge.openSource(file);
        // The damaged-copy message is recognised by its text, so it is printed with the file path,
        // while any other open error gets the generic prefix.
        if (openError == damagedTransferFileMessage()) {
            err << openError << ": " << file << Qt::endl;
            return 1;
        }
        if (!openError.isEmpty()) {
            err << "他端末(サブ)の療養計画データを開けません: " << openError << Qt::endl;
            return 1;
        }
        // listSourcePlans marks every row it returns, so --all merges every plan listed here.
        const QList<MergeRow> rows = merge.listSourcePlans();
        for (const MergeRow& row : rows)
            out << row.displayNo << '\t' << row.name << '\t' << row.dateText << '\t' << row.kdate << Qt::endl;
        out << "この端末に無い療養計画: " << rows.size() << " 件" << Qt::endl;
        if (!all)
            return 0;

        // The back-up comes before any row is written; when it fails, nothing is merged.
        const BackupReport backup = runBackup(mergeBackupLabel(), kSystemBackup);
        if (!backup.ok) {
            err << "バックアップに失敗したため統合を中止します";
            if (!backup.databaseError.isEmpty())
                err << ": " << backup.databaseError;
            err << Qt::endl;
            return 1;
        }
        const MergeResult result = merge.mergeMarkedPlans(rows);
        for (const QString& failure : result.failures)
            err << "取り込めませんでした: " << failure << Qt::endl;
        out << "取込患者数：" << result.patientsAdded << Qt::endl;
        out << "取込療養計画数：" << result.plansAdded << Qt::endl;
        // Any failed row makes the exit code 1, even when other rows were added and counted above.
        return result.failures.isEmpty() ? 0 : 1;
    } catch (const TesmarinError& error) {
        err << error.message() << Qt::endl;
        return 1;
    }
}

} // namespace tesmarin
