// The detail page's one current episode: after its series played to the
// end and the player closed, the title, the episode list's mark, the heart's
// request, the download sheet's list and the play button all mean the
// episode that ended; and they go on meaning it after the download sheet
// closed over the page and after the list turned its album page and back.
// The number grid turns to the range of each new current episode, however
// it came; the title names the episode playing whichever way the page was
// opened; a sheet that marks no episode opens at its start.
#include "MidPageSupport.h"

#include "Class/Model/PlayRecording/PRPlayRecordingItem.h"
#include "modules/ActionCenter/ActionCenter/ActionManager.h"
#include "modules/UserCenter/UserCenter/FavoriteItem.h"
#include "modules/UserCenter/UserCenter/HistoryItem.h"
#include "modules/VideoPlayer/Controls/QMPlayerControlPanel.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewControllerRegistry.h"
#include "support/ScreenPictures.h"

#include <QScopeGuard>

#include "Class/MidPage/MidPageDownloadSelectionViewController.h"
#include "Class/MidPage/MidPageToolBar.h"
#include "Class/MidPage/VideoListRecommendWindowController.h"
#include "Class/MidPage/VideoListViews/MidPageIndexSelectionView.h"
#include "Class/MidPage/VideoListViews/MidPageVideoListViewControllerImpl.h"
#include "Class/MidPage/VideoListViews/MidPageVideoListViews.h"
#include "Class/VideoPlayer/TabletPlayerDoubles.h"
#include "platform/ui/Button.h"

using namespace platform::ui;
using namespace midpage_test;

namespace {

struct CurrentEpisodeParts : MidPageParts {
    std::unique_ptr<MidPageVideoListViewController> makeVideoList() override
    {
        return std::make_unique<MidPageVideoListViewControllerImpl>();
    }
};

class CurrentEpisodeTest : public MidPageFixture {
protected:
    void SetUp() override
    {
        MidPageFixture::SetUp();
        auto& services = platform::Services::root();
        services.install<MidPageParts>(std::make_shared<CurrentEpisodeParts>());
        services.install<QMPlayerUserCenterRequests>(requests);
        user->passport = QStringLiteral("viewer@example.com");
    }
    MidPageVideoListSeriesView* numbers() const
    {
        auto* list = body() ? qobject_cast<MidPageVideoListViewControllerImpl*>(
                                  body()->videoListRcmdWndCtrl()->videoListViewCtrl())
                            : nullptr;
        return list ? qobject_cast<MidPageVideoListSeriesView*>(list->listView()) : nullptr;
    }
    // The numbers' mark (a white number) is on this episode and on no other.
    bool markedAlone(int vid) const
    {
        MidPageVideoListSeriesView* view = numbers();
        if (!view || !view->buttonOfVid(vid))
            return false;
        for (Button* button : view->findChildren<Button*>())
            if ((button->currentTitleColor() == QColor(Qt::white)) != (button == view->buttonOfVid(vid))
                && !button->currentTitle().isEmpty() && button->currentTitle().toInt() > 0)
                return false;
        return true;
    }
    VideoItemPtr itemOf(int vid) const
    {
        const VideoAlbumPtr album = body()->videoAlbum();
        return album->videoItemAtIndexPath(album->indexPathForVid(vid));
    }
    // The grid shows its range `range` (0 the first), on its strip and on
    // its screens.
    bool showsRange(int range) const
    {
        MidPageVideoListSeriesView* view = numbers();
        return view && view->indexSelectionView() && view->indexSelectionView()->currentSectitonIndex() == range
               && view->seriesScrollView()->contentOffset().x == range * view->seriesScrollView()->frame().width();
    }
    void closePage()
    {
        MidPageSkeletonPage* page = topPage();
        page->backButtonDidClick(page->headerBar()->backBtn());
        ASSERT_TRUE(runUntil([&] { return !QMVideoPlayerViewController::isBeingShowed(); }, 8000));
        ASSERT_TRUE(runUntil([&] { return nav->viewControllers().size() == 1; }, 5000));
    }

    std::shared_ptr<tablet_test::FakeUserCenterRequests> requests =
        std::make_shared<tablet_test::FakeUserCenterRequests>();
};

} // namespace

// Harbour Watch's last two episodes (89 and 90, the third album page of
// thirty), each a four-second clip: the page as a channel poster opens it
// (the album, resuming its last episode near its end) and as a poster of
// one of its episodes opens it (that episode, near its end, then the last).
TEST_F(CurrentEpisodeTest, AfterTheSeriesEndsEverythingMeansTheEpisodeThatEnded)
{
    struct Case {
        const char* name;
        VideoAlbumPtr album;
        int startVid;
    };
    const int last = 300190;
    for (const Case& c : {Case{"album", posterAlbum(2002, 2, QStringLiteral("Harbour Watch")), last},
                          Case{"one episode of the album", VideoAlbum::videoAlbumWithAid(2002, 300189, 2), 300189}}) {
        SCOPED_TRACE(c.name);
        history->albums.clear();
        remember(2002, c.startVid, 3);
        base->enterMidPageWithVideoAlbum(c.album, false, QString());
        ASSERT_TRUE(runUntil([&] { return body() && playingVid() == c.startVid; }, 15000));
        ASSERT_TRUE(runUntil([&] { return playingVid() == last; }, 15000));
        // The series ends: nothing follows, the player closes.
        ASSERT_TRUE(runUntil([&] { return !QMVideoPlayerViewController::isBeingShowed(); }, 15000));
        MidPageSkeletonPage* page = topPage();
        auto* bar = qobject_cast<MidPageToolBar*>(page->operationBarCtrl());
        ASSERT_TRUE(bar);

        EXPECT_EQ(body()->videoAlbum()->currVid(), last);
        EXPECT_TRUE(runUntil([&] { return markedAlone(last); }, 5000)) << "the list does not mark the last episode";
        EXPECT_EQ(page->headerTitle(), itemOf(last)->videoTitle);
        ASSERT_TRUE(runUntil([&] { return bar->favouriteState() == ToolBarMark::Off; }, 5000));
        requests->asked.clear();
        bar->onToolBtnClick(bar->btnFavourite());
        EXPECT_EQ(requests->asked.join(QLatin1Char('|')), QStringLiteral("add favourite %1").arg(last));

        // The download sheet over the page, and closed again.
        bar->onToolBtnClick(bar->btnDownload());
        auto* sheet = dynamic_cast<MidPageDownloadSelectionViewControlller*>(bar->downloadSelectionViewCtrl());
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(runUntil([&] { return sheet->listView() && !sheet->listView()->allVideos().isEmpty(); }, 10000));
        EXPECT_TRUE(sheet->listView()->isVideoItemPlaying(itemOf(last))) << "the sheet does not mark the last episode";
        sheet->closeBt()->sendActionsForControlEvents(ControlEventTouchUpInside);
        ASSERT_FALSE(bar->downloadSelectionViewCtrl());
        body()->videoListRcmdWndCtrl()->refreshVideoList();
        EXPECT_TRUE(markedAlone(last)) << "the mark left the last episode when the sheet closed";

        // The list turns to the first album page and back.
        MidPageIndexSelectionView* strip = numbers()->indexSelectionView();
        ASSERT_TRUE(strip);
        strip->selectSectionWithIndex(0);
        ASSERT_TRUE(runUntil([&] { return numbers()->buttonOfVid(300101); }, 10000));
        strip->selectSectionWithIndex(2);
        EXPECT_TRUE(runUntil([&] { return markedAlone(last); }, 10000)) << "the mark left after the page turned";
        EXPECT_EQ(body()->videoAlbum()->currVid(), last);

        // The play button plays the episode that ended, from its start.
        body()->playWindowCtrl()->playButton()->sendActionsForControlEvents(ControlEventTouchUpInside);
        ASSERT_TRUE(runUntil([&] { return playingVid() != 0; }, 15000));
        EXPECT_EQ(playingVid(), last);
        EXPECT_LT(player->currentPlayerVideoItem()->historyPlaybackTime(), 1);

        page->backButtonDidClick(page->headerBar()->backBtn());
        ASSERT_TRUE(runUntil([&] { return !QMVideoPlayerViewController::isBeingShowed(); }, 8000));
        ASSERT_TRUE(runUntil([&] { return nav->viewControllers().size() == 1; }, 5000));
    }
}

// Orchard Road (album 5004): 34 episodes, 500401 to 500434, in the grid's
// ranges 1-30 and 31-34. Episode 30 plays on the first range; then the
// current episode moves past it, each way it can: the episode plays on, the
// player's next, a tap in the player's own episode list, and the series
// played to its end (the player closes on episode 34). Each time the grid
// turns to 31-34 and marks the current episode alone, and the title names
// it. The episodes are four-second clips that go on playing: what is shown
// is checked against the current episode, whichever it is by then.
TEST_F(CurrentEpisodeTest, TheGridTurnsToTheRangeOfEachNewCurrentEpisodeAndMarksIt)
{
    struct Case {
        const char* name;
        std::function<void()> move;
        int episode; // the current one after the move, or a later one
        bool seriesEnds;
    };
    const auto episode = [](int n) { return 500400 + n; };
    const auto current = [&] { return body()->videoAlbum()->currVid(); };
    // The grid and the title show the current episode, at least `from`.
    const auto follow = [&](int from) {
        const int vid = current();
        return vid >= from && showsRange(1) && markedAlone(vid)
               && topPage()->headerTitle() == QStringLiteral("Orchard Road %1").arg(vid - 500400);
    };
    for (const Case& c : {
             Case{"plays on", [] {}, 31, false},
             Case{"the player's next", [&] { player->playVideoWithOrder(QMPlayerControlNextVideo); }, 31, false},
             Case{"a tap in the player's episode list", [&] { player->playerPlayVideo(episode(32)); }, 32, false},
             Case{"the series ends", [] {}, 34, true},
         }) {
        SCOPED_TRACE(c.name);
        history->albums.clear();
        remember(5004, episode(30), 0);
        base->enterMidPageWithVideoAlbum(posterAlbum(5004, 2, QStringLiteral("Orchard Road")), false, QString());
        ASSERT_TRUE(runUntil([&] { return body() && playingVid() == episode(30); }, 15000));
        c.move();
        if (c.seriesEnds)
            ASSERT_TRUE(runUntil([&] { return !QMVideoPlayerViewController::isBeingShowed(); }, 60000));
        EXPECT_TRUE(runUntil([&] { return follow(episode(c.episode)); }, 15000))
            << "current " << current() << ", range " << numbers()->indexSelectionView()->currentSectitonIndex()
            << ", title " << topPage()->headerTitle().toStdString();
        if (c.seriesEnds) {
            EXPECT_EQ(current(), episode(34));
            testing_support::saveScreenPicture(QStringLiteral("detail-page-grid-after-the-series"));
            // The user turns the grid back to 1-30: the same current
            // episode leaves it there.
            numbers()->indexSelectionView()->selectSectionWithIndex(0);
            ASSERT_TRUE(runUntil([&] { return showsRange(0); }, 10000));
            body()->videoListRcmdWndCtrl()->refreshVideoList();
            platform::mainthread::drain();
            EXPECT_TRUE(showsRange(0));
        }
        closePage();
    }
}

// A tap on the current episode's number starts nothing while the player is
// on it, also while its video is still loading; once the player closed, it
// plays the episode again.
TEST_F(CurrentEpisodeTest, ATapOnTheCurrentEpisodePlaysItOnlyWhenThePlayerIsNotOnIt)
{
    int asked = 0;
    const platform::ObserverToken taps = platform::NotificationCenter::defaultCenter().addObserver(
        kVideoListPlayCurrentVideoNoti, nullptr, [&](const platform::Notification&) { ++asked; });
    history->albums.clear();
    remember(5004, 500405, 0);
    base->enterMidPageWithVideoAlbum(posterAlbum(5004, 2, QStringLiteral("Orchard Road")), false, QString());
    ASSERT_TRUE(runUntil([&] { return body() && playingVid() == 500405; }, 15000));
    ASSERT_TRUE(runUntil([&] { return markedAlone(500405); }, 10000));
    // Episode 7 is tapped, and tapped again before the player has it.
    numbers()->videoBtnSelected(numbers()->buttonOfVid(500407));
    numbers()->videoBtnSelected(numbers()->buttonOfVid(500407));
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(runUntil([&] { return playingVid() == 500407; }, 15000));
    numbers()->videoBtnSelected(numbers()->buttonOfVid(500407));
    EXPECT_EQ(asked, 1);
    bool closed = false;
    player->destoryVideoPlayerWithCompletion([&] { closed = true; });
    ASSERT_TRUE(runUntil([&] { return closed; }, 8000));
    ASSERT_TRUE(runUntil([&] { return markedAlone(500407); }, 5000));
    numbers()->videoBtnSelected(numbers()->buttonOfVid(500407));
    EXPECT_EQ(asked, 2);
    ASSERT_TRUE(runUntil([&] { return playingVid() == 500407; }, 15000));
    closePage();
}

// The download sheet over a page where Harbour Watch's episode 89 is
// current (its ninth row of ten numbers): opened by the page's tool bar it
// marks that episode and scrolls down to it; opened without a current
// episode (as the download page opens it) it marks none and stays at its
// start.
TEST_F(CurrentEpisodeTest, TheSheetOpensWhereTheEpisodeItMarksLiesOrAtItsStart)
{
    history->albums.clear();
    remember(2002, 300189, 0);
    base->enterMidPageWithVideoAlbum(posterAlbum(2002, 2, QStringLiteral("Harbour Watch")), false, QString());
    ASSERT_TRUE(runUntil([&] { return body() && playingVid() == 300189; }, 15000));
    const VideoAlbumPtr album = body()->videoAlbum();
    ASSERT_TRUE(runUntil([&] { return album->currIndexPath().has_value(); }, 10000));
    player->pause();
    for (const bool marks : {true, false}) {
        SCOPED_TRACE(marks ? "the page's sheet" : "a sheet that marks nothing");
        MidPageDownloadSelectionViewControlller sheet;
        sheet.setMarksAlbumsCurrentEpisode(marks);
        sheet.setVideoAlbum(album);
        sheet.view()->setFrame(Rect(0, 0, 1024, 768));
        window->addSubview(sheet.view());
        sheet.setupUi();
        sheet.reloadData();
        ASSERT_TRUE(runUntil([&] { return sheet.listView() && sheet.listView()->allVideos().size() >= 60; }, 10000));
        MidPageVideoListBaseDownloadView* list = sheet.listView();
        TableView* table = list->downloadTableView();
        if (marks) {
            EXPECT_TRUE(runUntil([&] { return list->currentPlayingVideoIndex() == -1 && table->contentOffset().y > 0; },
                                 10000))
                << "the list did not scroll to the episode";
            EXPECT_TRUE(list->isVideoItemPlaying(itemOf(300189)));
        } else {
            EXPECT_FALSE(list->shouldScrollToCurrentPlayingVideo()) << "the list goes to an episode it does not mark";
            platform::mainthread::drain();
            EXPECT_EQ(table->contentOffset().y, 0);
            EXPECT_FALSE(list->isVideoItemPlaying(itemOf(300189)));
        }
        sheet.view()->removeFromSuperview();
    }
    closePage();
}

// Copper Moon (album 5011): 23 episodes, 501101 on, each titled "Copper
// Moon N". Each way into its detail page, with the album as that way holds
// it: the title names the episode that plays, and the next one when it
// plays on to it.
TEST_F(CurrentEpisodeTest, EveryWayIntoThePageTitlesItWithTheEpisodePlaying)
{
    const QString title = QStringLiteral("Copper Moon");
    const auto historyAlbum = [] {
        auto record = std::make_shared<HistoryItem>();
        record->categoryID = 5011;
        record->videoID = 501104;
        record->videoType = 2;
        return VideoAlbumPlayRecording::videoAlbumWithPlayRecordingItem(PRPlayRecordingItem(record));
    };
    const auto favourite = [&](int vid) {
        QVariantMap entry{{"favorid", 7}, {"sid", 5011}, {"vid", vid}, {"isVideo", vid > 0}, {"cid", 2},
                          {"albumTitle", title}, {"tv_name", vid > 0 ? title + " 4" : title}};
        return FavoriteItem::initWithDictionary(entry)->convertToVideoAlbum();
    };
    const QVariantMap poster{{"sid", 5011}, {"vid", 501101}, {"cid", 2}, {"album_name", title}, {"tv_name", title}};
    const auto enter = [&](const VideoAlbumPtr& album) { base->enterMidPageWithVideoAlbum(album, false, QString()); };
    ActionManager manager;
    manager.setAssistant(std::make_unique<MidPageActionAssistant>(nav.get()));
    MidPageSkeletonPage::registerActionTargets(manager.targets());
    const auto forget = qScopeGuard([] { registry::unregisterClass("MidPageSkeletonViewController"); });
    struct Way {
        const char* name;
        std::function<void()> open;
        int first; // the episode that plays first
    };
    for (const Way& w : {
             // A channel's poster and a home topic's poster: the album with its first video.
             Way{"channel list", [&] { enter(VideoAlbum::videoAlbumWithAlbumInfoJSONDictionary(poster)); }, 1},
             Way{"topic",
                 [&] {
                     QVariantMap topic = poster;
                     topic.insert("tv_desc", QStringLiteral("一枚铜月亮吊坠"));
                     topic.insert("actionUrl", QString());
                     enter(VideoAlbum::videoAlbumWithAlbumInfoJSONDictionary(topic));
                 },
                 1},
             // A search result and a topic page's album: the album, resumed where it was left.
             Way{"search",
                 [&] {
                     enter(VideoAlbum::videoAlbumWithAlbumInfoJSONDictionary(
                         {{"sid", 5011}, {"vid", 50111}, {"cid", 2}, {"type", 1}, {"tv_name", title}, {"album_name", title}}));
                 },
                 4},
             Way{"topic page", [&] { enter(posterAlbum(5011, 2, title)); }, 4},
             Way{"history", [&] { enter(historyAlbum()); }, 4},
             Way{"favourite album", [&] { enter(favourite(0)); }, 4},
             Way{"favourite episode", [&] { enter(favourite(501104)); }, 4},
             Way{"push", [&] { enter(VideoAlbum::videoAlbumWithAid(5011, 501104, 2)); }, 4},
             Way{"album address",
                 [&] {
                     manager.handleUrl(QStringLiteral("qumavideohd://qva://action.cmd?action=1.1&sid=5011&cid=2"),
                                       ActionOrigin::Outside);
                 },
                 4},
             // What the action layer does with a single video's address.
             Way{"video address",
                 [&] {
                     auto* page = new MidPageSkeletonPage();
                     page->initSingleVideoWithAid("5011", "2", "", "501104", QString());
                     nav->pushViewController(page, false);
                 },
                 4},
         }) {
        SCOPED_TRACE(w.name);
        history->albums.clear();
        remember(5011, 501104, 0);
        w.open();
        const int first = 501100 + w.first;
        ASSERT_TRUE(runUntil([&] { return body() && playingVid() == first; }, 15000))
            << "page " << bool(topPage()) << " body " << bool(body()) << " playing " << playingVid();
        // The clips play on, four seconds each: the title names whichever
        // episode plays by then.
        int shown = 0;
        const auto titled = [&](int after) {
            shown = playingVid();
            return shown > after && topPage()->headerTitle() == QStringLiteral("Copper Moon %1").arg(shown - 501100);
        };
        EXPECT_TRUE(runUntil([&] { return titled(first - 1); }, 5000)) << topPage()->headerTitle().toStdString();
        // The episode plays on to the next one.
        const int before = std::max(shown, first);
        EXPECT_TRUE(runUntil([&] { return titled(before); }, 20000))
            << topPage()->headerTitle().toStdString() << " playing " << shown;
        closePage();
    }
}
