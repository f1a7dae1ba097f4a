/*
 * Forwards the page's request to play a downloaded video, with its arguments unchanged, to the
 * tablet player's modal entry, as the default that an installed subclass can override.
 */
#include "Class/Download/DownloadPageNeighbours.h"

#include "Class/VideoPlayer/QMVideoPlayerViewController_iPad+Entry.h"

void DownloadPagePlayer::presentVideoPlayerViewControllerWithVideoAlbum(platform::ui::ViewController* page,
                                                                        const VideoAlbumPtr& album, int playerType,
                                                                        const QVariantMap& userInfo)
{
    QMVideoPlayerViewController_iPadEntry::presentVideoPlayerViewControllerWithVideoAlbum(page, album, playerType,
                                                                                          userInfo);
}
