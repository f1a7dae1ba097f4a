// The channel pages of both layouts, the suggestion strip above them and the
// rank page, against the sample service: rows and row heights by layout,
// the channel manager asked for missing filters until filters arrive, the
// strip's pages, states, tip, taps and pictures, the rank page's requests
// and choices. The pages are written to the pictures "channel-strip" and
// "rank-page".
#include "Class/Controller/viewController/ChannelPageFixture.h"
#include "Class/Controller/viewController/ChannelSuggestionView.h"
#include "Class/Controller/viewController/HLayoutVideoViewController.h"
#include "Class/Controller/viewController/PageServices.h"
#include "Class/Controller/viewController/RankVideoViewController.h"
#include "Class/Controller/viewController/STTabBarController.h"
#include "Class/View/BaseView/ChannelCustomCellForRank.h"
#include "Class/View/CustomView/CustomPageControl.h"
#include "Class/View/CustomView/categorySortGrpView.h"
#include "Class/View/CustomView/categorySortView/categorySortView.h"
#include "platform/ui/Button.h"
#include "Class/View/QVLabel/QVLabel.h"
#include "SampleService.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/ArtistItem.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoAlbum.h"
#include "modules/DataCenter/DataManager/ChannelDataManager.h"
#include "modules/ImageDownloader/QVWebImageCache.h"
#include "modules/NimbHTTPRequest/NimbDownloadCache.h"
#include "modules/NimbHTTPRequest/NimbHTTPRequest.h"
#include "modules/NimbHTTPRequest/NimbServiceRecovery.h"
#include "platform/foundation/MainThread.h"
#include "platform/net/NetworkMonitor.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Testing.h"
#include "platform/ui/ViewControllerRegistry.h"
#include "platform/ui/Window.h"
#include "routes/channelalbums.h"
#include "routes/endpoints.h"
#include "support/ScreenPictures.h"
#include "support/ScrollPulls.h"
#include "support/TestEnvironment.h"
#include "support/ViewWaits.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace platform::ui;
using testing_support::runUntil;

namespace {

// Index i becomes sid 7000 + i, which comes back as the album's aid: album 1 is the "7001" that
// the strip's tap test reads. The record goes through the JSON parser, so the album is filled from
// service-style keys.
VideoAlbumPtr channelPagesAlbum(int i, const QString& tip = QString(), const QString& picture = QString())
{
    // Both name keys carry the same text, so a title check such as "Album 2" holds whichever of
    // the two the parser reads.
    QVariantMap record{{"sid", 7000 + i}, {"vid", 8000 + i}, {"cid", 2}, {"album_name", QString("Album %1").arg(i)},
                       {"tv_name", QString("Album %1").arg(i)}, {"tip", tip}};
    // Without a picture the key is left out altogether, not sent as empty text, which is how a
    // poster with no picture of its own is made.
    if (!picture.isEmpty())
        record.insert("hor_big_pic", picture);
    return VideoAlbum::videoAlbumWithJSONDictionary(record);
}

// Albums come in index order with neither tip nor picture, so position n in the list has aid 7000
// + n. A count of 0 gives an empty list.
VideoAlbumList channelPagesAlbums(int count)
{
    VideoAlbumList out;
    for (int i = 0; i < count; ++i)
        out.append(channelPagesAlbum(i));
    return out;
}

// Writes down what the strip reports, in order. Comparing the whole list of taps also shows a tap
// too many, not just a wrong one.
struct ChannelPagesStripDelegate : ChannelSuggestionViewDelegate {
    void didClickCateVideoItem(const VideoAlbumPtr& album, const QString& enterSource) override
    {
        // A null album is written as 0, so it shows up in the compared text.
        taps << QString::number(album ? album->aid : 0) + " " + enterSource;
    }
    void didClickSuggestionRetryBt() override { ++retries; }
    QStringList taps;
    int retries = 0;
};

class ChannelPagesTest : public ChannelPageFixture {
protected:
    // The base set-up runs first because it starts the sample service and points the client at it.
    // The request log and the network status are shared between tests, so they are put back here
    // to a known start.
    void SetUp() override
    {
        ChannelPageFixture::SetUp();
        sample::endpoints::resetRequests();
        platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);
        registerPlaceholderTabPages();
    }
    // The channel manager is a shared instance that outlives the test. Its update is waited for
    // before the base takes the page and the window down, so that it does not run on into the next
    // test.
    void TearDown() override
    {
        runUntil([] { return !ChannelDataManager::sharedInstance().isUpdating(); });
        ChannelPageFixture::TearDown();
    }

    // Opens a page in a new navigation stack on the window. className must name a registered
    // controller that derives from BaseControl. Channel and video type are set before the
    // navigation controller gets the page, so they are in place when it first appears. The
    // returned reference holds until closePage() or TearDown() resets nav; a page opened earlier
    // in the same test is closed first.
    BaseControl& openPage(const char* className, const ChannelItemPtr& channel, int videoType)
    {
        page = dynamic_cast<BaseControl*>(registry::createController(QString::fromLatin1(className)));
        page->setChannelItem(channel);
        page->setVideoType(videoType);
        nav = std::make_unique<NavigationController>(page);
        window->setRootViewController(nav.get());
        time.advance(1);
        return *page;
    }
    // Ends the page in the order that TearDown() uses, but keeps the window, so that one test can
    // open several pages one after another.
    void closePage()
    {
        // With no page open there is nothing to wait for, so closing twice is allowed.
        if (page)
            runUntil([&] { return page->videoListRequestId() == 0; });
        // The window was given a plain pointer to the navigation controller, so it lets go of it
        // before nav is destroyed. Clearing page afterwards keeps TearDown() from asking a page
        // that is gone.
        window->setRootViewController(nullptr);
        nav.reset();
        page = nullptr;
        time.advance(1);
    }
    // Both conditions are needed. Albums alone could still be those of the previous list while a
    // new choice is loading, and an ended request alone could have failed. An empty answer never
    // counts as loaded: the wait then runs out and gives false.
    bool loaded() { return runUntil([&] { return !page->videoAlbums().isEmpty() && page->videoListRequestId() == 0; }); }

};

// The channel has no filters, recommended titles or topics; a test that needs them adds them
// before the page opens. One text serves as both channelID and channelCid.
ChannelItemPtr plainChannel(const QString& id)
{
    auto channel = std::make_shared<ChannelItem>();
    channel->channelID = id;
    channel->channelCid = id;
    channel->channelName = QStringLiteral("频道");
    return channel;
}

TEST_F(ChannelPagesTest, RowsAndRowHeightsOfBothLayouts)
{
    // Twelve albums split by the layout's column count: five to a row gives 5, 5 and 2, six to a
    // row gives 6 and 6. Channel 106 has higher rows than channel 100 in the vertical layout only,
    // 242 against 232.
    const struct {
        const char* name;
        const char* channel;
        std::vector<int> rowSizes;
        double rowHeight;
    } cases[] = {
        {"HLayoutVideoViewController", "100", {5, 5, 2}, 195},
        {"HLayoutVideoViewController", "106", {5, 5, 2}, 195},
        {"VLayoutVideoViewController", "100", {6, 6}, 232},
        {"VLayoutVideoViewController", "106", {6, 6}, 242},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.channel);
        openPage(c.name, plainChannel(c.channel), 2);
        // The page's own list has to be in before the twelve albums replace it, or the service's
        // answer could arrive later and overwrite them.
        ASSERT_TRUE(loaded());
        TableView* table = page->tableView();
        page->replaceVideos(channelPagesAlbums(12), true);
        ASSERT_EQ(page->numberOfRowsInSection(table, 0), int(c.rowSizes.size()));
        for (int row = 0; row < int(c.rowSizes.size()); ++row) {
            // The page cuts its list by the column count it reports itself, and the last row holds
            // the remainder: albums 10 and 11 in the five-column layout.
            EXPECT_EQ(page->getVideosAtIndexPath(IndexPath{0, row}, page->getColumnCountPerRow()).size(),
                      c.rowSizes[size_t(row)]);
            EXPECT_EQ(page->heightForRowAtIndexPath(table, IndexPath{0, row}), c.rowHeight);
        }
        // With no videos the list holds one loading row as high as the wait area.
        page->replaceVideos({}, false);
        EXPECT_EQ(page->numberOfRowsInSection(table, 0), 1);
        EXPECT_EQ(page->heightForRowAtIndexPath(table, IndexPath{0, 0}), page->getLoadingViewHeight());
        EXPECT_TRUE(page->refreshHeaderView());
        // The next case opens its page on the same window, so this one is taken down first.
        closePage();
    }
}

TEST_F(ChannelPagesTest, AChannelWithoutFiltersAsksForThemOnEveryAppearanceUntilTheyCome)
{
    ChannelDataManager& manager = ChannelDataManager::sharedInstance();
    auto channel = plainChannel("101");
    openPage("VLayoutVideoViewController", channel, 101);
    // Read straight after opening: the first appearance by itself has set the manager to work.
    EXPECT_TRUE(manager.isUpdating());
    ASSERT_TRUE(runUntil([&] { return !manager.isUpdating(); }, 15000));
    ASSERT_TRUE(loaded());
    // A disappearance followed by an appearance, driven by hand, stands for leaving the page and
    // coming back. The page still has no filters, so the manager is busy again.
    page->beginAppearanceTransition(false, false);
    page->endAppearanceTransition();
    page->beginAppearanceTransition(true, false);
    page->endAppearanceTransition();
    EXPECT_TRUE(manager.isUpdating());
    ASSERT_TRUE(runUntil([&] { return !manager.isUpdating(); }, 15000));

    // Filters applied once: no more asking.
    auto area = std::make_shared<ChannelFilterItem>();
    area->filterName = QStringLiteral("地区");
    area->filterValue = "area";
    // Names and values pair up by position: the second name, 内地, goes with the value "5".
    area->subFilterNames = {QStringLiteral("全部"), QStringLiteral("内地")};
    area->subFilterValues = {"0", "5"};
    channel->filterItems = {area};
    // Hands the filters to the page by calling its finish callback directly, so the result does
    // not depend on what the manager's own request brings.
    page->onLoadCategoriesDataFinish(channel.get());
    EXPECT_FALSE(page->needsCategoriesData());
    // The channel is emptied again after the filters were applied. The appearance below therefore
    // shows that the page remembers having had them and does not look into the channel each time.
    channel->filterItems.clear();
    // Any list request that the new filters set off ends before the page is sent away and brought
    // back.
    ASSERT_TRUE(runUntil([&] { return page->videoListRequestId() == 0; }));
    page->beginAppearanceTransition(false, false);
    page->endAppearanceTransition();
    page->beginAppearanceTransition(true, false);
    page->endAppearanceTransition();
    EXPECT_FALSE(manager.isUpdating());
}

// A channel with recommended titles but no order names and no body filters:
// its head panel keeps an empty order row, which draws no empty box, and has
// no fold button, which would open nothing.
TEST_F(ChannelPagesTest, AChannelWithOnlyRecommendedTitlesShowsNoEmptyBoxAndNoFoldButton)
{
    // Two recommended items with one name each are added before the page opens, while order names
    // and filterItems stay empty.
    auto channel = plainChannel("101");
    for (const char* name : {"喜剧", "动作"}) {
        auto recom = std::make_shared<ChannelFilterItem>();
        recom->subFilterNames = {QString::fromUtf8(name)};
        channel->recomFilterItems.append(recom);
    }
    openPage("VLayoutVideoViewController", channel, 101);
    ASSERT_TRUE(loaded());
    categorySortGrpView* head = page->sortHeadGrpView();
    ASSERT_TRUE(head);
    // With no body filters there is no second panel at all, only the head.
    EXPECT_FALSE(page->sortGrpView());
    // The head holds two rows: index 0 is the empty order row, without a background, and index 1
    // holds the recommended titles and has one.
    ASSERT_EQ(head->arrCategoryView().size(), 2u);
    EXPECT_FALSE(head->arrCategoryView()[0]->viewWithTag(categorySortView::kBackgroundTag));
    EXPECT_TRUE(head->arrCategoryView()[1]->viewWithTag(categorySortView::kBackgroundTag));
    // The button exists but is hidden, so the test first makes sure of the pointer and then reads
    // its state.
    ASSERT_TRUE(head->ascendButton());
    EXPECT_TRUE(head->ascendButton()->isHidden());
    closePage();
}

TEST_F(ChannelPagesTest, StripPagesStatesAndTaps)
{
    // The strip stands alone here, without window or page: states and taps are driven through its
    // own methods, and no touch has to find it on a screen.
    ChannelSuggestionView strip(Rect(0, 0, 1024, 232));
    ChannelPagesStripDelegate delegate;
    strip.setDelegate(&delegate);

    // Loading, then failed: the logo with a spinner, then the retry prompt.
    strip.reloadWithSuggestionsVideos({}, false);
    // An empty list has two meanings, told apart by the second argument: false is still loading,
    // true is failed. The two states exclude each other.
    EXPECT_TRUE(strip.showsLoadingState());
    EXPECT_FALSE(strip.showsFailedState());
    strip.reloadWithSuggestionsVideos({}, true);
    EXPECT_FALSE(strip.showsLoadingState());
    ASSERT_TRUE(strip.showsFailedState());
    EXPECT_EQ(strip.retryLabel()->text(), QStringLiteral("点击屏幕,重新加载"));
    strip.retryButton()->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(delegate.retries, 1);

    // Three posters fill a page and a started page counts as a whole one: 3 albums make 1 page, 4
    // make 2, 7 make 3. The indicator shows only from two pages on.
    const struct {
        int albums, pages;
        bool indicator;
    } cases[] = {{3, 1, false}, {4, 2, true}, {7, 3, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.albums);
        strip.reloadWithSuggestionsVideos(channelPagesAlbums(c.albums), false);
        EXPECT_FALSE(strip.showsLoadingState() || strip.showsFailedState());
        ASSERT_EQ(strip.suggestionsVideoViews().size(), size_t(c.albums));
        // The content is whole pages wide even when the last is part empty: 7 albums give 3 * 1024
        // = 3072.
        EXPECT_EQ(strip.scrollView()->contentSize().width, 1024.0 * c.pages);
        // A single page may have no page control or a hidden one; both count as not shown. Its
        // page number is read only when it is shown, which keeps a null control out of the check.
        const bool shown = strip.pageControl() && !strip.pageControl()->isHidden();
        EXPECT_EQ(shown, c.indicator);
        if (shown) {
            EXPECT_EQ(strip.pageControl()->numberOfPages(), c.pages);
        }
    }
    // The fourth poster starts the second page.
    EXPECT_EQ(strip.suggestionsVideoViews()[3]->frame(), Rect(1024 + 16, 12, 320, 222));
    EXPECT_EQ(strip.suggestionsVideoViews()[2]->frame(), Rect(16 + 680, 12, 320, 222));

    // Scrolling past half a page moves the indicator.
    strip.scrollView()->setContentOffset(Point(1024 * 0.6, 0));
    strip.scrollViewDidScroll(strip.scrollView());
    // The offset of 614.4 lies beyond half of 1024, which is 512, so the nearest page is 1,
    // counted from 0.
    EXPECT_EQ(strip.pageControl()->selectedIndex(), 1);

    // A poster tap reaches the page with the strip's enter source.
    strip.suggestionsVideoViews()[1]->didClickView();
    // Index 1 gives aid 7001, and the number after it is the enter source that the strip passes
    // along.
    EXPECT_EQ(delegate.taps, QStringList{"7001 1000020001"});
}

namespace {
using testing_support::PullWay;

// Adds the way of pulling as the test's parameter, so a TEST_P body below runs once for each way
// and reads it with GetParam().
class ChannelPagesWaysTest : public ChannelPagesTest, public ::testing::WithParamInterface<PullWay> {};
} // namespace

// The strip's indicator follows the page it rests on when moved a page on
// or back, and past either end it stays on the end's page: the same for a
// finger, a wheel's notch and a touchpad.
TEST_P(ChannelPagesWaysTest, EveryWayMovesTheStripAPageAndNoneBeyondItsEnds)
{
    // Made on the heap because it joins the window's views, and the window is taken down only in
    // TearDown(), after this function's locals are gone.
    auto* strip = new ChannelSuggestionView(Rect(0, 0, 1024, 232));
    window->addSubview(strip);
    strip->reloadWithSuggestionsVideos(channelPagesAlbums(7), false);
    ScrollView* row = strip->scrollView();
    // Moves are in parts of a screen and build on one another, so their order matters. Seven
    // albums give pages 0 to 2: -0.4 at the start stays on 0, two moves of 0.6 reach 1 and then 2,
    // 0.4 past the end stays on 2, and -0.6 goes back to 1.
    const struct {
        double screens;
        int page;
    } moves[] = {{-0.4, 0}, {0.6, 1}, {0.6, 2}, {0.4, 2}, {-0.6, 1}};
    for (const auto& m : moves) {
        testing_support::pullScrollView(row, GetParam(), Point(m.screens * 1024, 0), {1});
        // Virtual time moves on until the row has come to rest; before that the offset could still
        // lie between two pages.
        time.advance(1);
        SCOPED_TRACE(m.page);
        EXPECT_FALSE(row->isDecelerating());
        EXPECT_EQ(row->contentOffset().x, m.page * 1024);
        EXPECT_EQ(strip->pageControl()->selectedIndex(), m.page);
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, ChannelPagesWaysTest, testing_support::pullWays(), testing_support::wayName);

TEST_F(ChannelPagesTest, APosterTipIsAtLeast122WideAndATouchMovedOffOpensNothing)
{
    // The touches below are given as screen points, so the window gets a known size that contains
    // the strip.
    window->setFrame(Rect(0, 0, 1024, 768));
    auto* strip = new ChannelSuggestionView(Rect(0, 0, 1024, 232));
    window->addSubview(strip);
    ChannelPagesStripDelegate delegate;
    strip->setDelegate(&delegate);
    // One tip is shorter than the smallest label width and the other is long enough to need more,
    // so both sides of the limit are seen.
    strip->reloadWithSuggestionsVideos({channelPagesAlbum(0, QStringLiteral("高清")),
                                        channelPagesAlbum(1, QStringLiteral("更新至1234567890123456789012345678集"))},
                                       false);
    ChannelSuggestionVideoView* shortTip = strip->suggestionsVideoViews()[0];
    ChannelSuggestionVideoView* longTip = strip->suggestionsVideoViews()[1];
    EXPECT_FALSE(shortTip->tipLabel()->isHidden());
    // The short text gets the lower limit of 122. Its right edge stays at 306, so the label starts
    // at 306 - 122 = 184.
    EXPECT_EQ(shortTip->tipLabel()->frame().width(), 122);
    EXPECT_EQ(shortTip->tipLabel()->frame().maxX(), 306);
    // The background starts 20 to the left of the label, at 164, and with a width of 143 it ends
    // at 307, one past the label's right edge.
    EXPECT_EQ(shortTip->tipBgView()->frame(), Rect(306 - 122 - 20, 155, 143, 25));
    // The long text widens the label beyond 122, but never past 230.
    EXPECT_GT(longTip->tipLabel()->frame().width(), 122);
    EXPECT_LE(longTip->tipLabel()->frame().width(), 230);

    // Pressed on the picture, moved off and released there: nothing.
    uitest::press(shortTip, Point(100, 100));
    EXPECT_TRUE(shortTip->tracksTouch());
    // A height of 215 is still inside the poster's 222 but below its picture, so tracking ends
    // although the finger has not left the poster's view.
    uitest::moveTo(uitest::screenPointOf(shortTip, Point(100, 215)));
    EXPECT_FALSE(shortTip->tracksTouch());
    uitest::releaseAt(uitest::screenPointOf(shortTip, Point(100, 215)));
    EXPECT_TRUE(delegate.taps.isEmpty());
    // A tap on the picture opens the album.
    EXPECT_TRUE(uitest::tap(shortTip, Point(100, 100)));
    // Exactly one entry, with aid 7000 for index 0: the abandoned touch before it has added
    // nothing, even late.
    EXPECT_EQ(delegate.taps, QStringList{"7000 1000020001"});
}

TEST_F(ChannelPagesTest, PicturesComeFromTheServiceAndALateOneIsDropped)
{
    // The picture addresses are built from the running service's own address.
    const QString base = QString::fromStdString(service.baseUrl());
    ChannelSuggestionVideoView poster(Rect(0, 0, 320, 222));
    poster.setVideoAlbum(channelPagesAlbum(0, QString(), base + "/pictures/album/5001-h.bmp"));
    // The address is known as soon as the album is set; the picture itself is waited for below.
    EXPECT_EQ(poster.requestedPictureURL(), base + "/pictures/album/5001-h.bmp");
    ASSERT_TRUE(runUntil([&] { return poster.isLoadedPoster(); }));
    EXPECT_EQ(poster.posterImageView()->contentMode(), ContentMode::ScaleToFill);

    // Another album before the first picture arrives: the first is dropped.
    ChannelSuggestionVideoView other(Rect(0, 0, 320, 222));
    // The two albums are set back to back with no waiting between them, so the second is in place
    // before the first one's picture can be handed over.
    other.setVideoAlbum(channelPagesAlbum(1, QString(), base + "/pictures/album/5002-v.bmp"));
    other.setVideoAlbum(channelPagesAlbum(2));
    // The first picture's download has stopped, or ended and been handed on.
    ASSERT_TRUE(testing_support::runUntilPicturesArrive());
    // Album 2 has no picture, so the poster has to keep the default image. A late picture of album
    // 1 would show here as a loaded poster beside the wrong title.
    EXPECT_FALSE(other.isLoadedPoster());
    EXPECT_EQ(other.posterImageView()->image().name(), QStringLiteral("Recommendation-Default-Post.png"));
    EXPECT_EQ(other.titleLabel()->text(), QStringLiteral("Album 2"));
}

TEST_F(ChannelPagesTest, ChannelPageWithItsSuggestionStrip)
{
    // Installed before the page opens, so that the page finds the maker when it comes to build its
    // strip.
    platform::Services::root().install<ChannelSuggestionViewMaker>(std::make_shared<ChannelSuggestionStripMaker>());
    auto channel = plainChannel("100");
    auto topic = std::make_shared<ChannelTopicItem>();
    topic->topicID = "1001";
    // The topic's address leads to the sample service, which is where the strip's albums come
    // from; the page's own list is a separate request.
    topic->requestUrl = QString::fromStdString(service.baseUrl()) + "/mobile/column/videos.json?";
    channel->topicList = {topic};
    openPage("HLayoutVideoViewController", channel, 100);
    ASSERT_TRUE(loaded());
    // The strip has a request id of its own, so a loaded list says nothing about it. The wait
    // needs both the strip to be shown and its request to have ended.
    ASSERT_TRUE(runUntil([&] { return page->shouldShowChannelSuggestionsView() && page->topicSuggestionVideoListRequestId() == 0; }));
    ChannelSuggestionView* strip = page->suggestionsView();
    // Nine albums at three to a page fill exactly the three pages checked next.
    ASSERT_EQ(strip->suggestionsVideoViews().size(), 9u);
    EXPECT_EQ(strip->pageControl()->numberOfPages(), 3);
    ASSERT_TRUE(runUntil([&] { return strip->suggestionsVideoViews()[0]->isLoadedPoster(); }));
    // The posters' pictures are waited for before the page is drawn, so the written picture does
    // not depend on how fast they arrive.
    ASSERT_TRUE(testing_support::runUntilPicturesArrive());
    time.advance(1);
    EXPECT_FALSE(testing_support::saveViewPicture("channel-strip", page->view()).isEmpty());
}

// Stands in for the detail page: records the albums it is opened with.
struct RankPageDetailPage : MidPageSkeletonViewController {
    // The log is a reference to the list in RankPageDetailPages, which has to outlive the page.
    // The enter source must be set before openWithVideoAlbum(), since the logged line joins it to
    // the album's aid at that moment.
    explicit RankPageDetailPage(QStringList& log) : log(log) {}
    void setBaseViewContrller(VideoPlayBaseController*) override {}
    void setEnterPlayerSource(const QString& s) override { source = s; }
    void openWithVideoAlbum(const VideoAlbumPtr& album, bool) override
    {
        log << QStringLiteral("%1 %2").arg(album->aid).arg(source);
    }
    void closeWithAnimation(bool) override {}
    bool isTopViewController() const override { return false; }
    QStringList& log;
    QString source;
};

// Each call makes a new page, but they write into the one list kept here, so the test can read
// what was opened even after a page is gone.
struct RankPageDetailPages : MidPageFactory {
    std::shared_ptr<MidPageSkeletonViewController> makeMidPage() override
    {
        return std::make_shared<RankPageDetailPage>(opened);
    }
    QStringList opened;
};

class RankPageTest : public ChannelPagesTest {
protected:
    // Finds the ranking's row among the cells on screen and gives its first poster view. Layout is
    // forced first so that the cells exist. A row that is scrolled out of sight gives null, so
    // callers check the result.
    RankVideoView* rankRow(RankVideoViewController& rank, int row)
    {
        TableView* table = rank.tableView();
        table->layoutIfNeeded();
        for (TableViewCell* cell : table->visibleCells())
            if (auto* rankCell = dynamic_cast<ChannelCustomCellForRank*>(cell);
                rankCell && table->indexPathForCell(cell) && table->indexPathForCell(cell)->row == row)
                return rankCell->videoPosterViews().front();
        return nullptr;
    }
    // Opens the page with the ranking's own channel item and the video type -4. That type stands
    // for the ranking as a whole: after loading, getCurrentVideoType() gives the type of the
    // chosen kind, 2 for series.
    RankVideoViewController& openRank()
    {
        openPage("RankVideoViewController", STTabBarController::rankChannelItem(), -4);
        return *dynamic_cast<RankVideoViewController*>(page);
    }
    // Tries the 24 possible ranking paths and gives the first, in loop order, that has been asked,
    // not the latest in time. The log therefore has to be cleared with resetRequests() before a
    // choice is checked. Empty text means that none was asked.
    static std::string lastRankPath()
    {
        for (const char* kind : {"movie", "teleplay", "animation"})
            for (const char* list : {"top", "top50"})
                for (const char* period : {"all", "daily", "weekly", "monthly"}) {
                    const std::string path = std::string("/") + kind + "/" + list + "/views/" + period + ".json";
                    // A path that was never asked gives back a record whose own path is empty.
                    if (!sample::endpoints::lastRequest(path).path.empty())
                        return path;
                }
        return {};
    }
};

TEST_F(RankPageTest, TheFirstRequestAsksTheDailySeriesAndChoicesMapToTypes)
{
    RankVideoViewController& rank = openRank();
    ASSERT_TRUE(loaded());
    EXPECT_EQ(lastRankPath(), "/teleplay/top/views/daily.json");
    EXPECT_EQ(rank.getCurrentVideoType(), 2);
    EXPECT_EQ(rank.videoAlbums().size(), 2);
    EXPECT_FALSE(rank.footerButton());
    categorySortGrpView* bar = rank.sortHeadGrpView();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->viewType(), 3);
    EXPECT_EQ(bar->frame().height(), 55);
    TableView* table = rank.tableView();
    EXPECT_EQ(rank.heightForRowAtIndexPath(table, IndexPath{0, 1}), 200);
    EXPECT_EQ(rank.heightForHeaderInSection(table, 0), 50);

    // Row 0 of the bar chooses the period and row 1 the kind, and a choice in one keeps the other.
    // From the daily series: period 3 gives all, kind 2 gives animation with all kept, period 2
    // gives monthly, kind 1 gives films with monthly kept. Animation alone uses the list named
    // top50.
    const struct {
        int row, index;
        const char* path;
        int videoType;
    } cases[] = {
        {0, 3, "/teleplay/top/views/all.json", 2},
        {1, 2, "/animation/top50/views/all.json", 16},
        {0, 2, "/animation/top50/views/monthly.json", 16},
        {1, 1, "/movie/top/views/monthly.json", 1},
    };
    // The bar reports the old index along with the new one, so the last choice is remembered here
    // for each row, starting from 0 and 0.
    int previous[2] = {0, 0};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Cleared for each case, or lastRankPath() could find a path asked by an earlier one.
        sample::endpoints::resetRequests();
        rank.categorySortGrpViewSelected(bar, c.row, c.index, previous[c.row], false);
        previous[c.row] = c.index;
        ASSERT_TRUE(loaded());
        EXPECT_EQ(lastRankPath(), c.path);
        EXPECT_EQ(rank.getCurrentVideoType(), c.videoType);
    }

    // The choice already made sends nothing.
    sample::endpoints::resetRequests();
    // New and old index are both 1, the film choice of the last case. The request id is read at
    // once, without waiting, because no request may even have started.
    rank.categorySortGrpViewSelected(bar, 1, 1, 1, false);
    EXPECT_EQ(rank.videoListRequestId(), 0);
    EXPECT_EQ(lastRankPath(), "");
}

namespace {
class RankPageWaysTest : public RankPageTest, public ::testing::WithParamInterface<PullWay> {};
} // namespace

// Pulled down from its top the ranking loads its list again and comes back
// to its top: the same for a finger, a wheel's burst and a touchpad.
TEST_P(RankPageWaysTest, EveryWayPulledDownLoadsTheListAgain)
{
    RankVideoViewController& rank = openRank();
    ASSERT_TRUE(loaded());
    ASSERT_TRUE(rank.refreshHeaderView());
    // Opening the page has already asked this same path, so the log is cleared for the wait below
    // to see only the pull's request.
    sample::endpoints::resetRequests();
    TableView* table = rank.tableView();
    table->layoutIfNeeded();
    // From the first row: the chosen period's marker above it slides under a
    // finger of its own.
    testing_support::pullScrollView(table, GetParam(), Point(0, -160), {3, Point(512, 100)});
    time.advance(1);
    // Waits for the service to have seen the request first. The old albums are still there, so
    // loaded() alone could be true before the reload has begun.
    ASSERT_TRUE(runUntil([&] { return lastRankPath() == "/teleplay/top/views/daily.json"; }));
    ASSERT_TRUE(loaded());
    time.advance(1);
    // The header has to fold back and the table to return to offset 0 once the new list is in.
    EXPECT_EQ(rank.refreshHeaderView()->state(), RefreshTableHeaderView::State::Normal);
    EXPECT_EQ(table->contentOffset(), Point());
}

INSTANTIATE_TEST_SUITE_P(Ways, RankPageWaysTest, testing_support::pullWays(), testing_support::wayName);

TEST_F(RankPageTest, AnimationRowsLeaveTheActorsOutAndThePageIsDrawn)
{
    RankVideoViewController& rank = openRank();
    ASSERT_TRUE(loaded());
    // Row 1, index 2 is animation; the old index 0 is the series kind that the page opens with.
    rank.categorySortGrpViewSelected(rank.sortHeadGrpView(), 1, 2, 0, false);
    ASSERT_TRUE(loaded());
    TableView* table = rank.tableView();
    table->layoutIfNeeded();
    ASSERT_FALSE(table->visibleCells().empty());
    auto* row = dynamic_cast<ChannelCustomCellForRank*>(table->visibleCells().front());
    ASSERT_TRUE(row && !row->videoPosterViews().empty());
    RankVideoView* first = row->videoPosterViews().front();
    // The view has an album, so the empty actors' label below comes from the kind of list and not
    // from a row that was never filled.
    EXPECT_TRUE(first->videoAlbum());
    EXPECT_TRUE(first->mainActorLabel()->getText().isEmpty());

    // Back to the series of the day for the picture.
    rank.categorySortGrpViewSelected(rank.sortHeadGrpView(), 1, 0, 2, false);
    ASSERT_TRUE(loaded());
    ASSERT_TRUE(testing_support::runUntilPicturesArrive());
    time.advance(1);
    EXPECT_FALSE(testing_support::saveViewPicture("rank-page", rank.view()).isEmpty());
}

TEST_F(RankPageTest, ATappedRowOpensItsDetailPageAndRowsLeaveAbsentFactsOut)
{
    // The test keeps its own share of the factory, so it can read the opened list after the page
    // has used it. It is installed before the page opens.
    auto detailPages = std::make_shared<RankPageDetailPages>();
    platform::Services::root().install<MidPageFactory>(detailPages);
    RankVideoViewController& rank = openRank();
    ASSERT_TRUE(loaded());
    RankVideoView* first = rankRow(rank, 0);
    ASSERT_TRUE(first && first->videoAlbum());
    ASSERT_TRUE(uitest::tap(first, Point(500, 100)));
    // The first entry of the ranking is album 2001, and its enter source differs from the one the
    // suggestion strip sends.
    EXPECT_EQ(detailPages->opened, QStringList{"2001 1000020003"});

    // An album that names no director, actors, area or year, and whose
    // categories end in one that is no text, read as the page reads the
    // service's entries.
    RankVideoView* second = rankRow(rank, 1);
    ASSERT_TRUE(second && second->videoAlbum());
    // Facts are absent in several ways here: 无 is the word for none, year and episode count are 0,
    // and actors and area have no key at all. The number 5 among the categories is the entry that
    // is no text.
    const QVariantMap entry{{"sid", 2002}, {"tv_name", "Mountain Road"}, {"director", QString::fromUtf8("无")},
                            {"tv_year", 0}, {"tv_set_now", 0}, {"tv_cont_cats", QVariantList{QString::fromUtf8("剧情"), 5}}};
    auto record = CategoryVideoDataAdapter::dataFromRankVideoData(entry);
    ASSERT_TRUE(record);
    // The entry itself carries no cid, so the kind, 2 for series, is put in before the album is
    // built.
    record->insert("cid", 2);
    const VideoAlbumPtr bare = VideoAlbum::videoAlbumWithAlbumInfoJSONDictionary(*record);
    ASSERT_TRUE(bare);
    // The view already showed another album, so text left over from that one would be found by the
    // checks below.
    second->updateRankVideoViewInfo(bare, 1, 0);
    EXPECT_EQ(second->videoTitleLabel()->getText(), "Mountain Road");
    for (QVLabel* label : {second->directorLabel(), second->yearLabel(), second->areaLabel(), second->mainActorLabel(),
                           second->updateLabel()})
        EXPECT_TRUE(label->getText().isEmpty()) << label->getText().toStdString();
    // The dropped 5 leaves neither its digit nor a trailing separator; the first row shows how
    // several names are joined.
    EXPECT_EQ(second->videoTypeLabel()->getText(), "类型：剧情");
    EXPECT_EQ(first->videoTypeLabel()->getText(), "类型：剧情，爱情，家庭");
    ASSERT_TRUE(testing_support::runUntilPicturesArrive());
    time.advance(1);
    EXPECT_FALSE(testing_support::saveViewPicture("rank-page-absent-facts", rank.view()).isEmpty());
}

} // namespace

// A list page whose first list got no answer (the service away) keeps its
// reload while it shows: once another request of the client gets an
// answer, the list loads by itself and its tip goes. A page that went asks
// nothing, a list the service refused is not asked again, and the user's
// retry sends one request, after which an answer asks nothing more. For
// the channel pages and the ranking alike.
TEST_F(RankPageTest, AListThatGotNoAnswerLoadsByItselfOnceTheServiceAnswers)
{
    enum class End { ServiceAnswers, PageGone, Refused, UserTaps };
    const struct {
        const char* name;
        bool rank;
    } kinds[] = {{"VLayoutVideoViewController", false}, {"RankVideoViewController", true}};
    const struct {
        const char* name;
        End end;
    } cases[] = {{"the service answers", End::ServiceAnswers},
                 {"the page went", End::PageGone},
                 {"a refusal", End::Refused},
                 {"the user's retry", End::UserTaps}};
    const char* const rankPath = "/teleplay/top/views/daily.json";
    // The service is stopped and started again below. Using the same port keeps the address the
    // client was set up with, so a kept reload reaches the service once it is back.
    const int port = service.port();
    int store = 0;
    for (const auto& kind : kinds) {
        // Counts the list requests the service has seen: by path for the ranking, by the search
        // counter for the channel page.
        const auto lists = [&] {
            return kind.rank ? int(sample::endpoints::requestsOn(rankPath).size()) : sample::channelalbums::searchCount();
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(kind.name) + ": " + c.name);
            // A fresh response store: no list stored by an earlier row stands in for a failed one.
            NimbDownloadCache::sharedCache().setStoragePath(home.path() + QStringLiteral("/ResponseCache%1").arg(++store));
            // A refusal is an answer, so the service keeps running and fails just one list
            // request. In the other cases it is stopped, and the request gets no answer at all.
            if (c.end == End::Refused) {
                if (kind.rank)
                    sample::endpoints::failNext(rankPath, 1);
                else
                    sample::channelalbums::failNext(1);
            } else {
                service.stop();
            }
            if (kind.rank)
                openRank();
            else
                openPage(kind.name, plainChannel("100"), 2);
            // loaded() would not do here, as it waits for albums and this list is meant to fail.
            ASSERT_TRUE(runUntil([&] { return page->videoListRequestId() == 0; }));
            time.advance(0.5);
            ASSERT_TRUE(page->offlineTipView()) << "the failed list shows no tip";
            EXPECT_TRUE(page->videoAlbums().isEmpty());
            // Only a list that got no answer is kept for reloading; a refused one already has its
            // answer.
            EXPECT_EQ(page->isListReloadKept(), c.end != End::Refused);
            if (c.end != End::Refused)
                ASSERT_TRUE(service.start(port));
            // Counted after the first load has ended, so that a refused request is already in the
            // number and only later ones raise it.
            const int before = lists();
            // The request goes to the service's root, which is no list path, so it does not raise
            // the count itself. Being synchronous, it has ended when the call returns.
            const auto anotherRequestAnswered = [&] {
                NimbHTTPRequest::requestWithURL(QUrl(QString::fromStdString(service.baseUrl() + "/")))->startSynchronous();
            };
            switch (c.end) {
            case End::ServiceAnswers:
                anotherRequestAnswered();
                ASSERT_TRUE(loaded()) << "the list was not asked again";
                EXPECT_FALSE(page->offlineTipView());
                // Exactly one more request: the list comes back without a tap and is not asked for
                // twice.
                EXPECT_EQ(lists(), before + 1);
                EXPECT_FALSE(page->isListReloadKept());
                break;
            case End::PageGone:
                // Closed while its reload is still kept, so the answer that follows finds no page
                // to load for.
                closePage();
                anotherRequestAnswered();
                // Twice the longest pause gives a delayed attempt time to fall due, and draining
                // the main thread runs what it queued. Only then does an unchanged count mean that
                // nothing was asked.
                time.advance(2 * NimbServiceRecovery::kLongestPause);
                platform::mainthread::drain();
                EXPECT_EQ(lists(), before) << "a page that went asked for its list";
                break;
            case End::Refused:
                anotherRequestAnswered();
                time.advance(2 * NimbServiceRecovery::kLongestPause);
                platform::mainthread::drain();
                EXPECT_EQ(lists(), before) << "a refused list was asked again";
                EXPECT_TRUE(page->offlineTipView());
                break;
            case End::UserTaps: {
                Button* retry = uitest::findButtonWithTitle(QStringLiteral("重新再试"));
                ASSERT_TRUE(retry);
                ASSERT_TRUE(uitest::tap(retry));
                // Read right after the tap, before any other answer: the retry itself has to give
                // up the kept reload, or the answer below would start a second request.
                EXPECT_FALSE(page->isListReloadKept()) << "the user's retry left the reload kept";
                anotherRequestAnswered();
                ASSERT_TRUE(loaded());
                time.advance(2 * NimbServiceRecovery::kLongestPause);
                platform::mainthread::drain();
                EXPECT_EQ(lists(), before + 1) << "the retry and the service's answer asked twice";
                EXPECT_FALSE(page->offlineTipView());
                break;
            }
            }
            // The recovery keeper is shared, so a reload left behind would be sent during the next
            // case and spoil its count.
            EXPECT_EQ(NimbServiceRecovery::shared().keptCount(), 0);
            // The case of the page that went has already closed it, which leaves page null.
            if (page)
                closePage();
        }
    }
}

