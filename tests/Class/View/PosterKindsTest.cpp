/*
 * Checks what a poster tile shows for a given view type, orientation, album and host page. Tiles
 * come from the factory through tile(), which gives them a page as delegate and puts them in the
 * shown window; updateVideoPosterView then fills them, and the tests read back labels, corner
 * marks and frames. The page matters as much as the album, since its kind and channel help decide
 * the fee mark. Tips and marks are checked from tables with a new tile for each case, while other
 * tests refill one tile to show that nothing of the previous album is left behind. Animated
 * changes finish only when the test advances virtual time.
 */
#include "Class/View/VideoViews/VideoPosterViewFactory.h"
#include "Class/View/VideoViews/VideoPosterViewKinds.h"
#include "PosterTestSupport.h"
#include "platform/ui/ControlsReport.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Testing.h"
#include "support/LogCapture.h"

#include <QLoggingCategory>

using namespace platform::ui;
using namespace poster_test;

namespace {

struct PosterKindsTest : PosterTest {
    Page listPage{PosterHostPageKind::ListPage, "1"};

    // The delegate is set before the caller fills the tile, because the corner mark depends on the
    // page. Without a page argument the tile belongs to listPage, a list page of channel 1.
    VideoPosterView* tile(int viewType, bool vertical, VideoPosterViewDelegate* page = nullptr)
    {
        auto* t = VideoPosterViewFactory::getVideoPosterViewWithFrame(
            vertical ? Rect(0, 0, 129, 174) : Rect(0, 0, 177, 135), viewType, vertical);
        t->setDelegate(page ? page : &listPage);
        window->addSubview(t);
        return t;
    }
    static QString tipsOf(VideoPosterView* t)
    {
        return t->videoTipsLabel() && !t->videoTipsLabel()->isHidden() ? t->videoTipsLabel()->getText()
                                                                          : QStringLiteral("<none>");
    }
    static QString markOf(VideoPosterView* t)
    {
        return t->posterCornerImageView() && !t->posterCornerImageView()->isHidden()
                   ? t->posterCornerImageView()->image().name()
                   : QStringLiteral("<none>");
    }
};

} // namespace

TEST_F(PosterKindsTest, TheFactoryMakesTheKindOfEachViewType)
{
    // Types 4, 9 and -1 all give the plain VideoPosterView: a type without a kind of its own falls
    // back to the base tile and not to null.
    const std::vector<std::pair<int, const char*>> kinds = {
        {0, "VideoPosterViewForHome"}, {1, "VideoPosterViewForChannel"}, {2, "VideoPosterViewCustom"},
        {3, "VideoPosterViewForSearch"}, {4, "VideoPosterView"}, {5, "VideoPosterViewForFavourite"},
        {6, "VideoPosterViewForSubScribe"}, {9, "VideoPosterView"}, {-1, "VideoPosterView"}};
    for (const auto& [type, name] : kinds)
        EXPECT_STREQ(tile(type, false)->metaObject()->className(), name) << type;
}

TEST_F(PosterKindsTest, TipsTextsPerChannelAndKind)
{
    struct Case {
        int viewType;
        bool vertical;
        AlbumSpec album;
        // Null leaves the album's own default in place. For cid 106 on home and subscription tiles
        // that gives "暂无更新", while a given time is cut to its date, with or without seconds.
        const char* applicationTime;
        const char* tips;
    };
    // The same counts read differently by kind. With 40 of 40 episodes a channel tile says "共40集全"
    // and a home tile "40集全"; with 0 of 40 the channel tile shows nothing and the home tile
    // "暂无更新". Plain tips depend on the cid too: a vertical channel tile shows them for 1 but not
    // for 100 or 122, and a vertical home tile for 101 but not for 1.
    const Case cases[] = {
        // channel lists, vertical
        {1, true, {.cid = 115, .total = 40, .updated = 12}, nullptr, "更新至12集"},
        {1, true, {.cid = 115, .total = 40, .updated = 40}, nullptr, "共40集全"},
        {1, true, {.cid = 115, .total = 40, .updated = 0}, nullptr, "<none>"},
        {1, true, {.cid = 101, .total = 8, .updated = 8}, nullptr, "共8集全"},
        {1, true, {.cid = 1, .tip = "超清"}, nullptr, "超清"},
        {1, true, {.cid = 100, .tip = "超清"}, nullptr, "<none>"},
        {1, true, {.cid = 122, .tip = "超清"}, nullptr, "<none>"},
        // channel lists, horizontal: only 106 and 107 carry tips
        {1, false, {.cid = 115, .total = 40, .updated = 12}, nullptr, "<none>"},
        {1, false, {.cid = 107, .tip = "更新至3期"}, nullptr, "更新至3期"},
        // home sections
        {0, true, {.cid = 115, .total = 40, .updated = 12}, nullptr, "更新至12集"},
        {0, true, {.cid = 115, .total = 40, .updated = 40}, nullptr, "40集全"},
        {0, true, {.cid = 115, .total = 40, .updated = 0}, nullptr, "暂无更新"},
        {0, false, {.cid = 106}, "2013-05-21 20:00:00", "2013-05-21"},
        {0, false, {.cid = 106}, nullptr, "暂无更新"},
        {0, true, {.cid = 101, .tip = "经典"}, nullptr, "经典"},
        {0, true, {.cid = 1, .tip = "经典"}, nullptr, "<none>"},
        // search, favourites: no tips; subscriptions
        {3, true, {.cid = 1, .tip = "经典"}, nullptr, "<none>"},
        {5, true, {.cid = 1, .tip = "经典"}, nullptr, "<none>"},
        {6, false, {.cid = 2, .total = 30, .updated = 30}, nullptr, "30集全"},
        {6, false, {.cid = 106}, "2013-05-21 20:00", "2013-05-21"},
        {6, false, {.cid = 106}, nullptr, "暂无更新"},
        // detail-page recommendations: the album's tip
        {2, false, {.cid = 1, .tip = "独播"}, nullptr, "独播"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.viewType << " cid " << c.album.cid << " -> " << c.tips);
        VideoAlbumPtr album = makeAlbum(c.album);
        if (c.applicationTime)
            album->albumInfo->applicationTime = QString::fromUtf8(c.applicationTime);
        // A new tile for each case, so a label made for an earlier album cannot satisfy a later
        // one.
        VideoPosterView* t = tile(c.viewType, c.vertical);
        t->updateVideoPosterView(album);
        EXPECT_EQ(tipsOf(t), QString::fromUtf8(c.tips));
    }
}

TEST_F(PosterKindsTest, CornerMarksFollowStreamTypeFeeAndThePage)
{
    // On the page of channel 9003 the fee mark is left out: an album with a fee and stream type 8
    // shows the stream mark there, and one with only a fee shows none.
    Page vipPage{PosterHostPageKind::ListPage, "9003"};
    Page homePage{PosterHostPageKind::HomePage, "0"};
    Page otherPage{PosterHostPageKind::Other, "1"};
    struct Case {
        int viewType;
        bool vertical;
        Page* page;
        AlbumSpec album;
        const char* mark;
    };
    // Where both marks could apply, the fee mark wins. Each kind has its own page for it: channel
    // tiles show it on a list page and not on the home page, home tiles the other way round.
    // Horizontal channel tiles show a mark for cid 106 but none for cid 1, whereas a horizontal
    // search tile does mark cid 1.
    const Case cases[] = {
        {1, true, &listPage, {.cid = 1, .fee = true, .streamType = 8}, "Post-VipConner.png"},
        {1, true, &vipPage, {.cid = 1, .fee = true, .streamType = 8}, "Post-Conner.png"},
        {1, true, &vipPage, {.cid = 1, .fee = true}, "<none>"},
        {1, true, &homePage, {.cid = 1, .fee = true}, "<none>"},
        {1, true, &otherPage, {.cid = 1, .streamType = 8}, "Post-Conner.png"},
        {1, false, &listPage, {.cid = 1, .fee = true, .streamType = 8}, "<none>"},
        {1, false, &listPage, {.cid = 106, .fee = true}, "Post-VipConner.png"},
        {0, true, &homePage, {.cid = 1, .fee = true}, "Post-VipConner.png"},
        {0, true, &listPage, {.cid = 1, .fee = true}, "<none>"},
        {0, false, &homePage, {.cid = 1, .fee = true, .streamType = 8}, "<none>"},
        {3, false, &listPage, {.cid = 1, .fee = true}, "Post-VipConner.png"},
        {5, false, &listPage, {.cid = 107, .streamType = 8}, "Post-Conner.png"},
        {6, true, &listPage, {.cid = 1, .fee = true, .streamType = 8}, "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.viewType << " vertical " << c.vertical << " -> " << c.mark);
        VideoPosterView* t = tile(c.viewType, c.vertical, c.page);
        t->updateVideoPosterView(makeAlbum(c.album));
        EXPECT_EQ(markOf(t), QString::fromUtf8(c.mark));
    }
}

TEST_F(PosterKindsTest, ChannelLinesSubtitleAndScore)
{
    auto* variety = static_cast<VideoPosterViewForChannel*>(tile(1, true));
    VideoAlbumPtr long106 = makeAlbum({.title = "一二三四五六七八九十十一", .cid = 106});
    long106->albumInfo->tvSubName = "第十二期";
    variety->updateVideoPosterView(long106);
    // Twelve characters need two lines, so the title gets 40 and the subtitle keeps a single line
    // of 16. The six-character title below takes 20 and leaves the subtitle 32.
    EXPECT_EQ(variety->videoTitleLabel()->frame().height(), 40);
    ASSERT_TRUE(variety->videoSubTitleLabel());
    EXPECT_EQ(variety->videoSubTitleLabel()->getText(), "第十二期");
    EXPECT_EQ(variety->videoSubTitleLabel()->frame().height(), 16);
    // The subtitle starts below the two lines the line-drawn title measures.
    const double titleHeight = variety->videoTitleLabel()->getTextHeight();
    EXPECT_GT(titleHeight, 30);
    EXPECT_LT(titleHeight, 41);
    // The position is cut to a whole number. With a title at y 140 measuring 35.6, for instance,
    // 140 + 35.6 + 1 = 176.6 would put the subtitle at 176.
    EXPECT_EQ(variety->videoSubTitleLabel()->frame().y(),
              std::trunc(variety->videoTitleLabel()->frame().y() + titleHeight + 1));
    // This kind of tile may not have made its score labels at all, so a missing label counts the
    // same as a hidden one.
    EXPECT_TRUE(!variety->firstScoreLabel() || variety->firstScoreLabel()->isHidden());

    VideoAlbumPtr short106 = makeAlbum({.title = "六个字的标题", .cid = 106});
    short106->albumInfo->tvSubName = "第一期";
    // The same tile is filled again, so the heights have to be worked out anew for each album.
    variety->updateVideoPosterView(short106);
    EXPECT_EQ(variety->videoTitleLabel()->frame().height(), 20);
    EXPECT_EQ(variety->videoSubTitleLabel()->frame().height(), 32);

    auto* film = static_cast<VideoPosterViewForChannel*>(tile(1, true));
    film->updateVideoPosterView(makeAlbum({.title = "Film", .cid = 1, .score = 8.46f}));
    ASSERT_TRUE(film->firstScoreLabel());
    // The score is rounded to one decimal before it is split: 8.46 becomes 8.5, shown as "8." and
    // "5分".
    EXPECT_EQ(film->firstScoreLabel()->getText(), "8.");
    EXPECT_EQ(film->lastScoreLabel()->getText(), "5分");
    const Rect first = film->firstScoreLabel()->frame();
    // The second half starts where the first one ends, 2 points lower, so the two labels read as
    // one number. Moving or resizing the first has to move the second.
    EXPECT_EQ(film->lastScoreLabel()->frame(), Rect(first.maxX(), first.y() + 2, 40, 22));
    EXPECT_EQ(first.y(), film->videoTitleLabel()->frame().maxY() - 1);

    // Both halves must come from the same rounded value. 9.96 rounds to 10.0 and gives "10." and
    // "0分"; cutting off the whole part before rounding would give "9.". The helpers still answer
    // "0." and "0分" for zero, so leaving out a missing score is up to the tile.
    const std::vector<std::tuple<float, const char*, const char*>> scores = {
        {7.0f, "7.", "0分"}, {9.96f, "10.", "0分"}, {0.0f, "0.", "0分"}};
    for (const auto& [score, a, b] : scores) {
        EXPECT_EQ(VideoPosterViewForChannel::getVideoFirstScore(score), a);
        EXPECT_EQ(VideoPosterViewForChannel::getVideoLastScore(score), QString::fromUtf8(b));
    }

    // A film without a score shows none rather than "0.0分".
    film->updateVideoPosterView(makeAlbum({.title = "Unrated", .cid = 1, .score = 0.0f}));
    EXPECT_TRUE(film->firstScoreLabel()->isHidden());
    EXPECT_TRUE(film->lastScoreLabel()->isHidden());
    // A rated film after an unrated one has to bring the hidden labels back, as tiles are reused.
    film->updateVideoPosterView(makeAlbum({.title = "Film again", .cid = 1, .score = 7.0f}));
    EXPECT_FALSE(film->firstScoreLabel()->isHidden());

    // A null album is allowed and hides the score of the film shown before it.
    film->updateVideoPosterView(nullptr);
    EXPECT_TRUE(film->firstScoreLabel()->isHidden());
    EXPECT_TRUE(film->lastScoreLabel()->isHidden());
}

namespace {
struct Centre : PersonalCenterEditing {
    int favourites = 0;
    int subscriptions = 0;
    void startFavouritesEdit() override { ++favourites; }
    void startSubscriptionsEdit() override { ++subscriptions; }
};
// An album that also carries the subscription state. The tile looks at this state only on albums
// that have it, which is why a plain album below leaves the corner as it was.
struct Subscribed : VideoAlbum, SubscribedAlbumState {
    bool updated = false;
    bool isSubscribeVideoItemUpdated() const override { return updated; }
};
struct SelectingPage : Page, PosterViewForFavouriteDelegate, PosterViewForSubscribeAlbumDelegate {
    // Stands for whether the page can tell about the selection at all, which is separate from the
    // answer it gives.
    bool answersSelection = true;
    VideoAlbumPtr selected;
    bool answersIsInSelectedArray() const override { return answersSelection; }
    bool isInSelectedArray(const VideoAlbumPtr& a) override { return a == selected; }
    bool isSubscribePosterViewSelected(const VideoAlbumPtr& a) override { return a == selected; }
};
} // namespace

TEST_F(PosterKindsTest, EditModeCheckBoxLongPressAndTheNewUpdateCorner)
{
    SelectingPage page;
    auto* fav = static_cast<VideoPosterViewForFavourite*>(tile(5, false, &page));
    ImageView* box = fav->selectedImageView();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isHidden());
    // The box is 30 by 30 and keeps 9 points from the right and bottom of a 175 by 130 area: x is
    // 175 - 30 - 9 = 136 and y is 130 - 30 - 9 = 91.
    EXPECT_EQ(box->frame(), Rect(175 - 30 - 9, 130 - 30 - 9, 30, 30));

    const VideoAlbumPtr a = makeAlbum({.title = "A"});
    const VideoAlbumPtr b = makeAlbum({.title = "B"});
    page.selected = a;
    // The page that answers for the selection is set apart from the tile's ordinary delegate,
    // though one object serves as both here.
    fav->setDeleteDelegate(platform::GuardedPtr<PosterViewForFavouriteDelegate>(&page, page.guard().ref()));
    fav->setIsEditing(true);
    fav->updateVideoPosterView(b);
    EXPECT_FALSE(box->isHidden());
    EXPECT_EQ(box->image().name(), "Checkbox2-Normal.png");
    // The check box follows the album passed in, not the one the tile was filled with: the tile
    // still holds b, but a is the selected one.
    fav->updateEditState(a);
    EXPECT_EQ(box->image().name(), "Checkbox2-Selected.png");
    page.answersSelection = false; // no answer keeps the last picture
    fav->updateEditState(b);
    EXPECT_EQ(box->image().name(), "Checkbox2-Selected.png");
    fav->setIsEditing(false);
    // Outside edit mode a null album is accepted, and the box ends up hidden.
    fav->updateEditState(nullptr);
    EXPECT_TRUE(box->isHidden());

    // A favourite shows the video's own picture only.
    EXPECT_TRUE(fav->getVideoImageUrl(makeAlbum({.horizontal = "http://127.0.0.1:1/h.jpg"})).isNull());

    // A long press on the picture asks the personal centre to start editing.
    auto centre = std::make_shared<Centre>();
    // The tile is never handed the personal centre. It finds it through the services, so it has to
    // be installed before the press.
    platform::Services::root().install<PersonalCenterEditing>(centre);
    uitest::press(fav->videoImageView());
    // The press is held for a second of virtual time before the release; without it this would be
    // a tap.
    time.advance(1.0);
    uitest::release(fav->videoImageView());
    EXPECT_GE(centre->favourites, 1);

    // Subscriptions: the new-update corner comes and goes with the album.
    auto* sub = static_cast<VideoPosterViewForSubScribe*>(tile(6, false, &page));
    // Built directly, because makeAlbum gives an album without the subscription state.
    auto updated = std::make_shared<Subscribed>();
    updated->updated = true;
    sub->updateVideoPosterView(updated);
    ASSERT_TRUE(sub->isPosterViewForSubscribeAlbumLatestUpdate());
    EXPECT_EQ(sub->subscribesUpdateAlbumImageView()->frame().origin, Point(2, 0));
    // The last subview is drawn on top, so the corner is not covered by the picture.
    EXPECT_EQ(sub->subviews().back(), sub->subscribesUpdateAlbumImageView());
    sub->updateVideoPosterView(makeAlbum({.title = "plain"})); // another class: the corner stays
    EXPECT_TRUE(sub->isPosterViewForSubscribeAlbumLatestUpdate());
    // Removal takes a moment: the corner is still there right after the call and gone after 0.11
    // seconds. Refilling with an album that has no update, as done below, takes it away at once.
    sub->removeSubscribeAlbumNewImageView();
    EXPECT_TRUE(sub->isPosterViewForSubscribeAlbumLatestUpdate());
    time.advance(0.11);
    EXPECT_FALSE(sub->isPosterViewForSubscribeAlbumLatestUpdate());
    auto stale = std::make_shared<Subscribed>();
    sub->updateVideoPosterView(updated);
    sub->updateVideoPosterView(stale);
    EXPECT_FALSE(sub->isPosterViewForSubscribeAlbumLatestUpdate());
}

TEST_F(PosterKindsTest, TheRecommendationTileFillsItsFrame)
{
    auto* custom = static_cast<VideoPosterViewCustom*>(tile(2, false));
    EXPECT_EQ(custom->videoImageView()->frame(), Rect(0, 0, 177, 135));
    // The background does not follow the frame's size as the picture does; it keeps its own 164 by
    // 123 and starts 2 points to the left.
    EXPECT_EQ(custom->bgImageView()->frame(), Rect(-2, 0, 164, 123));
    // The title starts at 135 + 8 = 143, below the tile's own frame, so a host has to leave room
    // under the tile.
    EXPECT_EQ(custom->videoTitleLabel()->frame(), Rect(0, 143, 177, 40));
    custom->showHighLightView(true);
    // The highlight reaches past the tile by 8 points at each side and 9 at top and bottom: 177 +
    // 16 = 193 and 135 + 18 = 153.
    EXPECT_EQ(custom->highLightView()->frame(), Rect(-8, -9, 193, 153));
    // No fallback to the other orientation's picture.
    EXPECT_TRUE(custom->getVideoImageUrl(makeAlbum({.vertical = "http://127.0.0.1:1/v.jpg"})).isEmpty());

    auto* home = tile(0, true);
    // The home tile insets its picture instead: 7 + 122 reaches the right edge at 129, while 6 +
    // 166 = 172 stops 2 points above the bottom.
    EXPECT_EQ(home->videoImageView()->frame(), Rect(7, 6, 122, 166));
    EXPECT_EQ(home->bgImageView()->image().name(), "HomePage-PostBgVertical.png");
}

// A favourite's picture takes touches for its long press: a tap on it goes
// up to the tile, which the list of what a tap reaches names as the control.
TEST_F(PosterKindsTest, AFavouriteTileIsListedWhereItsPictureIsTapped)
{
    // The report goes to the debug log, so the category has to be on before report() runs. The
    // rules are cleared right after it, ahead of the assertions, so that a failure here cannot
    // leave them on for later tests.
    QLoggingCategory::setFilterRules(QStringLiteral("nimb.ui.debug=true"));
    testing_support::LogCapture capture;
    VideoPosterView* fav = tile(5, false);
    fav->setOrigin(Point(40, 60));
    controlsreport::report();
    QLoggingCategory::setFilterRules(QString());
    QStringList controls;
    for (const auto& line : capture.lines(QtDebugMsg, QStringLiteral("nimb.ui")))
        if (line.text.startsWith(QStringLiteral("control ")))
            controls.append(line.text);
    // Exactly one control is expected: the picture must not be listed beside its tile. The check
    // has to stop the test, since front() needs a non-empty list.
    ASSERT_EQ(controls.size(), 1) << controls.join('\n').toStdString();
    EXPECT_TRUE(controls.front().startsWith(QStringLiteral("control view VideoPosterViewForFavourite at ")))
        << controls.front().toStdString();
}
