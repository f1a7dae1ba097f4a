/*
 * Builds and feeds the front page: one table whose header holds the focus carousel and, when the
 * configuration shows themes, a theme strip, with the channel's topics as sections below. Requests
 * go out through the data centre and come back as notifications; a nonzero request id marks one as
 * pending, pairs the answer with it and blocks a second one. The channel's topics are split first,
 * because the focus request needs the topic found there. Loading page, user guidance and play
 * history report separately, and flags decide when the reminder banner may show.
 */
#include "Class/Controller/viewController/HomeViewController.h"

#include "Class/Controller/viewController/ChannelSuggestionView.h"
#include "Class/Controller/viewController/STTabBarController.h"
#include "Class/UserGuidance/UGUserGuidanceViewController.h"
#include "Class/View/VideoViews/VideoPosterViewKinds.h"
#include "modules/ActionParser/ActionParser/ActionUrlParsUtility.h"
#include "modules/DataCenter/DataCenter/DataCenter+StartupExtend.h"
#include "modules/DataCenter/DataCenter/DataCenter+HomePageExtend.h"
#include "modules/DataCenter/DataCenter/DataCenter+OpenChannelExtend.h"
#include "modules/DataCenter/DataCenter/DataCenter.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DataCenter/DataCenter/SupportModels/RequestItem.h"
#include "modules/DataCenter/DataManager/ChannelDataManager.h"
#include "modules/ImageDownloader/QVDownloadCache.h"
#include "modules/ImageDownloader/QVImageLoader.h"
#include "modules/LogCenter/LogCenter+Browsing.h"
#include "modules/LogCenter/LogCenter+InitExtend.h"
#include "modules/Utility/Classes/Additions/DeviceAdditions.h"
#include "modules/NimbHTTPRequest/NimbServiceRecovery.h"
#include "modules/UserCenter/UserCenter/UserCenter.h"
#include "modules/UserCenter/UserCenter/UserCenterStoredLogin.h"
#include "modules/Utility/Classes/Additions/URLEncoding.h"
#include "platform/foundation/ApplicationNotifications.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/Services.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewControllerRegistry.h"

#include <QFileInfo>
#include <QUrl>

using namespace platform::ui;

namespace {
// Observers and posters meet by these exact strings. A changed letter raises no error; the message
// just stops arriving.
const char* const kHomeHistoryUploadFinish = "kNotificationHistoryUploadFinish";
const char* const kHomeGuidanceDidFinish = "UGUserGuidanceViewControllerUserGuidanceDidFinished";
const char* const kHomeReinitializeService = "reinitialize_service";
const char* const kHomeInitServiceSuccess = "InitServiceSuccess";
const char* const kHomeInitServiceFailed = "InitServiceFailed";
const char* const kHomeGuidanceOverlayPicture = "Guide-Cache.png";
const char* const kHomeSmallFocusFolder = "smallFocusVideoImages";
// The numbered markers are filled in a single arg() call. Encoded values hold percent escapes such
// as %2F, and a chain of arg() calls would take the %2 in them for a marker.
const char* const kHomeThemeAction =
    "qumavideohd://qva://action.cmd?action=1.18&urls=%1&open=%2&ex1=%3&ex3=%4&more=%5";
const char* const kHomeThemeListAction = "qumavideohd://qva://action.cmd?action=1.18&urls=%1&open=%2&ex1=%3&ex3=%4";
// The table runs from y 51 to 51 + 641 = 692. Carousel and theme strip are placed inside the table
// header: the carousel ends at 9 + 350 = 359, the strip starts at 352 and ends at 352 + 270 = 622.
// The two overlap by 7 points, and a header with themes needs 622 points to hold the strip.
const Rect kHomeTableFrame(0, 51, 1024, 641);
const Rect kHomeFocusFrame(8, 9, 1008, 350);
const Rect kHomeThemeFrame(0, 352, 1024, 270);
// In the coordinates of the page's view, because the banner is added there and does not scroll
// with the table.
const Point kHomeReminderCentre(820, 72);
constexpr int kHomeBackgroundTag = -1000;
// Categories whose records the reminder offers: films, series, variety,
// newsreels and animation.
constexpr int kHomeReminderCategories[] = {1, 2, 7, 8, 16};

// Every status except StatusNoNetwork counts as reachable. This speaks of the device's connection;
// whether the service answers is kept apart, in the shell's networkReachable().
bool homeNetworkReachable()
{
    return DeviceStatus::getReachabilityStatus() != DeviceStatus::StatusNoNetwork;
}

// Accounts that came in through an outside provider's page are not logged
// in again with a password.
bool homeIsProviderAccount(const UserInterface& user)
{
    const int type = user.getModelLoginTpye();
    return type == 31 || type == 32;
}

ConfigurationCenter& homeConfig()
{
    return ConfigurationCenter::sharedCenter();
}

QString encoded(const QString& text)
{
    return URLEncodeExtended::encodedUTF8String(text);
}
} // namespace

// The focus albums' big vertical pictures report here; the page carries one guard only.
class HomeViewController::SmallPictureSink : public QVImageLoaderDelegate {
public:
    // Saying no to every operation means that the loader has no callback to make here. The
    // pictures are fetched to be in the cache, not to be shown on arrival.
    bool answers(QVImageLoaderOperation) const override { return false; }
};

HomeViewController::HomeViewController() = default;

// Cancels by owner, which covers the page's requests whatever the id fields hold. The page then
// withdraws as delegate and data source, since a view that outlives it would otherwise call into a
// destroyed object.
HomeViewController::~HomeViewController()
{
    DataCenter::sharedCenter().cancelDataRequest(RequestOwner(guard()));
    if (m_homeTableView) {
        m_homeTableView->setDelegate(nullptr);
        m_homeTableView->setDataSource(nullptr);
    }
    if (m_refreshHeaderView)
        m_refreshHeaderView->setDelegate(nullptr);
    if (m_playRemindingView)
        m_playRemindingView->setDelegate(nullptr);
    if (m_themeScrollView)
        m_themeScrollView->setDelegate(nullptr);
    // The pull header and the reminder banner are kept for reuse while off
    // screen; then no view holds them.
    for (View* kept : {static_cast<View*>(m_refreshHeaderView.data()), static_cast<View*>(m_playRemindingView.data())})
        if (kept && !kept->superview())
            delete kept;
}

void HomeViewController::registerTabPage()
{
    registry::registerClass(QStringLiteral("HomeViewController"), [] { return new HomeViewController(); });
}

// Asked from the shell at each use instead of being stored. The result is null while no
// application surrounds the page, so callers have to check it.
STTabBarController* HomeViewController::tabBar() const
{
    return platform::service<HomePageShell>()->tabBarController();
}

// ------------------------------------------------------------ life cycle

void HomeViewController::viewDidLoad()
{
    VideoPlayBaseController::viewDidLoad();
    // Has to exist before setupUIFrame(), because initHomeTableView() hands it to the table as
    // data source.
    m_channelVideoManager = std::make_unique<ChannelVideoManager>(channelItem(), this);
    m_channelVideoManager->setDelegate(this);
    m_bChannelChanged = false;
    m_bEnterBackGroud = false;
    if (!m_background) {
        m_background = new ImageView(view()->bounds());
        m_background->setImage(Image::named(QStringLiteral("Bg.png")).resizable(EdgeInsets()));
        m_background->setTag(kHomeBackgroundTag);
        view()->insertSubview(m_background, 0);
    }
    initializeRequestID();
    setupUIFrame();
    // Making the pull header and attaching it are separate steps, because the header survives a
    // rebuild of the table. At y -40 with height 50 it lies above the content except for its last
    // 10 points, so pulling the list down reveals it. The width falls back to the table's bounds
    // while the content width is still 0.
    if (!m_refreshHeaderView && m_homeTableView) {
        const double width = m_homeTableView->contentSize().width > 0 ? m_homeTableView->contentSize().width
                                                                       : m_homeTableView->bounds().width();
        auto* header = new RefreshTableHeaderView(Rect(0, -40, width, 50), 0);
        header->setBackgroundColor(Qt::transparent);
        header->setDelegate(this);
        header->setUserInteractionEnabled(false);
        m_refreshHeaderView = header;
    }
    if (m_refreshHeaderView && m_homeTableView && !m_refreshHeaderView->superview())
        m_homeTableView->addSubview(m_refreshHeaderView);
    hideTabBarAndNavBar(true);
}

// The order matters: the carousel needs the table, and the theme strip needs the header view that
// initFocusScrollView() creates. Each step returns early when its part exists, so a rebuild can
// call this again and keep the header bar.
void HomeViewController::setupUIFrame()
{
    initHomeTableView();
    initFocusScrollView();
    if (homeConfig().showThemes())
        initThemeScrollView();
    addHeaderBar();
}

void HomeViewController::initHomeTableView()
{
    if (m_homeTableView)
        return;
    auto* table = new TableView(kHomeTableFrame, TableViewStyle::Plain);
    table->setBackgroundColor(Qt::transparent);
    table->setSeparatorColor(Qt::transparent);
    table->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    table->setSectionHeaderHeight(0);
    table->setSectionFooterHeight(0);
    // The manager supplies sections and cells, while the page as delegate answers for heights,
    // display and scrolling. Section numbers that reach the page are therefore the manager's.
    table->setDataSource(m_channelVideoManager.get(), this);
    table->setDelegate(this, this);
    view()->addSubview(table);
    m_homeTableView = table;
}

void HomeViewController::initFocusScrollView()
{
    if (m_focusScrollView || !m_homeTableView)
        return;
    auto* carousel = new FocusScrollView(kHomeFocusFrame);
    carousel->setParentViewController(this);
    // The height is fixed when the header is made. A later change of the theme setting needs a new
    // header, which is why destroyContentViews() drops the pointer.
    if (!m_tableHeaderView) {
        const double height = homeConfig().showThemes() ? kTableHeaderHeightWithThemes : kTableHeaderHeight;
        m_tableHeaderView = new View(Rect(0, 0, 1024, height));
        m_tableHeaderView->setBackgroundColor(Qt::transparent);
    }
    m_tableHeaderView->addSubview(carousel);
    m_homeTableView->setTableHeaderView(m_tableHeaderView);
    m_focusScrollView = carousel;
    // After a rebuild the videos already loaded go straight into the new carousel. On the first
    // load the list is still empty and requestFocusVideoBasicInfoDone() fills it.
    carousel->setFocusVideoArray(m_focusVideos);
    focusVideoScrollToSpecifiedPosition();
    const auto shell = platform::service<HomePageShell>();
    // The carousel can be deleted by a rebuild while the delay runs, although the page itself
    // lives on. The weak pointer covers that case.
    QPointer<FocusScrollView> start(carousel);
    // Waits only when a loading page covers the launch. With a display time of 3 the carousel
    // starts after 3 seconds; when offline, with a time of 0, or when the views come back after a
    // memory unload, it starts at once.
    if (!m_bViewsUnloadedForMemory && !shell->isOfflineState() && shell->loadingPageDisplayTime() > 0)
        platform::performAfterDelay(guard(), shell->loadingPageDisplayTime(), [start] {
            if (start)
                start->focusScrollViewWillAppear();
        });
    else
        carousel->focusScrollViewWillAppear();
}

void HomeViewController::initThemeScrollView()
{
    // Without the header view there is nothing to hold the strip, so nothing is built.
    if (m_themeScrollView || !m_tableHeaderView)
        return;
    auto* strip = new ThemeScrollView(kHomeThemeFrame, QString::fromUtf8(kThemeTitle));
    strip->setParentViewCtrl(this);
    strip->setDelegate(this);
    m_tableHeaderView->addSubview(strip);
    m_themeScrollView = strip;
}

void HomeViewController::addHeaderBar()
{
    if (headerBar())
        return;
    // The home page's bar: logo, voice, search, history and personal centre, no title.
    installHeaderBar(new _QVHeaderBar(QString(), Image(), 0));
}

// Fades the standard bars almost to nothing instead of hiding them, so they keep their place in
// the view tree. Either may be absent, and each is checked on its own.
void HomeViewController::hideTabBarAndNavBar(bool hide)
{
    const double alpha = hide ? 0.05 : 1.0;
    if (STTabBarController* bar = tabBar())
        if (View* standard = bar->tabBar())
            standard->setAlpha(alpha);
    if (NavigationController* navigation = navigationController())
        if (NavigationBar* navBar = navigation->navigationBar())
            navBar->setAlpha(alpha);
}

// Takes down the table and its contents so that setupUIFrame() can build them again, while the
// loaded videos and topics stay in the page. The cells are emptied first, while the table can
// still name its visible ones.
void HomeViewController::destroyContentViews()
{
    clearCachedData();
    clearAllVisibleTableViewCell();
    if (m_themeScrollView)
        m_themeScrollView->setDelegate(nullptr);
    if (m_homeTableView) {
        m_homeTableView->setDelegate(nullptr);
        m_homeTableView->setDataSource(nullptr);
    }
    for (View* v : std::initializer_list<View*>{m_focusScrollView.data(), m_themeScrollView.data()})
        if (v)
            v->removeAndDelete();
    if (m_homeTableView) {
        // Detached before the table is deleted, because a child view would go with it.
        // reConstructHomePage() puts the same pull header on the new table.
        if (m_refreshHeaderView)
            m_refreshHeaderView->removeFromSuperview();
        m_homeTableView->removeAndDelete();
    }
    // All four have to be null here, since the init methods build a part only when its pointer is
    // empty.
    m_focusScrollView = nullptr;
    m_themeScrollView = nullptr;
    m_tableHeaderView = nullptr;
    m_homeTableView = nullptr;
}

void HomeViewController::viewDidUnload()
{
    VideoPlayBaseController::viewDidUnload();
    // Lets the next initFocusScrollView() start the carousel without the launch delay.
    // viewDidAppear() clears it again.
    m_bViewsUnloadedForMemory = true;
    if (m_themeScrollView)
        m_themeScrollView->setDelegate(nullptr);
    if (m_refreshHeaderView)
        m_refreshHeaderView->setDelegate(nullptr);
    // The view pointers are dropped, not deleted here. Null pointers make the next viewDidLoad()
    // build each part anew.
    m_refreshHeaderView = nullptr;
    m_focusScrollView = nullptr;
    m_themeScrollView = nullptr;
    m_tableHeaderView = nullptr;
    m_homeTableView = nullptr;
    m_background = nullptr;
    // The page steps back as delegate before the manager is destroyed, so no callback reaches it
    // during the teardown.
    if (m_channelVideoManager)
        m_channelVideoManager->setDelegate(nullptr);
    m_channelVideoManager.reset();
    m_focusSmallImgDownloader.reset();
    m_focusTopicsItem = nullptr;
    // Cancelling comes before the ids are zeroed, because initializeRequestID() stops nothing by
    // itself.
    DataCenter::sharedCenter().cancelDataRequest(RequestOwner(guard()));
    initializeRequestID();
}

void HomeViewController::viewWillAppear(bool animated)
{
    if (NavigationController* navigation = navigationController())
        navigation->setNavigationBarHidden(true);
    VideoPlayBaseController::viewWillAppear(animated);
    // Offline, entering the page is recorded here and does not wait for the loading page to report
    // its end. Without the flag showNetworkErrTipView() stays silent.
    if (platform::service<HomePageShell>()->isOfflineState())
        m_bHaveEnterHomePage = true;
    // First asks for whatever the page lacks, then lets refreshVideoView() replace content that
    // has grown old. On a first visit the second call does nothing, as no load time is recorded
    // yet.
    requestVideoData();
    refreshVideoView(false);
    if (_QVHeaderBar* bar = headerBar())
        bar->willAppeared();
    // The history is fetched while the loading page or the guidance is still unfinished. Once both
    // are done, a return to the page does not ask again from here.
    if ((!m_bLoadingViewFinished || !m_bUserGuidanceFinished) && homeNetworkReachable())
        loadPlayRemindingData();
}

void HomeViewController::viewDidAppear(bool animated)
{
    VideoPlayBaseController::viewDidAppear(animated);
    if (m_focusScrollView)
        m_focusScrollView->focusScrollViewWillAppear();
    m_bViewsUnloadedForMemory = false;
}

void HomeViewController::viewWillDisappear(bool animated)
{
    VideoPlayBaseController::viewWillDisappear(animated);
    // The carousel keeps its state when the page disappears because the player screen covers it.
    // In other cases it is told both steps at once.
    if (!platform::service<VideoPlayerScreen>()->isBeingShowed() && m_focusScrollView) {
        m_focusScrollView->focusScrollViewWillDisappear();
        m_focusScrollView->focusScrollViewDidDisappear();
    }
    removeUserGuidanceOverlay();
    // Drops the repeats that askAgainWhenUnanswered() arranged. The page asks for its data itself
    // when it appears again.
    NimbServiceRecovery::shared().dropAll(guard().ref());
}

void HomeViewController::viewDidDisappear(bool animated)
{
    VideoPlayBaseController::viewDidDisappear(animated);
    // Recorded on leaving, because refreshVideoView() uses it on the return to tell a change of
    // tab from a page pushed on top.
    m_bChannelChanged = isChannelChanged();
    if (m_playRemindingView && m_playRemindingView->isAnimating())
        m_playRemindingView->stopAndRemove();
}

// Judges by the depth of the stack whether the page was left for another channel. In a plain
// NavigationController depth 1 gives true, and a pushed page makes it 2 and gives false. A
// subclass is allowed one controller more, so depth 2 still gives true. The class names are
// compared exactly, because a cast would accept subclasses too. Without a navigation controller
// the answer is true.
bool HomeViewController::isChannelChanged() const
{
    NavigationController* navigation = navigationController();
    if (!navigation)
        return true;
    const size_t depth = navigation->viewControllers().size();
    const bool plain = QByteArray(navigation->metaObject()->className()) == NavigationController::staticMetaObject.className();
    return plain ? depth < 2 : depth < 3;
}

// Requires the first tab and no page pushed on top. A missing tab bar or navigation controller
// does not count against it, so a page standing alone is regarded as the home page.
bool HomeViewController::isInHomePageController() const
{
    if (STTabBarController* bar = tabBar(); bar && bar->selectedIndex() != 0)
        return false;
    NavigationController* navigation = navigationController();
    return !navigation || navigation->viewControllers().size() < 2;
}

// ------------------------------------------------------------ notifications

void HomeViewController::observe(const char* name, std::function<void(const platform::Notification&)> handler)
{
    // The handlers capture the page as a bare pointer, so the guard is tested before each call.
    // The handle goes into m_observers, which keeps the subscription.
    const platform::GuardRef alive = guard().ref();
    m_observers.push_back(platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromUtf8(name), nullptr, [alive, handler](const platform::Notification& n) {
            if (alive)
                handler(n);
        }));
}

void HomeViewController::registerNotifications()
{
    VideoPlayBaseController::registerNotifications();
    observe(kHomePageTabSelectNotification, [this](const auto&) { homePageTabSelect(); });
    // A focus answer may come under this name or under the general video list name. Both ways lead
    // to the same id check, and the first match clears the id, so a second delivery is ignored.
    observe(kNotificationGotFocusVideos,
            [this](const auto& n) { onRequestingFocusVideosFinish(responseItemFromUserInfo(n.userInfo)); });
    observe(kNotificationGotThemeInfo,
            [this](const auto& n) { onRequestingThemeVideosFinish(responseItemFromUserInfo(n.userInfo)); });
    // The handler relies on the posted object being a ChannelItem; the cast does not check it.
    observe(kNotificationChannelTopicInfoUpdate,
            [this](const auto& n) { onRequestingChanelsInfoFinish(static_cast<const ChannelItem*>(n.object)); });
    observe(kNotificationGotVideoList,
            [this](const auto& n) { onRequestingChanelDataFinish(responseItemFromUserInfo(n.userInfo)); });
    observe(kNotificationGotRootControlData, [this](const auto& n) { gotRootControlData(n.userInfo); });
    observe(kNSNotificationDidShowPlayRecord, [this](const auto&) { didShowPlayRecord(); });
    observe(kLILoadingViewDidFinishedNotification, [this](const auto&) { recoverHomePageAfterLoading(); });
    observe(kNotificationGotUpdateResult,
            [this](const auto& n) { didGetUpdateState(responseItemFromUserInfo(n.userInfo)); });
    observe(kHomeReinitializeService, [this](const auto&) { reinitService(); });
    const platform::GuardRef alive = guard().ref();
    auto& center = platform::NotificationCenter::defaultCenter();
    m_observers.push_back(center.addObserver(platform::UIApplicationWillEnterForegroundNotification, nullptr,
                                             [this, alive](const auto&) {
                                                 if (alive)
                                                     appWillEnterForeGround();
                                             }));
    m_observers.push_back(center.addObserver(platform::UIApplicationDidEnterBackgroundNotification, nullptr,
                                             [this, alive](const auto&) {
                                                 if (alive)
                                                     appDidEnterBackground();
                                             }));
}

void HomeViewController::removeNotifications()
{
    VideoPlayBaseController::removeNotifications();
    // These two are subscribed on demand and held in members of their own, so they are released
    // separately.
    m_historyUploadObserver.reset();
    m_guidanceObserver.reset();
}

// Scrolls to the top when the home tab is selected while the page is the sole controller on its
// stack. When there is a tab bar, the selected controller also has to be this page's navigation
// controller.
void HomeViewController::homePageTabSelect()
{
    NavigationController* navigation = navigationController();
    if (!navigation || navigation->viewControllers().size() != 1 || navigation->viewControllers().front() != this)
        return;
    if (STTabBarController* bar = tabBar(); bar && bar->selectedViewController() != navigation)
        return;
    if (m_homeTableView)
        m_homeTableView->setContentOffset(Point(0, 0));
}

// The play record list shows more than the banner does, so a banner still on screen is taken away.
void HomeViewController::didShowPlayRecord()
{
    if (m_playRemindingView && m_playRemindingView->isAnimating())
        m_playRemindingView->stopAndRemove();
}

// Not forced: a short trip to the background leaves the page as it is, and the age check in
// refreshVideoView() decides.
void HomeViewController::appWillEnterForeGround()
{
    refreshVideoView(false);
}

void HomeViewController::appDidEnterBackground()
{
    // Stays set until a refresh runs to its end. If the content is still fresh on the return, the
    // flag counts again at the next appearance.
    m_bEnterBackGroud = true;
}

void HomeViewController::gotRootControlData(const QVariantMap& userInfo)
{
    // The presence of the key triggers the rebuild, whatever its value. The new layout reads the
    // setting from the configuration centre.
    if (userInfo.contains(QStringLiteral("showThemes")))
        reConstructHomePage();
}

void HomeViewController::networkChangedReachable()
{
    // Cancelling first sets the ids to 0, otherwise the request methods would take the old
    // requests for pending and not ask again. Videos already loaded are kept, so the focus list is
    // fetched only if it is empty.
    if (isInHomePageController()) {
        cancelRequest(m_focusVideoRequestId);
        cancelRequest(m_themeVideoRequestId);
        cancelRequest(m_chanelsInfoRequestId);
        clearCachedData();
        initializeRequestID();
        // Start-up data is asked for again while no usable answer has come; initServiceSucceed()
        // keeps the flag.
        if (!m_bInitSuccess)
            requestInitData(true);
        requestVideoData();
        if (m_channelVideoManager)
            m_channelVideoManager->updateChannelInfo(channelItem());
    }
    // Runs even when another page is in front, since a waiting login does not depend on the home
    // page. The flag is cleared before the login, so one return of the network starts one attempt.
    const auto shell = platform::service<HomePageShell>();
    if (shell->needAutoLoginWhenInternetConnect()) {
        shell->setNeedAutoLoginWhenInternetConnect(false);
        loginStoredUser();
    }
}

// Called when the loading page has gone. From here on error tips may show, and the end of the
// guidance is watched. The observer is created once, however often the notification comes.
void HomeViewController::recoverHomePageAfterLoading()
{
    m_bLoadingViewFinished = true;
    m_bHaveEnterHomePage = true;
    if (!m_guidanceObserver.isActive()) {
        const platform::GuardRef alive = guard().ref();
        m_guidanceObserver = platform::NotificationCenter::defaultCenter().addObserver(
            QString::fromUtf8(kHomeGuidanceDidFinish), nullptr, [this, alive](const auto&) {
                if (alive)
                    userGuidanceDidFinished();
            });
    }
    // If the guidance ended earlier the banner can show now; otherwise userGuidanceDidFinished()
    // shows it.
    if (m_bUserGuidanceFinished)
        showPlayRemindingView();
    showUserGuidanceOverlay();
}

// Shows the banner if the history has already delivered a record. If it has not, the flag set here
// lets onLoadPlayRemindingDataSucceed() show it later.
void HomeViewController::userGuidanceDidFinished()
{
    showPlayRemindingView();
    m_bUserGuidanceFinished = true;
}

// ------------------------------------------------------------ content

void HomeViewController::initializeRequestID()
{
    // Zero means that nothing is pending. This only forgets the ids, so requests still under way
    // have to be cancelled beforehand.
    m_focusVideoRequestId = 0;
    m_chanelsInfoRequestId = 0;
    m_themeVideoRequestId = 0;
}

// Takes the id by reference and leaves it at 0, which allows the caller to send a new request
// straight away.
void HomeViewController::cancelRequest(int& requestId)
{
    if (requestId != 0)
        DataCenter::sharedCenter().cancelDataRequestWithRequestID(requestId);
    requestId = 0;
}

// Gives 0 for an answer without a request item. As 0 also stands for an idle field, callers check
// that their own id is nonzero before they compare.
int HomeViewController::handledRequestId(const ResponseItemPtr& response) const
{
    return response && response->requestItem ? response->requestItem->requestID : 0;
}

// On a fresh page the first call does nothing, because the focus topic is unknown. The last call
// splits the channel's topics and then asks for the focus videos itself. On later calls the first
// one does the work when the list has been emptied.
void HomeViewController::requestVideoData()
{
    requestHomePageFocusVideos();
    requestHomePageThemeVideos();
    requestHomePageTopics();
}

void HomeViewController::requestHomePageTopics()
{
    // The order of the conditions matters: updateVideoChannelInfo() changes state and is reached
    // only when there are no sections yet and no channel request is pending.
    if (m_chanelInfoArray.isEmpty() && m_chanelsInfoRequestId == 0 && updateVideoChannelInfo()) {
        requestSuggestionVideoChanelInfoDone();
        m_bLoadDataSuccess = true;
    }
}

// Splits the channel's topics into the carousel's source and the table sections. Types 1, 0, 2, 0
// give the first as focus topic and the second and fourth as sections 0 and 1; type 2 is left out.
// If several have type 1, the last one is used.
bool HomeViewController::updateVideoChannelInfo()
{
    if (m_channelVideoManager)
        m_channelVideoManager->updateChannelInfo(channelItem());
    const ChannelItemPtr channel = channelItem();
    // Fewer than two topics are treated as a channel that has not arrived. Returning before the
    // clear keeps the sections already there.
    if (!channel || channel->topicList.size() < 2)
        return false;
    m_chanelInfoArray.clear();
    for (const ChannelTopicItemPtr& topic : channel->topicList) {
        if (!topic)
            continue;
        if (topic->topicType == QLatin1String("1"))
            m_focusTopicsItem = topic;
        else if (topic->topicType != QLatin1String("2"))
            m_chanelInfoArray.append(topic);
    }
    return true;
}

// Having sections means that the split has run, so the focus topic may be known now and the focus
// request is tried. Without sections the load counts as failed.
void HomeViewController::requestSuggestionVideoChanelInfoDone()
{
    if (!m_chanelInfoArray.isEmpty()) {
        requestHomePageFocusVideos();
        return;
    }
    m_bLoadDataSuccess = false;
    showNetworkErrTipView();
}

void HomeViewController::requestHomePageFocusVideos()
{
    // Each condition would make a request pointless: videos are present, an answer is awaited, or
    // the topic or its address is unknown. A caller who wants fresh videos has to empty the list
    // and cancel the pending request first.
    if (!m_focusVideos.isEmpty() || m_focusVideoRequestId != 0 || !m_focusTopicsItem
        || m_focusTopicsItem->requestUrl.isEmpty())
        return;
    auto item = ChannelRequestItem::requestItemWithOwner(RequestOwner(guard()));
    item->cateCode = QStringLiteral("0");
    item->topicItem = m_focusTopicsItem;
    item->page = QStringLiteral("1");
    item->size = QString::number(kFocusPageSize);
    m_focusVideoRequestId = OpenChannelExtend::requestOpenVideoList(DataCenter::sharedCenter(), item);
}

void HomeViewController::requestHomePageThemeVideos()
{
    // Unlike the focus request this one does not look for existing content, so each call fetches
    // the themes again unless a request is already pending.
    if (!homeConfig().showThemes() || m_themeVideoRequestId != 0)
        return;
    auto item = RequestItem::requestItemWithOwner(RequestOwner(guard()));
    item->size = QString::number(kThemePageSize);
    m_themeVideoRequestId = HomePageExtend::requestThemeInfo(DataCenter::sharedCenter(), item);
}

void HomeViewController::onRequestingChanelDataFinish(const ResponseItemPtr& response)
{
    // The general list notification also carries answers to other requests; the id picks out the
    // one for the carousel.
    if (m_focusVideoRequestId != 0 && handledRequestId(response) == m_focusVideoRequestId)
        onRequestingFocusVideosFinish(response);
}

void HomeViewController::onRequestingFocusVideosFinish(const ResponseItemPtr& response)
{
    // Answers to cancelled or replaced requests no longer match the id and are dropped here.
    if (!response || m_focusVideoRequestId == 0 || handledRequestId(response) != m_focusVideoRequestId)
        return;
    // Cleared before a repeat is arranged, because requestHomePageFocusVideos() refuses to send
    // while the id is nonzero.
    m_focusVideoRequestId = 0;
    askAgainWhenUnanswered(QStringLiteral("home focus"), response, &HomeViewController::requestHomePageFocusVideos);
    const VideoAlbumList videos = ChannelVideoManager::jsonArrayFromResponseItem(response);
    if (response->returnCode == 0 && !videos.isEmpty()) {
        m_focusVideos = videos;
        requestFocusVideoBasicInfoDone();
        m_bLoadDataSuccess = true;
        return;
    }
    // A failed or empty answer is also removed from the data centre's cache. The old list stays
    // untouched.
    DataCenter::sharedCenter().clearCacheWithResponseItem(response);
    m_bLoadDataSuccess = false;
    showNetworkErrTipView();
}

void HomeViewController::requestFocusVideoBasicInfoDone()
{
    if (m_focusVideos.isEmpty()) {
        m_bLoadDataSuccess = false;
        showNetworkErrTipView();
        return;
    }
    // The starting point for both age checks in refreshVideoView(). Until it is set, an unforced
    // refresh does nothing.
    m_lastRefreshFocusDate = platform::Scheduler::shared().now();
    // The carousel starts from the first item (and keeps that as the application's index).
    if (m_focusScrollView)
        m_focusScrollView->setFocusVideoArray(m_focusVideos);
    // Comes after the carousel has its new list, because the jump is counted from the index
    // selected at that moment.
    focusVideoScrollToSpecifiedPosition();
    // Clearing goes before loading, so files of the previous list leave the cache before new ones
    // come. On the first pass no loader exists yet, and only the carousel clears its own files.
    clearInvalidCachedFocusImages();
    loadFocusVideoSmallImgs();
    // The pull header is told that loading has ended, whether or not a pull started it.
    if (m_refreshHeaderView && m_homeTableView)
        m_refreshHeaderView->refreshScrollViewDataSourceDidFinishedLoading(m_homeTableView);
}

void HomeViewController::onRequestingThemeVideosFinish(const ResponseItemPtr& response)
{
    if (!response || m_themeVideoRequestId == 0 || handledRequestId(response) != m_themeVideoRequestId)
        return;
    // Set to 0 first, so that both a repeat and the retry button can pass the check in
    // requestHomePageThemeVideos().
    m_themeVideoRequestId = 0;
    askAgainWhenUnanswered(QStringLiteral("home themes"), response, &HomeViewController::requestHomePageThemeVideos);
    const QVariantMap data = response->responseData.toMap();
    const QString webUrl = data.value(QString::fromUtf8(kNotificationThemeInfoDicKeyThemesWebUrl)).toString();
    QList<ThemeItemPtr> themes;
    for (const QVariant& v : data.value(QString::fromUtf8(kNotificationThemeInfoDicKeyThemesList)).toList())
        if (auto theme = v.value<ThemeItemPtr>())
            themes.append(theme);
    // All three parts are needed. A good return code with five themes but no list address still
    // counts as a failure and brings up the retry tip, because the button for all themes would
    // have nowhere to go.
    const bool shown = response->returnCode == 0 && !webUrl.isEmpty() && !themes.isEmpty();
    showThemesRetryTip(!shown);
    if (shown) {
        // Kept in the shell, where themeListBtnClicked() reads it.
        platform::service<HomePageShell>()->setHistoryThemeListUrl(webUrl);
        if (m_themeScrollView)
            m_themeScrollView->setThemeVideoViews(themes);
        return;
    }
    DataCenter::sharedCenter().clearCacheWithResponseItem(response);
    m_bLoadDataSuccess = false;
    showNetworkErrTipView();
}

void HomeViewController::onRequestingChanelsInfoFinish(const ChannelItem* channel)
{
    // News that takeChannelNews() does not accept changes nothing on this page.
    if (!takeChannelNews(channel))
        return;
    m_chanelsInfoRequestId = 0;
    // The topics are split anew before the focus request, since the new data may name another
    // focus topic.
    if (!updateVideoChannelInfo()) {
        m_bLoadDataSuccess = false;
        showNetworkErrTipView();
        return;
    }
    requestSuggestionVideoChanelInfoDone();
    m_bLoadDataSuccess = true;
}

// Keeps at most one tip on the strip. Without a strip the call removes the tip even when asked to
// show one, as there is nothing to put it on.
void HomeViewController::showThemesRetryTip(bool shown)
{
    if (!shown || !m_themeScrollView) {
        CustomNetWorkErrTipView::removeRetryTip(m_themesRetryTip);
        return;
    }
    if (m_themesRetryTip)
        return;
    // The tip sits 10 points below the middle of the strip: with 1024 by 270 that is (512, 145).
    const Rect strip = m_themeScrollView->bounds();
    m_themesRetryTip = CustomNetWorkErrTipView::addRetryTip(
        m_themeScrollView, Point(strip.width() / 2, strip.height() / 2 + 10), &m_themesRetry);
}

// The tip goes away before the request is sent. If the new answer fails too,
// onRequestingThemeVideosFinish() puts it back.
void HomeViewController::ThemesRetry::reTryButtonClicked()
{
    m_home->showThemesRetryTip(false);
    m_home->requestHomePageThemeVideos();
}

// Called for every answer and not just for failures, so the recovery service also learns that a
// question is settled. The name keeps focus and themes apart, and the member pointer says which
// request to repeat.
void HomeViewController::askAgainWhenUnanswered(const QString& name, const ResponseItemPtr& response,
                                                void (HomeViewController::*ask)())
{
    // Only while the page shows: shown again, it asks for them itself.
    NimbServiceRecovery::shared().settle(guard().ref(), name, isUnanswered(response.get()) && isInHomePageController(),
                                         [this, ask] { (this->*ask)(); });
}

// Three conditions hold the tip back: another page is in front, the last load succeeded, or the
// page has not been entered and the loading page may still cover it.
void HomeViewController::showNetworkErrTipView()
{
    if (isInHomePageController() && !m_bLoadDataSuccess && m_bHaveEnterHomePage)
        createNetworkErrTipView(nullptr);
}

// The carousel moves by a distance, not to a position: with index 4 wanted and 1 selected it is
// told 3. An index of -1 or one past the end of the list is ignored, which also covers an empty
// list.
void HomeViewController::focusVideoScrollToSpecifiedPosition()
{
    const int wanted = platform::service<HomePageShell>()->focusVideoIndex();
    if (m_focusScrollView && wanted >= 0 && wanted < m_focusVideos.size())
        m_focusScrollView->autoScrollFrameNumber(wanted - m_focusScrollView->selectedIndex());
}

void HomeViewController::loadFocusVideoSmallImgs()
{
    // Made on first use. The loader holds a plain pointer to the sink, so the sink is created
    // first and kept in a member.
    if (!m_focusSmallImgDownloader) {
        m_smallPictureSink = std::make_unique<SmallPictureSink>();
        m_focusSmallImgDownloader = std::make_unique<QVImageLoader>(QString::fromUtf8(kHomeSmallFocusFolder),
                                                                    m_smallPictureSink.get(), true, true);
    }
    for (const VideoAlbumPtr& album : m_focusVideos) {
        const QString url = album && album->albumInfo ? album->albumInfo->bigVerImageUrl : QString();
        // Only plain http addresses ending in .jpg that are not cached yet are fetched. An https
        // address or a .png is passed over, and so is an album without picture details, whose
        // address is empty.
        if (url.startsWith(QLatin1String("http://")) && url.endsWith(QLatin1String(".jpg"))
            && !m_focusSmallImgDownloader->isImageCachedWithURL(url))
            m_focusSmallImgDownloader->loadImageWithURL(url, nullptr);
    }
}

// Builds the list of file names that the current videos still need and has the cache delete the
// rest. m_focusVideos must already hold the new list, or the wrong files would be kept.
void HomeViewController::clearInvalidCachedFocusImages()
{
    if (m_focusSmallImgDownloader && m_focusSmallImgDownloader->downloadCache()) {
        QStringList keep;
        for (const VideoAlbumPtr& album : m_focusVideos) {
            const QString url = album && album->albumInfo ? album->albumInfo->bigVerImageUrl : QString();
            if (!url.isEmpty())
                keep << m_focusSmallImgDownloader->downloadCache()->fileNameWithURL(url);
        }
        m_focusSmallImgDownloader->downloadCache()->clearExtraFiles(keep);
    }
    if (m_focusScrollView)
        m_focusScrollView->clearInvalidCachedFocusImages();
}

// Replaces content that has grown old. Without force four things are needed: a connection, an
// earlier load, a change of channel or a stay in the background, and an age above
// kRefreshInterval. With force these checks are skipped.
void HomeViewController::refreshVideoView(bool force)
{
    const double now = platform::Scheduler::shared().now();
    const std::optional<double> elapsed =
        m_lastRefreshFocusDate ? std::optional<double>(now - *m_lastRefreshFocusDate) : std::nullopt;
    if (!force) {
        if (!homeNetworkReachable() || !m_lastRefreshFocusDate || !(m_bChannelChanged || m_bEnterBackGroud)
            || !(elapsed && *elapsed > kRefreshInterval))
            return;
    }
    // Emptying the list and cancelling the pending request open the way for the new one. The
    // stored index goes back to 0 because it belonged to the old list.
    if (!m_focusVideos.isEmpty()) {
        platform::service<HomePageShell>()->setLastFocusIndex(0);
        m_focusVideos.clear();
        cancelRequest(m_focusVideoRequestId);
        requestHomePageFocusVideos();
    }
    if (homeConfig().showThemes()) {
        cancelRequest(m_themeVideoRequestId);
        requestHomePageThemeVideos();
    }
    // The topics have a longer life than the videos. Below kColumnsRefreshInterval the manager
    // works again with the channel at hand; from that age on, or when no load time exists, the
    // channel itself is fetched again, provided that sections are present.
    if (elapsed && *elapsed < kColumnsRefreshInterval) {
        if (m_channelVideoManager)
            m_channelVideoManager->updateChannelInfo(channelItem());
    } else if (!m_chanelInfoArray.isEmpty()) {
        cancelRequest(m_chanelsInfoRequestId);
        ChannelDataManager::sharedInstance().updateChannelInfoWithChannelItem(channelItem());
    }
    clearCachedData();
    clearAllVisibleTableViewCell();
    if (m_homeTableView)
        m_homeTableView->setContentOffset(Point(0, 0));
    // Both reasons are used up only here. The early return above leaves them set for the next try.
    m_bChannelChanged = false;
    m_bEnterBackGroud = false;
}

void HomeViewController::reConstructHomePage()
{
    // A view that is not loaded needs no rebuild, because viewDidLoad() will read the current
    // setting.
    if (!isViewLoaded())
        return;
    destroyContentViews();
    setupUIFrame();
    if (m_refreshHeaderView && m_homeTableView)
        m_homeTableView->addSubview(m_refreshHeaderView);
    if (m_focusScrollView && !m_focusVideos.isEmpty())
        m_focusScrollView->setFocusVideoArray(m_focusVideos);
    // Chiefly fetches the themes for the new, empty strip. The focus request sends nothing while
    // the videos are still held.
    requestVideoData();
    if (m_channelVideoManager)
        m_channelVideoManager->updateChannelInfo(channelItem());
}

void HomeViewController::clearCachedData()
{
    // The posters load their pictures themselves; nothing else is pending.
}

void HomeViewController::clearAllVisibleTableViewCell()
{
    if (!m_homeTableView)
        return;
    // The cast picks out the topic rows; cells of other kinds are left alone.
    for (TableViewCell* cell : m_homeTableView->visibleCells())
        if (auto* row = qobject_cast<ChannelTopicCustomCell*>(cell))
            row->clearVideoPosterView();
}

QDateTime HomeViewController::refreshTableHeaderDataSourceLastUpdated() const
{
    return platform::Scheduler::shared().currentDate();
}

// ------------------------------------------------------------ table

double HomeViewController::heightForRowAtIndexPath(TableView*, const IndexPath& path)
{
    // The section number comes from the manager, while the layout is looked up in the page's own
    // topic array. A section outside that array gets the horizontal height.
    const bool vertical = path.section >= 0 && path.section < m_chanelInfoArray.size()
        && ChannelVideoManager::isVerticalLayout(m_chanelInfoArray[path.section]);
    return vertical ? kVerticalRowHeight : kHorizontalRowHeight;
}

// Fills the row just before it shows. A section without a topic gets a null topic and an empty
// list, which keeps a reused row from showing the videos of its last use. Section 0 hides the
// dividing picture, as no section stands above it.
void HomeViewController::willDisplayCell(TableView*, TableViewCell* cell, const IndexPath& path)
{
    auto* row = qobject_cast<ChannelTopicCustomCell*>(cell);
    if (!row)
        return;
    row->splitImageView()->setHidden(path.section == 0);
    const ChannelTopicItemPtr topic =
        path.section >= 0 && path.section < m_chanelInfoArray.size() ? m_chanelInfoArray[path.section] : nullptr;
    row->updateCellWithTopicItem(topic, topic && m_channelVideoManager
                                            ? m_channelVideoManager->topicVideosForTopicID(topic->topicID)
                                            : VideoAlbumList());
}

void HomeViewController::scrollViewDidScroll(ScrollView* scrollView)
{
    // Scrolling of other views must not move the pull header, hence the comparison with the home
    // table.
    if (m_refreshHeaderView && scrollView == m_homeTableView)
        m_refreshHeaderView->refreshScrollViewDidScroll(scrollView);
}

void HomeViewController::scrollViewDidEndDragging(ScrollView* scrollView, bool)
{
    if (m_refreshHeaderView && scrollView == m_homeTableView)
        m_refreshHeaderView->refreshScrollViewDidEndDragging(scrollView);
}

// Called by the manager when videos have arrived. The reload leads to willDisplayCell(), which
// reads them from the manager topic by topic.
void HomeViewController::updateTopicVideos()
{
    if (m_homeTableView)
        m_homeTableView->reloadData();
}

void HomeViewController::onLoadingTopicVideosFailed()
{
    showNetworkErrTipView();
}

// ------------------------------------------------------------ taps

void HomeViewController::loggingVideoViewTouch(View* tile)
{
    // Records the tap and opens nothing. Tiles of another kind or without an album are ignored.
    // The video id comes from the album's details, or from singleVid when there are none.
    auto* poster = dynamic_cast<VideoPosterViewForHome*>(tile);
    const VideoAlbumPtr album = poster ? poster->videoAlbum() : nullptr;
    if (!album)
        return;
    const VideoAlbumInfoPtr info = album->albumInfo;
    LogCenterHomePageExtend::loggingClickRecommendVideoWithAid(
        QString::number(album->aid), QString::number(info ? info->vid : album->singleVid), poster->columnID(),
        info ? info->actionUrl : QString());
}

void HomeViewController::titleButtonDidClick(const ChannelTopicItemPtr& topic)
{
    if (!topic)
        return;
    // toInt() gives 0 when the code is not a number, and that 0 is passed on to the tab bar.
    if (STTabBarController* bar = tabBar())
        bar->selectRelativeChannelWithCatecode(topic->jumpCateCode.toInt());
    LogCenterHomePageExtend::loggingDirectToChannelEventWithColumnID(topic->topicID);
}

void HomeViewController::themeVideoViewTouched(ThemeVideoView* view)
{
    const ThemeItemPtr theme = view ? view->themeItem() : nullptr;
    if (!theme)
        return;
    LogCenterTopics::loggingTapThemeItemWithCurrentChannelID(channelID(), theme->themeId);
    // The address is dispatched through the application as an action. Every value is encoded on
    // its own, so that an ampersand or equals sign in the theme's address or title cannot end its
    // parameter early.
    Application::shared().openURL(QString::fromUtf8(kHomeThemeAction)
                                      .arg(encoded(theme->webUrl), encoded(QStringLiteral("1")),
                                           encoded(QStringLiteral("1")), encoded(theme->title),
                                           encoded(QStringLiteral("1"))));
}

void HomeViewController::themeListBtnClicked()
{
    // The tap is recorded even when no list address is known and nothing opens.
    LogCenterTopics::loggingTapThemeMoreWithCurrentChannelID(channelID());
    const QString listUrl = platform::service<HomePageShell>()->historyThemeListUrl();
    if (listUrl.isEmpty())
        return;
    Application::shared().openURL(QString::fromUtf8(kHomeThemeListAction)
                                      .arg(encoded(listUrl), encoded(QStringLiteral("1")), encoded(QStringLiteral("0")),
                                           encoded(QString::fromUtf8(kThemeTitle))));
}

void HomeViewController::focusScrollViewOpenDetailPage(const VideoAlbumPtr& album, const QString& enterSource)
{
    enterMidPageWithVideoAlbum(album, true, enterSource);
}

void HomeViewController::focusScrollViewPresentPlayer(const VideoAlbumPtr& album, const QVariantMap& userInfo)
{
    if (!album)
        return;
    // Written into the album that the caller shares, not into a copy. An entry with the same key
    // is replaced.
    for (auto it = userInfo.begin(); it != userInfo.end(); ++it)
        album->userInfo.insert(it.key(), it.value());
    playVideoWithVideoAlbum(album);
}

void HomeViewController::focusScrollViewPerformAction(const QString& actionUrl, const QString& title)
{
    platform::service<ActivityZoneAction>()->doActionWithActivityZoneInfo(actionUrl, title);
}

void HomeViewController::focusScrollViewSelectedIndexChanged(int index)
{
    platform::service<HomePageShell>()->setLastFocusIndex(index);
}

// ------------------------------------------------------------ reminder

void HomeViewController::loadPlayRemindingData()
{
    const auto history = platform::service<HomePlayHistory>();
    const UserCenterSyncStatus status = history->historySyncStatus();
    // Records made while logged out are still on their way up, so a list read now could lack them.
    // The page waits for the end of the upload and then runs this method again. The observer is
    // set up once and stays until removeNotifications().
    if (status == UserCenterSyncStatus::Uploading) {
        if (!m_historyUploadObserver.isActive()) {
            const platform::GuardRef alive = guard().ref();
            m_historyUploadObserver = platform::NotificationCenter::defaultCenter().addObserver(
                QString::fromUtf8(kHomeHistoryUploadFinish), nullptr, [this, alive](const auto&) {
                    if (alive)
                        historyUploadFinish();
                });
        }
        return;
    }
    // The answer may come later, when the page is gone, so both callbacks test the guard before
    // they use it.
    const platform::GuardRef alive = guard().ref();
    history->requestHistoryList(
        1, kHistoryPageSize,
        [this, alive](const QList<HistoryItemPtr>& records) {
            if (alive)
                onLoadPlayRemindingDataSucceed(records);
        },
        [this, alive] {
            if (alive)
                onLoadPlayRemindingDataFailed();
        });
}

void HomeViewController::historyUploadFinish()
{
    loadPlayRemindingData();
}

void HomeViewController::onLoadPlayRemindingDataSucceed(const QList<HistoryItemPtr>& records)
{
    if (records.isEmpty())
        return;
    QList<PRPlayRecordingItemPtr> items;
    // Null records are dropped here, which allows the loop below to use historyItem without a
    // check.
    for (const HistoryItemPtr& record : records) {
        if (record)
            items.append(std::make_shared<PRPlayRecordingItem>(record));
    }
    PRPlayRecordingItem::sortByViewTime(items);
    // Takes the first record in the sorted order that has an offered category and was not watched
    // to the end. With types 3, 2 (finished) and 7 (unfinished) the third is chosen. If none fits,
    // the earlier choice stays.
    for (const PRPlayRecordingItemPtr& item : items) {
        const int type = item->historyItem->videoType;
        const bool offered = std::find(std::begin(kHomeReminderCategories), std::end(kHomeReminderCategories), type)
            != std::end(kHomeReminderCategories);
        if (offered && !item->isVideoPlayEnd) {
            m_playRecordingItem = item;
            break;
        }
    }
    // If the loading page or the guidance is still open, the record just waits; the handler for
    // the end of that stage shows the banner.
    if (m_bLoadingViewFinished && m_bUserGuidanceFinished)
        showPlayRemindingView();
}

// Makes the banner from the first record that it is asked to show and returns the same banner
// afterwards. A record chosen later does not change it.
PlayRemindingView* HomeViewController::playRemindingView()
{
    if (!m_playRemindingView && m_playRecordingItem) {
        m_playRemindingView = new PlayRemindingView(m_playRecordingItem);
        m_playRemindingView->setDelegate(this);
    }
    return m_playRemindingView.data();
}

void HomeViewController::showPlayRemindingView()
{
    // Leaves a running banner alone, as several events can lead here close together.
    if (!m_playRecordingItem || (m_playRemindingView && m_playRemindingView->isAnimating()))
        return;
    PlayRemindingView* banner = playRemindingView();
    if (!banner)
        return;
    view()->addSubview(banner);
    banner->setCenter(kHomeReminderCentre);
    // The banner could be deleted before the presentation ends, so the callback holds it weakly.
    // It takes the banner off the screen without deleting it, and playRemindingView() can hand it
    // out again.
    QPointer<PlayRemindingView> shown(banner);
    banner->presentWithDuration(8.0, 1.0, view(), [shown] {
        if (shown && shown->superview())
            shown->removeFromSuperview();
    });
    // Read from the banner and not from m_playRecordingItem, because the banner may have been made
    // for an earlier record. The log then names what the user sees.
    const PRPlayRecordingItemPtr item = banner->playRecordingItem();
    LogCenterPlayingHistory::loggingPlayingHistoryPopUpLastPlayWithAid(QString::number(item->categoryID),
                                                                      QString::number(item->videoID));
}

void HomeViewController::playRemindingViewTouched(PlayRemindingView*, const PRPlayRecordingItemPtr& item)
{
    if (!item)
        return;
    enterMidPageWithVideoAlbum(VideoAlbumPlayRecording::videoAlbumWithPlayRecordingItem(*item), true,
                               QString::fromUtf8(kReminderEnterSource));
}

// ------------------------------------------------------------ account

QString HomeViewController::getLastTimeLoginUser()
{
    // No current user and a user without a passport give the same answer, a null string.
    const UserInterfacePtr user = UserCenter::shareInstance().getCurrentUser();
    const QString passport = user ? user->getModelPassport() : QString();
    return passport.isEmpty() ? QString() : passport;
}

// Decides how the stored account comes back at launch. A provider account just hands over its
// passport, and any other account logs in now or once there is a network. Without a stored user
// the waiting flag is not touched.
void HomeViewController::autoLogin()
{
    const UserInterfacePtr user = UserCenter::shareInstance().getCurrentUser();
    if (!user)
        return;
    const auto shell = platform::service<HomePageShell>();
    if (homeIsProviderAccount(*user)) {
        shell->setPassport(user->getModelPassport());
        return;
    }
    if (shell->isOfflineState()) {
        // networkChangedReachable() reads this flag and performs the login when the connection
        // returns.
        shell->setNeedAutoLoginWhenInternetConnect(true);
        return;
    }
    shell->setNeedAutoLoginWhenInternetConnect(false);
    loginStoredUser();
}

// Repeats the check for provider accounts because networkChangedReachable() calls it directly,
// without passing through autoLogin().
void HomeViewController::loginStoredUser()
{
    const UserInterfacePtr user = UserCenter::shareInstance().getCurrentUser();
    if (!user)
        return;
    if (homeIsProviderAccount(*user)) {
        platform::service<HomePageShell>()->setPassport(user->getModelPassport());
        return;
    }
    // The outcome reaches the client through the user centre's login broadcasts.
    UserCenterStoredLogin::shared().login();
}

void HomeViewController::launchDidShowLoadingView(bool online)
{
    // Start-up data is asked for only with a connection; networkChangedReachable() makes up for it
    // later. Offline the page counts as entered straight away, so that error tips may show.
    if (online)
        requestInitData(true);
    requestVideoData();
    if (!online)
        m_bHaveEnterHomePage = true;
    autoLogin();
}

// ------------------------------------------------------------ promotion page

void HomeViewController::pushNotifiyActivityZoneUpdate(const QUrl& url, const QString& title)
{
    pushNotifiyActivityZoneUpdate(url.toString(QUrl::FullyEncoded), title);
}

void HomeViewController::pushNotifiyActivityZoneUpdate(const QString& url, const QString& title)
{
    // Address and title are kept in members, because the page may open only after a delay.
    m_activityURL = url;
    m_activityWebTitle = title;
    goToActivityZone();
}

void HomeViewController::goToActivityZone()
{
    if (m_activityURL.isEmpty())
        return;
    // Something presented over the front page has to go first. The page itself is checked before
    // its navigation controller, and the first one that presents does the dismissing.
    ViewController* presenter = presentedViewController() ? this : nullptr;
    if (!presenter)
        if (NavigationController* navigation = navigationController(); navigation && navigation->presentedViewController())
            presenter = navigation;
    if (!presenter) {
        enterActivityZoneViewController();
        return;
    }
    // The dismissal is not animated, and the tenth of a second lets it finish before the next page
    // comes. The delayed call is bound to the page's guard, as the lambda uses the page without a
    // check.
    presenter->dismissViewControllerAnimated(false);
    platform::performAfterDelay(guard(), 0.1, [this] { enterActivityZoneViewController(); });
}

void HomeViewController::enterActivityZoneViewController()
{
    // Only an address that is itself an action address is dispatched; an
    // outside page that merely carries one in its query opens as a page.
    if (const std::optional<QString> action = ActionUrlParsUtility::ownActionURL(m_activityURL)) {
        m_activityURL = *action;
        Application::shared().openURL(m_activityURL);
        return;
    }
    std::unique_ptr<ViewController> page =
        platform::service<ActivityWebPageMaker>()->makeWebPage(m_activityURL, m_activityWebTitle);
    // With no page maker installed the result is null and nothing opens. Otherwise the shell takes
    // over ownership.
    if (page)
        platform::service<HomePageShell>()->pushNewViewController(std::move(page));
}

// ------------------------------------------------------------ service check

void HomeViewController::didGetUpdateState(const ResponseItemPtr& response)
{
    // A failure is reported according to what the user sees: the loading page handles it while it
    // is shown, the home page raises the alert, and on other pages nothing happens.
    if (response && response->returnCode == 0) {
        initServiceSuccess();
        return;
    }
    if (platform::service<HomePageShell>()->isLoadingPageShown())
        initServiceFailed();
    else if (isInHomePageController())
        showNetworkNotReachable(false);
}

// Works as a latch. The first failure finds the flag set, clears it and raises the alert; a second
// one finds it cleared and returns. The alert can come again once the shell's flag is set to true.
void HomeViewController::showNetworkNotReachable(bool show)
{
    const auto shell = platform::service<HomePageShell>();
    if (!shell->networkReachable())
        return;
    shell->setNetworkReachable(false);
    shell->cannotConnectToServiceAlert(show);
}

void HomeViewController::onRequestingInitDataFinish(const ResponseItemPtr& response)
{
    // A good return code is not enough: an answer with an empty dictionary counts as a failure.
    const bool usable = response && response->returnCode == 0 && !response->responseDictionary().isEmpty();
    initServiceSucceed(usable);
}

void HomeViewController::onRequestingInitDataFail(const ResponseItemPtr&)
{
    initServiceSucceed(false);
}

void HomeViewController::initServiceSucceed(bool succeeded)
{
    // Stored before the posts, so that observers called from them find the new state. While it is
    // false, networkChangedReachable() asks for the start-up data again.
    m_bInitSuccess = succeeded;
    auto& center = platform::NotificationCenter::defaultCenter();
    if (succeeded) {
        center.post(QString::fromUtf8(kHomeInitServiceSuccess), nullptr);
        return;
    }
    if (platform::service<HomePageShell>()->isLoadingPageShown())
        center.post(QString::fromUtf8(kHomeInitServiceFailed), nullptr);
    else if (isInHomePageController())
        showNetworkNotReachable(false);
}

// ------------------------------------------------------------ overlay guidance

void HomeViewController::showUserGuidanceOverlay()
{
    if (m_userGuidanceOverlay)
        return;
    STTabBarController* bar = tabBar();
    // Laid over the tab bar's view and not the page's own, so that it covers the bars as well.
    // Without a tab bar there is no guidance.
    View* host = bar ? bar->view() : nullptr;
    if (!host)
        return;
    UGOverlayView* overlay =
        UGUserGuidanceViewController::shouldShowUserGuidanceOverlayView({QString::fromUtf8(kHomeGuidanceOverlayPicture)});
    // A null result means that the guidance for this picture is not to be shown now.
    if (!overlay)
        return;
    overlay->setDelegate(this, guard());
    overlay->setAnchorPosition(Point(kGuidanceOverlayAnchorX, kGuidanceOverlayAnchorY));
    overlay->setFrame(Rect(0, 0, 1024, 768));
    host->addSubview(overlay);
    m_userGuidanceOverlay = overlay;
}

// Called when the page is left, because the overlay lives in the tab bar's view and would stay
// over the next page. The member is emptied first, so code that runs during the removal no longer
// finds the overlay.
void HomeViewController::removeUserGuidanceOverlay()
{
    if (!m_userGuidanceOverlay)
        return;
    UGOverlayView* overlay = m_userGuidanceOverlay.data();
    m_userGuidanceOverlay = nullptr;
    overlay->removeAndDelete();
}

// The overlay has closed by itself. Forgetting it here keeps removeUserGuidanceOverlay() from
// deleting it again and allows a later one to show.
void HomeViewController::userGuidanceOverlayViewDelegateOverlayDidDisappear(UGOverlayView*)
{
    m_userGuidanceOverlay = nullptr;
}
