#include "platform/ui/OnSignal.h"

#include "platform/foundation/WakeSignal.h"
#include "platform/ui/Logging.h"
#include "platform/ui/Screen.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <memory>

namespace platform::ui {

namespace {

// What a signal handler touches: made before the handler is installed and
// never destroyed (a signal may land while statics die).
std::array<WakeSignal*, NSIG> g_raised{};

extern "C" void onSignalHandler(int signo)
{
    const int savedErrno = errno;
    if (signo > 0 && signo < NSIG && g_raised[size_t(signo)])
        g_raised[size_t(signo)]->raise(); // write(2) only
    errno = savedErrno;
}

} // namespace

void runOnSignal(int signo, std::function<void()> work)
{
    auto* app = QCoreApplication::instance();
    if (signo <= 0 || signo >= NSIG || !app)
        return;
    WakeSignal*& raised = g_raised[size_t(signo)];
    if (!raised)
        raised = new WakeSignal;
    // Owned by the application, on the main thread; a later call's notifier replaces it.
    static std::array<QSocketNotifier*, NSIG> notifiers{};
    QSocketNotifier*& notifier = notifiers[size_t(signo)];
    delete notifier;
    notifier = new QSocketNotifier(raised->fd(), QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, app, [raised, work = std::move(work)] {
        raised->clear();
        work();
    });
    struct sigaction action {};
    action.sa_handler = &onSignalHandler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signo, &action, nullptr);
}

void paintWholeOnSignal()
{
    runOnSignal(SIGUSR2, [] {
        static int asks = 0;
        const int ask = ++asks;
        // Without a main screen the other screens are still painted, and
        // nothing is told.
        if (Screen* main = Screen::mainScreen()) {
            auto told = std::make_shared<QMetaObject::Connection>();
            *told = QObject::connect(main, &Screen::painted, main, [told, ask] {
                QObject::disconnect(*told);
                qCDebug(lcUi) << "painted whole" << ask;
            });
        }
        for (Screen* screen : Screen::screens())
            screen->update();
    });
}

} // namespace platform::ui
