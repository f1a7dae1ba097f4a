#pragma once
// What the base pages ask of pages built elsewhere: the video detail page,
// the shared player screen and the search overlay. Each is a slot of the
// services root (platform/foundation/Services.h) that the owning subsystem
// installs; the interface itself is the default, whose calls do nothing.
// Main thread only.
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoAlbum.h"

#include <QString>
#include <QVariantMap>

class VideoPlayBaseController;

// The video detail page shell as the base page drives it.
class MidPageSkeletonViewController {
public:
    virtual ~MidPageSkeletonViewController() = default;
    // The page that opened it and on whose navigation stack it is pushed.
    virtual void setBaseViewContrller(VideoPlayBaseController* page) = 0;
    virtual void setEnterPlayerSource(const QString& source) = 0;
    // Takes the album and pushes itself on the base page's navigation stack.
    virtual void openWithVideoAlbum(const VideoAlbumPtr& album, bool animated) = 0;
    // Closes itself and tells the base page (midPageClosed).
    virtual void closeWithAnimation(bool animated) = 0;
    // Whether it is the top controller of the base page's navigation stack.
    virtual bool isTopViewController() const = 0;
};

// Makes detail pages.
class MidPageFactory {
public:
    virtual ~MidPageFactory() = default;
    // None while no detail page is built.
    virtual std::shared_ptr<MidPageSkeletonViewController> makeMidPage() { return nullptr; }
};

// The shared player screen.
class VideoPlayerScreen {
public:
    virtual ~VideoPlayerScreen() = default;
    // Presents the player over the page's navigation controller.
    virtual void presentVideoPlayerViewControllerWithVideoAlbum(VideoPlayBaseController* page,
                                                                 const VideoAlbumPtr& album, int playerType)
    {
        Q_UNUSED(page); Q_UNUSED(album); Q_UNUSED(playerType);
    }
    // The same with the player's userInfo (the enter source, the second
    // playback starts at); the default drops the userInfo.
    virtual void presentVideoPlayerWithUserInfo(VideoPlayBaseController* page, const VideoAlbumPtr& album,
                                                int playerType, const QVariantMap& userInfo)
    {
        Q_UNUSED(userInfo);
        presentVideoPlayerViewControllerWithVideoAlbum(page, album, playerType);
    }
    // Whether the shared player is on screen.
    virtual bool isBeingShowed() const { return false; }
};

// The search overlay that a page lays over itself when its search button is
// tapped.
class SearchOverlayOpening {
public:
    virtual ~SearchOverlayOpening() = default;
    virtual void openSearchOverlay(VideoPlayBaseController* page) { Q_UNUSED(page); }
};
