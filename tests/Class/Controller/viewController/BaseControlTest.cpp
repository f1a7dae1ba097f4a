// The paged poster list against the sample service (its films channel: 32
// films from the mainland, 3 from Hong Kong, 38 in all; nine in a column): loading page by page, the drag that loads the
// next page, failures and cancels giving the page back, filters reloading
// page 1 and moving the list, the suggestion strip, pull to refresh, the
// tab bar's channel pages and the header bar, the recommended filters of the
// service's films channel. The channel page is written to the picture
// "channel-page", pulled down to "channel-pull", with its filter panel open
// to "channel-filters".
#include "Class/Controller/viewController/BaseControl.h"
#include "Class/Controller/viewController/ChannelPageFixture.h"
#include "Class/Controller/viewController/HLayoutVideoViewController.h"
#include "platform/foundation/Services.h"
#include "Class/View/BaseView/ChannelCustomCell.h"
#include "Class/View/CustomView/CustomRemindView.h"
#include "Class/View/OtherViews/_QVHeaderBar.h"
#include "Class/View/VideoViews/VideoPosterView.h"
#include "SampleService.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DataCenter/DataManager/ChannelDataManager.h"
#include "modules/ImageDownloader/QVWebImageCache.h"
#include "modules/NimbHTTPRequest/NimbDownloadCache.h"
#include "platform/net/NetworkMonitor.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Testing.h"
#include "platform/ui/ViewControllerRegistry.h"
#include "platform/ui/Window.h"
#include "routes/channelalbums.h"
#include "support/TestEnvironment.h"
#include "support/ScreenInput.h"
#include "support/ScreenPictures.h"
#include "support/ScrollPulls.h"
#include "support/ViewWaits.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace platform::ui;
using testing_support::runUntil;

namespace {

// The sample service's films of the films channel, by its area filter.
constexpr size_t kMainlandFilms = 32;
constexpr size_t kHongKongFilms = 3;
constexpr size_t kFilms = 38;

QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

ChannelItemPtr movieChannel()
{
    auto channel = std::make_shared<ChannelItem>();
    channel->channelID = "100";
    channel->channelCid = "100";
    channel->channelName = utf8("电影");
    auto area = std::make_shared<ChannelFilterItem>();
    area->filterName = utf8("地区");
    area->filterValue = "area";
    area->subFilterNames = {utf8("全部"), utf8("内地"), utf8("香港")};
    area->subFilterValues = {"0", "5", "6"};
    area->defaultIndex = 1;
    channel->filterItems = {area};
    auto order = std::make_shared<ChannelFilterItem>();
    order->filterName = utf8("排序");
    order->filterValue = "o";
    order->subFilterNames = {utf8("最新"), utf8("最热"), utf8("好评")};
    order->subFilterValues = {"1", "2", "3"};
    order->defaultIndex = 1;
    channel->sortFilterItem = order;
    return channel;
}

// Records the search overlay openings of the pages.
// Stands in for the browsing pages' suggestion strip (built later): keeps
// what the page gives it.
class StripDouble : public ChannelSuggestionView {
public:
    using ChannelSuggestionView::ChannelSuggestionView;
    void setDelegate(ChannelSuggestionViewDelegate* d) override { delegate = d; }
    void reloadWithSuggestionsVideos(const VideoAlbumList& v, bool isLoadingFailed) override
    {
        videos = v;
        failed = isLoadingFailed;
    }
    VideoAlbumList suggestionsVideos() const override { return videos; }
    ChannelSuggestionViewDelegate* delegate = nullptr;
    VideoAlbumList videos;
    bool failed = false;
};

// Records the actions of albums that carry an action address.
// Makes the strip double and keeps the last one made.
struct StripMaker : ChannelSuggestionViewMaker {
    ChannelSuggestionView* make(const Rect& frame) override { return strip = new StripDouble(frame); }
    StripDouble* strip = nullptr;
};

struct ActionDouble : ActivityZoneAction {
    void doActionWithActivityZoneInfo(const QString& url, const QString& title) override { calls << url + " " + title; }
    QStringList calls;
};

struct SearchDouble : SearchOverlayOpening {
    void openSearchOverlay(VideoPlayBaseController* page) override { pages.push_back(page); }
    std::vector<VideoPlayBaseController*> pages;
};

// Stands in for the application around the header bar: the personal centre
// is a plain page, the tab bar's view a plain view.
struct BarServicesDouble : HeaderBarServices {
    void coverSharedPlayer(View*, bool laid) override { pauses += laid ? 1 : 0; }
    ViewController* makePersonalCenterController() override { return new ViewController(); }
    View* tabBarView() override { return host; }
    View* downloadDragView() override { return nullptr; }
    void closePersonalCenterDetailPage() override {}
    void showPlayRecordingBoard() override { ++boards; }
    void openURL(const QString& url) override { urls << url; }
    View* host = nullptr;
    int pauses = 0, boards = 0;
    QStringList urls;
};

class BaseControlTest : public ChannelPageFixture {
protected:
    BaseControl& openPage(BaseControl* made = nullptr, ChannelItemPtr channel = movieChannel(), int videoType = 100)
    {
        page = made ? made : new BaseControl();
        page->setChannelItem(channel);
        page->setVideoType(videoType);
        nav = std::make_unique<NavigationController>(page);
        window->setRootViewController(nav.get());
        time.advance(1);
        return *page;
    }
    bool loaded(size_t count)
    {
        return runUntil([&] { return size_t(page->videoAlbums().size()) == count && page->videoListRequestId() == 0; });
    }
    QString footer() const { return page->footerButton()->titleForState(ControlStateNormal); }
    // Runs the main loop until the list's layout pass has run since the list
    // last changed. An answer that lands in the last paint reloads the list,
    // which takes its filter header out of the window until that pass: a
    // place read before it is no place on the screen.
    bool listLaidOut()
    {
        return runUntil([&] { return !page->tableView()->needsLayout(); });
    }
    // Drags the list `past` points beyond the end of its content and lets go.
    void dragPastEnd(double past)
    {
        TableView* table = page->tableView();
        table->layoutIfNeeded();
        const double y = table->contentSize().height + past - table->bounds().height();
        table->setContentOffset(Point(0, y));
        page->scrollViewDidScroll(table);
        page->scrollViewDidEndDragging(table, false);
    }
    // The channel's topic, whose videos the service lists, and the strip
    // double the page will show them in.
    std::shared_ptr<StripMaker> giveStrip(ChannelItem& channel)
    {
        auto maker = std::make_shared<StripMaker>();
        platform::Services::root().install<ChannelSuggestionViewMaker>(maker);
        auto topic = std::make_shared<ChannelTopicItem>();
        topic->topicID = "1001";
        topic->topicType = "2";
        topic->requestUrl = QString::fromStdString(service.baseUrl()) + "/mobile/column/videos.json?";
        channel.topicList = {topic};
        return maker;
    }
    // The films page (or the given page of a channel) with a strip of
    // suggestions above its first `count` albums.
    StripDouble* openPageWithStrip(ChannelItemPtr channel = movieChannel(), BaseControl* made = nullptr,
                                   int videoType = 100, size_t count = 30)
    {
        const auto maker = giveStrip(*channel);
        openPage(made, channel, videoType);
        const bool shown = loaded(count) && runUntil([&] {
            return page->topicSuggestionVideoListRequestId() == 0 && maker->strip && !maker->strip->videos.isEmpty();
        });
        return shown ? maker->strip : nullptr;
    }
    // The button of a filter panel's rows with that title.
    static Button* filterButton(categorySortGrpView* panel, const char* title)
    {
        for (View* v : panel->subviews())
            if (auto* row = qobject_cast<categorySortView*>(v))
                for (Button* button : row->sortBtnArray())
                    if (button->titleForState(ControlStateNormal) == utf8(title))
                        return button;
        return nullptr;
    }
    // Taps 更多分类 on the screen as painted and lets the panel open.
    bool openFilterPanel()
    {
        testing_support::paintPosted();
        const bool tapped = uitest::tap(page->sortHeadGrpView()->ascendButton());
        time.advance(0.4);
        testing_support::paintPosted();
        return tapped && page->sortGrpView()->bAscend();
    }
    // A finger at each corner of the offline tip's retry, and low in its
    // middle, reaches the retry.
    static void expectRetryTakesFingers(CustomNetWorkErrTipView& tip)
    {
        Button* retry = nullptr;
        for (View* v : tip.subviews())
            if (auto* b = qobject_cast<Button*>(v); b && b->titleForState(ControlStateNormal) == utf8("重新再试"))
                retry = b;
        ASSERT_TRUE(retry);
        const Rect b = retry->bounds();
        for (const Point corner : {Point(b.x() + 2, b.y() + 2), Point(b.maxX() - 2, b.maxY() - 2),
                                   Point(b.x() + 2, b.maxY() - 2), Point(b.width() / 2, b.height() * 0.8)}) {
            View* reached = uitest::viewAt(uitest::screenPointOf(retry, corner));
            EXPECT_TRUE(reached && (reached == retry || reached->isDescendantOfView(retry)))
                << "a finger at " << corner.x << "," << corner.y << " of the retry reaches another view";
        }
    }
    std::string sent(const std::string& key) const
    {
        const auto last = sample::channelalbums::lastSearch();
        const auto it = last.find(key);
        return it == last.end() ? std::string("<none>") : it->second;
    }

};

TEST_F(BaseControlTest, LoadsPageByPageWithTheDragPastTheEnd)
{
    openPage();
    ASSERT_TRUE(loaded(30));
    EXPECT_EQ(page->currentPageNum(), 1u);
    EXPECT_EQ(page->videoTotalCount(), kMainlandFilms);
    EXPECT_EQ(footer(), utf8(kFooterDragText));
    EXPECT_FALSE(page->footerButton()->isHidden());
    EXPECT_EQ(page->getRowCount(), 5);
    EXPECT_EQ(sent("page"), "1");
    EXPECT_EQ(sent("pageSize"), "30");
    EXPECT_EQ(sent("cateCode"), "100");
    EXPECT_EQ(sent("c"), "100");
    EXPECT_EQ(sent("o"), "2"); // the order filter's default value
    EXPECT_EQ(sent("area"), "5");

    // 80 points past the end loads nothing.
    dragPastEnd(80);
    EXPECT_EQ(footer(), utf8(kFooterDragText));
    EXPECT_EQ(page->currentPageNum(), 1u);
    EXPECT_EQ(page->videoListRequestId(), 0);
    EXPECT_EQ(sample::channelalbums::searchCount(), 1);

    dragPastEnd(81);
    EXPECT_EQ(page->currentPageNum(), 2u);
    EXPECT_EQ(footer(), utf8("正在加载第2页"));
    EXPECT_NE(page->videoListRequestId(), 0);
    ASSERT_TRUE(loaded(kMainlandFilms));
    EXPECT_EQ(sent("page"), "2");
    EXPECT_EQ(sent("cateCode"), "100");
    EXPECT_EQ(sent("o"), "2");
    EXPECT_EQ(sent("pageSize"), "30");
    EXPECT_EQ(sent("area"), "5");
    EXPECT_EQ(footer(), utf8(kFooterLastPageText));
    EXPECT_FALSE(page->bHasMoreVideos());
    EXPECT_EQ(page->getRowCount(), 6);
    // The last row holds the two albums left over.
    EXPECT_EQ(page->getVideosAtIndexPath(IndexPath{0, 5}, 6).size(), 2);

    // With no more pages a drag sends nothing.
    dragPastEnd(120);
    EXPECT_EQ(sample::channelalbums::searchCount(), 2);
}

// A mouse wheel turned down to the list's end and on past it pulls as a
// finger does: the footer asks for the next page, and the list comes back
// to rest within its content.
TEST_F(BaseControlTest, AWheelTurnedPastTheEndLoadsTheNextPage)
{
    openPage();
    ASSERT_TRUE(loaded(30));
    TableView* table = page->tableView();
    table->layoutIfNeeded();
    const Point at = uitest::screenPointOf(table);
    // Notch by notch, each a drag of its own: the list comes to its end and
    // stops there, asking for nothing.
    for (int notch = 0; notch < 40 && table->contentOffset().y < table->maximumContentOffset().y; ++notch) {
        testing_support::wheelAt(at, QPoint(0, -120));
        time.advance(0.5);
    }
    ASSERT_EQ(table->contentOffset(), table->maximumContentOffset());
    EXPECT_EQ(page->currentPageNum(), 1u);
    EXPECT_EQ(sample::channelalbums::searchCount(), 1);
    // Turned on past it, in one quick turn: the pull asks for the next page.
    for (int notch = 0; notch < 3; ++notch) {
        testing_support::wheelAt(at, QPoint(0, -120));
        time.advance(0.05);
    }
    time.advance(0.5);
    EXPECT_EQ(page->currentPageNum(), 2u);
    ASSERT_TRUE(loaded(kMainlandFilms));
    EXPECT_EQ(sent("page"), "2");
    time.advance(1);
    EXPECT_FALSE(table->isDragging());
    EXPECT_FALSE(table->isDecelerating());
    EXPECT_LE(table->contentOffset().y, table->maximumContentOffset().y);
    EXPECT_TRUE(table->overlayAreas().empty()) << "the scroll indicator still shows";
}

namespace {
using testing_support::PullWay;

class BaseControlWaysTest : public BaseControlTest, public ::testing::WithParamInterface<PullWay> {
protected:
    // From the list's end (or its top, below 0) pulls it `points` on past
    // it the test's way, and lets it rest.
    void pull(double points)
    {
        TableView* table = page->tableView();
        table->layoutIfNeeded();
        table->setContentOffset(points > 0 ? table->maximumContentOffset() : table->minimumContentOffset());
        testing_support::pullScrollView(table, GetParam(), Point(0, points));
        time.advance(1);
    }
};
} // namespace

// Pulled down from its top the channel page loads its first page again,
// pulled past its end the next one: the same for a finger, a wheel's burst
// and a touchpad.
TEST_P(BaseControlWaysTest, EveryWayPastAnEndLoadsAPage)
{
    registerPlaceholderTabPages();
    openPage(dynamic_cast<BaseControl*>(registry::createController("HLayoutVideoViewController")));
    ASSERT_TRUE(loaded(30));
    ASSERT_TRUE(page->refreshHeaderView());
    pull(-160);
    ASSERT_TRUE(runUntil([&] { return sample::channelalbums::searchCount() == 2 && page->videoListRequestId() == 0; }));
    EXPECT_EQ(sent("page"), "1");
    ASSERT_TRUE(loaded(30));

    pull(200);
    EXPECT_EQ(page->currentPageNum(), 2u);
    ASSERT_TRUE(loaded(kMainlandFilms));
    EXPECT_EQ(sent("page"), "2");
}

INSTANTIATE_TEST_SUITE_P(Ways, BaseControlWaysTest, testing_support::pullWays(), testing_support::wayName);

TEST_F(BaseControlTest, OutcomeCodes)
{
    const std::pair<int, int> cases[] = {{0, 0},    {-1, 2},  {-2, 2},  {400, 2}, {500, 2},
                                         {-3, 1},   {-4, 4},  {-8, 4},  {-500, 4}, {399, 4}, {200, 4}};
    for (const auto& [code, outcome] : cases)
        EXPECT_EQ(BaseControl::convertResponseErrToJsonDataErr(code), outcome) << code;
}

TEST_F(BaseControlTest, AFailedNextPageGivesThePageBackAndShowsTheTip)
{
    openPage();
    ASSERT_TRUE(loaded(30));
    sample::channelalbums::failNext(1);
    dragPastEnd(100);
    ASSERT_EQ(page->currentPageNum(), 2u);
    ASSERT_TRUE(runUntil([&] { return page->videoListRequestId() == 0; }));
    EXPECT_EQ(page->currentPageNum(), 1u);
    EXPECT_EQ(page->videoRequestRes(), 2);
    EXPECT_EQ(page->videoAlbums().size(), 30);
    EXPECT_EQ(footer(), utf8(kFooterDragText));
    EXPECT_TRUE(page->bHasMoreVideos());
    ASSERT_TRUE(page->networkErrTipView());
    // A second failure while the tip is shown adds no second tip.
    CustomNetWorkErrTipView* tip = page->networkErrTipView();
    page->createNetworkErrTipView();
    EXPECT_EQ(page->networkErrTipView(), tip);
    time.advance(1.5 + 0.6);
    EXPECT_FALSE(page->networkErrTipView());

    // The same page is offered again and loads.
    dragPastEnd(100);
    ASSERT_TRUE(loaded(kMainlandFilms));
    EXPECT_EQ(sent("page"), "2");
}

TEST_F(BaseControlTest, LeavingWhileAPageLoadsCancelsAndGivesThePageBack)
{
    openPage();
    ASSERT_TRUE(loaded(30));
    dragPastEnd(100);
    ASSERT_EQ(page->currentPageNum(), 2u);
    page->beginAppearanceTransition(false, false);
    page->endAppearanceTransition();
    EXPECT_FALSE(page->bEnterView());
    EXPECT_EQ(page->videoListRequestId(), 0);
    EXPECT_EQ(page->currentPageNum(), 1u);
    EXPECT_EQ(footer(), utf8(kFooterDragText));
    // The answer of the cancelled request never lands.
    ASSERT_TRUE(testing_support::runUntilRequestsEnd());
    EXPECT_EQ(page->videoAlbums().size(), 30);
}

TEST_F(BaseControlTest, AFilterChoiceReloadsTheFirstPage)
{
    openPage();
    ASSERT_TRUE(loaded(30));
    dragPastEnd(100);
    ASSERT_TRUE(loaded(kMainlandFilms));
    ASSERT_TRUE(page->sortGrpView());
    // Tapping the focused choice again does nothing after a good load.
    page->categorySortGrpViewSelected(page->sortGrpView(), 0, 1, 1, false);
    EXPECT_EQ(page->videoAlbums().size(), kMainlandFilms);

    page->categorySortGrpViewSelected(page->sortGrpView(), 0, 2, 1, false);
    EXPECT_TRUE(page->videoAlbums().isEmpty());
    EXPECT_EQ(page->currentPageNum(), 1u);
    ASSERT_TRUE(loaded(kHongKongFilms));
    EXPECT_EQ(sent("page"), "1");
    EXPECT_EQ(sent("area"), "6");
    EXPECT_EQ(page->indexArray(), std::vector<int>{2});

    // An index beyond the filter's values leaves the filter out.
    page->categorySortGrpViewSelected(page->sortGrpView(), 0, 7, 2, false);
    ASSERT_TRUE(loaded(30));
    EXPECT_EQ(sent("area"), "<none>");

    // The order row of the head panel changes the order value.
    ASSERT_TRUE(page->sortHeadGrpView());
    page->categorySortGrpViewSelected(page->sortHeadGrpView(), 0, 2, 1, false);
    ASSERT_TRUE(loaded(30));
    EXPECT_EQ(sent("o"), "3");

    // The channel's topics may arrive on the held item without its filters
    // yet: the order row and the filters go on choosing.
    const ChannelItemPtr topicsOnly = movieChannel();
    topicsOnly->sortFilterItem = nullptr;
    topicsOnly->filterItems.clear();
    ChannelDataManager::sharedInstance().setChannelList({topicsOnly});
    platform::NotificationCenter::defaultCenter().post(kNotificationChannelTopicInfoUpdate, topicsOnly.get());
    ChannelDataManager::sharedInstance().loadChannelData();
    ASSERT_NE(page->channelItem(), topicsOnly);
    page->categorySortGrpViewSelected(page->sortHeadGrpView(), 0, 0, 2, false);
    ASSERT_TRUE(loaded(30));
    EXPECT_EQ(sent("o"), "1");
    page->categorySortGrpViewSelected(page->sortGrpView(), 0, 1, 0, false);
    ASSERT_TRUE(loaded(30));
    EXPECT_EQ(sent("area"), "5");
}

// A list left with nothing to show by a failed load says so: the offline
// tip with its retry in the loading row, and no wait view spinning on. The
// retry loads the list; so does the focused choice tapped again.
TEST_F(BaseControlTest, AFailedFirstPageShowsTheOfflineTipAndItsRetryOrTheFocusedChoiceReloads)
{
    const auto failed = [&] {
        return runUntil([&] { return page->videoListRequestId() == 0 && page->videoRequestRes() == 2; });
    };
    // Each load asks for a list not asked before (answers are kept).
    const struct {
        const char* load;
        int areaChosen;  // or -1: the first page as the page opens
        bool byRetry;
    } cases[] = {{"the first page", -1, true}, {"香港", 2, false}, {"全部地区", 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.load) + (c.byRetry ? ", retried" : ", chosen again"));
        window->setRootViewController(nullptr);
        nav.reset();
        if (c.areaChosen < 0) {
            sample::channelalbums::failNext(1);
            openPage();
        } else {
            openPage();
            ASSERT_TRUE(loaded(30));
            sample::channelalbums::failNext(1);
            page->categorySortGrpViewSelected(page->sortGrpView(), 0, c.areaChosen, 1, false);
        }
        ASSERT_TRUE(failed());
        time.advance(0.2);
        page->tableView()->layoutIfNeeded();
        EXPECT_TRUE(page->videoAlbums().isEmpty());
        EXPECT_EQ(page->currentPageNum(), 1u);
        EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 1);
        ASSERT_TRUE(page->offlineTipView());
        EXPECT_EQ(page->offlineTipView()->eType(), CustomNetWorkErrTipView::OfflineTip);
        EXPECT_TRUE(page->offlineTipView()->window());
        EXPECT_TRUE(!page->waitDataView()->window() || page->waitDataView()->isHidden())
            << "the wait view still spins over the failed list";
        if (c.byRetry)
            page->reTryButtonClicked();
        else
            page->categorySortGrpViewSelected(page->sortGrpView(), 0, page->indexArray()[0], page->indexArray()[0],
                                              false);
        ASSERT_TRUE(runUntil([&] { return page->videoListRequestId() == 0 && !page->videoAlbums().isEmpty(); }));
        EXPECT_EQ(page->videoRequestRes(), 0);
        EXPECT_FALSE(page->offlineTipView());
        EXPECT_GT(page->tableView()->numberOfRowsInSection(0), 0);
    }
}

// The list loaded again after its view went asks from page one for as many
// albums as it showed, and comes back to where the user left it, paging on
// after what it shows.
TEST_F(BaseControlTest, AfterMemoryPressureOffScreenTheListReloadsWhatItShowedAtItsPlace)
{
    openPage();
    ASSERT_TRUE(loaded(30));
    dragPastEnd(100);
    ASSERT_TRUE(loaded(kMainlandFilms));
    page->tableView()->setContentOffset(Point(0, 300));
    // Another page covers this one; memory runs short.
    auto* cover = new ViewController();
    nav->pushViewController(cover, false);
    time.advance(1);
    page->didReceiveMemoryWarning();
    ASSERT_FALSE(page->isViewLoaded());
    EXPECT_FALSE(page->sortGrpView());
    nav->popViewControllerAnimated(false);
    time.advance(1);
    ASSERT_TRUE(page->isViewLoaded());
    ASSERT_TRUE(loaded(kMainlandFilms));
    EXPECT_EQ(sent("page"), "1");
    EXPECT_EQ(sent("pageSize"), "60");
    EXPECT_EQ(page->currentPageNum(), 2u);
    EXPECT_EQ(page->tableView()->contentOffset().y, 300);
    ASSERT_TRUE(page->sortGrpView());
    ASSERT_TRUE(page->sortHeadGrpView());
    page->tableView()->layoutIfNeeded();
    EXPECT_TRUE(page->tableView()->headerViewForSection(0));
}

TEST_F(BaseControlTest, TheTabBarsChannelPagesAreLists)
{
    registerPlaceholderTabPages();
    for (const char* name : {"HLayoutVideoViewController", "VLayoutVideoViewController"}) {
        std::unique_ptr<ViewController> vc(registry::createController(QString::fromLatin1(name)));
        EXPECT_TRUE(dynamic_cast<BaseControl*>(vc.get())) << name;
    }
}

TEST_F(BaseControlTest, TheHeaderBarSearchActsOnTheNextPassOfTheLoop)
{
    auto search = std::make_shared<SearchDouble>();
    platform::Services::root().install<SearchOverlayOpening>(search);
    openPage();
    _QVHeaderBar* bar = page->headerBar();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->headerBarType(), 1);
    bar->searchBtn()->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_TRUE(search->pages.empty());
    QCoreApplication::processEvents();
    time.advance(0.01);
    ASSERT_EQ(search->pages.size(), 1u);
    EXPECT_EQ(search->pages.front(), page);
}

TEST_F(BaseControlTest, ThePersonalCentreSlidesInAndClosesOnATabSelection)
{
    auto services = std::make_shared<BarServicesDouble>();
    platform::Services::root().install<HeaderBarServices>(services);
    openPage();
    services->host = window.get();
    _QVHeaderBar* bar = page->headerBar();
    QList<bool> shown;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        kNSNotificationDidShowPersonalCenter, nullptr, [&](const platform::Notification&) { shown << true; });
    bar->personalCenterBtn()->sendActionsForControlEvents(ControlEventTouchUpInside);
    ASSERT_TRUE(bar->bPersonalCenterShowing());
    EXPECT_EQ(services->pauses, 1);
    EXPECT_EQ(shown.size(), 1);
    View* pc = bar->personalCenterController()->view();
    EXPECT_FALSE(bar->personalCenterBtn()->isEnabled());
    time.advance(0.35);
    EXPECT_EQ(pc->frame(), Rect(0, 20, 1024, 692));
    EXPECT_TRUE(bar->personalCenterBtn()->isEnabled());
    EXPECT_EQ(pc->superview(), window.get());

    // A tab selection closes it at once.
    platform::NotificationCenter::defaultCenter().post("kNSNotificationClosePersonalCenter");
    EXPECT_FALSE(bar->bPersonalCenterShowing());
    EXPECT_FALSE(bar->personalCenterController());
}

TEST_F(BaseControlTest, ChannelPageWithPosters)
{
    registerPlaceholderTabPages();
    openPage(dynamic_cast<BaseControl*>(registry::createController("HLayoutVideoViewController")));
    ASSERT_TRUE(loaded(30));
    TableView* table = page->tableView();
    table->layoutIfNeeded();
    ASSERT_FALSE(table->visibleCells().empty());
    auto* row = dynamic_cast<ChannelCustomCell*>(table->visibleCells().front());
    ASSERT_TRUE(row);
    // The posters' pictures come from the service.
    ASSERT_TRUE(testing_support::runUntilPicturesArrive());
    time.advance(1);
    const QString path = testing_support::saveViewPicture("channel-page", page->view());
    ASSERT_FALSE(path.isEmpty());
    const QImage shot(path);
    ASSERT_EQ(shot.width(), 1024);
    // The posters carry the service's pictures, not the placeholder.
    EXPECT_GT(shot.height(), 700);
}

// The titles of a recommended row as the row's font measures them: a
// running width from 4, each title adding its width and 40, kept below 633.
QStringList titlesThatFit(const ChannelFilterList& recommended)
{
    QStringList fit;
    double width = 4;
    for (const ChannelFilterItemPtr& f : recommended) {
        width += categorySortView::getProperStringSize(f->subFilterNames.value(0), categorySortView::getFont()).width + 40;
        if (width >= 633)
            break;
        fit << f->subFilterNames.value(0);
    }
    return fit;
}

QStringList rowTitles(const categorySortGrpView* panel, int row)
{
    QStringList titles;
    for (const QVariant& t : panel->arrCategoryTitles().value(row).toList())
        titles << t.toString();
    return titles;
}

Button* recommendedButton(const categorySortGrpView* head, const QString& title)
{
    for (Button* b : head->arrCategoryView()[1]->sortBtnArray())
        if (b->titleForState(ControlStateNormal) == title)
            return b;
    return nullptr;
}

// A channel as the client gets it from the service: the channel list, then
// the channel's columns and filters, through the channel data manager.
ChannelItemPtr channelFromService(const QString& id)
{
    platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);
    ChannelDataManager& manager = ChannelDataManager::sharedInstance();
    manager.loadChannelData();
    manager.updateChannelData();
    if (!runUntil([&] { return !manager.isUpdating(); }, 15000))
        return nullptr;
    manager.waitUntilSaved();
    for (const ChannelItemPtr& channel : manager.heldChannelList())
        if (channel->channelID == id)
            return channel;
    return nullptr;
}

TEST_F(BaseControlTest, TheServicesRecommendedFiltersPickBodyFiltersAndReloadPageOne)
{
    const ChannelItemPtr films = channelFromService("100");
    ASSERT_TRUE(films);
    ASSERT_EQ(films->recomFilterItems.size(), 12);
    ASSERT_EQ(films->filterItems.size(), 2);
    openPage(nullptr, films);
    ASSERT_TRUE(loaded(30));
    EXPECT_EQ(sent("o"), "2");
    EXPECT_EQ(sent("area"), "0");
    EXPECT_EQ(sent("cat"), "0");

    // Two rows: the order names, then the recommended titles that fit; the
    // rest of the dozen is left out.
    categorySortGrpView* head = page->sortHeadGrpView();
    categorySortGrpView* body = page->sortGrpView();
    ASSERT_TRUE(head && body);
    ASSERT_EQ(head->arrCategoryView().size(), 2u);
    EXPECT_EQ(rowTitles(head, 0), (QStringList{utf8("最新"), utf8("最热")}));
    const QStringList fit = titlesThatFit(films->recomFilterItems);
    EXPECT_GE(fit.size(), 3);
    EXPECT_LT(fit.size(), 12);
    EXPECT_EQ(rowTitles(head, 1), fit);
    EXPECT_EQ(page->getRecomFilterTitles(), fit);
    EXPECT_EQ(head->arrCategoryView()[1]->frame(), Rect(196, 5, 633, 44));
    EXPECT_EQ(head->arrCategoryView()[1]->filterType(), 1);
    EXPECT_EQ(page->headIndexArray(), (std::vector<int>{1, 0}));
    EXPECT_EQ(body->headSortGrpView(), head);
    EXPECT_EQ(head->bodySortGrpView(), body);
    page->tableView()->layoutIfNeeded();

    // A recommended title selects its body filter, every other body row goes
    // back to its first choice, and page 1 is loaded with the pairs.
    struct Pick {
        const char* title;
        std::vector<int> indexes;
        const char* area;
        const char* cat;
        size_t films; // the service's films that match
    };
    size_t listed = kFilms;
    for (const Pick& pick : {Pick{"喜剧", {0, 1}, "0", "101", 6}, Pick{"内地", {1, 0}, "5", "0", kMainlandFilms},
                             Pick{"悬疑", {0, 5}, "0", "105", 5}, Pick{"全部", {0, 0}, "0", "0", kFilms}}) {
        SCOPED_TRACE(pick.title);
        Button* button = recommendedButton(head, utf8(pick.title));
        ASSERT_TRUE(button);
        // The second page of the choice before, where it has one.
        if (listed > 30) {
            dragPastEnd(100);
            ASSERT_TRUE(loaded(listed));
            EXPECT_EQ(page->currentPageNum(), 2u);
        }
        // Back at the top, where the filters are.
        TableView* table = page->tableView();
        table->setContentOffset(Point(0, -table->contentInset().top));
        table->layoutIfNeeded();
        ASSERT_TRUE(uitest::tap(button));
        EXPECT_EQ(page->currentPageNum(), 1u);
        ASSERT_TRUE(loaded(std::min<size_t>(30, pick.films)));
        listed = pick.films;
        EXPECT_EQ(sent("page"), "1");
        EXPECT_EQ(page->indexArray(), pick.indexes);
        for (size_t row = 0; row < pick.indexes.size(); ++row)
            EXPECT_EQ(body->arrCategoryView()[row]->getCurrBtnIndex(), pick.indexes[row]);
        EXPECT_EQ(sent("area"), pick.area);
        EXPECT_EQ(sent("cat"), pick.cat);
        EXPECT_EQ(sent("o"), "2");
    }

    // The page with the body panel open, both head rows above it.
    head->ascendButtonClicked(nullptr);
    time.advance(0.4);
    ASSERT_TRUE(body->bAscend());
    const QString path = testing_support::saveViewPicture("channel-filters", page->view());
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(QImage(path).width(), 1024);
}

// Every channel of the service with filters offers shortcuts to its own
// body filters: the first clears them, each other one is a choice of a body
// row (never an order name, which the row above already offers), and the
// choice lists albums.
TEST_F(BaseControlTest, EachChannelsRecommendedFiltersAreChoicesOfItsOwnFilterRows)
{
    for (const char* id : {"101", "106", "115", "122"}) {
        SCOPED_TRACE(id);
        const ChannelItemPtr channel = channelFromService(id);
        ASSERT_TRUE(channel);
        const QStringList fit = titlesThatFit(channel->recomFilterItems);
        ASSERT_GE(fit.size(), 4);
        EXPECT_EQ(fit.first(), utf8("全部"));
        QStringList choices;
        for (const ChannelFilterItemPtr& row : channel->filterItems)
            choices += row->subFilterNames.mid(1);
        const QStringList orders = channel->sortFilterItem ? channel->sortFilterItem->subFilterNames : QStringList();
        for (const QString& title : fit.mid(1)) {
            EXPECT_TRUE(choices.contains(title)) << title.toStdString();
            EXPECT_FALSE(orders.contains(title)) << title.toStdString();
        }
        window->setRootViewController(nullptr);
        nav.reset();
        openPage(nullptr, channel);
        ASSERT_TRUE(runUntil([&] { return !page->videoAlbums().isEmpty() && page->videoListRequestId() == 0; }));
        categorySortGrpView* head = page->sortHeadGrpView();
        ASSERT_TRUE(head && head->arrCategoryView().size() == 2);
        EXPECT_EQ(rowTitles(head, 1), fit);
        page->tableView()->layoutIfNeeded();
        ASSERT_TRUE(uitest::tap(recommendedButton(head, fit.at(1))));
        ASSERT_TRUE(runUntil([&] { return page->videoListRequestId() == 0; }));
        EXPECT_FALSE(page->videoAlbums().isEmpty()) << fit.at(1).toStdString();
        if (QLatin1String(id) == QLatin1String("101")) {
            time.advance(1);
            testing_support::saveViewPicture("channel-series-recommended", page->view());
        }
    }
}

// A new user's channel pages begin with the built-in channel list, whose
// items have no recommended filters or topics; the tab bar then gives them
// the service's items. News that still carries a built-in item (the answer
// to a refresh it asked for) leaves a page what it holds: its strip shows
// on, and once its views went at rest and it shows again, its head panel
// has its recommended row.
TEST_F(BaseControlTest, NewsOfAnEarlierItemLeavesThePageItsRowAndStripThroughARest)
{
    registerChannelLayoutTabPages();
    for (const auto& [pageClass, id] : {std::pair{"VLayoutVideoViewController", "101"},
                                         std::pair{"HLayoutVideoViewController", "106"}}) {
        SCOPED_TRACE(pageClass);
        window->setRootViewController(nullptr);
        nav.reset();
        const ChannelItemPtr channel = channelFromService(QString::fromLatin1(id));
        ASSERT_TRUE(channel);
        const QStringList recommended = titlesThatFit(channel->recomFilterItems);
        ASSERT_GE(recommended.size(), 2);
        auto* made = dynamic_cast<BaseControl*>(registry::createController(QString::fromLatin1(pageClass)));
        ASSERT_TRUE(made);
        giveStrip(*channel);
        openPage(made, channel, channel->channelCid.toInt());
        const auto listed = [&] {
            return runUntil([&] {
                return !page->videoAlbums().isEmpty() && page->videoListRequestId() == 0
                    && page->topicSuggestionVideoListRequestId() == 0;
            });
        };
        ASSERT_TRUE(listed());
        ASSERT_TRUE(page->shouldShowChannelSuggestionsView()) << "no strip to begin with";
        ASSERT_EQ(rowTitles(page->sortHeadGrpView(), 1), recommended);

        // The built-in item of the same channel, as a refresh answered.
        const ChannelItemPtr builtIn = std::make_shared<ChannelItem>();
        builtIn->channelID = channel->channelID;
        builtIn->channelName = channel->channelName;
        builtIn->channelLayout = channel->channelLayout;
        builtIn->channelCid = channel->channelCid;
        for (const char* name : {kNotificationChannelTopicInfoUpdate, kNotificaitonChannelFilterInfoUpdate})
            platform::NotificationCenter::defaultCenter().post(QString::fromUtf8(name), builtIn.get());
        ASSERT_TRUE(listed());
        EXPECT_EQ(page->channelItem(), channel);
        EXPECT_TRUE(page->shouldShowChannelSuggestionsView()) << "the strip went";

        // Its views go while another page covers it; it shows again.
        nav->pushViewController(new ViewController(), false);
        time.advance(1);
        page->didReceiveMemoryWarning();
        ASSERT_FALSE(page->isViewLoaded());
        nav->popViewControllerAnimated(false);
        time.advance(1);
        ASSERT_TRUE(page->isViewLoaded());
        ASSERT_TRUE(listed());
        ASSERT_TRUE(page->sortHeadGrpView());
        EXPECT_EQ(rowTitles(page->sortHeadGrpView(), 1), recommended) << "the recommended row went";
        EXPECT_TRUE(page->shouldShowChannelSuggestionsView()) << "the strip went";
        EXPECT_EQ(page->tableView()->numberOfSections(), 2);
    }
}

// The series page's recommended row marks what the list shows. Through the
// filter panel (opened, the choices tapped, shut again): a region no
// recommended title stands for leaves the row without a mark; the region and
// the type set back to 全部, the list shows every series again and 全部 is
// marked again, as when the page opened.
TEST_F(BaseControlTest, TheRecommendedRowMarksAllOnceThePanelsChoicesAreBackToAll)
{
    const ChannelItemPtr series = channelFromService("101");
    ASSERT_TRUE(series);
    constexpr size_t kSeries = 26;
    constexpr int kNone = -1;
    const struct {
        const char* walk;
        std::vector<std::pair<const char*, size_t>> taps;  // a title, then the series listed
        int marked;  // the recommended button marked, or none
    } cases[] = {
        {"a region", {{"香港", 1}}, kNone},
        {"a region and back to all", {{"香港", 1}, {"全部地区", kSeries}, {"全部类型", kSeries}}, 0},
        {"a type and back to all", {{"古装", 2}, {"全部类型", kSeries}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.walk);
        window->setRootViewController(nullptr);
        nav.reset();
        openPage(new VLayoutVideoViewController(), series, 101);
        ASSERT_TRUE(loaded(kSeries));
        categorySortView* recommended = page->sortHeadGrpView()->arrCategoryView()[1];
        ASSERT_EQ(recommended->getCurrBtnIndex(), 0);
        ASSERT_NE(recommended->highlightImgView(), nullptr);
        ASSERT_TRUE(openFilterPanel());
        for (const auto& [title, listed] : c.taps) {
            ASSERT_TRUE(uitest::tap(filterButton(page->sortGrpView(), title))) << title;
            ASSERT_TRUE(loaded(listed)) << title;
            testing_support::paintPosted();
        }
        ASSERT_TRUE(uitest::tap(page->sortHeadGrpView()->ascendButton()));
        time.advance(0.4);
        testing_support::paintPosted();
        ASSERT_FALSE(page->sortGrpView()->bAscend());
        ImageView* bar = recommended->highlightImgView();
        if (c.marked == kNone) {
            EXPECT_FALSE(recommended->bRecomViewEnabled());
            EXPECT_EQ(bar, nullptr);
            continue;
        }
        EXPECT_TRUE(recommended->bRecomViewEnabled());
        EXPECT_EQ(recommended->getCurrBtnIndex(), c.marked);
        ASSERT_NE(bar, nullptr);
        EXPECT_FALSE(bar->isHidden());
        const Rect button = recommended->sortBtnArray()[size_t(c.marked)]->frame();
        EXPECT_EQ(bar->frame(), Rect(std::trunc(button.x() - 20), 1, std::trunc(button.width() + 37), 44));
    }
}

// With the filter panel open the recommended row takes no tap and looks
// so: its buttons are disabled, their titles drawn faded; shut, they act
// and look as before.
TEST_F(BaseControlTest, UnderTheOpenPanelTheRecommendedRowLooksDisabled)
{
    const ChannelItemPtr series = channelFromService("101");
    ASSERT_TRUE(series);
    openPage(new VLayoutVideoViewController(), series, 101);
    ASSERT_TRUE(loaded(26));
    categorySortView* recommended = page->sortHeadGrpView()->arrCategoryView()[1];
    const auto looks = [&](bool enabled) {
        for (Button* b : recommended->sortBtnArray()) {
            EXPECT_EQ(b->isEnabled(), enabled) << b->currentTitle().toStdString();
            EXPECT_EQ(b->titleLabel()->textColor().alphaF() < 0.9, !enabled) << b->currentTitle().toStdString();
        }
    };
    looks(true);
    ASSERT_TRUE(openFilterPanel());
    looks(false);
    testing_support::saveScreenPicture("channel-filters-open-row-disabled");
    ASSERT_TRUE(uitest::tap(page->sortHeadGrpView()->ascendButton()));
    time.advance(0.4);
    ASSERT_FALSE(page->sortGrpView()->bAscend());
    looks(true);
}

// The notice over an empty list: a filter choice without albums says that
// nothing matches the filters, not that the channel has no videos; a
// channel without albums says that.
TEST_F(BaseControlTest, AnEmptyListSaysWhetherTheFiltersOrTheChannelHaveNoVideos)
{
    const auto notice = [&]() -> QString {
        View* shown = page->view()->viewWithTag(3001);
        if (!shown && page->tableView())
            shown = page->tableView()->viewWithTag(3001);
        auto* label = shown ? qobject_cast<Label*>(shown->viewWithTag(CustomRemindView::kTextTag)) : nullptr;
        return label ? label->text() : QString();
    };
    const ChannelItemPtr films = channelFromService("100");
    ASSERT_TRUE(films);
    openPage(nullptr, films);
    ASSERT_TRUE(loaded(30));
    categorySortGrpView* body = page->sortGrpView();
    ASSERT_TRUE(body);
    // 香港 in the area row, then 战争 in the genre row: no film is both.
    page->categorySortGrpViewSelected(body, 0, 2, 0, false);
    ASSERT_TRUE(loaded(kHongKongFilms));
    EXPECT_EQ(notice(), QString());
    page->categorySortGrpViewSelected(body, 1, 7, 0, false);
    ASSERT_TRUE(loaded(0));
    ASSERT_TRUE(runUntil([&] { return !notice().isEmpty(); }));
    EXPECT_EQ(notice(), utf8("没有符合筛选条件的视频，换个条件试试"));
    time.advance(1);
    const QString path = testing_support::saveViewPicture("channel-filter-without-albums", page->view());
    ASSERT_FALSE(path.isEmpty());

    auto empty = movieChannel();
    empty->channelID = "998";
    empty->channelCid = "998";
    empty->filterItems.front()->defaultIndex = 0;
    window->setRootViewController(nullptr);
    nav.reset();
    openPage(nullptr, empty);
    ASSERT_TRUE(loaded(0));
    ASSERT_TRUE(runUntil([&] { return !notice().isEmpty(); }));
    EXPECT_EQ(notice(), utf8("这个频道还没有视频"));
}

TEST_F(BaseControlTest, HeadRowsFollowWhatTheChannelHas)
{
    auto recommend = [](std::initializer_list<const char*> names) {
        ChannelFilterList list;
        for (const char* name : names) {
            auto f = std::make_shared<ChannelFilterItem>();
            f->subFilterNames = {utf8(name)};
            f->subFilterValues = {utf8(name)};
            list.push_back(f);
        }
        return list;
    };
    struct Case {
        const char* what;
        bool orderNames;
        ChannelFilterList recommended;
        int rows;
        std::vector<int> headIndexes;
        bool bodyKnowsHead;
    };
    const QString tooWide(40, QChar(0x5bbd));
    ChannelFilterList wide = recommend({"全部"});
    wide.front()->subFilterNames = {tooWide};
    for (const Case& c : {Case{"order names only", true, {}, 1, {1}, false},
                          Case{"a recommended row", true, recommend({"全部", "香港"}), 2, {1, 0}, true},
                          Case{"no title fits", true, wide, 1, {1}, true},
                          Case{"no order names", false, recommend({"全部", "香港"}), 2, {0, 0}, true},
                          Case{"neither", false, {}, 0, {0}, false}}) {
        SCOPED_TRACE(c.what);
        auto channel = movieChannel();
        channel->recomFilterItems = c.recommended;
        if (!c.orderNames)
            channel->sortFilterItem = nullptr;
        window->setRootViewController(nullptr);
        nav.reset();
        openPage(nullptr, channel);
        ASSERT_TRUE(loaded(30));
        EXPECT_EQ(page->headIndexArray(), c.headIndexes);
        categorySortGrpView* head = page->sortHeadGrpView();
        ASSERT_EQ(bool(head), c.rows > 0);
        EXPECT_EQ(page->sortGrpView()->headSortGrpView() == head && head, c.bodyKnowsHead);
        if (!head)
            continue;
        ASSERT_EQ(int(head->arrCategoryView().size()), c.rows);
        if (c.rows < 2)
            continue;
        // The recommended row stands second and picks body filters, with or
        // without order names before it.
        EXPECT_EQ(head->arrCategoryView()[1]->filterType(), 1);
        page->tableView()->layoutIfNeeded();
        ASSERT_TRUE(uitest::tap(recommendedButton(head, utf8("香港"))));
        ASSERT_TRUE(loaded(kHongKongFilms));
        EXPECT_EQ(sent("area"), "6");
        EXPECT_EQ(page->indexArray(), std::vector<int>{2});
    }
}

} // namespace

namespace {

TEST_F(BaseControlTest, SuggestionsStandAboveTheListAndAreLoadedAgainAfterHalfAnHour)
{
    auto actions = std::make_shared<ActionDouble>();
    platform::Services::root().install<ActivityZoneAction>(actions);
    StripDouble* strip = openPageWithStrip();
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->videos.size(), 9);
    EXPECT_EQ(strip->delegate, page);
    EXPECT_EQ(sample::channelalbums::columnCount(), 1);

    // The strip is the first section's one row; the list and its filters
    // follow in the second.
    TableView* table = page->tableView();
    ASSERT_TRUE(page->shouldShowChannelSuggestionsView());
    EXPECT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(table->numberOfRowsInSection(0), 1);
    EXPECT_EQ(table->numberOfRowsInSection(1), 5);
    EXPECT_EQ(page->heightForRowAtIndexPath(table, IndexPath{0, 0}), 232);
    EXPECT_EQ(page->heightForHeaderInSection(table, 0), 0);
    EXPECT_EQ(page->heightForHeaderInSection(table, 1), 50);
    table->layoutIfNeeded();
    EXPECT_TRUE(strip->isDescendantOfView(table));
    EXPECT_TRUE(table->headerViewForSection(1));

    // Suggestions are kept for half an hour.
    time.advance(1700);
    EXPECT_FALSE(page->shouldReloadChannelSuggestionsView());
    page->didClickSuggestionRetryBt();
    EXPECT_EQ(page->topicSuggestionVideoListRequestId(), 0);
    time.advance(200);
    EXPECT_TRUE(page->shouldReloadChannelSuggestionsView());
    page->didClickSuggestionRetryBt();
    ASSERT_TRUE(runUntil([&] { return page->topicSuggestionVideoListRequestId() == 0; }));
    EXPECT_EQ(sample::channelalbums::columnCount(), 2);

    // A suggested album with an action address runs the action.
    VideoAlbumPtr album = strip->videos.front();
    album->albumInfo->actionUrl = "qumavideohd://action.cmd?x=1";
    album->albumInfo->videoTitle = "t";
    page->didClickCateVideoItem(album, "1000020001");
    EXPECT_EQ(actions->calls, QStringList{"qumavideohd://action.cmd?x=1 t"});
}

TEST_F(BaseControlTest, OpeningTheFilterPanelGrowsTheHeaderAndASwipeFoldsItAndMovesTheList)
{
    openPage();
    ASSERT_TRUE(loaded(30));
    TableView* table = page->tableView();
    table->layoutIfNeeded();
    categorySortGrpView* body = page->sortGrpView();
    ASSERT_TRUE(body && page->sortHeadGrpView() && page->filtersView());
    EXPECT_EQ(page->heightForHeaderInSection(table, 0), 50);

    page->sortHeadGrpView()->ascendButtonClicked(nullptr);
    ASSERT_TRUE(body->bAscend());
    time.advance(0.4);
    EXPECT_EQ(page->heightForHeaderInSection(table, 0), body->frame().height() + 55);
    EXPECT_EQ(page->filtersView()->frame().height(), body->frame().y() + body->frame().height());
    EXPECT_FALSE(body->isHidden());
    EXPECT_EQ(table->contentInset().bottom, 0);

    page->sortHeadGrpView()->ascendButtonClicked(nullptr);
    time.advance(0.4);
    EXPECT_EQ(page->heightForHeaderInSection(table, 0), 50);
    const Rect head = page->sortHeadGrpView()->frame();
    EXPECT_EQ(page->filtersView()->frame().height(), head.y() + head.height());

    // A swipe (as a new load makes) moves the list by the panel's offset,
    // the waiting view following, and folds the header as the button does.
    page->sortHeadGrpView()->ascendButtonClicked(nullptr);
    time.advance(0.4);
    const Rect before = table->frame();
    body->swipeUpGesture();
    time.advance(0.6);
    EXPECT_EQ(table->frame(), Rect(before.x(), before.y() + 1, before.width(), before.height() - 1));
    EXPECT_EQ(page->waitDataView()->frame(), table->frame());
    EXPECT_EQ(page->heightForHeaderInSection(table, 0), 50);
    EXPECT_EQ(page->filtersView()->frame().height(), head.y() + head.height());
    EXPECT_EQ(table->rectForHeaderInSection(0).height(), 50);
}

TEST_F(BaseControlTest, TheLogoStandsAboveTheListAndTheMaskAtTheBottom)
{
    openPage();
    ASSERT_TRUE(loaded(30));
    View* mask = page->view()->viewWithTag(2002);
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->frame(), Rect(0, 680, 1024, 28));
    const Image logo = Image::named("Default-Logo.png");
    ASSERT_FALSE(logo.isNull());
    bool found = false;
    for (View* v : page->tableView()->subviews())
        if (auto* iv = dynamic_cast<ImageView*>(v); iv && iv->image().name() == logo.name()) {
            found = true;
            EXPECT_EQ(iv->frame().y(), -30 - logo.size().height);
            EXPECT_DOUBLE_EQ(iv->center().x, 512);
        }
    EXPECT_TRUE(found);
    // The plain list has no pull-to-refresh header.
    EXPECT_FALSE(page->refreshHeaderView());
}

TEST_F(BaseControlTest, PullingTheChannelPageDownReloadsTheFirstPage)
{
    registerPlaceholderTabPages();
    openPage(dynamic_cast<BaseControl*>(registry::createController("HLayoutVideoViewController")));
    ASSERT_TRUE(loaded(30));
    dragPastEnd(100);
    ASSERT_TRUE(loaded(kMainlandFilms));
    RefreshTableHeaderView* header = page->refreshHeaderView();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->frame().y(), -40);
    TableView* table = page->tableView();

    table->setContentOffset(Point(0, -150));
    page->scrollViewDidScroll(table);
    ASSERT_TRUE(testing_support::runUntilPicturesArrive());
    time.advance(1);
    EXPECT_FALSE(testing_support::saveViewPicture("channel-pull", page->view()).isEmpty());
    // Less than the trigger distance does nothing.
    table->setContentOffset(Point(0, -60));
    page->scrollViewDidScroll(table);
    EXPECT_EQ(header->state(), RefreshTableHeaderView::State::Normal);
    page->scrollViewDidEndDragging(table, false);
    EXPECT_EQ(sample::channelalbums::searchCount(), 2);

    // On the last page the end of a drag is ignored.
    table->setContentOffset(Point(0, -70));
    page->scrollViewDidScroll(table);
    EXPECT_EQ(header->state(), RefreshTableHeaderView::State::Pulling);
    page->scrollViewDidEndDragging(table, false);
    EXPECT_EQ(sample::channelalbums::searchCount(), 2);

    // With another page offered (all the films) the release reloads page 1.
    page->categorySortGrpViewSelected(page->sortGrpView(), 0, 0, 1, false);
    ASSERT_TRUE(loaded(30));
    table->setContentOffset(Point(0, -70));
    page->scrollViewDidScroll(table);
    page->scrollViewDidEndDragging(table, false);
    EXPECT_EQ(header->state(), RefreshTableHeaderView::State::Loading);
    EXPECT_EQ(page->currentPageNum(), 1u);
    ASSERT_TRUE(runUntil([&] { return page->videoListRequestId() == 0; }));
    EXPECT_EQ(sample::channelalbums::searchCount(), 4);
    EXPECT_EQ(sent("page"), "1");
    EXPECT_EQ(header->state(), RefreshTableHeaderView::State::Normal);
}

TEST_F(BaseControlTest, EveryTileOfTheChannelPagesRowsIsOnThePage)
{
    registerPlaceholderTabPages();
    const struct {
        const char* name;
        int columns;
        bool vertical;
    } cases[] = {{"HLayoutVideoViewController", 5, false}, {"VLayoutVideoViewController", 6, true}};
    for (const auto& c : cases) {
        auto* list = dynamic_cast<BaseControl*>(registry::createController(c.name));
        ASSERT_TRUE(list) << c.name;
        openPage(list);
        ASSERT_TRUE(loaded(30));
        EXPECT_EQ(page->getColumnCountPerRow(), c.columns);
        EXPECT_EQ(page->isVerticalPosterViewMode(), c.vertical);
        page->tableView()->layoutIfNeeded();
        auto* row = dynamic_cast<ChannelCustomCell*>(page->tableView()->visibleCells().front());
        ASSERT_TRUE(row && row->videoPosterViews());
        ASSERT_EQ(row->videoPosterViews()->size(), size_t(c.columns));
        for (VideoPosterView* tile : *row->videoPosterViews()) {
            const Rect onPage = tile->convertRectToView(tile->bounds(), page->view());
            EXPECT_LE(onPage.maxX(), 1024) << c.name;
            EXPECT_FALSE(tile->isHidden());
        }
        window->setRootViewController(nullptr);
        nav.reset();
        page = nullptr;
        time.advance(1);
    }
}

} // namespace

// With the strip scrolled away and the filter panel open, a choice empties
// the list and loads it again: the list keeps its place the whole time,
// the filters right under the header bar with none of the strip showing
// above them, and the next choice is taken where it shows. The screen
// paints after each tap, as it does before a person's next one.
TEST_F(BaseControlTest, AFilterChoiceKeepsTheOpenFiltersUnderTheHeaderBar)
{
    ASSERT_TRUE(openPageWithStrip());
    TableView* table = page->tableView();
    testing_support::paintPosted();
    ASSERT_TRUE(uitest::tap(page->sortHeadGrpView()->ascendButton()));
    time.advance(0.4);
    testing_support::paintPosted();
    ASSERT_TRUE(page->sortGrpView()->bAscend());
    // Opening the panel scrolls the strip away.
    ASSERT_EQ(table->contentOffset().y, 232);
    const Point filtersAt = uitest::screenPointOf(page->filtersView(), Point(0, 0));

    ASSERT_TRUE(uitest::tap(filterButton(page->sortGrpView(), "香港")));
    testing_support::paintPosted();
    // Loading still, or the answer came with that paint: the same place.
    ASSERT_TRUE(listLaidOut());
    EXPECT_EQ(table->contentOffset().y, 232);
    EXPECT_EQ(uitest::screenPointOf(page->filtersView(), Point(0, 0)), filtersAt);
    ASSERT_TRUE(loaded(kHongKongFilms));
    time.advance(1);
    testing_support::paintPosted();
    ASSERT_TRUE(listLaidOut());
    EXPECT_EQ(table->contentOffset().y, 232);
    EXPECT_EQ(uitest::screenPointOf(page->filtersView(), Point(0, 0)), filtersAt);
    testing_support::saveScreenPicture("channel-filters-choice");

    ASSERT_TRUE(uitest::tap(filterButton(page->sortGrpView(), "内地")));
    ASSERT_TRUE(loaded(30));
    EXPECT_EQ(sent("area"), "5");
}

// The series page (vertical posters) with its strip: the filter panel opened
// (the strip scrolls away), shut and opened again, a choice with a single
// row of results, then the panel shut and opened twice. Each time the
// filters stay right under the header bar with none of the strip showing
// above them, and the list rests at the same place.
TEST_F(BaseControlTest, OpeningAndShuttingTheFiltersAboveOneRowKeepsThemUnderTheHeaderBar)
{
    const ChannelItemPtr series = channelFromService("101");
    ASSERT_TRUE(series);
    constexpr size_t kSeries = 26;
    ASSERT_TRUE(openPageWithStrip(series, new VLayoutVideoViewController(), 101, kSeries));
    ASSERT_TRUE(page->isVerticalPosterViewMode());
    TableView* table = page->tableView();
    testing_support::paintPosted();
    Button* arrow = page->sortHeadGrpView()->ascendButton();
    const auto toggle = [&](bool open) {
        EXPECT_TRUE(uitest::tap(arrow));
        time.advance(0.4);
        testing_support::paintPosted();
        EXPECT_EQ(page->sortGrpView()->bAscend(), open);
    };
    toggle(true);
    ASSERT_EQ(table->contentOffset().y, 232);
    const Point filtersAt = uitest::screenPointOf(page->filtersView(), Point(0, 0));
    toggle(false);
    EXPECT_EQ(uitest::screenPointOf(page->filtersView(), Point(0, 0)), filtersAt);
    toggle(true);
    EXPECT_EQ(uitest::screenPointOf(page->filtersView(), Point(0, 0)), filtersAt);

    ASSERT_TRUE(uitest::tap(filterButton(page->sortGrpView(), "香港")));
    ASSERT_TRUE(loaded(1));
    EXPECT_EQ(sent("area"), "6");
    time.advance(1);
    testing_support::paintPosted();
    EXPECT_EQ(table->contentOffset().y, 232);
    EXPECT_EQ(uitest::screenPointOf(page->filtersView(), Point(0, 0)), filtersAt);
    for (const bool open : {false, true, false, true}) {
        toggle(open);
        EXPECT_GE(table->contentOffset().y, 232) << (open ? "opened" : "shut");
        EXPECT_EQ(uitest::screenPointOf(page->filtersView(), Point(0, 0)), filtersAt) << (open ? "opened" : "shut");
    }
    testing_support::saveScreenPicture("channel-series-filters-reopened");
}

// With the strip scrolled away and the filter panel open, choices from a
// single row of results: to none (爱情 with 香港), to one row again, to all
// types. The list keeps its place each time, the filters right under the
// header bar; the choice that empties a single row came to rest 217 points
// lower, the strip showing above the filters, and the list never went back.
TEST_F(BaseControlTest, AChoiceFromASingleRowKeepsTheOpenFiltersUnderTheHeaderBar)
{
    const ChannelItemPtr films = channelFromService("100");
    ASSERT_TRUE(films);
    ASSERT_TRUE(openPageWithStrip(films, new HLayoutVideoViewController(), 100));
    TableView* table = page->tableView();
    testing_support::paintPosted();
    ASSERT_TRUE(uitest::tap(page->sortHeadGrpView()->ascendButton()));
    time.advance(0.4);
    testing_support::paintPosted();
    ASSERT_EQ(table->contentOffset().y, 232);
    const Point filtersAt = uitest::screenPointOf(page->filtersView(), Point(0, 0));
    const struct {
        const char* title;
        size_t results;
    } choices[] = {{"香港", kHongKongFilms}, {"爱情", 0}, {"动作", 1}, {"全部类型", kHongKongFilms}};
    for (const auto& choice : choices) {
        ASSERT_TRUE(uitest::tap(filterButton(page->sortGrpView(), choice.title))) << choice.title;
        testing_support::paintPosted();
        EXPECT_EQ(table->contentOffset().y, 232) << choice.title;
        ASSERT_TRUE(loaded(choice.results)) << choice.title;
        time.advance(1);
        testing_support::paintPosted();
        EXPECT_EQ(table->contentOffset().y, 232) << choice.title;
        EXPECT_EQ(uitest::screenPointOf(page->filtersView(), Point(0, 0)), filtersAt) << choice.title;
    }
    testing_support::saveScreenPicture("channel-filters-choice-from-one-row");
}

// The series page scrolled down past its start with the filter panel open:
// the filters stay pinned at the top over the rows. A choice with a single
// result (香港) brings the list back to its start, so that the only row
// shows whole below the open filters, while it loads and once it came.
TEST_F(BaseControlTest, AChoiceScrolledDownShowsTheFirstRowWholeBelowTheOpenFilters)
{
    const ChannelItemPtr series = channelFromService("101");
    ASSERT_TRUE(series);
    ASSERT_TRUE(openPageWithStrip(series, new VLayoutVideoViewController(), 101, 26));
    TableView* table = page->tableView();
    ASSERT_TRUE(openFilterPanel());
    const double listStart = table->rectForSection(page->listSection()).y();
    ASSERT_EQ(table->contentOffset().y, listStart);
    View* screen = page->view();
    // Where the first row of the list and the bottom of the open filters are on the page.
    const auto firstRowOnPage = [&] {
        table->layoutIfNeeded();
        return table->convertRectToView(table->rectForRowAtIndexPath(IndexPath::forRow(0, page->listSection())), screen);
    };
    const auto filtersBottomOnPage = [&] {
        View* filters = page->filtersView();
        return filters->convertRectToView(filters->bounds(), screen).maxY();
    };
    const auto firstRowShowsWhole = [&](const char* when) {
        const Rect row = firstRowOnPage();
        const Rect shown = table->convertRectToView(table->bounds(), screen);
        EXPECT_GE(row.y(), filtersBottomOnPage() - 1) << when;
        EXPECT_LE(row.maxY(), shown.maxY()) << when;
    };
    // Scrolled down by half a row, then by three rows (the whole list back first).
    for (const double below : {116.0, 3 * 232.0}) {
        SCOPED_TRACE(below);
        if (page->videoAlbums().size() != 26) {
            ASSERT_TRUE(uitest::tap(filterButton(page->sortGrpView(), "全部地区")));
            ASSERT_TRUE(loaded(26));
        }
        table->setContentOffset(Point(0, listStart + below));
        page->scrollViewDidScroll(table);
        testing_support::paintPosted();
        // Scrolled down, the filters stay at the top over the rows.
        ASSERT_LT(firstRowOnPage().y(), filtersBottomOnPage());
        ASSERT_TRUE(uitest::tap(filterButton(page->sortGrpView(), "香港")));
        testing_support::paintPosted();
        EXPECT_EQ(table->contentOffset().y, listStart);
        firstRowShowsWhole("while the list loads");
        ASSERT_TRUE(loaded(1));
        time.advance(1);
        testing_support::paintPosted();
        EXPECT_EQ(table->contentOffset().y, listStart);
        firstRowShowsWhole("once the list came");
    }
    testing_support::saveScreenPicture("channel-series-short-result-scrolled");
}

// A list whose first page failed, its strip's suggestions too, with the
// filter panel open: the offline tip lies whole in the loading row below
// the panel, and a finger anywhere on its retry reaches the retry. The
// retry loads the strip again and folds the panel: the arrow and the
// recommended row then show it folded, and the next tap opens it.
TEST_F(BaseControlTest, UnderTheOpenPanelTheTipFitsItsRowAndTheRetryLeavesTheArrowAsThePanelIs)
{
    auto maker = std::make_shared<StripMaker>();
    platform::Services::root().install<ChannelSuggestionViewMaker>(maker);
    ChannelItemPtr channel = movieChannel();
    auto topic = std::make_shared<ChannelTopicItem>();
    topic->topicID = "1001";
    topic->topicType = "2";
    // No service answers there: the suggestions fail.
    topic->requestUrl = QStringLiteral("http://127.0.0.1:1/mobile/column/videos.json?");
    channel->topicList = {topic};
    sample::channelalbums::failNext(1);
    openPage(nullptr, channel, 100);
    ASSERT_TRUE(runUntil([&] { return page->videoListRequestId() == 0 && page->videoRequestRes() == 2; }));
    ASSERT_TRUE(runUntil([&] { return page->topicSuggestionVideoListRequestId() == 0; }));
    time.advance(0.2);
    ASSERT_TRUE(page->offlineTipView());
    ASSERT_TRUE(openFilterPanel());
    page->tableView()->layoutIfNeeded();
    testing_support::paintPosted();

    CustomNetWorkErrTipView* tip = page->offlineTipView();
    ASSERT_TRUE(tip && tip->superview());
    const Rect row = tip->superview()->bounds();
    const Rect placed = tip->frame();
    EXPECT_TRUE(placed.y() >= row.y() && placed.maxY() <= row.maxY())
        << "the tip spans " << placed.y() << " to " << placed.maxY() << " in a row of " << row.height();
    expectRetryTakesFingers(*tip);

    page->reTryButtonClicked();
    ASSERT_TRUE(runUntil([&] { return page->videoListRequestId() == 0 && !page->videoAlbums().isEmpty(); }));
    time.advance(0.6);
    categorySortGrpView* head = page->sortHeadGrpView();
    ASSERT_TRUE(head && head->ascendButton());
    EXPECT_FALSE(page->sortGrpView()->bAscend());
    EXPECT_FALSE(head->bAscend());
    EXPECT_EQ(head->ascendButton()->currentImage().name(), "ChannelClassify-Down.png");
    ASSERT_TRUE(openFilterPanel());
    EXPECT_TRUE(head->bAscend());
    EXPECT_EQ(head->ascendButton()->currentImage().name(), "ChannelClassify-Up.png");
}

// A choice fails on a page whose strip of suggestions shows above the
// filters: the offline tip lies whole in the part of the list in sight,
// below the filters and above the list's bottom edge (where the tab bar
// begins), and a finger anywhere on its retry reaches it; so it stays as
// the panel opens and folds, and as the strip goes and comes back. Chosen
// under the open panel with the strip pulled back into sight, where too
// little of the list shows for the tip, the strip is scrolled away for it.
// The series channel is given four more filter rows, so that its open
// panel is that tall.
TEST_F(BaseControlTest, AFailedChoiceUnderTheStripShowsItsTipWholeInSightWhateverTheStripAndPanelDo)
{
    const ChannelItemPtr series = channelFromService("101");
    ASSERT_TRUE(series && !series->filterItems.isEmpty());
    for (int i = 0; i < 4; ++i) {
        auto row = std::make_shared<ChannelFilterItem>(*series->filterItems.first());
        row->filterValue = QStringLiteral("extra%1").arg(i);
        series->filterItems.append(row);
    }
    StripDouble* strip = openPageWithStrip(series, new VLayoutVideoViewController(), 101, 26);
    ASSERT_TRUE(strip);
    const VideoAlbumList suggestions = strip->videos;
    TableView* table = page->tableView();
    const auto expectTipWholeInSight = [&](const char* when) {
        SCOPED_TRACE(when);
        table->layoutIfNeeded();
        testing_support::paintPosted();
        CustomNetWorkErrTipView* tip = page->offlineTipView();
        ASSERT_TRUE(tip && tip->window());
        View* screen = page->view();
        const Rect placed = tip->convertRectToView(tip->bounds(), screen);
        // The filters as the list's header, where the table shows it.
        View* header = page->filtersView()->superview();
        ASSERT_TRUE(header);
        const Rect filters = header->convertRectToView(header->bounds(), screen);
        EXPECT_GE(placed.y(), filters.maxY()) << "the tip starts under the filters";
        EXPECT_LE(placed.maxY(), table->convertRectToView(table->bounds(), screen).maxY())
            << "the tip hangs below the list's bottom edge";
        expectRetryTakesFingers(*tip);
    };
    const auto failedChoice = [&](categorySortGrpView* panel, const char* title) {
        sample::channelalbums::failNext(1);
        testing_support::paintPosted();
        const bool tapped = uitest::tap(filterButton(panel, title));
        const bool failed = runUntil([&] { return page->videoListRequestId() == 0 && page->videoRequestRes() == 2; });
        time.advance(0.2);
        return tapped && failed;
    };

    // A title of the recommended row, the strip in sight above it.
    ASSERT_EQ(table->contentOffset().y, 0);
    ASSERT_TRUE(failedChoice(page->sortHeadGrpView(), "悬疑"));
    expectTipWholeInSight("the strip in sight above the folded filters");
    ASSERT_TRUE(openFilterPanel());
    expectTipWholeInSight("the panel opened");
    ASSERT_TRUE(uitest::tap(page->sortHeadGrpView()->ascendButton()));
    time.advance(0.4);
    expectTipWholeInSight("the panel folded");
    page->reloadChannelSuggestVideosWithVideos({}, true);
    expectTipWholeInSight("the strip gone");
    table->setContentOffset(Point(0, 0));
    page->scrollViewDidScroll(table);
    page->reloadChannelSuggestVideosWithVideos(suggestions, false);
    expectTipWholeInSight("the strip back in sight");

    // The panel open, the strip pulled back into sight above it.
    ASSERT_TRUE(openFilterPanel());
    table->setContentOffset(Point(0, 0));
    page->scrollViewDidScroll(table);
    testing_support::paintPosted();
    ASSERT_TRUE(failedChoice(page->sortGrpView(), "香港"));
    expectTipWholeInSight("chosen under the open panel, the strip in sight");
    EXPECT_EQ(table->contentOffset().y, table->rectForSection(page->listSection()).y())
        << "the strip was not scrolled away for the tip";
    testing_support::saveScreenPicture("channel-tip-under-the-open-panel-and-strip");
}
