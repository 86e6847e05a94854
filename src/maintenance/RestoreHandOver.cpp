#include "maintenance/RestoreHandOver.h"

#include "core/Messenger.h"
#include "core/ProcessSafety.h"
#include "core/ProgramFolder.h"
#include "db/EmbeddedEngine.h"
#include "maintenance/BackUp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

namespace tesmarin {

QString restoreProgramPath() {
    const QDir programs(ProgramFolder::executableFolder());
    const QString beside = programs.filePath(QStringLiteral("tesmarin-restore"));
    if (QFileInfo::exists(beside))
        return beside;
    // A build folder keeps each program in the folder of its sources: the
    // program in src/app, the restore program in tools.
    const QString buildTree =
        QDir::cleanPath(programs.filePath(QStringLiteral("../../tools/tesmarin-restore")));
    if (programs.path().endsWith(QLatin1String("/src/app")) && QFileInfo::exists(buildTree))
        return buildTree;
    return beside;
}

QStringList restoreProgramArguments(const QString& backupFile) {
    return {backupFile, QString()};
}

bool startRestoreProgram(const QString& backupFile) {
    QProcess process;
    process.setProgram(restoreProgramPath());
    process.setArguments(restoreProgramArguments(backupFile));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TESMARIN_HOME"), ProgramFolder::path());
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(ProgramFolder::path());
    // An inherited database descriptor would keep the engine's lock on the
    // file alive in the restore program, which then waits for itself.
    markDescriptorsCloseOnExec();
    return process.startDetached();
}

RestoreHandOverResult runRestoreHandOver(const RestoreHandOverServices& services) {
    QString file;
    const bool chosen = services.chooseBackup && services.chooseBackup(file);
    if (!chosen || file.trimmed().isEmpty()) {
        messenger().show(QStringLiteral("警告"),
                         QStringLiteral("バックアップデータの選択がないのでデータ復元を中止します。"),
                         MessageIcon::Warning);
        return RestoreHandOverResult::NothingChosen;
    }
    if (!messenger().ask(
            QStringLiteral("確認"),
            QStringLiteral(
                "データ復元を行いますがよろしいですか？\nデータ復元を反映させるために終了します。")))
        return RestoreHandOverResult::Declined;

    // The database as it is now is kept as a system back-up whatever happens.
    makeBackup(QStringLiteral("[データ保守]データ復元前"), kSystemBackup);

    // The restore program waits until no process holds the database file.
    if (services.releaseDatabases)
        services.releaseDatabases();
    else
        releaseDatabaseFiles();

    const auto start = services.startRestore ? services.startRestore : startRestoreProgram;
    const bool started = start(file);
    if (!started)
        messenger().show(QStringLiteral("警告"), QStringLiteral("データ復元に失敗しました"),
                         MessageIcon::Warning);
    if (services.quit)
        services.quit();
    else
        QCoreApplication::exit(0);
    return started ? RestoreHandOverResult::Started : RestoreHandOverResult::StartFailed;
}

} // namespace tesmarin
