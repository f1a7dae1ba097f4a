#pragma once
// The tablet's play request: the episode and position to resume come from
// the local play-position store, every played video leaves a play record in
// the user's history and in that store, a download of the playing video can
// be started, and the pages are told, when the player closes, goes inline or
// saves a record, whether the album was downloaded, favourited or
// subscribed while playing.
//
// Owned by the main thread.
#include "Class/VideoPlayer/QMPlayerVideoItem_iPad.h"
#include "modules/VideoPlayer/QMPlayerVideoManager.h"

class CVSingerItem;

inline constexpr const char* QMPlayerVideoManagerNotificationVideoStateDidChange =
    "QMPlayerVideoManagerNotificationVideoStateDidChange";
inline constexpr const char* QMPlayerVideoManagerNotificationKeyAlbumeID = "QMPlayerVideoManagerNotificationKeyAlbumeID";
// Posted by the player screen when it returns to its inline place.
inline constexpr const char* QMVideoPlayerDidEnterInlineNotification = "QMVideoPlayerDidEnterInlineNotification";

class QMPlayerVideoManager_iPad : public QMPlayerVideoManager {
public:
    QMPlayerVideoManager_iPad() = default;
    ~QMPlayerVideoManager_iPad() override;

    QMPlayerVideoItemPtr generateVideoItemWithBaseVideo(const VideoItemPtr& record) override;
    // The vid of the album's most recent local record, or -9999.
    int findResumePlayRecordingVideo() override;
    float playbackHistoryTimeForVideo(const QMPlayerVideoItemPtr& item) override;
    bool shouldRecordPlayInfo(const QMPlayerVideoItemPtr& item);
    // End code 1 played to the end, 0 left; 999 saves nothing.
    void saveVideoPlayRecord(const QMPlayerVideoItemPtr& item, int finishedReason, int playbackTime);
    // The record saved for an item: its play-record information, the album
    // part, the end code, the position and the time of viewing.
    QVariantMap savedPlayRecord(const QMPlayerVideoItemPtr& item, int finishedReason, int playbackTime) const;
    QVariantMap fillAlbumRecordInfo(const QVariantMap& dictionary) const;
    void categoryVideoPlayFinished(int albumID);
    // YES when the download was added; otherwise the error is shown.
    bool downloadVideo(const QMPlayerVideoItemPtr& item);
    bool isVideoItemDownloadable(int) const;
    void fillAlbumInfoForVideoItem() { QMPlayerVideoManager::fillAlbumInfoForVideoItem(currentVideoItem()); }
    void playerManagerWillTerminate() override;

    bool localPlay = false;
    bool happenDownloadEvent = false;
    bool happenFavouriteEvent = false;
    bool happenSubscribeEvent = false;
    std::shared_ptr<CVSingerItem> singerItem;

protected:
    void registerNotification() override;
};

using QMPlayerVideoManager_iPadPtr = std::shared_ptr<QMPlayerVideoManager_iPad>;
