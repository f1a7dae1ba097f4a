// The shared player screen presented by a page for an album of the sample
// service, with the tablet's play request and the real movie player (libmpv
// on the service's short HLS clip), in real time with deadlines.
#include "PlayerScreenSupport.h"

#include "platform/media/MoviePlayer.h"
#include "platform/ui/Testing.h"
#include "support/ScreenPictures.h"
#include "support/ViewWaits.h"

#include <QImage>
#include <QPointer>

using namespace platform::ui;

namespace {

using namespace player_test;

TEST_F(PlayerScreen, APagePlaysAnAlbumFromItsHistoryIntoTheNextEpisodeAndCloses)
{
    remember(2002, 300145, 2.7f);
    const int closedAtStart = count(QMVideoPlayerViewControllerHasBeenClosedNotification);
    present(2002);
    ASSERT_TRUE(player->asyncPresentPlayerLoadingView());
    EXPECT_EQ(player->asyncPresentPlayerLoadingView()->labelText(), QStringLiteral("正在加载 ..."));
    EXPECT_EQ(player->asyncPresentPlayerLoadingView()->superview(), page->view());

    // The item data places the screen and the movie player starts at 2 s.
    ASSERT_TRUE(runUntil([&] { return count(QMVideoPlayerViewControllerWillBePresentedNotification) == 1; }));
    EXPECT_EQ(page->presentedViewController(), player);
    EXPECT_FALSE(player->asyncPresentPlayerLoadingView());
    ASSERT_TRUE(player->videoPlayer());
    ASSERT_TRUE(runUntil([&] { return playingVid() == 300145; }, 10000));
    EXPECT_GE(player->currentPlayerPlaybackTime(), 2.0f);

    // Its end saves the record and plays the next episode.
    ASSERT_TRUE(runUntil([&] { return playingVid() == 300146; }, 15000));
    ASSERT_GE(user->history.size(), 1);
    EXPECT_EQ(user->history.first().value("video playId").toInt(), 300145);
    EXPECT_EQ(user->history.first().value("videoPlayEnd").toInt(), 1);

    // The user leaves: the record is saved and the screen tells it closed.
    ASSERT_TRUE(runUntil([&] { return player->currentPlayerPlaybackTime() >= 1; }, 10000));
    const auto recordsBefore = user->history.size();
    bool answered = false;
    player->dismissPlayerViewControllerWithCompletion([&] { answered = true; });
    ASSERT_TRUE(runUntil([&] { return answered; }, 5000));
    EXPECT_EQ(count(QMVideoPlayerViewControllerHasBeenClosedNotification), closedAtStart + 2);
    ASSERT_EQ(user->history.size(), recordsBefore + 1);
    EXPECT_EQ(user->history.last().value("video playId").toInt(), 300146);
    EXPECT_EQ(user->history.last().value("videoPlayEnd").toInt(), 0);
    EXPECT_EQ(page->presentedViewController(), nullptr);
    EXPECT_FALSE(QMVideoPlayerViewController::isBeingShowed());
}

// Writes the full-screen player with a playing frame to the picture
// "player" and checks that the frame is not all black.
TEST_F(PlayerScreen, TheFullScreenPlayerShowsThePlayingFrame)
{
    platform::media::MoviePlayer::setOutputs({true, false});
    present(2002);
    ASSERT_TRUE(runUntil([&] { return playingVid() != 0 && player->currentPlayerPlaybackTime() > 0.8; }, 15000));
    player->pause();
    ASSERT_TRUE(runUntil([&] { return player->videoPlayer()->getPlayaerPlaybackState() == 2; }));
    ASSERT_TRUE(testing_support::runUntilAnimationsEnd(player->view()));
    const QString path = testing_support::saveScreenPicture("player");
    ASSERT_FALSE(path.isEmpty());
    const QImage picture(path);
    ASSERT_FALSE(picture.isNull());
    int lit = 0;
    for (int y = 100; y < picture.height() - 100; y += 16)
        for (int x = 100; x < picture.width() - 100; x += 16)
            lit += qGray(picture.pixel(x, y)) > 40;
    EXPECT_GT(lit, 50);
}

} // namespace
