// The tablet player screen's side panel, login board and gestures on Qt's
// offscreen platform and virtual time. The movie player is a double here
// because these tests set positions and durations exactly.
#include "TabletPlayerDoubles.h"

#include "Class/VideoPlayer/QMAirplayControl.h"
#include "Class/VideoPlayer/QMPlayerControlPanel_iPad.h"
#include "Class/VideoPlayer/QMPlayerLoadingView_iPad.h"
#include "Class/VideoPlayer/QMVideoPlayerViewController_iPad.h"
#include "modules/Utility/Classes/GrowlView/GrowlView.h"
#include "modules/VideoPlayer/PlayerDoubles.h"
#include "modules/VideoPlayer/PlayerScreenDoubles.h"
#include "modules/VideoPlayer/QMVideoPlayerHostView.h"
#include "platform/net/NetworkMonitor.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Testing.h"
#include "platform/ui/UiTestSupport.h"
#include "support/ScreenPictures.h"

#include <QImage>
#include <QPainter>

using namespace platform::ui;
using namespace player_screen_test;
using namespace tablet_test;

namespace {

// A request for one video of album 7 (vid 1001, category 2).
class AlbumRequest : public FakeRequest {
public:
    using FakeRequest::FakeRequest;
    VideoAlbumPtr videoAlbum() const override { return album; }
    VideoAlbumPtr album = VideoAlbum::videoAlbumWithAid(7, 1001, 2);
};

// The player's loading view within a view's hierarchy, or null.
QMPlayerLoadingView_iPad* loadingIn(View* view)
{
    if (auto* found = qobject_cast<QMPlayerLoadingView_iPad*>(view))
        return found;
    for (View* sub : view->subviews())
        if (QMPlayerLoadingView_iPad* found = loadingIn(sub))
            return found;
    return nullptr;
}

class TabletControls : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        Application::shared().becomeActive();
        platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);
        platform::Services::root().install<QMPlayerUserCenter>(user);
        page = std::make_unique<ViewController>();
        window->setRootViewController(page.get());
        neighbours.shell->tabs = page.get();
        player = QMVideoPlayerViewController_iPad::defaultVideoPlayerViewController();
        ASSERT_TRUE(player);
        player->setMoviePlayerFactory(fakeMoviePlayers(&log, &movie));
        savedVolume = platform::media::MoviePlayer::applicationVolume();
    }
    void TearDown() override
    {
        platform::media::MoviePlayer::setApplicationVolume(savedVolume);
        QMVideoPlayerViewController::resetSharedForTesting();
        GrowlView::clearMessages();
        window->setRootViewController(nullptr);
        page.reset();
        UiTest::TearDown();
    }
    // Presents the video full screen; its movie player is loading it.
    void presentLoading()
    {
        request = std::make_shared<AlbumRequest>(&log);
        request->item = itemWithAddress(1001, QStringLiteral("http://127.0.0.1:1/clip.m3u8"));
        QMVideoPlayerPresentation::presentVideoPlayerViewController(page.get(), player, request);
        request->dataFinished();
        time.advance(0.5);
        ASSERT_TRUE(movie);
    }
    // Presents a 600 s video full screen and lets it play at 100 s.
    void presentPlaying(double duration = 600, double position = 100)
    {
        presentLoading();
        if (!movie)
            return;
        movie->prepared = true;
        movie->length = duration;
        movie->position = position;
        player->playerIsPreparedToPlay(movie);
        time.advance(0.5);
        ASSERT_EQ(player->currentPlayerPlayState(), 1);
    }
    // A one-finger drag on the video, from a point in the screen by a delta.
    void dragOnVideo(Point from, Point delta) { uitest::drag(from, delta, 6, 0.016); time.advance(0.1); }
    FakeControlPanel* panel() const { return static_cast<FakeControlPanel*>(player->controlPanel()); }
    static QStringList toastTexts()
    {
        QStringList texts;
        for (GrowlView* toast : GrowlView::growlViews())
            texts << toast->message();
        return texts;
    }

    TabletNeighbours neighbours;
    std::shared_ptr<player_test::FakeUserCenter> user = std::make_shared<player_test::FakeUserCenter>();
    std::unique_ptr<ViewController> page;
    QMVideoPlayerViewController_iPad* player = nullptr;
    FakeMoviePlayer* movie = nullptr;
    std::shared_ptr<AlbumRequest> request;
    QStringList log;
    double savedVolume = 1;
};

} // namespace

TEST_F(TabletControls, FavouriteWhileLoggedOutOpensTheLoginBoardAndTheLoginAddsTheFavourite)
{
    presentPlaying();
    QMPlayerSettingAdditionFunctionalityView* column = player->settingAdditionView();
    ASSERT_TRUE(column);
    EXPECT_EQ(column->superview(), player->overlay());
    EXPECT_EQ(column->frame().origin.x, 0);
    EXPECT_EQ(column->frame().origin.y, 126);
    // Logged out: no status request was sent.
    EXPECT_FALSE(neighbours.requests->asked.contains(QStringLiteral("favourite status 1001")));

    Button* favourite = column->getButtonAccordingToBtnTag(100001);
    ASSERT_TRUE(favourite);
    ASSERT_TRUE(favourite->isEnabled());
    ASSERT_TRUE(uitest::tap(favourite));
    EXPECT_EQ(neighbours.shell->logins, QStringList{QStringLiteral("controller view")});
    EXPECT_EQ(player->showLoginBoardReason(), QMVideoPlayerViewController_iPad::LoginReasonFavouriteOrSubscribe);
    EXPECT_TRUE(player->isShowingLoginBoard());
    EXPECT_EQ(player->currentPlayerPlayState(), 2);

    // The user logs in and the overlay goes: the favourite is added without a second press.
    user->passport = QStringLiteral("passport");
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(kLoginViewDidRemoveUI), nullptr);
    platform::mainthread::drain();
    time.advance(0.1);
    EXPECT_TRUE(neighbours.requests->asked.contains(QStringLiteral("add favourite 1001")));
    EXPECT_TRUE(column->isSelected(QMPlayerSettingAdditionFunctionalityView::RowFavourite));
    EXPECT_EQ(column->curVideoFavouriteID(), QStringLiteral("77"));
    EXPECT_TRUE(toastTexts().contains(QStringLiteral("已收藏")));
    EXPECT_EQ(player->showLoginBoardReason(), 0);
    EXPECT_FALSE(player->isShowingLoginBoard());
}

TEST_F(TabletControls, ClosingTheLoginBoardWithoutLoggingInResumesAndSaysLogInFirst)
{
    presentPlaying();
    QMPlayerSettingAdditionFunctionalityView* column = player->settingAdditionView();
    ASSERT_TRUE(column);
    ASSERT_TRUE(uitest::tap(column->getButtonAccordingToBtnTag(100001)));
    ASSERT_TRUE(player->isShowingLoginBoard());
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(kLoginViewDidRemoveUI), nullptr);
    time.advance(0.5);
    EXPECT_TRUE(toastTexts().contains(QStringLiteral("登陆后才能收藏")));
    EXPECT_EQ(player->currentPlayerPlayState(), 1);
    EXPECT_TRUE(neighbours.requests->asked.filter(QStringLiteral("add favourite")).isEmpty());

    // A logged-in user never sees the board and keeps playing.
    user->passport = QStringLiteral("passport");
    player->showLoginBoard(QMVideoPlayerViewController_iPad::LoginReasonShare);
    EXPECT_EQ(neighbours.shell->logins.size(), 1);
    EXPECT_EQ(player->currentPlayerPlayState(), 1);
}

TEST_F(TabletControls, SwipesJumpThirtySecondsClampedToTheEnds)
{
    presentPlaying();
    struct Case {
        double position;
        double dx;
        float landing;
    };
    for (const Case& c : {Case{100, 200, 130}, Case{590, 200, 600}, Case{20, -200, 0}, Case{100, -200, 70}}) {
        movie->position = c.position;
        const auto before = panel()->seeks.size();
        dragOnVideo(Point(c.dx > 0 ? 300 : 700, 300), Point(c.dx, 0));
        ASSERT_EQ(panel()->seeks.size(), before + 1) << c.position << " " << c.dx;
        EXPECT_EQ(panel()->seeks.last(), c.landing) << c.position << " " << c.dx;
    }
    ASSERT_TRUE(player->gestureGrowlView());
    EXPECT_EQ(player->gestureGrowlView()->message(), QStringLiteral("快退30秒"));
}

TEST_F(TabletControls, SwipesAreRefusedOnShortVideosAndOverTheControls)
{
    presentPlaying(50);
    dragOnVideo(Point(300, 300), Point(200, 0));
    EXPECT_TRUE(panel()->seeks.isEmpty());
    ASSERT_TRUE(player->gestureGrowlView());
    EXPECT_EQ(player->gestureGrowlView()->message(), QString());

    movie->length = 51;
    movie->position = 10;
    dragOnVideo(Point(300, 300), Point(200, 0));
    ASSERT_EQ(panel()->seeks.size(), 1);
    EXPECT_EQ(panel()->seeks.last(), 40);

    // Over the control panel while the controls show: nothing; with the overlay hidden it jumps.
    movie->position = 10;
    dragOnVideo(Point(300, 700), Point(200, 0));
    EXPECT_EQ(panel()->seeks.size(), 1);
    player->showOverlayView(false);
    time.advance(1);
    ASSERT_TRUE(player->overlay()->isHidden());
    dragOnVideo(Point(300, 700), Point(200, 0));
    EXPECT_EQ(panel()->seeks.size(), 2);
}

TEST_F(TabletControls, AVerticalDragSetsTheVolumeByTwoPercentPerTenPoints)
{
    presentPlaying();
    struct Case {
        Point delta;
        double change;
    };
    // Down 39 points: three steps of 10; up 100 points: ten; a drag more
    // horizontal than vertical changes nothing.
    for (const Case& c : {Case{Point(0, 39), -0.06}, Case{Point(0, -100), 0.2}, Case{Point(60, 40), 0}}) {
        platform::media::MoviePlayer::setApplicationVolume(0.5);
        dragOnVideo(Point(512, 300), c.delta);
        EXPECT_NEAR(platform::media::MoviePlayer::applicationVolume(), 0.5 + c.change, 1e-6)
            << c.delta.x << " " << c.delta.y;
    }
}

TEST_F(TabletControls, TheLoadingTipNamesTheVideoAndWhereItResumes)
{
    presentPlaying();
    QMPlayerVideoItemPtr item = request->item;
    struct Case {
        QString title;
        float history;
        QString tip;
    };
    for (const Case& c : {Case{"Ocean", 60, "即将播放 《Ocean》 "}, Case{"Ocean", 61, "上次观看 《Ocean》 至00:01:01 即将继续播放"},
                          Case{"《Ocean》", kPlayerTimeUnset, "即将播放 《Ocean》 "}, Case{"", 100, ""}}) {
        item->videoTitle = c.title;
        item->setHistoryPlaybackTime(c.history);
        EXPECT_EQ(player->loadingTipString(QMPlayerLoadingKind::WaitingForVideo), c.tip)
            << c.title.toStdString() << " " << c.history;
        EXPECT_EQ(player->loadingTipString(QMPlayerLoadingKind::Buffering), QString());
    }
}

TEST_F(TabletControls, LayoutStylesOpenAndCloseTheBoards)
{
    presentPlaying();
    QMPlayerSettingAdditionFunctionalityView* column = player->settingAdditionView();
    ASSERT_TRUE(column);
    player->layoutWidgetsForStyle(QMVideoPlayerViewController_iPad::LayoutStyleSettingBoard);
    time.advance(0.5);
    EXPECT_TRUE(panel()->settingBoard);
    EXPECT_EQ(column->frame().origin.x, -QMPlayerSettingAdditionFunctionalityView::kWidth);
    player->layoutWidgetsForStyle(QMVideoPlayerViewController_iPad::LayoutStyleNormal);
    time.advance(0.5);
    EXPECT_FALSE(panel()->settingBoard);
    EXPECT_EQ(column->frame().origin.x, 0);
}

namespace {

// A side panel's delegate whose answer on downloading the test sets.
class DownloadAnswer : public platform::Guarded, public QMPlayerSettingAdditionFunctionalityViewDelegate {
public:
    void playerSettingAdditionFunctionalityViewDelegateDownloadVideo(QMPlayerSettingAdditionFunctionalityView*) override
    {
    }
    bool playerSettingAdditionFunctionalityViewDelegateCurrentVideoDownloadState() override { return downloadable; }
    bool downloadable = false;
};

} // namespace

TEST_F(TabletControls, TheDownloadButtonFollowsADefinitionChangeAndLocalPlaysLockTheRest)
{
    DownloadAnswer answer;
    {
        QMPlayerSettingAdditionFunctionalityView column(VideoAlbum::videoAlbumWithAid(7, 1001, 2), false);
        column.setDelegate(&answer, answer.guard().ref());
        Button* download = column.getButtonAccordingToBtnTag(100000);
        ASSERT_TRUE(download);
        EXPECT_FALSE(download->isEnabled());
        answer.downloadable = true;
        platform::NotificationCenter::defaultCenter().post(
            QString::fromLatin1(QMVideoPlayerVideoItemDefinitionDidChangeNotification), player);
        EXPECT_TRUE(download->isEnabled());
    }

    // A downloaded play: favourite, subscribe and share are off and nothing is asked.
    user->passport = QStringLiteral("passport");
    QMPlayerSettingAdditionFunctionalityView local(VideoAlbum::videoAlbumWithAid(7, 1001, 2), true);
    local.setDelegate(&answer, answer.guard().ref());
    time.advance(0.5);
    for (int row : {1, 2, 3})
        EXPECT_FALSE(local.getButtonAccordingToBtnTag(100000 + row)->isEnabled()) << row;
    EXPECT_TRUE(neighbours.requests->asked.filter(QStringLiteral("status")).isEmpty());
}

namespace {
// The lightness (0 to 255) of each pixel of a side-panel row's button area,
// less `cut` points at its bottom, with the column laid over a video frame
// of one colour (none by default), half transparency included.
QList<int> buttonLightness(QMPlayerSettingAdditionFunctionalityView& column, int row,
                           QColor frame = Qt::transparent, int cut = 0)
{
    Button* button = column.getButtonAccordingToBtnTag(QMPlayerSettingAdditionFunctionalityView::kButtonTagBase + row);
    const QImage picture = column.snapshot(1);
    QImage shot(picture.size(), QImage::Format_ARGB32);
    shot.fill(frame);
    QPainter(&shot).drawImage(0, 0, picture);
    const Rect area = button->convertRectToView(button->bounds(), &column);
    QList<int> found;
    for (int y = int(area.minY()); y < int(area.maxY()) - cut; ++y)
        for (int x = int(area.minX()); x < int(area.maxX()); ++x)
            found << QColor(shot.pixel(x, y)).lightness();
    return found;
}

// The mean lightness (0 to 255) of the icon's pixels of a side-panel row:
// those of the button's area standing out from the column's dark face.
int iconLightness(QMPlayerSettingAdditionFunctionalityView& column, int row)
{
    long sum = 0;
    int count = 0;
    for (int l : buttonLightness(column, row))
        if (l > 50) {
            sum += l;
            ++count;
        }
    return count > 20 ? int(sum / count) : 0;
}
} // namespace

// No AirPlay route exists here: the side panel's AirPlay button is
// disabled, a tap on it does nothing, and it looks like the column's other
// disabled button, dimmer than every enabled one.
TEST_F(TabletControls, TheSidePanelsAirPlayButtonIsDisabledAndLooksIt)
{
    using Column = QMPlayerSettingAdditionFunctionalityView;
    DownloadAnswer answer; // the download row stays disabled
    Column column(VideoAlbum::videoAlbumWithAid(7, 1001, 2), false);
    column.setDelegate(&answer, answer.guard().ref());
    Button* airplay = column.getButtonAccordingToBtnTag(Column::kButtonTagBase + Column::RowAirPlay);
    ASSERT_TRUE(airplay);
    EXPECT_FALSE(airplay->isEnabled());
    ASSERT_TRUE(column.airplayControl());
    EXPECT_EQ(airplay->superview(), column.airplayControl());

    const int disabledDownload = iconLightness(column, Column::RowDownload);
    const int shown = iconLightness(column, Column::RowAirPlay);
    ASSERT_GT(shown, 0);
    EXPECT_LE(std::abs(shown - disabledDownload), 15) << shown << " against " << disabledDownload;
    for (int row : {Column::RowFavourite, Column::RowShare}) {
        ASSERT_TRUE(column.getButtonAccordingToBtnTag(Column::kButtonTagBase + row)->isEnabled()) << row;
        EXPECT_LT(shown + 30, iconLightness(column, row)) << row;
    }

    // A tap on it in a window reaches the disabled button and does nothing.
    column.setOrigin(Point(0, 0));
    window->addSubview(&column);
    int sent = 0;
    airplay->addTarget(nullptr, [&](Control*, const Event*) { ++sent; }, ControlEventAllTouchEvents);
    uitest::tap(airplay);
    EXPECT_EQ(sent, 0);
    EXPECT_FALSE(QMAirplayControl::isAirplayPopoverControllerShowing());
    column.removeFromSuperview();
}

// Every row's picture, in each state it can show, ends above its label, so
// that no name of the side panel is drawn over its icon.
TEST_F(TabletControls, TheSidePanelsIconsEndAboveTheirLabels)
{
    QMPlayerSettingAdditionFunctionalityView column(VideoAlbum::videoAlbumWithAid(7, 1001, 2), false);
    View* rows = column.getButtonAccordingToBtnTag(100000)->superview();
    for (int row = 0; row < QMPlayerSettingAdditionFunctionalityView::RowCount; ++row) {
        Button* button = column.getButtonAccordingToBtnTag(100000 + row);
        ASSERT_TRUE(button);
        // The button's frame among the rows (the AirPlay one lies in its route control).
        const Rect frame = button->convertRectToView(button->bounds(), rows);
        // The label of a row is the one across the row's bottom.
        const Label* label = nullptr;
        for (View* part : rows->subviews())
            if (auto* l = qobject_cast<Label*>(part); l && l->frame().minY() > frame.minY()
                                                       && (!label || l->frame().minY() < label->frame().minY()))
                label = l;
        ASSERT_TRUE(label) << row;
        for (unsigned state : {ControlStateNormal, ControlStateHighlighted, ControlStateSelected, ControlStateDisabled}) {
            const QImage pixels = button->imageForState(state).pixels().convertToFormat(QImage::Format_ARGB32);
            int lowest = -1;
            for (int y = 0; y < pixels.height(); ++y)
                for (int x = 0; x < pixels.width(); ++x)
                    if (qAlpha(pixels.pixel(x, y)) > 0)
                        lowest = y;
            // The picture stands centred in its button.
            const double bottom = frame.center().y - pixels.height() / 2.0 + lowest + 1;
            EXPECT_LE(bottom, label->frame().minY()) << label->text().toStdString() << " state " << state;
        }
    }
    testing_support::saveViewPicture(QStringLiteral("player-side-panel"), &column, 2);
}

// A failed load is said, and stays said through what the failing movie
// reports after it (its error end, a retry's load states): no spinner
// comes back over it until the video comes.
TEST_F(TabletControls, AFailedLoadStaysSaidUntilTheVideoComes)
{
    platform::Services::root().install<QMPlayerControlPanelFactory>(nullptr);
    presentLoading();
    ASSERT_TRUE(movie);
    player->playerPlaybackDidFailed(movie);
    QMPlayerLoadingView_iPad* loading = loadingIn(player->view());
    ASSERT_TRUE(loading);
    const auto failureSaid = [&] {
        return loading->loadingViewType() == QMPlayerLoadingKind::Tip && loading->tipText() == QStringLiteral("视频加载失败")
            && !loading->showsActivityIndicator();
    };
    EXPECT_TRUE(failureSaid());
    movie->loadState = 4;
    movie->qmLoadState = 0;
    player->playerLoadStateDidChanged(movie);
    player->playerPlaybackStateDidChanged(movie);
    time.advance(0.5);
    EXPECT_TRUE(failureSaid()) << "the wait came back: " << loading->tipText().toStdString();

    // A retry that loads after all: the wait for the picture shows again.
    movie->prepared = true;
    player->playerIsPreparedToPlay(movie);
    EXPECT_EQ(loading->loadingViewType(), QMPlayerLoadingKind::WaitingForVideo);
}

// A video that fails, before it was ready or while it played, leaves the
// screen's own panel offering play (a retry), never pause.
TEST_F(TabletControls, AFailedVideoShowsThePlayIconNotThePauseIcon)
{
    platform::Services::root().install<QMPlayerControlPanelFactory>(nullptr);
    for (const bool prepared : {false, true}) {
        SCOPED_TRACE(prepared ? "while playing" : "before it was ready");
        prepared ? presentPlaying() : presentLoading();
        ASSERT_TRUE(movie);
        player->playerPlaybackDidFailed(movie);
        time.advance(0.5);
        ASSERT_TRUE(player->controlPanel());
        auto* panel = qobject_cast<QMPlayerControlPanel_iPad*>(player->controlPanel()->view());
        ASSERT_TRUE(panel);
        panel->layoutIfNeeded();
        ASSERT_TRUE(panel->playBtn());
        EXPECT_EQ(panel->getUserPlaybackState(), 2);
        EXPECT_EQ(panel->playBtn()->imageForState(ControlStateNormal).name(),
                  QStringLiteral("PlayerFullScreen-Btn-Play-Normal.png"));
        bool closed = false;
        player->dismissPlayerViewControllerWithCompletion([&] { closed = true; });
        time.advance(2);
        ASSERT_TRUE(closed);
        // A fresh screen for the next case, as SetUp makes it.
        QMVideoPlayerViewController::resetSharedForTesting();
        movie = nullptr;
        player = QMVideoPlayerViewController_iPad::defaultVideoPlayerViewController();
        player->setMoviePlayerFactory(fakeMoviePlayers(&log, &movie));
    }
}

// An inline player opened again after its last video closed, whose new
// video fails before a movie of its own came (its data could not be had):
// the failure is said in the player's area, not in the closed video's
// movie off screen, and its controls offer play, which asks for the video
// again.
TEST_F(TabletControls, AVideoFailingBeforeItsMovieCameSaysSoOnScreenAndPlaysAgainFromItsControls)
{
    platform::Services::root().install<QMPlayerControlPanelFactory>(nullptr);
    auto* host = new View(Rect(0, 100, 720, 400));
    page->view()->addSubview(host);
    QMVideoPlayerHostView::setParentViewController(host, page.get());
    const auto showInline = [&](const QMPlayerVideoItemPtr& item) {
        request = std::make_shared<AlbumRequest>(&log);
        request->item = item;
        QMVideoPlayerPresentation::showInlineVideoPlayerViewController(host, player, request);
        time.advance(0.5);
        request->dataFinished();
        time.advance(0.5);
    };
    showInline(itemWithAddress(1001, QStringLiteral("http://127.0.0.1:1/clip.m3u8")));
    ASSERT_TRUE(movie);
    bool closed = false;
    player->destoryVideoPlayerWithCompletion([&] { closed = true; });
    time.advance(2);
    ASSERT_TRUE(closed);
    movie->state = QMPlayerState::Stopped; // as the movie player's exit at the close leaves it

    showInline(std::make_shared<QMPlayerVideoItem>()); // no address
    ASSERT_TRUE(player->isPlaybackFailed());
    QMPlayerLoadingView_iPad* loading = loadingIn(host);
    ASSERT_TRUE(loading) << "the failure is not in the player's area";
    EXPECT_EQ(loading->loadingViewType(), QMPlayerLoadingKind::Tip);
    EXPECT_EQ(loading->tipText(), QStringLiteral("视频加载失败"));

    ASSERT_TRUE(player->controlPanel()) << "the failed video has no controls";
    auto* panel = qobject_cast<QMPlayerControlPanel_iPad*>(player->controlPanel()->view());
    ASSERT_TRUE(panel);
    panel->layoutIfNeeded();
    ASSERT_TRUE(panel->playBtn());
    EXPECT_EQ(panel->getUserPlaybackState(), 2);
    log.clear();
    uitest::tap(panel->playBtn());
    time.advance(0.5);
    EXPECT_TRUE(log.contains(QStringLiteral("load %1").arg(QMPlayerVideoOrderCurrent))) << log.join(", ").toStdString();
}

namespace {
// The brightest pixel of a side-panel row's sign over a frame of one colour
// (the row's label reaches into the button's lowest points).
int signBrightnessOver(QMPlayerSettingAdditionFunctionalityView& column, int row, QColor frame)
{
    const QList<int> found = buttonLightness(column, row, frame, 6);
    return found.isEmpty() ? 0 : *std::max_element(found.begin(), found.end());
}
} // namespace

// A downloaded play: favourite, subscribe and share are disabled, and look
// it as the download row does when it is disabled, dimmer than every
// enabled row over a dark or a bright frame of the video, so that no tap
// on them seems to be ignored.
TEST_F(TabletControls, ADownloadedPlaysDisabledRowsLookDisabled)
{
    using Column = QMPlayerSettingAdditionFunctionalityView;
    DownloadAnswer answer; // the download row stays disabled
    Column local(VideoAlbum::videoAlbumWithAid(7, 1001, 2), true);
    local.setDelegate(&answer, answer.guard().ref());
    // The same album played on line: download, favourite and share are enabled.
    DownloadAnswer downloadable;
    downloadable.downloadable = true;
    Column online(VideoAlbum::videoAlbumWithAid(7, 1001, 2), false);
    online.setDelegate(&downloadable, downloadable.guard().ref());
    for (int row : {Column::RowFavourite, Column::RowSubscribe, Column::RowShare})
        ASSERT_FALSE(local.getButtonAccordingToBtnTag(Column::kButtonTagBase + row)->isEnabled()) << row;
    for (int row : {Column::RowDownload, Column::RowFavourite, Column::RowShare})
        ASSERT_TRUE(online.getButtonAccordingToBtnTag(Column::kButtonTagBase + row)->isEnabled()) << row;

    for (const QColor frame : {QColor(Qt::black), QColor(Qt::white)}) {
        SCOPED_TRACE(frame.name().toStdString());
        const int disabledDownload = signBrightnessOver(local, Column::RowDownload, frame);
        const int enabledDownload = signBrightnessOver(online, Column::RowDownload, frame);
        for (int row : {Column::RowFavourite, Column::RowSubscribe, Column::RowShare}) {
            const int shown = signBrightnessOver(local, row, frame);
            EXPECT_LE(std::abs(shown - disabledDownload), 10) << row << ": " << shown << " against " << disabledDownload;
            EXPECT_LT(shown + 30, enabledDownload) << row << ": " << shown << " against " << enabledDownload;
        }
    }
    testing_support::saveViewPicture(QStringLiteral("player-side-panel-downloaded"), &local, 2);
}
