// The client executable: a 1024 x 768 landscape window run by the
// application delegate, which starts the root tab bar with the service's
// channels. What runs between the application object and its event loop is
// ClientStartup (every service installed, the delegate, the launch).
#include "ClientStartup.h"
#include "platform/foundation/FreeMemory.h"
#include "platform/foundation/Shutdown.h"
#include "platform/foundation/StopSignals.h"

#include <QApplication>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define NIMB_HAS_SANITIZER 1
#endif
#endif
#ifndef NIMB_HAS_SANITIZER
#define NIMB_HAS_SANITIZER 0
#endif

int main(int argc, char** argv)
{
    // Freed memory goes back to the system.
    platform::memory::useFixedAllocatorThresholds();
    // SIGTERM and SIGINT end the program through its shutdown order below.
    platform::stopsignals::install();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::stopsignals::quitApplicationOnStop();

    ClientStartup client;
    client.setPreparesWebEngine(true);
    client.setRestsWhenQuiet(true);
    client.start(QCoreApplication::arguments().mid(1));
    const int code = platform::stopsignals::requested() ? 0 : app.exec();
    client.stop();
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || NIMB_HAS_SANITIZER
    // Under a sanitizer the whole teardown runs, for its checks at exit.
    // A player still being destroyed by then is not waited for.
    platform::shutdown::endProcessIfWorkLeftBehind(code);
    return code;
#else
    // Every loop and thread of ours has stopped and everything kept has
    // been written. What is left (the application object with its windows
    // and graphics contexts, the web engine, the libraries' and statics'
    // teardown) only gives back what the system takes back, and took about
    // as long as all the rest of the quit; nor does it wait for a player
    // still being destroyed.
    platform::shutdown::endProcess(code);
#endif
}
