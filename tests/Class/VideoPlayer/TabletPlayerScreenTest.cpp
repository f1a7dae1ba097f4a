// The tablet player screen started by pages through its entry points, for
// albums of the sample service, with the real movie player (libmpv on the
// service's short HLS clip) and a pre-roll advert that plays a local clip
// through the movie player too; real time with deadlines. The screen runs
// with plain stand-ins for its panel and navigation bar, except in the tests
// that run it with its own.
#include "PlayRequestSupport.h"
#include "PresentingPage.h"
#include "TabletPlayerDoubles.h"

#include "Class/VideoPlayer/Boards/QMPlayerBoardsHost.h"
#include "Class/VideoPlayer/Boards/QMVPControllerNavigationBar.h"
#include "Class/VideoPlayer/GrowlView+PlayerGrowlViewAddition.h"
#include "Class/VideoPlayer/QMPlayerControlPanel_iPad.h"
#include "Class/VideoPlayer/QMPlayerLoadingView_iPad.h"
#include "Class/VideoPlayer/QMPlayerProgressBar_iPad.h"
#include "Class/VideoPlayer/QMVideoPlayerViewController_iPad+Entry.h"
#include "Class/VideoPlayer/QMVideoPlayerViewController_iPad.h"
#include "modules/AdvertSystem/AdvertSystem/Classes/ASAdvertManagerImpl.h"
#include "modules/AdvertSystem/AdvertSystem/Classes/ASAdvertPictureView.h"
#include "modules/AdvertSystem/AdvertSystem/Classes/ASAdvertPlayerViewController.h"
#include "modules/Utility/Classes/Additions/URLEncoding.h"
#include "modules/Utility/Classes/GrowlView/GrowlView.h"
#include "modules/VideoPlayer/PlayerScreenDoubles.h"
#include "modules/VideoPlayer/QMPlayerCovers.h"
#include "modules/VideoPlayer/QMVideoPlayerHostView.h"
#include "platform/media/MoviePlayer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Testing.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "routes/adverts.h"
#include "routes/media.h"
#include "support/ScreenPictures.h"
#include "support/ViewWaits.h"

#include <QImage>
#include <QJsonDocument>
#include <QPointer>
#include <QTime>

#include <algorithm>

using namespace platform::ui;
using namespace tablet_test;

namespace {

using namespace player_test;
namespace Entry = QMVideoPlayerViewController_iPadEntry;

class TabletScreen : public PlayRequest, protected PresentingPage {
protected:
    void SetUp() override
    {
        PlayRequest::SetUp();
        openPresentingPage();
        neighbours.shell->tabs = page.get();
        player = QMVideoPlayerViewController_iPad::defaultVideoPlayerViewController();
    }
    void TearDown() override
    {
        ClipAdvertPlayer::keepLooping() = false;
        if (QMVideoPlayerViewController::isBeingShowed()) {
            bool closed = false;
            player->dismissPlayerViewControllerWithCompletion([&] { closed = true; });
            EXPECT_TRUE(runUntil([&] { return closed; }, 5000));
        }
        QMVideoPlayerViewController::resetSharedForTesting();
        GrowlView::clearMessages();
        closePresentingPage();
        PlayRequest::TearDown();
    }
    int playingVid() const
    {
        const QMPlayerVideoItemPtr item = player->currentPlayerVideoItem();
        return player->isPlayerPreloadDidFinished() && item ? item->vid : 0;
    }
    bool mainVideoPlaying() const
    {
        return player->videoPlayer() && player->isPlayerPreloadDidFinished()
               && player->videoPlayer()->getPlayaerPlaybackState() == 1;
    }
    // Closes the screen and waits for the has-been-closed notification.
    bool closeAndWait()
    {
        const int before = notes.count(QMVideoPlayerViewControllerHasBeenClosedNotification);
        bool answered = false;
        player->dismissPlayerViewControllerWithCompletion([&] { answered = true; });
        return runUntil([&] {
            return answered && notes.count(QMVideoPlayerViewControllerHasBeenClosedNotification) > before;
        }, 8000);
    }
    // The toasts saying `message` seen so far: each call looks at the toasts
    // up now, so a wait that calls it on every pass sees every toast (each
    // stays up for seconds).
    int toastsSaying(const QString& message)
    {
        for (GrowlView* toast : GrowlView::growlViews())
            if (toast->message() == message && !seenToasts.contains(toast))
                seenToasts.append(toast);
        return int(seenToasts.size());
    }
    // The advert system of the sample service, with every kind of advert on.
    static void useTheSampleAdvertSystem()
    {
        auto& services = platform::Services::root();
        services.install<QMPlayerUserCenterRequests>(nullptr);
        services.install<QMPlayerControlPanelFactory>(nullptr);
        services.install<QMPlayerBoardsFactory>(nullptr);
        services.install<ASAdvertManager>(ASAdvertManagerImpl::defaultAdvertManager());
        services.install<QMPlayerAdvertFactory>(
            std::make_shared<QMPlayerAdvertFactory>(AdvertSystem::advertViewMakers()));
        ConfigurationCenter& config = ConfigurationCenter::sharedCenter();
        config.setIsLoadAdvert(true);
        config.setIsShowVideoAdvert(true);
        config.setIsShowPauseAdvert(true);
        config.setMaxLoadOadAdvertTime(60);
        platform::media::MoviePlayer::setOutputs({true, false});
    }
    // Whether `view` is drawn over `other`: the first of its ancestors (or
    // itself) beside `other` comes after it among their superview's subviews.
    static bool stackedAbove(View* view, View* other)
    {
        for (View* v = view; v && v->superview(); v = v->superview())
            if (v->superview() == other->superview()) {
                const std::vector<View*> order = v->superview()->subviews();
                return std::find(order.begin(), order.end(), v) > std::find(order.begin(), order.end(), other);
            }
        return false;
    }
    // The screen's own panel, loading view and boards, and no adverts: the
    // neighbours' defaults. Only the shell stays a double.
    static void useOwnPanelAndBoards()
    {
        auto& services = platform::Services::root();
        services.install<QMPlayerUserCenterRequests>(nullptr);
        services.install<ASAdvertManager>(nullptr);
        services.install<QMPlayerAdvertFactory>(nullptr);
        services.install<QMPlayerControlPanelFactory>(nullptr);
        services.install<QMPlayerBoardsFactory>(nullptr);
    }
    // The screen with its own panel plays an album inline in a view of the
    // page at `place`, its picture drawn.
    void playInlineWithOwnPanel(const Rect& place = Rect(100, 100, 640, 360))
    {
        useOwnPanelAndBoards();
        platform::media::MoviePlayer::setOutputs({true, false});
        auto* host = new View(place);
        page->view()->addSubview(host);
        QMVideoPlayerHostView::setParentViewController(host, page.get());
        Entry::showInlineVideoPlayerViewControllerWithVideoAlbum(host, VideoAlbum::videoAlbumWithAid(2002),
                                                                 QVariantMap());
    }
    // The inline player in a view of the page, its pre-roll advert (the
    // local clip, looping) playing; null, with a failure, when it does not.
    ClipAdvertPlayer* playInlineWithLoopingAdvert()
    {
        neighbours.onePreRollAdvert();
        ClipAdvertPlayer::keepLooping() = true;
        auto* host = new View(Rect(100, 100, 480, 270));
        page->view()->addSubview(host);
        QMVideoPlayerHostView::setParentViewController(host, page.get());
        Entry::showInlineVideoPlayerViewControllerWithVideoAlbum(host, VideoAlbum::videoAlbumWithAid(2002),
                                                                 QVariantMap());
        if (!runUntil([&] { return player->beingShowAd() && player->advertPlayerVC(); }, 10000)) {
            ADD_FAILURE() << "no advert came";
            return nullptr;
        }
        auto* advert = static_cast<ClipAdvertPlayer*>(player->advertPlayerVC());
        if (!runUntil([advert] { return advertIsPlaying(advert); }, 10000)) {
            ADD_FAILURE() << "the advert did not play";
            return nullptr;
        }
        return advert;
    }
    static bool advertIsPlaying(ClipAdvertPlayer* advert)
    {
        return advert->moviePlayer()
               && advert->moviePlayer()->playbackState() == platform::media::MoviePlaybackState::Playing;
    }
    // 1 playing, 2 paused (0 without a movie player).
    int movieState() const { return player->videoPlayer() ? player->videoPlayer()->getPlayaerPlaybackState() : 0; }
    FakeControlPanel* panel() const { return static_cast<FakeControlPanel*>(player->controlPanel()); }

    TabletNeighbours neighbours;
    QMVideoPlayerViewController_iPad* player = nullptr;
    QList<QPointer<GrowlView>> seenToasts;
    player_screen_test::ScreenNotes notes{QMVideoPlayerViewControllerWillBePresentedNotification,
                                          QMVideoPlayerViewControllerHasBeenClosedNotification,
                                          QMVPVideoPlayerViewControllerWillStartPlay};
};

const QString kMemberSkipToast = QStringLiteral("尊敬的会员，已为您跳过广告");

// A panel that tells how many are told of its deletion.
class WatchedPanel : public View {
public:
    using View::View;
    int deletionWatchers() const { return receivers(SIGNAL(destroyed(QObject*))); }
};

// The download sheet: a plain full-screen view (the detail page's own sheet
// is built above this library; MidPageTest opens it over the detail page).
class PlainDownloadSheet : public QMPlayerDownloadSelectionSheet {
public:
    View* view() override { return m_view.data(); }
    void setShouldShowDownloadAnimation(bool) override {}
    void setVideoAlbum(const VideoAlbumPtr&) override {}
    void setupUi() override {}
    void reloadData() override {}

private:
    QPointer<View> m_view = new View(Rect(0, 0, 1024, 768));
};

// Writes down the will-begin-play notifications with their userInfo.
struct BeginPlayNotes {
    BeginPlayNotes()
    {
        token = platform::NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(QMVPVideoPlayerViewControllerWillBeginPlayVideo), nullptr,
            [this](const platform::Notification& note) { userInfos << note.userInfo; });
    }
    QList<QVariantMap> userInfos;
    platform::ObserverToken token;
};

} // namespace

TEST_F(TabletScreen, AnActionEntryPresentsThePlayerWithTheSourceDataOfItsArgument)
{
    const QByteArray json = QJsonDocument::fromVariant(QVariantMap{
        {"sourcedata", QVariantMap{{"channeled", "1000120001"}, {"preid", "pre-77"}}}}).toJson(QJsonDocument::Compact);
    const QString argument = URLEncodeExtended::urlEncodedStringUsingEncoding(QString::fromUtf8(json), "UTF-8");
    ASSERT_FALSE(argument.contains('{'));
    QMVideoPlayerViewController_iPad::playActionVideoWithSid("2002", "2", "", "300145", argument);
    ASSERT_TRUE(runUntil([&] { return notes.count(QMVideoPlayerViewControllerWillBePresentedNotification) == 1; }));
    EXPECT_EQ(page->presentedViewController(), player);
    EXPECT_EQ(notes.count(QMVPVideoPlayerViewControllerWillStartPlay), 1);
    const QVariantMap userInfo = player->playRequestUserInfo();
    EXPECT_EQ(userInfo.value(kUserInfoKeyPlayerSourceID).toString(), QStringLiteral("1000120001"));
    EXPECT_EQ(userInfo.value(kUserInfoKeyPlayerPreID).toString(), QStringLiteral("pre-77"));
    ASSERT_TRUE(runUntil([&] { return playingVid() == 300145; }, 10000));
    ASSERT_TRUE(closeAndWait());

    // Bad or missing JSON adds nothing; a live entry without an address presents nothing.
    for (const QString& bad : {QStringLiteral("%7Bbroken"), QString(), QStringLiteral("%5B1%2C2%5D")}) {
        QMVideoPlayerViewController_iPad::playActionVideoWithSid("2002", "2", "", "300145", bad);
        EXPECT_FALSE(player->playRequestUserInfo().contains(kUserInfoKeyPlayerSourceID)) << bad.toStdString();
        ASSERT_TRUE(closeAndWait());
    }
    QMVideoPlayerViewController_iPad::playActionLiveVideoWithVid("5", "", "");
    EXPECT_FALSE(player->videoManager());
    EXPECT_FALSE(QMVideoPlayerViewController::isBeingShowed());
}

TEST_F(TabletScreen, APagePresentsThePlayerAndAViewShowsItInlineAndBothClose)
{
    // Modal over the page.
    Entry::presentVideoPlayerViewControllerWithVideoAlbum(page.get(), VideoAlbum::videoAlbumWithAid(2002),
                                                          QVariantMap{{kUserInfoKeyPlayerSourceID, "10001"}});
    ASSERT_TRUE(runUntil([&] { return playingVid() != 0; }, 10000));
    EXPECT_EQ(page->presentedViewController(), player);
    EXPECT_EQ(player->videoPlayerType(), QMPlayerTypeOnline);
    EXPECT_EQ(player->viewMode(), 1);
    EXPECT_TRUE(player->navigationBar());
    EXPECT_TRUE(player->controlPanel());
    ASSERT_TRUE(closeAndWait());
    EXPECT_EQ(page->presentedViewController(), nullptr);
    EXPECT_FALSE(player->controlPanel());
    EXPECT_FALSE(player->navigationBar());

    // Inline in a view of the page.
    auto* host = new View(Rect(100, 100, 480, 270));
    page->view()->addSubview(host);
    QMVideoPlayerHostView::setParentViewController(host, page.get());
    Entry::showInlineVideoPlayerViewControllerWithVideoAlbum(host, VideoAlbum::videoAlbumWithAid(2002), QVariantMap());
    ASSERT_TRUE(runUntil([&] { return playingVid() != 0; }, 10000));
    EXPECT_EQ(player->view()->superview(), host);
    EXPECT_EQ(player->videoPlayerType(), QMPlayerTypeOnline | QMPlayerTypeInline);
    EXPECT_EQ(player->viewMode(), 0);
    EXPECT_FALSE(player->navigationBar());
    EXPECT_FALSE(player->settingAdditionView());
    ASSERT_TRUE(closeAndWait());
    EXPECT_EQ(player->view()->superview(), nullptr);
    EXPECT_FALSE(QMVideoPlayerViewController::isBeingShowed());

    // Nothing without an album.
    Entry::presentVideoPlayerViewControllerWithVideoAlbum(page.get(), nullptr, 2);
    EXPECT_FALSE(QMVideoPlayerViewController::isBeingShowed());
}

TEST_F(TabletScreen, APreRollAdvertHoldsTheMainVideoUntilItEnds)
{
    neighbours.onePreRollAdvert();
    ClipAdvertPlayer::keepLooping() = true;
    BeginPlayNotes begins;
    // The page asks for play as the advert arrives, before the main video is ready.
    bool readyAtAnswer = true;
    neighbours.adverts->afterAnswer = [&] {
        readyAtAnswer = player->isPlayerPreloadDidFinished();
        QMVideoPlayerViewController_iPad::sharedPlayerPlay();
    };
    Entry::presentVideoPlayerViewControllerWithVideoAlbum(page.get(), VideoAlbum::videoAlbumWithAid(2002), 2);
    ASSERT_TRUE(runUntil([&] { return player->beingShowAd(); }, 10000));
    EXPECT_FALSE(readyAtAnswer);
    ASSERT_EQ(neighbours.adverts->requests.size(), 1u);
    EXPECT_EQ(neighbours.adverts->requests.front().advertType(), ASAdvertTypePreRoll);
    EXPECT_EQ(neighbours.adverts->requests.front().categoryID, QStringLiteral("2002"));
    ASSERT_TRUE(player->advertPlayerVC());
    EXPECT_EQ(player->advertPlayerVC()->view()->superview(), player->videoPlayerView());

    // The advert plays; the main video waits with its controls off.
    auto* advert = static_cast<ClipAdvertPlayer*>(player->advertPlayerVC());
    ASSERT_TRUE(runUntil([&] { return advert->moviePlayer()->currentPlaybackTime() > 0.2; }, 10000));
    ASSERT_TRUE(runUntil([&] { return player->isPlayerPreloadDidFinished(); }, 10000));
    // A play the preload let loose would come 0.2 s later on the scheduler.
    ASSERT_TRUE(testing_support::runUntilSchedulerPasses(0.3));
    EXPECT_FALSE(mainVideoPlaying());
    EXPECT_FALSE(player->playerShouldPlay());
    EXPECT_FALSE(player->play());
    ASSERT_TRUE(panel());
    EXPECT_FALSE(panel()->playBtn()->isEnabled());
    EXPECT_FALSE(panel()->definitionBtn()->isEnabled());
    EXPECT_TRUE(panel()->view()->isHidden());
    EXPECT_TRUE(begins.userInfos.isEmpty());
    EXPECT_TRUE(player->advertPlayerVC()->formalVideoPreloadFinishedDate().isValid());

    // Its end posts the will-begin-play notification with the advert's time and plays the video.
    ClipAdvertPlayer::keepLooping() = false;
    ASSERT_TRUE(runUntil([&] { return !player->beingShowAd(); }, 10000));
    ASSERT_EQ(begins.userInfos.size(), 1);
    const QVariantMap info = begins.userInfos.first();
    ASSERT_TRUE(info.contains(kPlayAdvertDurationFromFormalVideoPreloadFinished));
    EXPECT_GE(info.value(kPlayAdvertDurationFromFormalVideoPreloadFinished).toInt(), 0);
    EXPECT_FALSE(player->advertPlayerVC());
    ASSERT_TRUE(runUntil([&] { return mainVideoPlaying(); }, 10000));
    EXPECT_TRUE(panel()->playBtn()->isEnabled());
    EXPECT_FALSE(panel()->view()->isHidden());
}

// A panel laid over the page holds the inline player, its advert as well as
// its video; lifted, the player plays again when it played as it was
// covered, and only then. A panel the host lies in does not cover it, and a
// page out of sight keeps its player held after the panel over it is gone.
TEST_F(TabletScreen, APanelOverTheInlinePlayerHoldsItAndItsAdvertUntilItIsLifted)
{
    ClipAdvertPlayer* advert = playInlineWithLoopingAdvert();
    ASSERT_TRUE(advert);
    const auto advertPlays = [advert] { return advertIsPlaying(advert); };

    const auto covers = platform::service<QMPlayerCovers>();
    auto* panel = new WatchedPanel(Rect(0, 20, 1024, 692));
    window->addSubview(panel);
    covers->cover(panel);
    EXPECT_TRUE(player->isHeld());
    EXPECT_TRUE(runUntil([&] { return !advertPlays(); }, 3000)) << "the advert plays on under the panel";
    covers->lift(panel);
    EXPECT_FALSE(player->isHeld());
    EXPECT_TRUE(runUntil(advertPlays, 3000)) << "the advert stays paused once the panel is gone";

    // The video after the advert, covered while it plays and while it is paused.
    ClipAdvertPlayer::keepLooping() = false;
    ASSERT_TRUE(runUntil([&] { return !player->beingShowAd() && mainVideoPlaying(); }, 20000));
    covers->cover(panel);
    EXPECT_TRUE(runUntil([&] { return movieState() == 2; }, 3000)) << "the video plays on under the panel";
    covers->lift(panel);
    EXPECT_TRUE(runUntil([&] { return movieState() == 1; }, 3000)) << "the video stays paused once the panel is gone";
    player->pause();
    ASSERT_EQ(movieState(), 2);
    covers->cover(panel);
    covers->lift(panel);
    ASSERT_FALSE(player->isHeld());
    // A play would come 0.2 s after the panel went, on the scheduler.
    ASSERT_TRUE(testing_support::runUntilSchedulerPasses(0.3));
    EXPECT_EQ(movieState(), 2) << "a video paused before the panel came plays when it goes";
    ASSERT_TRUE(player->play());
    ASSERT_TRUE(runUntil([&] { return movieState() == 1; }, 3000));

    // Laid and lifted again and again (an overlay kept for reuse), the panel
    // is let go each time: nothing of the covers stays watching it.
    const int watchers = panel->deletionWatchers();
    for (int i = 0; i < 20; ++i) {
        covers->cover(panel);
        covers->lift(panel);
    }
    EXPECT_EQ(panel->deletionWatchers(), watchers) << "each cover left a connection on the panel";
    ASSERT_FALSE(player->isHeld());
    ASSERT_TRUE(runUntil([&] { return movieState() == 1; }, 3000));

    // The page's own view holds the host: it covers nothing.
    covers->cover(page->view());
    EXPECT_FALSE(player->isHeld());
    covers->lift(page->view());
    // Nor does a panel on no screen (on a page that went out of sight).
    panel->removeFromSuperview();
    covers->cover(panel);
    EXPECT_FALSE(player->isHeld());
    covers->lift(panel);
    window->addSubview(panel);

    // A page out of sight, then shown with a panel over it: held until both
    // are gone; a panel deleted without being lifted is lifted with it.
    page->runAppearance(false, false, {});
    EXPECT_TRUE(player->isHeld());
    covers->cover(panel);
    page->runAppearance(true, false, {});
    EXPECT_TRUE(player->isHeld()) << "the player was let go with a panel over it";
    delete panel;
    EXPECT_TRUE(runUntil([&] { return !player->isHeld(); }, 3000));
    EXPECT_TRUE(covers->isEmpty());
    EXPECT_TRUE(runUntil([&] { return movieState() == 1; }, 3000));
}

// The player's own panels lie over it and hold it, its advert as well as its
// video: the advert's click-through page and the download sheet. Closed,
// each lets the advert play on.
TEST_F(TabletScreen, TheAdvertsPageAndTheDownloadSheetHoldThePlayerUntilTheyClose)
{
    auto adverts = std::make_shared<QMPlayerAdvertFactory>(*platform::service<QMPlayerAdvertFactory>());
    adverts->webPoster = [](const Rect& frame) { return std::make_unique<PlainWebPoster>(frame); };
    platform::Services::root().install<QMPlayerAdvertFactory>(adverts);
    auto sheets = std::make_shared<QMPlayerDetailPageFactory>();
    sheets->downloadSelection = [](QMPlayerDownloadSelectionSheetDelegate*) {
        return std::make_unique<PlainDownloadSheet>();
    };
    platform::Services::root().install<QMPlayerDetailPageFactory>(sheets);
    ClipAdvertPlayer* advert = playInlineWithLoopingAdvert();
    ASSERT_TRUE(advert);
    const auto advertPlays = [advert] { return advertIsPlaying(advert); };

    // The advert's page, over the whole screen of the inline player.
    player->advertPlayerViewControllerShowWebView(advert, neighbours.adverts->adverts.first());
    ASSERT_TRUE(player->advertWebPosterView());
    EXPECT_EQ(player->advertWebPosterView()->view()->superview(), page->view());
    EXPECT_TRUE(player->isHeld());
    EXPECT_TRUE(runUntil([&] { return !advertPlays(); }, 3000)) << "the advert plays on under its page";
    player->advertWebPosterView()->onClose();
    EXPECT_FALSE(player->advertWebPosterView());
    EXPECT_FALSE(player->isHeld());
    EXPECT_TRUE(runUntil(advertPlays, 3000)) << "the advert stays paused once its page is gone";

    // The download sheet over the player's view, closed by the sheet.
    player->showMidPageDownloadSelectionVC();
    ASSERT_TRUE(player->downloadSelectionViewCtrl());
    EXPECT_TRUE(player->isHeld());
    EXPECT_TRUE(runUntil([&] { return !advertPlays(); }, 3000)) << "the advert plays on under the download sheet";
    player->closeDownloadSelectionViewController();
    EXPECT_FALSE(player->isHeld());
    EXPECT_TRUE(runUntil(advertPlays, 3000)) << "the advert stays paused once the download sheet is gone";
    EXPECT_TRUE(platform::service<QMPlayerCovers>()->isEmpty());
}

// A member who logs in from the advert's skip offer has the advert ended at
// once, as the login board goes, with the toast; the main video follows.
TEST_F(TabletScreen, AMemberWhoLogsInFromTheSkipOfferHasTheAdvertEndedAtOnce)
{
    ClipAdvertPlayer* advert = playInlineWithLoopingAdvert();
    ASSERT_TRUE(advert);
    player->advertPlayerViewControllerDelegateAlertSkipAdvert(advert);
    ASSERT_EQ(neighbours.shell->logins.size(), 1);
    EXPECT_TRUE(player->beingShowAd());

    user->passport = QStringLiteral("member");
    user->vip = true;
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(kLoginViewDidRemoveUI));
    EXPECT_FALSE(player->beingShowAd());
    EXPECT_FALSE(player->advertPlayerVC());
    EXPECT_EQ(toastsSaying(kMemberSkipToast), 1);
    ASSERT_TRUE(runUntil([&] {
        toastsSaying(kMemberSkipToast);
        return mainVideoPlaying();
    }, 10000));
    EXPECT_EQ(toastsSaying(kMemberSkipToast), 1);
}

// The player's toasts belong to the page the player shows on: the member's
// skipped-advert toast of an inline player goes once another page covers
// the player's page, and a toast of the full-screen player (its own, or its
// boards') goes when the player closes, instead of staying over the page
// that comes.
TEST_F(TabletScreen, PlayerToastsGoWithThePageThePlayerShowsOn)
{
    ClipAdvertPlayer* advert = playInlineWithLoopingAdvert();
    ASSERT_TRUE(advert);
    player->advertPlayerViewControllerDelegateAlertSkipAdvert(advert);
    user->passport = QStringLiteral("member");
    user->vip = true;
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(kLoginViewDidRemoveUI));
    ASSERT_EQ(toastsSaying(kMemberSkipToast), 1);
    QPointer<GrowlView> skipped = seenToasts.front();
    ASSERT_TRUE(skipped && skipped->superview());
    EXPECT_EQ(skipped->page(), page.get());
    auto cover = std::make_unique<ViewController>();
    page->presentViewController(cover.get(), false);
    EXPECT_FALSE(skipped && skipped->superview()) << "the toast stays over the page that covers the player's";
    EXPECT_TRUE(GrowlView::growlViews().empty());
    page->dismissViewControllerAnimated(false);
    ASSERT_TRUE(closeAndWait());

    // The boards' toast through a host that keeps the shared toast, and
    // with no host at all, goes like the player's own.
    struct SharedToastHost : QMPlayerBoardsHost {
        explicit SharedToastHost(QMVideoPlayerViewController* shown) : shown(shown) {}
        QMVideoPlayerViewController* playerViewController() override { return shown; }
        void layoutWidgetsForStyle(int) override {}
        View* controlPanel() const override { return nullptr; }
        void playRecommandCategoryVideo(const VideoAlbumPtr&, std::function<void()>) override {}
        QMVideoPlayerViewController* shown;
    };
    const struct {
        const char* text;
        std::function<void(const QString&)> show;
    } fullScreenToasts[] = {
        {"全屏的", [](const QString& text) { PlayerGrowlViewAddition::showPlayerGrowlViewWithMessage(text, 3.0); }},
        {"选集的", [&](const QString& text) { SharedToastHost(player).showPlayerGrowlViewWithMessage(text); }},
        {"无主的",
         [](const QString& text) {
             QMPlayerBoards::setToastHost(nullptr);
             QMPlayerBoards::showPlayerGrowlViewWithMessage(text);
         }},
    };
    for (const auto& row : fullScreenToasts) {
        SCOPED_TRACE(row.text);
        Entry::presentVideoPlayerViewControllerWithVideoAlbum(page.get(), VideoAlbum::videoAlbumWithAid(2002), 2);
        ASSERT_TRUE(runUntil([&] { return page->presentedViewController() == player && player->isVisible(); }, 10000));
        row.show(QString::fromUtf8(row.text));
        QPointer<GrowlView> fullScreen;
        for (GrowlView* toast : GrowlView::growlViews())
            if (toast->message() == QString::fromUtf8(row.text))
                fullScreen = toast;
        ASSERT_TRUE(fullScreen);
        EXPECT_EQ(fullScreen->page(), player);
        ASSERT_TRUE(closeAndWait());
        EXPECT_FALSE(fullScreen && fullScreen->superview()) << "the toast stays after its player closed";
    }
}

// The advert system of the sample service on each kind of account: a
// member's pre-roll answer makes no advert player, so nothing of it shows
// and no exposure, pingback or finish goes to the service, and the toast
// says once that it was skipped; anyone else sees the advert as before,
// without the toast.
TEST_F(TabletScreen, AMembersPreRollIsCutBeforeItShowsAndIsNeverReported)
{
    struct Account {
        const char* name;
        QString passport;
        bool vip;
        bool advertShows;
    };
    const Account accounts[] = {
        {"member", QStringLiteral("member"), true, false},
        {"logged-in non-member", QStringLiteral("viewer"), false, true},
        {"logged out", QString(), false, true},
    };
    useTheSampleAdvertSystem();
    int advertPlayersMade = 0;
    auto counting = std::make_shared<QMPlayerAdvertFactory>(*platform::service<QMPlayerAdvertFactory>());
    counting->advertPlayer = [&, make = counting->advertPlayer](const Rect& frame,
                                                                ASAdvertPlayerViewControllerDelegate* delegate) {
        ++advertPlayersMade;
        return make(frame, delegate);
    };
    platform::Services::root().install<QMPlayerAdvertFactory>(counting);
    for (const Account& account : accounts) {
        SCOPED_TRACE(account.name);
        user->passport = account.passport;
        user->vip = account.vip;
        sample::adverts::reset();
        advertPlayersMade = 0;
        GrowlView::clearMessages();
        seenToasts.clear();
        const auto answered = [] {
            for (const std::string& request : sample::adverts::requests())
                if (request.find("pt=oad") != std::string::npos)
                    return true;
            return false;
        };
        Entry::presentVideoPlayerViewControllerWithVideoAlbum(page.get(), VideoAlbum::videoAlbumWithAid(2002), 2);
        if (account.advertShows) {
            // The advert plays and is reported; no toast.
            ASSERT_TRUE(runUntil([&] {
                toastsSaying(kMemberSkipToast);
                return !sample::adverts::trackingNames().empty();
            }, 15000));
            EXPECT_EQ(advertPlayersMade, 1);
            EXPECT_TRUE(player->beingShowAd());
        } else {
            // The answer came and the main video plays, its first second past.
            ASSERT_TRUE(runUntil([&] {
                toastsSaying(kMemberSkipToast);
                return answered() && mainVideoPlaying() && player->currentPlayerPlaybackTime() > 1.0;
            }, 15000));
            EXPECT_EQ(advertPlayersMade, 0);
            EXPECT_FALSE(player->beingShowAd());
            const std::vector<std::string> reported = sample::adverts::trackingNames();
            EXPECT_TRUE(reported.empty()) << reported.front();
        }
        EXPECT_EQ(toastsSaying(kMemberSkipToast), account.advertShows ? 0 : 1);
        ASSERT_TRUE(closeAndWait());
    }
}

// Writes the full-screen tablet player with its panels over a playing frame
// to the picture "tablet-player".
TEST_F(TabletScreen, TheFullScreenTabletPlayerShowsItsPanelsOverThePlayingFrame)
{
    platform::media::MoviePlayer::setOutputs({true, false});
    Entry::presentVideoPlayerViewControllerWithVideoAlbum(page.get(), VideoAlbum::videoAlbumWithAid(2002), 2);
    ASSERT_TRUE(runUntil([&] { return playingVid() != 0 && player->currentPlayerPlaybackTime() > 0.8; }, 15000));
    ASSERT_TRUE(player->settingAdditionView());
    player->pause();
    ASSERT_TRUE(runUntil([&] { return movieState() == 2; }, 5000));
    ASSERT_TRUE(testing_support::runUntilAnimationsEnd(player->view()));
    const QString path = testing_support::saveScreenPicture("tablet-player");
    ASSERT_FALSE(path.isEmpty());
    const QImage picture(path);
    ASSERT_FALSE(picture.isNull());
    // The side panel's labels are drawn at the left edge.
    EXPECT_TRUE(uitest::findViewWithText(QStringLiteral("收藏")));
    EXPECT_TRUE(uitest::findViewWithText(QStringLiteral("分享")));
}

// Writes the full-screen tablet player with its own control panel and
// navigation bar over a paused frame to the picture "tablet-plugged".
TEST_F(TabletScreen, TheFullScreenPlayerShowsItsOwnPanelAndNavigationBarAndThePanelPausesAndResumes)
{
    useOwnPanelAndBoards();
    platform::media::MoviePlayer::setOutputs({true, false});
    Entry::presentVideoPlayerViewControllerWithVideoAlbum(page.get(), VideoAlbum::videoAlbumWithAid(2002), 2);
    ASSERT_TRUE(runUntil(
        [&] {
            return player->isPlayerPreloadDidFinished() && movieState() == 1 && player->currentPlayerPlaybackTime() > 0.8;
        },
        15000));
    ASSERT_EQ(player->viewMode(), 1);
    player->showOverlayView(true);

    // The screen's own panel on its overlay, in the full-screen place, and its loading view.
    ASSERT_TRUE(player->controlPanel());
    auto* panel = qobject_cast<QMPlayerControlPanel_iPad*>(player->controlPanel()->view());
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->superview(), player->overlay());
    EXPECT_EQ(panel->currentControlPanelStype(), 2);
    EXPECT_EQ(panel->frame(), Rect(0, 606, 1024, 142));
    EXPECT_TRUE(dynamic_cast<QMPlayerLoadingViewInterface*>(player->loadingView));

    // Its navigation bar, with the episode list of a series.
    ASSERT_TRUE(player->navigationBar());
    auto* bar = qobject_cast<QMVPControllerNavigationBar_iPad*>(player->navigationBar()->view());
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->superview(), player->overlay());
    auto* list = qobject_cast<QMNavigationBarListButton*>(bar->viewWithTag(kNavigationBarVideoListButtonTag));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->listTitle().value_or(QString()), QStringLiteral("剧集"));

    // The panel's play button pauses the movie player and plays it again.
    ASSERT_TRUE(uitest::tap(panel->playBtn()));
    ASSERT_TRUE(runUntil([&] { return movieState() == 2; }, 5000));
    EXPECT_EQ(player->controlPanel()->getUserPlaybackState(), 2);
    const double pausedAt = player->videoPlayer()->currentPlaybackTime();
    player->showOverlayView(true);
    ASSERT_TRUE(uitest::tap(panel->playBtn()));
    ASSERT_TRUE(runUntil([&] { return movieState() == 1; }, 5000));
    EXPECT_EQ(player->controlPanel()->getUserPlaybackState(), 1);
    ASSERT_TRUE(runUntil([&] { return player->videoPlayer()->currentPlaybackTime() > pausedAt + 0.2; }, 5000));

    // Paused for the picture, with the overlay up.
    player->showOverlayView(true);
    ASSERT_TRUE(uitest::tap(panel->playBtn()));
    ASSERT_TRUE(runUntil([&] { return movieState() == 2; }, 5000));
    player->showOverlayView(true);
    ASSERT_TRUE(testing_support::runUntilAnimationsEnd(player->view())) << "the fades did not end";

    const QString path = testing_support::saveScreenPicture("tablet-plugged");
    ASSERT_FALSE(path.isEmpty());
    const QImage picture(path);
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(uitest::isShown(panel));
    EXPECT_TRUE(uitest::isShown(bar));
    int lit = 0;
    for (int x = 100; x < 900; x += 8)
        lit += qGray(picture.pixel(x, 300)) > 40;
    EXPECT_GT(lit, 10); // the frame shows between the bar and the panel

    // The episode list slides in down the right edge; the panel hides what
    // of it runs under the panel.
    ASSERT_TRUE(uitest::tap(list));
    ASSERT_TRUE(testing_support::runUntilAnimationsEnd(player->view())) << "the slide did not end";
    EXPECT_EQ(testing_support::pixelsShowingThrough(panel), 0);
    testing_support::saveScreenPicture("tablet-episode-list");
}

// A film runs out on a player that waits for a replay, inline and full
// screen: the panel's play button shows play, not pause, and full screen
// (where the bar stays up after the end) its tap plays the film again (the
// picture "tablet-replay-wait").
TEST_F(TabletScreen, AnEndedVideoWaitingForAReplayOffersPlayAndItsTapPlaysItAgain)
{
    useOwnPanelAndBoards();
    platform::media::MoviePlayer::setOutputs({true, false});
    const int type = QMPlayerTypeOnline | QMPlayerTypeNoRelatedAlbum;
    for (const bool full : {false, true}) {
        SCOPED_TRACE(full ? "full screen" : "inline");
        player->supportReplayMode = true;
        if (full) {
            Entry::presentVideoPlayerViewControllerWithVideoAlbum(page.get(), VideoAlbum::videoAlbumWithAid(1001), type);
        } else {
            auto* host = new View(Rect(100, 100, 640, 360));
            page->view()->addSubview(host);
            QMVideoPlayerHostView::setParentViewController(host, page.get());
            Entry::showInlineVideoPlayerViewControllerWithVideoAlbum(host, VideoAlbum::videoAlbumWithAid(1001), type,
                                                                     QVariantMap());
        }
        const QString prefix = full ? QStringLiteral("PlayerFullScreen-Btn-") : QStringLiteral("PlayerInLine-Btn-");
        const auto button = [&]() -> Button* {
            auto* panel = player->controlPanel()
                              ? qobject_cast<QMPlayerControlPanel_iPad*>(player->controlPanel()->view())
                              : nullptr;
            return panel ? panel->playBtn() : nullptr;
        };
        const auto shown = [&] { return button() ? button()->imageForState(ControlStateNormal).name() : QString(); };
        const auto shows = [&](const char* kind) { return shown() == prefix + kind + QStringLiteral("-Normal.png"); };
        const auto waitsForReplay = [&] {
            auto* loading = dynamic_cast<QMPlayerLoadingViewInterface*>(player->loadingView);
            auto* view = loading ? qobject_cast<QMPlayerLoadingView_iPad*>(loading->view()) : nullptr;
            return view && view->loadingViewType() == QMPlayerLoadingKind::WaitingForReplay;
        };
        ASSERT_TRUE(runUntil([&] { return mainVideoPlaying() && shows("Pause"); }, 15000));
        ASSERT_EQ(player->viewMode(), full ? 1 : 0);

        // The film runs out.
        ASSERT_TRUE(runUntil(waitsForReplay, 20000)) << "the film did not end in a wait for a replay";
        EXPECT_TRUE(shows("Play")) << shown().toStdString();
        EXPECT_EQ(player->controlPanel()->getUserPlaybackState(), 2);
        if (full) {
            player->showOverlayView(true);
            ASSERT_TRUE(testing_support::runUntilAnimationsEnd(player->view())) << "the overlay's fade did not end";
            EXPECT_FALSE(testing_support::saveScreenPicture(QStringLiteral("tablet-replay-wait")).isEmpty());
            ASSERT_TRUE(uitest::tap(button()));
            EXPECT_TRUE(runUntil([&] { return mainVideoPlaying() && shows("Pause"); }, 15000))
                << "the tap did not play the film again";
        }
        ASSERT_TRUE(closeAndWait());
    }
}

// The full-screen player with the advert system of the sample service: its
// pre-roll adverts with the countdown and the skip offer (the picture
// "tablet-preroll"), then the main video, and the pause picture when the
// panel pauses it (the picture "tablet-pause-advert").
TEST_F(TabletScreen, TheAdvertSystemPlaysItsPreRollAndShowsThePausePicture)
{
    useTheSampleAdvertSystem();
    Entry::presentVideoPlayerViewControllerWithVideoAlbum(page.get(), VideoAlbum::videoAlbumWithAid(2002), 2);
    ASSERT_TRUE(runUntil(
        [&] {
            return player->advertPlayerVC()
                && player->advertPlayerVC()->playerState() == ASAdvertPlayerState::Playing;
        },
        15000));
    auto* advert = static_cast<ASAdvertPlayerViewController*>(player->advertPlayerVC());
    EXPECT_EQ(advert->view()->superview(), player->videoPlayerView());
    // The two adverts of the pre-roll play the sample clip each.
    EXPECT_EQ(advert->timerLbl()->text(), QString::number(2 * sample::kClipSeconds).rightJustified(2, QLatin1Char('0')));
    // A frame of the advert is up: its picture lights the video's area.
    ASSERT_TRUE(advert->player() && advert->player()->moviePlayer());
    View* video = advert->player()->moviePlayer()->view();
    const auto litPixels = [&] {
        testing_support::paintPosted();
        const QImage screen = Screen::mainScreen()->render();
        const Point origin = uitest::screenPointOf(video, Point(0, 0));
        int lit = 0;
        for (int y = 0; y < int(video->bounds().height()); y += 8)
            for (int x = 0; x < int(video->bounds().width()); x += 8)
                lit += screen.valid(int(origin.x) + x, int(origin.y) + y)
                    && qGray(screen.pixel(int(origin.x) + x, int(origin.y) + y)) > 40;
        return lit;
    };
    ASSERT_TRUE(runUntil([&] { return litPixels() > 10; }, 5000)) << "no frame of the advert shows";
    ASSERT_TRUE(uitest::isShown(advert->skipAdvertBtn()));
    EXPECT_FALSE(testing_support::saveScreenPicture("tablet-preroll").isEmpty());

    // Both adverts play to their ends; then the main video.
    ASSERT_TRUE(runUntil([&] { return !player->beingShowAd(); }, 20000));
    ASSERT_TRUE(runUntil([&] { return mainVideoPlaying() && player->currentPlayerPlaybackTime() > 0.5; }, 15000));

    // The panel's pause brings the pause picture over the paused frame.
    player->showOverlayView(true);
    auto* panel = qobject_cast<QMPlayerControlPanel_iPad*>(player->controlPanel()->view());
    ASSERT_TRUE(panel);
    ASSERT_TRUE(uitest::tap(panel->playBtn()));
    ASSERT_TRUE(runUntil([&] { return movieState() == 2; }, 5000));
    ASSERT_TRUE(runUntil([&] {
        auto* picture = dynamic_cast<ASAdvertPictureView*>(player->pauseAdvertView());
        return picture && picture->imageIsLoaded() && picture->view()->superview() == player->overlay();
    }, 8000));
    player->showOverlayView(true);
    ASSERT_TRUE(testing_support::runUntilAnimationsEnd(player->view())) << "the fades did not end";
    EXPECT_TRUE(uitest::isShown(player->pauseAdvertView()->view()));
    EXPECT_FALSE(testing_support::saveScreenPicture("tablet-pause-advert").isEmpty());

    // One tap on its close button takes the pause picture away; the video stays paused.
    auto* shown = dynamic_cast<ASAdvertPictureView*>(player->pauseAdvertView());
    QPointer<View> picture = shown->view();
    ASSERT_TRUE(shown->closeBtn());
    // Pressed and released a moment apart, as a finger or a mouse does.
    uitest::press(shown->closeBtn());
    runUntil([] { return false; }, 120);
    uitest::release(shown->closeBtn());
    EXPECT_TRUE(runUntil([&] { return !picture || !uitest::isShown(picture); }, 2000));
    EXPECT_EQ(movieState(), 2);
}

// The inline player while its video loads and plays: the gesture picture
// lies on the loading picture under the control bar, which hides what lies
// under it whole (the picture "tablet-inline-playing").
TEST_F(TabletScreen, TheInlineGesturePictureStaysUnderTheControlBar)
{
    playInlineWithOwnPanel();
    // While the video loads, the loading view with its gesture picture is
    // never stacked over the overlay that holds the bar.
    View* guide = nullptr;
    bool guideSeen = false;
    bool guideOverBar = false;
    const auto findGuide = [&] {
        auto* shown = dynamic_cast<QMPlayerLoadingViewInterface*>(player->loadingView);
        View* loading = shown && shown->view()->superview() ? shown->view() : nullptr;
        guide = loading ? loading->viewWithTag(QMPlayerLoadingView_iPad::GuideTag) : nullptr;
        if (guide && player->overlay()) {
            guideSeen = true;
            guideOverBar = guideOverBar || stackedAbove(loading, player->overlay());
        }
    };
    ASSERT_TRUE(runUntil([&] {
        findGuide();
        return playingVid() != 0;
    }, 10000));
    EXPECT_TRUE(guideSeen);
    EXPECT_FALSE(guideOverBar);
    // The bar paints the whole of its area, so that nothing under it (the
    // gesture picture of the next load) shows through.
    player->showOverlayView(true);
    ASSERT_TRUE(testing_support::runUntilAnimationsEnd(player->view())) << "the overlay's fade did not end";
    View* bar = player->controlPanel() ? player->controlPanel()->view() : nullptr;
    ASSERT_TRUE(bar && uitest::isShown(bar));
    EXPECT_EQ(testing_support::pixelsShowingThrough(bar), 0);
    testing_support::saveScreenPicture("tablet-inline-playing");
}

// The control bar's time and its dot show one position at every moment of
// a short video, also on the bars made as the video goes full screen and
// back inline while it plays: the time reads the whole seconds of the place
// where the dot stands.
TEST_F(TabletScreen, TheTimeReadsWhereTheDotStandsAtEveryMomentAndOnEveryBar)
{
    // As wide as the detail page's play window.
    playInlineWithOwnPanel(Rect(100, 100, 720, 405));
    QPointer<QMPlayerProgressBar_iPad> bar;
    const auto findBar = [&] {
        auto* panel = player->controlPanel() ? qobject_cast<QMPlayerControlPanel_iPad*>(player->controlPanel()->view())
                                             : nullptr;
        bar = panel ? panel->tabletProgressBar() : nullptr;
        return bar && bar->duration() > 0;
    };
    ASSERT_TRUE(runUntil([&] { return mainVideoPlaying() && player->currentPlayerPlaybackTime() > 0.5; }, 15000));
    player->showOverlayView(true);
    ASSERT_TRUE(runUntil(findBar, 5000));

    // "HH:MM:SS / HH:MM:SS": the played seconds, -1 when it reads otherwise.
    const auto playedSeconds = [](const QString& text) {
        const QTime played = QTime::fromString(text.section(QStringLiteral(" / "), 0, 0), QStringLiteral("HH:mm:ss"));
        return played.isValid() ? played.msecsSinceStartOfDay() / 1000 : -1;
    };
    QStringList disagreements;
    int looks = 0;
    int switches = 0;
    runUntil([&] {
        if (!findBar())
            return false;
        const double dot = bar->slider()->value() * bar->duration();
        const int label = playedSeconds(bar->timeLabel()->text());
        ++looks;
        if (label < 0 || dot < label - 0.01 || dot >= label + 1 + 0.01)
            disagreements << QStringLiteral("%1 with the dot at %2 s").arg(bar->timeLabel()->text()).arg(dot, 0, 'f', 2);
        // Full screen after 1.2 s, inline again after 2.2 s: a new bar each time.
        if ((switches == 0 && dot > 1.2) || (switches == 1 && dot > 2.2)) {
            player->switchViewMode(switches == 0 ? 1 : 0);
            ++switches;
        }
        return (switches == 2 && dot > 3.0) || disagreements.size() > 5;
    }, 15000);
    EXPECT_EQ(switches, 2);
    EXPECT_EQ(player->viewMode(), 0);
    EXPECT_GT(looks, 20);
    EXPECT_TRUE(disagreements.isEmpty()) << disagreements.join(QStringLiteral("; ")).toStdString();
    // The inline bar with its time under the dot (the picture "tablet-inline-time").
    player->showOverlayView(true);
    ASSERT_TRUE(testing_support::runUntilAnimationsEnd(player->view())) << "the overlay's fade did not end";
    EXPECT_FALSE(testing_support::saveScreenPicture("tablet-inline-time").isEmpty());
}
