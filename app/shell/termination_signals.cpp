/*
 * Turns SIGTERM, SIGINT and SIGHUP into a callback on the event loop through a pipe. The handler
 * only writes one byte into the pipe, and a socket notifier on the read end runs onRequest from
 * the event loop. g_requested is never cleared, so any signal after the first takes the default
 * action and ends the process. On Windows install does nothing.
 */
#include "shell/termination_signals.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSocketNotifier>

#ifndef _WIN32
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

Q_LOGGING_CATEGORY(lcTermination, "zelvo.signals")

namespace TerminationSignals {

#ifndef _WIN32

namespace {

int g_pipe[2] = {-1, -1};
// Set by the first signal; it marks every later signal for the default action.
volatile std::sig_atomic_t g_requested = 0;

// Only what is safe in a signal handler: a byte into the pipe, or the default end.
void onSignal(int signalNumber)
{
    if (g_requested) {
        std::signal(signalNumber, SIG_DFL);
        // With the default action restored, raising the signal again ends the process.
        std::raise(signalNumber);
        return;
    }
    g_requested = 1;
    // The signal number becomes the byte: SIGTERM, 15, arrives at the reader as 15.
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const auto written = ::write(g_pipe[1], &byte, 1);
}

} // namespace

void install(std::function<void()> onRequest)
{
    // A second install returns here because the pipe already exists; if pipe2 fails, no handler is
    // installed at all.
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    // Parented to the application object, so the notifier lives as long as the application does.
    auto *notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [onRequest = std::move(onRequest)] {
        unsigned char byte = 0;
        // The read end is non-blocking, so this drains every queued byte and stops once the pipe
        // is empty; byte keeps the last one.
        while (::read(g_pipe[0], &byte, 1) == 1) {
        }
        qCInfo(lcTermination) << "asked to end by signal" << int(byte) << "- exiting as the tray's Exit does";
        if (onRequest)
            onRequest();
    });
    struct sigaction action {};
    action.sa_handler = &onSignal;
    sigemptyset(&action.sa_mask);
    // With SA_RESTART, system calls that the signal interrupts resume instead of failing.
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signalNumber, &action, nullptr);
}

#else

void install(std::function<void()>) {}

#endif

} // namespace TerminationSignals
