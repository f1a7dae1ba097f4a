#pragma once
// The base of the pages the root tab bar shows: the channel it shows, its
// header bar, the detail page opened on its own navigation stack, playing a
// video at once, the transient network tip, a hook for the network's return,
// a notification around modal presentation and landscape-only rotation.
// Pages override its hooks. Main thread only.
#include "Class/Controller/viewController/PageServices.h"
#include "Class/Controller/viewController/VideoPlayBasePage.h"
#include "Class/View/OtherViews/_QVHeaderBar.h"
#include "Class/View/VideoViews/PosterHosts.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

class CustomNetWorkErrTipView;

inline constexpr const char* kNetworkReachableNotification = "networkReachable";
inline constexpr const char* kQVModalViewNotification = "__QV_modal_view_notification";

class VideoPlayBaseController : public platform::ui::ViewController,
                                public VideoPlayBasePage,
                                public VideoPosterViewDelegate,
                                public QVHeaderBarDelegate {
    Q_OBJECT
public:
    VideoPlayBaseController();
    ~VideoPlayBaseController() override;

    // --- the tab page role ---
    ChannelItemPtr channelItem() const override { return m_channelItem; }
    void setChannelItem(const ChannelItemPtr& item) override { m_channelItem = item; }
    int videoType() const override { return m_videoType; }
    void setVideoType(int type) override { m_videoType = type; }
    // The channel's id text, or the empty text without a channel.
    QString channelID() const;
    // Takes news about its channel (the item of a topic or filter update)
    // into the item it holds (ChannelDataManager::channelItemAfterNews):
    // false when the news is not for it.
    bool takeChannelNews(const ChannelItem* channel);

    // --- life cycle ---
    void viewDidLoad() override;
    void viewDidUnload() override;
    void didReceiveMemoryWarning() override;
    void viewDidAppear(bool animated) override;
    virtual void registerNotifications();
    virtual void removeNotifications();
    virtual void networkChangedReachable() {}
    bool shouldAutorotateToInterfaceOrientation(platform::ui::InterfaceOrientation orientation) const override;
    bool shouldAutorotate() const { return true; }
    // Landscape left and right.
    int supportedInterfaceOrientations() const { return 24; }

    // --- header bar and search ---
    virtual void addHeaderBar();
    virtual QString getChannelTitle() const;
    virtual QString getCacheDir() const { return {}; }
    _QVHeaderBar* headerBar() const { return m_headerBar.data(); }
    void searchBtnOnClick(QObject* sender) override;
    // The page's search overlay once made (by the search opening); kept
    // between openings, on the page's view only while open.
    platform::ui::View* searchBgView() const { return m_searchBgView.data(); }
    void setSearchBgView(std::unique_ptr<platform::ui::View> overlay);

    // --- detail page and player ---
    void playVideoWithVideoAlbum(const VideoAlbumPtr& album);
    void enterMidPageWithVideoAlbum(const VideoAlbumPtr& album, bool animated);
    void enterMidPageWithVideoAlbum(const VideoAlbumPtr& album, bool animated, const QString& enterSource);
    void midPageClosed(MidPageSkeletonViewController* midPage);
    // The navigation controller will show / did show a controller: the
    // detail page (isMidPage) or this page.
    void navigationControllerWillShowViewController(bool isMidPage);
    void navigationControllerDidShowViewController(bool isMidPage, bool isThisPage);
    bool isOpeningMidPage() const { return m_isOpeningMidPage; }
    VideoAlbumPtr videoAlbumOnShown() const { return m_videoAlbumOnShown; }
    MidPageSkeletonViewController* midPageViewController() const { return m_midPage.get(); }
    bool viewUnloaded() const { return m_viewUnloaded; }

    // --- poster taps ---
    void videoViewTouched(platform::ui::View* tile, const QString& enterSource) override;
    virtual void loggingVideoViewTouch(platform::ui::View* tile) { Q_UNUSED(tile); }
    PosterHostPageKind posterHostPageKind() const override { return PosterHostPageKind::Other; }
    ChannelItemPtr posterHostChannelItem() const override { return m_channelItem; }

    // --- the transient network tip ---
    void createNetworkErrTipView(QObject* unused = nullptr);
    // A tip in its connection-failure form with a text of its own, of that
    // size and centred there; one still shown is replaced. It fades out
    // as the plain tip does.
    void createNetworkErrTipView(const QString& text, platform::ui::Size size, platform::ui::Point center);
    void removeNetworkErrTipView();
    void fadeOutAnimation();
    CustomNetWorkErrTipView* networkErrTipView() const { return m_networkErrTipView.data(); }

    // --- modal presentation ---
    void presentModalViewController(platform::ui::ViewController* controller, bool animated);
    void dismissModalViewControllerAnimated(bool animated) override;

protected:
    // Puts the page's header bar on its view (once), the page as its delegate.
    void installHeaderBar(_QVHeaderBar* bar);

    std::vector<platform::ObserverToken> m_observers;

private:
    ChannelItemPtr m_channelItem;
    int m_videoType = 0;
    QPointer<_QVHeaderBar> m_headerBar;
    bool m_isOpeningMidPage = false;
    bool m_viewUnloaded = false;
    VideoAlbumPtr m_videoAlbumOnShown;
    std::shared_ptr<MidPageSkeletonViewController> m_midPage;
    QPointer<CustomNetWorkErrTipView> m_networkErrTipView;
    // Owned by the page. While open it is a subview of the page's view too,
    // and a container that deletes that view first (a navigation stack
    // taken down with the page still on it) takes the overlay with it: the
    // pointer then clears, and the page deletes nothing twice.
    QPointer<platform::ui::View> m_searchBgView;
};
