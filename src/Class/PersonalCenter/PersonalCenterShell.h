#pragma once
// What the personal centre's pages ask of the application shell: the
// logged-in passport, the last subscription-update poll, the login overlay,
// the store pages, cache clearing and the application's current popover;
// and the hosting protocol every page shown inside the personal centre
// follows. The shell is a slot of the services root; its default has no
// user, shows nothing and clears nothing (it reports the clearing done at
// once). Main thread only.
// (Qt's header first: the code generator of Qt's classes reads the standard
// library's concepts only once Qt has set its configuration up.)
#include <QString>

#include "platform/foundation/Services.h"
#include "modules/UserCenter/UserCenter/ProviderItem.h"

#include <QList>

namespace platform::ui {
class PopoverController;
class View;
}

inline constexpr const char* kNotificationDidClearCache = "kNotificationDidClearCache";

class PersonalCenterShell {
public:
    virtual ~PersonalCenterShell() = default;
    // The application delegate's passport; empty while nobody is logged in.
    virtual QString passport() const { return {}; }
    // Whether the last subscription-update poll found albums with new videos.
    virtual bool bSubscribeUpdate() const { return false; }
    // The login overlay over the root tab bar controller's view.
    virtual void showLoginView() {}
    // The root tab bar controller's view (the period popover points into it).
    virtual platform::ui::View* rootView() { return nullptr; }
    // The store page of the application (an update).
    virtual void showAppStoreUpdateVC() {}
    // The store page of a store address; false when the shell declines it.
    virtual bool showAppStoreConnectWithiTunesUrl(const QString& url)
    {
        Q_UNUSED(url);
        return false;
    }
    // Clears the caches on a worker thread; "kNotificationDidClearCache" follows on the main thread.
    virtual void clearCache();
    // Holds the popover as the application's current one (not owned; null
    // forgets it); a different visible one held before is dismissed.
    virtual void setCurrentPopover(platform::ui::PopoverController* popover) { Q_UNUSED(popover); }
    // The outside providers with the account's bind flags, as last fetched;
    // reloadProviderList fetches them again and posts
    // "kNotificationDidUpdateBindList" when they arrive.
    virtual QList<ProviderItemPtr> providerList() const { return {}; }
    virtual void reloadProviderList() {}
    // The application's cannot-connect alert.
    virtual void CannotConnectToQumaVideoAlert() {}
    // The provider's bind page over the personal centre (one at a time).
    virtual void showBindViewWithProviderItem(const ProviderItemPtr& provider) { Q_UNUSED(provider); }
    // Removes the bind page and its mask.
    virtual void closeThirdPartBindView() {}
    // The personal centre's main view, which pop-ups of its pages lie over
    // (none while the centre is not made).
    virtual platform::ui::View* personalCenterView() { return nullptr; }
};

// A page shown inside the personal centre. The centre sets its view's
// frame, tells it when it is shown and removed, and hands the web page its
// address; each page answers what it needs.
class PersonalCenterHostedPage {
public:
    virtual ~PersonalCenterHostedPage() = default;
    virtual void myViewWillAppear() {}
    // Whether the page answers myViewWillDisappear.
    virtual bool answersMyViewWillDisappear() const { return true; }
    virtual void myViewWillDisappear() {}
    // The favourites and subscriptions pages.
    virtual void cancelEdit() {}
    virtual void refreshData() {}
    virtual void refreshSubscribedAlbumVideos() {}
    // The web page.
    virtual void loadWebViewWithUrlString(const QString& url) { Q_UNUSED(url); }
};
