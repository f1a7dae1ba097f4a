// The player screen on Qt's offscreen platform and virtual time: a page
// presents the shared screen; the movie player is a double here because
// these tests count view-timer ticks and set the player's states exactly.
#include "PlayerScreenDoubles.h"
#include "platform/ui/UiTestSupport.h"

#include "modules/Utility/Classes/GrowlView/GrowlView.h"
#include "modules/VideoPlayer/QMPlayerCovers.h"
#include "modules/VideoPlayer/QMVideoPlayerHostView.h"
#include "platform/foundation/Device.h"
#include "platform/net/NetworkMonitor.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Testing.h"
#include "platform/ui/ViewController.h"
#include "support/LogCapture.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QScopeGuard>

using namespace platform::ui;
using namespace player_screen_test;

namespace {

// Presents the shared player screen from a page, or places it inline in a host view, and checks
// its modes, timers, closing and notifications. Requests and the movie player are doubles that
// write into one log, while the movie's states are set by hand. A test normally presents a
// request, lets its data arrive, sets the movie's state, tells the screen about it, and then moves
// virtual time for animations, delays and view-timer ticks. The screen outlives a single
// presentation, so counts are compared with a value taken before, and the shared state is reset
// after each test.
class PlayerScreenTest : public UiTest {
protected:
    void SetUp() override
    {
        // The base comes first because the window used below belongs to it.
        UiTest::SetUp();
        // The tests about going to the background and back start from an active application.
        Application::shared().becomeActive();
        platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);
        page = std::make_unique<ViewController>();
        window->setRootViewController(page.get());
        // The shared object, not owned by the fixture; resetSharedForTesting() in TearDown ends
        // it.
        player = QMVideoPlayerViewController::defaultVideoPlayerViewController();
        // Each player made from here on writes to log and is stored in movie, which stays null
        // until the screen makes its first one.
        player->setMoviePlayerFactory(fakeMoviePlayers(&log, &movie));
    }
    void TearDown() override
    {
        // A factory set by a test may refer to that test's local variables, which are already gone
        // here.
        QMVideoPlayerViewController::setMusicAlbumSlideshowFactory({});
        QMVideoPlayerViewController::resetSharedForTesting();
        // Tests change the idiom, the version and the orientation of the shared device.
        platform::Device::current().reset();
        GrowlView::clearMessages();
        // The window holds only a bare pointer to the page, so it lets go before the page is
        // destroyed.
        window->setRootViewController(nullptr);
        page.reset();
        UiTest::TearDown();
    }
    std::shared_ptr<FakeRequest> request(int type = QMPlayerTypeOnline)
    {
        auto r = std::make_shared<FakeRequest>(&log, type);
        // Nothing is fetched from the address because the movie is a double. The last argument is
        // the history position, and its fraction shows later that playback starts at a whole
        // second.
        r->item = itemWithAddress(1001, QStringLiteral("http://127.0.0.1:1/clip.m3u8"), 125.9f);
        return r;
    }
    // Presents the request modally and lets its item data arrive.
    void presentAndPlay(const std::shared_ptr<FakeRequest>& r)
    {
        QMVideoPlayerPresentation::presentVideoPlayerViewController(page.get(), player, r);
        r->dataFinished();
        time.advance(0.5);
        // A failed ASSERT leaves only this helper and not the test that called it, so callers that
        // go on to use movie check it again.
        ASSERT_TRUE(movie);
    }
    // One tick of the view timer is 0.1 s, so 300 ticks are 30 s.
    void tickOnce() { time.advance(0.1); }
    // A video ready and playing, on a screen whose overlay hides by itself.
    void playWithAnOverlayThatHides()
    {
        player->setSupportAutoHiddenOverlay(true);
        presentAndPlay(request());
        // Reached with a null movie when the ASSERT inside presentAndPlay has failed.
        if (!movie)
            return;
        // The states are set before the screen is told, since it may read them from the movie
        // while it handles the call.
        movie->prepared = true;
        movie->loadState = movie->qmLoadState = 1;
        movie->ownPlayState = 1;
        player->playerIsPreparedToPlay(movie);
        time.advance(0.3); // the show animation
    }
    static QString toastText()
    {
        // The last toast in the list is taken, and an empty text means that none is shown.
        const auto toasts = GrowlView::growlViews();
        return toasts.empty() ? QString() : toasts.back()->message();
    }
    int count(const char* name) const { return notes.count(name); }

    std::unique_ptr<ViewController> page;
    QMVideoPlayerViewController* player = nullptr;
    FakeMoviePlayer* movie = nullptr;
    QStringList log;
    // Only the notifications named here are recorded, so count() is of use for these alone.
    ScreenNotes notes{QMVideoPlayerViewControllerWillBePresentedNotification,
                      QMVideoPlayerViewControllerHasBeenClosedNotification,
                      QMVideoPlayerVidewModeDidChangeNotification,
                      QMVideoPlayerDidEnterFullscreenNotification,
                      QMVideoPlayerScreenDidEnterInlineNotification};
};

} // namespace

TEST_F(PlayerScreenTest, TheSharedScreenIsOneObjectAndTheEditionsComeByName)
{
    EXPECT_EQ(QMVideoPlayerViewController::defaultVideoPlayerViewController(), player);
    // The edition comes by a registered name, and without a registration there is none.
    EXPECT_EQ(QMVideoPlayerViewController::defaultVideoPlayer(), nullptr);
    QMVideoPlayerViewController::registerSharedController(QStringLiteral("QMVideoPlayerViewController_iPad"),
                                                          [] { return new QMVideoPlayerViewController(); });
    // The first call makes the edition and later calls return the same object, which is not the
    // default screen.
    QMVideoPlayerViewController* tablet = QMVideoPlayerViewController::defaultVideoPlayer();
    ASSERT_NE(tablet, nullptr);
    EXPECT_NE(tablet, player);
    EXPECT_EQ(QMVideoPlayerViewController::defaultVideoPlayer(), tablet);
    // An empty factory takes the registration back, so later tests do not meet this edition.
    QMVideoPlayerViewController::registerSharedController(QStringLiteral("QMVideoPlayerViewController_iPad"), {});
}

TEST_F(PlayerScreenTest, ARefusedRequestDoesNotLeaveTheScreenClaimingToShow)
{
    auto unplayable = request();
    unplayable->playable = false;
    // Three different reasons for a refusal, all with the same result: the screen does not count
    // as shown and the page presents nothing.
    const std::vector<std::pair<const char*, QMPlayerDataManagerPtr>> cases = {
        {"no manager", nullptr}, {"region limited", unplayable}, {"player type 0", request(0)}};
    for (const auto& [name, manager] : cases) {
        QMVideoPlayerPresentation::presentVideoPlayerViewController(page.get(), player, manager);
        EXPECT_FALSE(QMVideoPlayerViewController::isBeingShowed()) << name;
        EXPECT_EQ(page->presentedViewController(), nullptr) << name;
    }
}

TEST_F(PlayerScreenTest, WaitingForDataShowsTheOverlayAndGivesUpOnTheThreeHundredthTick)
{
    auto r = request();
    QMVideoPlayerPresentation::presentVideoPlayerViewController(page.get(), player, r);
    // Taken after presenting, so that only a close from here on counts.
    const int closedBefore = count(QMVideoPlayerViewControllerHasBeenClosedNotification);
    EXPECT_TRUE(log.contains("load 20102"));
    // The overlay goes away when the screen gives up, and the QPointer turns null if it has been
    // deleted by then.
    QPointer<CustomProgressHUD> hud = player->asyncPresentPlayerLoadingView();
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->superview(), page->view());
    EXPECT_EQ(hud->labelText(), QStringLiteral("正在加载 ..."));

    // Stops one tick short of the limit, where neither a message nor a close may have come.
    while (player->asyncPresentTimerCount() < 299)
        tickOnce();
    EXPECT_EQ(toastText(), QString());
    EXPECT_EQ(count(QMVideoPlayerViewControllerHasBeenClosedNotification), closedBefore);
    // The 300th tick, 30 s after the wait began, gives up: it shows the message, closes the screen
    // and ends the request.
    tickOnce();
    EXPECT_EQ(player->asyncPresentTimerCount(), 300);
    EXPECT_EQ(toastText(), QStringLiteral("服务器出错\n该视频无法播放"));
    EXPECT_EQ(count(QMVideoPlayerViewControllerHasBeenClosedNotification), closedBefore + 1);
    EXPECT_FALSE(QMVideoPlayerViewController::isBeingShowed());
    // Holds whether the overlay has been deleted or only taken out of its view.
    EXPECT_FALSE(hud && hud->superview());
    EXPECT_TRUE(log.contains("terminate"));
}

TEST_F(PlayerScreenTest, ItemDataPlacesTheScreenAndStartsAtTheWholeSecondOfTheHistory)
{
    auto r = request();
    presentAndPlay(r);
    EXPECT_EQ(count(QMVideoPlayerViewControllerWillBePresentedNotification), 1);
    EXPECT_EQ(page->presentedViewController(), player);
    EXPECT_TRUE(QMVideoPlayerViewController::beingPresented());
    // The loading overlay belongs to the wait and is gone once the screen is placed.
    EXPECT_FALSE(player->asyncPresentPlayerLoadingView());
    EXPECT_EQ(player->viewMode(), 1);
    // The history says 125.9 s; the fraction is cut off, not rounded up to 126.
    EXPECT_TRUE(log.contains("playVideo 1001 at 125")) << log.join(" | ").toStdString();
    EXPECT_EQ(movie->view()->superview(), player->videoPlayerView());
}

TEST_F(PlayerScreenTest, EveryCloseCallbackIsAnsweredOnceTheRunningCloseEnds)
{
    auto r = request();
    presentAndPlay(r);
    const int closedBefore = count(QMVideoPlayerViewControllerHasBeenClosedNotification);
    QStringList answered;
    player->destoryVideoPlayerWithCompletion([&] { answered << "first"; });
    EXPECT_TRUE(player->playerDestorying);
    // Asked while the first close is still running: it starts no second close, but its callback is
    // kept.
    player->destoryVideoPlayerWithCompletion([&] { answered << "second"; });
    EXPECT_TRUE(answered.isEmpty());
    // Covers the close's delay and the transition, with 0.1 s to spare.
    time.advance(0.4 + ViewController::kTransitionDuration + 0.1);
    EXPECT_EQ(answered, QStringList({"first", "second"}));
    // Two callers, but one close and so one notification.
    EXPECT_EQ(count(QMVideoPlayerViewControllerHasBeenClosedNotification), closedBefore + 1);
    EXPECT_EQ(page->presentedViewController(), nullptr);
    EXPECT_FALSE(QMVideoPlayerViewController::isBeingShowed());
    EXPECT_TRUE(log.contains("exit 2"));
    // A close of a screen that is not shown still answers and tells.
    bool idle = false;
    player->destoryVideoPlayerWithCompletion([&] { idle = true; });
    // No time has to pass: with nothing on the screen the answer comes inside the call.
    EXPECT_TRUE(idle);
    EXPECT_EQ(count(QMVideoPlayerViewControllerHasBeenClosedNotification), closedBefore + 2);
}

TEST_F(PlayerScreenTest, ForcedPauseAndResumeKeepWhatTheUserChose)
{
    auto r = request();
    presentAndPlay(r);
    movie->prepared = true;
    movie->loadState = 1;
    player->playerIsPreparedToPlay(movie);
    // 1 is the playing state here and 2 the paused one.
    EXPECT_EQ(player->currentPlayerPlayState(), 1);

    // The user was playing: an alert pauses, and its end plays again 0.2 s later.
    log.clear();
    // A forced pause, as opposed to pause(), which stands for the user's own choice. The screen
    // remembers which of the two stopped the video.
    player->playerPause();
    EXPECT_EQ(player->currentPlayerPlayState(), 2);
    player->playerPlay();
    // A list of strings matches whole entries, so an earlier "playVideo ..." entry would not count
    // as "play".
    EXPECT_FALSE(log.contains("play"));
    time.advance(0.2);
    EXPECT_TRUE(log.contains("play"));
    EXPECT_EQ(player->currentPlayerPlayState(), 1);

    // The user paused: the same alert leaves the video paused.
    player->pause();
    log.clear();
    player->playerPause();
    player->playerPlay();
    // Well past the 0.2 s of the delayed resume, so a wrong one would have shown by now.
    time.advance(0.5);
    EXPECT_FALSE(log.contains("play"));
    EXPECT_EQ(player->currentPlayerPlayState(), 2);

    // A forced resume overtaken by a pause does not start playback.
    player->play();
    player->playerPause();
    // Starts the 0.2 s delay that the user's pause below has to beat.
    player->playerPlay();
    log.clear();
    player->pause();
    time.advance(0.5);
    EXPECT_FALSE(log.contains("play"));
}

TEST_F(PlayerScreenTest, TheOverlayHidesOnTheFiftyFirstTickOfPlaying)
{
    playWithAnOverlayThatHides();
    ASSERT_TRUE(player->overlay());
    // Showing the overlay sets the tick count back to 0, so the 51 ticks start here whatever
    // passed before.
    player->showOverlayView(true);
    EXPECT_EQ(player->timerCount, 0);
    // After 50 ticks the overlay must still show. The next one hides it and returns the count to
    // 0, 5.1 s after it was shown.
    while (player->timerCount < 50)
        tickOnce();
    EXPECT_FALSE(player->overlay()->isHidden());
    tickOnce();
    EXPECT_EQ(player->timerCount, 0);
    // The overlay counts as hidden only after its animation.
    time.advance(player->switchViewModeAnimationDuration);
    EXPECT_TRUE(player->overlay()->isHidden());
}

// A video that failed keeps its overlay, to be closed or tried again, for
// as long as its failure shows; once the video comes again the overlay
// hides as it does while a video plays.
TEST_F(PlayerScreenTest, AFailedVideoKeepsItsOverlayUntilItsVideoComesAgain)
{
    playWithAnOverlayThatHides();
    ASSERT_TRUE(player->overlay());
    player->playerPlaybackDidFailed(movie);
    ASSERT_TRUE(player->isPlaybackFailed());
    // More than twice the 51 ticks after which a playing video's overlay hides.
    for (int tick = 0; tick < 120; ++tick)
        tickOnce();
    EXPECT_FALSE(player->overlay()->isHidden()) << "the failed video's overlay hid";

    // The movie double still holds the load state 1 that the helper gave it, and this call makes
    // the screen read it again.
    player->playerLoadStateDidChanged(movie); // playable again
    EXPECT_FALSE(player->isPlaybackFailed());
    // The full count is allowed for, since the failure must not have used up any of it.
    for (int tick = 0; tick < 51; ++tick)
        tickOnce();
    time.advance(player->switchViewModeAnimationDuration);
    EXPECT_TRUE(player->overlay()->isHidden());
}

TEST_F(PlayerScreenTest, ATapNearAControlOfTheOverlayLeavesTheOverlayAlone)
{
    player->setSupportAutoHiddenOverlay(true);
    auto r = request();
    presentAndPlay(r);
    View* overlay = player->overlay();
    ASSERT_TRUE(overlay);
    // The overlay begins below the 20 point status bar, so its coordinates lie 20 points off the
    // window's.
    EXPECT_EQ(overlay->frame(), Rect(0, 20, 1024, 748));
    // In window coordinates this control covers x 100 to 150 and y 120 to 170.
    overlay->addSubview(new View(Rect(100, 100, 50, 50)));
    // 15 points right of the control (the overlay starts 20 points down).
    uitest::tapAt(Point(165, 130));
    time.advance(1);
    EXPECT_FALSE(overlay->isHidden());
    // Far from the control, so this tap hides the overlay as usual.
    uitest::tapAt(Point(600, 500));
    time.advance(1);
    EXPECT_TRUE(overlay->isHidden());
    // The same point as the first tap. With the overlay hidden the nearby control no longer
    // matters, and the tap brings the overlay back.
    uitest::tapAt(Point(165, 130));
    time.advance(1);
    EXPECT_FALSE(overlay->isHidden());
}

TEST_F(PlayerScreenTest, TheBackgroundPausesAndSavesAndOnlyItsOwnPauseIsUndone)
{
    auto r = request();
    presentAndPlay(r);
    movie->prepared = true;
    movie->loadState = movie->qmLoadState = 1;
    // The fraction shows in the record below: 40.6 s is saved as 40.
    movie->position = 40.6;
    player->playerIsPreparedToPlay(movie);

    log.clear();
    // Going inactive pauses the video and saves its position in the same call, before any time
    // passes.
    Application::shared().resignActive();
    EXPECT_TRUE(player->isBeingBackgroundMode);
    EXPECT_TRUE(log.contains("pause"));
    EXPECT_TRUE(log.contains("record 1001 0 40"));
    Application::shared().becomeActive();
    EXPECT_FALSE(player->isBeingBackgroundMode);
    // The resume has the same 0.2 s delay as the one after an alert.
    time.advance(0.2);
    EXPECT_TRUE(log.contains("play"));

    // Paused by an alert first: becoming active leaves it paused.
    player->playerPause();
    Application::shared().resignActive();
    // Cleared after the pause and the save, so only what becoming active causes is in the log.
    log.clear();
    Application::shared().becomeActive();
    time.advance(0.5);
    EXPECT_FALSE(log.contains("play"));
}

TEST_F(PlayerScreenTest, TheEndOfAVideoSavesTheRecordAndContinuesByItsReason)
{
    struct Case {
        int reason;
        QString record;
        bool nextEpisode;
    };
    // Reasons 0 and 1001 save the video as seen to its end, marked 1, and load the next episode.
    // Reason 2 is marked 0 and reason 1 is marked 999, and neither goes on. The position 58.7 is
    // saved as 58 in all four.
    for (const Case& c : {Case{0, "record 1001 1 58", true}, Case{1001, "record 1001 1 58", true},
                          Case{2, "record 1001 0 58", false}, Case{1, "record 1001 999 58", false}}) {
        auto r = request();
        // Both are set for each case, so that only the reason decides whether the next episode
        // loads.
        r->series = r->next = true;
        presentAndPlay(r);
        movie->prepared = true;
        // Removes the load of the presentation, leaving what the end of the video causes.
        log.clear();
        player->playerPlaybackDidFinished(movie, c.reason, 58.7);
        EXPECT_TRUE(log.contains(c.record)) << c.reason << ": " << log.join(" | ").toStdString();
        EXPECT_EQ(log.contains("load 20101"), c.nextEpisode) << c.reason;
        // The same shared screen is presented again for the next case, so this one has to be
        // closed completely.
        player->destoryVideoPlayerWithCompletion({});
        time.advance(1);
    }
}

TEST_F(PlayerScreenTest, TheLastEpisodeClosesOrWaitsForAReplay)
{
    // The request offers no next episode, so a normal end leads to a close and not to another
    // load.
    auto r = request();
    presentAndPlay(r);
    movie->prepared = true;
    int closedBefore = count(QMVideoPlayerViewControllerHasBeenClosedNotification);
    player->playerPlaybackDidFinished(movie, 0, 30);
    time.advance(1);
    EXPECT_EQ(count(QMVideoPlayerViewControllerHasBeenClosedNotification), closedBefore + 1);

    auto again = request();
    presentAndPlay(again);
    // The one difference from the first half: with replay on, the same end leaves the screen where
    // it is.
    player->supportReplayMode = true;
    movie->prepared = true;
    closedBefore = count(QMVideoPlayerViewControllerHasBeenClosedNotification);
    player->playerPlaybackDidFinished(movie, 0, 30);
    time.advance(1);
    EXPECT_EQ(count(QMVideoPlayerViewControllerHasBeenClosedNotification), closedBefore);
    EXPECT_TRUE(QMVideoPlayerViewController::beingPresented());
}

TEST_F(PlayerScreenTest, APlacedScreenWithoutAnAddressShowsTheFailure)
{
    auto r = request();
    presentAndPlay(r);
    // A new item without an address, arriving at a screen that is already placed.
    auto next = std::make_shared<QMPlayerVideoItem>();
    r->item = next;
    r->dataFinished();
    // The missing address must not close the placed screen; it stays presented and reports itself
    // as loading.
    EXPECT_TRUE(QMVideoPlayerViewController::beingPresented());
    EXPECT_TRUE(player->isPlayerLoading());
}

TEST_F(PlayerScreenTest, InlineToFullScreenAndBackTellsTheModes)
{
    auto* host = new View(Rect(100, 50, 400, 300));
    page->view()->addSubview(host);
    // The host must know its page before the screen is shown in it; the mode changes and the close
    // use this link.
    QMVideoPlayerHostView::setParentViewController(host, page.get());
    auto r = request();
    QMVideoPlayerPresentation::showInlineVideoPlayerViewController(host, player, r);
    EXPECT_EQ(player->view()->superview(), host);
    EXPECT_EQ(player->viewMode(), 0);
    EXPECT_TRUE(r->type & QMPlayerTypeInline);
    EXPECT_EQ(QMVideoPlayerHostView::videoPlayerViewController(host), player);

    player->switchViewMode(1);
    // The change of mode is told at once, but entering full screen only after the animation.
    EXPECT_EQ(count(QMVideoPlayerVidewModeDidChangeNotification), 1);
    time.advance(player->switchViewModeAnimationDuration);
    EXPECT_EQ(count(QMVideoPlayerDidEnterFullscreenNotification), 1);
    // Full screen is a window of its own that belongs to the host and takes key status from the
    // page's window.
    Window* full = QMVideoPlayerHostView::playerWindow(host);
    ASSERT_NE(full, nullptr);
    EXPECT_TRUE(full->isKeyWindow());
    EXPECT_EQ(player->videoPlayerView()->frame(), Rect(0, 0, 1024, 768));

    bool done = false;
    // Asking for the current mode answers inside the call and tells nothing, so the count stays at
    // 1.
    player->switchViewMode(1, [&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_EQ(count(QMVideoPlayerVidewModeDidChangeNotification), 1);

    player->switchViewMode(0);
    time.advance(player->switchViewModeAnimationDuration);
    EXPECT_EQ(count(QMVideoPlayerScreenDidEnterInlineNotification), 1);
    EXPECT_EQ(player->view()->superview(), host);
    // The extra window goes with full screen, and the main window has to be key again or it would
    // not get the input.
    EXPECT_EQ(QMVideoPlayerHostView::playerWindow(host), nullptr);
    EXPECT_TRUE(window->isKeyWindow());

    // Closing an inline screen returns it from full screen first.
    player->switchViewMode(1);
    time.advance(1);
    bool closed = false;
    player->dismissPlayerViewControllerWithCompletion([&] { closed = true; });
    time.advance(1);
    EXPECT_TRUE(closed);
    // One from the switch above and one from the close, which passes through inline on its way.
    EXPECT_EQ(count(QMVideoPlayerScreenDidEnterInlineNotification), 2);
    EXPECT_EQ(player->view()->superview(), nullptr);
    // The link set at the start is cleared by the close, so the host can be used anew.
    EXPECT_EQ(QMVideoPlayerHostView::parentViewController(host), nullptr);
}

// A page that closes the inline screen and shows it again from the close's
// answer (a new album, or full screen from another page) sees only the new
// video area: the old one is out of the screen's view at once, before it is
// deleted, and does not cover the new one.
TEST_F(PlayerScreenTest, AScreenShownAgainAsItClosesHoldsOnlyItsNewVideoArea)
{
    auto* host = new View(Rect(100, 50, 400, 300));
    page->view()->addSubview(host);
    QMVideoPlayerHostView::setParentViewController(host, page.get());
    auto first = request();
    QMVideoPlayerPresentation::showInlineVideoPlayerViewController(host, player, first);
    // A QPointer, so that the old area can still be asked about after it may have been deleted.
    const QPointer<View> inlineArea = player->videoPlayerView();
    auto second = request();
    bool presented = false;
    // The second presentation starts inside the callback of the first close, while the screen is
    // still finishing it.
    player->dismissPlayerViewControllerWithCompletion([&] {
        QMVideoPlayerPresentation::presentVideoPlayerViewController(page.get(), player, second);
        presented = true;
    });
    // No time has passed, so an inline close must answer within the call.
    ASSERT_TRUE(presented);
    second->dataFinished();
    time.advance(1);
    std::vector<View*> areas;
    // Counts only the video areas among the subviews; two of them would mean that the old one
    // still lies there.
    for (View* v : player->view()->subviews())
        if (dynamic_cast<QMVideoPlayerView*>(v))
            areas.push_back(v);
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_NE(areas.front(), inlineArea.data());
    // A deleted area is fine, and so is one that waits for its deletion outside any view.
    EXPECT_TRUE(!inlineArea || !inlineArea->superview());
}

// A panel laid over the inline player before its video is known holds it;
// the log says that no video is known yet rather than naming a video 0
// (the video's data, come while held, loads only once the panel goes), and
// names the video once it is.
TEST_F(PlayerScreenTest, AHoldBeforeTheVideoIsKnownIsLoggedWithoutAVideo)
{
    QLoggingCategory::setFilterRules(QStringLiteral("nimb.player.debug=true"));
    // Puts the logging rules back also when an ASSERT leaves the test early.
    const auto quiet = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
    const testing_support::LogCapture capture;
    auto* host = new View(Rect(100, 50, 400, 300));
    page->view()->addSubview(host);
    QMVideoPlayerHostView::setParentViewController(host, page.get());
    auto r = request();
    QMVideoPlayerPresentation::showInlineVideoPlayerViewController(host, player, r);
    const auto covers = platform::service<QMPlayerCovers>();
    // Reaches from 20 to 712 points down, so it covers the host at 50 to 350 completely.
    auto* panel = new View(Rect(0, 20, 1024, 692));
    window->addSubview(panel);
    covers->cover(panel);
    ASSERT_TRUE(player->isHeld());
    // The data arrives while the player is held. The first release below must therefore still be
    // logged without a video.
    r->dataFinished();
    time.advance(0.5);
    covers->lift(panel);
    ASSERT_FALSE(player->isHeld());
    // A second round after the release, by which time the video is known and can be named.
    covers->cover(panel);
    covers->lift(panel);
    delete panel;

    QStringList holds;
    // Other debug lines of the player may be captured too; only those about holding and releasing
    // are compared.
    for (const testing_support::LoggedLine& line : capture.lines(QtDebugMsg, QStringLiteral("nimb.player")))
        if (line.text.startsWith(QLatin1String("held")) || line.text.startsWith(QLatin1String("released")))
            holds << line.text;
    EXPECT_EQ(holds.join(QStringLiteral(" | ")).toStdString(),
              "held the player (no video yet) while its page is hidden or covered"
              " | released the player (no video yet) as its page shows"
              " | held video 1001 while its page is hidden or covered"
              " | released video 1001 as its page shows");
}

TEST_F(PlayerScreenTest, DismissingTheScreenClosesItAndEndsItsRemoteControls)
{
    auto r = request();
    presentAndPlay(r);
    Application::shared().beginReceivingRemoteControlEvents();
    const int closedBefore = count(QMVideoPlayerViewControllerHasBeenClosedNotification);
    // Called through the base class on purpose: a page that knows only a view controller must
    // reach the player's own close too.
    ViewController* asPage = player;
    bool answered = false;
    asPage->dismissViewControllerAnimated(false, [&] { answered = true; });
    time.advance(1);
    EXPECT_TRUE(answered);
    EXPECT_EQ(count(QMVideoPlayerViewControllerHasBeenClosedNotification), closedBefore + 1);
    EXPECT_EQ(page->presentedViewController(), nullptr);
    // Nobody ended the remote control events here, so the close has to do it.
    EXPECT_FALSE(Application::shared().isReceivingRemoteControlEvents());

    presentAndPlay(request());
    const int closedAgain = count(QMVideoPlayerViewControllerHasBeenClosedNotification);
    // The older modal call must lead to the same close.
    asPage->dismissModalViewControllerAnimated(true);
    time.advance(1);
    EXPECT_EQ(count(QMVideoPlayerViewControllerHasBeenClosedNotification), closedAgain + 1);
    EXPECT_FALSE(QMVideoPlayerViewController::isBeingShowed());
}

TEST_F(PlayerScreenTest, ClosingTheScreenLetsGoOfItsGestureRecognizers)
{
    presentAndPlay(request());
    // QPointers turn null when their objects are deleted, which is the only trace left after the
    // close.
    std::vector<QPointer<platform::ui::GestureRecognizer>> made;
    for (platform::ui::GestureRecognizer* g : player->videoPlayerView()->gestureRecognizers())
        made.emplace_back(g);
    // Without this check an empty list would let the loop at the end pass without testing
    // anything.
    ASSERT_FALSE(made.empty());
    ViewController* asPage = player;
    asPage->dismissViewControllerAnimated(false);
    time.advance(1);
    // Qt carries out deleteLater only when such events are delivered. No event loop is left here
    // to do it, so they are sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const auto& g : made)
        EXPECT_TRUE(g.isNull());
}

TEST_F(PlayerScreenTest, OnThePhoneFullScreenIsThePagePresentingTheScreen)
{
    // Set before the screen is shown, so the whole test runs as a phone on 5.1.
    platform::Device::current().mutableFacts().idiom = platform::InterfaceIdiom::Phone;
    platform::Device::current().mutableFacts().systemVersion = QStringLiteral("5.1");
    auto* host = new View(Rect(100, 50, 400, 300));
    page->view()->addSubview(host);
    QMVideoPlayerHostView::setParentViewController(host, page.get());
    auto r = request();
    QMVideoPlayerPresentation::showInlineVideoPlayerViewController(host, player, r);
    r->dataFinished();
    time.advance(0.5);
    ASSERT_TRUE(movie);

    player->switchViewMode(1);
    // Checked without moving time. There is no second window: the page presents the screen, and
    // its view lies in the main one.
    EXPECT_EQ(page->presentedViewController(), player);
    EXPECT_EQ(count(QMVideoPlayerDidEnterFullscreenNotification), 1);
    EXPECT_EQ(player->view()->window(), window.get());
    EXPECT_EQ(player->videoPlayerView()->frame(), Rect(0, 0, 1024, 768));
    EXPECT_EQ(movie->view()->frame(), Rect(0, 0, 1024, 768));
    EXPECT_EQ(player->overlay()->frame(), player->videoPlayerView()->bounds());
    EXPECT_FALSE(Application::shared().isStatusBarHidden());

    // Back in the host, paused: these systems seek and resume the video.
    movie->prepared = true;
    movie->loadState = movie->qmLoadState = 1;
    // The user's pause, so the resume checked at the end comes from the switch back and not from a
    // video that was still playing.
    player->pause();
    log.clear();
    player->switchViewMode(0);
    EXPECT_EQ(page->presentedViewController(), nullptr);
    EXPECT_EQ(count(QMVideoPlayerScreenDidEnterInlineNotification), 1);
    EXPECT_EQ(player->view()->superview(), host);
    // The area takes the host's size of 400 by 300 but starts at 0, since its frame is relative to
    // the host.
    EXPECT_EQ(player->videoPlayerView()->frame(), Rect(0, 0, 400, 300));
    EXPECT_EQ(movie->view()->superview(), player->videoPlayerView());
    EXPECT_EQ(player->overlay()->superview(), player->videoPlayerView());
    // The resume waits 0.2 s here as well.
    time.advance(0.2);
    EXPECT_TRUE(log.contains("play")) << log.join(" | ").toStdString();
    EXPECT_EQ(player->currentPlayerPlayState(), 1);
}

TEST_F(PlayerScreenTest, TheFullScreenWindowStaysKeyFollowsTheDeviceAndPresentsAgainWhenActive)
{
    auto* host = new View(Rect(100, 50, 400, 300));
    page->view()->addSubview(host);
    // A known frame that starts at the top, so the later move below the status bar can be seen.
    page->view()->setFrame(Rect(0, 0, 1024, 768));
    QMVideoPlayerHostView::setParentViewController(host, page.get());
    QMVideoPlayerPresentation::showInlineVideoPlayerViewController(host, player, request());
    player->switchViewMode(1);
    time.advance(1);
    Window* full = QMVideoPlayerHostView::playerWindow(host);
    ASSERT_NE(full, nullptr);
    // The place in the page is kept while the video is full screen, as the way back needs it.
    EXPECT_EQ(QMVideoPlayerHostView::getInlinePlayerViewRect(host), Rect(100, 50, 400, 300));
    platform::Device& device = platform::Device::current();
    EXPECT_TRUE(device.isGeneratingDeviceOrientationNotifications());

    // Another window taking key status loses it again on the next pass.
    window->makeKeyWindow();
    // No time passes, but queued calls run, and one of them takes key status back.
    time.advance(0);
    EXPECT_TRUE(full->isKeyWindow());

    // Becoming active presents again, in the full-screen window, what the screen presents.
    ViewController sheet;
    // Presented by the screen and then moved by hand into the main window, behind the full-screen
    // one.
    player->presentViewController(&sheet, false);
    window->addSubview(sheet.view());
    Application::shared().resignActive();
    Application::shared().becomeActive();
    window->makeKeyWindow();
    time.advance(0.1);
    EXPECT_TRUE(full->isKeyWindow());
    EXPECT_EQ(player->presentedViewController(), &sheet);
    // Shows that the sheet was really presented again, since its view has changed windows.
    EXPECT_EQ(sheet.view()->window(), full);
    // Closing the sheet must not count as closing the screen under it.
    sheet.dismissViewControllerAnimated(false);
    EXPECT_TRUE(QMVideoPlayerViewController::beingPresented());

    // The device turns to the other landscape: the page keeps below the status bar.
    Application::shared().setStatusBarHidden(true);
    Application::shared().setStatusBarOrientation(InterfaceOrientation::LandscapeLeft);
    device.setOrientation(4);
    EXPECT_EQ(QMVideoPlayerHostView::originOrientation(host), 4);
    // The page moved down by 20 points even though the status bar is hidden, so it will not lie
    // under the bar later.
    EXPECT_EQ(page->view()->frame().origin, Point(0, 20));

    // Older systems turn the full-screen view themselves, over a black window.
    device.mutableFacts().systemVersion = QStringLiteral("5.1");
    device.setOrientation(3);
    EXPECT_EQ(full->backgroundColor(), QColor(Qt::black));
    // The black ground has to stay until the turn is over, here 0.2 s and two rotation durations.
    time.advance(0.2 + 2 * Application::shared().statusBarOrientationAnimationDuration());
    EXPECT_EQ(full->backgroundColor(), QColor(Qt::transparent));

    // Back inline the main window keeps key status.
    player->switchViewMode(0);
    time.advance(1);
    // A third window takes key status first, so the main window has to win it anew.
    Window other;
    other.makeKeyAndVisible();
    window->makeKeyWindow();
    time.advance(0);
    // The pass that returned key status to the full-screen window must no longer run once the
    // screen is inline.
    EXPECT_TRUE(window->isKeyWindow());
}

TEST_F(PlayerScreenTest, ComingBackOnSomeOlderSystemsStepsBackOneSecond)
{
    struct Case {
        const char* version;
        double position;
    };
    // 5.0 and 5.2 go back one second, from 40.6 to 39.6. The older 4.3 and the newer 6.1 keep the
    // position.
    for (const Case& c : {Case{"5.0", 39.6}, Case{"5.2", 39.6}, Case{"6.1", 40.6}, Case{"4.3", 40.6}}) {
        platform::Device::current().mutableFacts().systemVersion = QString::fromLatin1(c.version);
        presentAndPlay(request());
        movie->prepared = true;
        movie->loadState = movie->qmLoadState = 1;
        // Set anew for each version, since the case before may have moved it back.
        movie->position = 40.6;
        player->playerIsPreparedToPlay(movie);
        Application::shared().enterBackground();
        Application::shared().enterForeground();
        EXPECT_NEAR(movie->position, c.position, 1e-4) << c.version;
        player->destoryVideoPlayerWithCompletion({});
        time.advance(1);
    }
}

TEST_F(PlayerScreenTest, TheViewTimerRunsFromAPresentationToItsClose)
{
    // Two rounds, because the shared screen has to start its timer again after the first close
    // stopped it.
    for (int presentation = 0; presentation < 2; ++presentation) {
        presentAndPlay(request());
        EXPECT_TRUE(player->viewTimerRunning()) << presentation;
        player->destoryVideoPlayerWithCompletion({});
        time.advance(1);
        EXPECT_FALSE(QMVideoPlayerViewController::isBeingShowed());
        EXPECT_FALSE(player->viewTimerRunning()) << presentation;
    }
}

namespace {
// Stands in for the music album's slideshow, which its own part of the client builds.
class RecordingSlideshow : public QMMusicAlbumSlideshow {
public:
    // The list belongs to the test, which lets it be read after the slideshow is gone.
    explicit RecordingSlideshow(QList<float>* shown) : m_view(new View()), m_shown(shown) {}
    // The view may already have been deleted by the view it was added to. The pointer is null
    // then, and deleting null does nothing.
    ~RecordingSlideshow() override { delete m_view.data(); }
    View* view() override { return m_view.data(); }
    void showPictureOnTime(float seconds) override { *m_shown << seconds; }

private:
    QPointer<View> m_view;
    QList<float>* m_shown;
};
} // namespace

TEST_F(PlayerScreenTest, TheViewTimerFeedsTheMusicAlbumSlideshowThePlayPosition)
{
    QList<float> shown;
    int made = 0;
    QStringList pictures;
    Rect madeFrame;
    // The lambda refers to local variables of this test, so TearDown takes the factory away again.
    QMVideoPlayerViewController::setMusicAlbumSlideshowFactory(
        [&](const Rect& frame, const QStringList& pics, bool) -> std::unique_ptr<QMMusicAlbumSlideshow> {
            ++made;
            madeFrame = frame;
            pictures = pics;
            return std::make_unique<RecordingSlideshow>(&shown);
        });
    auto r = request();
    // The pictures have to be in the item before it is presented.
    r->item->musicAlbumPics = QStringList{"http://127.0.0.1:1/a.jpg", "http://127.0.0.1:1/b.jpg"};
    presentAndPlay(r);
    movie->position = 12;
    tickOnce();
    movie->position = 13;
    tickOnce();
    // Several ticks have passed, but the slideshow is made once and then kept.
    EXPECT_EQ(made, 1);
    EXPECT_EQ(pictures, *r->item->musicAlbumPics);
    EXPECT_EQ(madeFrame, movie->view()->frame());
    ASSERT_TRUE(player->musicAlbumVC());
    EXPECT_EQ(player->musicAlbumVC()->view()->superview(), movie->view());
    // Ticks during the presentation may have reported positions already, so only the last two are
    // compared.
    ASSERT_GE(shown.size(), 2);
    EXPECT_EQ(shown.mid(shown.size() - 2), QList<float>({12, 13}));
    // Ends the slideshow here, while the list it writes to still exists.
    player->setMusicAlbumVC(nullptr);
}

TEST(PlayerHostViewTest, TheInlineRectangleMapsIntoTheRotatedFullScreen)
{
    struct Case {
        int orientation;
        Rect expected;
    };
    const Rect inWindow(100, 50, 400, 300);
    // Width and height change places. Orientations 3 and 2 give x = 50 and y = 768 - 100 - 400 =
    // 268. Orientations 1 and 4 give x = 1024 - 50 - 300 = 674 and y = 100. Orientation 0 leaves
    // the rectangle as it is.
    for (const Case& c : {Case{3, Rect(50, 268, 300, 400)}, Case{2, Rect(50, 268, 300, 400)},
                          Case{1, Rect(674, 100, 300, 400)}, Case{4, Rect(674, 100, 300, 400)},
                          Case{0, inWindow}})
        EXPECT_EQ(QMVideoPlayerHostView::inlinePlayerViewRect(inWindow, Size(768, 1024), c.orientation), c.expected)
            << c.orientation;
}
