#pragma once
// The wireless share as the application reaches it: the session controller
// behind the delegate's WirelessShareService, the download page's share
// service and first screens, the receiver's panel that the delegate opens
// over the download page, and the page as the owner of every share panel
// and its dimming mask. Main thread.
#include "AppNeighbours.h"
#include "Class/Controller/viewController/WirelessShareViewController.h"
#include "Class/Download/DownloadPageNeighbours.h"

class AppWirelessShareService : public WirelessShareService {
public:
    QString displayNameFromPeerID(const QString& peerID) const override;
    void respondToInvitation(const QString& peerID, bool accepts) override;
    void endService() override;
    void disconnect() override;
};

class AppDownloadPageWirelessShare : public DownloadPageWirelessShare {
public:
    void startWirelessService() override;
    void endService() override;
    platform::ui::ViewController* makeShareNavigator(int type) override;
    void shareScreenWillAppear(platform::ui::ViewController* navigator) override;
};

// The download page keeps the panel as its navigator and the mask below it.
class DownloadPageSharePanelHost : public WirelessSharePanelHost {
public:
    void closeSharePanel(platform::ui::ViewController* navigator) override;
};

namespace AppWirelessShare {
// The receiver's waiting screen for the peer, in a new panel over `host`
// (the presented screen, else the tab bar's), above a dimming mask; the
// panel replaces any earlier one and an open download folder closes first.
void showReceiver(const QString& peerID, platform::ui::View* host);
// The UDP port the share discovers nearby devices on:
// $NIMB_SHARE_DISCOVERY_PORT when it names one (tests give each client its
// own, so that clients side by side do not find each other), else the
// discovery's default. A setting that names no port is logged and the
// default used.
quint16 discoveryPort();
// Installs the discovery on the local network, on that port, and the share's services.
void install(platform::Services& root);
}
