/*
 * Drives poster tiles, alone and inside a five-tile channel row, from album data to what ends up
 * on screen. Texts, marks and frames can be read straight after an update, while a picture not yet
 * fetched comes later, so the tests wait until the default picture is gone before they look at it.
 * The fade and the highlight run on a clock that the tests move by hand. Several tests then give
 * the same tile another album, the same album or null, to pin down what is reused, cancelled or
 * reset.
 */
#include "Class/View/BaseView/ChannelCustomCell.h"
#include "Class/View/VideoViews/RankVideoView.h"
#include "Class/View/VideoViews/VideoPosterViewFactory.h"
#include "Class/View/VideoViews/VideoPosterViewKinds.h"
#include "PosterTestSupport.h"
#include "platform/ui/AnimationClock.h"
#include "platform/ui/Testing.h"
#include "support/ViewWaits.h"

using namespace platform::ui;
using namespace poster_test;

namespace {

// Compares by name instead of by pixels: the default picture carries a known name, which a
// downloaded one does not have.
bool showsDefaultPicture(VideoPosterView* tile)
{
    return tile->videoImageView()->image().name() == tile->getDefaultImageName();
}

struct PosterTileTest : PosterTest {
    Page page{PosterHostPageKind::ListPage, "1"};

    // Enter source and parent page are set before the tiles are made. The tests expect both to
    // reach the tiles: each filled tile returns the source from enterSource(), and the page
    // records the taps.
    ChannelCustomCell* channelRow(int count, bool vertical)
    {
        auto* row = new ChannelCustomCell(TableViewCellStyle::Default, "row");
        row->setFrame(Rect(0, 100, 1024, vertical ? 230 : 190));
        row->setEnterSource("1000020002");
        row->setParentViewController(&page);
        row->addVideoPosterView(1, count, vertical);
        window->addSubview(row);
        return row;
    }
    // Pass only tiles whose album has a picture to fetch. A tile without an address keeps its
    // default picture, so the condition would not come true. Callers assert the result before they
    // read anything from the pictures.
    bool waitForPictures(const std::vector<VideoPosterView*>& tiles)
    {
        return testing_support::runUntil([&] {
            for (auto* tile : tiles)
                if (showsDefaultPicture(tile))
                    return false;
            return true;
        });
    }
};

} // namespace

TEST_F(PosterTileTest, AChannelRowOfFiveShowsThreeAlbumsFadesTheirPicturesInAndReportsTapsOnThePicture)
{
    // The three albums cover the choice of corner mark: streamType 8 alone gives the plain mark,
    // fee alone the Vip mark, and both together still the Vip mark, so fee wins over the stream
    // type.
    const VideoAlbumList albums = {
        makeAlbum({.title = "Ferry Lanterns", .cid = 107, .horizontal = serve("/h/1.jpg", 344, 258, QColor(30, 90, 170), "Harbour"), .tip = "更新至12集", .streamType = 8}),
        makeAlbum({.title = "Paper Herons", .cid = 107, .horizontal = serve("/h/2.jpg", 344, 258, QColor(170, 60, 40), "Kites"), .tip = "共20集全", .fee = true}),
        makeAlbum({.title = "Night Market", .cid = 106, .horizontal = serve("/h/3.jpg", 344, 258, QColor(40, 130, 70), "Market"), .fee = true, .streamType = 8}),
    };
    // This album is made without a tip, so the strip is expected to show the issue text in its
    // place.
    albums[2]->albumInfo->tvIssue = "第3期";
    ChannelCustomCell* row = channelRow(5, false);
    row->updateCellWithVideos(albums);

    const auto& tiles = *row->videoPosterViews();
    // Asserted, not just expected, because the loops below index up to tile 4.
    ASSERT_EQ(tiles.size(), 5u);
    const char* tips[] = {"更新至12集", "共20集全", "第3期"};
    const char* marks[] = {"Post-Conner.png", "Post-VipConner.png", "Post-VipConner.png"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(tiles[i]->isHidden());
        EXPECT_EQ(tiles[i]->videoTitleLabel()->getText(), albums[i]->albumInfo->displayTitle());
        // The strip and the corner mark may be null until a tile first needs them, so both are
        // asserted before use.
        ASSERT_TRUE(tiles[i]->videoTipsLabel());
        EXPECT_EQ(tiles[i]->videoTipsLabel()->getText(), QString::fromUtf8(tips[i]));
        ASSERT_TRUE(tiles[i]->posterCornerImageView());
        EXPECT_EQ(tiles[i]->posterCornerImageView()->image().name(), marks[i]);
        EXPECT_EQ(tiles[i]->enterSource(), "1000020002");
    }
    // The row keeps all five tiles when it gets only three albums; the spare ones are hidden and
    // hold no album or picture.
    for (int i = 3; i < 5; ++i) {
        EXPECT_TRUE(tiles[i]->isHidden());
        EXPECT_FALSE(tiles[i]->videoAlbum());
        EXPECT_TRUE(showsDefaultPicture(tiles[i]));
    }
    EXPECT_EQ(tiles[4]->frame(), Rect(823, 10, 177, 135)); // five horizontal tiles end at x 1000

    ASSERT_TRUE(waitForPictures({tiles[0], tiles[1], tiles[2]}));
    ImageView* picture = tiles[0]->videoImageView();
    EXPECT_EQ(picture->contentMode(), ContentMode::ScaleAspectFit); // wider than tall
    // alpha() already holds the final value while the fade is still running; the value on screen
    // has to be read through the clock. It is still 0 here, so waiting for the download has not
    // moved the fade along.
    EXPECT_DOUBLE_EQ(picture->alpha(), 1.0);
    EXPECT_NEAR(animatedAlphaOnClock(picture), 0.0, 1e-6);
    // 0.05 of 0.2 s is a quarter of the way; the next step brings the total to 0.15 s, which is
    // 0.75.
    time.advance(0.05);
    EXPECT_NEAR(animatedAlphaOnClock(picture), 0.25, 1e-6); // linear over 0.2 s
    time.advance(0.1);
    EXPECT_NEAR(animatedAlphaOnClock(picture), 0.75, 1e-6);
    EXPECT_TRUE(picture->hasRunningAnimations());
    // The total is now 0.21 s, just past the end of the fade, so the animation must be gone and
    // not merely finished in value.
    time.advance(0.06);
    EXPECT_FALSE(picture->hasRunningAnimations());
    EXPECT_EQ(animatedAlphaOnClock(picture), 1.0);

    // A tap ending inside the picture reaches the page with the enter source;
    // one that starts there and ends on the title (below the tile) does not.
    VideoPosterView* tile = tiles[1];
    ASSERT_TRUE(uitest::tap(tile, Point(80, 60)));
    ASSERT_EQ(page.taps.size(), 1u);
    EXPECT_EQ(page.taps[0].first, tile);
    EXPECT_EQ(page.taps[0].second, "1000020002");

    // The finger goes down on the picture and comes up at y 145, below the tile's height of 135.
    // The 0.6 s pauses let the highlight finish fading in and then out, so its alpha can be
    // compared exactly.
    uitest::press(tile, Point(80, 60));
    time.advance(0.6);
    EXPECT_EQ(tile->highLightView()->alpha(), 1.0);
    uitest::release(tile, Point(80, 145));
    time.advance(0.6);
    EXPECT_EQ(page.taps.size(), 1u);
    EXPECT_EQ(tile->highLightView()->alpha(), 0.0);

    // A page that does not answer the tap, and an empty tile, hear nothing.
    page.answers = false;
    // The result of the tap is left unchecked; what counts is that the page's list still holds the
    // single earlier tap.
    uitest::tap(tile, Point(80, 60));
    EXPECT_EQ(page.taps.size(), 1u);
}

// Each tile is given only the picture of the other orientation and must fall back to it. The
// content mode then follows the shape of the picture, not of the tile: 300 by 200 is fitted even
// in the tall tile, and 200 by 300 is stretched even in the wide one.
TEST_F(PosterTileTest, PictureChoiceAndTheAlbumAlreadyShown)
{
    const QString wide = serve("/p/wide.jpg", 300, 200, QColor(90, 60, 150), "Wide");
    const QString tall = serve("/p/tall.jpg", 200, 300, QColor(150, 90, 60), "Tall");
    auto* vertical = VideoPosterViewFactory::getVideoPosterViewWithFrame(Rect(0, 0, 129, 174), 4, true);
    auto* horizontal = VideoPosterViewFactory::getVideoPosterViewWithFrame(Rect(200, 0, 177, 135), 4, false);
    auto* bare = VideoPosterViewFactory::getVideoPosterViewWithFrame(Rect(400, 0, 177, 135), 4, false);
    for (auto* t : {vertical, horizontal, bare})
        window->addSubview(t);

    vertical->updateVideoPosterView(makeAlbum({.title = "Only wide", .horizontal = wide}));
    horizontal->updateVideoPosterView(makeAlbum({.title = "Only tall", .vertical = tall}));
    bare->updateVideoPosterView(makeAlbum({.title = "No picture"}));
    EXPECT_TRUE(bare->imageUrl().isEmpty());
    ASSERT_TRUE(waitForPictures({vertical, horizontal}));
    EXPECT_EQ(vertical->videoImageView()->contentMode(), ContentMode::ScaleAspectFit);
    EXPECT_EQ(horizontal->videoImageView()->contentMode(), ContentMode::ScaleToFill);
    EXPECT_TRUE(showsDefaultPicture(bare));
    // One request for each of the two pictures; the album without an address asked for nothing.
    EXPECT_EQ(gets(), 2);

    // The album already shown touches nothing.
    const VideoAlbumPtr shown = vertical->videoAlbum();
    vertical->videoTitleLabel()->setText("changed by hand");
    // The text set by hand is the probe: any real refresh would write the album's title over it.
    vertical->updateVideoPosterView(shown);
    EXPECT_EQ(vertical->videoTitleLabel()->getText(), "changed by hand");

    // Another album object with an equal address text asks again; the
    // picture comes from the cache at once and fades in again.
    vertical->updateVideoPosterView(makeAlbum({.title = "Copy", .horizontal = QString(wide.data(), wide.size())}));
    // The copied address has its own storage, so the cache must match by text. No wait comes
    // before this check, which means the picture has to be set inside the update call itself, and
    // the request count stays at 2.
    EXPECT_FALSE(showsDefaultPicture(vertical));
    EXPECT_NEAR(animatedAlphaOnClock(vertical->videoImageView()), 0.0, 1e-6);
    EXPECT_EQ(gets(), 2);

    // Emptying: no album, default picture, no texts.
    vertical->updateVideoPosterView(nullptr);
    EXPECT_FALSE(vertical->videoAlbum());
    // Null is stricter than the isEmpty() asked of the tile whose album merely lacks a picture.
    EXPECT_TRUE(vertical->imageUrl().isNull());
    EXPECT_TRUE(showsDefaultPicture(vertical));
    EXPECT_TRUE(vertical->videoTitleLabel()->getText().isEmpty());
}

TEST_F(PosterTileTest, TipsStripAndCornerMarkAreMadeOnFirstUseAndThenOnlyHidden)
{
    auto* tile = VideoPosterViewFactory::getVideoPosterViewWithFrame(Rect(0, 0, 177, 135), 4, false);
    window->addSubview(tile);
    // Neither an empty nor a null text may create the strip; only the first real text does.
    tile->setVideoTips("");
    tile->setVideoTips(QString());
    EXPECT_FALSE(tile->videoTipsLabel());
    tile->setVideoTips("更新至3集");
    QVLabel* strip = tile->videoTipsLabel();
    ASSERT_TRUE(strip);
    // In a tile of 177 by 135 the strip ends at x 175 and y 130, leaving 2 points on the right and
    // 5 below.
    EXPECT_EQ(strip->frame(), Rect(3, 114, 172, 16));
    tile->setVideoTips("");
    EXPECT_TRUE(strip->isHidden());
    EXPECT_TRUE(strip->getText().isEmpty());

    tile->setPosterCornerImage("Post-Conner.png");
    ImageView* corner = tile->posterCornerImageView();
    ASSERT_TRUE(corner);
    EXPECT_EQ(corner->frame(), Rect(2, 0, 45, 46));
    tile->setPosterCornerImage(QString());
    EXPECT_TRUE(corner->isHidden());
    EXPECT_TRUE(corner->image().isNull());
    tile->setPosterCornerImage("Post-VipConner.png");
    // The same view comes back, so a pointer taken earlier stays good while marks come and go.
    EXPECT_EQ(tile->posterCornerImageView(), corner);
    EXPECT_FALSE(corner->isHidden());

    // Stacking: shadow, picture, highlight, overlay, title, then strip and mark.
    tile->showHighLightView(true);
    const auto& views = tile->subviews();
    // The highlight is switched on last but is expected third, so the order of calls does not
    // decide its depth. The strip and the mark close the list, above the title.
    const std::vector<View*> expected = {tile->bgImageView(), tile->videoImageView(), tile->highLightView(),
                                         tile->boundsImageView(), tile->videoTitleLabel(), strip, corner};
    EXPECT_EQ(views, expected);
    // The highlight is larger than the tile: it sticks out 5 points on the left, 7 above, 6 on the
    // right (188 - 5 - 177) and 3 below (145 - 7 - 135).
    EXPECT_EQ(tile->highLightView()->frame(), Rect(-5, -7, 188, 145));
}

TEST_F(PosterTileTest, APictureStillOnItsWayDoesNotLandOnATileThatMovedOn)
{
    const QString slow = serve("/p/slow.jpg", 300, 200, QColor(200, 30, 30), "Late");
    auto* tile = VideoPosterViewFactory::getVideoPosterViewWithFrame(Rect(0, 0, 177, 135), 4, false);
    window->addSubview(tile);
    auto* rank = new RankVideoView(Rect(0, 200, 1024, 200));
    window->addSubview(rank);

    // A tile and a rank row ask for the same address, so one picture has two views waiting. Once
    // both have moved on, nothing may be left pending.
    tile->updateVideoPosterView(makeAlbum({.title = "Late", .horizontal = slow}));
    rank->updateRankVideoViewInfo(makeAlbum({.title = "Late", .vertical = slow}), 0, 2);
    tile->updateVideoPosterView(makeAlbum({.title = "No picture"}));
    rank->updateRankVideoViewInfo(makeAlbum({.title = "No poster"}), 0, 2);
    EXPECT_EQ(QVWebImageCache::shared().pendingCount(), 0);

    auto* emptied = VideoPosterViewFactory::getVideoPosterViewWithFrame(Rect(200, 0, 177, 135), 4, false);
    window->addSubview(emptied);
    emptied->updateVideoPosterView(makeAlbum({.title = "Late", .horizontal = serve("/p/slow2.jpg", 300, 200, Qt::red, "Late")}));
    emptied->updateVideoPosterView(nullptr);
    EXPECT_EQ(QVWebImageCache::shared().pendingCount(), 0);

    // Both downloads have stopped, or ended and been handed on.
    ASSERT_TRUE(testing_support::runUntilPicturesArrive());
    // These checks mean something only after the wait above, which gives a late picture its chance
    // to land on the wrong view.
    EXPECT_TRUE(showsDefaultPicture(tile));
    EXPECT_TRUE(showsDefaultPicture(emptied));
    EXPECT_EQ(rank->videoImageView()->image().name(), "Default-PostVertical.png");
}

// A tile that moves on from an album and comes back to it before its picture
// came (a row scrolled away and back) still gets the picture: the download
// cancelled a moment before does not stand in for a new one.
TEST_F(PosterTileTest, APictureAskedAgainRightAfterItsCancelStillArrives)
{
    const QString slow = serve("/p/slow-back.jpg", 300, 200, QColor(30, 120, 200), "Back");
    auto* tile = VideoPosterViewFactory::getVideoPosterViewWithFrame(Rect(0, 0, 177, 135), 4, false);
    window->addSubview(tile);
    // All three updates run without a wait between them, so the second request for the address is
    // made right after the first was dropped. The middle album has no picture, which is what
    // causes the cancel.
    tile->updateVideoPosterView(makeAlbum({.title = "Back", .horizontal = slow}));
    tile->updateVideoPosterView(makeAlbum({.title = "Elsewhere"}));
    tile->updateVideoPosterView(makeAlbum({.title = "Back", .horizontal = slow}));
    ASSERT_TRUE(waitForPictures({tile}));
    EXPECT_TRUE(testing_support::runUntilPicturesArrive());
}
