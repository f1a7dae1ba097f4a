// Renders rows of tiles with pictures from the local server to the picture
// "posters".
#include "Class/View/BaseView/ChannelCustomCell.h"
#include "Class/View/BaseView/ChannelCustomCellForRank.h"
#include "PosterTestSupport.h"
#include "platform/ui/Testing.h"
#include "support/ScreenPictures.h"

using namespace platform::ui;
using namespace poster_test;

using PosterPictureTest = PosterTest;

TEST_F(PosterPictureTest, RowsOfTilesWithTheirPictures)
{
    Page page;
    auto* screen = new View(Rect(0, 0, 1024, 768));
    screen->setBackgroundColor(QColor(238, 239, 241));
    window->addSubview(screen);

    const QColor colours[] = {QColor(30, 90, 170), QColor(170, 60, 40), QColor(40, 130, 70), QColor(120, 70, 160),
                              QColor(200, 140, 30), QColor(20, 120, 130)};
    const char* names[] = {"Harbour", "Kites", "Market", "Lantern", "Orchard", "Tides"};

    // This row has five tiles but gets only three albums, so only its first three pictures are
    // waited for further down.
    auto* wide = new ChannelCustomCell(TableViewCellStyle::Default, "h");
    wide->setFrame(Rect(0, 10, 1024, 190));
    wide->setEnterSource("1000020002");
    wide->setParentViewController(&page);
    wide->addVideoPosterView(1, 5, false);
    screen->addSubview(wide);
    VideoAlbumList wideAlbums;
    for (int i = 0; i < 3; ++i) {
        // Horizontal channel tiles show tips for cid 107, so these do. Every album has stream type
        // 8 and the middle one also a fee, which brings both corner marks into the picture.
        wideAlbums << makeAlbum({.title = QStringLiteral("%1 Nights").arg(names[i]), .cid = 107,
                                 .horizontal = serve("/h/" + std::to_string(i) + ".jpg", 344, 258, colours[i], names[i]),
                                 .tip = QStringLiteral("更新至%1期").arg(i + 3), .fee = i == 1, .streamType = 8});
    }
    wide->updateCellWithVideos(wideAlbums);

    auto* tall = new ChannelCustomCell(TableViewCellStyle::Default, "v");
    tall->setFrame(Rect(0, 200, 1024, 250));
    tall->setParentViewController(&page);
    tall->addVideoPosterView(1, 6, true);
    screen->addSubview(tall);
    VideoAlbumList tallAlbums;
    for (int i = 0; i < 6; ++i) {
        // The values vary so that the tiles differ: cids alternate between 115 and 2, tile 3 is
        // complete with 40 of 40, tile 4 has a fee, and the scores run from 6.5 to 9.55.
        tallAlbums << makeAlbum({.title = QStringLiteral("%1 River").arg(names[i]), .cid = i % 2 ? 2 : 115,
                                 .vertical = serve("/v/" + std::to_string(i) + ".jpg", 244, 332, colours[5 - i], names[i]),
                                 .fee = i == 4, .total = 40, .updated = i == 3 ? 40 : 12 + i, .score = 6.5f + i * 0.61f});
    }
    tall->updateCellWithVideos(tallAlbums);

    // This cell takes its page in the constructor, not through setParentViewController as the two
    // rows above do.
    auto* rank = new ChannelCustomCellForRank(TableViewCellStyle::Default, "r", &page);
    rank->setFrame(Rect(0, 500, 1024, 200));
    screen->addSubview(rank);
    VideoAlbumPtr top = makeCreditedAlbum("Harbour Nights", serve("/r/0.jpg", 244, 332, colours[0], "Harbour"));
    rank->updateRankVideoViews({top}, 0, 2);

    std::vector<ImageView*> pictures;
    for (int i = 0; i < 3; ++i)
        pictures.push_back((*wide->videoPosterViews())[size_t(i)]->videoImageView());
    for (auto* t : *tall->videoPosterViews())
        pictures.push_back(t->videoImageView());
    pictures.push_back(rank->videoPosterViews()[0]->videoImageView());
    // The downloads run on real threads, so this waits for them and not for virtual time. A
    // bundled placeholder has a name and a downloaded picture has none, so ten empty names mean
    // that all served posters have arrived.
    ASSERT_TRUE(testing_support::runUntil([&] {
        return std::all_of(pictures.begin(), pictures.end(), [](ImageView* v) { return v->image().name().isEmpty(); });
    }));
    time.advance(0.3); // past the fade
    (*wide->videoPosterViews())[1]->showHighLightView(true);
    time.advance(0.6);

    // At scale 1.0 one pixel is one point, so view coordinates can be used directly to pick a
    // pixel.
    const QImage shot = screen->snapshot(1.0);
    ASSERT_EQ(shot.size(), QSize(1024, 768));
    // The first tile's picture shows the served poster's colours, not the placeholder.
    const QColor centre = shot.pixelColor(27 + 3 + 86, 10 + 10 + 1 + 30);
    // The pixel is at x 27 + 3 + 86 = 116 and y 10 + 10 + 1 + 30 = 51, in the upper part of the
    // first poster and above its drawn title. That poster is made from the colour 30, 90, 170, so
    // blue has to exceed red there.
    EXPECT_LT(centre.red(), 150);
    EXPECT_GT(centre.blue(), centre.red());
    EXPECT_FALSE(testing_support::saveViewPicture("posters", screen).isEmpty());
}
