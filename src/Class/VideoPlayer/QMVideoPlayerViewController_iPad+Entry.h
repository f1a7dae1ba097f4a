#pragma once
// How pages start playback: a page presents the shared tablet player
// modally over itself, a view shows it inline inside itself. Each entry
// makes the tablet's play request for an album with the play-type bits and
// the page's userInfo and hands it, with the shared screen, to the
// library's placing operations. The shorter entries forward to the longest
// of their set.
//
// Main thread only.
#include "Class/VideoPlayer/QMPlayerVideoManager_iPad.h"
#include "modules/VideoPlayer/QMPlayerDataManager.h"

#include <QVariantMap>

namespace platform::ui {
class View;
class ViewController;
}

namespace QMVideoPlayerViewController_iPadEntry {

// The screen's play request around a tablet manager: the play records of
// finished plays go to the manager.
QMPlayerDataManagerPtr playRequestWithManager(const QMPlayerVideoManager_iPadPtr& manager);

// ------------------------------------------------------------ modal, over `page`
void presentVideoPlayerViewControllerWithPlayerManager(platform::ui::ViewController* page,
                                                       const QMPlayerVideoManager_iPadPtr& manager);
void presentVideoPlayerViewControllerWithVideoAlbum(platform::ui::ViewController* page, const VideoAlbumPtr& album,
                                                    const VideoItemPtr& video, int playerType,
                                                    const QVariantMap& userInfo);
void presentVideoPlayerViewControllerWithVideoAlbum(platform::ui::ViewController* page, const VideoAlbumPtr& album,
                                                    int playerType, const QVariantMap& userInfo);
void presentVideoPlayerViewControllerWithVideoAlbum(platform::ui::ViewController* page, const VideoAlbumPtr& album,
                                                    int playerType);
void presentVideoPlayerViewControllerWithVideoAlbum(platform::ui::ViewController* page, const VideoAlbumPtr& album,
                                                    const QVariantMap& userInfo);

// ------------------------------------------------------------ inline, in `hostView`
// The manager's play type must hold the inline bit.
void showInlineVideoPlayerViewControllerWithPlayerManager(platform::ui::View* hostView,
                                                          const QMPlayerVideoManager_iPadPtr& manager);
// The library adds the inline bit itself; pass the type without it.
void showInlineVideoPlayerViewControllerWithVideoAlbum(platform::ui::View* hostView, const VideoAlbumPtr& album,
                                                       const VideoItemPtr& video, int playerType,
                                                       const QVariantMap& userInfo);
void showInlineVideoPlayerViewControllerWithVideoAlbum(platform::ui::View* hostView, const VideoAlbumPtr& album,
                                                       int playerType, const QVariantMap& userInfo);
void showInlineVideoPlayerViewControllerWithVideoAlbum(platform::ui::View* hostView, const VideoAlbumPtr& album,
                                                       const QVariantMap& userInfo);

} // namespace QMVideoPlayerViewController_iPadEntry
