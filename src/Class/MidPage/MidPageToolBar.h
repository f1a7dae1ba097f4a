#pragma once
// The detail page's tool bar: favourite (the current video), subscribe (the
// album), share and download. One state per button; the favourite and
// subscribe managers of the player screen ask the user centre; a tap that
// needs a login asks for one and runs again after it; share opens the share
// panel over the page, download the episode-selection sheet over the tab
// bar. A manager that sends nothing gets the button's state back, a login
// without a waiting tap reloads both marks with their checks, and a logout
// resets them. Main thread only.
#include "Class/MidPage/MidPageParts.h"
#include "Class/VideoPlayer/FavouriteManager.h"
#include "Class/VideoPlayer/QMPlayerTabletNeighbours.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

#include <memory>
#include <vector>

namespace platform::ui {
class Button;
class ImageView;
}

// States of the favourite and subscribe buttons.
enum class ToolBarMark {
    NotOffered = 1, // disabled
    On = 2,         // a favourite / subscribed
    Off = 3,        // not a favourite / not subscribed (also logged out)
    Unknown = 4,    // disabled
    Requesting = 5, // a spinner turns in the button
};

// States of the share button.
enum class ToolBarShare { Unavailable = 1, Available = 2, Unknown = 3 };

// States of the download button.
enum class ToolBarDownload {
    Unavailable = 1,
    Available = 2,
    TaskListed = 3, // the single video already has a download task
    Unknown = 4,
};

class MidPageToolBar : public MidPageToolBarViewController,
                       public FavouriteManagerDelegate,
                       public SubscribeManagerDelegate,
                       public QMPlayerShareBoardDelegate,
                       public QMPlayerDownloadSelectionSheetDelegate {
    Q_OBJECT
public:
    MidPageToolBar();
    ~MidPageToolBar() override;

    void loadView() override;
    void viewDidLoad() override;
    void setVideoAlbum(const VideoAlbumPtr& album) override;
    void reloadData() override;

    void reloadFavouriteBtState() override;
    void reloadSubscribeBtState() override;
    void reloadShareBtState() override;
    void reloadDownloadBtState() override;

    void requestFavouriteState();
    void addFavouriteVideo();
    void disFavouriteVideo();
    void requestSubscribeState();
    void subscribeCategoryVideoAlbum();
    void disSubscribeVideoAlbum();

    void onToolBtnClick(platform::ui::Button* sender);
    void shareVideo();
    void showMidPageDownloadSelectionVC();

    // Places the view's subviews in one row, evenly spread.
    void layoutToolBtns();

    platform::ui::Button* btnFavourite() const { return m_btnFavourite; }
    platform::ui::Button* btnSubscribe() const { return m_btnSubscribe; }
    // Over the subscribe button while the album cannot be subscribed: a tap
    // on the greyed icon says why instead of doing nothing.
    platform::ui::Button* subscribeNotOfferedHint() const { return m_subscribeNotOfferedHint; }
    platform::ui::Button* btnShare() const { return m_btnShare; }
    platform::ui::Button* btnDownload() const { return m_btnDownload; }
    ToolBarMark favouriteState() const { return m_favouriteState; }
    ToolBarMark subscribeState() const { return m_subscribeState; }
    ToolBarShare shareBtnState() const { return m_shareBtnState; }
    ToolBarDownload downloadState() const { return m_downloadState; }
    QString favouriteID() const { return m_favouriteID; }
    bool bFavouriteLogin() const { return m_bFavouriteLogin; }
    bool subscribeLogin() const { return m_subscribeLogin; }
    FavouriteManager* favouriteManager();
    SubscribeManager* subscribeManager();
    QMPlayerShareBoard* shareMgrViewCtrl() const { return m_shareMgrViewCtrl.get(); }
    QMPlayerDownloadSelectionSheet* downloadSelectionViewCtrl() const { return m_downloadSelectionViewCtrl.get(); }

    void setFavouriteState(ToolBarMark state);
    void setSubscribeState(ToolBarMark state);
    void updateSubscribeNotOfferedHint();
    void sayWhySubscribingIsNotOffered();
    void setShareBtnState(ToolBarShare state);
    void setDownloadState(ToolBarDownload state);

    // FavouriteManagerDelegate
    void getFavouriteStatus(int errorCode, bool status, const QString& favouriteID) override;
    void addFavouriteVideoSuccess(const QString& favouriteID) override;
    void addFavouritVideoFailed(FavouriteFailure why) override;
    void disFavouriteVideoSuccess() override;
    void disFavouriteVideoFailed(FavouriteFailure why) override;
    void favouriteRequestNotSent() override;
    // SubscribeManagerDelegate
    void subscribingVideo() override;
    void subscribeVideoSuccess() override;
    void subscribeVideoFailed(FavouriteFailure why) override;
    void dissubscribingVideo() override;
    void dissubscribeVideoSuccess() override;
    void dissubscribeVideoFailed(FavouriteFailure why) override;
    void getVideoSubscribeStatus(bool subscribed, SubscribeStatusResult result) override;
    void subscribeRequestNotSent() override;
    // QMPlayerShareBoardDelegate
    void userNotLogin() override {}
    void shareSuccess() override;
    void shareFailed() override;
    void shareManagerViewClosed() override;
    void sendingPostCommentInfo() override {}
    // QMPlayerDownloadSelectionSheetDelegate
    void closeDownloadSelectionViewController() override;
    void showTipView(const QString& text, bool successed) override;

private:
    void registerNotification();
    void onLoginNotification(const QVariantMap& userInfo);
    void onLogoutNotification();
    void playerVideoStateDidChange(const QVariantMap& userInfo);
    void loginViewShow(bool show);
    void askToDeleteDownloadTask();
    void logClick(void (*logging)(const QString&, const QString&, bool), bool isCancel) const;
    QString aidText() const;
    QString vidText() const;
    // Shows the mark state on a favourite or subscribe button.
    void applyMark(platform::ui::Button* button, ToolBarMark state, const QString& normal, const QString& on,
                   QPointer<platform::ui::ImageView>& spinner);

    QPointer<platform::ui::Button> m_btnFavourite;
    QPointer<platform::ui::Button> m_btnSubscribe;
    QPointer<platform::ui::Button> m_subscribeNotOfferedHint;
    QPointer<platform::ui::Button> m_btnShare;
    QPointer<platform::ui::Button> m_btnDownload;
    QPointer<platform::ui::ImageView> m_toolBarRightBgView;
    QPointer<platform::ui::ImageView> m_favouriteInd;
    QPointer<platform::ui::ImageView> m_subscribeIndicator;

    ToolBarMark m_favouriteState = ToolBarMark::Unknown;
    ToolBarMark m_subscribeState = ToolBarMark::Unknown;
    ToolBarShare m_shareBtnState = ToolBarShare::Unknown;
    ToolBarDownload m_downloadState = ToolBarDownload::Unknown;
    // The state a button had before its spinner, given back when no request went out.
    ToolBarMark m_favouriteBeforeRequest = ToolBarMark::Unknown;
    ToolBarMark m_subscribeBeforeRequest = ToolBarMark::Unknown;
    ToolBarMark m_lastSubscirbeState = ToolBarMark::Off;
    QString m_favouriteID;
    bool m_bFavouriteLogin = false;
    bool m_subscribeLogin = false;

    std::unique_ptr<FavouriteManager> m_favouriteManager;
    std::unique_ptr<SubscribeManager> m_subscribeManager;
    std::unique_ptr<QMPlayerShareBoard> m_shareMgrViewCtrl;
    std::unique_ptr<QMPlayerDownloadSelectionSheet> m_downloadSelectionViewCtrl;
    std::vector<platform::ObserverToken> m_observers;
};
