/*
 * Connects the delegate and the download page to the one shared WirelessShareController, and puts
 * share panels on the screen. A panel is a navigator whose first page is a
 * WirelessShareViewController. For an incoming peer the panel and its mask are handed to the
 * download page, which is also where closing a panel looks for them. The discovery port is read
 * from the environment when the services are installed.
 */
#include "AppWirelessShare.h"

#include "Logging.h"

#include "Class/Download/DownloadViewController.h"
#include "modules/WirelessShare/WirelessShare/WirelessShareController.h"
#include "platform/net/BroadcastPeerDiscovery.h"
#include "platform/ui/Button.h"

using namespace platform::ui;

namespace {

// Dims the screen below the status bar, as the download page's own mask.
Button* appWirelessShareMask()
{
    // From y 20 down 748 points reaches 768, the bottom of a 1024 x 768 screen; alpha 51 of 255 is
    // one fifth black.
    auto* mask = new Button(Rect(0, 20, 1024, 748));
    mask->setBackgroundColor(QColor(0, 0, 0, 51));
    return mask;
}

WirelessShareViewController* appWirelessShareRoot(ViewController* navigator)
{
    // A null navigator, one of another class or one without pages gives null, and callers then do
    // nothing.
    auto* panel = qobject_cast<NavigationController*>(navigator);
    if (!panel || panel->viewControllers().empty())
        return nullptr;
    return qobject_cast<WirelessShareViewController*>(panel->viewControllers().front());
}

} // namespace

QString AppWirelessShareService::displayNameFromPeerID(const QString& peerID) const
{
    return WirelessShareController::sharedInstance().getDisplayNameFromPeerID(peerID);
}

void AppWirelessShareService::respondToInvitation(const QString& peerID, bool accepts)
{
    WirelessShareController::sharedInstance().respondToInvitationFromPeer(peerID, accepts);
}

void AppWirelessShareService::endService() { WirelessShareController::sharedInstance().endService(); }

void AppWirelessShareService::disconnect() { WirelessShareController::sharedInstance().disconnect(); }

void AppDownloadPageWirelessShare::startWirelessService()
{
    auto& controller = WirelessShareController::sharedInstance();
    // A session still running is ended first, so that each start begins anew.
    controller.endService();
    controller.startService();
}

void AppDownloadPageWirelessShare::endService() { WirelessShareController::sharedInstance().endService(); }

ViewController* AppDownloadPageWirelessShare::makeShareNavigator(int type)
{
    return new WirelessShareNavigationBar(new WirelessShareViewController(type));
}

void AppDownloadPageWirelessShare::shareScreenWillAppear(ViewController* navigator)
{
    if (WirelessShareViewController* root = appWirelessShareRoot(navigator))
        root->myViewWillAppear();
}

void DownloadPageSharePanelHost::closeSharePanel(ViewController* navigator)
{
    DownloadViewController* page = DownloadViewController::sharedInstance();
    // A panel the page holds is released through the page, so that it keeps no pointer to it;
    // another panel closes the base class's way. The mask goes in both cases.
    if (page->wirelessNavigator() == navigator) {
        page->safeReleaseNavigator();
    } else {
        WirelessSharePanelHost::closeSharePanel(navigator);
    }
    page->setMaskView(nullptr);
}

void AppWirelessShare::showReceiver(const QString& peerID, View* host)
{
    if (!host)
        return;
    DownloadViewController* page = DownloadViewController::sharedInstance();
    if (page->isFolderOpened())
        page->closeFolder();
    auto* screen = new WirelessShareViewController(WirelessShareViewController::Waiting);
    screen->setConnectedPeer(peerID);
    auto* navigator = new WirelessShareNavigationBar(screen);
    page->setWirelessNavigator(navigator);
    Button* mask = appWirelessShareMask();
    page->setMaskView(mask);
    // The mask is added before the panel, so it lies beneath it and above what the host already
    // shows.
    host->addSubview(mask);
    host->addSubview(navigator->view());
    screen->myViewWillAppear();
}

quint16 AppWirelessShare::discoveryPort()
{
    const QByteArray setting = qgetenv("NIMB_SHARE_DISCOVERY_PORT");
    // Unset and empty are treated alike, without a warning.
    if (setting.isEmpty())
        return platform::net::BroadcastPeerDiscovery::kDefaultPort;
    bool ok = false;
    const uint port = setting.toUInt(&ok);
    // The range is checked before narrowing to 16 bits, where 65537 would become 1. So 45000 is
    // used, while 0, 70000 and abc fall through to the warning.
    if (ok && port > 0 && port <= 65535)
        return quint16(port);
    qCWarning(lcApp) << "NIMB_SHARE_DISCOVERY_PORT names no port; the share discovers on its default port";
    return platform::net::BroadcastPeerDiscovery::kDefaultPort;
}

void AppWirelessShare::install(platform::Services& root)
{
    root.install<platform::net::PeerDiscovery>(std::make_shared<platform::net::BroadcastPeerDiscovery>(discoveryPort()));
    root.install<WirelessShareService>(std::make_shared<AppWirelessShareService>());
    root.install<DownloadPageWirelessShare>(std::make_shared<AppDownloadPageWirelessShare>());
    root.install<WirelessSharePanelHost>(std::make_shared<DownloadPageSharePanelHost>());
}
