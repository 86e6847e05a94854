/*
 * Each entry point checks its input, marks descriptors close-on-exec, and only then hands over to
 * Qt's desktop services or detached process start.
 */
#include "platform/ShellOpen.h"

#include "core/ProcessSafety.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace tesmarin {

bool ShellOpen::openUrl(const QString& url) {
    if (url.trimmed().isEmpty())
        return false;
    // StrictMode rejects malformed text, and a scheme is required, so a bare "example" without
    // "http:" is refused.
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme().isEmpty())
        return false;
    markDescriptorsCloseOnExec();
    return QDesktopServices::openUrl(parsed);
}

bool ShellOpen::startProgram(const QString& executable, const QStringList& args,
                             const QString& workingDirectory, qint64* startedProcess) {
    if (executable.isEmpty())
        return false;
    markDescriptorsCloseOnExec();
    return QProcess::startDetached(executable, args, workingDirectory, startedProcess);
}

} // namespace tesmarin
