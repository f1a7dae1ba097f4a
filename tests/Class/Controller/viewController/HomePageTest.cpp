// The home page against the sample service's home channel (a focus column,
// a column the page leaves out, two horizontal topic sections and a
// vertical one, nine themes with pictures): the order and sizes of the first
// requests, the sections and row heights, the refresh rule around its
// thresholds and pull to refresh, a theme tap and the theme-list button, and
// the continue-watching banner fed by the service's play history. The page
// with everything loaded is written to the picture "home-page", scrolled to
// its sections to "home-page-sections", with the banner shown to
// "home-page-reminder".
#include "Class/Controller/viewController/HomeViewController.h"
#include "Class/Controller/viewController/STTabBarController.h"
#include "Class/View/CustomView/CustomPageControl.h"
#include "Class/View/VideoViews/VideoPosterViewKinds.h"
#include "SampleService.h"
#include "modules/DataCenter/DataCenter/DataCenter+OpenChannelExtend.h"
#include "modules/DataCenter/DataCenter/DataCenter+StartupExtend.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DataCenter/DataManager/ChannelDataManager.h"
#include "modules/ImageDownloader/QVWebImageCache.h"
#include "modules/LogCenter/CapturingLogSender.h"
#include "modules/LogCenter/LogCenter.h"
#include "modules/LogCenter/LogItem/DMLogItem.h"
#include "modules/NimbHTTPRequest/NimbDownloadCache.h"
#include "modules/NimbHTTPRequest/NimbHTTPRequest.h"
#include "modules/UserCenter/UserCenter/UserCenter.h"
#include "modules/UserCenter/UserCenter/UserCenterRequestManager.h"
#include "modules/Utility/Classes/Additions/URLEncoding.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Services.h"
#include "platform/net/NetworkMonitor.h"
#include "platform/ui/AnimationClock.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Testing.h"
#include "platform/ui/Window.h"
#include "routes/endpoints.h"
#include "routes/homepage.h"
#include "routes/startup.h"
#include "routes/usercenter.h"
#include "support/ScreenPictures.h"
#include "support/ScrollPulls.h"
#include "support/TestEnvironment.h"
#include "support/ViewWaits.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <set>

#include <gtest/gtest.h>

using namespace platform::ui;
using testing_support::runUntil;

namespace {

// The home channel as the channel data manager builds it from the service's columns.
ChannelItemPtr homePageTestChannel(const std::string& baseUrl)
{
    auto channel = std::make_shared<ChannelItem>();
    channel->channelID = "0";
    channel->channelName = QString::fromUtf8("首页");
    const QVariantMap answer =
        QJsonDocument::fromJson(QByteArray::fromStdString(sample::homepage::homeColumns(baseUrl))).toVariant().toMap();
    for (const QVariant& column : answer.value("data").toMap().value("columns").toList())
        channel->topicList.append(ChannelTopicItem::initWithDictionary(column.toMap()));
    return channel;
}

// The play history as the user centre would give it: the records of the
// service's "/sample/home/history.json", fetched over HTTP.
class HomePageTestHistory : public HomePlayHistory {
public:
    explicit HomePageTestHistory(std::string baseUrl) : m_url(std::move(baseUrl) + "/sample/home/history.json") {}
    UserCenterSyncStatus historySyncStatus() const override { return status; }
    void requestHistoryList(int pageNum, int pageSize, std::function<void(const QList<HistoryItemPtr>&)> succeed,
                            std::function<void()> failed) override
    {
        ++requests;
        EXPECT_EQ(pageNum, 1);
        EXPECT_EQ(pageSize, 20);
        auto request = NimbHTTPRequest::requestWithURL(QUrl(QString::fromStdString(m_url)));
        NimbHTTPRequest* raw = request.get();
        request->setCompletionBlock([raw, succeed] {
            QList<HistoryItemPtr> records;
            const QJsonObject data =
                QJsonDocument::fromJson(raw->responseData()).object().value("data").toObject();
            for (const QJsonValue& v : data.value("historyList").toArray()) {
                const QJsonObject o = v.toObject();
                auto r = std::make_shared<HistoryItem>();
                r->videoType = o.value("videoType").toInt();
                r->categoryID = o.value("categoryID").toInt();
                r->videoID = o.value("videoID").toInt();
                r->videoTitle = o.value("videoTitle").toString();
                if (o.contains("viewTime"))
                    r->viewTime = QDateTime::fromString(o.value("viewTime").toString(), "yyyy-MM-dd HH:mm:ss");
                r->videoPlayDuration = o.value("playedTime").toInt();
                r->videoLength = o.value("timeLength").toInt();
                records.append(r);
            }
            succeed(records);
        });
        request->setFailedBlock([failed] { failed(); });
        request->startAsynchronous();
        m_pending.push_back(request);
    }
    UserCenterSyncStatus status = UserCenterSyncStatus::Done;
    int requests = 0;

private:
    std::string m_url;
    std::vector<NimbHTTPRequest::Ptr> m_pending;
};

struct HomePageTestShell : HomePageShell {
    QString historyThemeListUrl() const override { return themeList; }
    void setHistoryThemeListUrl(const QString& url) override { themeList = url; }
    void setLastFocusIndex(int index) override { lastFocus = index; }
    bool isOfflineState() const override { return offline; }
    STTabBarController* tabBarController() override { return tabBar; }
    bool isLoadingPageShown() const override { return loadingShown; }
    void setPassport(const QString& value) override { passport = value; }
    bool needAutoLoginWhenInternetConnect() const override { return needAutoLogin; }
    void setNeedAutoLoginWhenInternetConnect(bool on) override { needAutoLogin = on; }
    bool networkReachable() const override { return reachable; }
    void setNetworkReachable(bool on) override { reachable = on; }
    void cannotConnectToServiceAlert(bool) override { ++alerts; }
    void pushNewViewController(std::unique_ptr<ViewController> page) override { pushed.push_back(std::move(page)); }
    QString themeList;
    int lastFocus = -1;
    bool offline = false;
    STTabBarController* tabBar = nullptr;
    bool loadingShown = false;
    QString passport;
    bool needAutoLogin = false;
    bool reachable = true;
    int alerts = 0;
    std::vector<std::unique_ptr<ViewController>> pushed;
};

// The promotion's web page: a plain page named after its address and title.
struct HomePageTestWebPages : ActivityWebPageMaker {
    std::unique_ptr<ViewController> makeWebPage(const QString& url, const QString& title) override
    {
        auto page = std::make_unique<ViewController>();
        page->setTitle(url + " " + title);
        return page;
    }
};

// Stands in for the detail page (built later): records what it is opened with.
struct HomePageTestDetailPage : MidPageSkeletonViewController {
    explicit HomePageTestDetailPage(QStringList& log) : log(log) {}
    void setBaseViewContrller(VideoPlayBaseController*) override {}
    void setEnterPlayerSource(const QString& s) override { source = s; }
    void openWithVideoAlbum(const VideoAlbumPtr& album, bool) override
    {
        log << QStringLiteral("%1 %2 %3 %4").arg(album->aid).arg(album->cid()).arg(album->singleVid).arg(source);
    }
    void closeWithAnimation(bool) override {}
    bool isTopViewController() const override { return false; }
    QStringList& log;
    QString source;
};

struct HomePageTestDetailPages : MidPageFactory {
    std::shared_ptr<MidPageSkeletonViewController> makeMidPage() override
    {
        return std::make_shared<HomePageTestDetailPage>(opened);
    }
    QStringList opened;
};

class HomePageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QVWebImageCache::releaseShared();
        Application::shared().resetForTesting();
        View::setAnimationsEnabled(true);
        previousCachePath = NimbDownloadCache::sharedCache().storagePath();
        NimbDownloadCache::sharedCache().setStoragePath(home.path() + "/ResponseCache");
        ASSERT_TRUE(service.start());
        sample::homepage::reset();
        sample::endpoints::resetRequests();
        platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);
        auto& config = ConfigurationCenter::sharedCenter();
        config.setOpenAPIUrlBase(QString::fromStdString(service.baseUrl()));
        // The theme list lives on the service's mobile site.
        previousServiceBase = platform::Bundle::main().serviceBase();
        platform::Bundle::main().setServiceBase(QString::fromStdString(service.baseUrl()));
        config.setShowThemes(true);
        history = std::make_shared<HomePageTestHistory>(service.baseUrl());
        platform::Services::root().install<HomePlayHistory>(history);
        platform::Services::root().install<HomePageShell>(shell);
        platform::Services::root().install<MidPageFactory>(detailPages);
        platform::Services::root().install<ActivityWebPageMaker>(std::make_shared<HomePageTestWebPages>());
        LogCenter::sharedCenter().setDMManager(std::make_unique<CapturingSender>(records));
        LogCenter::sharedCenter().setDMRealTimeLogManager(std::make_unique<CapturingSender>(records));
        Application::shared().setOpenURLHandler([this](const QString& url) {
            opened << url;
            return true;
        });
        window = std::make_unique<Window>();
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        if (page)
            runUntil([&] { return page->focusVideoRequestId() == 0 && page->themeVideoRequestId() == 0; }, 2000);
        window->setRootViewController(nullptr);
        nav.reset();
        window.reset();
        time.advance(20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LogCenter::sharedCenter().setDMManager(nullptr);
        LogCenter::sharedCenter().setDMRealTimeLogManager(nullptr);
        QVWebImageCache::releaseShared();
        NimbDownloadCache::sharedCache().setStoragePath(previousCachePath);
        platform::Bundle::main().setServiceBase(previousServiceBase);
        ConfigurationCenter::sharedCenter().load();
        Application::shared().resetForTesting();
    }

    HomeViewController& openPage()
    {
        page = new HomeViewController();
        page->setChannelItem(homePageTestChannel(service.baseUrl()));
        nav = std::make_unique<NavigationController>(page);
        window->setRootViewController(nav.get());
        time.advance(0.1);
        return *page;
    }
    bool loaded()
    {
        return runUntil([&] {
            return page->focusVideos().size() == 7 && page->themeVideoRequestId() == 0
                && page->channelVideoManager()->allTopicVideos().size() == 3;
        });
    }
    int actions(int actionID) const { return countUserActions(records, actionID); }
    // Lets the page's pictures arrive and be drawn.
    void settle()
    {
        for (int i = 0; i < 40; ++i) {
            time.advance(0.05);
            EXPECT_TRUE(testing_support::runUntilPicturesArrive());
        }
    }

    testing_support::TemporaryHome home;
    testing_support::VirtualTime time;
    QString previousCachePath;
    QString previousServiceBase;
    sample::SampleService service;
    std::shared_ptr<HomePageTestHistory> history;
    std::shared_ptr<HomePageTestShell> shell = std::make_shared<HomePageTestShell>();
    std::shared_ptr<HomePageTestDetailPages> detailPages = std::make_shared<HomePageTestDetailPages>();
    std::vector<std::shared_ptr<LogItem>> records;
    QStringList opened;
    std::unique_ptr<Window> window;
    std::unique_ptr<NavigationController> nav;
    HomeViewController* page = nullptr;
};

TEST_F(HomePageTest, FirstAppearanceAsksForThemesThenSectionsThenFocusWithTheirSizes)
{
    openPage();
    // Sent in this order: themes, the topic sections, the focus list.
    const int themes = page->themeVideoRequestId();
    const int focus = page->focusVideoRequestId();
    ASSERT_NE(themes, 0);
    ASSERT_NE(focus, 0);
    EXPECT_LT(themes, focus);
    EXPECT_EQ(page->chanelInfoArray().size(), 3);
    EXPECT_EQ(page->focusTopicsItem()->topicID, "01");
    ASSERT_TRUE(loaded());
    const auto themeParams = sample::endpoints::lastRequest("/subject/api/list").params;
    ASSERT_TRUE(themeParams.count("pageSize"));
    EXPECT_EQ(themeParams.find("pageSize")->second, "9");
    const auto sent = sample::homepage::requests();
    // A row built before its topic's answer asks again; the set of requests is this.
    std::set<std::string> sizes;
    for (const auto& [path, params] : sent)
        sizes.insert(path + " " + params.at("columnId") + " " + params.at("pageSize"));
    EXPECT_EQ(sizes, (std::set<std::string>{"/mobile/home/focus.json 01 7", "/mobile/home/topic.json 03 10",
                                                 "/mobile/home/topic.json 04 12", "/mobile/home/topic.json 05 10"}));
    EXPECT_EQ(shell->themeList, QString::fromStdString(service.baseUrl() + "/static/web/themes.html"));
}

// Opened while the service is away: the theme strip shows its retry, and
// the themes and the focus list are asked again once the service answers.
TEST_F(HomePageTest, ThemesThatGotNoAnswerShowTheirRetryAndLoadOnceTheServiceAnswers)
{
    const int port = service.port();
    service.stop();
    openPage();
    ASSERT_TRUE(runUntil([&] { return page->themeVideoRequestId() == 0 && page->focusVideoRequestId() == 0; }));
    const auto retry = [] { return uitest::findButtonWithTitle(QStringLiteral("重新再试")); };
    ASSERT_TRUE(retry()) << "the failed themes show no retry";
    EXPECT_TRUE(retry()->isDescendantOfView(page->themeScrollView()));
    EXPECT_TRUE(page->focusVideos().isEmpty());

    ASSERT_TRUE(service.start(port));
    // Another request gets an answer: the service is back.
    NimbHTTPRequest::requestWithURL(QUrl(QString::fromStdString(service.baseUrl() + "/")))->startSynchronous();
    ASSERT_TRUE(runUntil([&] { return !retry() && page->focusVideos().size() == 7 && page->themeVideoRequestId() == 0; }))
        << "the themes and the focus list were not asked again";
    EXPECT_FALSE(sample::endpoints::lastRequest("/subject/api/list").params.empty());
}

TEST_F(HomePageTest, SectionsTheirRowsAndHeights)
{
    openPage();
    ASSERT_TRUE(loaded());
    TableView* table = page->homeTableView();
    EXPECT_EQ(table->frame(), Rect(0, 51, 1024, 641));
    EXPECT_EQ(page->tableHeaderView()->frame().height(), 625);
    EXPECT_EQ(page->focusScrollView()->frame(), Rect(8, 9, 1008, 350));
    EXPECT_EQ(page->themeScrollView()->frame(), Rect(0, 352, 1024, 270));
    ASSERT_EQ(table->numberOfSections(), 3);
    struct Row { int section; double height; size_t posters; bool vertical; };
    for (const Row& row : {Row{0, 440, 10, false}, Row{1, 525, 12, true}, Row{2, 440, 10, false}}) {
        SCOPED_TRACE(row.section);
        EXPECT_EQ(page->heightForRowAtIndexPath(table, IndexPath::forRow(0, row.section)), row.height);
        EXPECT_EQ(page->channelVideoManager()->isVerticalModeAtIndexPath(IndexPath::forRow(0, row.section)),
                  row.vertical);
        table->scrollToRowAtIndexPath(IndexPath::forRow(0, row.section), TableViewScrollPosition::Top, false);
        table->layoutIfNeeded();
        auto* cell = qobject_cast<ChannelTopicCustomCell*>(table->cellForRowAtIndexPath(IndexPath::forRow(0, row.section)));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->videoPosterViews().size(), row.posters);
        EXPECT_EQ(cell->splitImageView()->isHidden(), row.section == 0);
        EXPECT_EQ(cell->topicItem()->topicID, page->chanelInfoArray()[row.section]->topicID);
        EXPECT_FALSE(cell->videoPosterViews().back()->isHidden());
    }
    // A topic title opens its channel and is logged.
    const size_t logged = records.size();
    page->titleButtonDidClick(page->chanelInfoArray()[1]);
    EXPECT_EQ(records.size(), logged + 1);
    table->setContentOffset(Point(0, 0));
    settle();
    testing_support::saveScreenPicture("home-page");
    table->setContentOffset(Point(0, 560));
    settle();
    testing_support::saveScreenPicture("home-page-sections");
}

TEST_F(HomePageTest, RefreshRuleAroundItsThresholds)
{
    openPage();
    ASSERT_TRUE(loaded());
    // A load asks for its three sections' topics, and again for a row built
    // before its topic's answer: how many requests a load makes, and when
    // the last of them is counted (on a busy machine, after the page shows
    // its topics), varies. A refresh is told by all three sections asked
    // for again; one late repeat is not one.
    constexpr int kSections = 3;
    ASSERT_TRUE(runUntil([] { return sample::homepage::topicCount() >= kSections; }));
    struct Case {
        const char* name;
        double elapsed;
        bool channelChanged;
        platform::NetworkStatus network;
        bool force;
        bool refreshes;
    };
    const Case cases[] = {
        {"299 s after the last focus answer", 299, true, platform::ReachableViaWiFi, false, false},
        {"301 s after", 301, true, platform::ReachableViaWiFi, false, true},
        {"301 s, the page was not left", 301, false, platform::ReachableViaWiFi, false, false},
        {"301 s without a network", 301, true, platform::NotReachable, false, false},
        {"pulled down 10 s after", 10, false, platform::ReachableViaWiFi, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(loaded());
        const int focusBefore = sample::homepage::focusCount();
        const int topicsBefore = sample::homepage::topicCount();
        page->homeTableView()->setContentOffset(Point(0, 300));
        page->setLastRefreshFocusDate(platform::Scheduler::shared().now() - c.elapsed);
        if (c.channelChanged) {
            // Another tab was chosen and the page comes back.
            page->viewWillDisappear(false);
            page->viewDidDisappear(false);
        }
        platform::NetworkMonitor::shared().setStatus(c.network);
        if (c.force)
            page->refreshTableHeaderDidTriggerRefresh();
        else
            page->viewWillAppear(false);
        platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);
        if (c.refreshes) {
            EXPECT_TRUE(runUntil([&] { return sample::homepage::topicCount() >= topicsBefore + kSections; }));
        }
        ASSERT_TRUE(loaded());
        EXPECT_EQ(sample::homepage::focusCount() > focusBefore, c.refreshes);
        EXPECT_EQ(sample::homepage::topicCount() >= topicsBefore + kSections, c.refreshes);
        EXPECT_EQ(page->homeTableView()->contentOffset().y == 0, c.refreshes);
        EXPECT_FALSE(page->bChannelChanged() && c.refreshes);
    }
}

namespace {
using testing_support::PullWay;

class HomePageWaysTest : public HomePageTest, public ::testing::WithParamInterface<PullWay> {};
} // namespace

// Pulled down from its top, the page loads its focus and sections again
// and comes back to its top: the same for a finger, a wheel's burst and a
// touchpad.
TEST_P(HomePageWaysTest, EveryWayPulledDownRefreshes)
{
    openPage();
    ASSERT_TRUE(loaded());
    ASSERT_TRUE(page->refreshHeaderView());
    const int focusBefore = sample::homepage::focusCount();
    TableView* table = page->homeTableView();
    testing_support::pullScrollView(table, GetParam(), Point(0, -160));
    time.advance(1);
    EXPECT_TRUE(runUntil([&] { return sample::homepage::focusCount() > focusBefore; }));
    ASSERT_TRUE(loaded());
    time.advance(1);
    EXPECT_EQ(page->refreshHeaderView()->state(), RefreshTableHeaderView::State::Normal);
    EXPECT_EQ(table->contentOffset(), Point());
}

INSTANTIATE_TEST_SUITE_P(Ways, HomePageWaysTest, testing_support::pullWays(), testing_support::wayName);

TEST_F(HomePageTest, AfterTwoHoursTheChannelColumnsAreFetchedBeforeTheSections)
{
    openPage();
    ASSERT_TRUE(loaded());
    sample::startup::resetRequestLog();
    const int topicsBefore = sample::homepage::topicCount();
    page->setLastRefreshFocusDate(platform::Scheduler::shared().now() - 7201);
    page->refreshTableHeaderDidTriggerRefresh();
    ASSERT_TRUE(runUntil([&] {
        for (const std::string& line : sample::startup::requestLog())
            if (line.find("/mobile/column/list.json") != std::string::npos && line.find("cateCode=0") != std::string::npos)
                return true;
        return false;
    }));
    // The sections follow from the channel's new columns.
    ASSERT_TRUE(runUntil([&] { return sample::homepage::topicCount() >= topicsBefore + 3; }));
    ASSERT_TRUE(loaded());
}

// News of the home channel that carries an item of an earlier channel list
// (a new user's built-in one, without columns) leaves the page its own item
// and its sections.
TEST_F(HomePageTest, NewsOfAnEarlierHomeItemLeavesThePageItsColumns)
{
    openPage();
    ASSERT_TRUE(loaded());
    const ChannelItemPtr own = page->channelItem();
    auto earlier = std::make_shared<ChannelItem>();
    earlier->channelID = own->channelID;
    earlier->channelName = own->channelName;
    platform::NotificationCenter::defaultCenter().post(kNotificationChannelTopicInfoUpdate, earlier.get());
    time.advance(1);
    EXPECT_EQ(page->channelItem(), own);
    EXPECT_EQ(page->chanelInfoArray().size(), 3);
    EXPECT_EQ(page->channelVideoManager()->allTopicVideos().size(), 3u);
    EXPECT_FALSE(page->networkErrTipView());
}

TEST_F(HomePageTest, ThemeTapAndThemeListOpenActionAddresses)
{
    openPage();
    ASSERT_TRUE(loaded());
    ThemeScrollView* strip = page->themeScrollView();
    ASSERT_EQ(strip->curVideoViewCount(), 9);
    ASSERT_FALSE(strip->customPageControl()->isHidden());
    EXPECT_EQ(strip->customPageControl()->numberOfPages(), 3);
    ThemeVideoView* poster = strip->themeViews()[1];
    // A touch on the frame's margin reports nothing; one on the picture opens the theme.
    uitest::tap(poster, Point(3, 3));
    EXPECT_TRUE(opened.isEmpty());
    uitest::tap(poster, Point(150, 90));
    ASSERT_EQ(opened.size(), 1);
    const QString web = QString::fromStdString(service.baseUrl() + "/static/web/theme.html?theme=41");
    EXPECT_EQ(opened[0], "qumavideohd://qva://action.cmd?action=1.18&urls=" + URLEncodeExtended::encodedUTF8String(web)
                             + "&open=1&ex1=1&ex3=" + URLEncodeExtended::encodedUTF8String(QString::fromUtf8("经典重温"))
                             + "&more=1");
    strip->titleButtonClicked();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[1], "qumavideohd://qva://action.cmd?action=1.18&urls="
                             + URLEncodeExtended::encodedUTF8String(QString::fromStdString(service.baseUrl() + "/static/web/themes.html"))
                             + "&open=1&ex1=0&ex3=" + URLEncodeExtended::encodedUTF8String(QString::fromUtf8("精彩专题")));
}

TEST_F(HomePageTest, ReminderOffersTheLatestUnfinishedRecordAfterTheLoadingPage)
{
    openPage();
    ASSERT_TRUE(loaded());
    ASSERT_TRUE(runUntil([&] { return page->playRecordingItem() != nullptr; }));
    // The series episode watched to 99 % and the trailer of category 9 are passed over.
    EXPECT_EQ(page->playRecordingItem()->videoID, 90001);
    EXPECT_EQ(page->playRemindingView(), page->playRemindingView());
    EXPECT_FALSE(page->playRemindingView()->superview());
    // The loading page ends: the banner fades in at (820, 72), stays and fades out.
    platform::NotificationCenter::defaultCenter().post(QString::fromUtf8(kLILoadingViewDidFinishedNotification));
    PlayRemindingView* banner = page->playRemindingView();
    ASSERT_EQ(banner->superview(), page->view());
    // Centred at (820, 72), its origin cut to whole points.
    EXPECT_EQ(banner->frame().origin, Point(std::trunc(820 - banner->frame().width() / 2), 44));
    EXPECT_TRUE(banner->isAnimating());
    EXPECT_EQ(actions(32001), 1);
    time.advance(1.0);
    EXPECT_DOUBLE_EQ(animatedAlphaOnClock(banner), 1.0);
    settle();
    testing_support::saveScreenPicture("home-page-reminder");
    time.advance(7.0);
    EXPECT_TRUE(banner->superview());
    time.advance(1.5);
    EXPECT_FALSE(banner->isAnimating());
    EXPECT_FALSE(banner->superview());
    // The play-history board would cover it: shown again, it goes at once.
    page->showPlayRemindingView();
    ASSERT_TRUE(banner->superview());
    platform::NotificationCenter::defaultCenter().post(QString::fromUtf8(kNSNotificationDidShowPlayRecord));
    EXPECT_FALSE(banner->superview());
    EXPECT_FALSE(banner->isAnimating());
    // A tap opens the detail page with the reminder's enter source and is logged.
    page->showPlayRemindingView();
    time.advance(1.0);
    uitest::tap(banner, Point(40, 27));
    EXPECT_EQ(detailPages->opened, QStringList{"5001 1 90001 1000010004"});
    EXPECT_EQ(actions(32002), 1);
    EXPECT_FALSE(banner->superview());
    // The close button fades it out over 0.3 s.
    page->showPlayRemindingView();
    time.advance(1.0);
    uitest::tap(banner->closeBtn());
    EXPECT_EQ(actions(32003), 1);
    EXPECT_EQ(detailPages->opened.size(), 1);
    time.advance(0.4);
    EXPECT_FALSE(banner->superview());
    // Off screen the banner is the page's, and goes with it.
    QPointer<PlayRemindingView> kept(banner);
    window->setRootViewController(nullptr);
    nav.reset();
    page = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(kept);
}

TEST_F(HomePageTest, ReminderWaitsForTheUploadOfRecordsMadeLoggedOut)
{
    history->status = UserCenterSyncStatus::Uploading;
    openPage();
    ASSERT_TRUE(loaded());
    EXPECT_EQ(history->requests, 0);
    history->status = UserCenterSyncStatus::Done;
    platform::NotificationCenter::defaultCenter().post(QStringLiteral("kNotificationHistoryUploadFinish"));
    EXPECT_EQ(history->requests, 1);
    ASSERT_TRUE(runUntil([&] { return page->playRecordingItem() != nullptr; }));
}

// The home page's hooks for the launch, promotions and the service check,
// against the sample service's user centre.
class HomePageHooksTest : public HomePageTest {
protected:
    void SetUp() override
    {
        HomePageTest::SetUp();
        sample::usercenter::reset();
        // The user centre's addresses come from the service base.
        ConfigurationCenter::sharedCenter().load();
        ConfigurationCenter::sharedCenter().setShowThemes(true);
        UserCenter::shareInstance();
        ASSERT_TRUE(runUntil([] {
            auto& channel = UserCenterRequestManager::shareInstace();
            return channel.timestampIsValid() && !channel.isUpdatingTimestamp();
        }));
    }
    void TearDown() override
    {
        EXPECT_TRUE(testing_support::runUntilRequestsEnd());
        HomePageTest::TearDown();
    }
    static void storeAccount(int loginType)
    {
        UserCenter::shareInstance().addUserToList(std::make_shared<UserInterface>(
            QVariantMap{{"uid", "10086001"}, {"passport", "viewer@example.com"}, {"password", "p&ss#w0rd=+%"},
                        {"loginTpye", loginType}}));
    }
    static size_t logins() { return sample::usercenter::receivedOn("/passport/login.json").size(); }
    // Waits until the service has received `count` logins (or, for none
    // more, until every request sent has ended: a login sent is among them).
    static void waitForLogins(size_t count, bool more)
    {
        if (more)
            runUntil([count] { return logins() >= count; }, 8000);
        else
            EXPECT_TRUE(testing_support::runUntilRequestsEnd());
    }
};

TEST_F(HomePageHooksTest, LaunchLogsTheStoredAccountInByItsKind)
{
    openPage();
    EXPECT_EQ(HomeViewController::getLastTimeLoginUser(), QString());
    struct Case {
        const char* name;
        int loginType;
        bool offline;
        size_t newLogins;
        bool passportHandedOver;
        bool waitsForNetwork;
    };
    const Case cases[] = {
        {"password account online", 1, false, 1, false, false},
        {"provider account online", 31, false, 0, true, false},
        {"provider account offline", 32, true, 0, true, false},
        {"password account offline", 1, true, 0, false, true},
    };
    // A login's answer is read after the service has it: the next case's
    // account is stored only once the client has made the account current.
    int accountsMadeCurrent = 0;
    const platform::ObserverToken loginSeen = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(kQVUserLoginNotification), nullptr,
        [&](const platform::Notification&) { ++accountsMadeCurrent; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storeAccount(c.loginType);
        shell->offline = c.offline;
        shell->passport.clear();
        shell->needAutoLogin = false;
        const size_t before = logins();
        const int currentBefore = accountsMadeCurrent;
        page->launchDidShowLoadingView(!c.offline);
        waitForLogins(before + c.newLogins, c.newLogins > 0);
        if (c.newLogins > 0)
            EXPECT_TRUE(runUntil([&] { return accountsMadeCurrent > currentBefore; }, 8000));
        EXPECT_EQ(logins(), before + c.newLogins);
        EXPECT_EQ(shell->passport, c.passportHandedOver ? "viewer@example.com" : "");
        EXPECT_EQ(shell->needAutoLogin, c.waitsForNetwork);
        EXPECT_EQ(page->bHaveEnterHomePage(), c.offline);
        page->setBHaveEnterHomePage(false);
    }
    EXPECT_EQ(HomeViewController::getLastTimeLoginUser(), "viewer@example.com");
    // Only the digest of the stored password travels.
    const auto sent = sample::usercenter::receivedOn("/passport/login.json");
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front().target.find("p&ss"), std::string::npos);
}

TEST_F(HomePageHooksTest, AnOfflineLaunchLogsInOnceWhenTheNetworkReturns)
{
    storeAccount(1);
    shell->offline = true;
    openPage();
    page->launchDidShowLoadingView(false);
    waitForLogins(0, false);
    EXPECT_EQ(logins(), 0u);
    ASSERT_TRUE(shell->needAutoLogin);
    page->networkChangedReachable();
    EXPECT_FALSE(shell->needAutoLogin);
    waitForLogins(1, true);
    EXPECT_EQ(logins(), 1u);
    page->networkChangedReachable();
    waitForLogins(1, false);
    EXPECT_EQ(logins(), 1u);
}

TEST_F(HomePageHooksTest, PromotionAddressesOpenAPageOrTheirAction)
{
    openPage();
    struct Case {
        const char* name;
        const char* address;
        const char* opened; // the action address the application is asked to open
        const char* page;   // the web page pushed
    };
    const Case cases[] = {
        {"action address", "qva://action.cmd?action=1.1&vid=5", "qumavideohd://qva://action.cmd?action=1.1&vid=5", ""},
        {"own scheme", "qumavideohd://qva://action.cmd?action=1.3", "qumavideohd://qva://action.cmd?action=1.3", ""},
        {"web page", "http://m.example.com/act?id=3", "", "http://m.example.com/act?id=3 活动"},
        // An outside page that only carries an action address in its query is a page.
        {"web page naming an action", "http://outside.example/p?next=qva://action.cmd?action=2.5", "",
         "http://outside.example/p?next=qva://action.cmd?action=2.5 活动"},
        {"empty", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        opened.clear();
        shell->pushed.clear();
        page->pushNotifiyActivityZoneUpdate(QString::fromUtf8(c.address), QStringLiteral("活动"));
        EXPECT_EQ(opened, *c.opened ? QStringList{QString::fromUtf8(c.opened)} : QStringList());
        ASSERT_EQ(shell->pushed.size(), *c.page ? 1u : 0u);
        if (*c.page) {
            EXPECT_EQ(shell->pushed.front()->title(), QString::fromUtf8(c.page));
        }
    }
}

TEST_F(HomePageHooksTest, APromotionWaitsForThePresentedPageToGo)
{
    openPage();
    nav->presentViewController(std::make_unique<ViewController>(), false);
    time.advance(0.1);
    ASSERT_TRUE(nav->presentedViewController());
    page->pushNotifiyActivityZoneUpdate(QUrl("http://m.example.com/act"), QStringLiteral("活动"));
    EXPECT_FALSE(nav->presentedViewController());
    EXPECT_TRUE(shell->pushed.empty());
    time.advance(0.05);
    EXPECT_TRUE(shell->pushed.empty());
    time.advance(0.06);
    ASSERT_EQ(shell->pushed.size(), 1u);
    EXPECT_EQ(page->activityURL(), "http://m.example.com/act");
}

TEST_F(HomePageHooksTest, AFailedServiceCheckAlertsOnlyAfterTheLoadingPageAndOnce)
{
    openPage();
    auto answer = [](int code) {
        auto response = std::make_shared<ResponseItem>();
        response->returnCode = code;
        response->responseData = QVariantMap{{"ver", "3.1"}};
        return response;
    };
    QStringList posted;
    std::vector<platform::ObserverToken> observers;
    for (const char* name : {"InitServiceSuccess", "InitServiceFailed"})
        observers.push_back(platform::NotificationCenter::defaultCenter().addObserver(
            name, nullptr, [&posted](const platform::Notification& n) { posted << n.name; }));

    platform::NotificationCenter::defaultCenter().post(
        QString::fromUtf8(kNotificationGotUpdateResult), nullptr,
        QVariantMap{{QString::fromUtf8(kResponseItem), QVariant::fromValue(answer(0))}});
    EXPECT_TRUE(page->bInitSuccess());
    // While the loading page shows, a failure only clears the flag.
    shell->loadingShown = true;
    page->didGetUpdateState(answer(-500));
    EXPECT_FALSE(page->bInitSuccess());
    EXPECT_EQ(shell->alerts, 0);
    page->onRequestingInitDataFail(nullptr);
    EXPECT_EQ(posted, QStringList{"InitServiceFailed"});
    // Afterwards the alert comes once, until the network is back.
    shell->loadingShown = false;
    page->didGetUpdateState(answer(-500));
    page->didGetUpdateState(answer(-500));
    page->onRequestingInitDataFail(nullptr);
    EXPECT_EQ(shell->alerts, 1);
    EXPECT_FALSE(shell->reachable);
    EXPECT_EQ(posted, QStringList{"InitServiceFailed"});
    // Init data: a non-empty dictionary is a success, anything else not.
    page->onRequestingInitDataFinish(answer(0));
    EXPECT_TRUE(page->bInitSuccess());
    auto empty = answer(0);
    empty->responseData = QVariantList{1};
    page->onRequestingInitDataFinish(empty);
    EXPECT_FALSE(page->bInitSuccess());
    EXPECT_EQ(posted, (QStringList{"InitServiceFailed", "InitServiceSuccess"}));
}

TEST_F(HomePageHooksTest, TheOverlayGuidanceShowsOnceWhenTheLoadingPageEnds)
{
    auto bar = std::make_unique<STTabBarController>();
    shell->tabBar = bar.get();
    openPage();
    window->setRootViewController(bar.get());
    bar->view()->addSubview(nav->view());
    time.advance(0.1);
    platform::NotificationCenter::defaultCenter().post(QString::fromUtf8(kLILoadingViewDidFinishedNotification), page);
    UGOverlayView* overlay = page->userGuidanceOverlay();
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->superview(), bar->view());
    EXPECT_EQ(overlay->frame(), Rect(0, 0, 1024, 768));
    // Its one picture, the cache hint, centred on the anchor.
    ASSERT_TRUE(overlay->overlayImageView());
    EXPECT_EQ(overlay->overlayImageView()->center(), Point(868, 701));
    EXPECT_EQ(overlay->overlayImageView()->image().size(), Image::named("Guide-Cache.png").size());
    EXPECT_TRUE(overlay->overlayImageNameList().isEmpty());
    time.advance(1);
    testing_support::saveScreenPicture("home-guidance-overlay");
    // Shown once: a second end of loading keeps it; leaving the page takes it away.
    page->recoverHomePageAfterLoading();
    EXPECT_EQ(page->userGuidanceOverlay(), overlay);
    page->viewWillDisappear(false);
    EXPECT_FALSE(page->userGuidanceOverlay());
    page->recoverHomePageAfterLoading();
    EXPECT_FALSE(page->userGuidanceOverlay());
    window->setRootViewController(nullptr);
    nav->view()->removeFromSuperview();
    shell->tabBar = nullptr;
    bar.reset();
}

} // namespace
