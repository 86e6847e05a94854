// Administration command: installation, schema upgrade and maintenance tasks
// that a clinic can run from a terminal or a scheduler.

#include "app/AdminCommands.h"

#include <QCoreApplication>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return tesmarin::runAdmin(arguments, QCoreApplication::applicationDirPath(), out, err);
}
