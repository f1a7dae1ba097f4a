#pragma once
// The finished downloads as the basic video controller asks them before it
// plays from the network.
#include <QString>
#include <QUrl>

class DownloadedVideoSource {
public:
    virtual ~DownloadedVideoSource() = default;
    // The file of the finished download of a play id (decimal text) in the
    // quality 1, 2, 4 or 8 when it exists; an empty address otherwise.
    virtual QUrl getDownloadedVideoUrl(const QString& playId, unsigned long videoQuality) const = 0;
};
