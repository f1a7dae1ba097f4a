// The client's start-up and its orderly stop: every service one part of the
// client reaches in another is installed in the services root in one block
// below. The slots it leaves empty keep defaults that are the real part
// (disk space, the download page's player, the wireless share's library,
// the player's panels and boards, the search keyword), or, for the
// messaging app, a device without it. The application delegate then runs a
// 1024 x 768 landscape window and starts the root tab bar with the
// service's channels.
#include "ClientStartup.h"

#include "Class/Controller/viewController/HomeViewController.h"
#include "AppLiveTV.h"
#include "Class/Controller/viewController/ChannelSuggestionView.h"
#include "Logging.h"
#include "modules/Utility/Classes/Additions/URLAdditions.h"
#include "Class/Controller/viewController/PageServices.h"
#include "Class/Controller/Search/SearchBackgroundView.h"
#include "Class/Controller/viewController/WebPages/WebPageServices.h"
#include "Class/Controller/viewController/WebPages/WebViewController.h"
#include "Class/Download/DownloadRemindViewController.h"
#include "Class/Download/DownloadViewController.h"
#include "AppProviderPages.h"
#include "Class/MidPage/BasicInfoCommentPanel.h"
#include "Class/MidPage/MidPageParts.h"
#include "Class/MidPage/MidPageSkeletonViewController.h"
#include "Class/Search/SearchResViewController.h"
#include "Class/MidPage/VideoListViews/MidPageVideoListViewControllerImpl.h"
#include "Class/Network/DataService/LaunchLoadingPage.h"
#include "Class/PlayRecording/PRPlayRecordingViewManager.h"
#include "Class/PlayRecording/PlayRecordingShell.h"
#include "Class/View/OtherViews/_QVHeaderBar.h"
#include "Class/View/WebPageNetworkTip.h"
#include "AppCrashReporter.h"
#include "AppDetailSheets.h"
#include "AppLoginOverlay.h"
#include "AppPersonalCenter.h"
#include "AppPlayerShell.h"
#include "Class/PersonalCenter/AlbumLists/PersonalCenterPagesEditing.h"
#include "AppPromotionPages.h"
#include "AppStatisticsPage.h"
#include "AppUploads.h"
#include "AppWirelessShare.h"
#include "Class/Utility/PushMessageController.h"
#include "Class/Utility/ActivityZoneUtility.h"
#include "Class/Utility/userDefaultUtility.h"
#include "Class/VideoPlayer/QMVideoPlayerViewController_iPad+Entry.h"
#include "Class/VideoPlayer/QMVideoPlayerViewController_iPad.h"
#include "QViPadAppDelegate.h"
#include "UserCenterNeighbours.h"
#include "modules/ActionCenter/ActionCenter/ActionManager.h"
#include "modules/AdvertSystem/AdvertSystem/Classes/ASAdvertManagerImpl.h"
#include "modules/CarrierCooperation/CarrierCooperation/CarrierCooperationManager.h"
#include "modules/AdvertSystem/AdvertSystem/Classes/ASAdvertPictureView.h"
#include "modules/AdvertSystem/AdvertSystem/Classes/ASAdvertResourceCache.h"
#include "modules/AdvertSystem/AdvertSystem/Web/ASAdvertWebPoster.h"
#include "platform/ui/RestWatch.h"
#include "platform/ui/web/WebView.h"
#include "modules/DownloadCenter/DownloadCenter/AppStateManager.h"
#include "modules/DownloadCenter/DownloadCenter/DownloadEngineStages.h"
#include "modules/DownloadCenter/DownloadCenter/DownloadManager.h"
#include "modules/DownloadCenter/DownloadCenter/DownloadStatusBarMessage.h"
#include "modules/DownloadCenter/DownloadCenter/DownloadPlayerBridge.h"
#include "modules/NimbHTTPRequest/NimbAuthenticationDialog.h"
#include "modules/Utility/Classes/M9/ShownInstances.h"
#include "modules/Utility/Classes/QVDDLog.h"
#include "modules/VideoPlayer/LogCenterTrackerSink.h"
#include "modules/VideoPlayer/QMPlayerCovers.h"
#include "modules/VideoPlayer/PlayerEngineAdapters.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/Shutdown.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/WebAddress.h"
#include "platform/net/NetworkMonitor.h"
#include "platform/net/PublicAddress.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/Services.h"
#include "platform/ui/ControlsReport.h"
#include "platform/ui/OnSignal.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Testing.h"
#include "platform/ui/ViewControllerRegistry.h"
#include "platform/ui/Screen.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QWidget>
#include <QEvent>
#include <QUrl>

namespace {
// The home page (the first tab's page) and the shared player screen, once one is installed.
class PlayerScreenNeighbour : public HomeAndPlayerService {
public:
    void enableFocusContent() override
    {
        QViPadAppDelegate* app = QViPadAppDelegate::getAppDelegate();
        STTabBarController* bar = app ? app->tabBarController() : nullptr;
        auto* home = bar ? dynamic_cast<HomeViewController*>(bar->getHomeViewController()) : nullptr;
        if (home && home->focusScrollView())
            home->focusScrollView()->enableContentView();
    }
    bool isPlayerShown() const override { return platform::service<VideoPlayerScreen>()->isBeingShowed(); }
    // The shared player, through its one instance, without completion.
    void destroyPlayer() override
    {
        if (auto* player = QMVideoPlayerViewController_iPad::defaultVideoPlayerViewController())
            player->destoryVideoPlayerWithCompletion({});
    }
    bool isPlayerController(platform::ui::ViewController* controller) const override
    {
        return dynamic_cast<QMVideoPlayerViewController_iPad*>(controller) != nullptr;
    }
};

// What the home page keeps in and reads of the application delegate.
class HomePageNeighbour : public HomePageShell {
public:
    bool isOfflineState() const override
    {
        QViPadAppDelegate* app = QViPadAppDelegate::getAppDelegate();
        return app && app->bOfflineState();
    }
    int lastFocusIndex() const override
    {
        QViPadAppDelegate* app = QViPadAppDelegate::getAppDelegate();
        return app ? app->lastFocusIndex() : 0;
    }
    void setLastFocusIndex(int index) override
    {
        if (QViPadAppDelegate* app = QViPadAppDelegate::getAppDelegate())
            app->setLastFocusIndex(index);
    }
    QString historyThemeListUrl() const override
    {
        QViPadAppDelegate* app = QViPadAppDelegate::getAppDelegate();
        return app ? app->historyThemeListUrl() : QString();
    }
    void setHistoryThemeListUrl(const QString& url) override
    {
        if (QViPadAppDelegate* app = QViPadAppDelegate::getAppDelegate())
            app->setHistoryThemeListUrl(url);
    }
    double loadingPageDisplayTime() const override { return LoadingImageController::sharedController().timeInterval(); }
    STTabBarController* tabBarController() override
    {
        QViPadAppDelegate* app = QViPadAppDelegate::getAppDelegate();
        return app ? app->tabBarController() : nullptr;
    }
    bool isLoadingPageShown() const override { return platform::service<LoadingPageService>()->isLoadingPageShown(); }
    void setPassport(const QString& passport) override
    {
        if (QViPadAppDelegate* app = QViPadAppDelegate::getAppDelegate())
            app->setPassport(passport);
    }
    bool needAutoLoginWhenInternetConnect() const override
    {
        QViPadAppDelegate* app = QViPadAppDelegate::getAppDelegate();
        return app && app->needAutoLoginWhenInternetConnect();
    }
    void setNeedAutoLoginWhenInternetConnect(bool on) override
    {
        if (QViPadAppDelegate* app = QViPadAppDelegate::getAppDelegate())
            app->setNeedAutoLoginWhenInternetConnect(on);
    }
    bool networkReachable() const override
    {
        QViPadAppDelegate* app = QViPadAppDelegate::getAppDelegate();
        return app && app->networkReachable();
    }
    void setNetworkReachable(bool on) override
    {
        if (QViPadAppDelegate* app = QViPadAppDelegate::getAppDelegate())
            app->setNetworkReachable(on);
    }
    void cannotConnectToServiceAlert(bool show) override
    {
        if (QViPadAppDelegate* app = QViPadAppDelegate::getAppDelegate())
            app->CannotConnectToQumaVideoAlert(show);
    }
    void pushNewViewController(std::unique_ptr<platform::ui::ViewController> page) override
    {
        QViPadAppDelegate* app = QViPadAppDelegate::getAppDelegate();
        if (!app || !page)
            return;
        ActionAssistance_iPad assistant(app);
        platform::ui::ViewController* from = assistant.prepareToPresentNewViewController();
        if (platform::ui::NavigationController* navigation = from ? from->navigationController() : nullptr)
            navigation->pushViewController(page.release(), true);
    }
};

// The promotion's web page: the web page container without an address field.
class ActivityWebPages : public ActivityWebPageMaker {
public:
    std::unique_ptr<platform::ui::ViewController> makeWebPage(const QString& url, const QString& title) override
    {
        return std::make_unique<WebViewController>(url, title, false);
    }
};

// The download engine and the download page as the application delegate
// reaches them, with the wireless share's receiving panel over the page.
class DownloadEngineNeighbour : public DownloadService {
public:
    void registerNotifications() override { DownloadManager::sharedInstance().registerNotifications(); }
    void setOrganizedForm(int form) override { DownloadManager::sharedInstance().setOrganizedForm(form); }
    void touchDownloadPage() override { DownloadViewController::sharedInstance(); }
    void showWirelessShareReceiver(const QString& peerID, platform::ui::View* host) override
    {
        AppWirelessShare::showReceiver(peerID, host);
    }
};

// The root tab bar's neighbours, with the download page as the page of the download channel.
class AppTabBarWithDownloadPage : public AppTabBarNeighbours {
public:
    platform::ui::ViewController* downloadViewController() override { return DownloadViewController::sharedInstance(); }
};

// What the header bar asks of the application delegate.
class HeaderBarNeighbour : public HeaderBarServices {
public:
    void coverSharedPlayer(platform::ui::View* panel, bool laid) override
    {
        const auto covers = platform::service<QMPlayerCovers>();
        laid ? covers->cover(panel) : covers->lift(panel);
    }
    void showPlayRecordingBoard() override { PRPlayRecordingViewManager::showPlayRecordingBoard(); }
    platform::ui::ViewController* makePersonalCenterController() override
    {
        return PersonalCenterViewController::makeNavigationController();
    }
    void closePersonalCenterDetailPage() override { closeDetailPageInPersonalCenter(); }
    platform::ui::View* tabBarView() override
    {
        STTabBarController* bar = tabBar();
        return bar ? bar->view() : nullptr;
    }
    platform::ui::View* downloadDragView() override
    {
        STTabBarController* bar = tabBar();
        return bar ? bar->getDownloadDragView() : nullptr;
    }
    void openURL(const QString& url) override
    {
        if (QViPadAppDelegate* app = QViPadAppDelegate::getAppDelegate())
            app->openURL(url);
    }

private:
    static STTabBarController* tabBar()
    {
        QViPadAppDelegate* app = QViPadAppDelegate::getAppDelegate();
        return app ? app->tabBarController() : nullptr;
    }
};

// What the web pages ask of the user centre and the application delegate.
class WebPageNeighbour : public WebPageServices {
public:
    QString currentUserPassport() const override
    {
        const auto users = platform::service<UserCenterService>();
        return users->currentUserIsValid() ? users->currentUserPassport() : QString();
    }
    QString currentUserRequestToken() const override
    {
        const auto users = platform::service<UserCenterService>();
        return users->currentUserIsValid() ? users->currentUserRequestToken() : QString();
    }
    QString historyThemeListUrl() const override
    {
        QViPadAppDelegate* app = QViPadAppDelegate::getAppDelegate();
        return app ? app->historyThemeListUrl() : QString();
    }
};

// The launch loading page covers the root tab bar controller's view on the
// home page's behalf.
class AppLaunchLoadingHost : public LaunchLoadingHost {
public:
    platform::ui::View* coveredView() override
    {
        STTabBarController* bar = tabBar();
        return bar ? bar->view() : nullptr;
    }
    bool isOffline() const override
    {
        QViPadAppDelegate* app = QViPadAppDelegate::getAppDelegate();
        return app && app->bOfflineState();
    }
    void removeDefaultImageView() override
    {
        if (QViPadAppDelegate* app = QViPadAppDelegate::getAppDelegate())
            app->removeDefaultImageView();
    }
    void setShouldAutorotate(bool on) override
    {
        if (STTabBarController* bar = tabBar())
            bar->setShouldAutorotate(on);
    }
    // The home page's own launch steps; online the stored device token is
    // registered again, without passport.
    void requestContent() override
    {
        const bool online = !isOffline();
        STTabBarController* bar = tabBar();
        if (auto* home = bar ? dynamic_cast<HomeViewController*>(bar->getHomeViewController()) : nullptr)
            home->launchDidShowLoadingView(online);
        const QString token = userDefaultUtility::getDeviceToken();
        if (online && !token.isEmpty())
            platform::service<RemoteNotificationService>()->registerDeviceToken(token, QString());
    }

private:
    static STTabBarController* tabBar()
    {
        QViPadAppDelegate* app = QViPadAppDelegate::getAppDelegate();
        return app ? app->tabBarController() : nullptr;
    }
};

class LaunchLoadingService : public LoadingPageService {
public:
    void downloadNewLoadingResource() override
    {
        if (!m_page)
            m_page = std::make_unique<LaunchLoadingPage>(m_host);
        LoadingImageController::sharedController().downloadNewLoadingResource();
    }
    void cancelLoading() override { LoadingImageController::sharedController().cancelLoading(); }
    void playLoadingVideo() override { LoadingImageController::sharedController().resumeLoadingVideo(); }
    void pauseLoadingVideo() override { LoadingImageController::sharedController().pauseLoadingVideo(); }
    bool isLoadingPageShown() const override { return m_page && m_page->isLoading(); }

private:
    AppLaunchLoadingHost m_host;
    std::unique_ptr<LaunchLoadingPage> m_page;
};

// The shared player screen as the base pages start it.
class SharedPlayerScreen : public VideoPlayerScreen {
public:
    void presentVideoPlayerViewControllerWithVideoAlbum(VideoPlayBaseController* page, const VideoAlbumPtr& album,
                                                         int playerType) override
    {
        QMVideoPlayerViewController_iPadEntry::presentVideoPlayerViewControllerWithVideoAlbum(page, album, playerType);
    }
    void presentVideoPlayerWithUserInfo(VideoPlayBaseController* page, const VideoAlbumPtr& album, int playerType,
                                        const QVariantMap& userInfo) override
    {
        QMVideoPlayerViewController_iPadEntry::presentVideoPlayerViewControllerWithVideoAlbum(page, album, playerType,
                                                                                             userInfo);
    }
    bool isBeingShowed() const override { return QMVideoPlayerViewController::isBeingShowed(); }
};

// The page the play-history screens open records from: the tab bar's selected one.
class PlayRecordingNeighbour : public PlayRecordingShell {
public:
    VideoPlayBaseController* selectedPage() override
    {
        QViPadAppDelegate* app = QViPadAppDelegate::getAppDelegate();
        STTabBarController* bar = app ? app->tabBarController() : nullptr;
        return bar ? dynamic_cast<VideoPlayBaseController*>(bar->getSelectedViewController()) : nullptr;
    }
};

// What the detail page asks of the application delegate and the tab bar.
class MidPageNeighbour : public MidPageShell {
public:
    void dismissPlayRecordingBoard() override { PRPlayRecordingViewManager::dismissPlayRecordingBoard(); }
    QString passport() const override
    {
        QViPadAppDelegate* app = QViPadAppDelegate::getAppDelegate();
        return app ? app->passport() : QString();
    }
    void showLoginView() override
    {
        QViPadAppDelegate* app = QViPadAppDelegate::getAppDelegate();
        STTabBarController* bar = app ? app->tabBarController() : nullptr;
        if (bar)
            app->showLoginViewWithController(bar, bar->view(), QString());
    }
    platform::ui::ViewController* topBaseViewController() override
    {
        QViPadAppDelegate* app = QViPadAppDelegate::getAppDelegate();
        STTabBarController* bar = app ? app->tabBarController() : nullptr;
        return bar ? bar->getSelectedViewController() : nullptr;
    }
    int personalCenterIconPosition() const override
    {
        QViPadAppDelegate* app = QViPadAppDelegate::getAppDelegate();
        STTabBarController* bar = app ? app->tabBarController() : nullptr;
        return bar ? bar->getTabBarPersonalCenterViewPos() : 0;
    }
    void cannotConnectAlert() override
    {
        if (QViPadAppDelegate* app = QViPadAppDelegate::getAppDelegate())
            app->CannotConnectToQumaVideoAlert();
    }
    QVariantList providerList() const override
    {
        QViPadAppDelegate* app = QViPadAppDelegate::getAppDelegate();
        return app ? app->providerList() : QVariantList();
    }
    void reloadProviderList() override
    {
        if (QViPadAppDelegate* app = QViPadAppDelegate::getAppDelegate())
            app->reloadProviderList();
    }
};

// The detail page's parts that are built.
class MidPagePartsOfApp : public MidPageParts {
public:
    std::unique_ptr<BasicInfoCommentPanelViewController> makeInfoPanel() override
    {
        return std::make_unique<BasicInfoCommentPanel>();
    }
    std::unique_ptr<MidPageVideoListViewController> makeVideoList() override
    {
        return std::make_unique<MidPageVideoListViewControllerImpl>();
    }
};

// The search overlay covers the shared player screen while it is open.
class SearchOverlaySharedPlayer : public SearchOverlayPlayer {
public:
    void playerPause(platform::ui::View* overlay) override { platform::service<QMPlayerCovers>()->cover(overlay); }
    void playerPlay(platform::ui::View* overlay) override { platform::service<QMPlayerCovers>()->lift(overlay); }
};
} // namespace

// Every service the program installs. What is not listed answers with its
// slot's default (see platform/foundation/Services.h).
void installServices()
{
    auto& root = platform::Services::root();
    // The player engine: the Log center takes the tracker's records, the
    // on-device proxy serves the movie player, the tracker and the stream
    // cache's preload serve the play-request engine.
    root.install<TrackerLogSink>(std::make_shared<LogCenterTrackerSink>());
    root.install<PlayerVideoService>(std::make_shared<QMPlayerLocalVideoService>());
    root.install<QMPlayerTracking>(std::make_shared<QMPlayerTrackerForwarder>());
    root.install<QMPlayerStreamPreloader>(std::make_shared<QMPlayerStreamCachePreloader>());
    // Dormant: nothing starts the service, so every address is used unchanged.
    root.install<QMPlayerCarrierService>(CarrierCooperationManager::sharedInstance());
    // The download engine serves the player and the application delegate.
    root.install<QMPlayerDownloads>(std::make_shared<DownloadPageDownloads>());
    root.install<DownloadService>(std::make_shared<DownloadEngineNeighbour>());
    // The engine's stages (play information, transfer, join), its background
    // keep-alive and its download-finished message.
    root.install<DownloadStages>(std::make_shared<DownloadEngineStages>());
    root.install<DownloadKeepAlive>(std::make_shared<AppStateManager>());
    root.install<DownloadFinishedMessage>(std::make_shared<DownloadStatusBarMessage>());
    // The application delegate's answers to the pages.
    root.install<HomeAndPlayerService>(std::make_shared<PlayerScreenNeighbour>());
    root.install<HomePageShell>(std::make_shared<HomePageNeighbour>());
    root.install<HeaderBarServices>(std::make_shared<HeaderBarNeighbour>());
    root.install<STTabBarNeighbours>(std::make_shared<AppTabBarWithDownloadPage>());
    // The user centre's accounts, for the delegate and the player.
    root.install<UserCenterService>(std::make_shared<UserCenterAccountNeighbour>());
    root.install<QMPlayerUserCenter>(std::make_shared<PlayerUserCenterNeighbour>());
    // Favourites and subscriptions of the player's buttons.
    root.install<QMPlayerUserCenterRequests>(std::make_shared<PlayerUserCenterRequestsNeighbour>());
    // The play history and the play-position store, for the player and the delegate.
    root.install<QMPlayerPlayHistoryStore>(std::make_shared<PlayerPlayHistoryStoreNeighbour>());
    root.install<HomePlayHistory>(std::make_shared<HomePlayHistoryNeighbour>());
    // Uploads: the upload engine is stopped on entering the background and on termination.
    root.install<UploadService>(std::make_shared<EngineUploadService>());
    // The wireless share: nearby clients found on the local network, the
    // delegate's and the download page's share services and panels.
    AppWirelessShare::install(root);
    // Action addresses reach the pages and class operations registered with
    // the manager.
    auto actions = std::make_shared<ActionManager>();
    QMVideoPlayerViewController_iPad::registerActionTargets(actions->targets());
    WebViewController::registerActionTargets(actions->targets());
    CVRurodAvuvuViewController::registerActionTargets(actions->targets());
    MidPageSkeletonPage::registerActionTargets(actions->targets());
    registerUserCenterActionTargets(actions->targets());
    root.install<ActionURLService>(actions);
    // The detail page that poster taps open and the shared player screen it plays in.
    root.install<MidPageFactory>(std::make_shared<MidPageFactoryImpl>());
    root.install<MidPageShell>(std::make_shared<MidPageNeighbour>());
    root.install<MidPageParts>(std::make_shared<MidPagePartsOfApp>());
    // The results page the search overlay lays under its header bar.
    root.install<SearchResultsOpening>(std::make_shared<SearchResultsPages>());
    // The provider login and binding pages of the comment composer and the account pages.
    root.install<ProviderWebPages>(std::make_shared<AppProviderWebPages>());
    // The detail page's share panel and download sheet, also opened by the
    // player, and the messaging app (not on this platform: its slot keeps the
    // default, a device without it).
    root.install<QMPlayerDetailPageFactory>(makeDetailPageSheets());
    root.install<SharePanelShell>(std::make_shared<AppSharePanelShell>());
    root.install<DownloadSheetShell>(std::make_shared<AppDownloadSheetShell>());
    root.install<MessagingShareService>(std::make_shared<AppMessagingShare>());
    root.install<VideoPlayerScreen>(std::make_shared<SharedPlayerScreen>());
    root.install<SearchOverlayOpening>(std::make_shared<SearchBackgroundOpening>());
    root.install<SearchOverlayPlayer>(std::make_shared<SearchOverlaySharedPlayer>());
    // The root tab bar answers which channel codes have a page of their own.
    root.install<RelativeChannelLookup>(std::make_shared<AppRelativeChannels>());
    // The suggestion strip above the channel lists.
    root.install<ChannelSuggestionViewMaker>(std::make_shared<ChannelSuggestionStripMaker>());
    // The shared player as the live TV page plays its channels inline.
    root.install<LiveTVPlayer>(std::make_shared<AppLiveTVPlayer>());
    // The web pages and the launch loading page.
    root.install<WebPageServices>(std::make_shared<WebPageNeighbour>());
    root.install<platform::ui::WebFailureTipMaker>(std::make_shared<WebPageNetworkTips>());
    root.install<LoadingPageService>(std::make_shared<LaunchLoadingService>());
    root.install<ActivityWebPageMaker>(std::make_shared<ActivityWebPages>());
    // Promotion items and push messages: the pages they open, the promotion
    // actions and the push manager.
    root.install<PromotionPages>(std::make_shared<AppPromotionPages>());
    root.install<ActivityZoneAction>(ActivityZoneUtility::sharedInstance());
    root.install<RemoteNotificationService>(std::make_shared<AppRemoteNotifications>());
    // The crash reporter, and the hidden page of the web-page statistics.
    root.install<CrashReporter>(std::make_shared<AppCrashReporter>());
    root.install<StatisticsWebViewMaker>(std::make_shared<AppStatisticsWebViews>());
    // The personal centre and the pages of its rows.
    root.install<PersonalCenterShell>(std::make_shared<AppPersonalCenterShell>());
    root.install<PersonalCenterPageMaker>(std::make_shared<AppPersonalCenterPages>());
    // The play-history board and page open records from the tab bar's page.
    root.install<PlayRecordingShell>(std::make_shared<PlayRecordingNeighbour>());
    root.install<PersonalCenterEditing>(std::make_shared<PersonalCenterPagesEditing>());
    root.install<UploadPagesShell>(std::make_shared<AppUploadPagesShell>());
    root.install<PersonalCenterService>(std::make_shared<AppPersonalCenterService>());
    // The login overlay's neighbours: providers, the cannot-connect alert, the player, the agreement.
    root.install<LoginOverlayShell>(std::make_shared<AppLoginOverlayShell>());
    // The player's login board opens the same overlay.
    root.install<QMPlayerAppShell>(std::make_shared<AppPlayerShell>());
    // The engine pauses the shared player before its cellular question.
    root.install<QMPlayerScreen>(std::make_shared<AppPlayerScreen>());
    // The singing-contest page the shell closes with its pop-up views.
    root.install<RurodAvuvuShell>(std::make_shared<AppRurodAvuvuShell>());
    // The advert system: its manager (pre-roll, pause and start-up adverts,
    // tracking) and the makers of the pre-roll player, the picture advert
    // and the click-through panel.
    root.install<ASAdvertManager>(ASAdvertManagerImpl::defaultAdvertManager());
    auto adverts = std::make_shared<QMPlayerAdvertFactory>(AdvertSystem::advertViewMakers());
    adverts->webPoster = AdvertSystem::makeAdvertWebPoster;
    root.install<QMPlayerAdvertFactory>(adverts);
}

ClientStartup::ClientStartup() = default;

ClientStartup::~ClientStartup()
{
    if (isRunning())
        stop();
}

void ClientStartup::start(const QStringList& arguments)
{
    auto& bundle = platform::Bundle::main();
    if (m_readsSystemNetwork)
        platform::NetworkMonitor::shared().refreshFromSystem();
    // Where the device's public address is asked: $NIMB_PUBLIC_IP_URL, else the service.
    platform::net::PublicAddress::shared().setLookupURL(
        qEnvironmentVariableIsEmpty("NIMB_PUBLIC_IP_URL")
            ? QUrl(bundle.serviceBase()).resolved(QUrl(QStringLiteral("/ip")))
            : QUrl(qEnvironmentVariable("NIMB_PUBLIC_IP_URL")));
    qCDebug(lcApp).noquote() << "starting against" << QUrl(bundle.serviceBase()).host();
    installServices();
    // The diagnostic log, made as the program starts (it sets up no logger).
    QVDDLog::load();
    ShownInstances::installTracking();
    // Requests that ask for credentials get the authentication dialog.
    NimbAuthenticationDialog::install();

    auto& application = platform::ui::Application::shared();
    // Action addresses of the client's own scheme come back to the delegate.
    application.setOwnURLSchemes({QStringLiteral("qumavideohd")});
    // Web addresses and mail open in the desktop's own programs. There is
    // no application store here: its pages are not opened (who asked for
    // one says so), nor are the tablet system's own addresses.
    const auto opensOutside = [](const QString& url) {
        const QUrl u(url);
        const QString scheme = u.scheme();
        if (scheme == QLatin1String("mailto"))
            return true;
        if (!platform::isWebAddress(u))
            return false;
        const QStringList stores = URLAdditions::urlTypeHosts().appStoreHosts;
        return !stores.contains(u.host(), Qt::CaseInsensitive);
    };
    application.setOpenableURLCheck(opensOutside);
    application.setOpenURLHandler([opensOutside](const QString& url) {
        return opensOutside(url) && QDesktopServices::openUrl(QUrl(url));
    });

    // The first tab's page.
    HomeViewController::registerTabPage();

    // Acts on push messages; made before launching asks for them.
    m_pushController = std::make_unique<PushMessageController>();
    m_delegate = std::make_unique<QViPadAppDelegate>();

    application.followSystemState();
    application.launch();
    // The engine takes a moment of the main thread to start: better while
    // the screen is still than when the first web page opens.
    if (m_preparesWebEngine)
        platform::ui::WebView::prepareEngineWhenQuiet();
    if (m_restsWhenQuiet) {
        m_restWatch = std::make_unique<platform::ui::RestWatch>();
        // $NIMB_REST_ON_SIGNAL: SIGRTMIN + 1 brings the rest at once (for a
        // program that drives the client and would otherwise wait a minute).
        if (!qEnvironmentVariableIsEmpty("NIMB_REST_ON_SIGNAL"))
            m_restWatch->restOnSignal();
    }
    // The advert media cache asks for its daily list of media to keep.
    ASAdvertResourceCache::shareInstance();
    // Addresses given as arguments are opened, once the main loop runs, as
    // when another application opens them.
    for (const QString& argument : arguments)
        if (argument.contains(QLatin1String("://")))
            platform::Scheduler::shared().schedule(0, [argument] {
                platform::ui::Application::shared().deliverURL(argument);
            });

    // $NIMB_SCREEN_PNG: the screen is written there once, after
    // $NIMB_SCREEN_PNG_DELAY seconds (8 by default).
    if (const QString png = qEnvironmentVariable("NIMB_SCREEN_PNG"); !png.isEmpty()) {
        bool ok = false;
        double delay = qEnvironmentVariable("NIMB_SCREEN_PNG_DELAY").toDouble(&ok);
        platform::Scheduler::shared().schedule(ok ? delay : 8.0, [png] {
            if (!platform::ui::uitest::renderScreenToPng(png))
                qCWarning(lcApp).noquote() << "could not write the screen picture" << png;
        });
    }
    // $NIMB_CONTROLS_ON_SIGNAL: SIGUSR1 asks for the list of what can be
    // tapped on the screen, in the UI kit's log (for a program that drives
    // the client from outside and taps each).
    if (!qEnvironmentVariableIsEmpty("NIMB_CONTROLS_ON_SIGNAL"))
        platform::ui::controlsreport::listenForSignal();
    // $NIMB_WHOLE_PAINT_ON_SIGNAL: SIGUSR2 paints the screens whole (for a
    // program that compares the screen before and after).
    if (!qEnvironmentVariableIsEmpty("NIMB_WHOLE_PAINT_ON_SIGNAL"))
        platform::ui::paintWholeOnSignal();
    // $NIMB_CLOSE_WINDOW_AFTER: the program's window (the main screen's
    // surface) is closed that many seconds after the start: its close event,
    // as when the person closes it.
    bool closes = false;
    if (const double after = qEnvironmentVariable("NIMB_CLOSE_WINDOW_AFTER").toDouble(&closes); closes)
        platform::Scheduler::shared().schedule(after, [] {
            if (platform::ui::Screen* screen = platform::ui::Screen::mainScreen(); screen && screen->hasSurface()) {
                qCInfo(lcApp) << "closing the window as asked";
                screen->surface()->close();
            }
        });
}

void ClientStartup::stop()
{
    if (!isRunning())
        return;
    qCDebug(lcApp) << "stopping";
    m_restWatch.reset();
    m_delegate->joinCacheClearing();
    platform::UserDefaults::standard().synchronize();
    // The screens go first, while everything they reach as they go still
    // exists (the notification centre, the services and singletons, the
    // engines and the main thread's queue): the shared player screens with
    // their players, then the window with every page's controller, and the
    // push messages' controller.
    QMVideoPlayerViewController::destroySharedControllers();
    m_delegate.reset();
    m_pushController.reset();
    // What they posted to the main thread runs, and the views they let go
    // of with deleteLater are deleted.
    platform::mainthread::drain();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    platform::mainthread::drain();
    // Then the loops and worker threads stop in their fixed order, and last
    // the singletons and the services root go, while the application and
    // every static object still exist.
    platform::shutdown::runAll();
    // What goes with the services may start a loop again (a request
    // cancelled, a player let go of): the loops stop once more, so that no
    // thread of ours runs while the statics go after main returns.
    platform::shutdown::runAll(platform::shutdown::Network);
}
