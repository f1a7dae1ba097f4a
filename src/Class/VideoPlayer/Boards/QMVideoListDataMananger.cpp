/*
 * Loads pages of an album's episodes and keeps those that arrived in a map sorted by page number.
 * A request picks its page from the order and the stored range, and the answer updates the map
 * before the waiting completion is called, so the completion already sees the new page in
 * allVideos and pageIndexList. The sorted map lets the first and last keys serve as the ends of
 * the range.
 */
#include "Class/VideoPlayer/Boards/QMVideoListDataMananger.h"

#include <algorithm>

QMVideoListDataMananger::QMVideoListDataMananger(const VideoAlbumPtr& album)
    : m_videoAlbum(album), m_pageSize(album ? album->videoItemsPageSize() : 0)
{
}

void QMVideoListDataMananger::loadListDataWithPageOrder(int order, Completion completion)
{
    if (!completion || !m_videoAlbum)
        return;
    m_loadDataCallback = std::move(completion);
    int page = 0;
    // Without a current index path each order asks for page 0.
    if (const OptionalIndexPath current = m_videoAlbum->currIndexPath()) {
        page = current->page;
        if (order == QMVideoListPageOrderPrevious) {
            // With pages 3 and 4 stored, previous asks for 2 and next for 5; with none stored they
            // step from the current page.
            if (!m_videosPageMap.empty())
                page = m_videosPageMap.begin()->first;
            page -= 1;
        } else if (order == QMVideoListPageOrderNext) {
            if (!m_videosPageMap.empty())
                page = m_videosPageMap.rbegin()->first;
            page += 1;
        }
    }
    // Previous from page 0 would give -1 and asks for page 0 instead.
    page = std::max(page, 0);
    platform::GuardedPtr<QMVideoListDataMananger> self(this);
    m_videoAlbum->loadVideoItemsOfPageIndex(
        page,
        [self](VideoAlbum&, const VideoItemList& items, int pageIndex, bool success) {
            if (!self)
                return;
            const VideoItemList got = success ? items : VideoItemList();
            // A failed or empty answer also drops an older copy of that page, so stored pages are
            // never empty.
            if (got.isEmpty())
                self->m_videosPageMap.erase(pageIndex);
            else
                self->m_videosPageMap[pageIndex] = got;
            // Taken out before the call, so that a completion may start a new request without its
            // callback being cleared here.
            Completion callback = std::move(self->m_loadDataCallback);
            self->m_loadDataCallback = nullptr;
            if (callback)
                callback(pageIndex, got);
        },
        [](VideoAlbum&) { return false; });
}

bool QMVideoListDataMananger::haveNextVideosPage() const
{
    if (m_videosPageMap.empty() || !m_videoAlbum)
        return false;
    // With 5 pages and page 4 the highest stored, 5 < 5 fails: numbering starts at 0.
    return m_videosPageMap.rbegin()->first + 1 < m_videoAlbum->videoItemsPageCount();
}

bool QMVideoListDataMananger::havePreviousVideosPage() const
{
    return !m_videosPageMap.empty() && m_videosPageMap.begin()->first > 0;
}

VideoItemList QMVideoListDataMananger::allVideos() const
{
    VideoItemList all;
    // The map runs by page number, so the episodes come out in order whichever page arrived first.
    for (const auto& [page, items] : m_videosPageMap)
        all += items;
    return all;
}

std::optional<QList<int>> QMVideoListDataMananger::pageIndexList() const
{
    if (m_videosPageMap.empty())
        return std::nullopt;
    QList<int> pages;
    for (const auto& entry : m_videosPageMap)
        pages << entry.first;
    return pages;
}

std::optional<VideoItemList> QMVideoListDataMananger::pageVides(int page) const
{
    const auto it = m_videosPageMap.find(page);
    if (it == m_videosPageMap.end())
        return std::nullopt;
    return it->second;
}

int QMVideoListDataMananger::currentPageIndex() const
{
    if (!m_videoAlbum)
        return 0;
    const OptionalIndexPath current = m_videoAlbum->currIndexPath();
    return current ? current->page : 0;
}
