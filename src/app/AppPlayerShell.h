#pragma once
// The player as the application plugs it in: what the player screen asks
// of the application delegate (its window and root tab bar, the selected
// page's stack after a full-screen play, the one popover, the login
// overlay, the cannot-connect alert, the web page of a video that plays
// only on the web), the engine's pause of the shared player before the
// cellular question, and the root tab bar's answer whether a channel code
// has a page of its own (the channel rows' "more" links). Installed by the
// client's start-up. Main thread only.
#include "Class/VideoPlayer/QMPlayerTabletNeighbours.h"
#include "Class/View/VideoViews/PosterHosts.h"
#include "modules/VideoPlayer/QMPlayerServices.h"

class AppPlayerShell : public QMPlayerAppShell {
public:
    platform::ui::Window* window() const override;
    platform::ui::ViewController* tabBarController() const override;
    bool isMoreNavigationController() const override;
    // Puts the selected page back into its stack when it is no longer in
    // one; a page still in place is left as it is.
    void restoreSelectedPageStack() override;
    void dismissCurrentPopover() override;
    // The overlay over the view given, or over the root tab bar controller's
    // view when the player names none.
    void showLoginViewWithController(platform::ui::ViewController* controller, platform::ui::View* view,
                                     const QString& description) override;
    void CannotConnectToQumaVideoAlert() override;
    // The web page container with the address switch, presented over the
    // root tab bar controller, opening the address.
    void presentWebPage(const QString& address) override;
};

class AppPlayerScreen : public QMPlayerScreen {
public:
    void pauseSharedPlayer() override;
};

class AppRelativeChannels : public RelativeChannelLookup {
public:
    bool hasRelativeChannelWithCatecode(int code) const override;
};
