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
#include "routes/media.h"
#include "support/ScreenPictures.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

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
    // As the player screen does: an advert that becomes ready under a cover is paused at once.
    void advertPlayerViewControllerPreparedLoadDidFinished(ASAdvertPlayerViewController_iPad* player) override
    {
        ++prepared;
        if (held)
            player->pauseVideo();
    }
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
    bool held = false;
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
    // The countdown's text for `seconds`: two digits.
    static QString countdownOf(int seconds) { return QStringLiteral("%1").arg(seconds, 2, 10, QLatin1Char('0')); }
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
    // The seconds the adverts say they last: the length of their clip, each.
    constexpr int kClip = sample::kClipSeconds;
    EXPECT_EQ(player->totalDuration(), 2 * kClip);
    ASSERT_TRUE(player->loadingView());
    EXPECT_EQ(player->loadingView()->superview(), player->view());

    // B ready: A exposed again (it was at the load), B exposed, the countdown shows both clips.
    ASSERT_TRUE(runUntil([&] { return events.prepared == 1; }, 10000));
    EXPECT_EQ(player->playerState(), ASAdvertPlayerState::Playing);
    EXPECT_EQ(countdown(), countdownOf(2 * kClip));
    EXPECT_EQ(player->skipAdvertBtn()->currentTitle(), QStringLiteral("VIP去广告"));
    EXPECT_EQ(player->currentAdvertItem(), adverts.at(1));
    testing_support::saveViewPicture(QStringLiteral("advert-preroll-player"), player->view());
    // The prompt: 83 x 19 in the top-right corner.
    EXPECT_EQ(player->advertPromptView()->frame(), Rect(1024 - 83 - 10, 10, 83, 19));

    // C ready after B's end: the countdown goes on from C's clip.
    ASSERT_TRUE(runUntil([&] { return currentIs(adverts.at(2)); }, 15000));
    EXPECT_EQ(player->totalDuration(), kClip);
    time.advance(1);
    EXPECT_EQ(countdown(), countdownOf(kClip));
    EXPECT_EQ(events.finished, 0);
    // Half-way through the last clip the countdown is near its end as well:
    // it counts the seconds the person really waits.
    ASSERT_TRUE(runUntil([&] { return events.finished == 1 || player->player()->currentTime() >= kClip / 2.0; }, 15000));
    time.advance(1);
    EXPECT_LE(countdown().toInt(), kClip / 2) << countdown().toStdString();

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

// An advert playing while the player switches between its inline area and
// full screen fills whichever area holds it: its view, and the video in it,
// follow the area both ways.
TEST_F(AdvertPlayer, APlayingAdvertFollowsTheAreaThatHoldsIt)
{
    testing_support::VirtualTime time;
    const ASAdvertItemList adverts = fetchPreRoll();
    ASSERT_FALSE(adverts.isEmpty());
    const Rect inlineArea(390, 86, 624, 351);
    host->setFrame(inlineArea);
    start(adverts);
    ASSERT_TRUE(runUntil([&] { return events.prepared == 1; }, 10000));
    View* video = player->player()->videoView();
    ASSERT_TRUE(video);
    const auto fills = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(player->view()->frame(), host->bounds());
        EXPECT_EQ(video->convertRectToView(video->bounds(), host), host->bounds());
    };
    fills("inline");
    for (const Rect& area : {Rect(0, 0, 1024, 768), inlineArea, Rect(0, 0, 1024, 768)}) {
        host->setFrame(area);
        fills(area == inlineArea ? "inline again" : "full screen");
    }
    testing_support::saveViewPicture(QStringLiteral("advert-preroll-full-screen"), host);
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

namespace {

// Moments of a pre-roll of two adverts, B then C, at which a cover comes.
enum class PreRollMoment {
    BFirstSecond,  // B plays its first second
    BEnded,        // B's video has ended and its end is not yet handled
    CLoading,      // B is over and C's video loads
    CFirstSecond,  // C plays its first second
    BStalled,      // B's media stopped arriving part-way and it waits for them
    BSlowToArrive, // nothing of B's media has come yet
};

// What comes at the moment: a cover that stays a while, one laid and lifted
// at once, or only the advert player's own ticker (nothing over it).
enum class CoverKind { Stays, LiftedAtOnce, NoneTickOnly };

struct CoverCase {
    const char* name;
    PreRollMoment moment;
    CoverKind kind;
    // B's media: the sample clip, or one held back from this fraction on
    // (released while the cover lies over it); below 0, not held.
    double heldFrom;
};

class AdvertPlayerUnderCovers : public AdvertPlayer {
protected:
    void TearDown() override
    {
        player.reset();
        time.reset();
        AdvertPlayer::TearDown();
    }
    platform::media::MoviePlayer* movie() const
    {
        return player && player->player() ? player->player()->moviePlayer() : nullptr;
    }
    ASPlayerItemPtr currentItem() const
    {
        return player && player->player() ? player->player()->currentItem() : nullptr;
    }
    bool currentIs(int index) const
    {
        const ASPlayerItemPtr item = currentItem();
        return item && item->advertItem == adverts.value(index);
    }
    double seconds() const { return player && player->player() ? player->player()->currentTime() : 0; }
    bool reached(PreRollMoment moment) const
    {
        using platform::media::MoviePlaybackState;
        const bool playing = movie() && movie()->playbackState() == MoviePlaybackState::Playing;
        switch (moment) {
        case PreRollMoment::BFirstSecond:
            return currentIs(0) && playing && seconds() > 0 && seconds() < 0.8;
        case PreRollMoment::BEnded:
            return currentIs(0) && movie() && movie()->playbackState() == MoviePlaybackState::Stopped;
        case PreRollMoment::CLoading:
            return currentIs(1) && currentItem()->status == ASPlayerItem::Unknown;
        case PreRollMoment::CFirstSecond:
            return currentIs(1) && currentItem()->status == ASPlayerItem::ReadyToPlay && playing && seconds() > 0
                && seconds() < 0.8;
        case PreRollMoment::BStalled:
            return currentIs(0) && playing && seconds() >= 0.5 && !player->player()->currentItemIsLikelyToKeepUp();
        case PreRollMoment::BSlowToArrive: {
            const auto asked = sample::adverts::requests();
            return player->playerState() == ASAdvertPlayerState::Loading
                && std::any_of(asked.begin(), asked.end(),
                               [](const std::string& r) { return r.starts_with("/adverts/held/"); });
        }
        }
        return false;
    }
    // Whether the advert in front is ready with all its media in.
    bool mediaIn() const
    {
        const platform::media::MoviePlayer* m = movie();
        return m && m->isPreparedToPlay() && m->duration() > 0 && m->playableDuration() >= m->duration() - 0.5;
    }
    // Runs the main loop one pass at a time, so that a moment between two
    // passes (a video's end seen, its report not yet handled) is caught;
    // the advert player's ticker ticks every real second meanwhile.
    bool runPasses(const std::function<bool()>& done, int timeoutMs)
    {
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            if (movie())
                loads = movie()->accessLog().events;
            if (done())
                return true;
            if (timer.elapsed() > timeoutMs)
                return false;
            QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents);
            QThread::usleep(200);
            if (sinceTick.elapsed() >= 1000)
                tick();
        }
    }
    void tick()
    {
        sinceTick.restart();
        time->advance(1);
        if (!countdown().isEmpty())
            shownCountdowns.append(countdown().toInt());
    }
    // What the player screen does as a panel comes over it and goes.
    void hold()
    {
        events.held = true;
        player->pauseVideo();
    }
    void release()
    {
        events.held = false;
        player->playVideo();
    }

    // Plays a pre-roll of B and C (4 s each) with a cover at the case's
    // moment, to its end: the adverts go on where they stood, the countdown
    // never goes back, each advert's video plays once and each report is
    // sent once.
    void runCase(const CoverCase& c);

    std::optional<testing_support::VirtualTime> time;
    QElapsedTimer sinceTick;
    ASAdvertItemList adverts;
    QVector<platform::media::MovieAccessLogEvent> loads;
    QList<int> shownCountdowns;
};

void AdvertPlayerUnderCovers::runCase(const CoverCase& c)
{
    SCOPED_TRACE(c.name);
    player.reset();
    events = AdvertPlayerEvents();
    loads.clear();
    shownCountdowns.clear();
    sample::adverts::reset();
    const std::string b = c.heldFrom < 0 ? "{base}/videos/1/whole.mp4"
                                         : "{base}/adverts/held/1.mp4?at=" + std::to_string(c.heldFrom);
    sample::adverts::setReply("oad", R"({"status": 1, "data": {"oad": [
        [")" + b + R"(", 4, "", "{base}/adverts/track/b-exposure", "", "{base}/adverts/track/b-finish", ""],
        ["{base}/videos/2/whole.mp4", 4, "", "{base}/adverts/track/c-exposure", "", "{base}/adverts/track/c-finish", ""]]}})");
    adverts = fetchPreRoll();
    ASSERT_EQ(adverts.size(), 2);
    start(adverts);
    sinceTick.start();

    ASSERT_TRUE(runPasses([&] { return reached(c.moment) || events.finished > 0; }, 20000));
    ASSERT_EQ(events.finished, 0) << "the pre-roll ended before the moment";
    const QString before = countdown();
    if (c.moment == PreRollMoment::CLoading) {
        EXPECT_EQ(before.toStdString(), "04") << "C's seconds are not shown as B hands over to it";
    }
    if (c.moment == PreRollMoment::BStalled) {
        // Stalled, it stands still, picture, sound and countdown alike.
        const double heard = movie()->audioPosition();
        const double at = seconds();
        tick();
        const QString shown = countdown();
        // A player beside it, playing a clip of the service, is the witness
        // that time passed in which a player that plays moves: half a second
        // of its clip, however busy the machine.
        {
            platform::media::MoviePlayer beside;
            beside.setContentURL(QUrl(QString::fromStdString(service.baseUrl()) + QStringLiteral("/videos/2/whole.mp4")));
            EXPECT_TRUE(runPasses([&] { return beside.currentPlaybackTime() >= 0.5; }, 10000))
                << "the player beside did not play";
        }
        tick();
        EXPECT_EQ(countdown(), shown);
        EXPECT_EQ(seconds(), at);
        if (!std::isnan(heard)) {
            EXPECT_EQ(movie()->audioPosition(), heard) << "the sound goes on while the media stall";
        }
    }
    switch (c.kind) {
    case CoverKind::NoneTickOnly:
        tick();
        break;
    case CoverKind::LiftedAtOnce:
        hold();
        release();
        break;
    case CoverKind::Stays:
        hold();
        // A long cover: more seconds than the adverts last tick by under it.
        for (int second = 0; second < 10; ++second)
            tick();
        if (c.heldFrom >= 0)
            sample::adverts::releaseStalls();
        // Under the cover the adverts stand still, whatever arrives or ends
        // meanwhile: the advert in front has all its media in and is ready.
        EXPECT_TRUE(runPasses([&] { return events.finished > 0 || mediaIn(); }, 15000))
            << "the advert's media did not come in under the cover";
        EXPECT_EQ(events.finished, 0) << "the pre-roll ended under the cover";
        EXPECT_NE(player->playerState(), ASAdvertPlayerState::Playing);
        EXPECT_FALSE(movie() && movie()->playbackState() == platform::media::MoviePlaybackState::Playing)
            << "an advert plays under the cover";
        release();
        break;
    }
    tick();
    if (!before.isEmpty()) {
        EXPECT_LE(countdown().toInt(), before.toInt())
            << "the countdown read " << before.toStdString() << " before the cover";
    }
    ASSERT_TRUE(runPasses([&] { return events.finished > 0; }, 30000));
    EXPECT_EQ(events.failed, 0);

    EXPECT_TRUE(std::is_sorted(shownCountdowns.rbegin(), shownCountdowns.rend()))
        << "the countdown went back: " << QDebug::toString(shownCountdowns).toStdString();
    QStringList played;
    for (const auto& load : loads)
        played.append(QUrl(load.uri).path());
    EXPECT_EQ(played.join(u' ').toStdString(),
              (QUrl(adverts.at(0)->advertURL).path() + QStringLiteral(" /videos/2/whole.mp4")).toStdString());
    ASSERT_TRUE(waitForHits(4));
    std::vector<std::string> reports = settledHits();
    std::sort(reports.begin(), reports.end());
    EXPECT_EQ(reports, (std::vector<std::string>{"b-exposure", "b-finish", "c-exposure", "c-finish"}));
}

// Two suites, so that they may run side by side.
class AdvertPlayerCoveredAtTheHandOver : public AdvertPlayerUnderCovers {};
class AdvertPlayerCoveredAsItStartsOrStalls : public AdvertPlayerUnderCovers {};

} // namespace

// B's video has ended and the end is not yet handled when the ticker ticks
// or a cover comes; or C loads under the cover.
TEST_F(AdvertPlayerCoveredAtTheHandOver, ThePreRollGoesOnWhereItStood)
{
    platform::media::MoviePlayer::setOutputs({false, true});
    time.emplace();
    const CoverCase cases[] = {
        {"B ended, a tick before its end is handled", PreRollMoment::BEnded, CoverKind::NoneTickOnly, -1},
        {"B ended, a cover laid and lifted before its end is handled", PreRollMoment::BEnded,
         CoverKind::LiftedAtOnce, -1},
        {"B ended, covered until C has loaded", PreRollMoment::BEnded, CoverKind::Stays, -1},
        {"while C loads", PreRollMoment::CLoading, CoverKind::Stays, -1},
    };
    for (const CoverCase& c : cases)
        runCase(c);
}

// The first second of each advert, and an advert whose media stop coming
// part-way or are slow to come at all (they come under the cover).
TEST_F(AdvertPlayerCoveredAsItStartsOrStalls, ThePreRollGoesOnWhereItStood)
{
    platform::media::MoviePlayer::setOutputs({false, true});
    time.emplace();
    const CoverCase cases[] = {
        {"in B's first second", PreRollMoment::BFirstSecond, CoverKind::Stays, -1},
        {"in C's first second", PreRollMoment::CFirstSecond, CoverKind::Stays, -1},
        {"B stalled part-way", PreRollMoment::BStalled, CoverKind::Stays, 0.5},
        {"B slow to arrive", PreRollMoment::BSlowToArrive, CoverKind::Stays, 0},
    };
    for (const CoverCase& c : cases)
        runCase(c);
}
