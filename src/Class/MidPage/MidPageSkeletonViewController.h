#pragma once
// The video detail page: the shell pushed on the navigation stack of the page
// that opens it (its base page). It owns the header bar (title, back button,
// the tool bar at its right end), a waiting overlay, and an inner navigation
// stack whose top is the current detail body; choosing a recommended video
// replaces the body inside the same shell.
//
// Base pages reach it through MidPageSkeletonViewController of
// PageServices.h, made by MidPageFactoryImpl; action addresses make it by
// the class name "MidPageSkeletonViewController" (registerActionTargets).
// Main thread only.
#include "Class/Controller/viewController/PageServices.h"
#include "Class/View/OtherViews/_QVHeaderBar.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoAlbum.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

#include <memory>
#include <vector>

class ActionTargets;
class MidPageDetailsViewController;
class MidPageToolBarViewController;

namespace platform::ui {
class ImageView;
}

inline constexpr const char* kMidPageWaitingViewNoti = "kMidPageWaitingViewNoti";
inline constexpr const char* kMidPageWaitingViewNotiKey = "IsToShowMidPageWaitingView";
inline constexpr const char* kMidPageLoginViewNoti = "kMidPageLoginViewNoti";
inline constexpr const char* kMidPageLoginViewNotiKey = "IsToShowMidPageLoginView";
inline constexpr const char* kMidPageRecommendVideoSelectedNoti = "kMidPageRecommendVideoSelectedNoti";
inline constexpr const char* kMidPageRecommendVideoSelectedNotiUsrInfoKeyVideoItem =
    "kMidPageRecommendVideoSelectedNotiUsrInfoKeyVideoItem";

class MidPageSkeletonPage : public platform::ui::ViewController,
                            public QVHeaderBarDelegate,
                            public platform::ui::NavigationControllerDelegate {
    Q_OBJECT
public:
    MidPageSkeletonPage();
    ~MidPageSkeletonPage() override;

    // ------------------------------------------------------------ opening
    platform::ui::ViewController* baseViewContrller() const { return m_baseViewContrller.data(); }
    // Keeps the page (not owned) and becomes its navigation controller's delegate.
    void setBaseViewContrller(platform::ui::ViewController* base);
    // Takes a copy of the album (when its information has a JSON form) and
    // pushes itself on the base page's navigation stack.
    void openWithVideoAlbum(const VideoAlbumPtr& album, bool animated);
    void openWithVideoAlbum(const VideoAlbumPtr& album, bool animated, platform::ui::ViewController* base);
    // A new page on the base page's stack; the navigation stack owns it.
    static MidPageSkeletonPage* openWithVideoAlbumOn(const VideoAlbumPtr& album, bool animated,
                                                     platform::ui::ViewController* base);
    // Action-address entries and reloads; the last argument is URL-encoded
    // JSON source data.
    void initSingleVideoWithAid(const QString& aid, const QString& cid, const QString& cateCode, const QString& vid,
                                const QString& moreArgs);
    void initAlbumVideoWithAid(const QString& aid, const QString& cid, const QString& cateCode,
                               const QString& moreArgs);
    void refreshSingleVideoWithAid(const QString& aid, const QString& cid, const QString& cateCode,
                                   const QString& vid, const QString& moreArgs);
    void refreshAlbumVideoWithAid(const QString& aid, const QString& cid, const QString& cateCode,
                                  const QString& moreArgs);
    // Registers the class and its four entries with the action layer.
    static void registerActionTargets(ActionTargets& targets);

    // ------------------------------------------------------------ running
    // Shows another album in the current body (the player moved on to it).
    void refreshWithVideoAlbum(const VideoAlbumPtr& album);
    // Shows another album in a new body that slides in over the old one.
    void resetVideoAlbum(const VideoAlbumPtr& album);
    void closeWithAnimation(bool animated);
    void backButtonDidClick(QObject* sender) override;
    void searchBtnOnClick(QObject* sender) override;
    void stopLoadingAnimation();
    // The header bar's title.
    void setHeaderTitle(const QString& title);
    // The title of a page of the album: the episode it plays (its current
    // episode's own title), else the album's. Every way into the page, and
    // every change of its episode, titles it with this.
    static QString titleOfAlbum(const VideoAlbum& album);
    // The header shows the album's title (kept while the album has none).
    void showTitleOfAlbum(const VideoAlbum& album);
    QString headerTitle() const { return m_headerTitle; }

    // ------------------------------------------------------------ state
    VideoAlbumPtr videoAlbum() const { return m_videoAlbum; }
    QString enterPlayerSource() const { return m_enterPlayerSource; }
    void setEnterPlayerSource(const QString& source) { m_enterPlayerSource = source; }
    QString preID() const { return m_preID; }
    QString enterID() const { return m_enterID; }
    bool isOnShown() const { return m_isOnShown; }
    bool reseting() const { return m_reseting; }
    _QVHeaderBar* headerBar() const { return m_headerBar.data(); }
    MidPageToolBarViewController* operationBarCtrl() const { return m_operationBarCtrl.get(); }
    platform::ui::NavigationController* pushingViewCtrl() const { return m_pushingViewCtrl.data(); }
    platform::ui::ImageView* detailPageViewBackup() const { return m_detailPageViewBackup.data(); }
    platform::ui::View* waitingView() const { return m_waitingView.data(); }
    // The body on top of the inner stack, or null.
    MidPageDetailsViewController* currentDetailsPage() const;
    // Whether the page is the top controller of its base page's navigation stack.
    bool isTopViewController() const;
    // The base page's handle of this page (set by the factory; null for pages
    // opened by action addresses).
    void setHandle(MidPageSkeletonViewController* handle) { m_handle = handle; }

    void viewDidLoad() override;
    void viewDidUnload() override;
    // Taken off its navigation stack, whatever took it (its back button, a
    // tab's return to its first page, a stack replaced): its player goes.
    void didMoveToParentViewController(platform::ui::ViewController* parent) override;
    void willShowViewController(platform::ui::NavigationController* nav, platform::ui::ViewController* vc,
                                bool animated) override;
    void didShowViewController(platform::ui::NavigationController* nav, platform::ui::ViewController* vc,
                               bool animated) override;

private:
    void openNewVideoDetailsPage(bool reset);
    void loadDetailsPage(MidPageDetailsViewController* body);
    void observeNotifications();
    void handleSourceData(const QString& moreArgs);
    static VideoAlbumPtr actionAlbum(bool single, const QString& aid, const QString& cid, const QString& cateCode,
                                     const QString& vid);
    void takeActionBaseViewController();

    QPointer<platform::ui::ViewController> m_baseViewContrller;
    VideoAlbumPtr m_videoAlbum;
    QString m_enterPlayerSource;
    QString m_preID;
    QString m_enterID;
    QString m_headerTitle;
    bool m_isOnShown = false;
    bool m_reseting = false;
    bool m_isNewPage = false;
    QPointer<_QVHeaderBar> m_headerBar;
    std::unique_ptr<MidPageToolBarViewController> m_operationBarCtrl;
    QPointer<platform::ui::NavigationController> m_pushingViewCtrl;
    QPointer<platform::ui::ImageView> m_detailPageViewBackup;
    QPointer<platform::ui::View> m_waitingView;
    QPointer<platform::ui::ImageView> m_loadingInd;
    QPointer<platform::ui::ImageView> m_bgImageView;
    MidPageSkeletonViewController* m_handle = nullptr;
    std::vector<platform::ObserverToken> m_observers;
};

// Makes the detail pages that base pages open (installed in the services root).
class MidPageFactoryImpl : public MidPageFactory {
public:
    std::shared_ptr<MidPageSkeletonViewController> makeMidPage() override;
};
