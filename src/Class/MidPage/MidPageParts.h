#pragma once
// What the video detail page asks of the rest of the client, as slots of the
// services root (platform/foundation/Services.h):
// - MidPageShell: the application shell (the passport, the login overlay,
//   the top page that action addresses open the page on, the place of the
//   personal-centre icon on the tab bar, the play-history board);
// - MidPageParts: the makers of the page's tool bar, episode list and
//   information panel. Their classes below are the interfaces the page
//   drives, with do-nothing hooks; the page works without an episode list,
//   and with a blank information panel, until their own subsystems install
//   makers. The tool bar is this folder's own (MidPageToolBar).
// Main thread only.
#include "Class/MidPage/MidPageCommonViewController.h"

#include <QString>
#include <QVariantList>

#include <memory>

namespace platform::ui {
class View;
class ViewController;
}

// Posted by the login overlay when it closes.
inline constexpr const char* kLoginViewDissmissedNotification = "kLoginViewDissmissed_notification";

class MidPageShell {
public:
    virtual ~MidPageShell() = default;
    // The passport of the logged-in account; empty when nobody is logged in.
    virtual QString passport() const { return {}; }
    // Opens the login overlay over the tab bar controller's view.
    virtual void showLoginView() {}
    // The page on which an action address opens a detail page: the selected
    // tab's page, or the personal centre open over it.
    virtual platform::ui::ViewController* topBaseViewController() { return nullptr; }
    // The index of the personal centre's icon on the tab bar (the count of
    // visible icons when it has none).
    virtual int personalCenterIconPosition() const { return 0; }
    // Closes the play-history board when it is shown.
    virtual void dismissPlayRecordingBoard() {}
    // The alert that the service cannot be reached.
    virtual void cannotConnectAlert() {}
    // The outside providers the service offers (ProviderItemPtr values),
    // as last fetched; reloadProviderList fetches them again and posts
    // "kNotificationDidUpdateBindList" when they arrive.
    virtual QVariantList providerList() const { return {}; }
    virtual void reloadProviderList() {}
};

// The detail page's tool bar (favourite, subscribe, share, download). It lies
// inside the header bar at its right end and keeps its own size.
class MidPageToolBarViewController : public MidPageCommonViewController {
    Q_OBJECT
public:
    virtual void reloadSubscribeBtState() {}
    virtual void reloadDownloadBtState() {}
    virtual void reloadShareBtState() {}
    virtual void reloadFavouriteBtState() {}
};

// The episode list at the top of the list window.
class MidPageVideoListViewController : public MidPageCommonViewController {
    Q_OBJECT
public:
    // The list window holding it (not owned).
    void setSuperViewCtrl(platform::ui::ViewController* window) { m_superViewCtrl = window; }
    platform::ui::ViewController* superViewCtrl() const { return m_superViewCtrl.data(); }
    virtual void setupViews() {}
    virtual void loadingViewShow(bool show) { Q_UNUSED(show); }
    // The list's network-error view (with its retry) in place of the list.
    virtual void networkErrShow(bool show) { Q_UNUSED(show); }
    // The page's player failed to load its video, which the list waits for
    // to show its page: a list still waiting shows its network error.
    virtual void stopWaitingForThePlayer() {}
    virtual void refreshVideoList() {}
    virtual void judgeToResetVideoListView() {}
    // Loads and scrolls to the page of the album's playing video.
    virtual void locateCurrentPageAndCurrentIndexWithVideoAlbum(const VideoAlbumPtr& album) { Q_UNUSED(album); }

private:
    QPointer<platform::ui::ViewController> m_superViewCtrl;
};

// The information and comments panel at the left of the body. Its view
// keeps its own size (the default is a blank 290 x 625 panel).
class BasicInfoCommentPanelViewController : public MidPageCommonViewController {
    Q_OBJECT
public:
    void loadView() override;
    virtual void reloadBasicInfoData() {}
    // Loads again what failed to load, once the service may be back.
    virtual void reloadFailedData() {}
};

class MidPageParts {
public:
    virtual ~MidPageParts() = default;
    // The favourite, subscribe, share and download bar (MidPageToolBar).
    virtual std::unique_ptr<MidPageToolBarViewController> makeToolBar();
    // None by default: the list window shows the recommendations alone.
    virtual std::unique_ptr<MidPageVideoListViewController> makeVideoList() { return nullptr; }
    // A blank panel by default.
    virtual std::unique_ptr<BasicInfoCommentPanelViewController> makeInfoPanel()
    {
        return std::make_unique<BasicInfoCommentPanelViewController>();
    }
};
