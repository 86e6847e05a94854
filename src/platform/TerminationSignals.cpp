#include "platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace tesmarin {

namespace {
int signalPipe[2] = {-1, -1};

extern "C" void onTerminationSignal(int signalNumber) {
    // Only async-signal-safe work here: hand the signal to the event loop.
    const char byte = static_cast<char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

void installHandlers() {
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signalNumber, &action, nullptr);
}
} // namespace

void quitOnTerminationSignals(QCoreApplication& application) {
    if (signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &application);
    QObject::connect(notifier, &QSocketNotifier::activated, &application, [] {
        char byte = 0;
        [[maybe_unused]] const ssize_t got = ::read(signalPipe[0], &byte, 1);
        // exit() rather than quit(): quit() does nothing unless the main
        // loop runs (a plan editor opened from the command line runs only
        // its own loop) and lets windows refuse to close. exit() ends every
        // running loop, a modal dialog's included, and a loop started later
        // returns at once, so the code after each exec() unwinds to main.
        QCoreApplication::exit(0);
    });
    installHandlers();
}

void reinstallTerminationHandlers() {
    if (signalPipe[0] >= 0)
        installHandlers();
}

} // namespace tesmarin
