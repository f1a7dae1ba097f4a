// The album's playing position for the player: the current video, its
// neighbours, the neighbouring pages and whether the album loops.
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoAlbum.h"

#include "modules/Utility/Classes/JSONObject/Shortcuts.h"

namespace {

// The playing position is kept in userInfo as three entries for the same video: its id, its record
// and its place in the page cache. The setters below keep them in step, so they should be changed
// through those.
const QString kCurrVid = QStringLiteral("VideoAlbumUserInfoKey_Playing_currVid");
const QString kCurrVideoItem = QStringLiteral("VideoAlbumUserInfoKey_Playing_currVideoItem");
const QString kCurrIndexPath = QStringLiteral("VideoAlbumUserInfoKey_Playing_currIndexPath");

} // namespace

int VideoAlbum::currVid() const
{
    // A missing entry and a stored 0 both mean that nothing is set, and a single video album then
    // counts its own video as current.
    const int stored = int(Shortcuts::integerForKey(userInfo, kCurrVid));
    if (stored != 0)
        return stored;
    return isSingleVideoAlbum() ? singleVid : 0;
}

// Setting 0 clears the whole position. Any other id also renews the index path, which is removed
// if the lookup finds none.
void VideoAlbum::setCurrVid(int vid)
{
    if (vid == 0) {
        resetCurrStatus();
        return;
    }
    userInfo.insert(kCurrVid, vid);
    // A record left from another video must go, or currVideoItem would keep returning it for the
    // new id.
    const auto item = userInfo.value(kCurrVideoItem).value<VideoItemPtr>();
    if (item && item->vid != vid)
        userInfo.remove(kCurrVideoItem);
    setCurrIndexPath(indexPathForVid(vid));
}

VideoItemPtr VideoAlbum::currVideoItem() const
{
    if (auto item = userInfo.value(kCurrVideoItem).value<VideoItemPtr>())
        return item;
    // The single video stands in only while it is the current one, since another id may have been
    // set on the same album.
    if (isSingleVideoAlbum() && singleVideoItem && singleVideoItem->vid == currVid())
        return singleVideoItem;
    return nullptr;
}

void VideoAlbum::setCurrVideoItem(const VideoItemPtr& item)
{
    if (!item) {
        resetCurrStatus();
        return;
    }
    // Stored before setCurrVid runs, which then finds a record with the matching id and leaves it
    // in place.
    userInfo.insert(kCurrVideoItem, QVariant::fromValue(item));
    if (item->vid != currVid())
        setCurrVid(item->vid);
}

// Checks the stored path against the cache and writes the result back, so this getter changes
// userInfo. A path whose video is no longer there is forgotten and the call returns none; the next
// call then looks the current id up anew.
OptionalIndexPath VideoAlbum::currIndexPath()
{
    OptionalIndexPath path;
    const QVariant stored = userInfo.value(kCurrIndexPath);
    if (stored.isValid()) {
        const auto candidate = stored.value<VideoIndexPath>();
        if (videoItemAtIndexPath(candidate))
            path = candidate;
    } else {
        path = indexPathForVid(currVid());
    }
    setCurrIndexPath(path);
    return path;
}

void VideoAlbum::setCurrIndexPath(const OptionalIndexPath& path)
{
    if (path)
        userInfo.insert(kCurrIndexPath, QVariant::fromValue(*path));
    else
        userInfo.remove(kCurrIndexPath);
}

void VideoAlbum::resetCurrStatus()
{
    userInfo.remove(kCurrVid);
    userInfo.remove(kCurrVideoItem);
    userInfo.remove(kCurrIndexPath);
}

// Reads the cache and starts no load, so a neighbouring page that isn't cached gives nullopt.
// Without a position the offset counts from page 0.
std::optional<VideoItemList> VideoAlbum::pageAtCurrentOffset(int offset)
{
    const auto path = currIndexPath();
    return videoItemsOfPageIndex((path ? path->page : 0) + offset);
}

std::optional<VideoItemList> VideoAlbum::currPageVideoItems()
{
    return pageAtCurrentOffset(0);
}

std::optional<VideoItemList> VideoAlbum::prevPageVideoItems()
{
    return pageAtCurrentOffset(-1);
}

std::optional<VideoItemList> VideoAlbum::nextPageVideoItems()
{
    return pageAtCurrentOffset(1);
}

// Steps back within the page, or from its first video to the last one of the page before: page 2,
// index 0 leads to the end of page 1 if that page is cached.
VideoItemPtr VideoAlbum::prevVideoItem()
{
    const auto path = currIndexPath();
    if (path && path->index > 0) {
        const auto page = currPageVideoItems();
        return page && path->index - 1 < page->size() ? page->at(path->index - 1) : nullptr;
    }
    const auto prev = prevPageVideoItems();
    return prev && !prev->isEmpty() ? prev->last() : nullptr;
}

// True just on the last video of the last page of an album that loops. nextVideoItem and
// hasNextVideoItem both rely on it to wrap round to the start.
bool VideoAlbum::isLoopingAtEnd()
{
    if (!shouldLoopPlay())
        return false;
    const auto path = currIndexPath();
    if (!path || hasNextPageVideoItems())
        return false;
    const auto page = currPageVideoItems();
    return page && path->index == page->size() - 1;
}

VideoItemPtr VideoAlbum::nextVideoItem()
{
    if (isLoopingAtEnd()) {
        const auto first = videoItemsOfPageIndex(0);
        return first && !first->isEmpty() ? first->first() : nullptr;
    }
    const auto path = currIndexPath();
    const auto page = currPageVideoItems();
    const int index = path ? path->index : 0;
    if (page && index < page->size() - 1)
        return page->at(index + 1);
    // A cached but empty current page ends the search here and does not move on to the next page.
    if (page && page->isEmpty())
        return nullptr;
    const auto next = nextPageVideoItems();
    return next && !next->isEmpty() ? next->first() : nullptr;
}

bool VideoAlbum::hasPrevVideoItem()
{
    const auto path = currIndexPath();
    return path && (hasPrevPageVideoItems() || path->index >= 1);
}

// Judges by the page count and not by the cache, so it can be true while nextVideoItem returns
// null. The next page then has to be loaded first.
bool VideoAlbum::hasNextVideoItem()
{
    if (isLoopingAtEnd())
        return true;
    const auto path = currIndexPath();
    if (!path)
        return false;
    const auto page = currPageVideoItems();
    return hasNextPageVideoItems() || path->index + 1 < (page ? page->size() : 0);
}

bool VideoAlbum::hasPrevPageVideoItems()
{
    const auto path = currIndexPath();
    return path && path->page >= 1;
}

bool VideoAlbum::hasNextPageVideoItems()
{
    const auto path = currIndexPath();
    // Page indexes start at 0: with 3 pages, page 2 is the last because 2 + 1 is not below 3.
    return path && path->page + 1 < videoItemsPageCount();
}

void VideoAlbum::loadVideoItemsOfPrevPageCallback(VideoItemsCallback cb, VideoItemsOwnnerCallback owner)
{
    const auto path = currIndexPath();
    loadVideoItemsOfPageIndex((path ? path->page : 0) - 1, std::move(cb), std::move(owner));
}

// Without a position the step is taken from page 0, so page 1 is loaded.
void VideoAlbum::loadVideoItemsOfNextPageCallback(VideoItemsCallback cb, VideoItemsOwnnerCallback owner)
{
    const auto path = currIndexPath();
    loadVideoItemsOfPageIndex((path ? path->page : 0) + 1, std::move(cb), std::move(owner));
}

// Looping needs more than one video and a cid outside this list. An unknown cid of 0 does not rule
// it out.
bool VideoAlbum::shouldLoopPlay() const
{
    const int c = cid();
    return c != 1 && c != 2 && c != 7 && c != 8 && c != 16 && videoItemsCount() > 1;
}
