#pragma once
// The album operations of the player: the next, current or previous video,
// or the video with a given id, answered with one VideoItem and loaded
// through the album's own loaders when it is not in memory yet; the place of
// a video in the album; and the single-video album of a live channel.
//
// At most one such load per album is outstanding: a new one replaces the
// completion of the previous one, whose answer is then dropped. The state
// travels with the album, as values in its userInfo under the keys below.
//
// Main thread only, like the album itself.
#include "modules/DataCenter/DataCenter/SupportItems/LiveItems.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoAlbum.h"

#include <functional>

// Order codes of a load.
enum QMPlayerVideoOrder {
    QMPlayerVideoOrderNext = 20101,
    QMPlayerVideoOrderCurrent = 20102,
    QMPlayerVideoOrderPrevious = 20103,
};

// Loading status of the album's player load.
enum QMPlayerAlbumLoadingStatus {
    QMPlayerAlbumLoadingIdle = 90090,
    QMPlayerAlbumLoadingVideo = 90091,
    QMPlayerAlbumLoadingPage = 90093,
};

using PlayerVideoItemCompletion = std::function<void(const VideoItemPtr& record, bool success)>;
using PlayerIndexPathCompletion = std::function<void(const OptionalIndexPath& path)>;

namespace VideoAlbumVideoPlayer {

inline constexpr const char* kAssociatedKeyVideoItemCompletion = "AssociatedKeyVideoItemCompletion";
inline constexpr const char* kAssociatedKeyIndexPathCompletion = "AssociatedKeyIndexPathCompletion";
inline constexpr const char* kAssociatedKeyLoadingStatus = "AssociatedKeyLoadingStatus";
inline constexpr const char* kAssociatedKeyRquestPageNum = "AssociatedKeyRquestPageNum";
// The order code of the page load under way: it decides which end of the
// loaded page is answered.
inline constexpr const char* kAssociatedKeyRequestOrder = "AssociatedKeyRequestOrder";

// The single-video album of a live channel (cid 9002); null for null.
VideoAlbumPtr videoAlbumWithLiveVideoItem(const std::shared_ptr<LiveVideoItem>& live);

// The video of an order code; nothing for an empty completion.
void playerLoadVideoItem(VideoAlbum& album, int order, PlayerVideoItemCompletion completion);
// The video with that id; nothing for a vid below 1 or an empty completion.
void playerLoadVideoItemWithVID(VideoAlbum& album, int vid, PlayerVideoItemCompletion completion);
// The index path of a record, searching pages as needed.
void playerFindVideoIndexPathForVideo(VideoAlbum& album, const VideoItemPtr& record,
                                      PlayerIndexPathCompletion completion);
// Clears both completions and cancels the album's own index-path search.
void cancelPlayerLoad(VideoAlbum& album);

void playerLoadVideo(VideoAlbum& album, int vid);
void playerLoadPageVideos(VideoAlbum& album, int page);

PlayerVideoItemCompletion videoItemCompletion(const VideoAlbum& album);
void setVideoItemCompletion(VideoAlbum& album, PlayerVideoItemCompletion completion);
PlayerIndexPathCompletion indexPathCompletion(const VideoAlbum& album);
void setIndexPathCompletion(VideoAlbum& album, PlayerIndexPathCompletion completion);
int loadingStatus(const VideoAlbum& album);
void setLoadingStatus(VideoAlbum& album, int status);
int requestPageNum(const VideoAlbum& album);
void setRequestPageNum(VideoAlbum& album, int page);

} // namespace VideoAlbumVideoPlayer
