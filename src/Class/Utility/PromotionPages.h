#pragma once
// What promotion items and push messages ask of the pages: closing the
// shared player, opening a detail page, the home page's activity web page,
// the personal centre's pages, presenting the player and closing the
// application's pop-up views. A slot of the services root
// (platform/foundation/Services.h); the application installs one over its
// tab bar and the shared player. The default: closing the player calls
// back at once, everything else does nothing.
//
// "The selected page" is the page of the tab bar's selected tab.
// Main thread only.
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoAlbum.h"

#include <QString>
#include <QVariantMap>

#include <functional>

namespace platform::ui {
class ViewController;
}

class PromotionPages {
public:
    virtual ~PromotionPages() = default;

    // Closes the shared player when it is shown, then calls back; at once
    // when none is shown; while a closing is under way, when it has closed.
    virtual void destroyVideoPlayer(std::function<void()> completion)
    {
        if (completion)
            completion();
    }
    // The selected page presents the shared player for the album.
    virtual void presentVideoPlayer(const VideoAlbumPtr& album, int playerType, const QVariantMap& userInfo)
    {
        Q_UNUSED(album); Q_UNUSED(playerType); Q_UNUSED(userInfo);
    }
    // The selected page opens the album's detail page, with animation.
    virtual void enterMidPage(const VideoAlbumPtr& album) { Q_UNUSED(album); }
    // The detail page of a push message: by the personal centre when the
    // selected page's header bar shows it, else by the selected page when
    // it is a tab page; `page` is the selected page taken before the player
    // was closed (see selectedPage).
    virtual void enterMidPageFromPush(platform::ui::ViewController* page, const VideoAlbumPtr& album,
                                      const QString& enterSource)
    {
        Q_UNUSED(page); Q_UNUSED(album); Q_UNUSED(enterSource);
    }
    // The selected page now (null: none).
    virtual platform::ui::ViewController* selectedPage() { return nullptr; }
    // The home page opens its activity web page with the address and title.
    virtual void openActivityWebPage(const QString& url, const QString& title) { Q_UNUSED(url); Q_UNUSED(title); }
    // The personal centre's application page.
    virtual void enterPersonalCenterHotAppPage() {}
    // With true: the personal centre's subscriptions page, refreshed for a
    // push; with true or false the subscriptions' update status is asked again.
    virtual void enterPersonalCenterSubscribePage(bool fromPush) { Q_UNUSED(fromPush); }
    // The personal centre's mark that a channel-update push arrived.
    virtual void setChannelVideosUpdatePushArrive(bool arrived) { Q_UNUSED(arrived); }
    // The application shell closes its pop-up views (the singing-contest
    // page, the login overlay, the bind overlay).
    virtual void closeAllPopUpViews() {}
};
