#pragma once
// The live object behind an album or a single video.
//
// A VideoAlbum starts from what its creator knows (ids, a record or a JSON
// dictionary) and loads the rest on demand through the Data center: its
// information, any video by id, its figures, pages of its videos and
// recommendations for one video. Every kind of load has a status (0 not
// loaded, 1 loading, 2 loaded, 3 failed), one-shot callbacks and the album's
// observers, which are held without being kept alive and told in the order
// they were added, after the callbacks. Several requesters of a running load
// share its one request.
//
// Results arrive either at once or deferred to a later pass of the main
// event loop; a deferred delivery keeps the album alive until it has run.
// Albums live in shared pointers (the requests and deferred deliveries hold
// them weakly or strongly) and are used on the main thread only; callbacks
// and observers may add callbacks or observers to the album they are told
// about, which then wait for the next result.
//
// The page cache is freed after every page delivery, after every observer
// removal and on a memory warning unless an owner callback or an observer
// still claims it.
#include "platform/foundation/Guard.h"
#include "modules/DataCenter/DataCenter/SupportModels/RequestItem.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/LoadWaiters.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoInfo.h"
#include "modules/Utility/Classes/M9/M9ObserverWrapper.h"
#include "platform/foundation/NotificationCenter.h"

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class VideoAlbum;
class VideoItemIndexPathLoader;
using VideoAlbumPtr = std::shared_ptr<VideoAlbum>;
using VideoAlbumList = QList<VideoAlbumPtr>;

// The platform's memory-warning notification; the page cache is freed on it.
inline constexpr const char* kMemoryWarningNotification = "UIApplicationDidReceiveMemoryWarningNotification";

enum VideoAlbumLoadStatus {
    VideoAlbumLoadStatusNone = 0,
    VideoAlbumLoadStatusLoading = 1,
    VideoAlbumLoadStatusLoaded = 2,
    VideoAlbumLoadStatusFailed = 3,
};

// Result of a search for a video's place in its album.
enum VideoAlbumFindStatus {
    VideoAlbumFindStatusFound = 2,
    VideoAlbumFindStatusNotFound = 3,
    VideoAlbumFindStatusReplaced = 4,
};

inline constexpr int kVideoAlbumNotFound = 2147483647;

// Where a video sits: the 0-based page and the index within the page.
struct VideoIndexPath {
    int page = 0;
    int index = 0;
    static VideoIndexPath indexPathWithPage(int page, int index) { return {page, index}; }
    bool operator==(const VideoIndexPath&) const = default;
};
using OptionalIndexPath = std::optional<VideoIndexPath>;

// The album's figures.
struct VideoAlbumUsingData {
    int playCount = 0;
    int commentCount = 0;
    float score = 0;
};

using AlbumInfoCallback = std::function<void(VideoAlbum&, const VideoAlbumInfoPtr&, bool success)>;
using VideoItemCallback = std::function<void(VideoAlbum&, const VideoItemPtr&, int vid, bool success)>;
using UsingDataCallback = std::function<void(VideoAlbum&, const VideoAlbumUsingData&, bool success)>;
using RecommendCallback = std::function<void(VideoAlbum&, const VideoAlbumList&, int vid, bool success)>;
using VideoItemsCallback = std::function<void(VideoAlbum&, const VideoItemList&, int pageIndex, bool success)>;
// YES while the owner still uses the cached pages.
using VideoItemsOwnnerCallback = std::function<bool(VideoAlbum&)>;
using FindIndexPathCallback = std::function<void(VideoAlbum&, const OptionalIndexPath&, int vid, int findStatus)>;
// YES lets the owner's request to cancel the running search go through.
using FindIndexPathCancelCallback = std::function<bool(VideoAlbum&, const void* owner)>;

// What observers of an album may answer. Every message has an empty default;
// the two questions default to not objecting.
class VideoAlbumObserver {
public:
    virtual ~VideoAlbumObserver() = default;
    // NO keeps the album's cached pages while this observer watches it.
    virtual bool videoAlbumShouldClearVideoItems(VideoAlbum&) { return true; }
    virtual void videoAlbumLoadAlbumInfo(VideoAlbum&, const VideoAlbumInfoPtr&, bool) {}
    virtual void videoAlbumLoadVideoItem(VideoAlbum&, const VideoItemPtr&, int, bool) {}
    virtual void videoAlbumLoadVideoItems(VideoAlbum&, const VideoItemList&, int, bool) {}
    virtual void videoAlbumLoadUsingData(VideoAlbum&, const VideoAlbumUsingData&, bool) {}
    virtual void videoAlbumLoadRecommendVideoItems(VideoAlbum&, const VideoAlbumList&, int, bool) {}
    virtual void videoAlbumDidFindIndexPath(VideoAlbum&, const OptionalIndexPath&, int, int) {}
    // NO refuses an owner's request to cancel the running index-path search.
    virtual bool videoAlbumShouldCancelFindIndexPathForVid(VideoAlbum&, int) { return true; }
};

class VideoItemIndexPathLoaderDelegate {
public:
    virtual ~VideoItemIndexPathLoaderDelegate() = default;
    virtual void videoItemIndexPathLoaderDidLoadIndexPath(VideoItemIndexPathLoader&, const OptionalIndexPath&,
                                                          int vid) = 0;
    virtual void videoItemIndexPathLoaderDidFailToLoadIndexPathForVid(VideoItemIndexPathLoader&, int vid) = 0;
};

class VideoAlbum : public std::enable_shared_from_this<VideoAlbum>, public VideoItemIndexPathLoaderDelegate {
public:
    VideoAlbum();
    explicit VideoAlbum(const VideoAlbumInfoPtr& info);
    explicit VideoAlbum(const VideoItemPtr& singleVideoItem);
    virtual ~VideoAlbum();
    VideoAlbum(const VideoAlbum&) = delete;
    VideoAlbum& operator=(const VideoAlbum&) = delete;

    static VideoAlbumPtr videoAlbumWithAid(int aid);
    static VideoAlbumPtr videoAlbumWithAid(int aid, int singleVid);
    static VideoAlbumPtr videoAlbumWithSingleVid(int vid);
    static VideoAlbumPtr videoAlbumWithAidCid(int aid, int cid);
    static VideoAlbumPtr videoAlbumWithAid(int aid, int singleVid, int cid);
    static VideoAlbumPtr videoAlbumWithSingleVidCid(int vid, int cid);
    static VideoAlbumPtr videoAlbumWithAlbumInfo(const VideoAlbumInfoPtr& info);
    static VideoAlbumPtr videoAlbumWithSingleVideoItem(const VideoItemPtr& item);
    // The album-information form unless the dictionary is a single video
    // (type 0 and no album id).
    static VideoAlbumPtr videoAlbumWithJSONDictionary(const QVariantMap& dict);
    static VideoAlbumPtr videoAlbumWithAlbumInfoJSONDictionary(const QVariantMap& dict);
    static VideoAlbumPtr videoAlbumWithSingleVideoItemJSONDictionary(const QVariantMap& dict);

    // ---------------------------------------------------------- identity
    int aid = 0;
    int singleVid = 0;
    VideoAlbumInfoPtr albumInfo;
    VideoItemPtr singleVideoItem;
    // Per-album state of other features, keyed by text.
    QVariantMap userInfo;

    int cid() const;
    void setCid(int cid) { m_cid = cid; }
    QString cateCode() const;
    bool isValidVideoAlbum() const;
    bool isSingleVideoAlbum() const;
    virtual int videoAlbumType() const;

    // ---------------------------------------------------------- observers
    void addObserver(VideoAlbumObserver* observer);
    // Also runs the page-cache check.
    void removeObserver(VideoAlbumObserver* observer);
    bool containsObserver(VideoAlbumObserver* observer) const;
    // Calls fn with each observer in order until it answers false.
    void eachObserver(const std::function<bool(VideoAlbumObserver*)>& fn) const;

    // ---------------------------------------------------------- album information
    virtual int albumInfoLoadStatus() const { return m_albumInfoLoadStatus; }
    void loadAlbumInfo() { loadAlbumInfoForced(false, {}); }
    void loadAlbumInfoForced(bool forced) { loadAlbumInfoForced(forced, {}); }
    void loadAlbumInfoCallback(AlbumInfoCallback cb) { loadAlbumInfoForced(false, std::move(cb)); }
    virtual void loadAlbumInfoForced(bool forced, AlbumInfoCallback cb);
    void addAlbumInfoCallback(AlbumInfoCallback cb);
    void notifyObserversLoadAlbumInfoSuccess(bool success, bool later = false);

    // ---------------------------------------------------------- videos by id
    virtual int singleVideoItemLoadStatus() const;
    void loadSingleVideoItem() { loadSingleVideoItemForced(false, {}); }
    void loadSingleVideoItemForced(bool forced) { loadSingleVideoItemForced(forced, {}); }
    void loadSingleVideoItemCallback(VideoItemCallback cb) { loadSingleVideoItemForced(false, std::move(cb)); }
    virtual void loadSingleVideoItemForced(bool forced, VideoItemCallback cb);

    virtual VideoItemPtr videoItemWithVid(int vid) const { return videoItemWithVid(vid, false); }
    VideoItemPtr videoItemWithVid(int vid, bool ignoreSingleVideoItem) const;
    int videoItemLoadStatusForVid(int vid) const { return m_videoItemLoadStatusForVids.value(vid, 0); }
    void setVideoItemLoadStatus(int status, int vid);
    void clearVideoItemLoadStatusForVid(int vid) { m_videoItemLoadStatusForVids.remove(vid); }

    virtual void loadVideoItemWithVid(int vid) { loadVideoItemWithVid(vid, false, {}); }
    virtual void loadVideoItemWithVid(int vid, VideoItemCallback cb) { loadVideoItemWithVid(vid, false, std::move(cb)); }
    void loadVideoItemWithVid(int vid, bool forced) { loadVideoItemWithVid(vid, forced, {}); }
    void loadVideoItemWithVid(int vid, bool forced, VideoItemCallback cb);
    void addVideoItemCallback(VideoItemCallback cb, int vid);
    void notifyObserversLoadVideoItem(const VideoItemPtr& item, int vid, bool success, bool later = false);

    // ---------------------------------------------------------- figures
    VideoAlbumUsingData usingData;
    virtual int usingDataLoadStatus() const { return m_usingDataLoadStatus; }
    void loadUsingData() { loadUsingDataForced(false, {}); }
    void loadUsingDataForced(bool forced) { loadUsingDataForced(forced, {}); }
    void loadUsingDataCallback(UsingDataCallback cb) { loadUsingDataForced(false, std::move(cb)); }
    virtual void loadUsingDataForced(bool forced, UsingDataCallback cb);
    void addUsingDataCallback(UsingDataCallback cb);
    void notifyObserversLoadUsingDataSuccess(bool success, bool later = false);

    // ---------------------------------------------------------- recommendations
    int recommendLoadStatus() const { return m_recommendLoadStatus; }
    std::optional<QMap<int, VideoAlbumList>> recommendResultDict;
    void loadRecommendVideosForVid(int vid, int pageSize);
    void loadRecommendWithVid(int vid, int pageSize, RecommendCallback cb);
    void addRecommendVideoCallback(RecommendCallback cb, int vid);
    void notifyObserversLoadRecommendSuccess(bool success, int vid, bool later = false);

    // ---------------------------------------------------------- capabilities
    VideoBaseInfoPtr anyVideoInfo() const;
    VideoItemPtr anyVideoItem() const;
    VideoItemPtr anyVideoItemExceptSingleVideoItem() const;
    bool hasMultipleVideoItems() const;
    bool hasCopyRight() const;
    bool hasOriginal() const;
    bool canBePlayed() const;
    bool canBeDownLoaded() const;
    bool canBeSubscribed() const;
    bool canBeShared() const { return anyVideoItem() != nullptr; }
    int availableDownloadQualities() const;

    // ---------------------------------------------------------- pages
    virtual int videoItemsCount() const { return m_videoItemsCount; }
    void setVideoItemsCount(int count) { m_videoItemsCount = count; }
    virtual int videoItemsPageSize() const;
    virtual int videoItemsPageCount() const;
    virtual QString pageTitleOfPageIndex(int index) const;
    virtual std::optional<QStringList> pageTitlesOfAllPagesIndexs() const;
    // Year and month of a variety page; both 0 when there is no such page.
    void getYearMonthByPage(int* year, int* month, int index) const;
    int getVarietyPageByYear(int year, int month) const;
    // The cached page indexes (nothing while no page was ever loaded).
    virtual std::optional<QList<int>> availableVideoItemPageIndexes() const;
    virtual std::optional<VideoItemList> videoItemsOfPageIndex(int index) const;
    void setVideoItems(const std::optional<VideoItemList>& items, int index);
    bool hasVideoItemsCache() const { return m_videoItems.has_value(); }
    virtual int videoItemsLoadStatusForPageIndex(int index) const;
    void setVideoItemsLoadStatus(int status, int index);
    virtual void loadVideoItemsOfPageIndex(int index);
    virtual void loadVideoItemsOfPageIndex(int index, VideoItemsCallback cb, VideoItemsOwnnerCallback owner);
    void addVideoItemsCallback(VideoItemsCallback cb, VideoItemsOwnnerCallback owner, int index);
    void loadNormalVideoItemsOfPageIndex(int index);
    void loadVarietyVideoItemsOfPageIndex(int index);
    QString varietyVideoItemsURLWithAid(int aid, int year, int month) const;
    static VideoItemList parseVarietyVideoItemsWithJSONArray(const QVariantList& array);
    void tryToClearVideoItems();
    void didReceiveMemoryWarningNotification();
    void notifyObserversLoadVideoItems(const VideoItemList& items, int index, bool success, bool later = false);

    // ---------------------------------------------------------- locating
    // Searches the cached pages only.
    OptionalIndexPath indexPathForVid(int vid) const;
    VideoItemPtr videoItemAtIndexPath(const OptionalIndexPath& path) const;
    void findIndexPathForVid(int vid, int playOrder);
    void findIndexPathForVid(int vid, int playOrder, FindIndexPathCallback cb, FindIndexPathCancelCallback cancel);
    void cancelFindIndexPathByOwnner(const void* owner);
    void notifyObserversFindIndexPath(const OptionalIndexPath& path, int vid, int findStatus, bool later = false);
    void videoItemIndexPathLoaderDidLoadIndexPath(VideoItemIndexPathLoader& loader, const OptionalIndexPath& path,
                                                  int vid) override;
    void videoItemIndexPathLoaderDidFailToLoadIndexPathForVid(VideoItemIndexPathLoader& loader, int vid) override;
    // The running search object, if any.
    std::shared_ptr<VideoItemIndexPathLoader> indexPathLoader() const { return m_loader; }

    // ---------------------------------------------------------- playing position
    int currVid() const;
    void setCurrVid(int vid);
    VideoItemPtr currVideoItem() const;
    void setCurrVideoItem(const VideoItemPtr& item);
    OptionalIndexPath currIndexPath();
    void setCurrIndexPath(const OptionalIndexPath& path);
    void resetCurrStatus();
    VideoItemPtr prevVideoItem();
    VideoItemPtr nextVideoItem();
    std::optional<VideoItemList> currPageVideoItems();
    std::optional<VideoItemList> prevPageVideoItems();
    std::optional<VideoItemList> nextPageVideoItems();
    bool hasPrevVideoItem();
    bool hasNextVideoItem();
    bool hasPrevPageVideoItems();
    bool hasNextPageVideoItems();
    void findIndexPathForCurrVidWithPlayOrder(int playOrder) { findIndexPathForVid(currVid(), playOrder); }
    void loadVideoItemsOfPrevPage() { loadVideoItemsOfPrevPageCallback({}, {}); }
    void loadVideoItemsOfNextPage() { loadVideoItemsOfNextPageCallback({}, {}); }
    void loadVideoItemsOfPrevPageCallback(VideoItemsCallback cb, VideoItemsOwnnerCallback owner);
    void loadVideoItemsOfNextPageCallback(VideoItemsCallback cb, VideoItemsOwnnerCallback owner);
    virtual bool shouldLoopPlay() const;

protected:
    // Runs fn on a later pass of the main event loop, keeping the album alive.
    void later(std::function<void(VideoAlbum&)> fn);
    // Ends a load: each waiting callback, then each observer (through
    // `told`), gets the album and the result.
    template <class Callback, class Method, class... Args>
    void tellLoadEnded(const QList<Callback>& waiting, Method told, const Args&... args)
    {
        for (const auto& cb : waiting)
            cb(*this, args...);
        eachObserver([&](VideoAlbumObserver* o) {
            (o->*told)(*this, args...);
            return true;
        });
    }
    RequestOwner requestOwner();
    int pageCountFromCount(int n) const;
    std::optional<VideoItemList> pageAtCurrentOffset(int offset);
    bool isLoopingAtEnd();

    int m_cid = 0;
    int m_albumInfoLoadStatus = 0;
    LoadWaiters<AlbumInfoCallback> m_albumInfoWaiters;
    QMap<int, int> m_videoItemLoadStatusForVids;
    KeyedLoadWaiters<VideoItemCallback> m_videoItemWaitersForVids;
    int m_usingDataLoadStatus = 0;
    LoadWaiters<UsingDataCallback> m_usingDataWaiters;
    int m_recommendLoadStatus = 0;
    KeyedLoadWaiters<RecommendCallback> m_recommendWaitersForVids;

    // Page cache: nothing until the first page load and after a clearing.
    std::optional<QMap<int, VideoItemList>> m_videoItems;
    int m_videoItemsCount = 0;
    QMap<int, int> m_videoItemsLoadStatusForPageIndexes;
    KeyedLoadWaiters<VideoItemsCallback> m_videoItemsWaitersForPageIndexes;
    struct OwnerEntry {
        quint64 id;
        VideoItemsOwnnerCallback fn;
    };
    QList<OwnerEntry> m_videoItemsOwnnerCallbacks;
    quint64 m_nextOwnerId = 1;
    platform::ObserverToken m_memoryWarningToken;

    // Index-path search.
    QList<FindIndexPathCallback> m_findCallbacks;
    QList<FindIndexPathCancelCallback> m_findCancelCallbacks;
    std::shared_ptr<VideoItemIndexPathLoader> m_loader;

private:
    void albumInfoAnswered(const ResponseItemPtr& response, bool ok);
    void videoItemAnswered(const ResponseItemPtr& response, bool ok);
    void usingDataAnswered(const ResponseItemPtr& response, bool ok);
    void recommendAnswered(const ResponseItemPtr& response, bool ok);
    void normalPageAnswered(const ResponseItemPtr& response, bool ok);
    void varietyPageAnswered(const ResponseItemPtr& response, bool ok);
    // Sets the success and failure operations of a request to this album's.
    void routeTo(RequestItem& item, void (VideoAlbum::*answer)(const ResponseItemPtr&, bool));

    m9::ObserverList<VideoAlbumObserver> m_observers;
    platform::Guard m_guard; // work posted by an album not held by a shared pointer
    std::optional<RequestOwner> m_owner;
};

Q_DECLARE_METATYPE(VideoAlbumPtr)
Q_DECLARE_METATYPE(VideoIndexPath)

// Searches an album's pages for a video, loading pages as needed, and
// reports the video's index path to its delegate exactly once per search.
class VideoItemIndexPathLoader : public VideoAlbumObserver,
                                 public std::enable_shared_from_this<VideoItemIndexPathLoader> {
public:
    VideoItemIndexPathLoader(VideoAlbum* album, VideoItemIndexPathLoaderDelegate* delegate);
    ~VideoItemIndexPathLoader() override;
    static std::shared_ptr<VideoItemIndexPathLoader> videoItemIndexPathLoaderWithVideoAlbum(
        VideoAlbum* album, VideoItemIndexPathLoaderDelegate* delegate)
    {
        return std::make_shared<VideoItemIndexPathLoader>(album, delegate);
    }

    int vid = 0;
    int playOrder = 0;
    bool loading = false;
    VideoAlbum* videoAlbum = nullptr; // not owned: the album owns its loader
    VideoItemIndexPathLoaderDelegate* delegate = nullptr;
    int initialPage = 0;
    int currentPage = kVideoAlbumNotFound;
    bool backwardsSearch = false;
    bool isLoadingFirstPageToGetTotalCount = false;
    bool isLoadingCurrentVideo = false;

    void loadIndexPathWithVid(int vid, int playOrder);
    void cancel();
    void prepareToFindVideo();
    void startToFindVideoWithInitialPage(int page);
    void loadFirstPageToGetTotalPage();
    int getInitialPageByPlayOrder(int order) const;
    int getInitialPageByYear(int year, int month) const;
    void loadCurrentVideo();
    void loadCurrentPage();
    void loadPrevOrNextPage();
    void clearData();

    bool videoAlbumShouldClearVideoItems(VideoAlbum&) override { return false; }
    void videoAlbumLoadVideoItems(VideoAlbum&, const VideoItemList& items, int pageIndex, bool success) override;
    void videoAlbumLoadVideoItem(VideoAlbum&, const VideoItemPtr& item, int vid, bool success) override;

private:
    void fail();
    bool m_observing = false;
};
