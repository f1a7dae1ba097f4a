#pragma once
// The downloads as the player asks for them (QMPlayerDownloads of the
// services root), answered by the download engine. Main thread only.
#include "modules/VideoPlayer/QMPlayerServices.h"

class DownloadPlayerBridge : public QMPlayerDownloads {
public:
    QString downloadedFilePathByVideoID(int vid, int* quality) const override;
    QString downloadedFilePathByVideoIDAndQuality(int vid, int quality) const override;
    bool hasDownloadTaskForVideoID(int vid) const override;
    QList<QMPlayerDownloadTaskFacts> getCompletedDownloadTasksByCategoryID(int aid, bool ascending) const override;
    std::optional<QMPlayerDownloadTaskFacts> taskFromNotification(const QVariantMap& userInfo) const override;
    int addDownloadTask(const VideoAlbumPtr& album, int quality, const VideoItemPtr& video) override;
};
