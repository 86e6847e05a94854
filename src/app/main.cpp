// Program entry of the desktop program.

#include "app/MainForm.h"
#include "core/ProgramFolder.h"
#include "db/DataModule.h"
#include "db/OrcaDataModule.h"
#include "platform/SingleInstance.h"
#include "ui/ErrorReporting.h"
#include "ui/MessageBoxMessenger.h"

#include <QStringList>

using namespace tesmarin;

int main(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    TesmarinApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Tesmarin"));
    ProgramFolder::setExecutableFolder(QCoreApplication::applicationDirPath());
    ProgramFolder::setPath(ProgramFolder::resolve(arguments, QCoreApplication::applicationDirPath()));

    // A second copy ends at once, without a window or a message. The lock
    // goes away with the process, so a crashed copy never blocks a start.
    SingleInstance instance(ProgramFolder::path());
    if (!instance.tryAcquire())
        return 0;

    MessageBoxMessenger messages;
    setMessenger(&messages);

    TDataModule1 dataModule;
    TDMDB orcaDataModule;
    int result = 0;
    {
        TfrmMain mainForm(dataModule);
        mainForm.show();
        result = app.exec();
    }
    setMessenger(nullptr);
    return result;
}
