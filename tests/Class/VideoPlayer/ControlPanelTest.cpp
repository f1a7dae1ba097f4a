// The tablet player's control panel and its controls on Qt's offscreen
// platform and virtual time. The movie player is a double here (a 2000 s
// video whose position the test sets), because these tests step the 0.1 s
// synchronisation of the progress bar tick by tick; the shared controller
// and everything above it are real.
#include "Class/VideoPlayer/QMAirplayControl.h"
#include "Class/VideoPlayer/QMPlayerControlPanel_iPad.h"
#include "Class/VideoPlayer/QMPlayerProgressBar_iPad.h"
#include "Class/VideoPlayer/QMProgressTipLabel.h"
#include "Class/VideoPlayer/QMVideoPlayerTracker+QM_iPad.h"
#include "Class/VideoPlayer/QMVideoDefinitionListView_iPad.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/LogCenter/CapturingLogSender.h"
#include "modules/LogCenter/LogCenter.h"
#include "modules/LogCenter/LogItem/DMLogItem.h"
#include "modules/VideoPlayer/PlayerScreenDoubles.h"
#include "modules/VideoPlayer/Controls/QMHighlightView.h"
#include "modules/VideoPlayer/Controls/QMPlayerControlsSupport.h"
#include "platform/foundation/MainThread.h"
#include "platform/media/MoviePlayer.h"
#include "platform/net/NetworkMonitor.h"
#include "platform/ui/Testing.h"
#include "platform/ui/UiTestSupport.h"

using namespace platform::ui;
using namespace player_screen_test;

namespace {

// Key of the shared controller factory that SetUp swaps for a plain QMVideoPlayerViewController
// and TearDown puts back. Both must use the same key, or the replacement would stay registered for
// later tests.
const QString kTabletClassName = QStringLiteral("QMVideoPlayerViewController_iPad");

// Each test runs one order: playVideo() presents a request and fills in the movie double,
// showPanel() builds the panel over it, then playAt() steps the bar. The settings, volume, log
// senders and controller registration it touches are process-wide, so whatever SetUp changes there
// TearDown must undo.
class Controls : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // Read before anything below overwrites them; TearDown writes these values back.
        savedSkip = ConfigurationCenter::sharedCenter().shouldSkipHeadAndTail();
        savedQuality = ConfigurationCenter::sharedCenter().defaultPlayQuality();
        savedVolume = platform::media::MoviePlayer::applicationVolume();
        Application::shared().becomeActive();
        platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);
        // Baseline for the tests: skipping on, quality 2. A test that needs skipping off sets it
        // before it calls playVideo().
        ConfigurationCenter::sharedCenter().setShouldSkipHeadAndTail(true);
        ConfigurationCenter::sharedCenter().setDefaultPlayQuality(2);
        // Both managers write into the same records, so actions() finds an entry whichever of the
        // two it was sent through.
        LogCenter::sharedCenter().setDMManager(std::make_unique<CapturingSender>(records));
        LogCenter::sharedCenter().setDMRealTimeLogManager(std::make_unique<CapturingSender>(records));
        page = std::make_unique<ViewController>();
        window->setRootViewController(page.get());
        // The saving has to come before the registration on the next line, otherwise TearDown
        // would put the test's own factory back.
        savedTabletFactory = QMVideoPlayerViewController::sharedControllerFactory(kTabletClassName);
        QMVideoPlayerViewController::registerSharedController(kTabletClassName,
                                                              [] { return new QMVideoPlayerViewController(); });
        player = QMVideoPlayerViewController::defaultVideoPlayer();
        // The factory gets the addresses of log and movie: movie stays null until the player
        // creates its movie player, and the double's calls are then read from log.
        player->setMoviePlayerFactory(fakeMoviePlayers(&log, &movie));
    }
    void TearDown() override
    {
        // The panel was built on the player, so it goes before the shared player is reset. If the
        // overlay has already deleted it, the QPointer is null and the delete does nothing.
        delete panel.data();
        QMVideoPlayerViewController::registerSharedController(kTabletClassName, savedTabletFactory);
        QMVideoPlayerViewController::resetSharedForTesting();
        // The window was given a plain pointer to the page, so it lets go of it before the page is
        // destroyed.
        window->setRootViewController(nullptr);
        page.reset();
        // The capturing senders write into records, which dies with the fixture, so they leave the
        // shared log centre here.
        LogCenter::sharedCenter().setDMManager(nullptr);
        LogCenter::sharedCenter().setDMRealTimeLogManager(nullptr);
        ConfigurationCenter::sharedCenter().setShouldSkipHeadAndTail(savedSkip);
        ConfigurationCenter::sharedCenter().setDefaultPlayQuality(savedQuality);
        platform::media::MoviePlayer::setApplicationVolume(savedVolume);
        UiTest::TearDown();
    }
    // Presents a request of that type and lets a video of `length` seconds play.
    void playVideo(int type = QMPlayerTypeOnline, double length = 2000, float head = 0, float tail = 0)
    {
        // A test may change the type on this kept request later and call showPanel() again to see
        // the panel for another type without starting a new play.
        request = std::make_shared<FakeRequest>(&log, type);
        request->item = itemWithAddress(1001, QStringLiteral("http://127.0.0.1:1/clip.m3u8"));
        // Head and tail are seconds from the start of the video; the default 0 stands for a video
        // without that point.
        request->item->headTime = head;
        request->item->tailTime = tail;
        request->item->videoTitle = QStringLiteral("第一集");
        QMVideoPlayerPresentation::presentVideoPlayerViewController(page.get(), player, request);
        // The player creates its movie player only after the data has arrived and some time has
        // run, so the 0.5 s must pass before movie is used.
        request->dataFinished();
        time.advance(0.5);
        // A failed ASSERT leaves only this helper, not the test that called it. Callers therefore
        // wrap playVideo() in ASSERT_NO_FATAL_FAILURE, or they would go on with a null movie.
        ASSERT_TRUE(movie);
        // The double is put by hand into the state of a prepared, playing video. Tests later
        // change single fields, such as prepared, position or item, to play out an event.
        movie->prepared = true;
        movie->loadState = 1;
        movie->length = length;
        movie->buffered = 100;
        movie->item = request->item;
    }
    // The panel as the tablet controller shows it, in the overlay.
    QMPlayerControlPanel_iPad* showPanel()
    {
        // A second call replaces the panel instead of stacking another on the overlay. The new one
        // is built from the current request type and view mode, which is how the tests look at
        // several configurations in one play.
        delete panel.data();
        panel = new QMPlayerControlPanel_iPad(player);
        player->overlay()->addSubview(panel);
        // Lays the panel out at once, so its buttons and its bar can be read as soon as this
        // returns.
        panel->layoutIfNeeded();
        return panel.data();
    }
    // Null without a panel, and also for a panel that has no progress bar, as with the live types.
    QMPlayerProgressBar_iPad* bar() const { return panel ? panel->tabletProgressBar() : nullptr; }
    // Moves the video to `seconds` and lets one synchronisation pass run.
    void playAt(double seconds)
    {
        // The position is set before the clock moves, so the pass sees the new value. The pass may
        // seek by itself: after playAt(0) in the head test movie->position is 75, not 0.
        movie->position = seconds;
        time.advance(0.1);
    }
    QString promptText() const
    {
        // An empty result means that no prompt is on screen: no bar, no prompt, or one already
        // taken out of its superview. A prompt that is still fading has its superview and is
        // reported, so tests let 0.6 s pass before they expect an empty text.
        QMProgressFlag* prompt = bar() ? bar()->skipVideoHTPrompt() : nullptr;
        return prompt && prompt->superview() && prompt->descriptionLabel() ? prompt->descriptionLabel()->text()
                                                                          : QString();
    }
    std::vector<std::shared_ptr<DMUserActionLogItem>> actions(int actionID) const
    {
        // Other kinds of log item are dropped by the cast, and the number is compared as text
        // because the item stores it so. The result keeps the order of logging and covers the
        // whole test, since records is not cleared in between.
        std::vector<std::shared_ptr<DMUserActionLogItem>> out;
        for (const auto& r : records)
            if (auto a = std::dynamic_pointer_cast<DMUserActionLogItem>(r); a && a->actionID == QString::number(actionID))
                out.push_back(a);
        return out;
    }

    std::unique_ptr<ViewController> page;
    QMVideoPlayerViewController* player = nullptr;
    // Not owned here; the factory given to the player in SetUp writes it.
    FakeMoviePlayer* movie = nullptr;
    std::shared_ptr<FakeRequest> request;
    // The overlay can delete the panel as its subview, in which case this pointer turns null by
    // itself.
    QPointer<QMPlayerControlPanel_iPad> panel;
    // The tablet controller's registration, put back after the test.
    std::function<QMVideoPlayerViewController*()> savedTabletFactory;
    QStringList log;
    std::vector<std::shared_ptr<LogItem>> records;
    // Listens from the construction of the fixture, so its counts include posts made while the
    // video is being presented.
    ScreenNotes notes{QMVideoPlayerSkipVideoTailNotification};
    bool savedSkip = false;
    int savedQuality = 2;
    double savedVolume = 1;
};

TEST(ControlPanelTimeText, ReadsHoursMinutesAndSecondsForATableOfTimes)
{
    // Fractions are cut, not rounded: 59.99 stays at 59 seconds. 3725.5 is 1 x 3600 + 2 x 60 + 5.
    // Hours neither wrap at 24 nor stop at two digits, so 360000 gives 100, and negative times
    // read as zero.
    const std::pair<double, const char*> table[] = {
        {0, "00:00:00"},      {59.99, "00:00:59"},  {3725.5, "01:02:05"},   {86399.9, "23:59:59"},
        {360000, "100:00:00"}, {-5, "00:00:00"},    {-0.5, "00:00:00"},     {600.25, "00:10:00"},
    };
    for (const auto& [seconds, text] : table)
        EXPECT_EQ(QMPlayerProgressBar::stringFromTime(seconds), QString::fromLatin1(text)) << seconds;

    EXPECT_THROW(QMPlayerProgressBar(nullptr, {}), std::logic_error);

    QMPlayerTimeLabel label;
    // Played time comes first, then the length, and only the length is the coloured part: 7200 s
    // is 02:00:00.
    label.setPlayerPlaybackTime(3725.5, 7200);
    EXPECT_EQ(label.text(), QStringLiteral("01:02:05 / 02:00:00"));
    EXPECT_EQ(label.coloredText(), QStringLiteral("02:00:00"));
}

TEST_F(Controls, TheWidgetSetFollowsThePlayerType)
{
    ASSERT_NO_FATAL_FAILURE(playVideo());
    // The type to set on the request and what the panel must then hold; definitionEnabled applies
    // to a definition button that exists, as it does in each row.
    struct Row {
        int type;
        bool progressBar, volume, airPlay, definition, definitionEnabled, previousNext, badge;
    };
    const Row table[] = {
        {QMPlayerTypeOnline, true, true, false, true, true, true, true}, // full screen on demand: no AirPlay
        {16, true, true, false, true, false, true, true},
        {34, true, true, false, true, true, false, false},
        {130, true, true, false, true, true, true, false},
        {4, false, true, true, true, true, false, false},
        {12, false, true, true, true, true, false, false},
        {36, false, true, true, true, true, false, false},
        {132, false, true, true, true, true, false, false},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.type);
        // The type is changed under the running play, and showPanel() then builds a fresh panel
        // from it.
        request->type = row.type;
        QMPlayerControlPanel_iPad* p = showPanel();
        // The bit 4 alone separates the two layouts, whatever other bits are set: 12, 36 and 132
        // all contain it, 16, 34 and 130 do not.
        const bool live = row.type & 4;
        EXPECT_EQ(p->currentControlPanelStype(), live ? 6 : 2);
        // Both layouts end at the same line, 636 + 112 = 606 + 142 = 748; the live panel is 30
        // lower in height and starts 30 further down.
        EXPECT_EQ(p->frame(), live ? Rect(0, 636, 1024, 112) : Rect(0, 606, 1024, 142));
        EXPECT_EQ(bool(p->progressBar()), row.progressBar);
        EXPECT_EQ(bool(p->volumeView()), row.volume);
        EXPECT_EQ(bool(p->airPlayView()), row.airPlay);
        // An ASSERT, because the next line goes through the button's pointer.
        ASSERT_EQ(bool(p->definitionBtn()), row.definition);
        EXPECT_EQ(p->definitionBtn()->isEnabled(), row.definitionEnabled);
        EXPECT_EQ(bool(p->nxtBtn()), row.previousNext);
        EXPECT_EQ(bool(p->playerTypeLabel()), row.badge);
        ASSERT_TRUE(p->playBtn());
        EXPECT_EQ(p->playBtn()->center(), live ? Point(512, 56) : Point(512, 90));
        EXPECT_EQ(p->volumeView()->center(), live ? Point(830, 58) : Point(830, 88));
        EXPECT_EQ(p->definitionBtn()->center(), live ? Point(204, 56) : Point(164, 86));
        if (row.airPlay) {
            // This platform has no AirPlay routes: the button is there, disabled.
            auto* control = qobject_cast<QMAirplayControl_iPad*>(p->airPlayView());
            ASSERT_TRUE(control);
            EXPECT_EQ(control->center(), Point(70, 56));
            EXPECT_FALSE(control->enabled());
        }
        if (row.type == 16) {
            time.advance(0.5); // the badge slides in
            EXPECT_EQ(p->playerTypeLabel()->frame(), Rect(30, 30, 34, 24));
        }
    }
}

// The inline player's AirPlay panel lays itself out shown, then slides out
// of the view once the route view has told that no route exists (always,
// on this platform): no button that does nothing is left on the video.
TEST_F(Controls, TheInlineAirPlayPanelSlidesAwayWhileNoRouteExists)
{
    auto* view = new QMAirPlayView(Rect(0, 0, 66, 52));
    page->view()->addSubview(view);
    ASSERT_TRUE(view->contentView());
    ASSERT_TRUE(view->airPlayControl());
    EXPECT_FALSE(view->airPlayControl()->enabled());
    EXPECT_EQ(view->contentView()->frame().origin, Point(0, 0));
    // The report about the routes waits in the main thread's queue. It has to be delivered first,
    // as it starts the slide that the following 0.5 s lets finish. The end position 66 is the
    // view's own width, so the content lies wholly outside it.
    platform::mainthread::drain();
    time.advance(0.5);
    EXPECT_EQ(view->contentView()->frame().origin, Point(66, 0));
    delete view;
}

TEST_F(Controls, TheHeadIsSkippedWithAPromptAndTheTailEndsTheVideoOnce)
{
    // Head point at 60 s and tail point at 1900 s, both well inside the 2000 s.
    ASSERT_NO_FATAL_FAILURE(playVideo(QMPlayerTypeOnline, 2000, 60, 1900));
    showPanel();
    ASSERT_TRUE(bar());
    time.advance(0.1); // the first pass reads the duration
    EXPECT_EQ(bar()->duration(), 2000);
    playAt(0);
    EXPECT_EQ(movie->position, 75); // 15 s past the head point
    EXPECT_EQ(promptText(), QStringLiteral("已为您跳过片头"));
    // The prompt that came with the jump to 75 still stands at 90 and is taken away at 91.
    playAt(90);
    EXPECT_EQ(promptText(), QStringLiteral("已为您跳过片头"));
    playAt(91);
    time.advance(0.6); // the prompt fades out
    EXPECT_EQ(promptText(), QString());

    // The end prompt starts 20 s before the tail point: 1900 - 20 = 1880, so 1879 is still too
    // early. It only announces the end; the notification waits for the tail point itself.
    playAt(1879);
    EXPECT_EQ(promptText(), QString());
    playAt(1880);
    EXPECT_EQ(promptText(), QStringLiteral("播放即将结束"));
    EXPECT_EQ(notes.count(QMVideoPlayerSkipVideoTailNotification), 0);
    // The first step reaches the tail point and posts. The three later ones lie past it and must
    // not post again, or one video would be ended several times.
    for (double t : {1900.0, 1900.5, 1901.0, 1950.0})
        playAt(t);
    EXPECT_EQ(notes.count(QMVideoPlayerSkipVideoTailNotification), 1);
}

TEST_F(Controls, WithoutATailTheEndPromptComesOnceFromTwentySecondsBeforeTheEnd)
{
    // With skipping off the head is only offered: at 10 s, inside the 60 s head, the prompt
    // appears but the position stays where it is.
    ConfigurationCenter::sharedCenter().setShouldSkipHeadAndTail(false);
    ASSERT_NO_FATAL_FAILURE(playVideo(QMPlayerTypeOnline, 2000, 60, 0));
    showPanel();
    time.advance(0.1);
    playAt(10);
    EXPECT_EQ(promptText(), QStringLiteral("跳过片头")); // skipping off: offered
    EXPECT_EQ(movie->position, 10);
    // One second short of the end prompt. The wait lets the earlier head prompt fade, so the empty
    // text shows that neither prompt is there.
    playAt(1979);
    time.advance(0.6);
    EXPECT_EQ(promptText(), QString());
    // Without a tail point the 20 s count back from the length: 2000 - 20 = 1980.
    playAt(1980);
    EXPECT_EQ(promptText(), QStringLiteral("播放即将结束"));
    // Kept to compare addresses: at 1985 the bar must still hold this same prompt rather than a
    // new one made by a later pass.
    QMProgressFlag* first = bar()->skipVideoHTPrompt();
    playAt(1985);
    EXPECT_EQ(bar()->skipVideoHTPrompt(), first);
    EXPECT_EQ(notes.count(QMVideoPlayerSkipVideoTailNotification), 0);
}

TEST_F(Controls, VideosOfThreeMinutesOrLessAreLeftAlone)
{
    // Exactly 180 s, so the limit itself counts as short. The head and tail points are set on
    // purpose: they must have no effect here.
    ASSERT_NO_FATAL_FAILURE(playVideo(QMPlayerTypeOnline, 180, 60, 150));
    showPanel();
    time.advance(0.1);
    // Steps of 5 s land on 0, on both points at 60 and 150, and on the very end at 180.
    for (double t = 0; t <= 180; t += 5) {
        playAt(t);
        EXPECT_EQ(movie->position, t);
        EXPECT_EQ(promptText(), QString()) << t;
    }
    EXPECT_EQ(notes.count(QMVideoPlayerSkipVideoTailNotification), 0);
}

// The bar outlives a video. The next episode, as long as the one that just
// ended, starts from its own beginning: the end of the one before is not
// taken for its end (which would end it at once, and the next, and so on).
TEST_F(Controls, TheNextEpisodeOfTheSameLengthIsNotTakenForTheEndOfTheOneBefore)
{
    ASSERT_NO_FATAL_FAILURE(playVideo(QMPlayerTypeOnline, 4));
    showPanel();
    time.advance(0.1);
    playAt(4);
    EXPECT_EQ(bar()->playbackTime(), 4);
    // Reaching the end may post by itself, so the count is taken here and only posts made after
    // the change of episode matter.
    const int atTheEnd = notes.count(QMVideoPlayerSkipVideoTailNotification);

    // Only the item and the position change. The length stays 4 s, so the bar cannot tell the new
    // episode by its duration.
    movie->item = itemWithAddress(1002, QStringLiteral("http://127.0.0.1:1/clip2.m3u8"));
    movie->position = 0.02;
    // Several passes, because a stale end position could also be acted on after the first one.
    for (int pass = 0; pass < 5; ++pass)
        time.advance(0.1);
    EXPECT_EQ(notes.count(QMVideoPlayerSkipVideoTailNotification), atTheEnd);
    EXPECT_LT(bar()->playbackTime(), 1);
    EXPECT_EQ(bar()->timeLabel()->text(), QStringLiteral("00:00:00 / 00:00:04"));
}

TEST_F(Controls, ADragSeeksAndLogsTheVideoOnScreen)
{
    ASSERT_NO_FATAL_FAILURE(playVideo());
    showPanel();
    // The panel settles: a second pass keeps the bar and asks for no more.
    QPointer<QMPlayerProgressBar_iPad> first = bar();
    panel->layoutIfNeeded();
    EXPECT_FALSE(panel->needsLayout());
    EXPECT_EQ(bar(), first.data());
    time.advance(0.1);
    playAt(100);
    QMProgressSlider* slider = bar()->slider();
    ASSERT_TRUE(slider->isEnabled());
    View* thumb = slider->viewWithTag(QMSlider::ThumbTag);
    const Point from = uitest::screenPointOf(thumb);
    // Middle of the track in the slider's own coordinates; on a 2000 s video it stands for 1000 s.
    const double half = slider->trackOrigin() + slider->trackLength() / 2;
    uitest::pressAt(from);
    EXPECT_TRUE(slider->isSliderTracking());
    uitest::moveTo(uitest::screenPointOf(slider, Point(half, slider->bounds().size.height / 2)));
    EXPECT_TRUE(panel->isControlPanelActivating());
    // During the drag the bar's time follows the finger while the movie stays at 100. The seek
    // comes with the release, which is why the position is checked on both sides of it.
    EXPECT_NEAR(bar()->playbackTime(), 1000, 1);
    EXPECT_EQ(movie->position, 100); // the tick leaves the dragged thumb alone
    uitest::releaseAt(uitest::screenPointOf(slider, Point(half, slider->bounds().size.height / 2)));
    EXPECT_FALSE(panel->isControlPanelActivating());
    EXPECT_NEAR(movie->position, 1000, 1);
    // The whole drag leaves one record, not one per movement, and it carries the id 1001 that
    // playVideo() gave the item.
    const auto seeks = actions(9026);
    ASSERT_EQ(seeks.size(), 1u);
    EXPECT_EQ(seeks[0]->aid, QStringLiteral("7"));
    EXPECT_EQ(seeks[0]->vid, QStringLiteral("1001"));
}

TEST_F(Controls, TheSliderIsGrabbedOnlyNearItsThumbAndSnapsAtBothEnds)
{
    auto* host = new View(Rect(0, 0, 1024, 200));
    window->addSubview(host);
    auto* slider = new QMSlider(Rect(12, 50, 890, 32));
    slider->setNormalThumbImage(Image::named(QStringLiteral("PlayerFullScreen-Btn-ProgressBar-Normal.png")));
    slider->setBackgroundImage(Image::named(QStringLiteral("PlayerFullScreen-Progress-Bg.png")));
    slider->setBufferImage(Image::named(QStringLiteral("PlayerFullScreen-Bg-Cache.png")));
    slider->setThumbOffset(Point(-10, 0));
    host->addSubview(slider);
    slider->setValue(0.5f);
    int changes = 0;
    slider->addTarget(slider, [&](Control*, const Event*) { ++changes; }, ControlEventValueChanged);
    // Measured after the images, the offset and the value are set, since the presses below are
    // placed relative to this frame.
    const Rect thumb = slider->viewWithTag(QMSlider::ThumbTag)->frame();
    const double y = thumb.midY();
    const double origin = slider->trackOrigin();
    const double length = slider->trackLength();

    // The thumb can be grabbed a little outside its edges: 9 points away still catches it on
    // either side, 11 points away on the right does not.
    const std::pair<double, bool> grabs[] = {{thumb.maxX() + 11, false}, {thumb.maxX() + 9, true},
                                             {thumb.minX() - 9, true}};
    for (const auto& [x, grabbed] : grabs) {
        uitest::pressAt(uitest::screenPointOf(slider, Point(x, y)));
        EXPECT_EQ(slider->isSliderTracking(), grabbed) << x;
        uitest::releaseAt(uitest::screenPointOf(slider, Point(x, y)));
    }

    // Near the ends the value snaps: 0.99 of the track gives 1 and 0.0005 gives 0, while the
    // middle is taken as it is. The last move leaves the value at 0, which the checks after the
    // drag rely on.
    const std::pair<double, float> moves[] = {{0.99, 1.0f}, {0.5, 0.5f}, {0.0005, 0.0f}};
    uitest::pressAt(uitest::screenPointOf(slider, thumb.center()));
    for (const auto& [fraction, value] : moves) {
        uitest::moveTo(uitest::screenPointOf(slider, Point(origin + fraction * length, y)));
        EXPECT_FLOAT_EQ(slider->value(), value) << fraction;
    }
    slider->setValue(0.7f); // ignored while dragging
    EXPECT_FLOAT_EQ(slider->value(), 0);
    uitest::releaseAt(uitest::screenPointOf(slider, Point(origin, y)));
    // One change for each of the three moves. The presses and releases that did not move the
    // thumb, the ignored setValue and the release at the track's origin add none.
    EXPECT_EQ(changes, 3);
    EXPECT_FLOAT_EQ(slider->value(), 0);
    slider->setValue(-0.1f);
    EXPECT_FLOAT_EQ(slider->value(), 0);
    // A buffer share above 1 is held at the full track and does not run past its end.
    slider->setBufferVolume(1.5f);
    EXPECT_EQ(slider->viewWithTag(QMSlider::BufferTag)->frame().size.width, length);
}

TEST_F(Controls, TheDefinitionListOrdersItsRowsAndAChoiceSwitchesThePlayingItem)
{
    ASSERT_NO_FATAL_FAILURE(playVideo());
    // Only two of the addresses are filled in, and the list makes rows for those alone, the better
    // definition first.
    auto twoDefinitions = std::make_shared<QMPlayerVideoItem>();
    twoDefinitions->videoURL_HD = QUrl(QStringLiteral("http://127.0.0.1:1/hd.m3u8"));
    twoDefinitions->videoURL_SD = QUrl(QStringLiteral("http://127.0.0.1:1/sd.m3u8"));
    auto* small = new QMVideoDefinitionListView_iPad(twoDefinitions);
    small->attachToView(window.get(), player->overlay());
    EXPECT_EQ(small->frame().size, Size(114, 120));
    ASSERT_EQ(small->tableView()->numberOfRowsInSection(0), 2);
    // A row without a cell gives an empty text, so the comparison fails instead of the test
    // crashing.
    auto title = [](QMVideoDefinitionListView_iPad* list, int row) {
        auto* cell = qobject_cast<QMVideoDefinitionCell*>(list->tableView()->cellForRowAtIndexPath(IndexPath::forRow(row, 0)));
        return cell ? cell->titleLabel()->text() : QString();
    };
    EXPECT_EQ(title(small, 0), QStringLiteral("高清"));
    EXPECT_EQ(title(small, 1), QStringLiteral("流畅"));
    delete small;

    showPanel();
    ASSERT_TRUE(panel->definitionBtn());
    // The title matches quality 2 from SetUp, and the same definition is the marked row 2 in the
    // list opened below.
    EXPECT_EQ(panel->definitionBtn()->currentTitle(), QStringLiteral("高清"));
    uitest::tap(panel->definitionBtn());
    auto* list = qobject_cast<QMVideoDefinitionListView_iPad*>(panel->definitionListView());
    ASSERT_TRUE(list);
    time.advance(0.4);
    EXPECT_TRUE(panel->isControlPanelActivating());
    ASSERT_EQ(list->tableView()->numberOfRowsInSection(0), 4);
    const char* order[] = {"原画", "超清", "高清", "流畅"};
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(title(list, row), QString::fromUtf8(order[row]));
    auto* marked = qobject_cast<QMVideoDefinitionCell*>(list->tableView()->cellForRowAtIndexPath(IndexPath::forRow(2, 0)));
    ASSERT_TRUE(marked);
    EXPECT_TRUE(marked->isMarked());

    // Cleared so that the checks below see only what the choices cause, not the start of the
    // video.
    log.clear();
    list->didSelectRowAtIndexPath(list->tableView(), IndexPath::forRow(2, 0)); // the marked row: nothing
    EXPECT_TRUE(log.isEmpty());
    // A different row stores quality 4, renames the button, stops the current play and drops the
    // list from the panel. The panel counts as in use until the closing time has passed.
    list->didSelectRowAtIndexPath(list->tableView(), IndexPath::forRow(3, 0));
    EXPECT_EQ(ConfigurationCenter::sharedCenter().defaultPlayQuality(), 4);
    EXPECT_EQ(panel->definitionBtn()->currentTitle(), QStringLiteral("流畅"));
    EXPECT_TRUE(log.contains(QStringLiteral("stopPlay")));
    EXPECT_EQ(log.filter(QStringLiteral("from ")).size(), 1);
    EXPECT_FALSE(panel->definitionListView());
    time.advance(0.4);
    EXPECT_FALSE(panel->isControlPanelActivating());
}

TEST_F(Controls, NextEpisodeTapsWithinASecondAreDropped)
{
    ASSERT_NO_FATAL_FAILURE(playVideo());
    request->next = true;
    showPanel();
    ASSERT_TRUE(panel->nxtBtn());
    log.clear();
    // The waits add up to taps at 0, 0.5 and 1.2 s. The second is dropped; the third counts
    // although it follows the second by only 0.7 s, so the second is measured from the last
    // accepted tap and a dropped one does not extend it. That makes two loads.
    for (double wait : {0.0, 0.5, 0.7}) {
        time.advance(wait);
        uitest::tap(panel->nxtBtn());
    }
    EXPECT_EQ(log.count(QStringLiteral("load 20101")), 2);
    EXPECT_EQ(QM_iPad::playActionCode(), QM_iPad::QMPlayActionNextButton);
}

// The view-mode button offers to leave full screen in full screen and to
// enter it inline, with pictures a person tells apart; inline, the time
// reads where the slider stands.
TEST_F(Controls, TheViewModeButtonShowsEnteringAndLeavingFullScreenApartAndTheInlineTimeFollowsTheVideo)
{
    ASSERT_NO_FATAL_FAILURE(playVideo(QMPlayerTypeOnline | QMPlayerTypeInline));
    ASSERT_EQ(player->viewMode(), 1);
    ASSERT_TRUE(showPanel()->switchViewModeButton());
    // Taken as pixels before the mode changes, because the next showPanel() deletes this panel and
    // its button.
    const QImage leave = panel->switchViewModeButton()->imageForState(ControlStateNormal).pixels();
    player->switchViewMode(0);
    time.advance(1);
    ASSERT_EQ(player->viewMode(), 0);
    ASSERT_TRUE(showPanel()->switchViewModeButton());
    const QImage enter = panel->switchViewModeButton()->imageForState(ControlStateNormal).pixels();
    ASSERT_FALSE(leave.isNull());
    // Equal sizes and one common format, so that a difference found below lies in the drawing
    // itself.
    ASSERT_EQ(leave.size(), enter.size());
    EXPECT_NE(leave.convertToFormat(QImage::Format_ARGB32), enter.convertToFormat(QImage::Format_ARGB32));

    ASSERT_TRUE(bar());
    time.advance(0.1);
    playAt(1500);
    playAt(1500);
    // 1500 of 2000 s is 0.75 of the track; as times they are 25 minutes and 33 minutes 20 seconds.
    EXPECT_NEAR(bar()->slider()->value(), 0.75, 0.01);
    EXPECT_EQ(bar()->timeLabel()->text(), QStringLiteral("00:25:00 / 00:33:20"));
}

TEST_F(Controls, MutingRemembersTheVolumeAndUnmutingRestoresIt)
{
    // Set before the panel exists, so that the volume view starts from 0.6.
    platform::media::MoviePlayer::setApplicationVolume(0.6);
    ASSERT_NO_FATAL_FAILURE(playVideo());
    showPanel();
    QMPlayerVolumeView_iPad* volume = panel->volumeView();
    ASSERT_TRUE(volume);
    QMPlayerVolumeSlider* slider = volume->slider();
    EXPECT_FLOAT_EQ(slider->volume(), 0.6f);

    // Muting also takes the application's volume to 0; the 0.6 survives only in what the view
    // remembers for the second tap.
    uitest::tap(volume->volumeButton());
    EXPECT_TRUE(volume->beingSilent());
    EXPECT_FLOAT_EQ(slider->volume(), 0);
    EXPECT_EQ(platform::media::MoviePlayer::applicationVolume(), 0);
    uitest::tap(volume->volumeButton());
    EXPECT_FALSE(volume->beingSilent());
    EXPECT_FLOAT_EQ(slider->volume(), 0.6f);

    // Muted, a change of the device volume unmutes at the larger of the two.
    uitest::tap(volume->volumeButton());
    // The remembered 0.6 is larger than the new 0.3, so 0.6 comes back. The view notices the
    // change only once the clock has moved on.
    platform::media::MoviePlayer::setApplicationVolume(0.3);
    time.advance(0.1);
    EXPECT_FALSE(volume->beingSilent());
    EXPECT_FLOAT_EQ(slider->volume(), 0.6f);

    // Dragged to the bottom it mutes; the speaker then restores 0.2.
    const Point left = uitest::screenPointOf(slider, Point(0, 30));
    uitest::pressAt(left);
    uitest::releaseAt(left);
    EXPECT_TRUE(volume->beingSilent());
    uitest::tap(volume->volumeButton());
    EXPECT_FLOAT_EQ(slider->volume(), 0.2f);
    // The four are the two taps of the first mute and unmute, the one before the device change and
    // the one after the drag. Unmuting by the device and muting by the drag are not counted.
    EXPECT_EQ(actions(9034).size(), 4u); // every speaker tap is logged
}

} // namespace

namespace {

TEST_F(Controls, TheHighlightGradientChangesOnlyAtDisplayAndWithMatchingStops)
{
    QMHighlightView bar(Rect(0, 0, 6, 2));
    bar.setHighlightColors(QList<QColor>{Qt::red, Qt::green});
    bar.setHighlightLocations({0.5});
    bar.display();
    // The layer exists even while two colours stand against one location; only its colours stay
    // empty.
    EXPECT_TRUE(bar.hasGradientLayer());
    EXPECT_TRUE(bar.gradientColors().isEmpty()); // different counts: nothing painted
    bar.setHighlightLocations({0.5, 1.0});
    EXPECT_TRUE(bar.gradientColors().isEmpty()); // not before the next display
    bar.display();
    EXPECT_EQ(bar.gradientColors(), (QList<QColor>{Qt::red, Qt::green}));
    // The gradient's frame follows at layout, without another display().
    bar.setFrame(Rect(0, 0, 300, 2));
    bar.layoutIfNeeded();
    EXPECT_EQ(bar.gradientFrame(), Rect(0, 0, 300, 2));
}

TEST_F(Controls, TheTipColoursTheFirstAnnouncingPhraseAndTheSwitchReportsAfterItsAnimation)
{
    QMProgressTipLabel tip;
    // The text opens with a similar phrase, 即将播放, which is not coloured; the match is the later
    // 播放即将结束.
    tip.setProgressTip(QStringLiteral("即将播放 播放即将结束"));
    EXPECT_EQ(tip.coloredText(), QStringLiteral("播放即将结束"));
    tip.setProgressTip(QStringLiteral("即将在线播放《第二集》"));
    EXPECT_EQ(tip.coloredText(), QStringLiteral("即将在线播放"));
    // An empty tip is ignored and the previous text stays.
    tip.setProgressTip(QString());
    EXPECT_EQ(tip.text(), QStringLiteral("即将在线播放《第二集》"));

    // Given no size, the switch takes its own, 68 x 36, and keeps the origin.
    auto* sw = new QMSwitch(Rect(10, 10, 0, 0));
    window->addSubview(sw);
    EXPECT_EQ(sw->frame(), Rect(10, 10, 68, 36));
    int changes = 0;
    sw->addTarget(sw, [&](Control*, const Event*) { ++changes; }, ControlEventValueChanged);
    sw->setOn(true);
    time.advance(0.5);
    EXPECT_EQ(changes, 0);
    // on() keeps its old value during the animation: still true after 0.2 s, false after 0.4 s,
    // with the one report coming then. Code that reads on() straight after setOn(false) gets the
    // old state.
    sw->setOn(false);
    time.advance(0.2);
    EXPECT_TRUE(sw->on());
    EXPECT_EQ(changes, 0);
    time.advance(0.2);
    EXPECT_FALSE(sw->on());
    EXPECT_EQ(changes, 1);
}

} // namespace

namespace {

// Counts the panel's reports of a changed playback state. It is a QObject as well, so one object
// can serve as both arguments of setDelegate().
class PanelDelegate : public QObject, public QMPlayerControlPanelDelegate {
public:
    int stateChanges = 0;
    void controlPanelDelegatePlaybackStateDidChange(QMPlayerControlPanel*) override { ++stateChanges; }
};

TEST_F(Controls, APauseBeforeTheVideoIsReadyOnlyRefreshesAndReports)
{
    ASSERT_NO_FATAL_FAILURE(playVideo());
    showPanel();
    PanelDelegate delegate;
    panel->setDelegate(&delegate, &delegate);
    // Created after the panel is shown, so overlay notifications from building it are not counted.
    ScreenNotes overlay{QMVideoPlayerShowOverlayNotification};
    // While the video is not prepared, the pause must not reach the movie: the user state stays 1
    // and the log holds no pause, yet the delegate is told.
    movie->prepared = false;
    log.clear();
    panel->playControl(QMPlayerControlPause);
    EXPECT_EQ(panel->getUserPlaybackState(), 1);
    EXPECT_FALSE(log.contains(QStringLiteral("pause")));
    EXPECT_EQ(delegate.stateChanges, 1);
    EXPECT_EQ(overlay.count(QMVideoPlayerShowOverlayNotification), 2); // the command, then the refresh

    movie->prepared = true;
    // Now prepared, the tap does reach the movie and the user state becomes 2.
    uitest::tap(panel->playBtn());
    EXPECT_EQ(panel->getUserPlaybackState(), 2);
    EXPECT_TRUE(log.contains(QStringLiteral("pause")));
    EXPECT_EQ(delegate.stateChanges, 2);
    // Only the tap on the button is logged; the direct playControl() call above left no record.
    EXPECT_EQ(actions(9020).size(), 1u); // the pause tap in full screen is logged
}

TEST_F(Controls, TheVolumeSliderClampsAndReportsEachChangeOnce)
{
    QMPlayerVolumeSlider slider(0);
    int changes = 0;
    slider.addTarget(&slider, [&](Control*, const Event*) { ++changes; }, ControlEventValueChanged);
    // 0.005 is close enough to the bottom to become 0, and 1.2 is held at 1. Each stored value
    // also goes to the application's volume, which TearDown restores.
    const std::pair<float, float> table[] = {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.005f, 0}, {1.2f, 1}, {0.3f, 0.3f}};
    for (const auto& [set, stored] : table) {
        slider.setVolume(set);
        EXPECT_FLOAT_EQ(slider.volume(), stored) << set;
        EXPECT_FLOAT_EQ(float(platform::media::MoviePlayer::applicationVolume()), stored) << set;
    }
    // Five calls but four changes: the second 0.5 equals the stored value and is not reported.
    EXPECT_EQ(changes, 4);
}

} // namespace
