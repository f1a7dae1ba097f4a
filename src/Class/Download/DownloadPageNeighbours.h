#pragma once
// What the download page asks of its neighbours, as slots of the services
// root (platform/foundation/Services.h). Main thread only.
//
// - DownloadPagePlayer: presents the shared player for a downloaded video.
//   The default is the real one (the tablet player's modal entry); tests
//   install a double that writes down what the page hands over.
// - DownloadPageWirelessShare: the wireless share's service and its first
//   screen. The default does nothing and makes no screen; the client
//   installs the share's own (src/app/AppWirelessShare.h).
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoAlbum.h"

#include <QVariantMap>

#include <memory>

namespace platform::ui {
class ViewController;
}

class DownloadPagePlayer {
public:
    virtual ~DownloadPagePlayer() = default;
    virtual void presentVideoPlayerViewControllerWithVideoAlbum(platform::ui::ViewController* page,
                                                                const VideoAlbumPtr& album, int playerType,
                                                                const QVariantMap& userInfo);
};

class DownloadPageWirelessShare {
public:
    virtual ~DownloadPageWirelessShare() = default;
    // Ends the share service and starts it again (the page is shown).
    virtual void startWirelessService() {}
    // Ends the share service (the page leaves).
    virtual void endService() {}
    // The first share screen (type 0 the introduction, 1 the list of nearby
    // devices) in its navigation bar, owned by the caller; none by default.
    virtual platform::ui::ViewController* makeShareNavigator(int type)
    {
        Q_UNUSED(type);
        return nullptr;
    }
    // Tells the navigator's first screen that it appears.
    virtual void shareScreenWillAppear(platform::ui::ViewController* navigator) { Q_UNUSED(navigator); }
};
