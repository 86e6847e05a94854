// Stands in for the program in the restore hand-over test: a process of its
// own that takes the single-instance lock, opens the program's databases as
// the main menu does, and then runs "データ復元" through the program's own
// hand-over code (the release of the databases and the start of the restore
// program included), answering "はい". It ends like the program, leaving the
// restore program running.
//
//   restore_handover_program HOME BACKUP EXECUTABLE_FOLDER

#include "core/Messenger.h"
#include "core/ProcessSafety.h"
#include "core/ProgramFolder.h"
#include "db/Connections.h"
#include "db/EmbeddedEngine.h"
#include "db/SharedAccess.h"
#include "maintenance/RestoreHandOver.h"
#include "platform/SingleInstance.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSqlQuery>
#include <cstdio>

using namespace tesmarin;

namespace {

class AnswersYes final : public Messenger {
public:
    void show(const QString& title, const QString& text, MessageIcon) override {
        std::fprintf(stderr, "%s: %s\n", title.toLocal8Bit().constData(), text.toLocal8Bit().constData());
    }
    bool ask(const QString&, const QString&) override { return true; }
};

} // namespace

int main(int argc, char* argv[]) {
    useSharedEmbeddedEngine();
    if (argc != 4) {
        std::fputs("usage: restore_handover_program HOME BACKUP EXECUTABLE_FOLDER\n", stderr);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString home = QString::fromLocal8Bit(argv[1]);
    const QString backup = QString::fromLocal8Bit(argv[2]);
    ProgramFolder::setExecutableFolder(QString::fromLocal8Bit(argv[3]));
    ProgramFolder::setPath(home);

    SingleInstance instance(home);
    if (!instance.tryAcquire())
        return 3;
    AnswersYes messages;
    setMessenger(&messages);

    Connections dataModule;
    SharedAccess access(dataModule);
    access.setUp();
    // Both databases are in use, as on the main menu.
    for (SqlConnection* connection : {&dataModule.clinic(), &dataModule.master()}) {
        QSqlQuery probe = connection->select(QStringLiteral("select count(*) from RDB$RELATIONS"));
        if (!probe.next())
            return 4;
    }
    std::printf("inheritable before the hand-over: %s\n",
                inheritableDescriptors().join(QStringLiteral("; ")).toLocal8Bit().constData());

    RestoreHandOverServices services;
    services.chooseBackup = [&backup](QString& file) {
        file = backup;
        return true;
    };
    services.quit = [] {};
    const RestoreHandOverResult result = runRestoreHandOver(services);
    std::fflush(stdout);
    setMessenger(nullptr);
    return result == RestoreHandOverResult::Started ? 0 : 1;
}
