#pragma once
// The page store of the episode board: the pages of the playing album's
// episodes that have arrived, by page number, and the one pending page
// request. The page to ask for follows from the order: the current
// episode's page (first load), one below the lowest stored page (previous)
// or one above the highest (next).
//
// Main thread only.
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoAlbum.h"
#include "platform/foundation/Guard.h"

#include <QList>

#include <functional>
#include <map>
#include <optional>

enum QMVideoListPageOrder {
    QMVideoListPageOrderReload = 909001,
    QMVideoListPageOrderNext = 909002,
    QMVideoListPageOrderPrevious = 909003,
};

class QMVideoListDataMananger : public platform::Guarded {
public:
    using Completion = std::function<void(int page, const VideoItemList& items)>;

    explicit QMVideoListDataMananger(const VideoAlbumPtr& album);

    // A null completion makes the call do nothing. The newest request's
    // completion replaces any pending one.
    void loadListDataWithPageOrder(int order, Completion completion);
    bool haveNextVideosPage() const;
    bool havePreviousVideosPage() const;
    VideoItemList allVideos() const;
    std::optional<QList<int>> pageIndexList() const;
    std::optional<VideoItemList> pageVides(int page) const;
    int currentPageIndex() const;
    // A page request waits for its answer.
    bool isLoading() const { return bool(m_loadDataCallback); }

    const VideoAlbumPtr& videoAlbum() const { return m_videoAlbum; }
    int pageSize() const { return m_pageSize; }

private:
    VideoAlbumPtr m_videoAlbum;
    std::map<int, VideoItemList> m_videosPageMap;
    Completion m_loadDataCallback;
    int m_pageSize = 0;
};
