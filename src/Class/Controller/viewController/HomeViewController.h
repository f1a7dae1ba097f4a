#pragma once
// The home page, the first tab page: under the header bar a table whose
// header holds the focus carousel and (when the server switches allow it)
// the theme strip, one section per topic of the home channel with a row of
// posters, a pull-to-refresh header above the first row, and, after the
// launch, the continue-watching banner near the top right.
//
// Content: the themes are asked for on every appearance; the topic sections
// and the focus list only while they are missing, so the first appearance
// sends themes, sections, focus list in that order. Coming back to the page
// after another tab or the background refreshes it when more than 300 s
// have passed since the last focus answer (after 7200 s the channel's
// columns are fetched again first); pulling the table down always does.
// Each pending request kind keeps its id; answers with another id are
// ignored. Main thread only.
#include "Class/Controller/Manager/ChannelVideoManager.h"
#include "Class/Controller/viewController/HomePageServices.h"
#include "Class/Controller/viewController/VideoPlayBaseController.h"
#include "Class/View/BaseView/ChannelCustomCell.h"
#include "Class/View/CustomNetWorkErrTipView.h"
#include "Class/View/OtherViews/FocusScrollView.h"
#include "Class/View/OtherViews/PlayRemindingView.h"
#include "Class/View/OtherViews/RefreshTableHeaderView.h"
#include "Class/View/OtherViews/ThemeScrollView.h"
#include "Class/UserGuidance/UGOverlayView.h"
#include "modules/DataCenter/DataCenter/SupportModels/ResponseItem.h"
#include "platform/ui/TableView.h"

#include <QDateTime>
#include <QPointer>
#include <QUrl>

#include <memory>
#include <optional>

class STTabBarController;

class HomeViewController : public VideoPlayBaseController,
                           public platform::ui::TableViewDelegate,
                           public ChannelVideoManagerDelegate,
                           public ChannelVideoManagerParent,
                           public ChannelTopicCustomCellDelegate,
                           public FocusScrollViewParent,
                           public ThemeScrollViewDelegate,
                           public ThemeVideoViewDelegate,
                           public PlayRemindingViewDelegate,
                           public RefreshTableHeaderViewDelegate,
                           public UGOverlayViewDelegate {
    Q_OBJECT
public:
    // Geometry (points).
    static constexpr double kTableHeaderHeightWithThemes = 625;
    static constexpr double kTableHeaderHeight = 370;
    static constexpr double kVerticalRowHeight = 525;
    static constexpr double kHorizontalRowHeight = 440;
    // Refresh rule (seconds since the last focus answer).
    static constexpr double kRefreshInterval = 300;
    static constexpr double kColumnsRefreshInterval = 7200;
    static constexpr int kFocusPageSize = 7;
    static constexpr int kThemePageSize = 9;
    static constexpr int kHistoryPageSize = 20;
    static constexpr const char* kThemeTitle = "精彩专题";
    static constexpr const char* kTopicEnterSource = "1000010003";
    static constexpr const char* kReminderEnterSource = "1000010004";
    // The centre of the overlay guidance's picture on the screen.
    static constexpr double kGuidanceOverlayAnchorX = 868;
    static constexpr double kGuidanceOverlayAnchorY = 701;

    HomeViewController();
    ~HomeViewController() override;

    // Registers the page with the tab bar's page registry under "HomeViewController".
    static void registerTabPage();

    // --- life cycle ---
    void viewDidLoad() override;
    void viewDidUnload() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void registerNotifications() override;
    void removeNotifications() override;
    void networkChangedReachable() override;
    void addHeaderBar() override;
    QString getCacheDir() const override { return QStringLiteral("suggestionVideos"); }
    void loggingVideoViewTouch(platform::ui::View* tile) override;
    PosterHostPageKind posterHostPageKind() const override { return PosterHostPageKind::HomePage; }

    // --- content ---
    void requestVideoData();
    void requestHomePageFocusVideos();
    void requestHomePageThemeVideos();
    void requestHomePageTopics();
    // A request of the page that got no answer is asked again once the
    // service answers, while the page shows; any other end, or the page
    // going, lets it go.
    void askAgainWhenUnanswered(const QString& name, const ResponseItemPtr& response, void (HomeViewController::*ask)());
    bool updateVideoChannelInfo();
    void requestSuggestionVideoChanelInfoDone();
    void requestFocusVideoBasicInfoDone();
    void refreshVideoView(bool force);
    void reConstructHomePage();
    void initializeRequestID();
    void clearCachedData();
    void clearAllVisibleTableViewCell();
    void loadFocusVideoSmallImgs();
    void clearInvalidCachedFocusImages();
    void focusVideoScrollToSpecifiedPosition();
    void showNetworkErrTipView();
    bool isInHomePageController() const;
    bool isChannelChanged() const;
    void setupUIFrame();
    void hideTabBarAndNavBar(bool hide);

    // --- answers and notifications ---
    void onRequestingChanelDataFinish(const ResponseItemPtr& response);
    void onRequestingFocusVideosFinish(const ResponseItemPtr& response);
    void onRequestingThemeVideosFinish(const ResponseItemPtr& response);
    void onRequestingChanelsInfoFinish(const ChannelItem* channel);
    void gotRootControlData(const QVariantMap& userInfo);
    void homePageTabSelect();
    void didShowPlayRecord();
    void appWillEnterForeGround();
    void appDidEnterBackground();
    void historyUploadFinish();
    void recoverHomePageAfterLoading();
    void userGuidanceDidFinished();

    // --- delegates ---
    void updateTopicVideos() override;
    void onLoadingTopicVideosFailed() override;
    VideoPosterViewDelegate* posterOwner() override { return this; }
    ChannelTopicCustomCellDelegate* rowDelegate() override { return this; }
    void titleButtonDidClick(const ChannelTopicItemPtr& topic) override;
    void themeVideoViewTouched(ThemeVideoView* view) override;
    void themeListBtnClicked() override;
    void playRemindingViewTouched(PlayRemindingView* view, const PRPlayRecordingItemPtr& item) override;
    void focusScrollViewOpenDetailPage(const VideoAlbumPtr& album, const QString& enterSource) override;
    void focusScrollViewPresentPlayer(const VideoAlbumPtr& album, const QVariantMap& userInfo) override;
    void focusScrollViewPerformAction(const QString& actionUrl, const QString& title) override;
    void focusScrollViewSelectedIndexChanged(int index) override;
    void refreshTableHeaderDidTriggerRefresh() override { refreshVideoView(true); }
    bool refreshTableHeaderDataSourceIsLoading() const override { return false; }
    QDateTime refreshTableHeaderDataSourceLastUpdated() const override;
    double heightForRowAtIndexPath(platform::ui::TableView* table, const platform::ui::IndexPath& path) override;
    void willDisplayCell(platform::ui::TableView* table, platform::ui::TableViewCell* cell,
                         const platform::ui::IndexPath& path) override;
    void scrollViewDidScroll(platform::ui::ScrollView* scrollView) override;
    void scrollViewDidEndDragging(platform::ui::ScrollView* scrollView, bool willDecelerate) override;

    // --- the continue-watching reminder ---
    void loadPlayRemindingData();
    void onLoadPlayRemindingDataSucceed(const QList<HistoryItemPtr>& records);
    void onLoadPlayRemindingDataFailed() {}
    void showPlayRemindingView();
    PlayRemindingView* playRemindingView();

    // --- account, promotion page, service check, overlay guidance ---
    // The current account's passport; none without an account or passport.
    static QString getLastTimeLoginUser();
    // Logs the stored account in at launch, or, offline, once the network
    // is back; an account of an outside provider only gives its passport to
    // the application.
    void autoLogin();
    // The launch entry's own steps once the loading page has started (online)
    // or was skipped (offline): the init data, the content and the login.
    void launchDidShowLoadingView(bool online);
    // A promotion's page: a web page, or, for an action address, the action.
    void pushNotifiyActivityZoneUpdate(const QUrl& url, const QString& title);
    // The same with the address as text, kept exactly as given.
    void pushNotifiyActivityZoneUpdate(const QString& url, const QString& title);
    void goToActivityZone();
    void enterActivityZoneViewController();
    // The version-check answer ("kNotificationGotUpdateResult").
    void didGetUpdateState(const ResponseItemPtr& response);
    void showNetworkNotReachable(bool show);
    void initServiceSuccess() { m_bInitSuccess = true; }
    void initServiceFailed() { m_bInitSuccess = false; }
    void reinitService() { requestInitData(false); }
    // Sends no request: the init data has no request of its own.
    void requestInitData(bool show) { Q_UNUSED(show); }
    void onRequestingInitDataFinish(const ResponseItemPtr& response);
    void onRequestingInitDataFail(const ResponseItemPtr& response);
    void initServiceSucceed(bool succeeded);
    void showUserGuidanceOverlay();
    void removeUserGuidanceOverlay();
    void userGuidanceOverlayViewDelegateOverlayDidDisappear(UGOverlayView* overlay) override;
    QString activityURL() const { return m_activityURL; }
    QString activityWebTitle() const { return m_activityWebTitle; }
    bool bInitSuccess() const { return m_bInitSuccess; }
    UGOverlayView* userGuidanceOverlay() const { return m_userGuidanceOverlay.data(); }

    // --- state ---
    platform::ui::TableView* homeTableView() const { return m_homeTableView.data(); }
    platform::ui::View* tableHeaderView() const { return m_tableHeaderView.data(); }
    FocusScrollView* focusScrollView() const { return m_focusScrollView.data(); }
    ThemeScrollView* themeScrollView() const { return m_themeScrollView.data(); }
    RefreshTableHeaderView* refreshHeaderView() const { return m_refreshHeaderView.data(); }
    ChannelVideoManager* channelVideoManager() const { return m_channelVideoManager.get(); }
    const VideoAlbumList& focusVideos() const { return m_focusVideos; }
    const ChannelTopicList& chanelInfoArray() const { return m_chanelInfoArray; }
    ChannelTopicItemPtr focusTopicsItem() const { return m_focusTopicsItem; }
    int focusVideoRequestId() const { return m_focusVideoRequestId; }
    int chanelsInfoRequestId() const { return m_chanelsInfoRequestId; }
    int themeVideoRequestId() const { return m_themeVideoRequestId; }
    std::optional<double> lastRefreshFocusDate() const { return m_lastRefreshFocusDate; }
    void setLastRefreshFocusDate(std::optional<double> seconds) { m_lastRefreshFocusDate = seconds; }
    bool bChannelChanged() const { return m_bChannelChanged; }
    bool bEnterBackGroud() const { return m_bEnterBackGroud; }
    bool bLoadDataSuccess() const { return m_bLoadDataSuccess; }
    bool bHaveEnterHomePage() const { return m_bHaveEnterHomePage; }
    void setBHaveEnterHomePage(bool on) { m_bHaveEnterHomePage = on; }
    bool bLoadingViewFinished() const { return m_bLoadingViewFinished; }
    bool bUserGuidanceFinished() const { return m_bUserGuidanceFinished; }
    PRPlayRecordingItemPtr playRecordingItem() const { return m_playRecordingItem; }

private:
    class SmallPictureSink;

    void initHomeTableView();
    void initFocusScrollView();
    void initThemeScrollView();
    void destroyContentViews();
    void cancelRequest(int& requestId);
    int handledRequestId(const ResponseItemPtr& response) const;
    STTabBarController* tabBar() const;
    // The login of the stored account (a provider's account: its passport only).
    void loginStoredUser();
    // The whole-screen observers of the page, registered once per view load.
    void observe(const char* name, std::function<void(const platform::Notification&)> handler);

    QPointer<platform::ui::TableView> m_homeTableView;
    QPointer<platform::ui::View> m_tableHeaderView;
    QPointer<FocusScrollView> m_focusScrollView;
    QPointer<ThemeScrollView> m_themeScrollView;
    // The theme strip's retry tip, over the strip while its themes failed.
    class ThemesRetry : public CustomNetWorkErrTipViewDelegate {
    public:
        explicit ThemesRetry(HomeViewController* home) : m_home(home) {}
        void reTryButtonClicked() override;

    private:
        HomeViewController* m_home;
    };
    ThemesRetry m_themesRetry{this};
    QPointer<CustomNetWorkErrTipView> m_themesRetryTip;
    void showThemesRetryTip(bool shown);
    QPointer<RefreshTableHeaderView> m_refreshHeaderView;
    QPointer<platform::ui::ImageView> m_background;
    QPointer<PlayRemindingView> m_playRemindingView;
    QPointer<UGOverlayView> m_userGuidanceOverlay;
    QString m_activityURL;
    QString m_activityWebTitle;
    bool m_bInitSuccess = false;
    std::unique_ptr<ChannelVideoManager> m_channelVideoManager;
    std::unique_ptr<SmallPictureSink> m_smallPictureSink;
    std::unique_ptr<QVImageLoader> m_focusSmallImgDownloader;
    VideoAlbumList m_focusVideos;
    ChannelTopicList m_chanelInfoArray;
    ChannelTopicItemPtr m_focusTopicsItem;
    PRPlayRecordingItemPtr m_playRecordingItem;
    int m_focusVideoRequestId = 0;
    int m_chanelsInfoRequestId = 0;
    int m_themeVideoRequestId = 0;
    std::optional<double> m_lastRefreshFocusDate;
    bool m_bChannelChanged = false;
    bool m_bEnterBackGroud = false;
    bool m_bLoadDataSuccess = false;
    bool m_bHaveEnterHomePage = false;
    bool m_bLoadingViewFinished = false;
    // The first-run guidance is never due in this client.
    bool m_bUserGuidanceFinished = true;
    bool m_bViewsUnloadedForMemory = false;
    platform::ObserverToken m_historyUploadObserver;
    platform::ObserverToken m_guidanceObserver;
};
