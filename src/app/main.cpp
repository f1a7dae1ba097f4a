// The client executable: a 1024 x 768 landscape window run by the
// application delegate, which starts the root tab bar with the service's
// channels. Parts of the client that are not built yet stand in as the
// delegate's do-nothing neighbours.
#include "Class/Controller/viewController/BaseControl.h"
#include "Class/Controller/viewController/PageServices.h"
#include "Class/View/OtherViews/_QVHeaderBar.h"
#include "QViPadAppDelegate.h"
#include "modules/NimbHTTPRequest/NimbAuthenticationDialog.h"
#include "modules/Utility/Classes/M9/ShownInstances.h"
#include "modules/VideoPlayer/PlayerEngineAdapters.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Shutdown.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/NetworkMonitor.h"
#include "platform/net/PublicAddress.h"
#include "platform/foundation/Scheduler.h"
#include "platform/ui/Application.h"
#include "platform/ui/Testing.h"
#include "platform/ui/ViewControllerRegistry.h"

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>

#include <csignal>

namespace {
void onSignal(int)
{
    QCoreApplication::quit();
}

// The shared player screen, once one is installed.
class PlayerScreenNeighbour : public HomeAndPlayerService {
public:
    bool isPlayerShown() const override
    {
        VideoPlayerScreen* screen = VideoPlayerScreen::shared();
        return screen && screen->isBeingShowed();
    }
};

// What the header bar asks of the application. The personal centre and the
// play-history board are not built: their buttons open nothing.
class HeaderBarNeighbour : public HeaderBarServices {
public:
    explicit HeaderBarNeighbour(QViPadAppDelegate& app) : m_app(app) {}
    void pauseSharedPlayer() override {}
    platform::ui::ViewController* makePersonalCenterController() override { return nullptr; }
    platform::ui::View* tabBarView() override
    {
        return m_app.tabBarController() ? m_app.tabBarController()->view() : nullptr;
    }
    platform::ui::View* downloadDragView() override
    {
        return m_app.tabBarController() ? m_app.tabBarController()->getDownloadDragView() : nullptr;
    }
    void closePersonalCenterDetailPage() override {}
    void showPlayRecordingBoard() override {}
    void openURL(const QString& url) override { m_app.openURL(url); }

private:
    QViPadAppDelegate& m_app;
};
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
    ShownInstances::installTracking();
    // Requests that ask for credentials get the authentication dialog.
    NimbAuthenticationDialog::install();

    auto& application = platform::ui::Application::shared();
    // Web addresses and mail open in the desktop's own programs.
    application.setOpenURLHandler([](const QString& url) {
        const QUrl u(url);
        const QString scheme = u.scheme();
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("mailto"))
            return false;
        return QDesktopServices::openUrl(u);
    });

    // Until the home page is built, the first tab lists its channel's
    // posters like every channel page.
    platform::ui::registry::registerClassIfAbsent(QStringLiteral("HomeViewController"),
                                                  [] { return new BaseControl(); });

    PlayerScreenNeighbour player;
    AppNeighbours neighbours;
    neighbours.homeAndPlayer = &player;
    auto delegate = std::make_unique<QViPadAppDelegate>(neighbours);
    HeaderBarNeighbour headerBar(*delegate);
    HeaderBarServices::setShared(&headerBar);

    application.followSystemState();
    application.launch();

    // $NIMB_SCREEN_PNG: the screen is written there once, after
    // $NIMB_SCREEN_PNG_DELAY seconds (8 by default).
    if (const QString png = qEnvironmentVariable("NIMB_SCREEN_PNG"); !png.isEmpty()) {
        bool ok = false;
        double delay = qEnvironmentVariable("NIMB_SCREEN_PNG_DELAY").toDouble(&ok);
        platform::Scheduler::shared().schedule(ok ? delay : 8.0, [png] {
            if (!platform::ui::uitest::renderScreenToPng(png))
                qWarning("could not write %s", qPrintable(png));
        });
    }

    const int code = app.exec();
    HeaderBarServices::setShared(nullptr);
    delegate->joinCacheClearing();
    platform::UserDefaults::standard().synchronize();
    // Loops and worker threads stop in their fixed order while the
    // application and every static object still exist.
    platform::shutdown::runAll(platform::shutdown::Network);
    delegate.reset();
    return code;
}
