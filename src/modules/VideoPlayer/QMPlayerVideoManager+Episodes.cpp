// The episodes around the current one: whether a next or previous episode
// or a related album can follow, the preload of the next episode, the
// on-line album behind a downloaded album, the refresh of a downloaded album
// and the switch to a related album.
#include "modules/DataCenter/DataCenter/SupportManager/EndpointSupport.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/SearchVideoAlbum.h"
#include "modules/VideoPlayer/QMPlayerServices.h"
#include "modules/VideoPlayer/QMPlayerVideoManager.h"
#include "modules/VideoPlayer/VideoAlbum+VideoPlayer.h"
#include "platform/net/NetworkMonitor.h"

// A singing contest's album holds every contestant's song, but a request
// plays one contestant: the songs beside it are other singers, never an
// episode to preload or to play on to. Its end waits for a replay.
bool QMPlayerVideoManager::playsOneContestant() const
{
    return m_playerType & QMPlayerTypeSingingContest;
}

bool QMPlayerVideoManager::haveNextVideo() const
{
    return !playsOneContestant() && m_videoAlbum && m_videoAlbum->hasNextVideoItem();
}

bool QMPlayerVideoManager::havePreviousVideo() const
{
    return !playsOneContestant() && m_videoAlbum && m_videoAlbum->hasPrevVideoItem();
}

bool QMPlayerVideoManager::isSeriesVideo() const
{
    if (!m_videoAlbum || !m_videoAlbum->albumInfo)
        return false;
    if (m_videoAlbum->hasMultipleVideoItems())
        return true;
    // A downloaded album may hold a single episode of a longer series, so the total in the album's
    // info decides: one file out of 40 still makes a series.
    if (dynamic_cast<LocalVideoAlbum*>(m_videoAlbum.get()))
        return m_videoAlbum->albumInfo->videoTotalCount > 1;
    return false;
}

bool QMPlayerVideoManager::haveNextVideoAlbum()
{
    if (isLiveVideo() || !m_videoAlbum)
        return false;
    // playerType() is called rather than reading m_playerType, since it first merges in the bits
    // that follow from the current item and album. It also stores them, which is why this method
    // cannot be const.
    if (playerType() & (QMPlayerTypeDownloaded | QMPlayerTypeNoRelatedAlbum) || playsOneContestant())
        return false;
    const int cid = m_videoAlbum->cid();
    // Category 14 is the one where a series may still lead on to a related album; it is not in the
    // list below, so it is accepted there.
    if (isSeriesVideo() && cid != 14)
        return false;
    return !(cid == 1 || cid == 2 || cid == 7 || cid == 8 || cid == 16);
}

bool QMPlayerVideoManager::isDownloadableVideo() const
{
    if (!m_videoAlbum || !m_videoAlbum->canBeDownLoaded())
        return false;
    // While the default quality is 8, an episode without a download task cannot be downloaded; one
    // that already has a task is not held back.
    if (m_currentVideoItem && !platform::service<QMPlayerDownloads>()->hasDownloadTaskForVideoID(m_currentVideoItem->vid)
        && m_currentVideoItem->currentVideoDefinition() == 8)
        return false;
    return true;
}

void QMPlayerVideoManager::currentVideoWillPlaybackEnd()
{
    if (!m_preloadVideoItem && loadVideoType != 1)
        shouldBeginToPreloadNextVideo();
}

void QMPlayerVideoManager::shouldBeginToPreloadNextVideo()
{
    if (isLiveVideo() || loadVideoType == 1
        || platform::NetworkMonitor::shared().currentReachabilityStatus() == platform::NotReachable)
        return;
    // Set before anything is loaded, because deployedVideoItem() and callbackPlayerVideoRequest()
    // go by it: the answers then fill the preload slot and leave the playing item alone.
    loadVideoType = 1;
    if (!m_preloadVideoItem && haveNextVideo()) {
        loadPlayerItemWithVideoOrder(QMPlayerVideoOrderNext, 1);
        return;
    }
    // From here on only a downloaded album without a next episode is left. Its on-line counterpart
    // is looked up once; a fresh album already present ends the attempt.
    if (!(m_playerType & QMPlayerTypeDownloaded) || m_freshVideoAlbum || !m_videoAlbum || !m_videoAlbum->albumInfo)
        return;
    // The info is copied because its total is zeroed for the on-line album, while isSeriesVideo()
    // still reads the total of the downloaded one.
    auto info = std::make_shared<VideoAlbumInfo>(*m_videoAlbum->albumInfo);
    info->videoTotalCount = 0;
    setFreshVideoAlbum(VideoAlbum::videoAlbumWithAlbumInfo(info));
    const auto self = weakSelf();
    // Kept only to be compared with the asking owner in the find below, never dereferenced, so it
    // may outlive the manager.
    const void* owner = this;
    m_freshVideoAlbum->loadAlbumInfoForced(true, [self, owner](VideoAlbum& fresh, const VideoAlbumInfoPtr&, bool ok) {
        auto* m = self.get();
        if (!ok || !m || !m->m_videoAlbum)
            return;
        const int vid = m->m_videoAlbum->currVid();
        fresh.findIndexPathForVid(
            vid, QMPlayerVideoOrderCurrent,
            [self, vid](VideoAlbum& album, const OptionalIndexPath&, int, int status) {
                if (status != VideoAlbumFindStatusFound || !self.get())
                    return;
                // The on-line album has to stand on the playing episode first, or "next" would be
                // counted from another place.
                album.setCurrVid(vid);
                if (!album.hasNextVideoItem())
                    return;
                VideoAlbumVideoPlayer::playerLoadVideoItem(
                    album, QMPlayerVideoOrderNext, [self](const VideoItemPtr& record, bool success) {
                        auto* manager = self.get();
                        // While loadVideoType is still 1 the item goes into the preload slot and
                        // through the same address checks as any other item.
                        if (manager && success && record)
                            manager->playerVideoItemDidPrepared(manager->generateVideoItemWithBaseVideo(record));
                    });
            },
            [owner](VideoAlbum&, const void* asking) { return asking == owner; });
    });
}

void QMPlayerVideoManager::haveGotPreloadVideoInfo(const QMPlayerVideoItemPtr& item)
{
    // Back to 0 whatever comes of the preload, so that later answers concern the playing item
    // again.
    loadVideoType = 0;
    const auto preloader = platform::service<QMPlayerStreamPreloader>();
    // The stream is fetched ahead on Wi-Fi only; on other networks the prepared item is kept but
    // no data is loaded for it.
    if (!item || platform::NetworkMonitor::shared().currentReachabilityStatus() != platform::ReachableViaWiFi
        || !preloader->shouldLoadVideoByLocalService())
        return;
    const QUrl address = item->currentVideoURL();
    if (address.isEmpty() || address.isLocalFile())
        return;
    preloader->addPreloadPlayingTaskWithVid(item->vid, defaultDefinitionType(), address.toString());
}

void QMPlayerVideoManager::loadOnlineVideoAlbumForLocalVideoAlbum()
{
    const auto fresh = m_freshVideoAlbum;
    // Needs a fresh album: with none, the player is left without an album and the load below
    // returns at once. Since both fields hold the album for a moment, replaceAlbum keeps this
    // manager registered as its observer throughout.
    setVideoAlbum(fresh);
    setFreshVideoAlbum(nullptr);
    // Assigned, not added: the downloaded bit has to go, or isLocalVideo() would still skip the
    // address checks and the cellular question.
    m_playerType = QMPlayerTypeOnline;
    loadPlayerItemWithVideoOrder(QMPlayerVideoOrderCurrent);
}

void QMPlayerVideoManager::loadRecommendVideoAlbum()
{
    if (!m_videoAlbum)
        return;
    const int pageSize = EndpointSupport::isTablet() ? 17 : 10;
    const int vid = m_currentVideoItem ? m_currentVideoItem->vid : 0;
    const auto self = weakSelf();
    m_videoAlbum->loadRecommendWithVid(vid, pageSize, [self](VideoAlbum&, const VideoAlbumList& albums, int, bool ok) {
        auto* m = self.get();
        if (!m)
            return;
        if (ok && !albums.isEmpty() && albums.first()) {
            m->setVideoAlbum(albums.first());
            m->loadPlayerItemWithVideoOrder(QMPlayerVideoOrderCurrent);
            return;
        }
        // No related album: the page is answered with no current item and with the flag down, so
        // it still learns that the request has ended.
        m->shouldOpenVideoPlayer = false;
        m->m_currentVideoItem.reset();
        m->callbackPlayerVideoRequest();
    });
}

void QMPlayerVideoManager::shouldUpdateLocalVideoAlbum(const platform::Notification& note)
{
    const auto local = std::dynamic_pointer_cast<LocalVideoAlbum>(m_videoAlbum);
    if (!local)
        return;
    const auto downloads = platform::service<QMPlayerDownloads>();
    const auto task = downloads->taskFromNotification(note.userInfo);
    // A task's categoryID is matched against the album id, aid, not against the category cid.
    // Tasks of other albums, or in another state, leave the list as it is.
    if (!task || task->downloadState != 5 || task->categoryID != local->aid)
        return;
    // An album without info counts as ascending.
    const bool ascending = !(local->albumInfo && local->albumInfo->videoItemsReversedOrder());
    VideoItemList items;
    for (const auto& finished : downloads->getCompletedDownloadTasksByCategoryID(local->aid, ascending))
        items.append(std::make_shared<VideoItem>(finished.videoDetailDictionary));
    // Remembered and put back around the new list, so that the album stays on the same episode
    // even if episodes are inserted before it.
    const int current = local->currVid();
    local->updateVideoItemArray(items);
    local->setCurrVid(current);
    // The first notification has the album as its sender, the second the manager, so observers
    // that filter by sender must match accordingly.
    postLater(QMPlayerVideoManagerUpdateLocalVideoAlbumNotification, local.get());
    postLater(QMPlayerVideoManagerNotificationNameVideoSeriesUpdateFinished);
}
