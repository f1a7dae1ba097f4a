// Finding where a video sits in its album (page, index), loading pages as
// needed, and the search object that walks the pages.
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoAlbum.h"

#include <cmath>

// ------------------------------------------------------------------ album side

OptionalIndexPath VideoAlbum::indexPathForVid(int vid) const
{
    // Looks only at pages already held and starts no load, so an empty result means "not among the
    // held pages", not "not in the album". With duplicate vids the earliest page and index win.
    const int pages = videoItemsPageCount();
    for (int page = 0; page < pages; ++page) {
        const auto items = videoItemsOfPageIndex(page);
        if (!items)
            continue;
        for (int i = 0; i < items->size(); ++i)
            if (items->at(i) && items->at(i)->vid == vid)
                return VideoIndexPath::indexPathWithPage(page, i);
    }
    return std::nullopt;
}

VideoItemPtr VideoAlbum::videoItemAtIndexPath(const OptionalIndexPath& path) const
{
    if (!path)
        return nullptr;
    const auto items = videoItemsOfPageIndex(path->page);
    if (!items || path->index < 0 || path->index >= items->size())
        return nullptr;
    return items->at(path->index);
}

void VideoAlbum::findIndexPathForVid(int vid, int playOrder, FindIndexPathCallback cb,
                                     FindIndexPathCancelCallback cancel)
{
    // Callbacks are not tied to a vid: the next find notification empties the whole list,
    // whichever vid it reports.
    if (cb)
        m_findCallbacks.append(std::move(cb));
    if (cancel)
        m_findCancelCallbacks.append(std::move(cancel));
    findIndexPathForVid(vid, playOrder);
}

void VideoAlbum::findIndexPathForVid(int vid, int playOrder)
{
    if (const auto path = indexPathForVid(vid)) {
        notifyObserversFindIndexPath(path, vid, VideoAlbumFindStatusFound, true);
        return;
    }
    if (!m_loader) {
        m_loader = VideoItemIndexPathLoader::videoItemIndexPathLoaderWithVideoAlbum(this, this);
    } else if (m_loader->loading) {
        // The running search already covers this vid, and a callback added just before is told
        // when it ends.
        if (m_loader->vid == vid)
            return;
        notifyObserversFindIndexPath(std::nullopt, m_loader->vid, VideoAlbumFindStatusReplaced, true);
        m_loader->cancel();
    }
    auto loader = m_loader; // the search may end (and drop it) before this returns
    loader->loadIndexPathWithVid(vid, playOrder);
}

void VideoAlbum::cancelFindIndexPathByOwnner(const void* owner)
{
    if (!m_loader)
        return;
    bool decision = true;
    // Positions of the agreeing callbacks, in rising order. They are removed from the back so that
    // the earlier positions stay right: with 0 and 2 agreeing, 2 goes first and 0 still names the
    // same entry.
    QList<int> agreed;
    const auto cancels = m_findCancelCallbacks;
    for (int i = 0; i < cancels.size(); ++i) {
        decision = cancels.at(i)(*this, owner);
        if (decision)
            agreed.append(i);
    }
    const int vid = m_loader->vid;
    eachObserver([&](VideoAlbumObserver* o) {
        if (!o->videoAlbumShouldCancelFindIndexPathForVid(*this, vid)) {
            decision = false;
            return false;
        }
        return true;
    });
    if (decision) {
        auto loader = std::exchange(m_loader, nullptr);
        loader->cancel();
        m_findCancelCallbacks.clear();
        return;
    }
    // Callbacks added by the ones just called stay; the agreeing ones go.
    for (int i = int(agreed.size()) - 1; i >= 0; --i)
        m_findCancelCallbacks.removeAt(agreed.at(i));
}

void VideoAlbum::notifyObserversFindIndexPath(const OptionalIndexPath& path, int vid, int findStatus, bool deferred)
{
    if (deferred) {
        later([path, vid, findStatus](VideoAlbum& a) { a.notifyObserversFindIndexPath(path, vid, findStatus); });
        return;
    }
    // Emptied before anything is called, so a callback that starts another search registers for
    // that one and is not wiped or called twice.
    const auto callbacks = std::exchange(m_findCallbacks, {});
    m_findCancelCallbacks.clear();
    for (const auto& cb : callbacks)
        cb(*this, path, vid, findStatus);
    eachObserver([&](VideoAlbumObserver* o) {
        o->videoAlbumDidFindIndexPath(*this, path, vid, findStatus);
        return true;
    });
}

void VideoAlbum::videoItemIndexPathLoaderDidLoadIndexPath(VideoItemIndexPathLoader&, const OptionalIndexPath& path,
                                                          int vid)
{
    // The report is deferred, so the loader is already dropped when the callbacks run, and a find
    // started from one of them gets a new loader.
    notifyObserversFindIndexPath(path, vid, path ? VideoAlbumFindStatusFound : VideoAlbumFindStatusNotFound, true);
    m_loader.reset();
}

void VideoAlbum::videoItemIndexPathLoaderDidFailToLoadIndexPathForVid(VideoItemIndexPathLoader&, int vid)
{
    notifyObserversFindIndexPath(std::nullopt, vid, VideoAlbumFindStatusNotFound, true);
    m_loader.reset();
}

// ------------------------------------------------------------------ the search object

VideoItemIndexPathLoader::VideoItemIndexPathLoader(VideoAlbum* album, VideoItemIndexPathLoaderDelegate* delegate)
    : videoAlbum(album), delegate(delegate)
{
}

VideoItemIndexPathLoader::~VideoItemIndexPathLoader()
{
    // The album is given a bare pointer to this object, so a loader dropped in mid-search must
    // take itself off the observer list.
    if (m_observing && videoAlbum)
        videoAlbum->removeObserver(this);
}

void VideoItemIndexPathLoader::loadIndexPathWithVid(int newVid, int order)
{
    auto self = shared_from_this(); // reporting may drop this loader from its album
    if (!videoAlbum || !delegate) {
        cancel();
        clearData();
        return;
    }
    if (newVid < 0) {
        cancel();
        delegate->videoItemIndexPathLoaderDidFailToLoadIndexPathForVid(*this, vid);
        clearData();
        return;
    }
    if (loading && newVid == vid)
        return;
    if (const auto path = videoAlbum->indexPathForVid(newVid)) {
        cancel();
        delegate->videoItemIndexPathLoaderDidLoadIndexPath(*this, path, newVid);
        clearData();
        return;
    }
    // Set before the first load is asked for, since the observer methods ignore answers while
    // loading is false or the vid differs.
    loading = true;
    vid = newVid;
    playOrder = order;
    videoAlbum->addObserver(this);
    m_observing = true;
    prepareToFindVideo();
}

// Sends no report and keeps the vid and page numbers; clearData resets those.
void VideoItemIndexPathLoader::cancel()
{
    if (m_observing && videoAlbum) {
        m_observing = false;
        videoAlbum->removeObserver(this);
    }
    m_observing = false;
    loading = false;
    isLoadingFirstPageToGetTotalCount = false;
    isLoadingCurrentVideo = false;
}

void VideoItemIndexPathLoader::clearData()
{
    vid = 0;
    playOrder = 0;
    initialPage = 0;
    currentPage = kVideoAlbumNotFound;
    backwardsSearch = false;
}

// The order matters: observing stops first, then the delegate is told, and the data is cleared
// last. self keeps the loader alive meanwhile, because the album's handler drops its pointer.
void VideoItemIndexPathLoader::fail()
{
    auto self = shared_from_this();
    const int failedVid = vid;
    cancel();
    if (delegate)
        delegate->videoItemIndexPathLoaderDidFailToLoadIndexPathForVid(*this, failedVid);
    clearData();
}

// Chooses how to get a starting page. Without a play order, or for cid 7, the video itself is
// loaded first, because its record supplies the order or the show time. With an order, the page is
// computed at once if the item count is known; a count of 0 means page 0 has to be loaded first.
void VideoItemIndexPathLoader::prepareToFindVideo()
{
    if (playOrder == 0 || videoAlbum->cid() == 7) {
        isLoadingCurrentVideo = true;
        loadCurrentVideo();
    } else if (videoAlbum->videoItemsCount() != 0) {
        startToFindVideoWithInitialPage(getInitialPageByPlayOrder(playOrder));
    } else {
        initialPage = 0;
        loadFirstPageToGetTotalPage();
    }
}

void VideoItemIndexPathLoader::loadFirstPageToGetTotalPage()
{
    isLoadingFirstPageToGetTotalCount = true;
    videoAlbum->loadVideoItemsOfPageIndex(0);
}

// Estimates the page from the play order. With 20 per page, 95 items and order 45, ceil(45 / 20) -
// 1 gives page 2; reversed, 95 - 45 = 50 also gives page 2. It is only a starting point, as the
// walk goes on to other pages.
int VideoItemIndexPathLoader::getInitialPageByPlayOrder(int order) const
{
    const float size = float(videoAlbum->videoItemsPageSize());
    const int n = videoAlbum->videoItemsCount();
    const bool reversed = videoAlbum->albumInfo && videoAlbum->albumInfo->videoItemsReversedOrder();
    int page = size > 0 ? int(std::ceil(float(reversed ? n - order : order) / size)) - 1 : 0;
    // Play order 0 (unknown) and orders past the newest start at the first page.
    if (page < 0)
        page = 0;
    if (page >= videoAlbum->videoItemsPageCount())
        page = 0;
    return page;
}

int VideoItemIndexPathLoader::getInitialPageByYear(int year, int month) const
{
    return videoAlbum->getVarietyPageByYear(year, month);
}

void VideoItemIndexPathLoader::loadCurrentVideo()
{
    videoAlbum->loadVideoItemWithVid(vid);
}

void VideoItemIndexPathLoader::startToFindVideoWithInitialPage(int page)
{
    initialPage = page;
    currentPage = page;
    loadCurrentPage();
}

// Walks forward from the initial page to the last, then backward from the page before the initial
// one down to 0, and fails below that. Starting at page 2 of 5, the order is 2, 3, 4, 1, 0. With a
// page count of 0 the forward end is not tested.
void VideoItemIndexPathLoader::loadCurrentPage()
{
    if (backwardsSearch && currentPage < 0) {
        fail();
        return;
    }
    const int pageCount = videoAlbum->videoItemsPageCount();
    if (!backwardsSearch && pageCount != 0 && currentPage >= pageCount) {
        currentPage = initialPage;
        backwardsSearch = true;
        loadPrevOrNextPage();
        return;
    }
    videoAlbum->loadVideoItemsOfPageIndex(currentPage);
}

void VideoItemIndexPathLoader::loadPrevOrNextPage()
{
    currentPage += backwardsSearch ? -1 : 1;
    loadCurrentPage();
}

void VideoItemIndexPathLoader::videoAlbumLoadVideoItem(VideoAlbum&, const VideoItemPtr& item, int itemVid,
                                                       bool success)
{
    // Observers also hear of loads that others asked for, so answers for another vid or outside
    // this step are ignored.
    if (!isLoadingCurrentVideo || !loading || itemVid != vid)
        return;
    auto self = shared_from_this();
    isLoadingCurrentVideo = false;
    if (!success || !item) {
        fail();
        return;
    }
    if (videoAlbum->cid() == 7) {
        int page = 0;
        // "2014-05-20" gives year 2014 and month 5; a text shorter than 7 characters starts the
        // search at page 0.
        if (item->showTime.size() >= 7) {
            const int year = item->showTime.left(4).toInt();
            const int month = item->showTime.mid(5, 2).toInt();
            page = getInitialPageByYear(year, month);
        }
        startToFindVideoWithInitialPage(page);
        return;
    }
    // The record's own order replaces the one passed in, which was 0 on this path.
    playOrder = item->playOrder;
    if (videoAlbum->videoItemsCount() == 0)
        loadFirstPageToGetTotalPage();
    else
        startToFindVideoWithInitialPage(getInitialPageByPlayOrder(playOrder));
}

void VideoItemIndexPathLoader::videoAlbumLoadVideoItems(VideoAlbum&, const VideoItemList& items, int pageIndex,
                                                        bool success)
{
    if (!loading)
        return;
    // clearData still runs on this object after the delegate's handler has dropped the album's
    // pointer to it.
    auto self = shared_from_this();
    if (isLoadingFirstPageToGetTotalCount) {
        isLoadingFirstPageToGetTotalCount = false;
        // That load served to make the item count and page size known. Its items are not examined
        // here; the walk loads its starting page as usual, even if that is page 0 again.
        startToFindVideoWithInitialPage(getInitialPageByPlayOrder(playOrder));
        return;
    }
    if (pageIndex != currentPage)
        return;
    if (!success) {
        fail();
        return;
    }
    for (int i = 0; i < items.size(); ++i) {
        if (items.at(i) && items.at(i)->vid == vid) {
            const int found = vid;
            cancel();
            if (delegate)
                delegate->videoItemIndexPathLoaderDidLoadIndexPath(
                    *this, VideoIndexPath::indexPathWithPage(currentPage, i), found);
            clearData();
            return;
        }
    }
    loadPrevOrNextPage();
}
