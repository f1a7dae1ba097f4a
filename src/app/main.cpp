// The client executable: a 1024 x 768 landscape window run by the
// application delegate, which starts the root tab bar with the service's
// channels. What runs between the application object and its event loop is
// ClientStartup (every service installed, the delegate, the launch).
#include "ClientStartup.h"
#include "platform/foundation/Shutdown.h"
#include "platform/foundation/StopSignals.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // SIGTERM and SIGINT end the program through its shutdown order below.
    platform::stopsignals::install();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::stopsignals::quitApplicationOnStop();

    ClientStartup client;
    client.setPreparesWebEngine(true);
    client.start(QCoreApplication::arguments().mid(1));
    const int code = platform::stopsignals::requested() ? 0 : app.exec();
    client.stop();
    // A player still being destroyed by then is not waited for.
    platform::shutdown::endProcessIfWorkLeftBehind(code);
    return code;
}
