// The detail page's episode list against the sample service's 100-episode
// series (album 2001): the numbers of a series, the same videos as posters,
// page titles, turning pages on the strip and by dragging, and a touched
// video becoming the page's play notification. Then the list on the real
// page with the real player: the playing episode's page shown and marked.
#include "MidPageSupport.h"

#include "Class/MidPage/MidPageDetailsViewController.h"
#include "Class/MidPage/RecommendVideosViewController.h"
#include "Class/MidPage/VideoListRecommendWindowController.h"
#include "Class/MidPage/VideoListViews/MidPageVideoListCell.h"
#include "Class/MidPage/VideoListViews/MidPageVideoListViewControllerImpl.h"
#include "Class/MidPage/VideoListViews/MidPageVideoListViews.h"
#include "modules/DataCenter/SampleServiceFixture.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/Testing.h"
#include "platform/ui/Window.h"
#include "support/ScrollPulls.h"
#include "support/ScreenPictures.h"

using namespace platform::ui;
using testing_support::runUntil;

namespace {

class EpisodeListTest : public SampleServiceFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SampleServiceFixture::SetUp());
        Application::shared().resetForTesting();
        window = std::make_unique<Window>();
        window->makeKeyAndVisible();
        played = platform::NotificationCenter::defaultCenter().addObserver(
            kVideoListPlayCurrentVideoNoti, nullptr, [this](const platform::Notification& note) {
                paths.push_back(note.userInfo.value(QStringLiteral("indexPath")).value<VideoIndexPath>());
            });
    }
    void TearDown() override
    {
        list.reset();
        window.reset();
        platform::mainthread::drain();
        SampleServiceFixture::TearDown();
        Application::shared().resetForTesting();
    }
    // The album as a channel poster knows it, in the category given; with
    // its information loaded first, as the detail page does, when asked.
    void open(int cid, int aid = 2001, bool withInformation = false)
    {
        album = VideoAlbum::videoAlbumWithAlbumInfoJSONDictionary(
            QVariantMap{{"sid", aid}, {"cid", cid}, {"type", 1}, {"albumTitle", "Harbour Lights"}});
        if (withInformation) {
            album->loadAlbumInfo();
            ASSERT_TRUE(runUntil([&] { return album->albumInfoLoadStatus() == VideoAlbumLoadStatusLoaded; }, 8000));
        }
        list = std::make_unique<MidPageVideoListViewControllerImpl>();
        list->setVideoAlbum(album);
        list->view()->setFrame(Rect(145, 80, 734, MidPageVideoListViewControllerImpl::viewHeightOfListType(list->listType())));
        list->view()->setBackgroundColor(Qt::white);
        window->addSubview(list->view());
        list->setupViews();
        list->reloadData();
    }
    MidPageVideoListBaseView* view() const { return list->listView(); }
    // The posters' paged row. Each album page comes on a row of its own, so
    // it is asked for anew after every turn.
    ScrollView* row() const { return view()->tableView(); }
    // Waits until the list shows the album page.
    bool shows(int page, int videos)
    {
        return runUntil([&] {
            return view()->currentSectitonIndex() == page && view()->allVideos().size() == videos && !view()->isLoadingData()
                   && (!view()->loadingIndicator() || view()->loadingIndicator()->isHidden());
        }, 8000);
    }

    std::unique_ptr<Window> window;
    VideoAlbumPtr album;
    std::unique_ptr<MidPageVideoListViewControllerImpl> list;
    std::vector<VideoIndexPath> paths;
    platform::ObserverToken played;
};

} // namespace

TEST(EpisodeListTitles, OneTitlePerPageTheLastEndingAtTheTotal)
{
    struct Case {
        int total;
        int size;
        QStringList titles;
    };
    for (const Case& c : {Case{101, 50, {"1-50", "51-100", "101"}}, Case{30, 30, {"1-30"}}, Case{1, 30, {"1"}},
                          Case{31, 30, {"1-30", "31"}}, Case{100, 30, {"1-30", "31-60", "61-90", "91-100"}},
                          Case{0, 30, {}}, Case{5, 0, {}}})
        EXPECT_EQ(MidPageVideoListBaseView::getSelectionTitlesWithTotalCount(c.total, c.size), c.titles)
            << c.total << "/" << c.size;
}

TEST_F(EpisodeListTest, ASeriesShowsItsNumbersPageByPageAndATouchedNumberPlays)
{
    open(2);
    ASSERT_EQ(list->listType(), 0);
    ASSERT_TRUE(shows(0, 30));
    auto* numbers = qobject_cast<MidPageVideoListSeriesView*>(view());
    ASSERT_TRUE(numbers);
    EXPECT_EQ(list->view()->frame().height(), 200);
    EXPECT_EQ(view()->indexSelectionView()->btnTitles(), QStringList({"1-30", "31-60", "61-90", "91-100"}));
    // Two rows of fifteen on the first screen.
    ASSERT_EQ(numbers->videoBtnsArray().size(), 30u);
    Button* first = numbers->videoBtnsArray().front();
    Button* sixteenth = numbers->videoBtnsArray()[15];
    EXPECT_EQ(first->currentTitle(), QStringLiteral("1"));
    EXPECT_EQ(first->frame(), Rect(4, 20, 43, 38));
    EXPECT_EQ(sixteenth->frame(), Rect(4, 78, 43, 38));
    EXPECT_EQ(numbers->videoBtnsArray()[14]->frame().x(), 4 + 14 * 47);
    window->layoutIfNeeded();
    EXPECT_FALSE(testing_support::saveViewPicture(QStringLiteral("episode-list-series-100"), list->view()).isEmpty());

    ASSERT_TRUE(uitest::tap(numbers->videoBtnsArray()[4]));
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0], VideoIndexPath::indexPathWithPage(0, 4));

    // The last page: ten numbers at the top left of the fourth screen.
    view()->indexSelectionView()->selectSectionWithIndex(3);
    ASSERT_TRUE(shows(3, 10));
    ASSERT_EQ(numbers->videoBtnsArray().size(), 40u);
    EXPECT_EQ(numbers->videoBtnsArray()[30]->currentTitle(), QStringLiteral("91"));
    EXPECT_EQ(numbers->videoBtnsArray()[30]->frame().x(), 3 * 710 + 4);
    runUntil([&] { return numbers->seriesScrollView()->contentOffset().x == 3 * 710; }, 2000);
    EXPECT_EQ(numbers->seriesScrollView()->contentOffset().x, 3 * 710);
    ASSERT_TRUE(uitest::tap(numbers->videoBtnsArray()[31]));
    EXPECT_EQ(paths.back(), VideoIndexPath::indexPathWithPage(3, 1));
}

TEST_F(EpisodeListTest, PostersTurnTheAlbumPageWhenDraggedPastEitherEndButNeverBeforeTheFirst)
{
    open(13);
    ASSERT_EQ(list->listType(), 1);
    ASSERT_TRUE(shows(0, 50));
    EXPECT_EQ(view()->indexSelectionView()->btnTitles(), QStringList({"1-50", "51-100"}));
    ASSERT_TRUE(view()->pageContrl());
    EXPECT_EQ(view()->pageContrl()->numberOfPages(), 13);
    const int length = view()->rowLength();
    ASSERT_TRUE(runUntil([&] { return row()->contentOffset().x == length; }, 2000));
    // Let the posters arrive, then look at the first screen.
    runUntil([&] {
        auto* cell = view()->cellForRow(1);
        return cell && cell->videoViewArray()[3]->isLoadedPoster();
    }, 5000);
    window->layoutIfNeeded();
    EXPECT_FALSE(testing_support::saveViewPicture(QStringLiteral("episode-list-posters-100"), list->view()).isEmpty());

    // Into the empty leading screen of the first page: back to the first videos, no page -1.
    uitest::dragScrollView(row(), Point(-length * 0.8, 0));
    runUntil([&] { return !row()->isDecelerating() && !row()->isDragging(); }, 2000);
    EXPECT_EQ(row()->contentOffset().x, length);
    EXPECT_EQ(view()->currentSectitonIndex(), 0);

    // Past the last screen: the next album page, from its first videos.
    row()->setContentOffset(Point(13 * length, 0));
    uitest::dragScrollView(row(), Point(length * 0.6, 0));
    ASSERT_TRUE(shows(1, 50));
    EXPECT_EQ(view()->indexSelectionView()->currentSectitonIndex(), 1);
    ASSERT_TRUE(runUntil([&] { return row()->contentOffset().x == length; }, 2000));

    // Before the first screen of the second page (less than half a screen,
    // or it springs back): the first page, from its last videos.
    uitest::dragScrollView(row(), Point(-length * 0.4, 0));
    ASSERT_TRUE(shows(0, 50));
    ASSERT_TRUE(runUntil([&] { return row()->contentOffset().x == 13 * length; }, 2000));

    // A touched poster plays its video.
    auto* cell = view()->cellForRow(13);
    ASSERT_TRUE(cell);
    ASSERT_TRUE(uitest::tap(cell->videoViewArray()[1]));
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths.back(), VideoIndexPath::indexPathWithPage(0, 49));
}

namespace {
using testing_support::PullWay;

class EpisodeListWaysTest : public EpisodeListTest, public ::testing::WithParamInterface<PullWay> {};
} // namespace

// Past the last screen the next album page shows from its first videos,
// and before the first screen of that page the previous one shows from its
// last videos: the same for a finger, a wheel and a touchpad.
TEST_P(EpisodeListWaysTest, EveryWayPastAnEndTurnsTheAlbumPage)
{
    open(13);
    ASSERT_TRUE(shows(0, 50));
    const int length = view()->rowLength();
    ASSERT_TRUE(runUntil([&] { return row()->contentOffset().x == length; }, 2000));

    row()->setContentOffset(Point(13 * length, 0));
    testing_support::pullScrollView(row(), GetParam(), Point(length * 0.6, 0));
    ASSERT_TRUE(shows(1, 50));
    ASSERT_TRUE(runUntil([&] { return row()->contentOffset().x == length; }, 2000)) << row()->contentOffset().x;

    testing_support::pullScrollView(row(), GetParam(), Point(-length * 0.4, 0));
    ASSERT_TRUE(shows(0, 50));
    ASSERT_TRUE(runUntil([&] { return row()->contentOffset().x == 13 * length; }, 2000)) << row()->contentOffset().x;
}

INSTANTIATE_TEST_SUITE_P(Ways, EpisodeListWaysTest, testing_support::pullWays(), testing_support::wayName);

// The series' numbers moved a screen on load the next page of numbers and
// mark it on the strip; moved past the last screen, or before the first,
// they come back to it and ask for nothing: the same for a finger, a
// wheel's notch and a touchpad.
TEST_P(EpisodeListWaysTest, EveryWayMovesTheNumbersAScreenAndNonePastTheirEnds)
{
    open(2);
    ASSERT_TRUE(shows(0, 30));
    auto* numbers = qobject_cast<MidPageVideoListSeriesView*>(view());
    ASSERT_TRUE(numbers);
    ScrollView* strip = numbers->seriesScrollView();
    const double width = strip->frame().width();
    const auto pull = [&](double screens) {
        testing_support::pullScrollView(strip, GetParam(), Point(screens * width, 0), {1});
        return runUntil([&] { return !strip->isDragging() && !strip->isDecelerating(); }, 2000);
    };
    ASSERT_TRUE(pull(-0.4));
    EXPECT_EQ(strip->contentOffset().x, 0);
    EXPECT_EQ(view()->indexSelectionView()->currentSectitonIndex(), 0);

    ASSERT_TRUE(pull(0.6));
    ASSERT_TRUE(shows(1, 30));
    EXPECT_EQ(strip->contentOffset().x, width);
    EXPECT_EQ(view()->indexSelectionView()->currentSectitonIndex(), 1);
    EXPECT_EQ(numbers->videoBtnsArray().size(), 60u);

    view()->indexSelectionView()->selectSectionWithIndex(3);
    ASSERT_TRUE(shows(3, 10));
    ASSERT_TRUE(runUntil([&] { return strip->contentOffset().x == 3 * width; }, 2000));
    ASSERT_TRUE(pull(0.4));
    EXPECT_EQ(strip->contentOffset().x, 3 * width);
    EXPECT_EQ(view()->currentSectitonIndex(), 3);
    EXPECT_EQ(view()->indexSelectionView()->currentSectitonIndex(), 3);
    EXPECT_FALSE(view()->isLoadingData());
}

TEST_F(EpisodeListTest, AVarietyShowListsItsMonthsNewestFirstWithTheYearOnEachYearsFirstMonth)
{
    ASSERT_NO_FATAL_FAILURE(open(7, 7001, true));
    ASSERT_EQ(list->listType(), 2);
    ASSERT_TRUE(shows(0, 4));
    MidPageIndexSelectionView* strip = view()->indexSelectionView();
    EXPECT_EQ(strip->btnTitles(), QStringList({"13年5月", "4月", "3月", "2月", "1月", "12年12月", "11月"}));
    strip->selectSectionWithIndex(5);
    ASSERT_TRUE(shows(5, 4));
    EXPECT_EQ(strip->getBtnTitlesByIndex(5), QStringLiteral("12年12月"));
    EXPECT_EQ(view()->allVideos().first()->videoTitle.isEmpty(), false);
    strip->selectSectionWithIndex(1);
    ASSERT_TRUE(shows(1, 4));
    EXPECT_EQ(strip->btnTitles(), QStringList({"13年5月", "13年4月", "3月", "2月", "1月", "12年12月", "11月"}));
    runUntil([&] {
        auto* cell = view()->cellForRow(1);
        return cell && cell->videoViewArray()[0]->isLoadedPoster();
    }, 5000);
    window->layoutIfNeeded();
    EXPECT_FALSE(testing_support::saveViewPicture(QStringLiteral("episode-list-months"), list->view()).isEmpty());
}

namespace {
class EpisodeListOnThePageTest : public midpage_test::MidPageFixture {};

struct EpisodeListParts : MidPageParts {
    std::unique_ptr<MidPageVideoListViewController> makeVideoList() override
    {
        return std::make_unique<MidPageVideoListViewControllerImpl>();
    }
};
} // namespace

// The list window's list waits for the page's player to show its page.
// When the player's video fails, a waiting list says it failed and its
// retry loads the page; a film, whose information has come meanwhile,
// drops the list it does not have.
TEST_F(EpisodeListTest, AListWaitingForAFailedPlayerSaysSoAndLoadsOnItsRetry)
{
    platform::Services::root().install<MidPageParts>(std::make_shared<EpisodeListParts>());
    const auto windowOf = [&](const VideoAlbumPtr& shown) {
        auto made = std::make_unique<VideoListRecommendWindowController>();
        made->view()->setFrame(Rect(145, 80, 734, 400));
        window->addSubview(made->view());
        made->setVideoAlbum(shown);
        made->setupUi();
        return made;
    };
    const auto series = VideoAlbum::videoAlbumWithAlbumInfoJSONDictionary(
        QVariantMap{{"sid", 2001}, {"cid", 2}, {"type", 1}, {"albumTitle", "Harbour Lights"}});
    const auto listWindow = windowOf(series);
    auto* episodes = qobject_cast<MidPageVideoListViewControllerImpl*>(listWindow->videoListViewCtrl());
    ASSERT_TRUE(episodes);
    MidPageVideoListBaseView* numbers = episodes->listView();
    ASSERT_TRUE(numbers->loadingIndicator() && !numbers->loadingIndicator()->isHidden());

    listWindow->playerVideoFailed();
    EXPECT_TRUE(numbers->loadingIndicator()->isHidden()) << "the list still waits";
    ASSERT_TRUE(numbers->errRemindView());
    EXPECT_FALSE(numbers->errRemindView()->isHidden());
    ASSERT_TRUE(uitest::tap(numbers->errRemindView()));
    ASSERT_TRUE(runUntil([&] { return numbers->allVideos().size() == 30 && numbers->loadingIndicator()->isHidden(); }, 8000));
    EXPECT_TRUE(numbers->errRemindView()->isHidden());
    EXPECT_FALSE(numbers->tableView() && numbers->tableView()->isHidden());

    // A list that shows its episodes stays as it is.
    listWindow->playerVideoFailed();
    EXPECT_TRUE(numbers->errRemindView()->isHidden());

    // A film known by its poster alone gets the posters' list; its
    // information, come by the time its video fails, says it has one video.
    const auto film = VideoAlbum::videoAlbumWithAlbumInfoJSONDictionary(
        QVariantMap{{"sid", 5000}, {"cid", 1}, {"type", 1}, {"albumTitle", "Ferry Lanterns"}});
    const auto filmWindow = windowOf(film);
    ASSERT_TRUE(filmWindow->videoListViewCtrl());
    film->loadAlbumInfo();
    ASSERT_TRUE(runUntil([&] { return film->albumInfoLoadStatus() == VideoAlbumLoadStatusLoaded; }, 8000));
    filmWindow->playerVideoFailed();
    EXPECT_FALSE(filmWindow->videoListViewCtrl());
    EXPECT_EQ(filmWindow->recVideosCtrl()->view()->frame().y(), 0);
}

TEST_F(EpisodeListOnThePageTest, TheListShowsThePlayingEpisodesPageMarkedAndPlaysATouchedNumber)
{
    platform::Services::root().install<MidPageParts>(std::make_shared<EpisodeListParts>());
    remember(2002, 300145, 1); // episode 45: the second page of 30, inside the sample clip
    base->enterMidPageWithVideoAlbum(posterAlbum(2002, 2, QStringLiteral("Harbour Watch")), false, QString());
    ASSERT_TRUE(body());
    ASSERT_TRUE(runUntil([&] { return playingVid() == 300145; }, 15000));
    auto* list = qobject_cast<MidPageVideoListViewControllerImpl*>(body()->videoListRcmdWndCtrl()->videoListViewCtrl());
    ASSERT_TRUE(list);
    auto* numbers = qobject_cast<MidPageVideoListSeriesView*>(list->listView());
    ASSERT_TRUE(numbers);
    ASSERT_TRUE(runUntil(
        [&] {
            Button* playing = numbers->buttonOfVid(300145);
            return playing && playing->currentTitleColor() == QColor(Qt::white)
                   && numbers->seriesScrollView()->contentOffset().x == numbers->seriesScrollView()->frame().width();
        },
        10000));
    EXPECT_EQ(numbers->indexSelectionView()->currentSectitonIndex(), 1);
    EXPECT_EQ(numbers->indexSelectionView()->btnTitles(), QStringList({"1-30", "31-60", "61-90"}));
    testing_support::saveScreenPicture(QStringLiteral("detail-page-episode-list"));

    ASSERT_TRUE(uitest::tap(numbers->buttonOfVid(300150)));
    ASSERT_TRUE(runUntil([&] { return playingVid() == 300150; }, 15000));
    ASSERT_TRUE(runUntil([&] { return numbers->buttonOfVid(300150)->currentTitleColor() == QColor(Qt::white); }, 5000));
    EXPECT_NE(numbers->buttonOfVid(300145)->currentTitleColor(), QColor(Qt::white));
}
