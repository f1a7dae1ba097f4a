// The page selector strip on virtual time: its arrows, the scrolling that
// brings a selected button into view, the month buttons that widen with
// their year; the poster tile's highlight; the number buttons' marks.
#include "../../platform/ui/UiTestSupport.h"

#include "Class/MidPage/VideoListViews/MidPageVideoListCell.h"
#include "Class/MidPage/VideoListViews/MidPageVideoListViews.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Testing.h"
#include "support/ScreenPictures.h"

#include <algorithm>
#include <limits>

using namespace platform::ui;

namespace {

// Keeps the delegate calls in order as pairs of new and old index, so a test can check which
// button was chosen, what it replaced and how often the strip reported at all.
struct IndexStripRecorder : MidPageIndexSelectionViewDelegate {
    void didSelectPageIndex(int index, int oldIndex) override { selected.push_back({index, oldIndex}); }
    std::vector<std::pair<int, int>> selected;
};

// Titles for n pages of thirty episodes: page 0 gives "1-30" and page 9 gives "271-300".
QStringList indexStripTitles(int n)
{
    QStringList titles;
    for (int i = 0; i < n; ++i)
        titles << QStringLiteral("%1-%2").arg(i * 30 + 1).arg(i * 30 + 30);
    return titles;
}

// The list's owner for the number buttons: played episodes and the playing one.
struct IndexStripMarks : MidPageVideoListViewDelegateProtocol, MidPageVideoListViewDataSourceProtocol {
    void retryToLoadVideoList(MidPageVideoListBaseView*) override {}
    void videoPageChanged(int page) override { pages.push_back(page); }
    bool isLoadingPageVideos() override { return false; }
    void videoShouldBePlayedWithPage(int page, int index) override { played.push_back({page, index}); }
    std::optional<QVariantList> getPlayedVideos() override { return playedOrders; }
    std::optional<int> getCurVideoVid() override { return currentVid; }
    // These are play orders, not vids. Order 5 is also the playing episode below, so the tests can
    // see which of the two marks wins.
    QVariantList playedOrders{2, 3, 5};
    // The videos made below get vid 700 + i and order i + 1, so 704 is the episode of order 5.
    int currentVid = 704;
    std::vector<int> pages;
    std::vector<std::pair<int, int>> played;
};

} // namespace

class IndexStripTest : public UiTest {
protected:
    MidPageIndexSelectionView* make(int listType, const QStringList& titles)
    {
        auto* strip = new MidPageIndexSelectionView(Rect(0, 0, 734, 200));
        strip->setListType(listType);
        strip->setDelegate(&recorder);
        window->addSubview(strip);
        strip->reloadDataWithBtnCount(int(titles.size()), titles);
        return strip;
    }
    // One owner serves as both delegate and data source. A test that needs other data replaces the
    // data source afterwards and still gets the page changes through the owner.
    template <class List>
    List* makeList(double height, IndexStripMarks& owner)
    {
        auto* list = new List(Rect(0, 0, 734, height));
        list->setDelegate(&owner);
        list->setDataSource(&owner);
        window->addSubview(list);
        return list;
    }
    // Folds visibility and picture into one string, so a hidden arrow compares equal whatever
    // image it holds.
    static QString arrow(ImageView* view) { return view->isHidden() ? QStringLiteral("hidden") : view->image().name(); }
    IndexStripRecorder recorder;
};

TEST_F(IndexStripTest, ArrowsShowWhereButtonsLieHiddenAndASelectedButtonScrollsIntoView)
{
    // Six buttons of 96 (576 points) fit in 672: no arrows.
    MidPageIndexSelectionView* fits = make(1, indexStripTitles(6));
    EXPECT_EQ(arrow(fits->leftTriImageView()), QStringLiteral("hidden"));
    EXPECT_EQ(arrow(fits->rightTriImageView()), QStringLiteral("hidden"));
    // A button's tag is kFirstButtonTag plus its index, so 1901 at index 1 puts the first tag at
    // 1900.
    EXPECT_EQ(fits->sectionBtnsArray()[1]->tag(), 1901);
    EXPECT_EQ(fits->sectionBtnsArray()[0]->currentTitleColor(), QColor(92, 94, 95));
    fits->removeAndDelete();

    MidPageIndexSelectionView* strip = make(1, indexStripTitles(10));
    ScrollView* buttons = strip->sectionsScrollView();
    EXPECT_EQ(buttons->frame(), Rect(23, 0, 672, 80));
    // Ten buttons of 96 make 960 points, 288 more than the visible 672. At offset 0 all of that
    // lies to the right, so the right arrow has the Selected picture and the left one the Normal
    // picture.
    EXPECT_EQ(buttons->contentSize().width, 960);
    EXPECT_EQ(arrow(strip->leftTriImageView()), QStringLiteral("DetailsPageTV-Time-Icon-Left-Normal.png"));
    EXPECT_EQ(arrow(strip->rightTriImageView()), QStringLiteral("DetailsPageTV-Time-Icon-Right-Selected.png"));
    // The scroll view starts at 12 + 11 = 23 and ends at 695; the arrow stands 4 points beyond it,
    // at 699.
    EXPECT_EQ(strip->rightTriImageView()->frame(), Rect(12 + 11 + 672 + 4, 24, 8, 15));

    // Button 7 (672-768) is partly hidden on the right: its right edge comes into view.
    strip->selectSectionWithIndex(7);
    // The scroll runs on virtual time, so the clock has to be moved on before the offset is read.
    time.advance(0.5);
    EXPECT_EQ(buttons->contentOffset().x, 768 - 672);
    // The old index is 0 although nothing was selected before: a fresh strip starts on its first
    // button.
    EXPECT_EQ(recorder.selected, (std::vector<std::pair<int, int>>{{7, 0}}));
    EXPECT_EQ(arrow(strip->leftTriImageView()), QStringLiteral("DetailsPageTV-Time-Icon-Left-Selected.png"));
    const Rect line = strip->triImageView()->frame();
    // Button 7 starts at 7 * 96 = 672 and its middle is at 720. The scroll offset of 96 is not
    // subtracted, so the line is placed in the coordinates of the scrolled content.
    EXPECT_NEAR(line.x() + line.width() / 2, 672 + 48, 0.5);
    EXPECT_EQ(line.y(), 18 + 26 + 5);
    // Button 0 now starts before the visible part: it scrolls back to the left edge.
    strip->selectSectionWithIndex(0);
    time.advance(0.5);
    EXPECT_EQ(buttons->contentOffset().x, 0);
    // Selecting the selected one again, or a button that does not exist, asks nothing.
    strip->selectSectionWithIndex(0);
    // Ten buttons have the indexes 0 to 9, so 12 is out of range and must be ignored without a
    // call to the delegate.
    strip->selectSectionWithIndex(12);
    // The two calls are those for button 7 and for the return to button 0.
    EXPECT_EQ(recorder.selected.size(), 2u);
    // The panel under poster rows is taller.
    strip->setIsListView(true);
    EXPECT_EQ(strip->detailImageView()->frame(), Rect(5, 51, 720, 184));
}

TEST_F(IndexStripTest, AMonthButtonGainsItsYearWhenSelectedAndTheButtonsAfterItShift)
{
    IndexStripMarks owner;
    auto* list = makeList<MidPageVideoIndexingListView>(230, owner);
    // Answers just the months; the other questions fall to the protocol's defaults.
    struct Months : MidPageVideoListViewDataSourceProtocol {
        std::optional<QVariantList> getIndexingData() override
        {
            return QVariantList{QVariantMap{{"year", "2013"}, {"month", "5"}}, QVariantMap{{"year", "2013"}, {"month", "4"}},
                                QVariantMap{{"year", "2013"}, {"month", "3"}}, QVariantMap{{"year", "2012"}, {"month", "12"}}};
        }
    } months;
    // The owner stays the delegate, which is why it still records the page change below. The
    // months must be in place before the total count is set, because the titles checked next come
    // from them.
    list->setDataSource(&months);
    // The page count follows the four months, not the episodes: 16 would fit in a single page of
    // 50.
    EXPECT_TRUE(list->setVideoTotalCount(16, 4, 50));
    MidPageIndexSelectionView* strip = list->indexSelectionView();
    ASSERT_TRUE(strip);
    // The year stands on the first month of each year in the list, so the selected first button
    // and the lone month of 2012 have it, while the other months of 2013 go without.
    EXPECT_EQ(strip->btnTitles(), QStringList({"13年5月", "4月", "3月", "12年12月"}));
    std::vector<double> before;
    for (Button* b : strip->sectionBtnsArray())
        before.push_back(b->frame().x());
    // A button with a year is 100 wide and one without is 60, which gives the starts 0, 100, 160
    // and 220.
    EXPECT_EQ(before, (std::vector<double>{0, 100, 160, 220}));
    EXPECT_TRUE(strip->sectionBtnsArray()[0]->viewWithTag(MidPageIndexSelectionView::kYearMarkTag));
    EXPECT_FALSE(strip->sectionBtnsArray()[1]->viewWithTag(MidPageIndexSelectionView::kYearMarkTag));

    strip->selectSectionWithIndex(1);
    time.advance(0.5);
    EXPECT_EQ(owner.pages, std::vector<int>({1}));
    EXPECT_EQ(strip->btnTitles(), QStringList({"13年5月", "13年4月", "3月", "12年12月"}));
    EXPECT_EQ(strip->sectionBtnsArray()[1]->frame().width(), 100);
    // The selected button grew from 60 to 100, so the buttons after it move right by 40.
    EXPECT_EQ(strip->sectionBtnsArray()[2]->frame().x(), 160 + 40);
    EXPECT_EQ(strip->sectionBtnsArray()[3]->frame().x(), 220 + 40);
    EXPECT_TRUE(strip->sectionBtnsArray()[1]->viewWithTag(MidPageIndexSelectionView::kYearMarkTag));

    strip->selectSectionWithIndex(2);
    time.advance(0.5);
    EXPECT_EQ(strip->btnTitles(), QStringList({"13年5月", "4月", "13年3月", "12年12月"}));
    // Button 1 has lost its year and is 60 wide again, so button 2 starts at 100 + 60 = 160. Its
    // own growth does not move its left edge.
    EXPECT_EQ(strip->sectionBtnsArray()[2]->frame().x(), 160);
}

// The episode count comes from the service. The strip offers at most
// kMostButtons pages, makes only the buttons in or near view, and no
// button's tag is the year mark's (at 1,173,000 episodes button 39,100 was,
// and the strip deleted that button while adding it).
TEST_F(IndexStripTest, AnyEpisodeCountMakesABoundedStripOfButtonsNearView)
{
    constexpr int most = MidPageIndexSelectionView::kMostButtons;
    // Collects the indexes of the buttons that exist as subviews. The cast passes over other views
    // in the scroll view, and the index is recovered from the tag.
    const auto made = [](MidPageIndexSelectionView* strip) {
        std::vector<int> indexes;
        for (View* v : strip->sectionsScrollView()->subviews())
            if (auto* button = qobject_cast<Button*>(v)) {
                EXPECT_NE(button->tag(), MidPageIndexSelectionView::kYearMarkTag);
                indexes.push_back(button->tag() - MidPageIndexSelectionView::kFirstButtonTag);
            }
        return indexes;
    };
    // At thirty a page these totals need 39,100 pages, 40,000 pages and over 71 million pages, all
    // beyond the strip's limit.
    for (const int total : {1'173'000, 1'200'000, std::numeric_limits<int>::max()}) {
        IndexStripMarks owner;
        auto* numbers = makeList<MidPageVideoListSeriesView>(200, owner);
        // Rounds up to whole pages. The sum is made in 64 bits because adding 29 to the largest
        // int would overflow; the quotient, 71,582,789, fits an int again.
        numbers->setVideoTotalCount(total, int((qint64(total) + 29) / 30), 30);
        MidPageIndexSelectionView* strip = numbers->indexSelectionView();
        ASSERT_TRUE(strip) << total;
        EXPECT_EQ(strip->btnCount(), most) << total;
        ASSERT_EQ(strip->btnTitles().size(), most) << total;
        // The last title ends at 150000, which is 5000 pages of thirty; episodes past that have no
        // button.
        EXPECT_EQ(strip->btnTitles().back(), QStringLiteral("149971-150000"));
        // Three strip widths of 96-point buttons at most: the visible one and one on each side.
        const int near = 3 * 672 / 96 + 2;
        // The bound is 3 * 672 / 96 + 2 = 23: 21 buttons for three widths, and two more for those
        // cut by the edges.
        EXPECT_LE(made(strip).size(), size_t(near)) << total;
        // The number screens are limited along with the buttons, one screen width to a page.
        EXPECT_EQ(numbers->seriesScrollView()->contentSize().width, numbers->seriesScrollView()->frame().width() * most);

        // The last page: its button is made and scrolled into view, the first ones let go.
        strip->selectSectionWithIndex(most - 1);
        time.advance(0.5);
        EXPECT_EQ(owner.pages, std::vector<int>({most - 1})) << total;
        // The largest offset there is: 96 * 5000 - 672 = 479,328, with the last button against the
        // right edge.
        EXPECT_EQ(strip->sectionsScrollView()->contentOffset().x, 96.0 * most - 672);
        const std::vector<int> after = made(strip);
        EXPECT_LE(after.size(), size_t(near));
        EXPECT_NE(std::find(after.begin(), after.end(), most - 1), after.end());
        EXPECT_EQ(std::find(after.begin(), after.end(), 0), after.end());
        // The array keeps a place for a button that is not made and holds null there, so code that
        // indexes it must check before use.
        EXPECT_EQ(strip->sectionBtnsArray()[0], nullptr);
        if (total == 1'173'000)
            EXPECT_FALSE(testing_support::saveViewPicture(QStringLiteral("episode-strip-last-page"), strip).isEmpty());
        // Swiping back a page reaches the button before it.
        strip->swipeRightGesture();
        time.advance(0.5);
        EXPECT_EQ(strip->currentSectitonIndex(), most - 2);
        // The list holds pointers to the owner, which ends with this pass of the loop, so the list
        // has to go first.
        numbers->removeAndDelete();
    }
}

TEST_F(IndexStripTest, AYearMonthListWithoutMonthsHasOneButton)
{
    // A single episode gives a plain number instead of a range, and the range ends at the smaller
    // of the total and the page size: 16 of 50 gives "1-16", 80 gives "1-50".
    for (const auto& [total, title] : {std::pair{1, "1"}, std::pair{16, "1-16"}, std::pair{80, "1-50"}}) {
        IndexStripMarks owner;
        auto* list = makeList<MidPageVideoIndexingListView>(230, owner);
        list->setVideoTotalCount(total, 1, 50);
        EXPECT_EQ(list->indexSelectionView()->btnTitles(), QStringList({title}));
        list->removeAndDelete();
    }
}

TEST_F(IndexStripTest, TheNumberOfThePlayingEpisodeIsMarkedAndTouchingItPlaysNothingNew)
{
    IndexStripMarks owner;
    auto* numbers = makeList<MidPageVideoListSeriesView>(200, owner);
    numbers->setVideoTotalCount(31, 2, 30);
    // The second page holds episode 31 alone, so its title has no dash.
    EXPECT_EQ(numbers->indexSelectionView()->btnTitles(), QStringList({"1-30", "31"}));
    VideoItemList videos;
    for (int i = 0; i < 30; ++i) {
        auto video = std::make_shared<VideoItem>();
        video->vid = 700 + i;
        video->playOrder = i + 1;
        videos << video;
    }
    numbers->showVideos(videos, 0);
    time.advance(0.1);
    struct Case {
        int order;
        QColor colour;
        bool mark;
    };
    // Order 1 is unplayed, order 2 is played, and order 5 is both played and playing: the playing
    // colour and mark take precedence.
    for (const Case& c : {Case{1, QColor(55, 56, 57), false}, Case{2, QColor(151, 153, 158), false},
                          Case{5, QColor(Qt::white), true}}) {
        Button* button = numbers->buttonOfVid(700 + c.order - 1);
        EXPECT_EQ(button->currentTitleColor(), c.colour) << c.order;
        View* mark = button->viewWithTag(MidPageVideoListSeriesView::kPlayingMarkTag);
        // A button may have no mark view or a hidden one; both count as unmarked.
        EXPECT_EQ(mark && !mark->isHidden(), c.mark) << c.order;
    }
    // Without a current episode none is marked as playing.
    owner.currentVid = 0;
    numbers->showVideoPlayList();
    // Order 5 is still among the played ones, so it falls back to the played colour, not to the
    // unplayed one.
    EXPECT_EQ(numbers->buttonOfVid(704)->currentTitleColor(), QColor(151, 153, 158));
    numbers->highlightPlayedVideos(false);
    // Vid 701 is order 2, a played episode; with the highlight off it takes the unplayed colour.
    EXPECT_EQ(numbers->buttonOfVid(701)->currentTitleColor(), QColor(55, 56, 57));

    ASSERT_TRUE(uitest::tap(numbers->buttonOfVid(709)));
    // Vid 709 is the tenth button of page 0, reported as page 0 and index 9.
    EXPECT_EQ(owner.played, (std::vector<std::pair<int, int>>{{0, 9}}));
    // Swiping to a screen not loaded yet loads it; back to a loaded one loads nothing.
    numbers->seriesScrollView()->setContentOffset(Point(710, 0));
    // Setting the offset from code involves no swipe, so the end of the scroll is reported by
    // hand. This is the step that selects the page and asks for its videos.
    numbers->scrollViewDidEndDecelerating(numbers->seriesScrollView());
    EXPECT_EQ(owner.pages, std::vector<int>({1}));
    EXPECT_EQ(numbers->indexSelectionView()->currentSectitonIndex(), 1);
    numbers->seriesScrollView()->setContentOffset(Point(0, 0));
    numbers->scrollViewDidEndDecelerating(numbers->seriesScrollView());
    // Page 0 was filled by showVideos, so returning to it adds no second request.
    EXPECT_EQ(owner.pages.size(), 1u);
}

TEST_F(IndexStripTest, SlidingOffAPosterPlaysNothingAndFadesTheHighlight)
{
    auto* cell = new MidPageVideoListCell(Rect(0, 0, 718, 160));
    cell->setListType(1);
    struct Rows : MidPageVideoListCellDelegate {
        void didClickVideoItemWithCurrentPageIndex(int index) override { clicked.push_back(index); }
        bool isVideoItemPlayed(const VideoItemPtr& v) override { return v->playOrder == 2; }
        bool isVideoItemPlaying(const VideoItemPtr& v) override { return v->playOrder == 3; }
        std::vector<int> clicked;
    } rows;
    cell->setDelegate(&rows);
    // Rows hold four tiles, so row 2 starts at index 8 of the whole list.
    cell->setCurrentRowIndex(2);
    window->addSubview(cell);
    VideoItemList videos;
    for (int i = 0; i < 3; ++i) {
        auto video = std::make_shared<VideoItem>();
        video->playOrder = i + 1;
        video->videoTitle = i == 0 ? QStringLiteral("A title long enough to wrap onto a second line") : QStringLiteral("Short");
        videos << video;
    }
    cell->updateContentWithVideos(videos);
    MidPageVideoViewInCell* first = cell->videoViewArray()[0];
    // Three videos leave the fourth tile of the row without content, and it is hidden.
    EXPECT_TRUE(cell->videoViewArray()[3]->isHidden());
    // The long title takes two lines of 18 points; the short one below stays at 18.
    EXPECT_EQ(first->nameLabel()->frame().height(), 36);
    EXPECT_EQ(cell->videoViewArray()[1]->nameLabel()->frame().height(), 18);
    EXPECT_EQ(cell->videoViewArray()[1]->nameLabel()->textColor(), QColor(159, 164, 166));
    EXPECT_TRUE(cell->videoViewArray()[2]->playingImageView());
    // The playing picture exists just on the tile being played, so the getter can return null.
    EXPECT_FALSE(first->playingImageView());

    uitest::pressAt(uitest::screenPointOf(first, Point(80, 60)));
    time.advance(0.3);
    EXPECT_EQ(first->highlightImageView()->alpha(), 1);
    // The finger stays in the same column but slides from y 60 to y 150, off the poster, before it
    // lifts. The release must then count as a cancelled touch.
    uitest::moveTo(uitest::screenPointOf(first, Point(80, 150)));
    uitest::releaseAt(uitest::screenPointOf(first, Point(80, 150)));
    time.advance(0.3);
    EXPECT_EQ(first->highlightImageView()->alpha(), 0);
    EXPECT_TRUE(rows.clicked.empty());

    ASSERT_TRUE(uitest::tap(cell->videoViewArray()[1], Point(80, 60)));
    // The cell reports the place in the whole list, not in the row: column 1 of row 2 is 1 + 2 * 4
    // = 9.
    EXPECT_EQ(rows.clicked, std::vector<int>({1 + 2 * 4}));
}
