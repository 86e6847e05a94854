#pragma once

#include <QApplication>
#include <exception>

namespace tesmarin {

// Shows an error that no screen handled as an error box and writes it to
// Log/SYSTEM.log; the program goes on.
void reportUnhandledError(const std::exception& error);

// The application object: an exception that escapes an event handler
// (a button handler whose database is unreachable, say) reaches the user as
// an error box instead of ending the program.
class TesmarinApplication : public QApplication {
    Q_OBJECT
public:
    TesmarinApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace tesmarin
