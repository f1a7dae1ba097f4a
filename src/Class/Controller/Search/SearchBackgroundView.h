#pragma once
// The search overlay a tab page lays over itself when its search button is
// tapped: a dimming layer that fades in, the search input page on it, the
// shared player paused while it is open. It closes on the close notification
// ("kNSNotificationCloseSearchView": the back button, a tab change), or on a
// tap on the dim area below the header zone; closing stores the field's text
// as the current search keyword, releases the input page and resumes the
// player. The view stays with its page and is reused by the next opening.
// Main thread only.
#include "Class/Controller/viewController/PageServices.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/View.h"

#include <QPointer>

class SearchInputViewController;

// The shared player as the overlay drives it; a slot of the services root
// whose default does nothing.
class SearchOverlayPlayer {
public:
    virtual ~SearchOverlayPlayer() = default;
    // The overlay lies over the player, which waits (playerPause), and is
    // gone, which lets it play again (playerPlay).
    virtual void playerPause(platform::ui::View* overlay) { Q_UNUSED(overlay); }
    virtual void playerPlay(platform::ui::View* overlay) { Q_UNUSED(overlay); }
};

class SearchBackgroundView : public platform::ui::View {
    Q_OBJECT
public:
    static constexpr double kFadeDuration = 0.3;
    // Touches that end above this line (the header zone) do not close the overlay.
    static constexpr double kHeaderZoneHeight = 100;

    SearchBackgroundView();
    ~SearchBackgroundView() override;

    platform::ui::View* blackView() const { return m_blackView.data(); }
    SearchInputViewController* searchInputVC() const;
    // From the opening until the close starts (the fade-out is closed already).
    bool isOpen() const { return m_open; }

    // Opens the overlay for the page.
    void myViewWillApear(bool animated, VideoPlayBaseController* page);
    // Closes it, with the fade when animated.
    void myViewWillDisapear(bool animated);
    void loadViewWithDelegate(VideoPlayBaseController* page);
    void addNotifications();
    void clearView();
    void notificationCloseSearchView(const platform::Notification& note);

    void touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;

private:
    QPointer<platform::ui::View> m_blackView;
    // Made for each opening; released after the event that closed it (the
    // close may come from inside one of its own controls).
    QPointer<SearchInputViewController> m_searchInputVC;
    platform::ObserverToken m_closeObserver;
    bool m_open = false;
    platform::Guard m_guard;
};

// The base pages' search opening: lays the page's overlay (made on the first
// tap and kept by the page) over the page and opens it.
class SearchBackgroundOpening : public SearchOverlayOpening {
public:
    void openSearchOverlay(VideoPlayBaseController* page) override;
};
