/*
 * Keeps an exception that escapes an event handler from ending the program:
 * TesmarinApplication::notify wraps every event delivery in try/catch and passes any
 * std::exception to reportUnhandledError, which appends it to SYSTEM.log when the log folder
 * exists and then shows an error box.
 */
#include "ui/ErrorReporting.h"

#include "core/Errors.h"
#include "core/Messenger.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"

#include <QDir>
#include <QFileInfo>

namespace tesmarin {

void reportUnhandledError(const std::exception& error) {
    const auto* own = dynamic_cast<const TesmarinError*>(&error);
    // The program's own errors give their message(); any other exception's what() is decoded from
    // the local 8-bit encoding.
    const QString text = own ? own->message() : QString::fromLocal8Bit(error.what());
    const QString logFolder = ProgramFolder::logFolder();
    if (QFileInfo(logFolder).isDir()) {
        // A failing log write must not prevent the error box below from being shown.
        try {
            appendLogLine(QDir(logFolder).filePath(QStringLiteral("SYSTEM.log")),
                          QStringLiteral("エラー: ") + text.simplified());
        } catch (const std::exception&) {
            // The box below still tells the user.
        }
    }
    messenger().show(QStringLiteral("エラー"), text, MessageIcon::Error);
}

TesmarinApplication::TesmarinApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TesmarinApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        reportUnhandledError(error);
    }
    // Reached only after a caught exception; the event then counts as unhandled.
    return false;
}

} // namespace tesmarin
