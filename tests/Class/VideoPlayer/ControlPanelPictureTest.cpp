// The full-screen control panel over a video that plays: the sample
// service's album through the tablet play request and the real movie player
// (libmpv), in real time with deadlines. Writes the screen to
// the picture "player-panel".
#include "PlayerScreenSupport.h"

#include "Class/VideoPlayer/QMPlayerControlPanel_iPad.h"
#include "Class/VideoPlayer/QMPlayerProgressBar_iPad.h"
#include "platform/ui/Testing.h"
#include "support/ScreenPictures.h"
#include "support/ViewWaits.h"

#include <QImage>
#include <QPointer>

using namespace platform::ui;

namespace {

const QString kPictureTabletClassName = QStringLiteral("QMVideoPlayerViewController_iPad");

using namespace player_test;

class ControlPanelPicture : public player_test::PlayerScreen {
protected:
    void SetUp() override
    {
        PlayerScreen::SetUp();
        // The edition's shared controller, which the progress bar asks.
        savedTabletFactory = QMVideoPlayerViewController::sharedControllerFactory(kPictureTabletClassName);
        QMVideoPlayerViewController::registerSharedController(kPictureTabletClassName,
                                                              [] { return new QMVideoPlayerViewController(); });
        player = QMVideoPlayerViewController::defaultVideoPlayer();
    }
    void TearDown() override
    {
        delete panel.data();
        QMVideoPlayerViewController::registerSharedController(kPictureTabletClassName, savedTabletFactory);
        PlayerScreen::TearDown();
    }
    QPointer<QMPlayerControlPanel_iPad> panel;
    // The tablet controller's registration, put back after the test.
    std::function<QMVideoPlayerViewController*()> savedTabletFactory;
};

TEST_F(ControlPanelPicture, TheFullScreenPanelStandsOverThePlayingVideo)
{
    platform::media::MoviePlayer::setOutputs({true, false});
    present(2002);
    ASSERT_TRUE(runUntil([&] { return playingVid() != 0 && player->currentPlayerPlaybackTime() > 0.8; }, 15000));
    player->pause();
    player->showOverlayView(true);
    panel = new QMPlayerControlPanel_iPad(player);
    player->overlay()->addSubview(panel);
    panel->layoutIfNeeded();
    QMPlayerProgressBar_iPad* bar = panel->tabletProgressBar();
    ASSERT_TRUE(bar);
    // The bar reads the duration on its first pass and the position on the next.
    const auto durationShown = [&] {
        return bar->duration() > 0
            && bar->timeLabel()->text().endsWith(QMPlayerProgressBar::stringFromTime(bar->duration()));
    };
    ASSERT_TRUE(runUntil([&] { return bar->slider()->value() > 0 && durationShown(); }, 5000));
    ASSERT_TRUE(testing_support::runUntilAnimationsEnd(player->view())) << "the overlay's fade did not end";

    const QString path = testing_support::saveScreenPicture("player-panel");
    ASSERT_FALSE(path.isEmpty());
    const QImage picture(path);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(panel->frame(), Rect(0, 606, 1024, 142));
    int lit = 0;
    for (int x = 100; x < 900; x += 8)
        lit += qGray(picture.pixel(x, 300)) > 40;
    EXPECT_GT(lit, 10); // the video shows above the panel
}

} // namespace
