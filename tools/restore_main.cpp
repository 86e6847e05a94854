// The restore program: started by "データ復元" with the chosen back-up file
// and an empty second argument, after which the program ends. It waits for
// that, puts the back-up in place of the clinic database and says what it
// did, in a window when a display is available, otherwise on the terminal.
// While it waits it says so at once, with a way to cancel.
//
//   tesmarin-restore BACKUP.FDB "" [--home DIR] [--wait SECONDS] [--terminal]

#include "core/GroupMembership.h"
#include "core/ProcessSafety.h"
#include "core/ProgramFolder.h"
#include "core/WorkControl.h"
#include "db/EmbeddedEngine.h"
#include "maintenance/DatabaseRestore.h"
#include "ui/LongWorkRunner.h"
#include "ui/QtTranslations.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTextStream>
#include <QVBoxLayout>
#include <cstdio>
#include <memory>

using namespace tesmarin;

namespace {

struct Options {
    QString backupFile;
    int waitSeconds = 60;
    bool terminal = false;
    QString error;
};

Options parse(const QStringList& arguments) {
    Options options;
    QStringList positional;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--terminal")) {
            options.terminal = true;
        } else if (argument == QLatin1String("--home")) {
            ++i; // taken by ProgramFolder::resolve
        } else if (argument.startsWith(QLatin1String("--home="))) {
        } else if (argument == QLatin1String("--wait") && i + 1 < arguments.size()) {
            bool ok = false;
            options.waitSeconds = arguments.at(++i).toInt(&ok);
            if (!ok || options.waitSeconds < 0)
                options.error = QStringLiteral("--wait needs a number of seconds");
        } else {
            positional.append(argument);
        }
    }
    if (positional.isEmpty() || positional.first().trimmed().isEmpty())
        options.error =
            QStringLiteral("usage: tesmarin-restore BACKUP.FDB \"\" [--home DIR] [--wait SECONDS] "
                           "[--terminal]");
    else
        options.backupFile = positional.first();
    return options;
}

// A window needs a display; the offscreen and minimal platforms have none
// that a person sees.
bool windowWanted(const Options& options) {
    if (options.terminal)
        return false;
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return false;
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    return !platform.startsWith("offscreen") && !platform.startsWith("minimal");
}

} // namespace

int main(int argc, char* argv[]) {
    // The process will hold the database login; no core file may keep it.
    disableCoreDumps();
    // First of all: the embedded engine reads its configuration once.
    if (const QString reason = useSharedEmbeddedEngine(); !reason.isEmpty())
        std::fprintf(stderr, "%s\n",
                     (QStringLiteral("データベースを他のプロセスと共有できません: ") + reason)
                         .toLocal8Bit()
                         .constData());
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const Options options = parse(arguments);
    const bool window = windowWanted(options);

    // Before the application: Qt looks for the runtime folder as it starts.
    ensureRuntimeFolder();
    std::unique_ptr<QCoreApplication> app;
    if (window)
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    ProgramFolder::setExecutableFolder(QCoreApplication::applicationDirPath());
    ProgramFolder::setPath(ProgramFolder::resolve(arguments, QCoreApplication::applicationDirPath()));
    restrictNewFileModes(ProgramFolder::path());

    QTextStream err(stderr);
    if (!options.error.isEmpty()) {
        err << options.error << Qt::endl;
        return 2;
    }
    if (const QString refusal = folderGroupRefusal(ProgramFolder::path()); !refusal.isEmpty()) {
        err << refusal << Qt::endl;
        if (window)
            QMessageBox::critical(nullptr, QStringLiteral("データ復元"), refusal);
        return 1;
    }

    DatabaseRestoreRequest request{options.backupFile, options.waitSeconds, {}};
    // Whoever started the restore hears at once that it waits, and can stop
    // it: in the window with "キャンセル", on the terminal with Ctrl+C.
    DatabaseRestoreOutcome outcome;
    if (window) {
        installQtJapanese(*app);
        // The restore runs beside its window: the window stays painted and
        // shows what the restore waits for or does, the megabytes copied,
        // and "キャンセル", which stops it while the clinic database is as
        // it was (while it waits or copies).
        QWidget screen;
        screen.setObjectName(QStringLiteral("RestoreWindow"));
        screen.setWindowTitle(QStringLiteral("データ復元"));
        auto* layout = new QVBoxLayout(&screen);
        auto* label = new QLabel(QStringLiteral("バックアップデータを復元します。\n") +
                                     QDir::toNativeSeparators(options.backupFile),
                                 &screen);
        label->setWordWrap(true);
        layout->addWidget(label);
        layout->addStretch();
        screen.resize(520, 260);
        screen.show();
        request.whileWaiting = [](const QString& text) {
            WorkControl* control = WorkControl::ofThisThread();
            if (control == nullptr)
                return true;
            control->setStatus(text);
            return !control->cancelRequested();
        };
        LongWorkRunner runner(&screen, {QStringLiteral("データ復元"), QStringLiteral("MB")});
        outcome = runner.run([&request](WorkControl&) { return restoreDatabase(request); });
        screen.hide();
    } else {
        request.whileWaiting = [&err, told = QString()](const QString& text) mutable {
            if (text != told) {
                told = text;
                err << QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '))
                    << QStringLiteral("（中止は Ctrl+C）") << Qt::endl;
            }
            return true;
        };
        outcome = restoreDatabase(request);
    }
    if (window) {
        QMessageBox box(outcome.ok ? QMessageBox::Information : QMessageBox::Warning,
                        QStringLiteral("データ復元"), outcome.message, QMessageBox::Ok);
        box.exec();
    } else {
        QTextStream out(outcome.ok ? stdout : stderr);
        out << outcome.message << Qt::endl;
    }
    return outcome.ok ? 0 : 1;
}
