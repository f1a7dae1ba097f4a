// The detail page opened from a channel page and by action addresses: the
// skeleton pushed, its logs, the album's information then production data,
// the inline player started at the resume point with the page's source
// codes, the source data of an address, a reload in place, the back button,
// the recommended videos shown in the body and a tap on one of them; its
// video held under the panels laid over it.
#include "MidPageSupport.h"

#include "Class/Controller/viewController/QVLoginViewController.h"
#include "Class/MidPage/BasicInfoCommentPanel.h"
#include "Class/MidPage/MidPageDownloadSelectionViewController.h"
#include "Class/MidPage/MidPageToolBar.h"
#include "Class/MidPage/RecommendVideosViewController.h"
#include "Class/MidPage/ShareManagerViewController.h"
#include "Class/MidPage/VideoListRecommendWindowController.h"
#include "Class/View/VideoViews/VideoPosterView.h"
#include "Class/View/VideoViews/VideoPosterViewFactory.h"
#include "modules/ActionCenter/ActionCenter/ActionAssistance.h"
#include "modules/ActionCenter/ActionCenter/ActionManager.h"
#include "modules/Utility/Classes/Additions/URLEncoding.h"
#include "modules/UserCenter/UserCenter/UserCenter.h"
#include "modules/UserCenter/UserCenter/UserInterface.h"
#include "modules/Utility/Classes/GrowlView/GrowlView.h"
#include "modules/VideoPlayer/QMPlayerCovers.h"
#include "modules/VideoPlayer/QMVideoPlayerHostView.h"
#include "platform/foundation/IdleTimer.h"
#include "platform/foundation/MainThread.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "modules/UserCenter/UserCenter/ProviderItem.h"
#include "platform/ui/Testing.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewControllerRegistry.h"
#include "support/LogCapture.h"
#include "support/ScreenPictures.h"
#include "support/ViewWaits.h"

#include <QJsonDocument>
#include <QLoggingCategory>
#include <QScopeGuard>

#include <functional>
#include <tuple>

using namespace platform::ui;
using namespace midpage_test;

namespace {

class MidPageTest : public MidPageFixture {};

QString midPageTestSourceData(const QVariantMap& sourceData)
{
    const QByteArray json =
        QJsonDocument::fromVariant(QVariantMap{{"sourcedata", sourceData}}).toJson(QJsonDocument::Compact);
    return URLEncodeExtended::urlEncodedStringUsingEncoding(QString::fromUtf8(json), "UTF-8");
}

} // namespace

TEST_F(MidPageTest, AChannelPosterOpensThePageWhichLoadsAndPlaysInlineFromTheResumePoint)
{
    remember(2002, 300145, 1); // inside the four-second sample clip
    const VideoAlbumPtr tapped = posterAlbum(2002, 2, QStringLiteral("Harbour Watch"));
    std::unique_ptr<VideoPosterView> poster(
        VideoPosterViewFactory::getVideoPosterViewWithFrame(Rect(0, 0, 177, 135), 1, false));
    poster->updateVideoPosterView(tapped);
    base->videoViewTouched(poster.get(), QStringLiteral("1000020002"));
    ASSERT_TRUE(runUntil([&] { return !nav->isTransitioning(); }, 3000));

    MidPageSkeletonPage* page = topPage();
    ASSERT_TRUE(page);
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_TRUE(page->isOnShown());
    EXPECT_EQ(page->enterPlayerSource(), QStringLiteral("1000020002"));
    EXPECT_TRUE(base->midPageViewController());
    EXPECT_EQ(shell->boardsDismissed, 1);
    EXPECT_TRUE(logs.contains(QStringLiteral("7012")));
    // The page works on a copy of the tapped album.
    EXPECT_NE(page->videoAlbum(), tapped);
    ASSERT_TRUE(body());

    // Information, then production data, then the inline player.
    ASSERT_TRUE(runUntil([&] { return body()->dataRequestingResultMask() == 0x50000; }, 10000));
    EXPECT_EQ(hits("/set/info2/2002.json"), 1);
    EXPECT_EQ(hits("/set/info_new.json"), 1);
    EXPECT_TRUE(page->headerTitle().startsWith(QStringLiteral("Harbour Watch"))) << page->headerTitle().toStdString();
    ASSERT_TRUE(runUntil([&] { return playingVid() == 300145; }, 15000));
    // The title names the episode that plays.
    EXPECT_TRUE(runUntil([&] { return page->headerTitle() == QStringLiteral("Harbour Watch 45"); }, 5000))
        << page->headerTitle().toStdString();
    PlayWindowController* window = body()->playWindowCtrl();
    EXPECT_EQ(player->containerView(), window->playerHolder());
    EXPECT_EQ(QMVideoPlayerHostView::parentViewController(window->playerHolder()), page);
    EXPECT_EQ(player->videoPlayerType(), QMPlayerTypeOnline | QMPlayerTypeInline);
    const QVariantMap userInfo = player->playRequestUserInfo();
    EXPECT_EQ(userInfo.value(kUserInfoKeyPlayerSourceID).toString(), QStringLiteral("1000020002"));
    EXPECT_TRUE(userInfo.value(kUserInfoKeyFindResumeIndexPath).toBool());
    EXPECT_FALSE(userInfo.contains(kUserInfoKeyPlayerPreID));
    EXPECT_NEAR(player->currentPlayerVideoItem()->historyPlaybackTime(), 1, 0.5);
    EXPECT_TRUE(window->playButton()->isEnabled());
    // The loading cover waits off screen while the video plays.
    QPointer<View> cover = window->loadingView();
    ASSERT_TRUE(cover);
    EXPECT_FALSE(cover->superview());

    // The recommendations follow the playing video: the sample's two albums.
    RecommendVideosViewController* recommendations = body()->videoListRcmdWndCtrl()->recVideosCtrl();
    ASSERT_TRUE(runUntil([&] { return recommendations->recommendVideos().size() == 2; }, 10000));
    EXPECT_FALSE(recommendations->poster(1)->isHidden());
    EXPECT_TRUE(recommendations->poster(2)->isHidden());
    testing_support::saveScreenPicture(QStringLiteral("detail-page"));

    // Back: the player closes, the page goes and the channel page forgets it.
    const int backLogs = int(logs.count(QStringLiteral("7019")));
    page->backButtonDidClick(page->headerBar()->backBtn());
    EXPECT_EQ(logs.count(QStringLiteral("7019")), backLogs + 1);
    ASSERT_TRUE(runUntil([&] { return !QMVideoPlayerViewController::isBeingShowed(); }, 8000));
    ASSERT_TRUE(runUntil([&] { return nav->viewControllers().size() == 1; }, 5000));
    EXPECT_FALSE(base->midPageViewController());
    // The cover went with the play window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(cover);
}

// The play window before (or after) a play: its big play button lies clear
// of the logo's words, which stay readable beside it (the picture
// "detail-play-window-idle").
TEST_F(MidPageTest, ThePlayWindowsButtonLeavesTheLogosWordsClear)
{
    PlayWindowController windowPage;
    window->addSubview(windowPage.view());
    windowPage.view()->setFrame(Rect(150, 100, 720, 405));
    windowPage.playButton()->setHidden(false);
    windowPage.playButton()->setEnabled(true);
    if (View* cover = windowPage.loadingView())
        cover->removeFromSuperview();
    testing_support::paintPosted();
    const QRect logo = testing_support::pixelsChangedBy(windowPage.logoImageView());
    const QRect button = testing_support::pixelsChangedBy(windowPage.playButton());
    ASSERT_FALSE(logo.isNull());
    ASSERT_FALSE(button.isNull());
    EXPECT_FALSE(logo.intersects(button)) << "logo " << logo.x() << "," << logo.y() << " " << logo.width() << "x"
                                          << logo.height() << ", button " << button.x() << "," << button.y() << " "
                                          << button.width() << "x" << button.height();
    testing_support::saveScreenPicture(QStringLiteral("detail-play-window-idle"));
    windowPage.view()->removeFromSuperview();
}

// Sharing to a provider, from the page of a series and of a film: the sheet
// shows the album's poster where its placeholder was (posters are vivid, the
// placeholder grey).
TEST_F(MidPageTest, TheShareSheetShowsThePosterOfASeriesAndOfAFilm)
{
    for (const auto& [aid, cid, title] : {std::tuple{2002, 2, "Harbour Watch"}, std::tuple{1001, 1, "Ferry Lanterns"}}) {
        SCOPED_TRACE(title);
        base->enterMidPageWithVideoAlbum(posterAlbum(aid, cid, QString::fromLatin1(title)), false,
                                         QStringLiteral("1000020002"));
        MidPageSkeletonPage* page = topPage();
        ASSERT_TRUE(page && body());
        ASSERT_TRUE(runUntil([&] { return (body()->dataRequestingResultMask() & 0x10000) != 0; }, 10000));
        auto* bar = qobject_cast<MidPageToolBar*>(page->operationBarCtrl());
        ASSERT_TRUE(bar);
        ASSERT_TRUE(runUntil([&] { return bar->shareBtnState() == ToolBarShare::Available; }, 5000));
        bar->onToolBtnClick(bar->btnShare());
        auto* panel = static_cast<ShareManagerViewController*>(bar->shareMgrViewCtrl());
        ASSERT_TRUE(panel && panel->shareInfoView());
        panel->shareInfoView()->showCommentViewForProvider(std::make_shared<ProviderItem>(
            QVariantMap{{"siteId", 1}, {"provider", "sina"}, {"name", QString::fromUtf8("甲网登录")},
                        {"shareName", QString::fromUtf8("甲网")}, {"feedFlag", true}, {"bindFlag", true}}));
        ImageView* picture = panel->shareInfoView()->commentView()->imageView();
        const auto vividPixels = [&] {
            testing_support::paintPosted();
            const QImage screen = Screen::mainScreen()->render().convertToFormat(QImage::Format_RGB32);
            const Point origin = uitest::screenPointOf(picture, Point(0, 0));
            int vivid = 0;
            for (int y = 0; y < int(picture->bounds().height()); ++y)
                for (int x = 0; x < int(picture->bounds().width()); ++x)
                    vivid += QColor(screen.pixel(int(origin.x) + x, int(origin.y) + y)).hsvSaturation() > 90;
            return vivid;
        };
        const int area = int(picture->bounds().width() * picture->bounds().height());
        EXPECT_TRUE(runUntil([&] { return vividPixels() > area / 2; }, 8000)) << vividPixels() << " of " << area;
        // The card turns over 1 s, its end put on the scheduler as it began:
        // a moment 1 s from now comes after it.
        ASSERT_TRUE(testing_support::runUntilSchedulerPasses(1.0));
        testing_support::saveScreenPicture(QStringLiteral("detail-page-share-sheet-%1").arg(aid));
        panel->closeShareInfoView();
        page->backButtonDidClick(page->headerBar()->backBtn());
        ASSERT_TRUE(runUntil([&] { return nav->viewControllers().size() == 1 && !nav->isTransitioning(); }, 8000));
    }
}

// A film cannot be subscribed: its greyed subscribe icon, tapped, says so
// (the picture "detail-page-not-subscribable").
TEST_F(MidPageTest, TheGreyedSubscribeIconOfAFilmSaysWhyWhenTapped)
{
    base->enterMidPageWithVideoAlbum(posterAlbum(1001, 1, QStringLiteral("Ferry Lanterns")), false,
                                     QStringLiteral("1000020002"));
    MidPageSkeletonPage* page = topPage();
    ASSERT_TRUE(page && body());
    auto* bar = qobject_cast<MidPageToolBar*>(page->operationBarCtrl());
    ASSERT_TRUE(bar);
    ASSERT_TRUE(runUntil([&] { return bar->subscribeState() == ToolBarMark::NotOffered; }, 10000));
    EXPECT_FALSE(bar->btnSubscribe()->isEnabled());
    const auto tip = []() -> GrowlView* {
        for (GrowlView* toast : GrowlView::growlViews())
            if (toast->message() == QString::fromUtf8("该节目暂不支持订阅"))
                return toast;
        return nullptr;
    };
    EXPECT_FALSE(tip());
    const Rect button = bar->btnSubscribe()->bounds();
    uitest::tapAt(uitest::screenPointOf(bar->btnSubscribe(), Point(button.width() / 2, button.height() / 2)));
    EXPECT_TRUE(runUntil([&] { return tip() != nullptr; }, 3000));
    ASSERT_TRUE(testing_support::runUntilAnimationsEnd(tip())) << "the tip did not settle";
    testing_support::saveScreenPicture(QStringLiteral("detail-page-not-subscribable"));
}

TEST_F(MidPageTest, ARecommendedVideoOpensANewBodyWithItsSourceCode)
{
    base->enterMidPageWithVideoAlbum(posterAlbum(2002, 2, QStringLiteral("Harbour Watch")), false,
                                     QStringLiteral("1000020002"));
    MidPageSkeletonPage* page = topPage();
    ASSERT_TRUE(page && body());
    ASSERT_TRUE(runUntil([&] { return playingVid() != 0; }, 15000));
    RecommendVideosViewController* recommendations = body()->videoListRcmdWndCtrl()->recVideosCtrl();
    ASSERT_TRUE(runUntil([&] { return recommendations->recommendVideos().size() == 2; }, 10000));
    MidPageDetailsViewController* first = body();

    VideoPosterView* second = recommendations->poster(1);
    const VideoAlbumPtr chosen = second->videoAlbum();
    ASSERT_TRUE(chosen);
    recommendations->videoViewTouched(second, QString());
    EXPECT_TRUE(logs.contains(QStringLiteral("7017")));
    // A new body over a snapshot of the old one; the shell and its header stay.
    ASSERT_TRUE(runUntil([&] { return body() && body() != first; }, 5000));
    EXPECT_EQ(topPage(), page);
    EXPECT_TRUE(page->reseting());
    EXPECT_FALSE(page->detailPageViewBackup()->image().isNull());
    EXPECT_EQ(page->videoAlbum(), chosen);
    EXPECT_EQ(page->enterPlayerSource(), QStringLiteral("1000060002"));
    ASSERT_TRUE(runUntil([&] { return playingVid() != 0 && player->containerView() == body()->playWindowCtrl()->playerHolder(); },
                         15000));
    EXPECT_EQ(player->playRequestUserInfo().value(kUserInfoKeyPlayerSourceID).toString(), QStringLiteral("1000060002"));
    EXPECT_EQ(nav->viewControllers().size(), 2u);
}

TEST_F(MidPageTest, ActionAddressesOpenThePageAndReloadItWhenItIsOnTop)
{
    // The entry itself: source data, and a malformed argument that changes nothing.
    {
        MidPageSkeletonPage page;
        page.initAlbumVideoWithAid("2002", "2", "", midPageTestSourceData({{"channeled", 1000090001}}));
        EXPECT_EQ(page.enterPlayerSource(), QStringLiteral("1000090001"));
        EXPECT_EQ(page.enterID(), QStringLiteral("0"));
        EXPECT_TRUE(page.preID().isNull());
        EXPECT_TRUE(page.isOnShown());
        EXPECT_EQ(page.baseViewContrller(), base);
        EXPECT_EQ(page.videoAlbum()->aid, 2002);
        for (const QString& bad : {QStringLiteral("%7Bbroken"), QStringLiteral("%5B1%5D"),
                                   midPageTestSourceData({}).replace("sourcedata", "other"), QString()}) {
            page.refreshAlbumVideoWithAid("2002", "2", "", bad);
            EXPECT_EQ(page.enterPlayerSource(), QStringLiteral("1000090001")) << bad.toStdString();
            EXPECT_EQ(page.enterID(), QStringLiteral("0"));
        }
        MidPageSkeletonPage single;
        single.initSingleVideoWithAid("2002", "2", "101;103", "300145",
                                      midPageTestSourceData({{"channeled", "1000120001"}, {"enterid", 7}, {"preid", 55}}));
        EXPECT_FALSE(single.isOnShown());
        EXPECT_EQ(single.videoAlbum()->singleVid, 300145);
        EXPECT_EQ(single.enterID(), QStringLiteral("7"));
        EXPECT_EQ(single.preID(), QStringLiteral("55"));
    }

    // Through the action manager: an album address pushes the page ...
    ActionManager manager;
    manager.setAssistant(std::make_unique<MidPageActionAssistant>(nav.get()));
    MidPageSkeletonPage::registerActionTargets(manager.targets());
    const QString prefix = QStringLiteral("qumavideohd://qva://action.cmd?action=");
    manager.handleUrl(prefix + "1.1&sid=2002&cid=2", ActionOrigin::Outside);
    ASSERT_TRUE(runUntil([&] { return topPage() != nullptr; }, 5000));
    MidPageSkeletonPage* page = topPage();
    ASSERT_TRUE(runUntil([&] { return body() && body()->playerDataPrepared(); }, 10000));
    EXPECT_TRUE(page->headerTitle().startsWith(QStringLiteral("Harbour Watch"))) << page->headerTitle().toStdString();

    // ... and another one while it is on top shows that album on it, in the
    // same body and play window.
    MidPageDetailsViewController* shown = body();
    PlayWindowController* playWindow = shown->playWindowCtrl();
    manager.handleUrl(prefix + "1.1&sid=1002&cid=1", ActionOrigin::Outside);
    ASSERT_TRUE(runUntil([&] { return page->videoAlbum()->aid == 1002; }, 5000));
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_EQ(topPage(), page);
    EXPECT_EQ(body(), shown);
    EXPECT_EQ(body()->playWindowCtrl(), playWindow);
    EXPECT_TRUE(body()->refresh());
    ASSERT_TRUE(runUntil([&] { return page->headerTitle() == QStringLiteral("The Lantern Trilogy"); }, 10000));
    registry::unregisterClass("MidPageSkeletonViewController");
}

TEST_F(MidPageTest, TheWaitingAndLoginNotificationsNeedTheirKeys)
{
    base->enterMidPageWithVideoAlbum(posterAlbum(1001, 1, QStringLiteral("Ferry Lanterns")), false, QString());
    MidPageSkeletonPage* page = topPage();
    ASSERT_TRUE(page);
    auto& center = platform::NotificationCenter::defaultCenter();
    EXPECT_TRUE(page->waitingView()->isHidden());
    center.post(kMidPageWaitingViewNoti, nullptr, {});
    EXPECT_TRUE(page->waitingView()->isHidden());
    center.post(kMidPageWaitingViewNoti, nullptr, {{kMidPageWaitingViewNotiKey, true}});
    EXPECT_FALSE(page->waitingView()->isHidden());
    center.post(kMidPageWaitingViewNoti, nullptr, {{kMidPageWaitingViewNotiKey, false}});
    EXPECT_TRUE(page->waitingView()->isHidden());

    center.post(kMidPageLoginViewNoti, nullptr, {});
    EXPECT_EQ(shell->logins, 0);
    center.post(kMidPageLoginViewNoti, nullptr, {{kMidPageLoginViewNotiKey, false}});
    EXPECT_EQ(shell->logins, 1);
    shell->passportText = QStringLiteral("someone@example.com");
    center.post(kMidPageLoginViewNoti, nullptr, {{kMidPageLoginViewNotiKey, true}});
    EXPECT_EQ(shell->logins, 1);

    // A recommendation notification without an album changes the source code only.
    MidPageDetailsViewController* before = body();
    center.post(kMidPageRecommendVideoSelectedNoti, nullptr, {{kUserInfoKeyPlayerSourceID, "1000060002"}});
    EXPECT_EQ(page->enterPlayerSource(), QStringLiteral("1000060002"));
    EXPECT_EQ(body(), before);
}

TEST(MidPageListType, FollowsTheCategoryTheSubTypeAndTheVideos)
{
    const auto album = [](int cid, int subType, int total) {
        const VideoAlbumPtr a = VideoAlbum::videoAlbumWithAlbumInfoJSONDictionary(
            QVariantMap{{"sid", 9}, {"cid", cid}, {"type", 1}, {"totalSet", total}});
        a->albumInfo->videoSubType = subType;
        a->setVideoItemsCount(total);
        return a;
    };
    struct Case {
        int cid, subType, total, expected;
    } cases[] = {{2, 0, 1, 0}, {2, 1, 30, 0}, {16, 0, 1, 0}, {7, 0, 0, 2}, {7, 2, 30, 2},
                 {2, 2, 30, 1}, {2, 2, 1, 3},  {1, 0, 3, 1},  {1, 0, 1, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(MidPageCommonViewController::videoListTypeOfAlbum(album(c.cid, c.subType, c.total)), c.expected)
            << c.cid << " " << c.subType << " " << c.total;
    EXPECT_EQ(MidPageCommonViewController::videoListTypeOfAlbum(nullptr), 3);
    EXPECT_EQ(VideoListRecommendWindowController::videoListHeight(0), 200);
    EXPECT_EQ(VideoListRecommendWindowController::videoListHeight(2), 230);
    EXPECT_EQ(VideoListRecommendWindowController::videoListHeight(3), 0);
}

TEST_F(MidPageTest, AChosenEpisodePlaysInTheRunningPlayerWithItsTemporarySource)
{
    base->enterMidPageWithVideoAlbum(posterAlbum(2002, 2, QStringLiteral("Harbour Watch")), false, QString());
    ASSERT_TRUE(body());
    ASSERT_TRUE(runUntil([&] { return playingVid() == 300101; }, 15000));
    const QVariant path = QVariant::fromValue(VideoIndexPath::indexPathWithPage(0, 5));
    platform::NotificationCenter::defaultCenter().post(kVideoListPlayCurrentVideoNoti, nullptr, {{"indexPath", path}});
    EXPECT_TRUE(logs.contains(QStringLiteral("7018")));
    ASSERT_TRUE(runUntil([&] { return playingVid() == 300106; }, 15000));
    // The temporary source became the source of the chosen episode's play.
    EXPECT_EQ(player->playRequestUserInfo().value(kUserInfoKeyPlayerSourceID).toString(),
              QStringLiteral("1000060001"));
    EXPECT_EQ(player->containerView(), body()->playWindowCtrl()->playerHolder());
}

TEST_F(MidPageTest, ASingleVideoOfAnAlbumAsksTheInformationFirstAndItsFiguresAfterIt)
{
    // One video of the film collection: information, then production data, then playback.
    base->enterMidPageWithVideoAlbum(VideoAlbum::videoAlbumWithAid(1002, 100202), false, QString());
    ASSERT_TRUE(body());
    ASSERT_TRUE(runUntil([&] { return playingVid() == 100202; }, 15000));
    EXPECT_EQ(hits("/set/info2/1002.json"), 1);
    ASSERT_TRUE(runUntil([&] { return hits("/set/info_new.json") == 1; }, 5000));
    EXPECT_FALSE(player->playRequestUserInfo().value(kUserInfoKeyFindResumeIndexPath).toBool());
    topPage()->closeWithAnimation(false);
    ASSERT_TRUE(runUntil([&] { return !QMVideoPlayerViewController::isBeingShowed(); }, 8000));

    // A video known by its vid alone turns out to belong to an album: its
    // information is asked once the video is there, its figures after that.
    sample::albums::resetRequestCounts();
    base->enterMidPageWithVideoAlbum(VideoAlbum::videoAlbumWithSingleVid(100101), false, QString());
    ASSERT_TRUE(runUntil([&] { return body() && playingVid() == 100101; }, 15000));
    EXPECT_EQ(hits("/video/info/100101.json"), 1);
    EXPECT_EQ(hits("/set/info2/1001.json"), 1);
    ASSERT_TRUE(runUntil([&] { return hits("/set/info_new.json") == 1; }, 5000));
    EXPECT_EQ(topPage()->headerTitle(), QStringLiteral("Ferry Lanterns"));
}

// The episode list's slot: a maker installed for it puts the list at the top
// of the list window for albums of a list type with a list.
TEST(MidPageListWindow, TheListOfTheAlbumsTypeIsStackedOverTheRecommendations)
{
    struct ListDouble : MidPageVideoListViewController {
        void setupViews() override { calls << "setup"; }
        void loadingViewShow(bool show) override { calls << QStringLiteral("loading %1").arg(show); }
        QStringList calls;
    };
    struct Parts : MidPageParts {
        std::unique_ptr<MidPageVideoListViewController> makeVideoList() override
        {
            auto list = std::make_unique<ListDouble>();
            made = list.get();
            return list;
        }
        ListDouble* made = nullptr;
    };
    Application::shared().resetForTesting();
    const auto parts = std::make_shared<Parts>();
    platform::Services::root().install<MidPageParts>(parts);
    const auto album = [](int cid, int total) {
        return VideoAlbum::videoAlbumWithAlbumInfoJSONDictionary(
            QVariantMap{{"sid", 9}, {"cid", cid}, {"type", 1}, {"totalSet", total}});
    };
    VideoListRecommendWindowController window;
    window.view()->setFrame(Rect(0, 0, 734, 240));
    window.setVideoAlbum(album(2, 30));
    window.setupUi();
    ASSERT_TRUE(parts->made);
    EXPECT_EQ(parts->made->calls, QStringList({"setup", "loading 1"}));
    EXPECT_EQ(parts->made->superViewCtrl(), &window);
    EXPECT_EQ(window.videoListViewCtrl()->view()->frame().height(), 200);
    EXPECT_EQ(window.recVideosCtrl()->view()->frame().y(), 200);
    EXPECT_EQ(window.scrollView()->contentSize().height, 200 + window.recVideosCtrl()->view()->frame().height());

    // A single film has no list: the recommendations go to the top.
    window.setVideoAlbum(album(1, 1));
    window.setupUi();
    EXPECT_FALSE(window.videoListViewCtrl());
    EXPECT_EQ(window.recVideosCtrl()->view()->frame().y(), 0);
}

TEST_F(MidPageTest, TheToolBarOpensTheSharePanelOverThePageAndTheSheetOverTheScreen)
{
    base->enterMidPageWithVideoAlbum(posterAlbum(2002, 2, QStringLiteral("Harbour Watch")), false,
                                     QStringLiteral("1000020002"));
    MidPageSkeletonPage* page = topPage();
    ASSERT_TRUE(page && body());
    ASSERT_TRUE(runUntil([&] { return body()->dataRequestingResultMask() == 0x50000; }, 10000));
    auto* bar = qobject_cast<MidPageToolBar*>(page->operationBarCtrl());
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->view()->superview(), page->headerBar());

    ASSERT_EQ(bar->shareBtnState(), ToolBarShare::Available);
    bar->onToolBtnClick(bar->btnShare());
    EXPECT_TRUE(logs.contains(QStringLiteral("7011")));
    ASSERT_TRUE(bar->shareMgrViewCtrl());
    EXPECT_EQ(bar->shareMgrViewCtrl()->view()->superview(), page->view());
    static_cast<ShareManagerViewController*>(bar->shareMgrViewCtrl())->closeShareInfoView();

    ASSERT_EQ(bar->downloadState(), ToolBarDownload::Available);
    bar->onToolBtnClick(bar->btnDownload());
    auto* sheet = dynamic_cast<MidPageDownloadSelectionViewControlller*>(bar->downloadSelectionViewCtrl());
    ASSERT_TRUE(sheet && sheet->view()->superview());
    EXPECT_TRUE(sheet->shouldShowDownloadAnimation());
    ASSERT_TRUE(runUntil([&] { return sheet->listView() && !sheet->listView()->allVideos().isEmpty(); }, 10000));
    EXPECT_TRUE(sheet->qualitySelectionView());
    testing_support::saveScreenPicture(QStringLiteral("detail-page-download-sheet"));
    sheet->closeBt()->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_FALSE(bar->downloadSelectionViewCtrl());
    EXPECT_EQ(bar->downloadState(), ToolBarDownload::Available);
}

// A rest while the detail page's stack is off screen (another tab chosen)
// unloads the page's views, and its held player goes with them. Shown
// again, the page builds its body anew and its player comes back where it
// was: the same episode, from the second it was held at, heard and not held;
// no spinner is left waiting.
TEST_F(MidPageTest, AfterARestTheHeldPagesPlayerComesBackWhereItWas)
{
    base->enterMidPageWithVideoAlbum(posterAlbum(2002, 2, QStringLiteral("Harbour Watch")), false);
    ASSERT_TRUE(runUntil([&] { return !nav->isTransitioning() && body() && playingVid() != 0; }, 15000));
    ASSERT_TRUE(runUntil([&] { return player->currentPlayerPlaybackTime() > 1.2; }, 8000));
    MidPageSkeletonPage* page = topPage();
    const int vid = playingVid();
    window->setRootViewController(nullptr);
    ASSERT_TRUE(player->isHeld());
    const int heldAt = int(player->currentPlayerPlaybackTime());

    platform::ui::Application::shared().receiveMemoryWarning();
    EXPECT_FALSE(page->isViewLoaded());
    ASSERT_TRUE(runUntil([&] { return !QMVideoPlayerViewController::isBeingShowed(); }, 8000))
        << "the player plays on in a view that is gone";

    window->setRootViewController(nav.get());
    ASSERT_EQ(topPage(), page);
    EXPECT_TRUE(runUntil([&] { return playingVid() == vid && player->containerView() && body()
                                      && player->containerView() == body()->playWindowCtrl()->playerHolder(); }, 15000))
        << "the page shown again does not play its episode";
    EXPECT_TRUE(runUntil([&] { return player->currentPlayerPlaybackTime() >= heldAt - 0.1; }, 5000))
        << "the episode starts again from " << player->currentPlayerPlaybackTime() << " s, held at " << heldAt;
    EXPECT_FALSE(player->isHeld());
    PlayWindowController* playWindow = body()->playWindowCtrl();
    EXPECT_TRUE(runUntil([&] { return !(playWindow->loadingView() && playWindow->loadingView()->superview()); }, 5000))
        << "a spinner stays over the playing video";
    testing_support::saveScreenPicture(QStringLiteral("detail-page-after-rest"));
}

TEST_F(MidPageTest, ThePlayerWaitsWhileThePageIsCoveredAndGoesWithThePageHoweverItIsTakenOff)
{
    const auto openAndPlay = [&] {
        base->enterMidPageWithVideoAlbum(posterAlbum(2002, 2, QStringLiteral("Harbour Watch")), false);
        return runUntil([&] { return !nav->isTransitioning() && body() && playingVid() != 0; }, 15000);
    };
    const auto moviePlays = [&] { return player->videoPlayer() && player->videoPlayer()->getPlayaerPlaybackState() == 1; };
    ASSERT_TRUE(openAndPlay());
    ASSERT_TRUE(runUntil(moviePlays, 5000));
    EXPECT_TRUE(platform::idletimer::isDisabled()); // a loaded video keeps the screen awake

    // A page laid over it on its stack: the player waits, paused, and no
    // longer keeps the screen awake.
    auto* over = new ViewController();
    nav->pushViewController(over, false);
    ASSERT_TRUE(runUntil([&] { return !nav->isTransitioning(); }, 3000));
    EXPECT_TRUE(player->isHeld());
    EXPECT_TRUE(runUntil([&] { return !moviePlays(); }, 3000)) << "the covered page's video plays on";
    EXPECT_FALSE(platform::idletimer::isDisabled()) << "a hidden paused video keeps the screen awake";
    // Taken away: the page shows and its video plays on.
    nav->popViewControllerAnimated(false);
    ASSERT_TRUE(runUntil([&] { return !nav->isTransitioning(); }, 3000));
    EXPECT_FALSE(player->isHeld());
    EXPECT_TRUE(runUntil(moviePlays, 5000)) << "the page shows again and its video stays paused";
    EXPECT_TRUE(platform::idletimer::isDisabled());

    // Off the stack without its back button (a tab's return to its first
    // page): the player goes with it.
    nav->popToRootViewControllerAnimated(false);
    EXPECT_TRUE(runUntil([&] { return !QMVideoPlayerViewController::isBeingShowed(); }, 8000))
        << "the player plays on for a page that is gone";

    // Covered, then its stack replaced while it is out of sight: the same.
    ASSERT_TRUE(openAndPlay());
    nav->pushViewController(new ViewController(), false);
    ASSERT_TRUE(runUntil([&] { return !nav->isTransitioning() && player->isHeld(); }, 3000));
    nav->setViewControllers({base}, false);
    EXPECT_TRUE(runUntil([&] { return !QMVideoPlayerViewController::isBeingShowed(); }, 8000))
        << "the player plays on for a page that is gone";
    EXPECT_FALSE(player->isHeld());
    EXPECT_FALSE(platform::idletimer::isDisabled());

    // Its whole stack deleted, views first, with no page leaving it (as the
    // tab bar does when it is built again): the player goes all the same.
    ASSERT_TRUE(openAndPlay());
    window->setRootViewController(nullptr);
    nav.reset();
    EXPECT_TRUE(runUntil([&] { return !QMVideoPlayerViewController::isBeingShowed(); }, 8000))
        << "the player plays on for a page that is gone";
}

// A panel laid over an episode with about three of its four seconds left,
// for longer than those: the episode waits, and once the panel goes
// it plays on from where it was held; the next episode comes only after it
// has played to its end. The next one ends as a panel is laid over it: the
// one after that waits for the panel to go. The log tells each start, from
// the start when no time was asked for.
TEST_F(MidPageTest, AHeldEpisodeGoesOnWhereItWasAndOnlyItsEndLeadsToTheNext)
{
    QLoggingCategory::setFilterRules(QStringLiteral("nimb.player.debug=true"));
    const auto quiet = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
    const testing_support::LogCapture capture;
    base->enterMidPageWithVideoAlbum(posterAlbum(2002, 2, QStringLiteral("Harbour Watch")), false);
    ASSERT_TRUE(runUntil([&] { return !nav->isTransitioning() && body() && playingVid() == 300101; }, 15000));
    ASSERT_TRUE(runUntil([&] { return player->currentPlayerPlaybackTime() > 0.8; }, 8000));
    int ends = 0;
    bool coverAtTheEnd = false;
    const auto covers = platform::service<QMPlayerCovers>();
    auto* panel = new View(Rect(0, 20, 1024, 692));
    window->addSubview(panel);
    const platform::ObserverToken endWatch = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(QMVideoPlayerVideoItemPlaybackDidFinishedNotification), nullptr,
        [&](const platform::Notification&) {
            ++ends;
            if (std::exchange(coverAtTheEnd, false))
                covers->cover(panel);
        });

    covers->cover(panel);
    ASSERT_TRUE(player->isHeld());
    const double heldAt = player->currentPlayerPlaybackTime();
    // Nothing ends nor starts under the panel for longer than the episode
    // had left (a bound, not a witness).
    EXPECT_FALSE(runUntil([&] { return ends > 0 || playingVid() != 300101; }, 3500))
        << "the held episode ended under the panel";
    covers->lift(panel);
    EXPECT_TRUE(runUntil([&] { return playingVid() == 300101 && player->currentPlayerPlaybackTime() > heldAt + 0.5; }, 5000))
        << "the held episode does not go on from " << heldAt << " s";
    EXPECT_EQ(ends, 0);
    ASSERT_TRUE(runUntil([&] { return playingVid() == 300102; }, 8000)) << "the next episode does not follow the end";
    EXPECT_EQ(ends, 1);

    coverAtTheEnd = true;
    ASSERT_TRUE(runUntil([&] { return ends == 2; }, 8000)) << "the next episode does not end";
    EXPECT_TRUE(player->isHeld());
    // Nothing starts under the panel (a bound, not a witness).
    EXPECT_FALSE(runUntil([&] { return playingVid() != 0; }, 1500)) << "an episode starts under the panel";
    covers->lift(panel);
    EXPECT_TRUE(runUntil([&] { return playingVid() == 300103; }, 8000)) << "the panel's going does not lead to the next";

    QStringList starts;
    for (const testing_support::LoggedLine& line : capture.lines(QtDebugMsg, QStringLiteral("nimb.player")))
        if (line.text.startsWith(QLatin1String("playing")))
            starts << line.text;
    EXPECT_EQ(starts.join(QStringLiteral(" | ")).toStdString(),
              "playing video 300101 from the start | playing video 300102 from the start"
              " | playing video 300103 from the start");
}

// The page goes out of sight (another tab chosen, a panel laid over it)
// just as its episode ends, once its player has asked for the next one and
// before that one's data came: the next episode neither loads nor keeps the
// screen awake while the page is away, and plays once it shows again.
TEST_F(MidPageTest, APageLeftAsItsEpisodeEndsLoadsTheNextOnlyOnceItShowsAgain)
{
    base->enterMidPageWithVideoAlbum(posterAlbum(2002, 2, QStringLiteral("Harbour Watch")), false);
    ASSERT_TRUE(runUntil([&] { return !nav->isTransitioning() && body() && playingVid() == 300101; }, 15000));
    auto* panel = new View(Rect(0, 20, 1024, 692));
    window->addSubview(panel);
    const auto covers = platform::service<QMPlayerCovers>();
    struct Way {
        const char* name;
        std::function<void()> leave;
        std::function<void()> comeBack;
    };
    const Way ways[] = {
        {"another tab", [&] { window->setRootViewController(nullptr); },
         [&] { window->setRootViewController(nav.get()); }},
        {"a panel over it", [&] { covers->cover(panel); }, [&] { covers->lift(panel); }},
    };
    auto& centre = platform::NotificationCenter::defaultCenter();
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        const int vid = playingVid();
        ASSERT_NE(vid, 0);
        bool left = false;
        bool heldAtOnce = false;
        int dataWhileAway = 0;
        // The end is told before the player asks for the next episode; the
        // page goes on the next turn of the main loop, after that ask.
        const platform::ObserverToken endWatch = centre.addObserver(
            QString::fromLatin1(QMVideoPlayerVideoItemPlaybackDidFinishedNotification), nullptr,
            [&](const platform::Notification&) {
                platform::mainthread::async(nav.get(), [&] {
                    if (std::exchange(left, true))
                        return;
                    way.leave();
                    heldAtOnce = player->isHeld();
                });
            });
        const platform::ObserverToken dataWatch = centre.addObserver(
            QString::fromLatin1(QMPlayerVideoManagerVideoItemDataFinishedNotification), nullptr,
            [&](const platform::Notification&) { dataWhileAway += left; });
        ASSERT_TRUE(runUntil([&] { return dataWhileAway > 0; }, 10000)) << "the next episode's data did not come";
        EXPECT_TRUE(heldAtOnce);
        const QMPlayerVideoItemPtr loaded = player->videoPlayer() ? player->videoPlayer()->playerItem() : nullptr;
        EXPECT_FALSE(loaded && loaded->vid == vid + 1) << "the page out of sight loads the next episode";
        EXPECT_FALSE(platform::idletimer::isDisabled()) << "the page out of sight keeps the screen awake";

        way.comeBack();
        EXPECT_TRUE(runUntil([&] { return playingVid() == vid + 1; }, 8000))
            << "the page shown again does not play the next episode";
        EXPECT_FALSE(player->isHeld());
        EXPECT_TRUE(platform::idletimer::isDisabled());
    }
}

namespace {

// The login board as the application lays it over the screen: the real
// overlay in its panel over the window, its cover laid and lifted as the
// application's shell does, and the user centre's passport.
class MidPageBoardsShell : public ShellDouble, public LoginOverlayShell {
public:
    explicit MidPageBoardsShell(Window* over) : window(over) {}
    QString passport() const override
    {
        const UserInterfacePtr user = UserCenter::shareInstance().getCurrentUser();
        return user && UserCenter::shareInstance().currentUserIsValid() ? user->getModelPassport() : QString();
    }
    void showLoginView() override
    {
        ++logins;
        board = std::make_unique<QVLoginViewController>(0);
        boardPanel = new View(Rect(203.5, 85, 617, 430));
        board->view()->setFrame(boardPanel->bounds());
        boardPanel->addSubview(board->view());
        boardPanel->addSubview(board->closeBtn());
        window->addSubview(board->maskView());
        window->addSubview(boardPanel);
        board->myViewDidAppear();
    }
    void pausePlayer(View* panel) override { platform::service<QMPlayerCovers>()->cover(panel); }
    void resumePlayer(View* panel) override { platform::service<QMPlayerCovers>()->lift(panel); }

    Window* window;
    std::unique_ptr<QVLoginViewController> board;
    QPointer<View> boardPanel;
};

// For a test's length: the panels' fades take effect at once, and the user
// logged in on the way is logged out at its end.
struct MidPageAtOnceAndLoggedOutAfter {
    MidPageAtOnceAndLoggedOutAfter() { View::setAnimationsEnabled(false); }
    ~MidPageAtOnceAndLoggedOutAfter()
    {
        View::setAnimationsEnabled(true);
        if (UserCenter::shareInstance().getCurrentUser())
            UserCenter::shareInstance().logoutCurrentUser();
    }
};

// The detail page with its information and comments column.
struct MidPageCommentsParts : MidPageParts {
    std::unique_ptr<BasicInfoCommentPanelViewController> makeInfoPanel() override
    {
        return std::make_unique<BasicInfoCommentPanel>();
    }
};

} // namespace

// Every panel the detail page lays over its playing video holds it, and
// only the last one's going lets it play again: the comment composer (with
// the login board it asks for before it comes, and one closed over it), and
// the tool bar's download sheet over the whole screen.
TEST_F(MidPageTest, ThePagesPanelsHoldItsVideoUntilTheLastOneGoes)
{
    auto boards = std::make_shared<MidPageBoardsShell>(window.get());
    boards->top = base;
    platform::Services::root().install<MidPageShell>(boards);
    platform::Services::root().install<LoginOverlayShell>(boards);
    platform::Services::root().install<MidPageParts>(std::make_shared<MidPageCommentsParts>());
    const MidPageAtOnceAndLoggedOutAfter scope;
    base->enterMidPageWithVideoAlbum(posterAlbum(2002, 2, QStringLiteral("Harbour Watch")), false);
    ASSERT_TRUE(runUntil([&] { return !nav->isTransitioning() && body() && playingVid() != 0; }, 15000));
    const auto moviePlays = [&] { return player->videoPlayer() && player->videoPlayer()->getPlayaerPlaybackState() == 1; };
    ASSERT_TRUE(runUntil(moviePlays, 5000));
    auto* comments = dynamic_cast<BasicInfoCommentPanel*>(body()->infoCommentPanelViewCtrl());
    ASSERT_TRUE(comments);

    // Logged out, the comment field brings the login board over the page.
    comments->showPostCommentInfoView();
    ASSERT_EQ(boards->logins, 1);
    EXPECT_TRUE(player->isHeld());
    EXPECT_TRUE(runUntil([&] { return !moviePlays(); }, 3000)) << "the video plays on under the login board";
    // The sample viewer logs in there: the board goes and the composer comes,
    // and the video waits on, never let go between them.
    bool letGo = false;
    const platform::ObserverToken watch = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(QMPlayerCoversDidChangeNotification), nullptr,
        [&](const platform::Notification&) { letGo = letGo || !player->isHeld(); });
    boards->board->passportField()->becomeFirstResponder();
    boards->board->passportField()->insertText(QStringLiteral("viewer@example.com"));
    boards->board->pwdField()->becomeFirstResponder();
    boards->board->pwdField()->insertText(QStringLiteral("p&ss#w0rd=+%"));
    boards->board->loginClicked();
    ASSERT_TRUE(runUntil([&] { return !boards->boardPanel->superview(); }, 10000)) << "the login did not end";
    ASSERT_TRUE(comments->postCommentContainer());
    EXPECT_EQ(comments->postCommentContainer()->alpha(), 1);
    EXPECT_TRUE(player->isHeld()) << "the login board's going let the video go under the composer";
    EXPECT_FALSE(letGo) << "the video was let go between the login board and the composer";
    // A login board closed over the composer does not let it go either.
    boards->showLoginView();
    boards->board->back();
    EXPECT_TRUE(player->isHeld()) << "the closed login board let the video go under the composer";
    // A play let loose comes 0.2 s later on the scheduler: past that, it would have come.
    ASSERT_TRUE(testing_support::runUntilSchedulerPasses(0.3));
    EXPECT_FALSE(moviePlays()) << "the video plays under the composer";
    // The composer closes: the video plays again.
    comments->closePostCommentInfoView();
    EXPECT_FALSE(player->isHeld());
    EXPECT_TRUE(runUntil(moviePlays, 3000)) << "the video stays paused once the composer is gone";

    // The tool bar's download sheet over the whole screen, closed by its button.
    auto* bar = qobject_cast<MidPageToolBar*>(topPage()->operationBarCtrl());
    ASSERT_TRUE(bar);
    ASSERT_TRUE(runUntil([&] { return bar->downloadState() == ToolBarDownload::Available; }, 10000));
    bar->onToolBtnClick(bar->btnDownload());
    auto* sheet = dynamic_cast<MidPageDownloadSelectionViewControlller*>(bar->downloadSelectionViewCtrl());
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(player->isHeld());
    EXPECT_TRUE(runUntil([&] { return !moviePlays(); }, 3000)) << "the video plays on under the download sheet";
    sheet->closeBt()->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_FALSE(player->isHeld());
    EXPECT_TRUE(runUntil(moviePlays, 3000)) << "the video stays paused once the download sheet is gone";
    EXPECT_TRUE(platform::service<QMPlayerCovers>()->isEmpty());
}
