#include "platform/foundation/StopSignals.h"

#include "platform/foundation/WakeSignal.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace platform::stopsignals {

namespace {

// What the handler touches: made before the handler is installed and never
// destroyed (a signal may land while statics die).
struct StopSignalsState {
    WakeSignal wake;
    std::atomic<int> received{0};
};
static_assert(std::atomic<int>::is_always_lock_free, "the handler needs a lock-free counter");

StopSignalsState* g_stopSignals = nullptr;

extern "C" void stopSignalsHandler(int signal)
{
    const int savedErrno = errno;
    if (g_stopSignals->received.fetch_add(1) > 0) {
        // Asked again while shutting down: end now, as the signal would.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        errno = savedErrno;
        return;
    }
    g_stopSignals->wake.raise(); // write(2) only
    errno = savedErrno;
}

void catchSignal(int signal, bool unlessIgnored)
{
    struct sigaction action {};
    if (unlessIgnored && ::sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN)
        return;
    action = {};
    action.sa_handler = &stopSignalsHandler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
}

} // namespace

void install()
{
    if (g_stopSignals)
        return;
    g_stopSignals = new StopSignalsState; // lives for the process: the handler may run at any time
    catchSignal(SIGTERM, false);
    catchSignal(SIGINT, true);
}

bool requested()
{
    return g_stopSignals && g_stopSignals->received.load() > 0;
}

void quitApplicationOnStop()
{
    auto* app = QCoreApplication::instance();
    if (!g_stopSignals || !app)
        return;
    // Owned by the application; the descriptor is cleared once and never
    // again, so later signals (which end the process) need no watching.
    auto* notifier = new QSocketNotifier(g_stopSignals->wake.fd(), QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, app, [notifier] {
        g_stopSignals->wake.clear();
        notifier->setEnabled(false);
        QCoreApplication::exit(0); // not quit(): no window may refuse it
    });
}

} // namespace platform::stopsignals
