// The client executable: a 1024 x 768 landscape window run by the
// application delegate, which starts the root tab bar with the service's
// channels. Every service one part of the client reaches in another is
// installed in the services root in one block below; parts of the client
// that are not built yet are left to their slots' do-nothing defaults.
#include "Class/Controller/viewController/BaseControl.h"
#include "Class/Controller/viewController/PageServices.h"
#include "Class/View/OtherViews/_QVHeaderBar.h"
#include "QViPadAppDelegate.h"
#include "modules/NimbHTTPRequest/NimbAuthenticationDialog.h"
#include "modules/Utility/Classes/M9/ShownInstances.h"
#include "modules/VideoPlayer/LogCenterTrackerSink.h"
#include "modules/VideoPlayer/PlayerEngineAdapters.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Shutdown.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/NetworkMonitor.h"
#include "platform/net/PublicAddress.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/Services.h"
#include "platform/foundation/StopSignals.h"
#include "platform/ui/Application.h"
#include "platform/ui/Testing.h"
#include "platform/ui/ViewControllerRegistry.h"

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>

namespace {
// The shared player screen, once one is installed.
class PlayerScreenNeighbour : public HomeAndPlayerService {
public:
    bool isPlayerShown() const override { return platform::service<VideoPlayerScreen>()->isBeingShowed(); }
};

// What the header bar asks of the application delegate. The personal centre
// and the play-history board are not built: their buttons open nothing.
class HeaderBarNeighbour : public HeaderBarServices {
public:
    platform::ui::View* tabBarView() override
    {
        STTabBarController* bar = tabBar();
        return bar ? bar->view() : nullptr;
    }
    platform::ui::View* downloadDragView() override
    {
        STTabBarController* bar = tabBar();
        return bar ? bar->getDownloadDragView() : nullptr;
    }
    void openURL(const QString& url) override
    {
        if (QViPadAppDelegate* app = QViPadAppDelegate::getAppDelegate())
            app->openURL(url);
    }

private:
    static STTabBarController* tabBar()
    {
        QViPadAppDelegate* app = QViPadAppDelegate::getAppDelegate();
        return app ? app->tabBarController() : nullptr;
    }
};

// Every service the program installs. What is not listed answers with its
// slot's default (see platform/foundation/Services.h).
void installServices()
{
    auto& root = platform::Services::root();
    // The player engine: the Log center takes the tracker's records, the
    // on-device proxy serves the movie player, the tracker and the stream
    // cache's preload serve the play-request engine.
    root.install<TrackerLogSink>(std::make_shared<LogCenterTrackerSink>());
    root.install<PlayerVideoService>(std::make_shared<QMPlayerLocalVideoService>());
    root.install<QMPlayerTracking>(std::make_shared<QMPlayerTrackerForwarder>());
    root.install<QMPlayerStreamPreloader>(std::make_shared<QMPlayerStreamCachePreloader>());
    // The application delegate's answers to the pages.
    root.install<HomeAndPlayerService>(std::make_shared<PlayerScreenNeighbour>());
    root.install<HeaderBarServices>(std::make_shared<HeaderBarNeighbour>());
    root.install<STTabBarNeighbours>(std::make_shared<AppTabBarNeighbours>());
}
} // namespace

int main(int argc, char** argv)
{
    // SIGTERM and SIGINT end the program through its shutdown order below.
    platform::stopsignals::install();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::stopsignals::quitApplicationOnStop();

    auto& bundle = platform::Bundle::main();
    platform::NetworkMonitor::shared().refreshFromSystem();
    // Where the device's public address is asked: $NIMB_PUBLIC_IP_URL, else the service.
    platform::net::PublicAddress::shared().setLookupURL(
        qEnvironmentVariableIsEmpty("NIMB_PUBLIC_IP_URL")
            ? QUrl(bundle.serviceBase()).resolved(QUrl(QStringLiteral("/ip")))
            : QUrl(qEnvironmentVariable("NIMB_PUBLIC_IP_URL")));
    installServices();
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

    auto delegate = std::make_unique<QViPadAppDelegate>();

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

    const int code = platform::stopsignals::requested() ? 0 : app.exec();
    delegate->joinCacheClearing();
    platform::UserDefaults::standard().synchronize();
    // Loops and worker threads stop in their fixed order while the
    // application and every static object still exist.
    platform::shutdown::runAll(platform::shutdown::Network);
    platform::Services::root().reset();
    delegate.reset();
    return code;
}
