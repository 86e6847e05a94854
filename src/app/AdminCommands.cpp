#include "app/AdminCommands.h"

#include "core/Errors.h"
#include "core/ProgramFolder.h"
#include "db/DataModule.h"
#include "db/Installation.h"
#include "db/SharedAccess.h"

namespace tesmarin {

namespace {
int initCommand(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    if (!arguments.isEmpty()) {
        err << "init: unexpected argument " << arguments.first() << Qt::endl;
        return 2;
    }
    const InstallationReport report = installProgramFolder();
    for (const QString& item : report.created)
        out << "作成: " << item << Qt::endl;
    for (const QString& item : report.kept)
        out << "既存: " << item << Qt::endl;
    if (!report.ok()) {
        err << report.error << Qt::endl;
        return 1;
    }
    out << "プログラムフォルダの準備ができました: " << ProgramFolder::path() << Qt::endl;
    return 0;
}

int upgradeCommand(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    if (!arguments.isEmpty()) {
        err << "upgrade: unexpected argument " << arguments.first() << Qt::endl;
        return 2;
    }
    try {
        TDataModule1 dataModule;
        SharedAccess access(dataModule);
        const SchemaUpgradeReport report = access.setUp();
        for (const QString& step : report.changed)
            out << "追加: " << step << Qt::endl;
        for (const QString& step : report.failed)
            out << "失敗: " << step << Qt::endl;
        if (report.phrasesCopied > 0 || report.phrasesFailed > 0)
            out << "定型文をマスターから登録: " << report.phrasesCopied << " 件 (失敗 "
                << report.phrasesFailed << " 件)" << Qt::endl;
        if (!report.schemaChanged())
            out << "データベースは最新です" << Qt::endl;
        return report.failed.isEmpty() ? 0 : 1;
    } catch (const TesmarinError& error) {
        err << error.message() << Qt::endl;
        return 1;
    }
}
} // namespace

QList<AdminCommand> adminCommands() {
    return {
        {QStringLiteral("init"),
         QStringLiteral("init [--home DIR]   databases, settings and Log folder of a new program folder"),
         initCommand},
        {QStringLiteral("upgrade"),
         QStringLiteral("upgrade [--home DIR]   brings the clinic database up to date"), upgradeCommand},
    };
}

int runAdmin(const QStringList& arguments, const QString& executableFolder, QTextStream& out,
             QTextStream& err) {
    QStringList rest;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments.at(i) == QLatin1String("--home")) {
            if (i + 1 >= arguments.size()) {
                err << "--home needs a folder" << Qt::endl;
                return 2;
            }
            ++i;
            continue;
        }
        if (arguments.at(i).startsWith(QLatin1String("--home=")))
            continue;
        rest.append(arguments.at(i));
    }
    ProgramFolder::setExecutableFolder(executableFolder);
    ProgramFolder::setPath(ProgramFolder::resolve(arguments, executableFolder));

    const QList<AdminCommand> commands = adminCommands();
    if (rest.isEmpty() || rest.first() == QLatin1String("--help") || rest.first() == QLatin1String("help")) {
        out << "usage: tesmarin-admin COMMAND [options]" << Qt::endl;
        for (const AdminCommand& command : commands)
            out << "  " << command.usage << Qt::endl;
        return rest.isEmpty() ? 2 : 0;
    }
    for (const AdminCommand& command : commands) {
        if (command.name == rest.first())
            return command.run(rest.mid(1), out, err);
    }
    err << "unknown command: " << rest.first() << Qt::endl;
    return 2;
}

} // namespace tesmarin
