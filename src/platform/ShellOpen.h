#pragma once

#include <QString>
#include <QStringList>

namespace tesmarin {

// Hands addresses to the desktop and starts companion programs.
class ShellOpen {
public:
    // Opens an address (a web page) with the user's default handler, which
    // inherits no descriptor of this program. False
    // when the address is empty or not a valid URL, or nothing could open it.
    static bool openUrl(const QString& url);

    // Starts a program detached from this one (it keeps running after this
    // program ends, as the updater must). The program is run directly, never
    // through a shell: every argument reaches it unchanged, so no argument can
    // start other commands. An empty working directory keeps the current one.
    // The program inherits no descriptor of this one (databases, lock files)
    // apart from the standard streams. False when the program cannot be
    // started; startedProcess, when given, receives its process id.
    static bool startProgram(const QString& executable, const QStringList& args,
                             const QString& workingDirectory = QString(), qint64* startedProcess = nullptr);
};

} // namespace tesmarin
