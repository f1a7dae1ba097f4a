/*
 * Answers a request for a video of an album from memory when it can, and otherwise loads the video
 * or its page through the album's own loaders. A request first stores its completion in the
 * album's userInfo; the loaders' callbacks capture nothing and read the completion, status, page
 * and order back from there. The status and the stored completion together decide whether a late
 * answer still counts. Each stored completion is cleared before it is called, so it runs at most
 * once.
 */
#include "modules/VideoPlayer/VideoAlbum+VideoPlayer.h"

#include <QVariant>

namespace {

// The completions, boxed so that they can travel in the album's userInfo.
struct VideoItemCompletionBox {
    PlayerVideoItemCompletion fn;
};
struct IndexPathCompletionBox {
    PlayerIndexPathCompletion fn;
};

} // namespace

// The macro has to stand at global scope, so the boxes are declared before the named namespace
// opens. It lets QVariant carry them.
Q_DECLARE_METATYPE(VideoItemCompletionBox)
Q_DECLARE_METATYPE(IndexPathCompletionBox)

namespace VideoAlbumVideoPlayer {

namespace {

QString userInfoKey(const char* name)
{
    return QString::fromLatin1(name);
}

// The fallback covers a key that was never set. The idle status is 90090, not 0, so an album that
// has never loaded must be given that value explicitly.
int intValue(const VideoAlbum& album, const char* name, int fallback)
{
    const QVariant v = album.userInfo.value(userInfoKey(name));
    return v.isValid() ? v.toInt() : fallback;
}

// A completion kept in the album's userInfo; an empty one removes the key.
template <class Box>
decltype(Box::fn) boxed(const VideoAlbum& album, const char* name)
{
    // A missing key yields a default-made box, so the caller gets an empty completion and can test
    // it as a bool.
    return album.userInfo.value(userInfoKey(name)).template value<Box>().fn;
}

template <class Box>
void setBoxed(VideoAlbum& album, const char* name, decltype(Box::fn) completion)
{
    if (completion)
        album.userInfo.insert(userInfoKey(name), QVariant::fromValue(Box{std::move(completion)}));
    else
        album.userInfo.remove(userInfoKey(name));
}

int requestOrder(const VideoAlbum& album)
{
    return intValue(album, kAssociatedKeyRequestOrder, 0);
}

// Answers the stored completion once and clears it.
void answer(VideoAlbum& album, const VideoItemPtr& record, bool success)
{
    // Copied out and cleared before the call: the completion may start another load on this album,
    // and clearing afterwards would erase the one that load has just stored.
    const auto completion = videoItemCompletion(album);
    setVideoItemCompletion(album, {});
    if (completion)
        completion(record, success);
}

// Goes back to idle, cancelling the album's own index-path search when a
// load was under way.
void becomeIdle(VideoAlbum& album)
{
    if (loadingStatus(album) != QMPlayerAlbumLoadingIdle) {
        setLoadingStatus(album, QMPlayerAlbumLoadingIdle);
        album.cancelFindIndexPathByOwnner(&album);
    }
}

} // namespace

VideoAlbumPtr videoAlbumWithLiveVideoItem(const std::shared_ptr<LiveVideoItem>& live)
{
    if (!live)
        return nullptr;
    // The channel is put into the dictionary form of a video, so the album's usual JSON maker can
    // build it. Any nonzero action sets mobileLimit: 2 gives true, 0 gives false.
    const QVariantMap dict{
        {QStringLiteral("vid"), live->tvId},
        {QStringLiteral("tv_name"), live->name},
        {QStringLiteral("url_high"), live->liveHighUrl},
        {QStringLiteral("url_nor"), live->liveLowUrl},
        {QStringLiteral("ipLimit"), live->ipLimit},
        {QStringLiteral("mobileLimit"), live->action != 0},
        {QStringLiteral("url_html5"), live->webUrl},
        {QStringLiteral("cid"), 9002},
    };
    return VideoAlbum::videoAlbumWithSingleVideoItemJSONDictionary(dict);
}

void playerLoadVideoItem(VideoAlbum& album, int order, PlayerVideoItemCompletion completion)
{
    if (!completion)
        return;
    // Stored before any lookup, because every path below, immediate or loaded, answers through the
    // album and not through the parameter.
    setVideoItemCompletion(album, std::move(completion));

    VideoItemPtr ready;
    if (order == QMPlayerVideoOrderNext)
        ready = album.nextVideoItem();
    else if (order == QMPlayerVideoOrderPrevious)
        ready = album.prevVideoItem();
    else if (order == QMPlayerVideoOrderCurrent)
        ready = album.currVideoItem();
    if (ready) {
        // Moved before the answer, so that a completion asking for the next video already steps
        // from this one.
        album.setCurrVid(ready->vid);
        answer(album, ready, true);
        return;
    }

    // Nothing in memory fits, so a load follows. An earlier load is taken back to idle first,
    // along with its index-path search.
    becomeIdle(album);
    if (order == QMPlayerVideoOrderNext || order == QMPlayerVideoOrderPrevious) {
        const auto path = album.currIndexPath();
        if (!path) {
            // Without a position there is no page to step to.
            answer(album, nullptr, false);
            return;
        }
        // Steps a whole page, since the neighbour was not in memory: from page 2, next asks for
        // page 3 and previous for page 1.
        setRequestPageNum(album, path->page + (order == QMPlayerVideoOrderNext ? 1 : -1));
        // The page callback captures nothing, so the order has to travel with the album until the
        // page arrives.
        album.userInfo.insert(userInfoKey(kAssociatedKeyRequestOrder), order);
        playerLoadPageVideos(album, requestPageNum(album));
        return;
    }
    if (order != QMPlayerVideoOrderCurrent)
        return;
    // An album of this type without a current vid fails at once; it does not fall back to its
    // first video as the others do below.
    if (album.videoAlbumType() == 3 && album.currVid() < 1) {
        answer(album, nullptr, false);
        return;
    }
    if (album.currVid() >= 1) {
        // The parameter was moved from above, so the completion is read back from the album; the
        // callee stores it again.
        playerLoadVideoItemWithVID(album, album.currVid(), videoItemCompletion(album));
        return;
    }
    // With no current video the first of page 0 becomes current. If it is not in memory, page 0 is
    // loaded and its first video answered.
    const VideoItemPtr first = album.videoItemAtIndexPath(VideoIndexPath::indexPathWithPage(0, 0));
    album.setCurrVid(first ? first->vid : 0);
    if (first) {
        answer(album, first, true);
        return;
    }
    setRequestPageNum(album, 0);
    album.userInfo.insert(userInfoKey(kAssociatedKeyRequestOrder), order);
    playerLoadPageVideos(album, 0);
}

void playerLoadVideoItemWithVID(VideoAlbum& album, int vid, PlayerVideoItemCompletion completion)
{
    if (vid < 1 || !completion)
        return;
    // Set before the outcome is known: the vid stays current even when the load fails.
    album.setCurrVid(vid);
    setVideoItemCompletion(album, std::move(completion));
    // A vid whose place the album already knows is answered at once, without changing the loading
    // status.
    if (const auto path = album.indexPathForVid(vid)) {
        answer(album, album.videoItemAtIndexPath(path), true);
        return;
    }
    becomeIdle(album);
    setLoadingStatus(album, QMPlayerAlbumLoadingVideo);
    playerLoadVideo(album, vid);
}

void playerFindVideoIndexPathForVideo(VideoAlbum& album, const VideoItemPtr& record,
                                      PlayerIndexPathCompletion completion)
{
    if (!record || record->vid < 1 || !completion)
        return;
    setIndexPathCompletion(album, std::move(completion));
    // The album's own address serves as the owner of the search; becomeIdle and cancelPlayerLoad
    // cancel with the same pointer.
    const void* self = &album;
    album.findIndexPathForVid(
        record->vid, record->playOrder,
        [](VideoAlbum& a, const OptionalIndexPath& path, int, int) {
            // A result that comes after cancelPlayerLoad finds no completion and is dropped.
            // Otherwise it is cleared before the call, as in answer.
            const auto stored = indexPathCompletion(a);
            if (!stored)
                return;
            setIndexPathCompletion(a, {});
            stored(path);
        },
        [self](VideoAlbum&, const void* owner) { return owner == self; });
}

void cancelPlayerLoad(VideoAlbum& album)
{
    // The loading status is left as it is: with the completion gone, the callbacks of a running
    // load return early, and the next load resets the status.
    setVideoItemCompletion(album, {});
    setIndexPathCompletion(album, {});
    album.cancelFindIndexPathByOwnner(&album);
}

void playerLoadVideo(VideoAlbum& album, int vid)
{
    album.loadVideoItemWithVid(vid, VideoItemCallback([](VideoAlbum& a, const VideoItemPtr& record, int, bool success) {
        // Drops an answer that comes after a cancel, or once a page load has taken over and
        // changed the status.
        if (loadingStatus(a) != QMPlayerAlbumLoadingVideo || !videoItemCompletion(a))
            return;
        // Idle before the answer, so that a load started inside the completion keeps the status it
        // sets.
        setLoadingStatus(a, QMPlayerAlbumLoadingIdle);
        answer(a, record, success);
    }));
}

void playerLoadPageVideos(VideoAlbum& album, int page)
{
    setLoadingStatus(album, QMPlayerAlbumLoadingPage);
    album.loadVideoItemsOfPageIndex(
        page,
        [](VideoAlbum& a, const VideoItemList& items, int pageIndex, bool success) {
            // The page number is checked too, so that a late page 3 is not taken for page 4 when a
            // newer request has moved on.
            if (pageIndex != requestPageNum(a) || loadingStatus(a) != QMPlayerAlbumLoadingPage
                || !videoItemCompletion(a))
                return;
            // "Previous" answers the last video of the page before; "next"
            // and "current" the first of theirs.
            const bool takeLast = requestOrder(a) == QMPlayerVideoOrderPrevious;
            // With 20 videos, previous takes index 19 and the other orders index 0. The max keeps
            // an empty page at index 0 instead of -1.
            const int index = takeLast ? std::max(int(items.size()) - 1, 0) : 0;
            const VideoItemPtr record = a.videoItemAtIndexPath(VideoIndexPath::indexPathWithPage(pageIndex, index));
            // Without a record the current vid becomes 0, which playerLoadVideoItem treats as
            // having no current video.
            a.setCurrVid(record ? record->vid : 0);
            setLoadingStatus(a, QMPlayerAlbumLoadingIdle);
            answer(a, record, success);
        },
        [](VideoAlbum&) { return true; });
}

PlayerVideoItemCompletion videoItemCompletion(const VideoAlbum& album)
{
    return boxed<VideoItemCompletionBox>(album, kAssociatedKeyVideoItemCompletion);
}

void setVideoItemCompletion(VideoAlbum& album, PlayerVideoItemCompletion completion)
{
    setBoxed<VideoItemCompletionBox>(album, kAssociatedKeyVideoItemCompletion, std::move(completion));
}

PlayerIndexPathCompletion indexPathCompletion(const VideoAlbum& album)
{
    return boxed<IndexPathCompletionBox>(album, kAssociatedKeyIndexPathCompletion);
}

void setIndexPathCompletion(VideoAlbum& album, PlayerIndexPathCompletion completion)
{
    setBoxed<IndexPathCompletionBox>(album, kAssociatedKeyIndexPathCompletion, std::move(completion));
}

int loadingStatus(const VideoAlbum& album)
{
    return intValue(album, kAssociatedKeyLoadingStatus, QMPlayerAlbumLoadingIdle);
}

void setLoadingStatus(VideoAlbum& album, int status)
{
    album.userInfo.insert(userInfoKey(kAssociatedKeyLoadingStatus), status);
}

int requestPageNum(const VideoAlbum& album)
{
    return intValue(album, kAssociatedKeyRquestPageNum, 0);
}

void setRequestPageNum(VideoAlbum& album, int page)
{
    album.userInfo.insert(userInfoKey(kAssociatedKeyRquestPageNum), page);
}

} // namespace VideoAlbumVideoPlayer
