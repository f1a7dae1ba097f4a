#pragma once
// Shared pieces of the album tests: the sample service as the open API, and
// an observer that writes down what it is told.
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoAlbum.h"
#include "modules/DataCenter/SampleServiceFixture.h"
#include "routes/albums.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QStringList>

#include <gtest/gtest.h>

namespace album_test {

using testing_support::runUntil;

// Runs one pass of the main event loop (deferred deliveries run there).
inline void onePass()
{
    QCoreApplication::processEvents();
}

class AlbumService : public SampleServiceFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SampleServiceFixture::SetUp());
        sample::albums::resetRequestCounts();
    }
    static int hits(const std::string& path) { return sample::albums::requestCount(path); }
};

// Writes every message it gets as one line; answers the two questions as set.
class RecordingObserver : public VideoAlbumObserver {
public:
    explicit RecordingObserver(QString name = QStringLiteral("observer")) : name(std::move(name)) {}

    bool videoAlbumShouldClearVideoItems(VideoAlbum&) override { return !keepPages; }
    void videoAlbumLoadAlbumInfo(VideoAlbum&, const VideoAlbumInfoPtr& info, bool ok) override
    {
        log << QStringLiteral("%1 info %2 %3").arg(name).arg(ok).arg(info ? info->albumTitle : QStringLiteral("-"));
    }
    void videoAlbumLoadVideoItem(VideoAlbum&, const VideoItemPtr& item, int vid, bool ok) override
    {
        log << QStringLiteral("%1 video %2 %3 %4").arg(name).arg(vid).arg(ok).arg(item ? item->vid : 0);
    }
    void videoAlbumLoadVideoItems(VideoAlbum&, const VideoItemList& items, int page, bool ok) override
    {
        log << QStringLiteral("%1 page %2 %3 %4").arg(name).arg(page).arg(ok).arg(items.size());
    }
    void videoAlbumLoadUsingData(VideoAlbum&, const VideoAlbumUsingData& data, bool ok) override
    {
        log << QStringLiteral("%1 figures %2 %3").arg(name).arg(ok).arg(data.playCount);
    }
    void videoAlbumDidFindIndexPath(VideoAlbum&, const OptionalIndexPath& path, int vid, int status) override
    {
        log << QStringLiteral("%1 found %2 %3 %4")
                   .arg(name)
                   .arg(vid)
                   .arg(status)
                   .arg(path ? QStringLiteral("%1.%2").arg(path->page).arg(path->index) : QStringLiteral("-"));
    }
    bool videoAlbumShouldCancelFindIndexPathForVid(VideoAlbum&, int) override { return allowCancel; }

    QString name;
    QStringList log;
    bool keepPages = false;
    bool allowCancel = true;
};

} // namespace album_test
