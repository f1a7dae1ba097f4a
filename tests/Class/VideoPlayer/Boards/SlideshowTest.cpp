// The music-album slideshow with the service's pictures on virtual time:
// the picture follows the play position (one every 5 s, cycling), the first
// one comes without a transition, a flip is cut short by the next tick and
// a fade runs its full second.
#include "BoardsSupport.h"

#include "Class/VideoPlayer/MusicAlbum/MAAlbumViewController.h"
#include "platform/ui/ImageView.h"

#include <deque>

namespace {

using namespace boards_test;

class Slideshow : public Boards {
protected:
    void SetUp() override
    {
        Boards::SetUp();
        platform::ui::View::setAnimationsEnabled(true);
        MAAlbumViewController::setRandomSource([this](int bound) {
            if (draws.empty())
                return 0;
            const int value = draws.front() % bound;
            draws.pop_front();
            return value;
        });
    }
    void TearDown() override
    {
        MAAlbumViewController::setRandomSource({});
        Boards::TearDown();
    }
    // Each change draws a direction, then a type minus one.
    void nextTransition(int type) { draws.insert(draws.end(), {0, type - 1}); }
    std::deque<int> draws;
};

TEST_F(Slideshow, ThePictureFollowsThePlayPositionWithItsTransitions)
{
    QStringList urls;
    for (int i = 1; i <= 3; ++i)
        urls << base() + QStringLiteral("/pictures/album/%1-h.bmp").arg(i);
    MAAlbumSlideshow player(platform::ui::Rect(0, 0, 1024, 768), urls, false);
    MAAlbumViewController& slideshow = player.controller();
    ASSERT_EQ(slideshow.albumItemList().size(), 3);
    MAAlbumView* view = slideshow.albumView();
    ASSERT_TRUE(runUntil([&] {
        for (const auto& item : slideshow.albumItemList())
            if (!item->isPicutreReady())
                return false;
        return true;
    }));
    testing_support::VirtualTime clock;
    auto index = [&] { return int(slideshow.albumItemList().indexOf(view->currentItem())); };

    // A negative position shows the first picture, without a transition.
    nextTransition(MAAlbumAnimationFade);
    slideshow.showPictureOnTime(-3);
    EXPECT_EQ(index(), 0);
    EXPECT_EQ(view->lastAnimationType(), -1);
    EXPECT_FALSE(view->pictureView()->image().isNull());

    // 5 s later a flip; the next tick cuts it short on the new picture.
    nextTransition(MAAlbumAnimationFlipFromLeft);
    slideshow.showPictureOnTime(5.0);
    EXPECT_EQ(index(), 1);
    EXPECT_EQ(view->lastAnimationType(), MAAlbumAnimationFlipFromLeft);
    EXPECT_TRUE(view->albumTransforming());
    clock.advance(0.1);
    slideshow.showPictureOnTime(5.1);
    EXPECT_FALSE(view->albumTransforming());
    EXPECT_EQ(index(), 1);

    // 14.9 s: 14 / 5 = 2, with a fade that the ticks leave running for 1 s.
    nextTransition(MAAlbumAnimationFade);
    slideshow.showPictureOnTime(14.9);
    EXPECT_EQ(index(), 2);
    EXPECT_EQ(view->lastAnimationType(), MAAlbumAnimationFade);
    for (int tick = 0; tick < 5; ++tick) {
        clock.advance(0.1);
        slideshow.showPictureOnTime(14.9);
    }
    EXPECT_TRUE(view->layerTransitionRunning());
    clock.advance(0.6);
    EXPECT_FALSE(view->layerTransitionRunning());

    // 15 s starts the cycle again (as the player screen drives it).
    nextTransition(MAAlbumAnimationPush);
    static_cast<QMMusicAlbumSlideshow&>(player).showPictureOnTime(15.0f);
    EXPECT_EQ(index(), 0);
}

} // namespace
