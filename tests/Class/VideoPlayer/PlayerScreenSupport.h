#pragma once
// The shared player screen presented by a page for an album of the sample
// service, with the tablet's play request and the real movie player.
#include "PlayRequestSupport.h"

#include "modules/VideoPlayer/PlayerScreenDoubles.h"
#include "platform/media/MoviePlayer.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace player_test {

class PlayerScreen : public PlayRequest {
protected:
    void SetUp() override
    {
        PlayRequest::SetUp();
        platform::ui::Application::shared().resetForTesting();
        platform::ui::Application::shared().becomeActive();
        window = std::make_unique<platform::ui::Window>();
        window->makeKeyAndVisible();
        page = std::make_unique<platform::ui::ViewController>();
        window->setRootViewController(page.get());
        player = QMVideoPlayerViewController::defaultVideoPlayerViewController();
    }
    void TearDown() override
    {
        QMVideoPlayerViewController::resetSharedForTesting();
        window->setRootViewController(nullptr);
        page.reset();
        window.reset();
        platform::ui::Application::shared().resetForTesting();
        platform::media::MoviePlayer::setOutputs({false, false});
        PlayRequest::TearDown();
    }
    // Presents the album's request the way a page does.
    void present(int aid)
    {
        open(aid);
        auto tablet = manager;
        request = std::make_shared<QMPlayerVideoManagerRequest>(
            manager, [tablet](const QMPlayerVideoItemPtr& item, int reason, int seconds) {
                tablet->saveVideoPlayRecord(item, reason, seconds);
            });
        QMVideoPlayerPresentation::presentVideoPlayerViewController(page.get(), player, request);
    }
    int count(const char* name) const { return notes.count(name); }
    int playingVid() const
    {
        const QMPlayerVideoItemPtr item = player->currentPlayerVideoItem();
        return player->isPlayerPreloadDidFinished() && item ? item->vid : 0;
    }

    std::unique_ptr<platform::ui::Window> window;
    std::unique_ptr<platform::ui::ViewController> page;
    QMVideoPlayerViewController* player = nullptr;
    std::shared_ptr<QMPlayerVideoManagerRequest> request;
    player_screen_test::ScreenNotes notes{QMVideoPlayerViewControllerWillBePresentedNotification,
                                          QMVideoPlayerViewControllerHasBeenClosedNotification};
};

} // namespace player_test
