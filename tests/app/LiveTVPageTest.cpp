// The live TV page against the sample service with the real shared player
// (libmpv on the service's clip): the first channel selected without a click
// record, played inline and its programmes asked; the weekday bar and the
// programme statuses on the service's clock whatever the device's clock and
// zone; days asked by the bar; a tapped channel switching the stream in
// place; the region rule of "isNativeIp"; leaving tears the player down. The
// page is written to the picture "live-page".
#include "AppLiveTV.h"

#include "Class/MidPage/MidPageSupport.h"
#include "Class/UserActionLogCapture.h"
#include "Class/VideoPlayer/PlayRequestSupport.h"
#include "Class/VideoPlayer/QMVideoPlayerViewController_iPad+Entry.h"
#include "Class/VideoPlayer/QMVideoPlayerViewController_iPad.h"
#include "Class/View/CustomView/MidPageDownloadQualitySelectionView.h"
#include "modules/DataCenter/DataCenter/DataCenter+LiveExtend.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/NimbHTTPRequest/NimbHTTPRequest.h"
#include "modules/NimbHTTPRequest/NimbServiceRecovery.h"
#include "platform/foundation/MainThread.h"
#include "modules/Utility/Classes/GrowlView/GrowlView.h"
#include "modules/VideoPlayer/QMVideoPlayerHostView.h"
#include "modules/VideoPlayer/VideoAlbum+VideoPlayer.h"
#include "platform/media/MoviePlayer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Testing.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "routes/endpoints.h"
#include "support/ScreenPictures.h"
#include "support/TestEnvironment.h"
#include "support/ViewWaits.h"

#include <QCoreApplication>
#include <QScopeGuard>


namespace {

using testing_support::runUntil;

// The real player neighbour, counting the stops the page asks for.
class LiveTVPlayerCountingStops : public AppLiveTVPlayer {
public:
    void stop() override
    {
        ++stops;
        AppLiveTVPlayer::stop();
    }
    int stops = 0;
};

class LiveTVPageTest : public player_test::PlayRequest {
protected:
    void SetUp() override
    {
        PlayRequest::SetUp();
        sample::endpoints::resetRequests();
        auto& app = platform::ui::Application::shared();
        app.resetForTesting();
        app.becomeActive();
        platform::Services::root().install<LiveTVPlayer>(livePlayer);
        captureUserActionLogs(logs);
        window = std::make_unique<platform::ui::Window>();
        window->makeKeyAndVisible();
        page = new LiveTVViewController();
        auto channel = std::make_shared<ChannelItem>();
        channel->channelID = QStringLiteral("9002");
        channel->channelName = QStringLiteral("直播");
        page->setChannelItem(channel);
        nav = std::make_unique<platform::ui::NavigationController>(page);
        nav->setNavigationBarHidden(true);
        window->setRootViewController(nav.get());
        player = QMVideoPlayerViewController_iPad::defaultVideoPlayerViewController();
    }
    void TearDown() override
    {
        midpage_test::tearDownPlayerPage(player, window, nav);
        PlayRequest::TearDown();
    }
    // The page's programmes once the answer to its request has been shown.
    bool programmesShown()
    {
        return runUntil([&] {
            return page->liveTVInfoRequestID() == 0 && page->programListView()
                && !page->programListView()->programList().isEmpty();
        }, 8000);
    }
    // The channels' pictures arrived, the channel plays (its loading view
    // gone) and nothing on the page moves.
    bool pageSettled()
    {
        return testing_support::runUntilPicturesArrive()
            && runUntil([&] { return player->currentPlayerPlayState() == 1; }, 8000)
            && testing_support::runUntilAnimationsEnd(page->view());
    }
    int playingVid() const
    {
        const auto request = player->videoManager();
        const auto item = request ? request->currentVideoItem() : nullptr;
        return item ? item->vid : 0;
    }
    std::string askedDay() const
    {
        const auto asked = sample::endpoints::lastRequest("/LiveDetail.json");
        const auto it = asked.params.find("idate");
        return it == asked.params.end() ? std::string("<none>") : it->second;
    }

    // The device's zone is far from the service's (UTC+8).
    testing_support::DeviceTimeZone zone{"America/Los_Angeles"};
    std::shared_ptr<LiveTVPlayerCountingStops> livePlayer = std::make_shared<LiveTVPlayerCountingStops>();
    std::unique_ptr<platform::ui::Window> window;
    std::unique_ptr<platform::ui::NavigationController> nav;
    LiveTVViewController* page = nullptr;
    QMVideoPlayerViewController_iPad* player = nullptr;
    QStringList logs;
};

TEST_F(LiveTVPageTest, TheFirstChannelPlaysInlineAndItsProgrammesFollowTheServicesClock)
{
    ASSERT_TRUE(runUntil([&] { return page->liveVideoArray().size() == 2 && page->liveTVRequestID() == 0; }, 8000));
    EXPECT_EQ(page->tvListcount(), 2);
    EXPECT_EQ(page->curSelectedIndex(), (platform::ui::IndexPath{0, 0}));
    EXPECT_EQ(page->channelTableView()->indexPathForSelectedRow(), (platform::ui::IndexPath{0, 0}));
    EXPECT_EQ(page->loadMoreLabel()->text(), QStringLiteral("已翻至尾页"));
    // The page's own selection records no click.
    EXPECT_FALSE(logs.contains("6002"));

    // The first channel plays inline, live.
    ASSERT_TRUE(runUntil([&] { return QMVideoPlayerViewController::isBeingShowed() && playingVid() == 11; }, 8000));
    EXPECT_EQ(player->videoPlayerType(), 12);
    EXPECT_EQ(player->containerView(), page->livePlayerView());
    EXPECT_EQ(player->videoManager()->userInfo().value("kUserInfoKeyPlayerSourceID").toString(), "1000030001");

    // Its programmes of today, on the service's clock (Monday 2013-05-06 19:30).
    ASSERT_TRUE(programmesShown());
    EXPECT_EQ(sample::endpoints::lastRequest("/LiveDetail.json").params.find("tvId")->second, "11");
    EXPECT_EQ(askedDay(), "");
    LiveProgramListView* programs = page->programListView();
    const LiveProgramList& list = programs->programList();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0]->status, LiveProgramStatusEnded);
    EXPECT_EQ(list[1]->status, LiveProgramStatusOnAir);
    EXPECT_EQ(list[2]->status, LiveProgramStatusComing);
    programs->getProgramTableView()->layoutIfNeeded();
    auto* onAir = dynamic_cast<LiveVideoTableViewCell*>(
        programs->getProgramTableView()->cellForRowAtIndexPath(platform::ui::IndexPath{0, 1}));
    ASSERT_TRUE(onAir);
    EXPECT_FALSE(onAir->playingLabel()->isHidden());
    MidPageDownloadQualitySelectionView* bar = programs->segmentCtr();
    EXPECT_EQ(bar->qualityData().value(1), QStringLiteral("今天"));
    EXPECT_EQ(bar->qualityData().value(0), QStringLiteral("星期日"));
    EXPECT_EQ(bar->currentIndex(), 1);
    EXPECT_EQ(bar->tag(), 1);
    // The bar's own choice asked for nothing.
    EXPECT_FALSE(programs->onlyResetSlider());
    EXPECT_EQ(page->liveTVInfoRequestID(), 0);

    // Days of the service's week: Sunday the day before, Saturday five after,
    // each with its own list; nothing of another day is on air now.
    const QString todaysFirst = list[0]->name;
    const auto statuses = [&] {
        std::vector<int> out;
        for (const LiveProgramItemPtr& programme : programs->programList())
            out.push_back(programme->status);
        return out;
    };
    const auto playingShown = [&] {
        programs->getProgramTableView()->layoutIfNeeded();
        for (int row = 0; row < int(programs->programList().size()); ++row)
            if (auto* cell = dynamic_cast<LiveVideoTableViewCell*>(
                    programs->getProgramTableView()->cellForRowAtIndexPath(platform::ui::IndexPath{0, row})))
                if (!cell->playingLabel()->isHidden())
                    return true;
        return false;
    };
    bar->selectIndex(0);
    ASSERT_TRUE(programmesShown());
    EXPECT_EQ(askedDay(), "2013-5-5");
    ASSERT_TRUE(runUntil([&] { return programs->programList().value(0) && programs->programList()[0]->name != todaysFirst; }, 8000));
    EXPECT_EQ(statuses(), std::vector<int>(3, LiveProgramStatusEnded));
    EXPECT_FALSE(playingShown());
    bar->selectIndex(6);
    ASSERT_TRUE(programmesShown());
    EXPECT_EQ(askedDay(), "2013-5-11");
    ASSERT_TRUE(runUntil([&] { return programs->programList().value(0) && programs->programList()[0]->name.contains(QStringLiteral("5月11日")); }, 8000));
    EXPECT_EQ(statuses(), std::vector<int>(3, LiveProgramStatusComing));
    EXPECT_FALSE(playingShown());
    ASSERT_TRUE(pageSettled());
    EXPECT_FALSE(testing_support::saveViewPicture("live-page-saturday", page->view()).isEmpty());
    EXPECT_EQ(logs.count("6003"), 2);

    // A tapped channel records the click and switches the stream in place.
    page->didSelectRowAtIndexPath(page->channelTableView(), platform::ui::IndexPath{0, 1});
    EXPECT_TRUE(logs.contains("6002"));
    ASSERT_TRUE(runUntil([&] { return playingVid() == 12; }, 8000));
    EXPECT_EQ(player->containerView(), page->livePlayerView());
    ASSERT_TRUE(programmesShown());
    EXPECT_EQ(programs->segmentCtr()->currentIndex(), 1);

    ASSERT_TRUE(pageSettled());
    EXPECT_FALSE(testing_support::saveViewPicture("live-page", page->view()).isEmpty());

    // Leaving tears the player down and drops the views.
    page->beginAppearanceTransition(false, false);
    page->endAppearanceTransition();
    ASSERT_TRUE(runUntil([&] { return !QMVideoPlayerViewController::isBeingShowed() && !page->channelTableView(); }, 8000));
}

// A film another page left paused (a detail page under another tab) holds
// the one shared player: the live page shown again lets it go and plays its
// first channel instead of staying empty.
TEST_F(LiveTVPageTest, AVideoHeldForAPageOutOfSightGivesThePlayerToTheLivePage)
{
    ASSERT_TRUE(runUntil([&] { return QMVideoPlayerViewController::isBeingShowed() && playingVid() == 11; }, 8000));
    page->runAppearance(false, false, {});
    ASSERT_TRUE(runUntil([&] { return !QMVideoPlayerViewController::isBeingShowed(); }, 8000));

    platform::ui::ViewController film;
    auto* host = new platform::ui::View(platform::ui::Rect(0, 0, 640, 360));
    film.view()->addSubview(host);
    QMVideoPlayerHostView::setParentViewController(host, &film);
    film.runAppearance(true, false, {});
    QMVideoPlayerViewController_iPadEntry::showInlineVideoPlayerViewControllerWithVideoAlbum(
        host, VideoAlbum::videoAlbumWithAid(2002), QVariantMap());
    ASSERT_TRUE(runUntil([&] { return QMVideoPlayerViewController::isBeingShowed() && playingVid() != 0; }, 8000));
    film.runAppearance(false, false, {});
    ASSERT_TRUE(player->isHeld());

    page->runAppearance(true, false, {});
    ASSERT_TRUE(runUntil([&] {
        return QMVideoPlayerViewController::isBeingShowed() && playingVid() == 11
            && player->containerView() == page->livePlayerView();
    }, 8000)) << "the live page stayed without its channel";
    EXPECT_EQ(player->videoPlayerType(), 12);
    EXPECT_FALSE(player->isHeld());
}

// A channel the service keeps for its web page (mobile-limited under the
// service's play mode) with no page to open fails in the player ("暂无内容")
// and leaves the player with the web-only bit in its type: the other
// channels still switch in place, and leaving the page still tears it down.
TEST_F(LiveTVPageTest, AChannelThatFailsLeavesTheOthersPlayableAndThePlayerToThePage)
{
    // The sample service's play mode for such videos, given back however the test ends.
    auto& config = ConfigurationCenter::sharedCenter();
    const auto playMode = qScopeGuard([&config, before = config.limitVideoPlayMode()] {
        config.setLimitVideoPlayMode(before);
    });
    config.setLimitVideoPlayMode(3);
    ASSERT_TRUE(runUntil([&] { return QMVideoPlayerViewController::isBeingShowed() && playingVid() == 11; }, 8000));
    const LiveVideoItemPtr webOnly = page->liveVideoArray().at(1);
    webOnly->action = 3;
    webOnly->webUrl.clear();
    int failures = 0;
    auto failed = platform::NotificationCenter::defaultCenter().addObserver(
        QMVideoPlayerVideoItemPlaybackDidFailedNotfication, nullptr, [&](const platform::Notification&) { ++failures; });
    const auto tapChannel = [&](int row) {
        // The list takes taps again a second after the last.
        EXPECT_TRUE(runUntil([&] { return page->channelTableView()->isUserInteractionEnabled(); }, 5000));
        page->didSelectRowAtIndexPath(page->channelTableView(), platform::ui::IndexPath{0, row});
    };

    tapChannel(1);
    ASSERT_TRUE(runUntil([&] { return failures == 1; }, 8000));
    EXPECT_EQ(playingVid(), 12);
    EXPECT_EQ(player->videoPlayerType(), QMPlayerTypeLive | QMPlayerTypeInline | QMPlayerTypeWebOnly);

    tapChannel(0);
    ASSERT_TRUE(runUntil([&] { return playingVid() == 11; }, 8000));
    EXPECT_EQ(player->videoPlayerType(), 12);
    EXPECT_EQ(player->containerView(), page->livePlayerView());

    tapChannel(1);
    ASSERT_TRUE(runUntil([&] { return failures == 2; }, 8000));
    page->beginAppearanceTransition(false, false);
    page->endAppearanceTransition();
    EXPECT_TRUE(runUntil([&] { return !QMVideoPlayerViewController::isBeingShowed(); }, 8000));
}

// A channel list that fails with no channel listed shows the offline tip
// with its retry, and no wait view spinning on; the retry loads the list.
TEST_F(LiveTVPageTest, AFailedChannelListShowsTheOfflineTipAndItsRetryLoadsTheChannels)
{
    ASSERT_TRUE(runUntil([&] { return !page->liveVideoArray().isEmpty(); }, 8000));
    // Away (the page lets its channels go) and back while the list fails.
    page->beginAppearanceTransition(false, false);
    page->endAppearanceTransition();
    ASSERT_TRUE(runUntil([&] { return page->liveVideoArray().isEmpty(); }, 8000));
    sample::endpoints::failNext("/liveBroadcast.json", 1);
    page->beginAppearanceTransition(true, false);
    page->endAppearanceTransition();
    ASSERT_TRUE(runUntil([&] { return page->offlineTipView() != nullptr; }, 8000)) << "no tip for the failed list";
    EXPECT_TRUE(page->offlineTipView()->window());
    EXPECT_TRUE(!page->waitDataView()->window() || page->waitDataView()->isHidden())
        << "the wait view still spins over the failed list";
    EXPECT_TRUE(page->liveVideoArray().isEmpty());

    page->reTryButtonClicked();
    EXPECT_FALSE(page->offlineTipView());
    ASSERT_TRUE(runUntil([&] { return !page->liveVideoArray().isEmpty(); }, 8000));
    EXPECT_FALSE(page->offlineTipView());
    EXPECT_TRUE(page->channelTableView() && !page->channelTableView()->isHidden());
}

// A channel list that got no answer (the service away) keeps its reload
// while the page shows: once another request of the client gets an answer,
// the channels load by themselves and the tip goes. A page that went keeps
// nothing, a list the service refused is not kept, and the user's retry
// lets the kept reload go and loads the channels once, also when it comes
// while that reload is under way (one list, no wait view left spinning).
TEST_F(LiveTVPageTest, AChannelListThatGotNoAnswerLoadsByItselfOnceTheServiceAnswers)
{
    enum class End { ServiceAnswers, PageGone, Refused, UserTaps, UserTapsDuringReload };
    const struct {
        const char* name;
        End end;
    } cases[] = {{"the service answers", End::ServiceAnswers},
                 {"the page went", End::PageGone},
                 {"a refusal", End::Refused},
                 {"the user's retry", End::UserTaps},
                 {"the user's retry during the reload", End::UserTapsDuringReload}};
    const int port = service.port();
    const auto lists = [] { return int(sample::endpoints::requestsOn("/liveBroadcast.json").size()); };
    const auto appear = [&](bool shown) {
        page->beginAppearanceTransition(shown, false);
        page->endAppearanceTransition();
    };
    const auto anotherRequestAnswered = [&] {
        NimbHTTPRequest::requestWithURL(QUrl(QString::fromStdString(service.baseUrl() + "/")))->startSynchronous();
        platform::mainthread::drain();
    };
    const auto channelsShown = [&] {
        return runUntil([&] {
            return page->liveVideoArray().size() == 2 && page->liveTVRequestID() == 0 && page->channelTableView()
                && !page->channelTableView()->isHidden();
        }, 8000);
    };
    ASSERT_TRUE(channelsShown());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Away (the page lets its channels go) and back while the list fails.
        appear(false);
        ASSERT_TRUE(runUntil([&] { return page->liveVideoArray().isEmpty(); }, 8000));
        if (c.end == End::Refused)
            sample::endpoints::failNext("/liveBroadcast.json", 1);
        else
            service.stop();
        appear(true);
        ASSERT_TRUE(runUntil([&] { return page->offlineTipView() != nullptr && page->liveTVRequestID() == 0; }, 8000))
            << "no tip for the failed list";
        EXPECT_EQ(page->isListReloadKept(), c.end != End::Refused);
        if (c.end != End::Refused)
            ASSERT_TRUE(service.start(port));
        const int before = lists();
        switch (c.end) {
        case End::ServiceAnswers:
            anotherRequestAnswered();
            ASSERT_TRUE(channelsShown()) << "the channels were not asked again";
            EXPECT_FALSE(page->offlineTipView());
            EXPECT_FALSE(page->isListReloadKept());
            break;
        case End::PageGone:
            appear(false);
            EXPECT_FALSE(page->isListReloadKept()) << "a page that went kept its reload";
            anotherRequestAnswered();
            EXPECT_EQ(lists(), before);
            appear(true);
            ASSERT_TRUE(channelsShown());
            break;
        case End::Refused:
            EXPECT_EQ(NimbServiceRecovery::shared().keptCount(), 0);
            anotherRequestAnswered();
            EXPECT_EQ(lists(), before) << "a refused list was asked again";
            page->reTryButtonClicked();
            ASSERT_TRUE(channelsShown());
            break;
        case End::UserTaps: {
            platform::ui::Button* retry = platform::ui::uitest::findButtonWithTitle(QStringLiteral("重新再试"));
            ASSERT_TRUE(retry);
            ASSERT_TRUE(platform::ui::uitest::tap(retry));
            EXPECT_FALSE(page->isListReloadKept()) << "the user's retry left the reload kept";
            ASSERT_TRUE(channelsShown());
            anotherRequestAnswered();
            EXPECT_FALSE(page->offlineTipView());
            break;
        }
        case End::UserTapsDuringReload: {
            anotherRequestAnswered();
            ASSERT_NE(page->liveTVRequestID(), 0) << "no reload under way";
            EXPECT_TRUE(page->offlineTipView()) << "the tip went before the channels came";
            platform::ui::Button* retry = platform::ui::uitest::findButtonWithTitle(QStringLiteral("重新再试"));
            ASSERT_TRUE(retry);
            ASSERT_TRUE(platform::ui::uitest::tap(retry));
            // The retry's own list, asked a second after the tap, is the one shown.
            ASSERT_TRUE(runUntil([&] { return lists() >= before + 1 && page->liveTVRequestID() == 0
                                                && page->liveVideoArray().size() == 2; }, 8000));
            ASSERT_TRUE(channelsShown());
            EXPECT_TRUE(!page->waitDataView() || page->waitDataView()->isHidden()) << "a wait view spins on";
            EXPECT_FALSE(page->offlineTipView());
            break;
        }
        }
        if (c.end == End::ServiceAnswers || c.end == End::UserTaps)
            EXPECT_EQ(lists(), before + 1);
        EXPECT_EQ(NimbServiceRecovery::shared().keptCount(), 0);
    }
}

TEST_F(LiveTVPageTest, ARegionLimitedChannelStopsWhenTheServiceSaysTheAddressIsNotItsOwn)
{
    ASSERT_TRUE(programmesShown());
    // The sample channels play everywhere: the shown one is made region-limited.
    ASSERT_TRUE(page->programListView()->videoItem());
    page->programListView()->videoItem()->ipLimit = true;
    EXPECT_EQ(page->isNativeIp(), 1);
    EXPECT_EQ(livePlayer->stops, 0);

    const struct {
        const char* answer;
        int stops;
    } cases[] = {
        {R"({"status": 200, "data": {"time": "2013-05-06 19:30:00", "isNativeIp": 1, "menu": []}})", 0},
        {R"({"status": 200, "data": {"time": "2013-05-06 19:30:00", "menu": []}})", 0},
        {R"({"status": 200, "data": {"time": "2013-05-06 19:30:00", "isNativeIp": 0, "menu": []}})", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        page->programListView()->segmentCtr()->selectIndex(3);
        ASSERT_NE(page->liveTVInfoRequestID(), 0);
        auto item = std::make_shared<LiveRequestItem>();
        item->requestID = page->liveTVInfoRequestID();
        DataParser parser;
        auto response = std::make_shared<ResponseItem>(item, 0, LiveExtend::parseLiveTVInfoData(parser, c.answer));
        const int before = livePlayer->stops;
        page->liveTvInfoDataRequestFinished(response);
        EXPECT_EQ(livePlayer->stops - before, c.stops);
        // No programmes: "暂无内容" in place of the table.
        EXPECT_TRUE(runUntil([&] {
            return !page->programListView()->noDataLabel()->isHidden()
                && page->programListView()->getProgramTableView()->isHidden();
        }));
    }
}

} // namespace
