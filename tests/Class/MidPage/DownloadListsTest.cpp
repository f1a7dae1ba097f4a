// The episode lists of the download-selection sheet, driven as the sheet
// drives them: pages handed in, the number list growing as it scrolls, the
// ticks, the only video of a first page, and the month strip's titles.
#include "../../platform/ui/UiTestSupport.h"

#include "Class/MidPage/VideoListViews/Download/MidPageVideoListBaseDownloadView.h"
#include "modules/VideoPlayer/QMPlayerServices.h"
#include "platform/foundation/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Testing.h"
#include "support/ScreenPictures.h"

#include <set>

using namespace platform::ui;

namespace {

// The sheet as the lists see it: it records the pages asked for and keeps
// the ticked videos.
class DownloadListsSheet : public MidPageVideoListViewDelegateProtocol, public MidPageVideoListViewDataSourceProtocol {
public:
    void retryToLoadVideoList(MidPageVideoListBaseView*) override { ++retries; }
    // Only records the request. No page comes back from here, so each test hands in its own
    // answers with showVideos and decides when, how often and in what state they arrive.
    void videoPageChanged(int page) override { pagesAsked.push_back(page); }
    bool isLoadingPageVideos() override { return loading; }
    bool videoIsDownloaded(const VideoItemPtr& video) override { return downloaded.count(video->vid) > 0; }
    // Every click is recorded, ticking or unticking, while ticked holds the current state. erase
    // returns 0 for a vid that is not ticked, so the first click inserts it and the second removes
    // it.
    void videoDidClick(const VideoItemPtr& video) override
    {
        clicked.push_back(video->vid);
        if (!ticked.erase(video->vid))
            ticked.insert(video->vid);
    }
    bool videoIsSelected(const VideoItemPtr& video) override { return ticked.count(video->vid) > 0; }
    std::optional<bool> hasNextPage() override { return more; }
    // The optional always holds a value here, so a sheet with no months gives an empty list, not
    // an absent one.
    std::optional<QVariantList> getIndexingData() override { return months; }

    std::vector<int> pagesAsked;
    std::vector<int> clicked;
    std::set<int> ticked;
    std::set<int> downloaded;
    bool loading = false;
    bool more = true;
    int retries = 0;
    QVariantList months;
};

// Whether the download list holds a task of a vid. The download engine
// keeps that list; the lists here only ask this one question of it.
class DownloadListsTasks : public QMPlayerDownloads {
public:
    bool hasDownloadTaskForVideoID(int vid) const override { return vids.count(vid) > 0; }
    std::set<int> vids;
};

// first counts from zero and playOrder from one: first 30 with count 30 gives vids 500030 to
// 500059, play orders 31 to 60 and titles "Episode 31" to "Episode 60".
VideoItemList downloadListsVideos(int first, int count)
{
    VideoItemList videos;
    for (int i = 0; i < count; ++i) {
        auto video = std::make_shared<VideoItem>();
        video->vid = 500000 + first + i;
        video->playOrder = first + i + 1;
        video->videoTitle = QStringLiteral("Episode %1").arg(first + i + 1);
        videos << video;
    }
    return videos;
}

// Both parts are QVariants so that the month cases can pass text, integers or a missing year.
QVariantMap downloadListsMonth(const QVariant& year, const QVariant& month)
{
    return {{"year", year}, {"month", month}};
}

} // namespace

class DownloadListsTest : public UiTest {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because the panel goes into its window. The task
        // service is installed here too, before any test makes a list.
        UiTest::SetUp();
        platform::Services::root().install<QMPlayerDownloads>(tasks);
        panel = new View(Rect(100, 100, 625, 420));
        panel->setBackgroundColor(Qt::white);
        window->addSubview(panel);
    }
    template <class List>
    List* make(const Rect& frame)
    {
        auto* list = new List(frame);
        // One sheet plays both roles, and both are set before the caller gives the list its totals
        // or pages, so its first question already has someone to answer it.
        list->setDelegate(&sheet);
        list->setDataSource(&sheet);
        panel->addSubview(list);
        return list;
    }
    static TableView* table(MidPageVideoListBaseDownloadView* list) { return list->downloadTableView(); }

    DownloadListsSheet sheet;
    std::shared_ptr<DownloadListsTasks> tasks = std::make_shared<DownloadListsTasks>();
    View* panel = nullptr;
};

TEST_F(DownloadListsTest, TheNumberListLoadsTwoPagesAtOnceAndTheNextOnesAsItScrolls)
{
    auto* list = make<MidPageVideoListDownloadSeriesView>(Rect(10, 60, 605, 204));
    list->setVideoTotalCount(120, 4, 30);
    EXPECT_EQ(list->getRowNumberPerPage(), 4);
    // The first page alone makes the list ask for page 1, without any scrolling. It then counts as
    // paging, with its spinner showing, until that page is handed in.
    list->showVideos(downloadListsVideos(0, 30), 0);
    EXPECT_EQ(sheet.pagesAsked, std::vector<int>({1}));
    EXPECT_TRUE(list->paging());
    EXPECT_FALSE(list->loadingInd()->isHidden());

    list->showVideos(downloadListsVideos(30, 30), 1);
    // An answer that comes again adds nothing.
    list->showVideos(downloadListsVideos(30, 30), 1);
    time.advance(0.1);
    // Page 1 went in twice, yet the count is 30 + 30 = 60. Ten numbers share a row, which gives
    // the six rows checked next.
    EXPECT_EQ(list->allVideos().size(), 60);
    EXPECT_EQ(table(list)->numberOfRowsInSection(0), 6);
    EXPECT_FALSE(list->paging());

    // Six rows of 40: the first scroll asks for the third page (y + 204 > 160).
    table(list)->setContentOffset(Point(0, 1));
    EXPECT_EQ(sheet.pagesAsked, std::vector<int>({1, 2}));
    // Asked once while it is on its way.
    table(list)->setContentOffset(Point(0, 2));
    EXPECT_EQ(sheet.pagesAsked.size(), 2u);

    // Ninety videos make nine rows, 360 points. The next page is due when the lower edge of the
    // visible part comes within two rows of the end: 360 - 80 = 280, just as six rows gave 240 -
    // 80 = 160.
    list->showVideos(downloadListsVideos(60, 30), 2);
    time.advance(0.1);
    // Nine rows: the fourth page once more than 76 points are scrolled (y + 204 > 280).
    table(list)->setContentOffset(Point(0, 76));
    // 76 + 204 is exactly 280, and the comparison is strict, so there is still no request.
    EXPECT_EQ(sheet.pagesAsked.size(), 2u);
    // While the album still loads a page nothing is asked until a page shows.
    sheet.loading = true;
    // 77 passes the threshold, but the sheet says it is loading, so the request is held back. The
    // scroll to 78 comes after loading has ended and still asks for nothing.
    table(list)->setContentOffset(Point(0, 77));
    sheet.loading = false;
    table(list)->setContentOffset(Point(0, 78));
    EXPECT_EQ(sheet.pagesAsked.size(), 2u);
    // Page 2 is handed in again only to count as a page that shows. It adds no videos, but it lets
    // the list ask again, so the next scroll, to 79, requests page 3.
    list->showVideos(downloadListsVideos(60, 30), 2);
    EXPECT_EQ(list->allVideos().size(), 90);
    table(list)->setContentOffset(Point(0, 79));
    EXPECT_EQ(sheet.pagesAsked, std::vector<int>({1, 2, 3}));

    // The last page: no more to ask, the footer spinner goes.
    sheet.more = false;
    list->showVideos(downloadListsVideos(90, 30), 3);
    time.advance(0.1);
    // Twelve rows are 480 points, so the threshold is 400, and 300 + 204 = 504 is well past it.
    // Only the sheet's answer that there is no next page keeps the list from asking.
    table(list)->setContentOffset(Point(0, 300));
    EXPECT_EQ(sheet.pagesAsked.size(), 3u);
    EXPECT_TRUE(list->loadingInd()->isHidden());
    // Each page is listed once, although pages 1 and 2 were handed in twice.
    EXPECT_EQ(list->pageIndexes(), QStringList({"0", "1", "2", "3"}));
    table(list)->setContentOffset(Point(0, 0));
    window->layoutIfNeeded();
    EXPECT_FALSE(testing_support::saveViewPicture(QStringLiteral("download-number-list"), panel).isEmpty());
}

TEST_F(DownloadListsTest, TheNumberListScrollsDownUntilThePlayingEpisodeHasArrived)
{
    // The 65th episode plays: page 2, index 4 of the whole list 64.
    auto* list = make<MidPageVideoListDownloadSeriesView>(Rect(10, 60, 605, 204));
    list->setVideoTotalCount(120, 4, 30);
    // The wish to scroll and the index, which counts from zero, are both set before any page
    // arrives, so the list has to carry them from page to page.
    list->setShouldScrollToCurrentPlayingVideo(true);
    list->setCurrentPlayingVideoIndex(64);
    list->showVideos(downloadListsVideos(0, 30), 0);
    list->showVideos(downloadListsVideos(30, 30), 1);
    time.advance(1);
    // Sixty videos fill rows 0 to 5, while index 64 belongs in row 6 (64 / 10). The list can only
    // move down for now, and it keeps the wish for the next page.
    EXPECT_TRUE(list->shouldScrollToCurrentPlayingVideo());
    EXPECT_GT(table(list)->contentOffset().y, 0);
    list->showVideos(downloadListsVideos(60, 30), 2);
    time.advance(1);
    // Once the row exists and has been scrolled to, the wish is used up and the index goes back to
    // -1.
    EXPECT_FALSE(list->shouldScrollToCurrentPlayingVideo());
    EXPECT_EQ(list->currentPlayingVideoIndex(), -1);
    // Row 6 in the middle of the table.
    const Rect row = table(list)->rectForRowAtIndexPath(IndexPath::forRow(6, 0));
    // Subtracting the offset turns the row's place in the content into its place on screen. 102 is
    // half of the 204 points given to the list.
    EXPECT_NEAR(row.y() + row.height() / 2 - table(list)->contentOffset().y, 102, 1);
}

TEST_F(DownloadListsTest, TicksFlipOnTapsButNotOnDownloadedVideosAndALoneFirstVideoStartsTicked)
{
    struct Case {
        bool hasTask;
        std::vector<int> clicked;
    };
    // Nobody taps in these two cases: the click on 500000 comes from the list itself when the only
    // video is shown. A download task for that vid stops it.
    for (const Case& c : {Case{false, {500000}}, Case{true, {}}}) {
        sheet = DownloadListsSheet();
        // The set is emptied in place because the installed service is this same object; replacing
        // the pointer would leave the lists asking the old one.
        tasks->vids.clear();
        if (c.hasTask)
            tasks->vids.insert(500000);
        auto* list = make<MidPageVideoListDownloadListView>(Rect(10, 60, 605, 333));
        list->setVideoTotalCount(1, 1, 50);
        list->showVideos(downloadListsVideos(0, 1), 0);
        time.advance(0.1);
        EXPECT_EQ(sheet.clicked, c.clicked) << c.hasTask;
        list->removeAndDelete();
    }

    sheet = DownloadListsSheet();
    sheet.downloaded = {500001};
    auto* list = make<MidPageVideoListDownloadListView>(Rect(10, 60, 605, 333));
    // With seven videos the automatic tick does not apply, so every click recorded below comes
    // from a tap.
    list->setVideoTotalCount(7, 1, 50);
    list->showVideos(downloadListsVideos(0, 7), 0);
    time.advance(0.1);
    // The layout creates the visible cells; the casts below need a cell that exists.
    table(list)->layoutIfNeeded();
    auto* first = qobject_cast<MidPageVideoListDownloadCell*>(table(list)->cellForRowAtIndexPath(IndexPath::forRow(0, 0)));
    ASSERT_TRUE(first);
    MidPageDownloadViewInCell* downloadedTile = first->downloadBtArray()[1];
    MidPageDownloadViewInCell* tile = first->downloadBtArray()[2];
    EXPECT_TRUE(downloadedTile->isDownloaded());
    EXPECT_EQ(downloadedTile->downloadedImageView()->image().name(), QStringLiteral("hasadded.png"));
    ASSERT_TRUE(uitest::tap(downloadedTile));
    // The tap itself lands, as the assertion before shows, but a downloaded tile does not pass it
    // on to the sheet.
    EXPECT_TRUE(sheet.clicked.empty());
    ASSERT_TRUE(uitest::tap(tile));
    EXPECT_TRUE(tile->isSelected());
    EXPECT_EQ(tile->selectedImageView()->image().name(), QStringLiteral("Checkbox2-Selected.png"));
    ASSERT_TRUE(uitest::tap(tile));
    EXPECT_FALSE(tile->isSelected());
    EXPECT_EQ(sheet.clicked, std::vector<int>({500002, 500002}));
    EXPECT_TRUE(sheet.ticked.empty());
    // The second row holds the videos from the fifth on.
    auto* second = qobject_cast<MidPageVideoListDownloadCell*>(table(list)->cellForRowAtIndexPath(IndexPath::forRow(1, 0)));
    ASSERT_TRUE(second);
    ASSERT_TRUE(uitest::tap(second->downloadBtArray()[0]));
    // Four tiles share a row, so the first tile of row 1 is video 1 * 4 + 0 = 4, vid 500004.
    EXPECT_EQ(sheet.clicked.back(), 500004);
}

TEST_F(DownloadListsTest, PosterPagesTurnByStripOrSwipe)
{
    auto* list = make<MidPageVideoListDownloadListView>(Rect(10, 60, 605, 333));
    list->setVideoTotalCount(101, 3, 50);
    MidPageIndexSelectionView* strip = list->indexSelectionView();
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->btnTitles(), QStringList({"1-50", "51-100", "101"}));
    EXPECT_EQ(strip->sectionBtnsArray()[1]->frame().x(), 104);
    EXPECT_EQ(strip->detailImageView()->frame(), Rect(0, 43, 605, 289));
    EXPECT_TRUE(list->hasSwipeRecognizers());
    list->showVideos(downloadListsVideos(0, 50), 0);
    // Each swipe turns one page from page 0, even though the pages asked for never arrive. The
    // first two ask for 1 and 2; the third finds no page after 2 and asks for nothing.
    list->swipeLeftGesture();
    list->swipeLeftGesture();
    list->swipeLeftGesture();
    EXPECT_EQ(sheet.pagesAsked, std::vector<int>({1, 2}));
    list->swipeRightGesture();
    EXPECT_EQ(sheet.pagesAsked.back(), 1);
    // The same number of pages changes nothing.
    EXPECT_FALSE(list->setVideoTotalCount(101, 3, 50));
}

TEST_F(DownloadListsTest, MonthButtonsShowTheirYearOnTheFirstMonthOfAYearAndWhenSelected)
{
    struct Case {
        QVariantList months;
        QStringList titles;
        int select;
        QStringList afterSelection;
    };
    const std::vector<Case> cases{
        {{downloadListsMonth("2013", "12"), downloadListsMonth("2013", "11"), downloadListsMonth("2012", "12")},
         {"13年12月", "11月", "12年12月"},
         1,
         {"13年12月", "13年11月", "12年12月"}},
        {{downloadListsMonth(2014, 3), downloadListsMonth(2014, 2), downloadListsMonth(2014, 1)},
         {"14年3月", "2月", "1月"},
         2,
         {"14年3月", "2月", "14年1月"}},
        // A two-letter year is its own short form; a shorter or missing one gives the month alone.
        {{downloadListsMonth("13", "5"), downloadListsMonth("3", "4"), downloadListsMonth(QVariant(), "2")},
         {"13年5月", "4月", "2月"},
         1,
         {"13年5月", "年4月", "2月"}},
        {{}, {}, 1, {}},
    };
    for (const Case& c : cases) {
        sheet = DownloadListsSheet();
        // The months go in before the list is made, because the strip takes its titles from
        // getIndexingData.
        sheet.months = c.months;
        auto* list = make<MidPageVideoListDownloadIndexListView>(Rect(10, 60, 605, 333));
        // The page count is one more than the months, yet the strip has one button per month: the
        // titles decide the number of buttons. It also keeps the count at 1 when there are no
        // months.
        list->setVideoTotalCount(30, int(c.months.size()) + 1, 30);
        MidPageIndexSelectionView* strip = list->indexSelectionView();
        ASSERT_TRUE(strip);
        EXPECT_EQ(strip->btnTitles(), c.titles);
        EXPECT_EQ(strip->btnCount(), c.titles.size());
        // In the last case this selects index 1 on a strip without buttons, and the titles must
        // simply stay empty.
        strip->selectSectionWithIndex(c.select);
        EXPECT_EQ(strip->btnTitles(), c.afterSelection);
        if (!c.titles.isEmpty()) {
            // The month's position on the strip is the page number asked for, and one selection
            // asks once.
            EXPECT_EQ(sheet.pagesAsked, std::vector<int>({c.select}));
            // A button with a year is 100 wide, one without 104.
            for (int i = 0; i < strip->btnCount(); ++i)
                EXPECT_EQ(strip->sectionBtnsArray()[size_t(i)]->frame().width(),
                          c.afterSelection[i].contains(QString::fromUtf8("年")) ? 100 : 104);
        }
        // Each case removes its list so that the next one starts on an empty panel.
        list->removeAndDelete();
    }
}
