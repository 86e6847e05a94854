// Administration command: installation, schema upgrade and maintenance tasks
// that a clinic can run from a terminal or a scheduler.

#include "app/AdminCommands.h"
#include "core/ProcessSafety.h"
#include "core/ProgramFolder.h"
#include "db/EmbeddedEngine.h"

#include <QGuiApplication>
#include <cstdio>

int main(int argc, char* argv[]) {
    // The process will hold the database login; no core file may keep it.
    tesmarin::disableCoreDumps();
    // First of all: the embedded engine reads its configuration once.
    if (const QString reason = tesmarin::useSharedEmbeddedEngine(); !reason.isEmpty())
        std::fprintf(stderr, "%s\n",
                     (QStringLiteral("データベースを他のプロセスと共有できません: ") + reason)
                         .toLocal8Bit()
                         .constData());
    // Printing draws text, which needs a GUI application; the command runs
    // without a display unless one is asked for.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Before the application: Qt looks for the runtime folder as it starts.
    tesmarin::ensureRuntimeFolder();
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList arguments = QGuiApplication::arguments();
    arguments.removeFirst();
    // Nothing the command creates (databases, receipt copies, back-ups,
    // printed lists) is readable by other accounts.
    tesmarin::restrictNewFileModes(
        tesmarin::ProgramFolder::resolve(arguments, QGuiApplication::applicationDirPath()));
    return tesmarin::runAdmin(arguments, QGuiApplication::applicationDirPath(), out, err);
}
