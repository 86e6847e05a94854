#include "platform/ShellOpen.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace tesmarin {

bool ShellOpen::openUrl(const QString& url) {
    if (url.trimmed().isEmpty())
        return false;
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme().isEmpty())
        return false;
    return QDesktopServices::openUrl(parsed);
}

bool ShellOpen::startProgram(const QString& executable, const QStringList& args,
                             const QString& workingDirectory) {
    if (executable.isEmpty())
        return false;
    return QProcess::startDetached(executable, args, workingDirectory);
}

} // namespace tesmarin
