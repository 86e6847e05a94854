/*
 * Runs one scheduled back-up through runBackup, prints each file it wrote, and turns the report
 * into an exit code. Outcomes are checked in a fixed order: a database on another computer first,
 * then a failed back-up, and only then pruning and the partial-success cases. Pruning with
 * pruneBackups runs only after a back-up that succeeded, so a failed run never removes older
 * back-ups.
 */
#include "maintenance/BackupCommand.h"

#include "core/CommandArguments.h"
#include "maintenance/BackUp.h"
#include "maintenance/DatabaseFile.h"

namespace tesmarin {

namespace {
QString backupLogHint() {
    return QStringLiteral("Log/SYSTEM.log に記録");
}
} // namespace

int backupCommand(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    CommandArguments args(QStringLiteral("backup"), arguments);
    // Only "1" or "2" is accepted. When --kind is absent, the user kind is used.
    const int kind = args.takeChoice(QStringLiteral("--kind"), {QStringLiteral("1"), QStringLiteral("2")})
                         .value_or(QString::number(kUserBackup))
                         .toInt();
    BackupOptions options;
    options.keepByHand = args.takeFlag(QStringLiteral("--keep-all"));
    args.positional({});
    if (!args.ok())
        return args.refuse(
            err, QStringLiteral("tesmarin-admin backup [--kind 1|2] [--keep-all] [--home フォルダ]   "
                                "(2: ユーザーバックアップ、1: システムバックアップ; "
                                "--keep-all: 整理で削除しないコピー)"));

    const BackupReport report = runBackup(QStringLiteral("[定期バックアップ]"), kind, options);
    for (const QString& file : report.written)
        out << "バックアップ: " << file << Qt::endl;
    // This is checked before report.ok. In this case the command returns without pruning, even
    // though other files may have been written.
    if (report.databaseElsewhere) {
        // A scheduled job on a client workstation must not look like a
        // finished back-up: the patient data were not copied.
        const ClinicDatabaseFile database = clinicDatabaseFile();
        err << "データベースはバックアップしていません。" << Qt::endl
            << "理由: データベース \"" << database.configuredName.trimmed() << "\" は別のコンピューター"
            << (database.server.trimmed().isEmpty()
                    ? QString()
                    : QStringLiteral("（サーバー: ") + database.server.trimmed() + QStringLiteral("）"))
            << "上にあり、このコンピューターからはコピーできません。" << Qt::endl
            << "データベースのバックアップは、データベースのあるコンピューターで実行してください。"
            << Qt::endl;
        if (!report.written.isEmpty())
            err << "データベース以外のファイル（上の一覧）はコピーしました。" << Qt::endl;
        return backupDatabaseElsewhereExitCode;
    }
    if (!report.ok) {
        err << "バックアップに失敗しました";
        if (!report.databaseError.isEmpty())
            err << ": " << report.databaseError;
        err << Qt::endl;
        return 1;
    }
    // This is reached only when report.ok holds, so a failed back-up never leaves the folder with
    // fewer back-ups than before.
    const int deleted = pruneBackups();
    if (deleted > 0)
        out << "保存ルールにより古いバックアップのファイルを削除: " << deleted << " 件（" << backupLogHint()
            << "）" << Qt::endl;
    for (const QString& part : report.notCopied)
        err << "コピーできませんでした: " << part << Qt::endl;
    if (report.secondPlace.configured) {
        if (report.secondPlace.copied())
            out << "2か所目にもコピーしました: " << report.secondPlace.folder << Qt::endl;
        else
            err << "2か所目へのコピーができませんでした: " << report.secondPlace.error << Qt::endl;
    }
    out << "バックアップが完了しました" << Qt::endl;
    // The completion line is printed either way, because the back-up in the back-up folder counts.
    // A second-place failure outranks missing parts: when both happen, the exit code is
    // backupSecondPlaceFailedExitCode.
    if (report.secondPlace.configured && !report.secondPlace.copied())
        return backupSecondPlaceFailedExitCode;
    if (!report.notCopied.isEmpty())
        return backupPartsMissingExitCode;
    return 0;
}

} // namespace tesmarin
