/*
 * Lets the live TV page query and drive the shared tablet player without creating one by accident.
 * State queries and commands go through shownLivePlayer(), which gives null while no player is on
 * show; queries then return 0, false or null, and commands do nothing. showInlineLiveVideo is the
 * exception, as it is the call that brings a player up.
 */
#include "AppLiveTV.h"

#include "Class/VideoPlayer/QMVideoPlayerViewController_iPad+Entry.h"
#include "Class/VideoPlayer/QMVideoPlayerViewController_iPad.h"
#include "modules/VideoPlayer/QMVideoPlayerHostView.h"
#include "modules/VideoPlayer/VideoAlbum+VideoPlayer.h"

namespace {
// The shared player, only while one is on show: asking for it makes it.
QMVideoPlayerViewController_iPad* shownLivePlayer()
{
    // The check must come first, because defaultVideoPlayerViewController() would create a player
    // just to answer a question.
    return QMVideoPlayerViewController::isBeingShowed() ? QMVideoPlayerViewController_iPad::defaultVideoPlayerViewController()
                                                        : nullptr;
}
} // namespace

bool AppLiveTVPlayer::isBeingShowed() const
{
    return QMVideoPlayerViewController::isBeingShowed();
}

int AppLiveTVPlayer::videoPlayerType() const
{
    const auto* player = shownLivePlayer();
    return player ? player->videoPlayerType() : 0;
}

int AppLiveTVPlayer::viewMode() const
{
    const auto* player = shownLivePlayer();
    return player ? player->viewMode() : 0;
}

bool AppLiveTVPlayer::isDestroying() const
{
    const auto* player = shownLivePlayer();
    return player && player->playerDestorying;
}

platform::ui::View* AppLiveTVPlayer::playerView() const
{
    auto* player = shownLivePlayer();
    // view() is reached only once the view is loaded, so asking for it here does not cause the
    // loading.
    return player && player->isViewLoaded() ? player->view() : nullptr;
}

void AppLiveTVPlayer::playLiveVideo(const LiveVideoItemPtr& channel)
{
    if (auto* player = shownLivePlayer())
        player->playLiveVideo(channel);
}

void AppLiveTVPlayer::showInlineLiveVideo(platform::ui::View* host, platform::ui::ViewController* page,
                                          const LiveVideoItemPtr& channel, int playerType, const QVariantMap& userInfo)
{
    // The player takes albums, so the channel is wrapped in one; if that fails or there is no
    // host, nothing is shown.
    const VideoAlbumPtr album = VideoAlbumVideoPlayer::videoAlbumWithLiveVideoItem(channel);
    if (!host || !album)
        return;
    // The host learns its parent controller before the player is put into it.
    QMVideoPlayerHostView::setParentViewController(host, page);
    QMVideoPlayerViewController_iPadEntry::showInlineVideoPlayerViewControllerWithVideoAlbum(host, album, playerType,
                                                                                            userInfo);
}

bool AppLiveTVPlayer::isHeld() const
{
    const auto* player = shownLivePlayer();
    return player && player->isHeld();
}

void AppLiveTVPlayer::destroyVideoPlayer(std::function<void()> done)
{
    // With no player on show there is nothing to tear down, so the completion runs at once, before
    // this call returns. Callers must be ready for that.
    if (auto* player = shownLivePlayer())
        player->destoryVideoPlayerWithCompletion(std::move(done));
    else if (done)
        done();
}

void AppLiveTVPlayer::stop()
{
    if (auto* player = shownLivePlayer())
        player->stop();
}
