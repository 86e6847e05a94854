#include "maintenance/BackupCommand.h"

#include "core/CommandArguments.h"
#include "maintenance/BackUp.h"
#include "maintenance/DatabaseFile.h"

namespace tesmarin {

int backupCommand(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    CommandArguments args(QStringLiteral("backup"), arguments);
    const int kind = args.takeChoice(QStringLiteral("--kind"), {QStringLiteral("1"), QStringLiteral("2")})
                         .value_or(QString::number(kUserBackup))
                         .toInt();
    args.positional({});
    if (!args.ok())
        return args.refuse(err, QStringLiteral("tesmarin-admin backup [--kind 1|2] [--home フォルダ]   "
                                               "(2: ユーザーバックアップ、1: システムバックアップ)"));

    const BackupReport report = runBackup(QStringLiteral("[定期バックアップ]"), kind);
    for (const QString& file : report.written)
        out << "バックアップ: " << file << Qt::endl;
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
    const int deleted = DelBackUp();
    if (deleted > 0)
        out << "古いシステムバックアップを削除: " << deleted << " 件" << Qt::endl;
    out << "バックアップが完了しました" << Qt::endl;
    return 0;
}

} // namespace tesmarin
