// The pre-roll advert player on the real movie player (libmpv, headless)
// with the sample service's adverts; its ticker runs on virtual time.
#include "AdvertFixture.h"

#include "modules/AdvertSystem/AdvertSystem/Classes/ASAdvertPlayerViewController.h"
#include "platform/foundation/ApplicationNotifications.h"
#include "platform/foundation/Scheduler.h"
#include "platform/media/MoviePlayer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Testing.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "support/ScreenPictures.h"

#include <QPointer>

#include <algorithm>

using namespace platform::ui;

namespace {

using testing_support::runUntil;

struct AdvertPlayerEvents : ASAdvertPlayerViewControllerDelegate {
    void advertPlayerViewControllerShowWebView(ASAdvertPlayerViewController_iPad*, const ASAdvertItemPtr& item) override
    {
        shown.append(item);
    }
    void advertPlayerViewControllerPlaybackFinished(ASAdvertPlayerViewController_iPad*) override { ++finished; }
    void advertPlayerViewControllerPlaybackFailed(ASAdvertPlayerViewController_iPad*) override { ++failed; }
    void advertPlayerViewControllerDelegateAlertSkipAdvert(ASAdvertPlayerViewController_iPad*) override { ++skips; }
    void advertPlayerViewControllerPreparedLoadDidFinished(ASAdvertPlayerViewController_iPad*) override { ++prepared; }
    bool advertPlayerViewControllerResponedToClick(ASAdvertPlayerViewController_iPad*, Point) override
    {
        return clicksAllowed;
    }
    ASAdvertItemList shown;
    int finished = 0;
    int failed = 0;
    int skips = 0;
    int prepared = 0;
    bool clicksAllowed = true;
};

class AdvertPlayer : public AdvertFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(AdvertFixture::SetUp());
        Application::shared().becomeActive();
        window = new Window(Rect(0, 0, 1024, 768));
        window->makeKeyAndVisible();
        host = new View(Rect(0, 0, 1024, 576));
        window->addSubview(host);
    }
    void TearDown() override
    {
        player.reset();
        platform::media::MoviePlayer::setOutputs(platform::media::MoviePlayerOutputs::defaults());
        delete window;
        AdvertFixture::TearDown();
    }
    // The adverts of the service's pre-roll reply (or of the reply set).
    ASAdvertItemList fetchPreRoll()
    {
        manager->requestAdvertInfo(requestOfType(ASAdvertTypePreRoll));
        const int before = int(announced.size());
        EXPECT_TRUE(runUntil([&] { return int(announced.size()) > before; }));
        return lastAdverts();
    }
    void start(const ASAdvertItemList& adverts)
    {
        player = std::make_unique<ASAdvertPlayerViewController>(host->bounds(), &events);
        host->addSubview(player->view());
        player->loadAdvert(adverts);
    }
    QString countdown() const { return player->timerLbl() ? player->timerLbl()->text() : QString(); }
    bool currentIs(const ASAdvertItemPtr& advert) const
    {
        return player->player() && player->player()->currentItem()
            && player->player()->currentItem()->advertItem == advert
            && player->player()->currentItem()->status == ASPlayerItem::ReadyToPlay;
    }

    Window* window = nullptr;
    View* host = nullptr;
    AdvertPlayerEvents events;
    std::unique_ptr<ASAdvertPlayerViewController> player;
};

} // namespace

TEST_F(AdvertPlayer, PlaysTheAdvertsInOrderWithTheCountdownAndReportsEachOne)
{
    // Sound wanted, as in the client: the adverts have sound, and a machine
    // without a sound device plays them silently to their ends.
    platform::media::MoviePlayer::setOutputs({false, true});
    testing_support::VirtualTime time;
    const ASAdvertItemList adverts = fetchPreRoll();
    ASSERT_EQ(adverts.size(), 3);
    start(adverts);
    EXPECT_EQ(player->playerState(), ASAdvertPlayerState::Loading);
    // The seconds the adverts say they last: 4 and 4, the length of their clips.
    EXPECT_EQ(player->totalDuration(), 8);
    ASSERT_TRUE(player->loadingView());
    EXPECT_EQ(player->loadingView()->superview(), player->view());

    // B ready: A exposed again (it was at the load), B exposed, the countdown shows 8.
    ASSERT_TRUE(runUntil([&] { return events.prepared == 1; }, 10000));
    EXPECT_EQ(player->playerState(), ASAdvertPlayerState::Playing);
    EXPECT_EQ(countdown(), QStringLiteral("08"));
    EXPECT_EQ(player->skipAdvertBtn()->currentTitle(), QStringLiteral("VIP去广告"));
    EXPECT_EQ(player->currentAdvertItem(), adverts.at(1));
    testing_support::saveViewPicture(QStringLiteral("advert-preroll-player"), player->view());
    // The prompt: 83 x 19 in the top-right corner.
    EXPECT_EQ(player->advertPromptView()->frame(), Rect(1024 - 83 - 10, 10, 83, 19));

    // C ready after B's end: the countdown goes on from 4.
    ASSERT_TRUE(runUntil([&] { return currentIs(adverts.at(2)); }, 15000));
    EXPECT_EQ(player->totalDuration(), 4);
    time.advance(1);
    EXPECT_EQ(countdown(), QStringLiteral("04"));
    EXPECT_EQ(events.finished, 0);
    // Half-way through the last clip the countdown is near its end as well:
    // it counts the seconds the person really waits.
    ASSERT_TRUE(runUntil([&] { return events.finished == 1 || player->player()->currentTime() >= 2; }, 15000));
    time.advance(1);
    EXPECT_LE(countdown().toInt(), 2) << countdown().toStdString();

    ASSERT_TRUE(runUntil([&] { return events.finished == 1; }, 15000));
    EXPECT_EQ(player->playerState(), ASAdvertPlayerState::Exited);
    EXPECT_EQ(events.failed, 0);
    ASSERT_TRUE(waitForHits(9));
    EXPECT_EQ(settledHits(), (std::vector<std::string>{
                                 "a-exposure", "a-exposure", "b-exposure", "b-exposure-2", "b-pingback-0",
                                 "b-pingback-15", "b-finish", "c-exposure", "c-finish"}));

    // The prompt and its countdown left the screen at the end; the player frees them.
    QPointer<View> prompt = player->advertPromptView();
    QPointer<View> countdownLabel = player->timerLbl();
    ASSERT_TRUE(prompt && countdownLabel);
    EXPECT_FALSE(prompt->superview());
    player.reset();
    EXPECT_FALSE(prompt);
    EXPECT_FALSE(countdownLabel);
}

TEST_F(AdvertPlayer, AnAdvertNeverReadyEndsAtTheTickAfterItsLength)
{
    testing_support::VirtualTime time;
    sample::adverts::setReply("oad", R"({"status": 1, "data": {"oad": [
        ["{base}/adverts/stall", 12, "", "{base}/adverts/track/s-exposure", "", "{base}/adverts/track/s-finish", ""]]}})");
    start(fetchPreRoll());
    for (int tick = 1; tick <= 12; ++tick) {
        time.advance(1);
        platform::mainthread::drain();
        ASSERT_EQ(events.finished, 0) << tick;
    }
    time.advance(1);
    ASSERT_TRUE(runUntil([&] { return events.finished == 1; }));
    EXPECT_EQ(events.prepared, 0);
    EXPECT_EQ(player->playerState(), ASAdvertPlayerState::Exited);
    // After the exit nothing changes any more.
    time.advance(5);
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(ASAdvertManagerNotificationAdvertExit));
    platform::mainthread::drain();
    EXPECT_EQ(events.finished, 1);
    EXPECT_TRUE(settledHits().empty());
}

TEST_F(AdvertPlayer, TheManagersTimeCheckEndsALoadingPreRoll)
{
    testing_support::VirtualTime time;
    ConfigurationCenter::sharedCenter().setMaxLoadOadAdvertTime(5);
    sample::adverts::setReply("oad", R"({"status": 1, "data": {"oad": [
        ["{base}/adverts/stall", 12, "", "", "", "", ""]]}})");
    start(fetchPreRoll());
    time.advance(5);
    ASSERT_EQ(exits, 1);
    ASSERT_TRUE(runUntil([&] { return events.finished == 1; }));
    EXPECT_EQ(player->playerState(), ASAdvertPlayerState::Exited);
}

TEST_F(AdvertPlayer, NoPlayableAdvertFailsAndAdvertsWithoutVideoAreExposed)
{
    start({});
    EXPECT_EQ(events.failed, 1);
    player.reset();
    sample::adverts::setReply("oad", R"({"status": 1, "data": {"oad": [
        ["", 5, "", "{base}/adverts/track/x-exposure", "", "", ""],
        ["{base}/adverts/flash.swf", 5, "", "{base}/adverts/track/y-exposure", "", "", ""]]}})");
    start(fetchPreRoll());
    EXPECT_EQ(events.failed, 2);
    ASSERT_TRUE(waitForHits(2));
    EXPECT_EQ(settledHits(), (std::vector<std::string>{"x-exposure", "y-exposure"}));
    EXPECT_EQ(ASAdvertPlayerViewController::stringFromTime(3725), QStringLiteral("02:05"));
}

TEST_F(AdvertPlayer, TapsAreClicksExceptOnTheSkipOfferAndNotWhileLoading)
{
    testing_support::VirtualTime time;
    const ASAdvertItemList adverts = fetchPreRoll();
    start(adverts);
    uitest::tapAt(uitest::screenPointOf(host, Point(300, 300)));
    EXPECT_TRUE(events.shown.isEmpty());
    ASSERT_TRUE(runUntil([&] { return events.prepared == 1; }, 10000));

    uitest::tap(player->skipAdvertBtn());
    EXPECT_EQ(events.skips, 1);
    EXPECT_TRUE(events.shown.isEmpty());
    uitest::tapAt(uitest::screenPointOf(host, Point(300, 300)));
    ASSERT_EQ(events.shown.size(), 1);
    EXPECT_EQ(events.shown.first(), adverts.at(1));
    // The owner may keep a tap for itself.
    events.clicksAllowed = false;
    uitest::tapAt(uitest::screenPointOf(host, Point(300, 300)));
    EXPECT_EQ(events.shown.size(), 1);
    time.advance(0);
    ASSERT_TRUE(runUntil([&] {
        const auto names = sample::adverts::trackingNames();
        return std::count(names.begin(), names.end(), "b-click") == 1;
    }));

    // Pausing while the application is away, and playing again when it returns.
    platform::NotificationCenter::defaultCenter().post(platform::UIApplicationWillResignActiveNotification);
    EXPECT_EQ(player->playerState(), ASAdvertPlayerState::Paused);
    platform::NotificationCenter::defaultCenter().post(platform::UIApplicationDidBecomeActiveNotification);
    EXPECT_EQ(player->playerState(), ASAdvertPlayerState::Playing);
    player->exitPlayer();
    EXPECT_EQ(player->playerState(), ASAdvertPlayerState::Exited);
    EXPECT_FALSE(player->player());
}
