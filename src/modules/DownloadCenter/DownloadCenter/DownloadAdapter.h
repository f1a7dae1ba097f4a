#pragma once
// Between the download engine and the album model: an album and one of its
// videos become a new download task (paused, for the engine), and a
// finished task becomes a local album of every finished download of its
// album, which the player plays offline. PlayDownloadVideo answers the file
// of a finished download for the older basic-video model.
//
// Main thread only; no state.
#include "modules/DataCenter/DataCenter/VideoAlbum/SearchVideoAlbum.h"
#include "modules/DownloadCenter/DownloadCenter/DownloadTask.h"

#include <QString>
#include <QUrl>

class DownloadAdapter {
public:
    // Without a video the album's current video is taken. None without an
    // album or a video.
    static DownloadTaskPtr getDownloadTaskWithVideoAlbum(const VideoAlbumPtr& album, int videoQuality,
                                                         const VideoItemPtr& videoItem);
    // The finished downloads of the task's album, in play order.
    static std::shared_ptr<LocalVideoAlbum> getVideoAlbumWithDownloadTask(const DownloadTaskPtr& task);
};

class PlayDownloadVideo {
public:
    // The file of the finished download of that video (vid as text) in that
    // definition; empty when there is none or its file is missing.
    QUrl getDownloadedVideoUrl(const QString& vid, int videoQuality) const;
};
