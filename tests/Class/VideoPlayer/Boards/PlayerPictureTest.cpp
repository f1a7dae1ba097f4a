// The full-screen player playing a series of the sample service with its
// navigation bar and the episode board open, rendered to the picture
// "episode-board".
#include "BoardsSupport.h"

#include "Class/VideoPlayer/Boards/QMRecommendedListCell.h"
#include "modules/VideoPlayer/PlayerScreenDoubles.h"
#include "platform/media/MoviePlayer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "support/ScreenPictures.h"
#include "support/ViewWaits.h"

#include <QImage>

using namespace platform::ui;

namespace {

using namespace boards_test;

// Fixture that puts a real player over a plain root page. The test builds the bar itself and keeps
// it in host.bar, so TearDown here has to delete it.
class PlayerPicture : public Boards {
protected:
    void SetUp() override
    {
        Boards::SetUp();
        // Animations are on so that the board really slides in; the test has to wait for the slide
        // to end before it reads pixels.
        View::setAnimationsEnabled(true);
        platform::ui::Application::shared().becomeActive();
        page = std::make_unique<ViewController>();
        window->setRootViewController(page.get());
        player = QMVideoPlayerViewController::defaultVideoPlayerViewController();
    }
    void TearDown() override
    {
        // The bar was built with the player and sits in its overlay, so it goes before the shared
        // player is reset. The window likewise lets go of the page before the page is destroyed.
        delete host.bar;
        host.bar = nullptr;
        QMVideoPlayerViewController::resetSharedForTesting();
        window->setRootViewController(nullptr);
        page.reset();
        platform::media::MoviePlayer::setOutputs({false, false});
        Boards::TearDown();
    }
    std::unique_ptr<ViewController> page;
    QMVideoPlayerViewController* player = nullptr;
};

TEST_F(PlayerPicture, ThePlayerWithTheEpisodeBoardOpen)
{
    platform::media::MoviePlayer::setOutputs({true, false});
    remember(2002, 300145, 0.5f);
    open(2002);
    // The callback captures its own copy of the manager, so it does not reach through the fixture.
    auto tablet = manager;
    auto request = std::make_shared<QMPlayerVideoManagerRequest>(
        manager, [tablet](const QMPlayerVideoItemPtr& item, int reason, int seconds) {
            tablet->saveVideoPlayRecord(item, reason, seconds);
        });
    QMVideoPlayerPresentation::presentVideoPlayerViewController(page.get(), player, request);
    ASSERT_TRUE(runUntil(
        [&] {
            const auto item = player->currentPlayerVideoItem();
            // A finished preload alone is not enough: the position must also pass 1.0, which shows
            // that playback has moved on before it is paused.
            return player->isPlayerPreloadDidFinished() && item && player->currentPlayerPlaybackTime() > 1.0;
        },
        15000));
    player->pause();
    ASSERT_TRUE(player->overlay());

    host.player = player;
    host.bar = new QMVPControllerNavigationBar_iPad(player, &host);
    player->overlay()->addSubview(host.bar);
    host.bar->reloadData();
    auto* title = qobject_cast<Label*>(host.bar->viewWithTag(kNavigationBarTitleLabelTag));
    ASSERT_TRUE(title);
    EXPECT_FALSE(title->text().isEmpty());
    auto* button = host.bar->viewWithTag(kNavigationBarVideoListButtonTag);
    ASSERT_TRUE(button);
    host.bar->onShowVideoSeries();
    QMVPVideoListViewController* board = host.bar->videoListViewController();
    ASSERT_TRUE(board);
    ASSERT_TRUE(runUntil([&] { return board->data().size() == 30 && !board->isLoading(); }));
    ASSERT_TRUE(runUntil(
        [&] {
            // A poster still showing a named image has not been replaced by the service's picture
            // yet. With no visible cells the loop would pass unchecked, hence the final test for
            // at least one.
            for (TableViewCell* cell : board->videoListView()->visibleCells()) {
                auto* poster = qobject_cast<QMRecommendedListCell*>(cell);
                if (!poster || !poster->posterView()->image().name().isEmpty())
                    return false;
            }
            return !board->videoListView()->visibleCells().empty();
        },
        5000));
    ASSERT_TRUE(testing_support::runUntilAnimationsEnd(board->view())) << "the slide-in did not end";
    EXPECT_EQ(board->view()->frame().x(), 1024 - 146);
    player->showOverlayView(true);

    const QString path = testing_support::saveScreenPicture("episode-board");
    ASSERT_FALSE(path.isEmpty());
    const QImage picture(path);
    ASSERT_FALSE(picture.isNull());
    // The board's column holds coloured posters.
    int coloured = 0;
    // Samples a grid of 17 columns inside the board's 146-point column, leaving out 80 rows at the
    // top and bottom.
    for (int y = 80; y < picture.height() - 80; y += 8)
        for (int x = picture.width() - 140; x < picture.width() - 10; x += 8) {
            const QColor c = picture.pixelColor(x, y);
            // Grey has nearly equal channels, so a gap over 30 counts as colour: (200, 180, 150)
            // differs by 50 and adds one.
            coloured += std::abs(c.red() - c.blue()) > 30 || std::abs(c.green() - c.blue()) > 30;
        }
    EXPECT_GT(coloured, 40);
    // Rows scrolled under the top bar stay hidden: the bar's band over the
    // board, left of the list button, is as plain as the bar elsewhere.
    int marked = 0;
    // The board starts at x 878, so columns 880 to 915 lie over it, while the reference at 850
    // lies left of it. Comparing within one row keeps a vertical gradient in the bar from
    // counting; red and green gaps of 12 and 12 pass, 12 and 13 are marked.
    for (int y = 4; y < 50; y += 2)
        for (int x = 880; x < 916; ++x) {
            const QColor c = picture.pixelColor(x, y);
            const QColor bar = picture.pixelColor(850, y);
            marked += std::abs(c.red() - bar.red()) + std::abs(c.green() - bar.green()) > 24;
        }
    EXPECT_EQ(marked, 0);
}

} // namespace
