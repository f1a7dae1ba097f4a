#pragma once
// The shared player screen presented by a page for an album of the sample
// service, with the tablet's play request and the real movie player.
#include "PlayRequestSupport.h"
#include "PresentingPage.h"

#include "modules/VideoPlayer/PlayerScreenDoubles.h"

namespace player_test {

class PlayerScreen : public PlayRequest, protected PresentingPage {
protected:
    void SetUp() override
    {
        PlayRequest::SetUp();
        openPresentingPage();
        player = QMVideoPlayerViewController::defaultVideoPlayerViewController();
    }
    void TearDown() override
    {
        QMVideoPlayerViewController::resetSharedForTesting();
        closePresentingPage();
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

    QMVideoPlayerViewController* player = nullptr;
    std::shared_ptr<QMPlayerVideoManagerRequest> request;
    player_screen_test::ScreenNotes notes{QMVideoPlayerViewControllerWillBePresentedNotification,
                                          QMVideoPlayerViewControllerHasBeenClosedNotification};
};

} // namespace player_test
