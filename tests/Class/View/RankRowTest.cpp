/*
 * Checks the rows of the rank page, from album data to the mark, credit lines, poster and
 * highlight. Albums reach a row view either through its cell or by a direct call; both routes take
 * the position and a view type that decides which lines are filled. Taps go to the page given to
 * the cell when it is made, and a notification later clears the highlight they leave. Emptying a
 * row clears its texts but not its poster, which sets it apart from the poster tiles.
 */
#include "Class/View/BaseView/ChannelCustomCellForRank.h"
#include "PosterTestSupport.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Testing.h"

using namespace platform::ui;
using namespace poster_test;

namespace {

struct RankRowTest : PosterTest {
    Page rankPage{PosterHostPageKind::Other, "100001"};

    // Cells are stacked 200 points apart, so several can share the window. The row view inside can
    // be fetched before any album is set, and the tests rely on that.
    ChannelCustomCellForRank* rankRow(int index)
    {
        auto* cell = new ChannelCustomCellForRank(TableViewCellStyle::Default, "rank", &rankPage);
        cell->setFrame(Rect(0, 20 + index * 200, 1024, 200));
        window->addSubview(cell);
        return cell;
    }
    // Serves as a reference for the subtitle, which is expected to be the same whatever title an
    // album is made with.
    static VideoAlbumPtr top() { return makeCreditedAlbum("any"); }
    static VideoAlbumPtr credited(const QString& title) { return makeCreditedAlbum(title); }
};

} // namespace

TEST_F(RankRowTest, MarksOfTheFirstThreeAndTheLinesOfEachViewType)
{
    // Positions 0 to 2 have a mark of their own; from position 3 an empty image name is expected.
    const char* marks[] = {"Rank-Connermark01.png", "Rank-Connermark02.png", "Rank-Connermark03.png", ""};
    for (int i = 0; i < 4; ++i) {
        ChannelCustomCellForRank* cell = rankRow(i);
        cell->updateRankVideoViews({credited("Mossy Ford")}, i, 2);
        EXPECT_EQ(cell->videoPosterViews()[0]->rankImageView()->image().name(), marks[i]) << i;
    }

    struct Case {
        int viewType;
        const char* update;
        const char* actor;
    };
    // Type 1 fills only the actor line, 16 only the update line and 2 both. One row view runs
    // through all three, so the actor line left by type 1 must be cleared when 16 follows.
    const Case cases[] = {{1, "", "主演：Lin Qiu"}, {16, "更新：更新至12集", ""}, {2, "更新：更新至12集", "主演：Lin Qiu"}};
    RankVideoView* row = rankRow(4)->videoPosterViews()[0];
    for (const Case& c : cases) {
        row->updateRankVideoViewInfo(credited("Mossy Ford"), 0, c.viewType);
        EXPECT_EQ(row->updateLabel()->getText(), QString::fromUtf8(c.update)) << c.viewType;
        EXPECT_EQ(row->mainActorLabel()->getText(), QString::fromUtf8(c.actor)) << c.viewType;
    }
    EXPECT_EQ(row->videoTitleLabel()->getText(), "Mossy Ford");
    EXPECT_EQ(row->yearLabel()->getText(), "年代：2012");
    EXPECT_EQ(row->areaLabel()->getText(), "地区：内地");
    EXPECT_EQ(row->directorLabel()->getText(), "导演：Wen Bo");
    EXPECT_EQ(row->videoTypeLabel()->getText(), "类型：剧情");
    EXPECT_EQ(row->commentLabel()->getText(), top()->albumInfo->subTitle);
    // These frames are read with view type 2 in place, the last of the cases above, where both
    // optional lines are filled.
    EXPECT_EQ(row->mainActorLabel()->frame(), Rect(417, 67, 470, 20));
    EXPECT_EQ(row->commentLabel()->frame(), Rect(187, 157, 706, 32));
    EXPECT_EQ(row->splitImageView()->frame(), Rect(182, 197, 826, 2));
}

TEST_F(RankRowTest, PosterIsKeptWhenEmptiedAndNotFetchedAgainForTheSameAddress)
{
    const QString poster = serve("/v/1.jpg", 244, 332, QColor(120, 40, 90), "Rank");
    RankVideoView* row = rankRow(0)->videoPosterViews()[0];
    VideoAlbumPtr first = credited("First");
    first->albumInfo->bigVerImageUrl = poster;
    row->updateRankVideoViewInfo(first, 0, 2);
    // The default poster has a name and the downloaded one has none, so an empty name marks its
    // arrival.
    ASSERT_TRUE(testing_support::runUntil([&] { return row->videoImageView()->image().name().isEmpty(); }));
    // This poster is taller than wide and is still fitted; a poster tile would stretch such a
    // picture.
    EXPECT_EQ(row->videoImageView()->contentMode(), ContentMode::ScaleAspectFit);

    // The same address text held by the next album: no new fetch, same picture.
    VideoAlbumPtr second = credited("Second");
    second->albumInfo->bigVerImageUrl = first->albumInfo->bigVerImageUrl;
    const Image shown = row->videoImageView()->image();
    row->updateRankVideoViewInfo(second, 1, 2);
    EXPECT_EQ(row->videoImageView()->image(), shown);
    // One request in total, although the row was updated with two different albums.
    EXPECT_EQ(gets("/v/1.jpg"), 1);

    // Emptying clears every text and the mark but keeps the poster and album.
    row->updateRankVideoViewInfo(nullptr, 0, 0);
    EXPECT_TRUE(row->videoTitleLabel()->getText().isEmpty());
    EXPECT_TRUE(row->updateLabel()->getText().isEmpty());
    EXPECT_TRUE(row->rankImageView()->image().isNull());
    EXPECT_EQ(row->videoImageView()->image(), shown);
    // The album survives as well, so a non-null videoAlbum() does not prove that the row is
    // showing texts.
    EXPECT_EQ(row->videoAlbum(), second);

    // An album without a poster address shows the default poster.
    row->updateRankVideoViewInfo(credited("Bare"), 3, 2);
    EXPECT_EQ(row->videoImageView()->image().name(), "Default-PostVertical.png");
}

TEST_F(RankRowTest, TheHighlightStaysAfterATapUntilTheRankPageIsShownAgain)
{
    ChannelCustomCellForRank* cell = rankRow(0);
    RankVideoView* row = cell->videoPosterViews()[0];
    // The background starts 2 points above the row and keeps its full height of 200.
    EXPECT_EQ(row->wholeBgImageView()->frame(), Rect(0, -2, 1024, 200));
    cell->updateRankVideoViews({credited("Mossy Ford")}, 0, 2);

    ASSERT_TRUE(uitest::tap(row, Point(500, 100)));
    ASSERT_EQ(rankPage.taps.size(), 1u);
    EXPECT_EQ(rankPage.taps[0].first, row);
    // rankRow() sets no enter source, yet the tap is expected to carry this one.
    EXPECT_EQ(rankPage.taps[0].second, "1000020003");
    EXPECT_EQ(row->wholeBgImageView()->image().name(), "RankBg-Selected.png");

    // Ending outside the row: no tap, the highlight stays.
    platform::NotificationCenter::defaultCenter().post(kNSNotificationResetRankBackgroundImage);
    // The highlight is cleared before the next press; otherwise the picture found after the
    // release could be left over from the tap.
    EXPECT_TRUE(row->wholeBgImageView()->image().isNull());
    uitest::press(row, Point(500, 100));
    // y 260 is well below the row's height of 200.
    uitest::release(row, Point(500, 260));
    EXPECT_EQ(rankPage.taps.size(), 1u);
    EXPECT_FALSE(row->wholeBgImageView()->image().isNull());
    platform::NotificationCenter::defaultCenter().post(kNSNotificationResetRankBackgroundImage);
    EXPECT_TRUE(row->wholeBgImageView()->image().isNull());

    // Emptied, then refilled with nothing: the row view hides.
    cell->clearVideoPosterView();
    // The row view is hidden, not removed, so the pointer taken at the start can still be asked.
    cell->updateRankVideoViews({}, 0, 0);
    EXPECT_TRUE(row->isHidden());
}
