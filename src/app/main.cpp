// The client executable: a 1024 x 768 landscape window. Until the
// application shell exists it shows a placeholder root screen that names the
// service it talks to.
#include "modules/VideoPlayer/PlayerEngineAdapters.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Shutdown.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/NetworkMonitor.h"
#include "platform/net/PublicAddress.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <csignal>

namespace {
void onSignal(int)
{
    QCoreApplication::quit();
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    auto& bundle = platform::Bundle::main();
    platform::NetworkMonitor::shared().refreshFromSystem();
    // Where the device's public address is asked: $NIMB_PUBLIC_IP_URL, else the service.
    platform::net::PublicAddress::shared().setLookupURL(
        qEnvironmentVariableIsEmpty("NIMB_PUBLIC_IP_URL")
            ? QUrl(bundle.serviceBase()).resolved(QUrl(QStringLiteral("/ip")))
            : QUrl(qEnvironmentVariable("NIMB_PUBLIC_IP_URL")));
    installPlayerEngineServices();

    QWidget window;
    window.setWindowTitle(bundle.stringForInfoDictionaryKey(QStringLiteral("CFBundleDisplayName")));
    window.setFixedSize(1024, 768);
    auto* layout = new QVBoxLayout(&window);
    auto* label = new QLabel(QStringLiteral("视频 — %1").arg(bundle.serviceBase()), &window);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    window.show();

    const int code = app.exec();
    platform::UserDefaults::standard().synchronize();
    // Loops and worker threads stop in their fixed order while the
    // application and every static object still exist.
    platform::shutdown::runAll(platform::shutdown::Network);
    return code;
}
