// The detail page's one current episode: after its series played to the
// end and the player closed, the title, the episode list's mark, the heart's
// request, the download sheet's list and the play button all mean the
// episode that ended; and they go on meaning it after the download sheet
// closed over the page and after the list turned its album page and back.
#include "MidPageSupport.h"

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
        bool titleNamesTheEpisode;
    };
    const int last = 300190;
    for (const Case& c :
         {Case{"album", posterAlbum(2002, 2, QStringLiteral("Harbour Watch")), last, false},
          Case{"one episode of the album", VideoAlbum::videoAlbumWithAid(2002, 300189, 2), 300189, true}}) {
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
        if (c.titleNamesTheEpisode)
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
