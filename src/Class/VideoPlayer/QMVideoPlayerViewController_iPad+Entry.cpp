/*
 * Turns an album, an optional video, play-type bits and a userInfo map into a play request placed
 * on screen. The album forms build a tablet manager with makeManager, the manager forms wrap it
 * through playRequestWithManager, and the request goes to QMVideoPlayerPresentation together with
 * the default controller. The shorter overloads only fill in defaults and forward. A missing album
 * gives a null manager, and that null ends the call quietly before the controller is asked for.
 */
#include "Class/VideoPlayer/QMVideoPlayerViewController_iPad+Entry.h"

#include "Class/VideoPlayer/QMVideoPlayerViewController_iPad.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoInfo.h"

namespace QMVideoPlayerViewController_iPadEntry {

namespace {

// The chosen video travels only through the album: its vid is written as the current one before
// the manager is created, because create receives no video of its own. The album is the caller's
// shared object, so the change stays visible there. With a null video the album keeps whatever
// current vid it had.
QMPlayerVideoManager_iPadPtr makeManager(const VideoAlbumPtr& album, const VideoItemPtr& video, int playerType,
                                         const QVariantMap& userInfo)
{
    if (!album)
        return nullptr;
    if (video)
        album->setCurrVid(video->vid);
    return QMPlayerVideoManager::create<QMPlayerVideoManager_iPad>(album, playerType, userInfo);
}

} // namespace

QMPlayerDataManagerPtr playRequestWithManager(const QMPlayerVideoManager_iPadPtr& manager)
{
    if (!manager)
        return nullptr;
    // The callback holds the manager weakly, so it cannot by itself keep the manager alive. A play
    // reported after the manager has gone finds an empty lock, and its record is dropped.
    const std::weak_ptr<QMPlayerVideoManager_iPad> weak = manager;
    return std::make_shared<QMPlayerVideoManagerRequest>(
        manager, [weak](const QMPlayerVideoItemPtr& item, int reason, int seconds) {
            if (const auto tablet = weak.lock())
                tablet->saveVideoPlayRecord(item, reason, seconds);
        });
}

void presentVideoPlayerViewControllerWithPlayerManager(platform::ui::ViewController* page,
                                                       const QMPlayerVideoManager_iPadPtr& manager)
{
    if (!manager)
        return;
    QMVideoPlayerPresentation::presentVideoPlayerViewController(
        page, QMVideoPlayerViewController_iPad::defaultVideoPlayerViewController(), playRequestWithManager(manager));
}

void presentVideoPlayerViewControllerWithVideoAlbum(platform::ui::ViewController* page, const VideoAlbumPtr& album,
                                                    const VideoItemPtr& video, int playerType,
                                                    const QVariantMap& userInfo)
{
    if (const auto manager = makeManager(album, video, playerType, userInfo))
        presentVideoPlayerViewControllerWithPlayerManager(page, manager);
}

void presentVideoPlayerViewControllerWithVideoAlbum(platform::ui::ViewController* page, const VideoAlbumPtr& album,
                                                    int playerType, const QVariantMap& userInfo)
{
    presentVideoPlayerViewControllerWithVideoAlbum(page, album, nullptr, playerType, userInfo);
}

void presentVideoPlayerViewControllerWithVideoAlbum(platform::ui::ViewController* page, const VideoAlbumPtr& album,
                                                    int playerType)
{
    // The null video leads to the five-parameter form, and {} becomes an empty userInfo map.
    presentVideoPlayerViewControllerWithVideoAlbum(page, album, nullptr, playerType, {});
}

void presentVideoPlayerViewControllerWithVideoAlbum(platform::ui::ViewController* page, const VideoAlbumPtr& album,
                                                    const QVariantMap& userInfo)
{
    presentVideoPlayerViewControllerWithVideoAlbum(page, album, nullptr, QMPlayerTypeOnline, userInfo);
}

void showInlineVideoPlayerViewControllerWithPlayerManager(platform::ui::View* hostView,
                                                          const QMPlayerVideoManager_iPadPtr& manager)
{
    if (!manager)
        return;
    QMVideoPlayerPresentation::showInlineVideoPlayerViewController(
        hostView, QMVideoPlayerViewController_iPad::defaultVideoPlayerViewController(), playRequestWithManager(manager));
}

void showInlineVideoPlayerViewControllerWithVideoAlbum(platform::ui::View* hostView, const VideoAlbumPtr& album,
                                                       const VideoItemPtr& video, int playerType,
                                                       const QVariantMap& userInfo)
{
    // makeManager may return null here; the callee's own check turns that into no action.
    showInlineVideoPlayerViewControllerWithPlayerManager(hostView, makeManager(album, video, playerType, userInfo));
}

void showInlineVideoPlayerViewControllerWithVideoAlbum(platform::ui::View* hostView, const VideoAlbumPtr& album,
                                                       int playerType, const QVariantMap& userInfo)
{
    showInlineVideoPlayerViewControllerWithVideoAlbum(hostView, album, nullptr, playerType, userInfo);
}

void showInlineVideoPlayerViewControllerWithVideoAlbum(platform::ui::View* hostView, const VideoAlbumPtr& album,
                                                       const QVariantMap& userInfo)
{
    // Without a given type the play counts as online, and the null video leaves the album's
    // current vid in force.
    showInlineVideoPlayerViewControllerWithVideoAlbum(hostView, album, nullptr, QMPlayerTypeOnline, userInfo);
}

} // namespace QMVideoPlayerViewController_iPadEntry
