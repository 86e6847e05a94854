#include "maintenance/BackupCommand.h"

#include "maintenance/BackUp.h"
#include "maintenance/DatabaseFile.h"

namespace tesmarin {

namespace {
QString backupLogHint() {
    return QStringLiteral("Log/SYSTEM.log に記録");
}
} // namespace

int backupCommand(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    int kind = kUserBackup;
    BackupOptions options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        QString value;
        if (argument == QLatin1String("--keep-all")) {
            options.keepByHand = true;
            continue;
        }
        if (argument == QLatin1String("--kind")) {
            if (i + 1 >= arguments.size()) {
                err << "backup: --kind needs 1 or 2" << Qt::endl;
                return 2;
            }
            value = arguments.at(++i);
        } else if (argument.startsWith(QLatin1String("--kind="))) {
            value = argument.mid(7);
        } else {
            err << "backup: unexpected argument " << argument << Qt::endl;
            return 2;
        }
        if (value != QLatin1String("1") && value != QLatin1String("2")) {
            err << "backup: --kind needs 1 or 2" << Qt::endl;
            return 2;
        }
        kind = value.toInt();
    }

    const BackupReport report = runBackup(QStringLiteral("[定期バックアップ]"), kind, options);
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
    if (report.secondPlace.configured && !report.secondPlace.copied())
        return backupSecondPlaceFailedExitCode;
    if (!report.notCopied.isEmpty())
        return backupPartsMissingExitCode;
    return 0;
}

} // namespace tesmarin
