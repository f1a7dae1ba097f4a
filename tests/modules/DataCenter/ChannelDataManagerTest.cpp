// The channel data manager's refresh pipeline against the sample service,
// and the open-channel endpoints it and the home page use.
#include "MemoryResponseCache.h"
#include "SampleServiceFixture.h"
#include "modules/DataCenter/DataCenter/DataCenter+OpenChannelExtend.h"
#include "modules/DataCenter/DataCenter/DataCenter+StartupExtend.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DataCenter/DataCenter/SupportManager/NetRequestManager.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoAlbum.h"
#include "modules/DataCenter/DataManager/ChannelDataManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Scheduler.h"
#include "platform/net/NetworkMonitor.h"
#include "platform/ui/Application.h"
#include "routes/startup.h"
#include "support/TestEnvironment.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

using testing_support::runUntil;

// The tests share this one instance, so a list, index or flag set in one of them stays until
// something sets it again. SetUp reloads the list for that reason.
ChannelDataManager& manager()
{
    return ChannelDataManager::sharedInstance();
}

// Puts the shared manager into a known state before each test and records what leaves it: requests
// in the service's log, notifications in `posted`, the saved list on disk. The order in SetUp and
// TearDown matters, because the manager outlives the fixture while the cache it points to does
// not.
class ChannelData : public SampleServiceFixture {
protected:
    void SetUp() override
    {
        // A fatal failure in the base SetUp returns just from that function. The macro makes this
        // one return as well, so the manager is not loaded without a working service.
        ASSERT_NO_FATAL_FAILURE(SampleServiceFixture::SetUp());
        platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);
        platform::mainthread::drain();
        // The cache has to be in place before the list is loaded, as channel items look up their
        // downloaded icon files through it.
        ChannelDataManager::setPermanentDataCache(&cache);
        manager().loadChannelData();
        // Emptied after loading, so that the counts in a test start from zero whatever the setup
        // asked for.
        sample::startup::resetRequestLog();
        // The observers come last, so nothing posted during loading is recorded. A null object
        // takes the notification from whichever sender, and the lambda copies `name` because the
        // loop variable moves on.
        for (const char* name : {kNotificationChannelBasicInfoUpdate, kNotificationChannelImageUpdate,
                                 kNotificationChannelTopicInfoUpdate, kNotificaitonChannelFilterInfoUpdate})
            tokens.push_back(platform::NotificationCenter::defaultCenter().addObserver(
                QString::fromUtf8(name), nullptr,
                [this, name](const platform::Notification& note) { posted[name].push_back(note.object); }));
    }
    // A refresh or a save still running would go on using the service, the home folder and the
    // cache. Both are waited for before the base class takes its part down, and the cache pointer
    // is cleared before the member it points to is destroyed.
    void TearDown() override
    {
        runUntil([] { return !manager().isUpdating(); });
        manager().waitUntilSaved();
        SampleServiceFixture::TearDown();
        ChannelDataManager::setPermanentDataCache(nullptr);
    }
    // Compares whole log entries, not beginnings: the bare path and the path with its
    // `?cateCode=1` are different texts with separate counts.
    int hits(const std::string& path) const
    {
        const auto log = sample::startup::requestLog();
        return int(std::count(log.begin(), log.end(), path));
    }
    // Looking up a name that was never posted adds an empty entry and so gives 0, which is why
    // this is not const.
    int count(const char* name) { return int(posted[name].size()); }
    // Reads the file itself rather than the manager's memory. A missing or unreadable file gives
    // an empty list, so callers wait for the save first and check the size before they index.
    QVariantList savedList() const
    {
        return platform::plist::readFile(home.path() + "/Library/PrivateDocuments/ChannelData/Channels.plist")
            .value_or(QVariant())
            .toList();
    }

    MemoryResponseCache cache;
    // Object addresses by notification name, in order of arrival. The tests compare them with the
    // addresses of held channel items, so a notice about an equal copy would not match.
    std::map<std::string, std::vector<const void*>> posted;
    // Declared after `posted` and therefore destroyed before it, so the tokens are gone before the
    // map that their callbacks write to.
    std::vector<platform::ObserverToken> tokens;
};

// Three refreshes run one after another on the same installation, because the rules for announcing
// differ between them: a first run, a refresh of one channel, and a later full refresh with
// nothing new. Each part relies on the state the one before it left.
TEST_F(ChannelData, FirstRunRefreshesFromTheBuiltInListToIconsColumnsAndFiltersAndSaves)
{
    ASSERT_TRUE(manager().isFirstLoad());
    ASSERT_EQ(manager().heldChannelList().size(), 7); // the built-in list

    // Posting the launch notification, instead of calling the manager, also checks that it listens
    // for it.
    platform::NotificationCenter::defaultCenter().post(platform::ui::UIApplicationDidFinishLaunchingNotification);
    EXPECT_TRUE(manager().isUpdating()); // the first run refreshes at once
    ASSERT_TRUE(runUntil([&] { return count(kNotificationChannelBasicInfoUpdate) == 1; }));
    EXPECT_FALSE(manager().isUpdating());
    EXPECT_FALSE(manager().isFirstLoad());
    // Saving goes on in the background after the refresh has ended. Without this wait the file
    // read further down could be missing or incomplete.
    manager().waitUntilSaved();

    // The service's list holds the channels of the built-in one.
    const ChannelList channels = manager().heldChannelList();
    ASSERT_EQ(channels.size(), 7);
    EXPECT_EQ(channels[0]->channelID, "0");
    EXPECT_EQ(channels[1]->channelID, "100");
    EXPECT_EQ(channels[6]->channelID, "9002");
    ASSERT_EQ(channels[1]->topicList.size(), 2);
    EXPECT_EQ(channels[1]->topicList[0]->topicLayout, "4");
    EXPECT_EQ(channels[1]->topicList[1]->topicLayout, "3");
    // The sort row left the filter rows.
    ASSERT_TRUE(channels[1]->sortFilterItem);
    // The row with the alias "o" is held apart from the others, leaving "area" and "cat" as the
    // two filter rows. Its default index of 1 means the second of its values.
    EXPECT_EQ(channels[1]->sortFilterItem->filterValue, "o");
    EXPECT_EQ(channels[1]->sortFilterItem->defaultIndex, 1);
    ASSERT_EQ(channels[1]->filterItems.size(), 2);
    EXPECT_EQ(channels[1]->filterItems[0]->filterValue, "area");
    EXPECT_EQ(channels[1]->filterItems[1]->filterValue, "cat");
    EXPECT_EQ(channels[1]->recomFilterItems.size(), 12);
    // The home and live channels have no filter address: five filter requests in all.
    EXPECT_EQ(hits("/mobile/category/list.json"), 5);
    EXPECT_EQ(hits("/mobile/column/list.json"), 7);

    // First run: only the home channel's columns are announced, filters are not,
    // every newly downloaded icon is, and the list once at the end.
    EXPECT_EQ(posted[kNotificationChannelTopicInfoUpdate], std::vector<const void*>{channels[0].get()});
    EXPECT_EQ(count(kNotificaitonChannelFilterInfoUpdate), 0);
    EXPECT_EQ(count(kNotificationChannelImageUpdate), 7);
    EXPECT_EQ(count(kNotificationChannelBasicInfoUpdate), 1);

    // The stored form keeps the sort row under its own "sort" key, apart from the filters, so that
    // it can be told from them when it is read back.
    const QVariantList saved = savedList();
    ASSERT_EQ(saved.size(), 7);
    EXPECT_EQ(saved[1].toMap().value("cateCode"), QVariant("100"));
    EXPECT_EQ(saved[1].toMap().value("topics").toList().size(), 2);
    EXPECT_EQ(saved[1].toMap().value("sort").toMap().value("cateAlias"), QVariant("o"));

    // A one-channel refresh always announces the columns, and announces
    // filters that differ from the held ones.
    channels[1]->filterItems.clear();
    // The list was copied but its entries are shared pointers, so the clear above emptied the
    // filters of the very item the manager holds. The two rows about to arrive therefore differ
    // from the held ones.
    manager().updateChannelInfoWithChannelItem(channels[1]);
    EXPECT_TRUE(manager().isUpdating());
    manager().updateChannelInfoWithChannelItem(channels[2]); // ignored while one runs
    ASSERT_TRUE(runUntil([&] { return !manager().isUpdating(); }));
    EXPECT_EQ(posted[kNotificationChannelTopicInfoUpdate].back(), channels[1].get());
    // The first run announced no filters, so this one notice is all that the vector holds.
    EXPECT_EQ(posted[kNotificaitonChannelFilterInfoUpdate], std::vector<const void*>{channels[1].get()});
    EXPECT_EQ(channels[1]->filterItems.size(), 2);
    // Seven from the first run and one for channels[1]. Had the call for channels[2] been taken,
    // its request would have made nine.
    EXPECT_EQ(hits("/mobile/column/list.json"), 8);

    // A later refresh: icons answered as not modified announce nothing.
    manager().waitUntilSaved();
    posted.clear();
    // Waiting on the flag, not on the list's notice as above, is necessary here: this refresh ends
    // without posting that notice, as the last check shows.
    manager().updateChannelData();
    ASSERT_TRUE(runUntil([&] { return !manager().isUpdating(); }));
    EXPECT_EQ(count(kNotificationChannelImageUpdate), 0);
    EXPECT_EQ(count(kNotificationChannelBasicInfoUpdate), 0);
}

TEST_F(ChannelData, AChannelListThatFailsFourTimesContinuesWithTheHeldList)
{
    // Four failures use up the first attempt and three retries. The count of exactly 4 below shows
    // that no fifth request follows.
    sample::startup::failNext("/mobile/channel/list.json", 4);
    manager().updateChannelData();
    ASSERT_TRUE(runUntil([] { return !manager().isUpdating(); }));
    EXPECT_EQ(hits("/mobile/channel/list.json"), 4);
    EXPECT_EQ(manager().heldChannelList().size(), 7);
    // One column request for each of the seven held channels shows that the later stages ran even
    // though no list arrived.
    EXPECT_EQ(hits("/mobile/column/list.json"), 7);
    manager().waitUntilSaved();
    EXPECT_EQ(savedList().size(), 7);
    // Every failed answer's stored copy was removed.
    EXPECT_GE(cache.removed().size(), 4);
    // A refusal is an answer: nothing waits for the service.
    EXPECT_FALSE(manager().isRefreshKeptForTheService());
}

TEST_F(ChannelData, AFirstRefreshWithTheServiceAwayRunsAgainOnceTheServiceAnswers)
{
    ASSERT_TRUE(manager().isFirstLoad());
    // Remembered because the service has to come back on the same port; addresses already handed
    // out still point there.
    const int port = service.port();
    service.stop();
    platform::NotificationCenter::defaultCenter().post(platform::ui::UIApplicationDidFinishLaunchingNotification);
    ASSERT_TRUE(runUntil([&] { return !manager().isUpdating(); }, 20000));
    // No answer for the list: the refresh waits for the service.
    EXPECT_TRUE(manager().isRefreshKeptForTheService());

    // The baseline for the wait below, which must see a new list request and not one logged
    // earlier. `posted` is cleared next for the same reason.
    const int listAsked = hits("/mobile/channel/list.json");
    posted.clear();
    ASSERT_TRUE(service.start(port));
    // Another request gets an answer: the service is back.
    StartupExtend::requestLoadingPage(DataCenter::sharedCenter());
    // Two waits are needed. The manager is idle until the kept refresh starts, so waiting for
    // `isUpdating` to be false would succeed at once, before anything had run.
    ASSERT_TRUE(runUntil([&] { return hits("/mobile/channel/list.json") > listAsked; }, 8000));
    ASSERT_TRUE(runUntil([&] { return !manager().isUpdating(); }, 20000));
    EXPECT_FALSE(manager().isRefreshKeptForTheService());
    // The home channel's columns are announced, now with the service's columns.
    const ChannelItemPtr home = manager().heldChannelList().at(0);
    EXPECT_EQ(home->channelID, "0");
    EXPECT_GE(home->topicList.size(), 2);
    // Searches instead of comparing the whole vector, because other channels' columns may be
    // announced too. The home item is taken from the list after the refresh, so the address is
    // that of the item held now.
    const auto& topics = posted[kNotificationChannelTopicInfoUpdate];
    EXPECT_NE(std::find(topics.begin(), topics.end(), home.get()), topics.end());
}

// The retries are shared by the whole stage, not counted per channel. Channel 1 uses two and
// channel 2 the third, so the requests come to 3 + 2 + 1.
TEST_F(ChannelData, TheFilterStageAllowsThreeRetriesInAll)
{
    ChannelList channels;
    for (const char* code : {"1", "2", "3"})
        channels.append(ChannelItem::initWithDictionary(
            {{"cateCode", code},
             {"cate_api", QString::fromStdString(service.baseUrl()) + "/mobile/category/list.json?cateCode=" + code + "&"}},
            false));
    // The pipeline is entered in the middle, at its filter stage, so the test raises the updating
    // flag itself. The wait below watches that flag fall, and would end at once if it were not up.
    manager().setChannelList(channels);
    manager().setIsUpdating(true);
    sample::startup::failNext("/mobile/category/list.json?cateCode=1", 2);
    // Five is more failures than the stage will ask for, so channel 2 cannot succeed and its two
    // requests show the shared limit alone.
    sample::startup::failNext("/mobile/category/list.json?cateCode=2", 5);
    manager().startUpdateFilterData();
    ASSERT_TRUE(runUntil([] { return !manager().isUpdating(); }));
    // Channel 1 fails twice and succeeds; the second failure of channel 2 is
    // the fourth of the stage, which moves on to channel 3 without a retry.
    EXPECT_EQ(hits("/mobile/category/list.json?cateCode=1"), 3);
    EXPECT_EQ(hits("/mobile/category/list.json?cateCode=2"), 2);
    EXPECT_EQ(hits("/mobile/category/list.json?cateCode=3"), 1);
    EXPECT_EQ(channels[0]->filterItems.size(), 1);
    // A channel whose filters were given up stays in the list without any; the stage does not fail
    // as a whole.
    EXPECT_TRUE(channels[1]->filterItems.isEmpty());
}

// The limit itself does not count: 7200 seconds since the last refresh starts nothing, 7201 does.
TEST_F(ChannelData, EnteringTheForegroundRefreshesOnlyMoreThan7200SecondsAfterTheLastRefresh)
{
    // With virtual time the date read below stays put while the manager compares against it, so
    // the two sides of the limit can be told apart by one second. It is held by pointer so that it
    // can be ended before the final wait.
    auto time = std::make_unique<testing_support::VirtualTime>();
    const QDateTime now = platform::Scheduler::shared().currentDate();
    manager().setLastUpdateDate(now.addSecs(-7200));
    platform::NotificationCenter::defaultCenter().post(platform::ui::UIApplicationWillEnterForegroundNotification);
    EXPECT_FALSE(manager().isUpdating());
    manager().setLastUpdateDate(now.addSecs(-7201));
    platform::NotificationCenter::defaultCenter().post(platform::ui::UIApplicationWillEnterForegroundNotification);
    EXPECT_TRUE(manager().isUpdating());
    // The refresh that has just started runs against the sample service, so real time is put back
    // before waiting for it.
    time.reset();
    ASSERT_TRUE(runUntil([] { return !manager().isUpdating(); }));
}

TEST_F(ChannelData, TheSavedListIsTheStateAtSavingEvenWhenTheListChangesRightAfter)
{
    ChannelList channels = manager().heldChannelList();
    ASSERT_EQ(channels.size(), 7);
    manager().saveChannelDataInBackground();
    // The main thread goes on changing the list and its channels at once.
    channels[0]->channelName = "changed";
    // The two changes catch different mistakes. A save that read the list late would write no
    // channels; one that copied the list but shared its items would write seven, with the first
    // named "changed".
    manager().setChannelList({});
    manager().waitUntilSaved();
    const QVariantList saved = savedList();
    ASSERT_EQ(saved.size(), 7);
    EXPECT_NE(saved[0].toMap().value("name"), QVariant("changed"));
}

TEST_F(ChannelData, ComparisonsOnWorkersWhileTheMainThreadReplacesLists)
{
    // Parse workers compare while the main thread changes the held channels.
    // Every list the manager holds meanwhile is non-empty, so a comparison
    // with an empty list may never answer "equal" (a comparison reading the
    // list's size and its entries at different moments would).
    const ChannelList channels = manager().heldChannelList();
    // With a single entry both lists below would have the same size, and the replacement would no
    // longer change the size under the worker.
    ASSERT_GT(channels.size(), 1);
    const ChannelList single{channels[0]};
    std::atomic<bool> stop{false};
    // Counted here and checked on the main thread after the join, so the worker itself makes no
    // assertions.
    std::atomic<int> emptyEqual{0};
    std::thread worker([&] {
        const ChannelFilterList rows{ChannelFilterItem::initWithDictionary({{"cateAlias", "o"}})};
        while (!stop) {
            // The answers of these three calls depend on which list is held at that instant, so
            // they are not looked at. They are made to read the list, its channels and the index
            // while those are being replaced.
            manager().isUpdatingFilterInfoEqualToNewFilters(rows);
            manager().isUpdatingChannelTopicInfoEqualToNewTopics({});
            manager().isChannelsBasicInfoEqualToNewChannels(channels);
            if (manager().isChannelsBasicInfoEqualToNewChannels({}))
                ++emptyEqual;
        }
    });
    for (int i = 0; i < 2000; ++i) {
        // The size alternates between one and the full list while the index runs through 0, 1 and
        // 2. At i = 2, for example, the held list has one entry and the index is 2, so the
        // comparisons must also bear an index past the end.
        manager().setChannelList(i % 2 ? channels : single);
        manager().setUpdateIndex(i % 3);
    }
    // Has to be set before the join, because the worker loops until it sees it.
    stop = true;
    worker.join();
    EXPECT_EQ(emptyEqual, 0);
}

// A page's channel item after news of its channel: only news about its own
// item or the item the list holds now is taken, and what the page knows
// stays where the held item has nothing yet.
TEST_F(ChannelData, APageTakesOnlyNewsOfItsChannelAsHeldAndNeverAnEmptierItem)
{
    const auto row = [](const char* value) {
        return ChannelFilterItem::initWithDictionary({{"cateAlias", value}, {"cateName", value}});
    };
    // Fills the four parts a page may know before the held item does: columns, sort row, filter
    // rows and recommended rows. Each call makes new objects, so two whole items with the same ID
    // still differ by address.
    const auto whole = [&](const char* id) {
        auto channel = std::make_shared<ChannelItem>();
        channel->channelID = id;
        channel->topicList = {ChannelTopicItem::initWithDictionary({{"columnId", "7"}})};
        channel->sortFilterItem = row("o");
        channel->filterItems = {row("area")};
        channel->recomFilterItems = {row("recommended")};
        return channel;
    };
    const auto bare = [](const char* id) {
        auto channel = std::make_shared<ChannelItem>();
        channel->channelID = id;
        return channel;
    };
    const ChannelItemPtr heldWhole = whole("101");
    const ChannelItemPtr heldBare = bare("106");
    // A mark that the page's item lacks, to show later that the result took the held item's basic
    // information.
    heldBare->channelName = "renamed";
    const ChannelItemPtr heldFilms = whole("100");
    manager().setChannelList({heldWhole, heldBare, heldFilms});
    const ChannelItemPtr pageWhole = whole("101");
    const ChannelItemPtr pageVariety = whole("106");
    const ChannelItemPtr leftOver = bare("101"); // an earlier list's item

    // Nothing is a null answer; Own and Held are the very items, compared by address.
    // HeldKeepingOwn is a third item, with the held one's basic information and the page's own
    // parts.
    enum class Takes { Nothing, Own, Held, HeldKeepingOwn };
    const struct {
        const char* news;
        // `own` is the item the page has now and `about` the address the news carries. The shared
        // pointers above keep each of these items alive while the table is used.
        ChannelItemPtr own;
        const ChannelItem* about;
        Takes takes;
    } cases[] = {
        {"about its own item", pageWhole, pageWhole.get(), Takes::Own},
        {"about its own bare item", leftOver, leftOver.get(), Takes::Own},
        {"about an item the list no longer holds", pageWhole, leftOver.get(), Takes::Nothing},
        {"about another channel", pageWhole, heldFilms.get(), Takes::Nothing},
        {"about nothing", pageWhole, nullptr, Takes::Nothing},
        {"about the held item, as whole", leftOver, heldWhole.get(), Takes::Held},
        {"about the held item, still bare", pageVariety, heldBare.get(), Takes::HeldKeepingOwn},
    };
    for (const auto& c : cases) {
        // Adds the case's text to a failure message, as the checks are the same lines for all
        // cases.
        SCOPED_TRACE(c.news);
        const ChannelItemPtr taken = manager().channelItemAfterNews(c.own, c.about);
        switch (c.takes) {
        case Takes::Nothing: EXPECT_FALSE(taken); break;
        case Takes::Own: EXPECT_EQ(taken, c.own); break;
        case Takes::Held: EXPECT_EQ(taken.get(), c.about); break;
        case Takes::HeldKeepingOwn:
            ASSERT_TRUE(taken);
            // Filling the held item in place would pass the checks that follow, but would also put
            // one page's parts into the shared list.
            EXPECT_NE(taken.get(), c.about) << "the held item itself was changed";
            EXPECT_EQ(taken->channelName, "renamed");
            // The entries are shared pointers and compare by address, so the page's own rows must
            // be carried over, not built again.
            EXPECT_EQ(taken->topicList, c.own->topicList);
            EXPECT_EQ(taken->sortFilterItem, c.own->sortFilterItem);
            EXPECT_EQ(taken->filterItems, c.own->filterItems);
            EXPECT_EQ(taken->recomFilterItems, c.own->recomFilterItems);
            EXPECT_TRUE(heldBare->topicList.isEmpty() && heldBare->recomFilterItems.isEmpty());
            break;
        }
    }
    // Loads a list again in place of the made-up one, as the manager is shared with the other
    // tests.
    manager().loadChannelData();
}

// Most of these checks call the validating and parsing functions directly, with texts written
// here, so no answer from the service is involved.
TEST_F(ChannelData, FocusCarouselRequestUrlAndVideoListParsing)
{
    auto focus = std::make_shared<ChannelTopicItem>();
    focus->requestUrl = "http://127.0.0.1:8/mobile/column/videos.json?";
    focus->topicID = "21";
    focus->topicType = "2";
    auto item = std::make_shared<ChannelRequestItem>();
    item->cateCode = "0";
    item->topicItem = focus;
    item->page = "1";
    item->size = "7";
    // Validation writes the final address and the request settings into the item; nothing above
    // sets them.
    ASSERT_TRUE(OpenChannelExtend::validateOpenVideoListRequest(DataCenter::sharedCenter(), *item));
    ASSERT_TRUE(item->validate());
    // The column's address already ends in "?", so the common query follows without a separator.
    // After it come the category code, `topicID` as columnId, `topicType` as columnType, the page,
    // and `size` as pageSize.
    EXPECT_EQ(item->finalUrl.toStdString(),
              "http://127.0.0.1:8/mobile/column/videos.json?api_key=00000000000000000000000000000001&plat=1"
              "&partner=1000&sver=3.6.0&poid=16&cateCode=0&columnId=21&columnType=2&page=1&pageSize=7&act=1");
    EXPECT_TRUE(item->loadImdiately);
    EXPECT_EQ(item->cachePolicy, 1);
    EXPECT_EQ(item->httpType, RequestHttpTypeGet);
    EXPECT_EQ(item->maxRetryCount, 3);
    EXPECT_EQ(item->timeOutSeconds, 10);
    EXPECT_EQ(item->cacheSecond, 600);

    // A column without a request address is refused.
    focus->requestUrl = "";
    // The answer 0 stands for no request made; a missing address is noticed before anything is
    // sent.
    EXPECT_EQ(OpenChannelExtend::requestOpenVideoList(DataCenter::sharedCenter(), item), 0);

    DataParser parser;
    // The 5 is not an object and is skipped, so three entries give two albums. The count stays at
    // the 7 the service stated and is not worked out from the entries.
    const QVariantMap result = OpenChannelExtend::parseOpenVideoListRequestForVideoAlbum(
        parser, R"({"status": 200, "data": {"count": 7, "videos": [{"sid": 11, "albumTitle": "a"}, 5, {"sid": 12}]}})")
                                   .toMap();
    EXPECT_EQ(result.value("count").toInt(), 7);
    const QVariantList videos = result.value("videos").toList();
    ASSERT_EQ(videos.size(), 2);
    EXPECT_EQ(videos[0].value<VideoAlbumPtr>()->aid, 11);
    EXPECT_EQ(videos[1].value<VideoAlbumPtr>()->aid, 12);
    // A failed status gives the parser's own invalid-data value, which callers recognise with
    // `isInvalidData`.
    EXPECT_TRUE(DataParser::isInvalidData(
        OpenChannelExtend::parseOpenVideoListRequestForVideoAlbum(parser, R"({"status": 500})")));

    // Channel and filter lists without entries answer no data; columns may be empty.
    EXPECT_FALSE(OpenChannelExtend::parseOpenChannelListRequest(parser, R"({"status": 200, "data": {"cateCodes": []}})")
                     .isValid());
    const QVariantMap columns =
        OpenChannelExtend::parseOpenTopicListRequest(parser, R"({"status": 200, "data": {"columns": []}})").toMap();
    // An empty column list is still an answer, and the map keeps both its keys, so a channel
    // without columns can be told from a failed request.
    EXPECT_TRUE(columns.value("topicList").toList().isEmpty());
    EXPECT_TRUE(columns.contains("hasUpdate"));
    EXPECT_FALSE(OpenChannelExtend::parseActivityZoneResultData(parser, "not json").isValid());

    // Search filters follow the category code.
    auto search = std::make_shared<ChannelRequestItem>();
    search->cateCode = "100";
    search->filterDict = {{"area", "5"}};
    ASSERT_TRUE(OpenChannelExtend::validateOpenSearchVideoListRequest(DataCenter::sharedCenter(), *search));
    // Each entry of `filterDict` becomes one more parameter, its key as the name. Just the end is
    // compared, as the common query before it is checked above.
    EXPECT_TRUE(search->finalUrl.endsWith("&cateCode=100&area=5")) << search->finalUrl.toStdString();
}

} // namespace
