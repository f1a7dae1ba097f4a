/*
 * Checks the table rows that hold poster tiles: where the tiles go, how albums fill them and what
 * remains when a row is refilled or emptied. A row is given its page, then addVideoPosterView
 * makes the tiles, and an update call hands out albums in order, hiding tiles that get none. Topic
 * rows also have a title button, which links to a channel only if the installed lookup knows the
 * topic's code. The editing rows ask their page which albums are selected. The rows are local
 * objects outside the window, so the frames checked are those the rows set themselves.
 */
#include "Class/View/BaseView/ChannelCustomCell.h"
#include "Class/View/VideoViews/VideoPosterViewKinds.h"
#include "PosterTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

using namespace platform::ui;
using namespace poster_test;

namespace {

// Stands in for the tab bar's knowledge of channels. A topic row finds it through the services, so
// a test chooses the linkable codes by filling this list.
struct Channels : RelativeChannelLookup {
    std::vector<int> codes;
    bool hasRelativeChannelWithCatecode(int code) const override
    {
        return std::find(codes.begin(), codes.end(), code) != codes.end();
    }
};

struct TitleTaps : ChannelTopicCustomCellDelegate {
    // Keeps the topics themselves, so a test can check that the tap hands back the same object and
    // not a copy.
    std::vector<ChannelTopicItemPtr> topics;
    void titleButtonDidClick(const ChannelTopicItemPtr& t) override { topics.push_back(t); }
};

VideoAlbumList albums(int n)
{
    VideoAlbumList out;
    for (int i = 0; i < n; ++i)
        out << makeAlbum({.title = QStringLiteral("Album %1").arg(i)});
    return out;
}

using PosterRowsTest = PosterTest;

} // namespace

TEST_F(PosterRowsTest, TopicRowTilePositions)
{
    struct Case {
        int count;
        int columns;
        bool vertical;
        std::vector<Point> origins; // of the tiles checked, in order from tile 0
        // Runs parallel to origins: entry k names the tile whose place is origins[k], so the two
        // lists need the same length.
        std::vector<int> indexes;
    };
    const Case cases[] = {
        {10, 5, false, {{26, 30}, {222, 30}, {418, 30}, {614, 30}, {810, 30}, {27, 225}, {223, 225}, {419, 225}, {615, 225}, {811, 225}}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {12, 6, true, {{27, 30}, {857, 30}, {27, 270}, {857, 270}}, {0, 5, 6, 11}},
        {3, 1, false, {{26, 30}, {222, 30}, {27, 225}}, {0, 1, 2}}, // one column: the first two share a row
    };
    Page home(PosterHostPageKind::HomePage, "0");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " tiles, " << c.columns << " columns");
        ChannelTopicCustomCell row(TableViewCellStyle::Default, "topic");
        row.setParentViewController(&home);
        row.addVideoPosterView(c.count, c.columns, c.vertical);
        ASSERT_EQ(int(row.videoPosterViews().size()), c.count);
        for (size_t k = 0; k < c.indexes.size(); ++k) {
            VideoPosterViewForHome* tile = row.videoPosterViews()[size_t(c.indexes[k])];
            EXPECT_EQ(tile->frame().origin, c.origins[k]) << "tile " << c.indexes[k];
            EXPECT_EQ(tile->frame().size, c.vertical ? Size(136, 182) : Size(188, 146));
            // The test sets no enter source, so this value comes from the row. The delegate is the
            // page given to the row before the tiles were made.
            EXPECT_EQ(tile->enterSource(), "1000010003");
            EXPECT_EQ(tile->delegate(), &home);
        }
    }
}

TEST_F(PosterRowsTest, TopicTitleArrowColumnIdsAndTitleTaps)
{
    auto channels = std::make_shared<Channels>();
    // Code 2 can be linked to and 5 cannot. Code 0 is listed on purpose, so that refusing it below
    // cannot be put down to the lookup.
    channels->codes = {0, 2};
    platform::Services::root().install<RelativeChannelLookup>(channels);
    ChannelTopicCustomCell row(TableViewCellStyle::Default, "topic");
    TitleTaps taps;
    row.setDelegate(&taps);
    row.addVideoPosterView(4, 4, false);

    auto topic = std::make_shared<ChannelTopicItem>();
    topic->topicName = "热播剧";
    topic->topicID = "77";
    topic->jumpCateCode = "2";
    // Three albums for four tiles: the last tile is hidden and gets no column ID.
    row.updateCellWithTopicItem(topic, albums(3));
    Button* title = row.titleButton();
    EXPECT_EQ(title->titleForState(ControlStateNormal), "热播剧");
    EXPECT_TRUE(title->isEnabled());
    EXPECT_EQ(title->imageForState(ControlStateNormal).name(), "Home-Arrow-Normal.png");
    EXPECT_EQ(title->imageForState(ControlStateHighlighted).name(), "Home-Arrow-Highlighted.png");
    EXPECT_EQ(title->titleEdgeInsets().left, -16);
    const double width = VideoPosterView::getProperStringSize("热播剧", platform::ui::fonts::fontWithName("Arial", 20)).width;
    // The arrow's inset is the measured width of the name plus 5, so it moves with the length of
    // the text. The measuring font has to match the one the button uses, Arial 20.
    EXPECT_EQ(title->imageEdgeInsets().left, width + 5);
    const auto& tiles = row.videoPosterViews();
    EXPECT_EQ(tiles[2]->columnID(), "77");
    EXPECT_TRUE(tiles[3]->isHidden());
    EXPECT_TRUE(tiles[3]->columnID().isNull());
    title->sendActionsForControlEvents(ControlEventTouchUpInside);
    ASSERT_EQ(taps.topics.size(), 1u);
    EXPECT_EQ(taps.topics[0], topic);

    // Code "0" never links, even though a channel of code 0 exists; nor does
    // a code the tab bar does not have.
    for (const char* code : {"0", "5"}) {
        topic->jumpCateCode = code;
        // The same row is refilled after it had a link, so this also proves that the old arrow and
        // insets are cleared and the button is disabled again.
        row.updateCellWithTopicItem(topic, albums(4));
        EXPECT_FALSE(title->isEnabled()) << code;
        EXPECT_TRUE(title->imageForState(ControlStateNormal).isNull());
        EXPECT_EQ(title->titleEdgeInsets(), EdgeInsets());
    }
}

TEST_F(PosterRowsTest, RowGeometryAndRefilling)
{
    struct Case {
        int viewType;
        bool vertical;
        int count;
        Rect last;
    };
    // Only the last tile is checked, which fixes start and spacing together. In the first case the
    // tiles start at 27 and are 199 apart: 27 + 4 * 199 = 823.
    const Case cases[] = {
        {1, false, 5, Rect(823, 10, 177, 135)}, {1, true, 6, Rect(872, 10, 129, 174)},
        {3, false, 2, Rect(226, 0, 177, 135)}, {5, false, 2, Rect(222, 0, 177, 135)},
        {6, true, 2, Rect(174, 0, 129, 174)}, {0, false, 2, Rect(239, 0, 177, 135)},
    };
    for (const Case& c : cases) {
        ChannelCustomCell row(TableViewCellStyle::Default, "row");
        row.addVideoPosterView(c.viewType, c.count, c.vertical);
        EXPECT_EQ(row.videoPosterViews()->back()->frame(), c.last) << c.viewType;
    }

    ChannelCustomCell row(TableViewCellStyle::Default, "row");
    // Asking for no tiles still makes the list, which is empty but not null. Only
    // removeAllPosterViews, at the end, takes the list itself away.
    row.addVideoPosterView(1, 0, false);
    EXPECT_TRUE(row.videoPosterViews()->empty());
    row.addVideoPosterView(1, 2, false);
    row.addVideoPosterView(1, 1, false); // appended, again from the first place
    ASSERT_EQ(row.videoPosterViews()->size(), 3u);
    EXPECT_EQ((*row.videoPosterViews())[2]->frame().origin, Point(27, 10));

    row.updateCellWithVideos(albums(5)); // more albums than tiles: the first ones
    // Albums go out in the order the tiles were added, not by place: the third tile covers the
    // first one's spot and still gets the third album.
    EXPECT_EQ((*row.videoPosterViews())[2]->videoTitleLabel()->getText(), "Album 2");
    row.clearVideoPosterView(); // emptied, not hidden
    EXPECT_FALSE((*row.videoPosterViews())[0]->videoAlbum());
    EXPECT_FALSE((*row.videoPosterViews())[0]->isHidden());
    // An update without albums hides the tiles, unlike clearing, which leaves them visible but
    // empty.
    row.updateCellWithVideos({});
    EXPECT_TRUE((*row.videoPosterViews())[0]->isHidden());
    row.removeAllPosterViews();
    EXPECT_FALSE(row.videoPosterViews());
    EXPECT_TRUE(row.contentView()->subviews().empty());
}

TEST_F(PosterRowsTest, SearchSectionTitleComesAndGoes)
{
    ChannelCustomCellForSearch row(TableViewCellStyle::Default, "search");
    row.setSectionTitle("电影");
    Label* first = row.titleLabel();
    ASSERT_TRUE(first);
    // The label is 50 high and starts at -50, so it ends at the row's upper edge and lies above
    // the row itself.
    EXPECT_EQ(first->frame(), Rect(35, -50, 500, 50));
    EXPECT_EQ(first->text(), "电影");
    // An empty title takes the label away altogether, so the label is asked for again from here on
    // instead of using first.
    row.setSectionTitle("");
    EXPECT_FALSE(row.titleLabel());
    row.setSectionTitle("电视剧");
    ASSERT_TRUE(row.titleLabel());
    EXPECT_EQ(row.titleLabel()->text(), "电视剧");
}

namespace {
struct EditingPage : Page, PosterViewForFavouriteDelegate, PosterViewForSubscribeAlbumDelegate {
    VideoAlbumList selected;
    bool isInSelectedArray(const VideoAlbumPtr& a) override { return selected.contains(a); }
    bool isSubscribePosterViewSelected(const VideoAlbumPtr& a) override { return selected.contains(a); }
};
} // namespace

TEST_F(PosterRowsTest, EditingRowsShowEveryFilledTilesCheckBox)
{
    EditingPage page;
    const VideoAlbumList list = albums(2);
    // The selection holds the album pointers themselves, so the rows must be filled from this same
    // list; equal albums built anew would not count as selected.
    page.selected = {list[1]};

    ChannelCustomCellForFavourite favourites(TableViewCellStyle::Default, "fav");
    favourites.setParentViewController(&page);
    favourites.addVideoPosterView(5, 3, false);
    favourites.updateCellWithVideos(list, false);
    // Turning on editing has to refresh the check boxes even though no album changed. The
    // subscription row below goes straight into editing instead.
    favourites.updateCellWithVideos(list, true); // the same albums, now editing
    ChannelCustomCellForSubscribe subscriptions(TableViewCellStyle::Default, "sub");
    subscriptions.setParentViewController(&page);
    subscriptions.addVideoPosterView(6, 3, false);
    subscriptions.updateCellWithVideos(list, true);

    for (ChannelCustomCell* row : std::initializer_list<ChannelCustomCell*>{&favourites, &subscriptions}) {
        const auto& tiles = *row->videoPosterViews();
        // The row stores its tiles as plain poster views, and the check box belongs to the
        // separate PosterEditMode interface, so a cross cast is needed. It would give null for a
        // kind of tile that cannot be edited.
        auto box = [&](size_t i) { return dynamic_cast<PosterEditMode*>(tiles[i])->selectedImageView(); };
        EXPECT_FALSE(box(0)->isHidden());
        EXPECT_EQ(box(0)->image().name(), "Checkbox2-Normal.png");
        EXPECT_EQ(box(1)->image().name(), "Checkbox2-Selected.png");
        // Three tiles were made for two albums, so the last is hidden and editing is not turned on
        // for it.
        EXPECT_TRUE(tiles[2]->isHidden());
        EXPECT_FALSE(dynamic_cast<PosterEditMode*>(tiles[2])->isEditing()); // emptied tiles keep their flag
    }
}
