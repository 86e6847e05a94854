#pragma once

#include <QStringList>
#include <QTextStream>
#include <functional>

namespace tesmarin {

// One sub-command of tesmarin-admin. arguments are those after the command
// name, with --home already taken out. Returns the exit code.
struct AdminCommand {
    QString name;
    QString usage;
    std::function<int(const QStringList& arguments, QTextStream& out, QTextStream& err)> run;
};

// Every sub-command of the administration tool.
QList<AdminCommand> adminCommands();

// Runs the administration tool on a command line (argv without the program
// name); the program folder is chosen from --home, TESMARIN_HOME or the
// executable's folder.
int runAdmin(const QStringList& arguments, const QString& executableFolder, QTextStream& out,
             QTextStream& err);

} // namespace tesmarin
