// The search results page against the sample service's generated answers:
// the exact then the general request with their parameters, the rows they
// fill, the next page on a pull past the end, nothing found, a site's video
// opened in a web page, reused rows rewriting every line, the site buttons,
// and a person's video strip. The page is written to the pictures
// "search-results" (top, albums, general results) and "search-results-none".
#include "Class/Search/AccurateSearchCell.h"
#include "Class/Search/ArtistVideoListView.h"
#include "Class/Search/SearchResViewController.h"
#include "Class/View/BaseView/ChannelCustomCell.h"
#include "SampleService.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoInfo.h"
#include "modules/ImageDownloader/QVWebImageCache.h"
#include "modules/LogCenter/CapturingLogSender.h"
#include "modules/LogCenter/LogCenter.h"
#include "modules/LogCenter/LogItem/SearchLogItem.h"
#include "modules/NimbHTTPRequest/NimbDownloadCache.h"
#include "platform/foundation/Services.h"
#include "platform/net/NetworkMonitor.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Testing.h"
#include "platform/ui/Window.h"
#include "routes/endpoints.h"
#include "routes/search.h"
#include "support/ScreenPictures.h"
#include "support/TestEnvironment.h"
#include "support/ViewWaits.h"

#include <QCoreApplication>
#include <QUrl>

#include <gtest/gtest.h>

using namespace platform::ui;
using testing_support::runUntil;

namespace {

// The detail page is another library's; this stand-in records what the
// results page asked to open through the page under the search.
struct SearchResultsDetailPage : MidPageSkeletonViewController {
    // The list is held by reference, so what a page recorded stays with the factory after the page
    // is gone.
    explicit SearchResultsDetailPage(QStringList& opened) : opened(opened) {}
    void setBaseViewContrller(VideoPlayBaseController*) override {}
    void setEnterPlayerSource(const QString& s) override { source = s; }
    void openWithVideoAlbum(const VideoAlbumPtr& album, bool) override
    {
        // An entry is the album's id, a space and the source, as in "6302 1000080002". The source
        // has to be set before this call to appear, and a null album is written as 0.
        opened << QString::number(album ? album->aid : 0) + " " + source;
    }
    void closeWithAnimation(bool) override {}
    bool isTopViewController() const override { return false; }
    QStringList& opened;
    QString source;
};

// Each request for a detail page makes a new one, but they all append to this one list. The
// fixture keeps its own pointer to the factory, so tests can read and clear the list.
struct SearchResultsDetailPages : MidPageFactory {
    std::shared_ptr<MidPageSkeletonViewController> makeMidPage() override
    {
        return std::make_shared<SearchResultsDetailPage>(opened);
    }
    QStringList opened;
};

// Keeps only the five parameters the tests compare, so whatever else the client sends cannot upset
// an equality check. A parameter that was not sent stays out of the map, which lets a comparison
// prove its absence too.
std::map<std::string, std::string> searchResultsParams(const sample::endpoints::ReceivedRequest& r)
{
    std::map<std::string, std::string> out;
    for (const auto& [name, value] : r.params)
        if (name == "key" || name == "fee" || name == "o" || name == "page" || name == "pageSize")
            out[name] = value;
    return out;
}

// Builds an album offered by `sources` sites with one video each. With 3 sources the site ids are
// 11, 12 and 13, the domains s0.example to s2.example and the videos 900 to 902. A "video_list"
// already in the record is replaced.
std::shared_ptr<SearchVideoAlbum> searchResultsAlbum(const QVariantMap& record, int sources)
{
    QVariantMap full = record;
    QVariantList list;
    for (int i = 0; i < sources; ++i)
        list << QVariantMap{{"id", 11 + i}, {"domain", QString("s%1.example").arg(i)}, {"name", QString("站%1").arg(i)},
                            {"list", QVariantList{QVariantMap{{"vid", 900 + i}}}}};
    full.insert("video_list", list);
    return SearchVideoAlbum::videoAlbumWithJSONDictionary(full);
}

// Each test gets a results page whose view lies inside an opener page's view, with detail pages
// and log records captured in lists. Tests drive it through search() and dragPastEnd(), wait with
// settled(), then compare the table, the requests the sample service received and the captured
// lists. The service, cache, log center and other shared objects are changed in SetUp and given
// back in TearDown, so the order in both matters.
class SearchResultsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QVWebImageCache::releaseShared();
        Application::shared().resetForTesting();
        previousCachePath = NimbDownloadCache::sharedCache().storagePath();
        NimbDownloadCache::sharedCache().setStoragePath(home.path() + "/ResponseCache");
        ASSERT_TRUE(service.start());
        sample::endpoints::resetRequests();
        // The failure count lives outside the fixture, so it is set to zero in case an earlier
        // test stopped before using it up.
        sample::search::failNextVideoSearches(0);
        ConfigurationCenter::sharedCenter().setOpenAPIUrlBase(QString::fromStdString(service.baseUrl()));
        platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);
        platform::Services::root().install<MidPageFactory>(detailPages);
        // Both senders are given the same list, so a test finds a record there whichever of the
        // two it went through.
        LogCenter::sharedCenter().setDMManager(std::make_unique<CapturingSender>(records));
        LogCenter::sharedCenter().setDMRealTimeLogManager(std::make_unique<CapturingSender>(records));
        window = std::make_unique<Window>();
        window->makeKeyAndVisible();
        opener = std::make_unique<VideoPlayBaseController>();
        window->setRootViewController(opener.get());
        results = SearchResultsPages().makeSearchResultsPage();
        // `page` is a second, non-owning view of the object `results` owns, needed for members the
        // general interface does not offer. It must not be used after results.reset().
        page = dynamic_cast<SearchResViewController*>(results.get());
        ASSERT_TRUE(page);
        page->setPlayingVideoController(opener.get());
        // The view is added to the opener's view, which is why pictures taken of the opener show
        // the results.
        opener->view()->addSubview(results->view());
    }
    void TearDown() override
    {
        // This has to come before results.reset(), because the condition reads the ids through
        // `page`.
        runUntil([&] { return page->accurateSearchRequestID() == 0 && page->ambiguouseSearchRequestID() == 0; }, 2000);
        // The results page goes first, while the opener it was given is still alive. The window
        // then drops the opener before that is destroyed.
        results.reset();
        window->setRootViewController(nullptr);
        opener.reset();
        window.reset();
        time.advance(10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A plain factory takes the place of the recording one, which the shared services would
        // otherwise keep for later tests.
        platform::Services::root().install<MidPageFactory>(std::make_shared<MidPageFactory>());
        // The senders were built on `records`, a member of this fixture, so they are removed
        // before the list is destroyed.
        LogCenter::sharedCenter().setDMManager(nullptr);
        LogCenter::sharedCenter().setDMRealTimeLogManager(nullptr);
        QVWebImageCache::releaseShared();
        NimbDownloadCache::sharedCache().setStoragePath(previousCachePath);
        ConfigurationCenter::sharedCenter().load();
        Application::shared().resetForTesting();
    }

    // The reset comes before the new keyword and the load, so a repeated search starts from the
    // first page instead of adding to the old results. False means a request was still running
    // when the wait ended.
    bool search(const QString& keyword)
    {
        results->resetToResearch();
        results->setKeyword(keyword);
        results->loadSearchVideoList();
        return settled();
    }
    // An id of 0 means that request is not running. The wait also succeeds at once if nothing was
    // ever asked for, so tests check the received requests or the rows as well.
    bool settled()
    {
        return runUntil([&] { return page->accurateSearchRequestID() == 0 && page->ambiguouseSearchRequestID() == 0; });
    }
    // Drags the list `past` points beyond the end of its content and lets go.
    void dragPastEnd(double past)
    {
        TableView* table = page->tableView();
        table->layoutIfNeeded();
        // With content 1000 high, a table 800 high and `past` 100, the offset is 300: the lower
        // edge then stands at 1100, 100 beyond the content. The layout before it brings the
        // content height up to date.
        table->setContentOffset(Point(0, table->contentSize().height + past - table->bounds().height()));
        // No finger moves here, so the page is told by hand, first of the scrolling and then of
        // the release.
        page->scrollViewDidScroll(table);
        page->scrollViewDidEndDragging(table, false);
    }
    // Picks the search records of one type in the order they were captured, passing over log items
    // of other classes.
    std::vector<std::shared_ptr<SearchLogItem>> searchRecords(int type) const
    {
        std::vector<std::shared_ptr<SearchLogItem>> found;
        for (const auto& r : records)
            if (auto s = std::dynamic_pointer_cast<SearchLogItem>(r); s && s->type == type)
                found.push_back(s);
        return found;
    }
    // A hidden view counts as absent, so null does not tell whether the view was never made or
    // only hidden.
    View* shownWithTag(int tag) const
    {
        View* v = page->view()->viewWithTag(tag);
        return v && !v->isHidden() ? v : nullptr;
    }

    testing_support::TemporaryHome home;
    testing_support::VirtualTime time;
    QString previousCachePath;
    sample::SampleService service;
    std::vector<std::shared_ptr<LogItem>> records;
    std::shared_ptr<SearchResultsDetailPages> detailPages = std::make_shared<SearchResultsDetailPages>();
    std::unique_ptr<Window> window;
    std::unique_ptr<VideoPlayBaseController> opener;
    std::unique_ptr<SearchResultsPage> results;
    SearchResViewController* page = nullptr;
};

TEST_F(SearchResultsTest, ExactThenGeneralRequestFillTheSectionsAndAPullLoadsTheNextPage)
{
    ASSERT_TRUE(search(QString::fromUtf8(sample::search::kFoundKeyword)));
    const auto exact = sample::endpoints::requestsOn("/search2/keyword/album.json");
    const auto general = sample::endpoints::requestsOn("/search2/keyword/video.json");
    ASSERT_EQ(exact.size(), 1u);
    ASSERT_EQ(general.size(), 1u);
    const std::string key = sample::search::kFoundKeyword;
    // Equality also shows that the exact request carries no "page" or "pageSize", since the filter
    // would have kept them.
    EXPECT_EQ(searchResultsParams(exact[0]), (std::map<std::string, std::string>{{"key", key}, {"fee", "2"}, {"o", "1"}}));
    EXPECT_EQ(searchResultsParams(general[0]), (std::map<std::string, std::string>{
                                                   {"key", key}, {"fee", "0"}, {"o", "0"}, {"page", "1"}, {"pageSize", "20"}}));

    // The person first, then ten albums; twenty general results in rows of five.
    TableView* table = page->tableView();
    ASSERT_TRUE(page->artistItem());
    EXPECT_EQ(table->numberOfRowsInSection(0), 11);
    EXPECT_EQ(table->numberOfRowsInSection(1), 4);
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).height(), 474);
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 1}).height(), 207);
    EXPECT_EQ(table->rectForRowAtIndexPath({1, 0}).height(), 195);
    EXPECT_EQ(table->rectForFooterInSection(0).height(), 50);
    // The total is what the service reports for the keyword, not what is loaded: only 20 of the 62
    // albums are here after the first page.
    EXPECT_EQ(page->videosTotalCount(), sample::search::kFoundVideoCount);
    EXPECT_FALSE(shownWithTag(SearchResViewController::kNoResultLabelTag));
    // The row is scrolled into view and laid out first, so that the table has a cell to hand out
    // for it.
    table->scrollToRowAtIndexPath({1, 0}, TableViewScrollPosition::Top, false);
    table->layoutIfNeeded();
    auto* firstRow = dynamic_cast<ChannelCustomCellForSearch*>(table->cellForRowAtIndexPath({1, 0}));
    ASSERT_TRUE(firstRow && firstRow->titleLabel());
    EXPECT_EQ(firstRow->titleLabel()->text(), QStringLiteral("共搜到 62 个视频"));
    // A general result opens its detail page through the page under the search.
    ASSERT_TRUE(firstRow->videoPosterViews() && firstRow->videoPosterViews()->size() == 5u);
    ASSERT_TRUE(uitest::tap(firstRow->videoPosterViews()->at(1)));
    // The second tile gives album 6302. General results open with source 1000080002, while albums
    // of the first section are expected with 1000080001.
    EXPECT_EQ(detailPages->opened, QStringList{"6302 1000080002"});

    // Pulling up asks for page 2 (then 3 and 4) with the later pages' parameters.
    dragPastEnd(100);
    // This is read before waiting, because the loading title is replaced as soon as the request
    // ends.
    EXPECT_EQ(page->footerButton()->titleForState(ControlStateNormal), QStringLiteral("正在加载第2页"));
    ASSERT_TRUE(settled());
    EXPECT_EQ(page->videoAlbums().size(), 40);
    EXPECT_EQ(searchResultsParams(sample::endpoints::lastRequest("/search2/keyword/video.json")),
              (std::map<std::string, std::string>{{"key", key}, {"fee", "2"}, {"o", "-1"}, {"page", "2"}, {"pageSize", "20"}}));
    EXPECT_EQ(page->footerButton()->titleForState(ControlStateNormal), QStringLiteral("拖动刷新列表"));
    dragPastEnd(100);
    ASSERT_TRUE(settled());
    EXPECT_EQ(page->videoAlbums().size(), 60);
    dragPastEnd(100);
    ASSERT_TRUE(settled());
    // The pages bring 20, 20, 20 and 2 albums. At five to a row, 62 albums need 13 rows, the last
    // holding two, and the footer now says the end is reached.
    EXPECT_EQ(page->videoAlbums().size(), 62);
    EXPECT_EQ(table->numberOfRowsInSection(1), 13);
    EXPECT_EQ(page->footerButton()->titleForState(ControlStateNormal), QStringLiteral("已到末页"));
    // Three pulls have not added an exact request; later pages ask only for general results.
    EXPECT_EQ(sample::endpoints::requestsOn("/search2/keyword/album.json").size(), 1u);

    // A new search starts again from the exact request and page 1.
    ASSERT_TRUE(search(QString::fromUtf8(sample::search::kFoundKeyword)));
    EXPECT_EQ(page->videoAlbums().size(), 20);
    EXPECT_EQ(sample::endpoints::requestsOn("/search2/keyword/album.json").size(), 2u);
}

TEST_F(SearchResultsTest, AFailedLaterPageIsGivenBackAndAskedForAgain)
{
    ASSERT_TRUE(search(QString::fromUtf8(sample::search::kFoundKeyword)));
    // Only one search is made to fail, so the first pull below fails and the second one succeeds.
    sample::search::failNextVideoSearches(1);
    dragPastEnd(100);
    ASSERT_TRUE(settled());
    // The failed request for page 2 leaves the page number at 1 and the 20 loaded albums in place.
    // Otherwise the next pull would ask for page 3 and leave a gap.
    EXPECT_EQ(page->currentPageNum(), 1u);
    EXPECT_EQ(page->videoAlbums().size(), 20);
    EXPECT_EQ(page->footerButton()->titleForState(ControlStateNormal), QStringLiteral("拖动刷新列表"));
    dragPastEnd(100);
    ASSERT_TRUE(settled());
    EXPECT_EQ(page->currentPageNum(), 2u);
    EXPECT_EQ(page->videoAlbums().size(), 40);
    EXPECT_EQ(sample::endpoints::lastRequest("/search2/keyword/video.json").params.find("page")->second, "2");
}

TEST_F(SearchResultsTest, NothingFoundANewSearchWhileLoadingAndNoNetwork)
{
    // The steps of search() are written out here because the test has to look at the page between
    // the end of the exact request and the end of the general one.
    results->setKeyword(QString::fromUtf8(sample::search::kNothingKeyword));
    results->loadSearchVideoList();
    ASSERT_TRUE(runUntil([&] { return page->accurateSearchRequestID() == 0; }));
    // The general request may already have ended when the wait returns, and then the label may
    // rightly show. The check therefore applies only while that request is running.
    if (page->ambiguouseSearchRequestID() != 0) {
        EXPECT_FALSE(shownWithTag(SearchResViewController::kNoResultLabelTag));
    }
    ASSERT_TRUE(settled());
    EXPECT_TRUE(shownWithTag(SearchResViewController::kNoResultLabelTag));
    EXPECT_TRUE(shownWithTag(SearchResViewController::kNoResultImageTag));
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(1), 0);
    EXPECT_FALSE(testing_support::saveViewPicture("search-results-none", opener->view()).isEmpty());

    // A new search while one is loading cancels it and waits again.
    results->resetToResearch();
    results->setKeyword(QString::fromUtf8(sample::search::kFoundKeyword));
    results->loadSearchVideoList();
    // Proves that a request really is under way, so that the reset below has something to cancel.
    ASSERT_NE(page->accurateSearchRequestID(), 0);
    results->resetToResearch();
    EXPECT_EQ(page->accurateSearchRequestID(), 0);
    EXPECT_TRUE(page->waitDataView() && page->waitDataView()->superview() && !page->waitDataView()->isHidden());
    EXPECT_FALSE(shownWithTag(SearchResViewController::kNoResultLabelTag));
    time.advance(1);
    // Letting the outstanding requests end gives a late answer the chance to do harm. The checks
    // after it show that it neither started the general request nor filled any rows.
    ASSERT_TRUE(testing_support::runUntilRequestsEnd());
    EXPECT_EQ(page->ambiguouseSearchRequestID(), 0);
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 0);

    // Without a network nothing is asked for and the offline tip shows.
    sample::endpoints::resetRequests();
    platform::NetworkMonitor::shared().setStatus(platform::NotReachable);
    results->resetToResearch();
    results->loadSearchVideoList();
    EXPECT_EQ(page->accurateSearchRequestID(), 0);
    ASSERT_TRUE(page->offlineTipView());
    EXPECT_TRUE(page->offlineTipView()->window());
    EXPECT_TRUE(sample::endpoints::requestsOn("/search2/keyword/album.json").empty());
}

TEST_F(SearchResultsTest, AnOutsideSiteOpensItsPlayAddressInAWebPage)
{
    ASSERT_TRUE(search(QString::fromUtf8(sample::search::kFoundKeyword)));
    TableView* table = page->tableView();
    table->scrollToRowAtIndexPath({0, 2}, TableViewScrollPosition::Top, false);
    table->layoutIfNeeded();
    // Row 2 is the album offered by eight other sites: pick the third.
    auto* row = dynamic_cast<AccurateSearchCell*>(table->cellForRowAtIndexPath({0, 2}));
    ASSERT_TRUE(row && row->thirdPartView());
    ASSERT_TRUE(row->thirdPartView()->moreButton());
    ASSERT_TRUE(uitest::tap(row->thirdPartView()->moreButton()));
    // The buttons are fetched only after the tap, because expanding takes the row from one site
    // button to six.
    const auto buttons = row->thirdPartView()->sourceButtons();
    ASSERT_EQ(buttons.size(), 6u);
    ASSERT_TRUE(uitest::tap(buttons[2]));
    EXPECT_TRUE(buttons[2]->isShownSelected());
    EXPECT_FALSE(buttons[0]->isShownSelected());
    // The web page appears only once the service has answered with the video's play address, so
    // the tap alone is not enough.
    ASSERT_TRUE(runUntil([&] { return page->outsideSitePage() != nullptr; }));
    // The third site's video is 620003. The same number comes back in the opened address as
    // vid=620003 and in the record of the choice as urlID.
    EXPECT_EQ(sample::endpoints::lastRequest(".json").path, "/video/webVideoInfo/620003.json");
    WebViewController* web = page->outsideSitePage();
    EXPECT_EQ(opener->presentedViewController(), web);
    // The web page appends the client's parameters to the address.
    EXPECT_TRUE(web->webUrl().startsWith(QString::fromStdString(service.baseUrl()) + "/web/echo?vid=620003"))
        << web->webUrl().toStdString();
    EXPECT_TRUE(web->showsAddressField());
    // The choice and the page played on the web are recorded.
    const auto chosen = searchRecords(SearchLogItem::TypeChooseResult);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0]->domain, "lamp.example");
    EXPECT_EQ(chosen[0]->rID, "6002");
    EXPECT_EQ(chosen[0]->urlID, "620003");
    const auto played = searchRecords(SearchLogItem::TypePlayOnWeb);
    ASSERT_EQ(played.size(), 1u);
    // The record holds the percent-encoded play address as the service gave it, without the
    // parameters the web page appends.
    EXPECT_EQ(played[0]->url, QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(service.baseUrl())
                                                                          + "/web/echo?vid=620003")));
    EXPECT_EQ(countUserActions(records, 21006), 1);
    EXPECT_EQ(countUserActions(records, 21007), 1);

    // The album of the service itself opens its detail page instead.
    opener->dismissViewControllerAnimated(false);
    // Selecting the row in code is followed by a direct call to the page's handler, which is what
    // does the opening.
    table->selectRowAtIndexPath({0, 1}, false);
    page->didSelectRowAtIndexPath(table, {0, 1});
    // The list holds this one entry, which also shows that the outside site's video opened no
    // detail page.
    EXPECT_EQ(detailPages->opened, QStringList{"6001 1000080001"});
}

TEST_F(SearchResultsTest, AnAlbumWhoseSitesOfferNoVideoOpensItsDetailPageOnATap)
{
    // The service's fixture answer: a person, then "Mossy Ford", whose one
    // site names no video the client can read, and "The Lantern Trilogy"
    // without sites.
    ASSERT_TRUE(search(QString::fromUtf8(sample::search::kFixtureKeyword)));
    TableView* table = page->tableView();
    ASSERT_EQ(table->numberOfRowsInSection(0), 3);
    // Each line gives the row, its expected title and the expected record of the opening, made of
    // album id and source. Row 0 is left out because it is the person.
    const struct {
        int row;
        const char* title;
        const char* opened;
    } rows[] = {{1, "[电视剧] Mossy Ford", "2001 1000080001"}, {2, "[电影] The Lantern Trilogy", "1002 1000080001"}};
    for (const auto& r : rows) {
        // Emptied for each row, so that the comparison below sees only the opening made by this
        // row's tap.
        detailPages->opened.clear();
        table->scrollToRowAtIndexPath({0, r.row}, TableViewScrollPosition::Top, false);
        table->layoutIfNeeded();
        auto* cell = dynamic_cast<AccurateSearchCell*>(table->cellForRowAtIndexPath({0, r.row}));
        ASSERT_TRUE(cell) << r.row;
        EXPECT_EQ(cell->titleLabel()->text(), QString::fromUtf8(r.title));
        // A tap on the row's description, as a finger would.
        ASSERT_TRUE(uitest::tap(cell->descripLabel())) << r.row;
        EXPECT_EQ(detailPages->opened, QStringList{QString::fromUtf8(r.opened)}) << r.title;
        EXPECT_FALSE(page->outsideSitePage());
    }
    // The opening is counted as a search result's click.
    EXPECT_EQ(searchRecords(SearchLogItem::TypeChooseResult).size(), 2u);
}

TEST_F(SearchResultsTest, AReusedRowRewritesEveryLine)
{
    // One cell built outside any table takes the four albums in turn, so text left over from the
    // album before would show in the checks.
    AccurateSearchCell cell(QStringLiteral("accurateSearchCell"));
    // The cid picks the word in front of the title: 1 gives 电影, 2 gives 电视剧 and 7 gives 综艺. For 7
    // the director's line is also labelled as the host.
    const auto film = searchResultsAlbum({{"sid", 1}, {"cid", 1}, {"tv_name", "甲"}, {"director", "导一"},
                                          {"main_actor", "演一"}, {"tip", "高清"}}, 1);
    const auto variety = searchResultsAlbum({{"sid", 2}, {"cid", 7}, {"tv_name", "乙"}, {"director", "主一"}}, 1);
    const auto emptyTip = searchResultsAlbum({{"sid", 3}, {"cid", 2}, {"tv_name", "丙"}, {"tip", ""}}, 1);
    struct Case {
        std::shared_ptr<SearchVideoAlbum> album;
        const char* title;
        const char* director;
        const char* actor;
        const char* tip;
    };
    // The film comes back after the variety show to prove that lines which were emptied or
    // relabelled are written again. A missing field and an empty tip both have to end as empty
    // text.
    const Case cases[] = {{film, "[电影] 甲", "导演：导一", "主演：演一", "高清"},
                          {variety, "[综艺] 乙", "主持人：主一", "", ""},
                          {film, "[电影] 甲", "导演：导一", "主演：演一", "高清"},
                          {emptyTip, "[电视剧] 丙", "", "", ""}};
    for (const Case& c : cases) {
        cell.updataWithVideoAlbum(c.album, AccurateSearchCell::OutsideAlbum);
        EXPECT_EQ(cell.titleLabel()->text(), QString::fromUtf8(c.title));
        EXPECT_EQ(cell.directorLabel()->text(), QString::fromUtf8(c.director)) << c.title;
        EXPECT_EQ(cell.actorLabel()->text(), QString::fromUtf8(c.actor)) << c.title;
        EXPECT_EQ(cell.tipLabel()->text(), QString::fromUtf8(c.tip)) << c.title;
    }
}

TEST_F(SearchResultsTest, SiteButtonsShowTheChosenSiteAndEveryOneOnceExpanded)
{
    AccurateSearchCell cell(QStringLiteral("accurateSearchCell"));
    // The eight sites get the ids 11 to 18, and none is chosen yet.
    const auto many = searchResultsAlbum({{"sid", 5}, {"cid", 1}, {"tv_name", "多"}}, 8);
    cell.updataWithVideoAlbum(many, AccurateSearchCell::OutsideAlbum);
    ThirdPartView* sites = cell.thirdPartView();
    // Before expanding, a single button stands for the chosen site, here the first by default, and
    // the more button offers the rest.
    ASSERT_EQ(sites->sourceButtons().size(), 1u);
    EXPECT_TRUE(sites->sourceButtons()[0]->isShownSelected());
    ASSERT_TRUE(sites->moreButton());
    // Expands the row directly, without a tap. Six of the eight sites get a button, and the more
    // button goes away.
    sites->loadSeachVideoSources();
    EXPECT_EQ(sites->sourceButtons().size(), 6u);
    EXPECT_FALSE(sites->moreButton());

    const auto single = searchResultsAlbum({{"sid", 6}, {"cid", 1}, {"tv_name", "单"}}, 1);
    // The same cell, still expanded from the album before, has to shrink to one button. With a
    // single site there is nothing to expand, so no more button is made.
    cell.updataWithVideoAlbum(single, AccurateSearchCell::OutsideAlbum);
    ASSERT_EQ(sites->sourceButtons().size(), 1u);
    EXPECT_TRUE(sites->sourceButtons()[0]->isShownSelected());
    EXPECT_FALSE(sites->moreButton());

    // Shown again later, the expanded album shows its six sites at once,
    // the chosen one selected.
    many->setSelectedVideoSourceID(13);
    // The cell showed another album in between, so the expanded state must have been kept with the
    // album and not with the cell.
    cell.updataWithVideoAlbum(many, AccurateSearchCell::OutsideAlbum);
    const auto buttons = sites->sourceButtons();
    ASSERT_EQ(buttons.size(), 6u);
    EXPECT_TRUE(buttons[2]->isShownSelected());
    EXPECT_FALSE(buttons[0]->isShownSelected());
    EXPECT_EQ(buttons[1]->frame().x(), 182);

    // The album of the service itself has no site row.
    cell.updataWithVideoAlbum(single, AccurateSearchCell::OwnAlbum);
    EXPECT_TRUE(sites->isHidden());
}

TEST_F(SearchResultsTest, APersonsStripPagesByCategoryAndOpensATappedVideo)
{
    ASSERT_TRUE(search(QString::fromUtf8(sample::search::kFoundKeyword)));
    TableView* table = page->tableView();
    table->layoutIfNeeded();
    auto* row = dynamic_cast<AccurateSearchCell*>(table->cellForRowAtIndexPath({0, 0}));
    // Only the person's row is expected to have both the category tabs and the video strip, so
    // both are checked before the test relies on them.
    ASSERT_TRUE(row && row->segmentCtrView() && row->artistVideoListView());
    EXPECT_EQ(row->titleLabel()->text(), QStringLiteral("[明星] 林秋"));
    ArtistVideoListView* strip = row->artistVideoListView();
    MidPageDownloadQualitySelectionView* tabs = row->segmentCtrView();

    // Seven films: portrait pages of six, two dots, the second page one tile.
    tabs->selectIndex(0);
    ASSERT_EQ(tabs->getCurrentTitle(), QStringLiteral("电影"));
    EXPECT_EQ(strip->listType(), 0);
    // Seven films at six to a page leave one for the second page.
    ASSERT_EQ(strip->pages().size(), 2u);
    ASSERT_TRUE(strip->pageContrl());
    EXPECT_EQ(strip->pageContrl()->numberOfPages(), 2);
    EXPECT_EQ(strip->pages()[1]->videoViewArray().size(), 1u);
    EXPECT_EQ(ArtistPageVideoListCell::tileFrame(2, 0), Rect(334, 0, 163, 240));

    // Scrolling more than half a page moves the dot.
    strip->artistTableView()->setContentOffset(Point(600, 0));
    EXPECT_EQ(strip->pageContrl()->getSelectedIndex(), 1);

    // Six songs: landscape pages of five.
    tabs->selectIndex(1);
    ASSERT_EQ(tabs->getCurrentTitle(), QStringLiteral("音乐"));
    EXPECT_EQ(strip->listType(), 1);
    // Six songs at five to a page again make two pages, so the page count alone would not show the
    // change; the list type and the five tiles do.
    EXPECT_EQ(strip->pages().size(), 2u);
    EXPECT_EQ(strip->pages()[0]->videoViewArray().size(), 5u);

    // A tapped tile opens its album's detail page through the page under the search.
    table->layoutIfNeeded();
    ArtistVideoView* third = strip->pages()[0]->videoViewArray()[2];
    ASSERT_TRUE(uitest::tap(third));
    EXPECT_EQ(detailPages->opened, QStringList{"6203 1000080001"});

    // A new search starts the person's row on its first tab again.
    ASSERT_TRUE(search(QString::fromUtf8(sample::search::kFoundKeyword)));
    table->layoutIfNeeded();
    // The cell is looked up again because the new search may have put another one in the row. The
    // strip was left on the music tab, so finding the film tab now proves that the choice was
    // reset.
    auto* again = dynamic_cast<AccurateSearchCell*>(table->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(again && again->segmentCtrView());
    EXPECT_EQ(again->segmentCtrView()->getCurrentTitle(), QStringLiteral("电影"));
}

TEST_F(SearchResultsTest, ThePagePicture)
{
    ASSERT_TRUE(search(QString::fromUtf8(sample::search::kFoundKeyword)));
    TableView* table = page->tableView();
    table->layoutIfNeeded();
    // Let the posters arrive.
    ASSERT_TRUE(testing_support::runUntilPicturesArrive());
    // The test checks only that a picture was written, not what it shows.
    EXPECT_FALSE(testing_support::saveViewPicture("search-results", opener->view()).isEmpty());
    // The offset skips the person's row, 474 high, and three album rows of 207: 474 + 621 = 1095,
    // which puts the fourth album at the top.
    table->setContentOffset(Point(0, 474 + 207 * 3));
    table->layoutIfNeeded();
    // Rows that have just come into view may ask for posters of their own, so the wait is repeated
    // after each scroll.
    ASSERT_TRUE(testing_support::runUntilPicturesArrive());
    EXPECT_FALSE(testing_support::saveViewPicture("search-results-albums", opener->view()).isEmpty());
    table->scrollToRowAtIndexPath({1, 0}, TableViewScrollPosition::Top, false);
    table->layoutIfNeeded();
    ASSERT_TRUE(testing_support::runUntilPicturesArrive());
    EXPECT_FALSE(testing_support::saveViewPicture("search-results-general", opener->view()).isEmpty());
}

} // namespace
