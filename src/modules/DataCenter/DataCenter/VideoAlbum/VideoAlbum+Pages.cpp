// The album's page cache: page size and count, tab titles, loading numbered
// pages and variety months, delivery, and freeing the cache when nobody
// claims it.
#include "modules/DataCenter/DataCenter/DataCenter+CategoryVideoExtend.h"
#include "modules/DataCenter/DataCenter/DataCenter+CustomExtend.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DataCenter/DataCenter/SupportManager/EndpointSupport.h"
#include "modules/DataCenter/DataCenter/SupportModels/ResponseItem.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoAlbum.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"
#include "platform/foundation/Device.h"

#include <cmath>

using namespace Qt::StringLiterals;

using namespace Shortcuts;

namespace {

// Requests carry the page one-based as text, so page "3" gives index 2. An answer without its
// request gives -1, which then serves as the index of the failure notice.
int pageIndexOf(const ResponseItemPtr& response)
{
    return response && response->requestItem ? int(integerValue(response->requestItem->page)) - 1 : -1;
}

} // namespace

// Used both as the size asked for in requests and as the divisor for page counts and titles, so
// these agree only while albumInfo keeps the same cid and videoSubType. Without albumInfo the cid
// counts as 0, which gives 50 on a tablet and 10 elsewhere.
int VideoAlbum::videoItemsPageSize() const
{
    const int c = albumInfo ? albumInfo->cid : 0;
    const bool episodic = c == 2 || c == 16;
    if (EndpointSupport::isTablet())
        return episodic ? 30 : 50;
    if (episodic) {
        // Off the tablet the subtype splits the episodic cids: cid 2 with subtype 0 or 1 gets 50 a
        // page, with subtype 3 it gets 10.
        const int sub = albumInfo ? albumInfo->videoSubType : 0;
        return sub == 0 || sub == 1 ? 50 : 10;
    }
    return c == 7 ? 30 : 10;
}

// Rounds up so that a partly filled last page counts: 101 videos at 50 a page give 2.02 and so 3
// pages, and 0 videos give 0.
int VideoAlbum::pageCountFromCount(int n) const
{
    const int size = videoItemsPageSize();
    if (size <= 0)
        return 0;
    return int(std::ceil(float(n) / float(size)));
}

// A variety album has one page for each month, so 12 months in one year and 3 in another make 15
// pages. Other albums divide their video count by the page size.
int VideoAlbum::videoItemsPageCount() const
{
    if (albumInfo && albumInfo->isVariety()) {
        int months = 0;
        for (const auto& entry : albumInfo->yearsAndMonths)
            months += int(entry.second.size());
        return months;
    }
    // The count comes from the first answered page. Until then the album information's
    // videoUpdateCount stands in, so pages can be offered before one is loaded.
    const int n = videoItemsCount() != 0 ? videoItemsCount() : (albumInfo ? albumInfo->videoUpdateCount : 0);
    return pageCountFromCount(n);
}

// Gives "2014-03" for a variety month and the bare zero-based index on a tablet. Otherwise it
// gives the range of video numbers, padded to two digits.
QString VideoAlbum::pageTitleOfPageIndex(int index) const
{
    if (albumInfo && albumInfo->isVariety()) {
        int year = 0, month = 0;
        getYearMonthByPage(&year, &month, index);
        return month < 10 ? u"%1-0%2"_s.arg(year).arg(month) : u"%1-%2"_s.arg(year).arg(month);
    }
    if (EndpointSupport::isTablet())
        return QString::number(index);
    const int size = videoItemsPageSize();
    const int first = index * size + 1;
    // The last page is cut to the real count: with 120 videos at 50 a page, index 2 gives 101-120
    // and not 101-150.
    const int last = std::min((index + 1) * size, videoItemsCount());
    return u"%1-%2"_s.arg(first, 2, 10, QLatin1Char('0')).arg(last, 2, 10, QLatin1Char('0'));
}

// An album with no pages yields nullopt, not an empty list, so callers must test the optional
// before reading titles.
std::optional<QStringList> VideoAlbum::pageTitlesOfAllPagesIndexs() const
{
    const int count = videoItemsPageCount();
    if (count == 0)
        return std::nullopt;
    QStringList titles;
    for (int i = 0; i < count; ++i)
        titles.append(pageTitleOfPageIndex(i));
    return titles;
}

// Maps a page index to its month through sortedYearsAndMonths. An index outside the list reads
// from an empty entry, and both results are still written. Either pointer may be null if the
// caller doesn't need that value.
void VideoAlbum::getYearMonthByPage(int* year, int* month, int index) const
{
    QVariantMap entry;
    if (albumInfo && index >= 0 && index < albumInfo->sortedYearsAndMonths.size())
        entry = albumInfo->sortedYearsAndMonths.at(index).toMap();
    if (year)
        *year = int(integerForKey(entry, u"year"_s));
    if (month)
        *month = int(integerForKey(entry, u"month"_s));
}

// Reverses getYearMonthByPage by counting months until the wanted one is met. With 2014 listing
// months 3, 2, 1 before 2013 listing 12, the pair 2013 and 12 gives page 3. The years and months
// must therefore come in the same order as sortedYearsAndMonths. A month that isn't listed gives
// 0, the same as the first page.
int VideoAlbum::getVarietyPageByYear(int year, int month) const
{
    if (!albumInfo)
        return 0;
    int page = 0;
    for (int y : albumInfo->sortedYears())
        for (const QVariant& m : albumInfo->sortedMonthsOfYear(y).value_or(QVariantList())) {
            if (y == year && integerValue(m) == month)
                return page;
            ++page;
        }
    return 0;
}

// Nullopt means that no cache exists. An empty list means that it exists but holds no page yet.
std::optional<QList<int>> VideoAlbum::availableVideoItemPageIndexes() const
{
    if (!m_videoItems)
        return std::nullopt;
    return m_videoItems->keys();
}

std::optional<VideoItemList> VideoAlbum::videoItemsOfPageIndex(int index) const
{
    if (!m_videoItems || !m_videoItems->contains(index))
        return std::nullopt;
    return m_videoItems->value(index);
}

// Passing nullopt removes the page. Without a cache the call does nothing, so an answer that comes
// in after the cache was freed does not bring it back, though its videos still reach the waiters.
void VideoAlbum::setVideoItems(const std::optional<VideoItemList>& items, int index)
{
    if (!m_videoItems)
        return;
    if (items)
        m_videoItems->insert(index, *items);
    else
        m_videoItems->remove(index);
}

// A page with no recorded status reads as 0.
int VideoAlbum::videoItemsLoadStatusForPageIndex(int index) const
{
    return m_videoItemsLoadStatusForPageIndexes.value(index, 0);
}

void VideoAlbum::setVideoItemsLoadStatus(int status, int index)
{
    // The statuses exist together with the cache.
    if (m_videoItems)
        m_videoItemsLoadStatusForPageIndexes.insert(index, status);
}

// The waiter is used up by the next answer for its page. The owner callback stays for longer and
// is asked in tryToClearVideoItems whether the cache is still needed.
void VideoAlbum::addVideoItemsCallback(VideoItemsCallback cb, VideoItemsOwnnerCallback owner, int index)
{
    m_videoItemsWaitersForPageIndexes.add(index, std::move(cb));
    // The running id lets tryToClearVideoItems remove exactly the owners that refused, even if the
    // list changed while they were being asked.
    if (owner)
        m_videoItemsOwnnerCallbacks.append({m_nextOwnerId++, std::move(owner)});
}

// The callbacks are registered before the load starts, because the load may return early when the
// page is already on its way and then relies on the waiter being in the list.
void VideoAlbum::loadVideoItemsOfPageIndex(int index, VideoItemsCallback cb, VideoItemsOwnnerCallback owner)
{
    addVideoItemsCallback(std::move(cb), std::move(owner), index);
    loadVideoItemsOfPageIndex(index);
}

void VideoAlbum::loadVideoItemsOfPageIndex(int index)
{
    // The first load creates the cache, starts with no statuses and subscribes to memory warnings.
    // tryToClearVideoItems undoes all three together, so a later load begins here again.
    if (!m_videoItems) {
        m_videoItems.emplace();
        m_videoItemsLoadStatusForPageIndexes.clear();
        m_memoryWarningToken = platform::NotificationCenter::defaultCenter().addObserver(
            QString::fromUtf8(kMemoryWarningNotification), nullptr,
            [this](const platform::Notification&) { didReceiveMemoryWarningNotification(); });
    }
    // A request for this page is already running, and its answer will serve the waiters that were
    // added in the meantime.
    if (videoItemsLoadStatusForPageIndex(index) == VideoAlbumLoadStatusLoading)
        return;
    // A cached page is answered in a later pass, so the caller's callback does not run inside its
    // own call to load.
    if (const auto page = videoItemsOfPageIndex(index); page && !page->isEmpty()) {
        notifyObserversLoadVideoItems(*page, index, true, true);
        return;
    }
    // Set before the request goes out, so that the status written by the answer comes last and
    // further loads of this page join this one.
    setVideoItemsLoadStatus(VideoAlbumLoadStatusLoading, index);
    if (albumInfo && albumInfo->isVariety())
        loadVarietyVideoItemsOfPageIndex(index);
    else
        loadNormalVideoItemsOfPageIndex(index);
}

void VideoAlbum::loadNormalVideoItemsOfPageIndex(int index)
{
    auto item = std::make_shared<VideoRequestItem>();
    routeTo(*item, &VideoAlbum::normalPageAnswered);
    item->cachePolicy = 1;
    item->subjectID = QString::number(aid);
    // The service counts pages from 1, and pageIndexOf takes the 1 off again when the answer
    // arrives.
    item->page = QString::number(index + 1);
    item->size = QString::number(videoItemsPageSize());
    item->orderReverse = albumInfo && albumInfo->videoItemsReversedOrder();
    CategoryVideoExtend::requestCategoryVideosByPageWithRequestItem(DataCenter::sharedCenter(), item);
}

// Turns one answered page into video records, stores them and tells the waiters. A failed request
// and a page without usable videos both end as a failure, and neither is cached, so the next load
// asks again.
void VideoAlbum::normalPageAnswered(const ResponseItemPtr& response, bool ok)
{
    const int index = pageIndexOf(response);
    if (!ok) {
        notifyObserversLoadVideoItems({}, index, false);
        return;
    }
    const QVariantMap answer = response->responseDictionary();
    // Each good answer renews the total, which page counts, range titles and looping are worked
    // out from.
    m_videoItemsCount = int(integerForKey(answer, u"count"_s));
    const double expiring = ConfigurationCenter::sharedCenter().playURLsExpiringTimeInterval();
    VideoItemList items;
    for (const QVariant& element : arrayForKey(answer, u"videos"_s)) {
        if (!isDictionary(element))
            continue;
        const QVariantMap dict = element.toMap();
        VideoItemPtr item;
        // The single video keeps one shared record. Updating it in place, where a new object would
        // otherwise be made, lets everyone holding it see the fresh data.
        if (isSingleVideoAlbum() && integerForKey(dict, u"vid"_s) == singleVid && singleVideoItem) {
            item = singleVideoItem;
            item->updateWithJSONDictionary(dict);
        } else {
            item = std::make_shared<VideoItem>(dict);
        }
        item->refreshTimestampWithExpiringTimeInterval(expiring);
        // If the single video was known by its id alone, the record from this page becomes its
        // record.
        if (isSingleVideoAlbum() && item->vid == singleVid && !singleVideoItem)
            singleVideoItem = item;
        items.append(item);
    }
    if (items.isEmpty()) {
        notifyObserversLoadVideoItems({}, index, false);
        return;
    }
    // Stored before the notice goes out, so that callbacks find the page through
    // videoItemsOfPageIndex.
    setVideoItems(items, index);
    notifyObserversLoadVideoItems(items, index, true);
}

// Builds the request for one month of a variety album. The month is written with two digits, so 3
// becomes 03, and the query's own page stays at 1 because the month itself is the album's page.
QString VideoAlbum::varietyVideoItemsURLWithAid(int albumID, int year, int month) const
{
    const auto& c = ConfigurationCenter::sharedCenter();
    const int prop = albumInfo && (albumInfo->videoSubType == 0 || albumInfo->videoSubType == 1) ? 1 : 0;
    const QString monthText = month < 10 ? u"0%1"_s.arg(month) : QString::number(month);
    QString url = QString::fromUtf8("%1/search2/zongyi.json?sid=%2&page=1&pageSize=%3&prop=%4&year=%5&month=%6&api_key=%7"
                    "&playurls=1&plat=%8&sver=%9&partner=%10")
                      .arg(c.openAPIUrlBase())
                      .arg(albumID)
                      .arg(videoItemsPageSize())
                      .arg(prop)
                      .arg(year)
                      .arg(monthText, c.getOpenApiKey(), c.plat(), c.appVersion(), c.partnerID());
    if (albumInfo && albumInfo->videoItemsReversedOrder())
        url += u"&order=6"_s;
    return url;
}

void VideoAlbum::loadVarietyVideoItemsOfPageIndex(int index)
{
    int year = 0, month = 0;
    getYearMonthByPage(&year, &month, index);
    auto item = std::make_shared<RequestItem>();
    routeTo(*item, &VideoAlbum::varietyPageAnswered);
    // The URL doesn't carry the album's page index, so this field is what lets pageIndexOf match
    // the answer to its page.
    item->page = QString::number(index + 1);
    item->finalUrl = varietyVideoItemsURLWithAid(aid, year, month);
    item->loadImdiately = true;
    CustomExtend::requestWithRequestItem(item);
}

// Each element wraps its video in a "map" dictionary. Elements of another shape are skipped, so
// the result can be shorter than the array.
VideoItemList VideoAlbum::parseVarietyVideoItemsWithJSONArray(const QVariantList& array)
{
    const double expiring = ConfigurationCenter::sharedCenter().playURLsExpiringTimeInterval();
    VideoItemList items;
    for (const QVariant& element : array) {
        if (!isDictionary(element))
            continue;
        const QVariant map = element.toMap().value(u"map"_s);
        if (!isDictionary(map))
            continue;
        auto item = std::make_shared<VideoItem>(map.toMap());
        item->refreshTimestampWithExpiringTimeInterval(expiring);
        items.append(item);
    }
    return items;
}

// Unlike a normal page, a variety answer leaves the video count alone, since the page count comes
// from the list of months.
void VideoAlbum::varietyPageAnswered(const ResponseItemPtr& response, bool ok)
{
    const int index = pageIndexOf(response);
    VideoItemList items;
    if (ok) {
        const QVariantMap data = dictionaryForKey(response->responseDictionary(), u"data"_s);
        items = parseVarietyVideoItemsWithJSONArray(arrayForKey(data, u"videos"_s));
    }
    if (items.isEmpty()) {
        notifyObserversLoadVideoItems({}, index, false);
        return;
    }
    setVideoItems(items, index);
    notifyObserversLoadVideoItems(items, index, true);
}

void VideoAlbum::notifyObserversLoadVideoItems(const VideoItemList& given, int index, bool success, bool deferred)
{
    if (deferred) {
        later([given, index, success](VideoAlbum& a) { a.notifyObserversLoadVideoItems(given, index, success); });
        return;
    }
    setVideoItemsLoadStatus(success ? VideoAlbumLoadStatusLoaded : VideoAlbumLoadStatusFailed, index);
    // An empty list is replaced by what the cache holds for the page, so a failure notice can
    // still carry videos.
    const VideoItemList items = given.isEmpty() ? videoItemsOfPageIndex(index).value_or(VideoItemList()) : given;
    // Taking the waiters out before they are told means that a callback may ask for the same page
    // again and be registered afresh.
    tellLoadEnded(m_videoItemsWaitersForPageIndexes.take(index), &VideoAlbumObserver::videoAlbumLoadVideoItems, items,
                  index, success);
    // Asked after delivery, so waiters and observers have had the chance to claim the pages they
    // just received.
    tryToClearVideoItems();
}

// Frees the page cache unless an owner callback or an observer claims it. Every owner is asked
// even after one has claimed it, because those that refuse are dropped from the list. With no
// owners and no observers the cache goes.
void VideoAlbum::tryToClearVideoItems()
{
    bool inUse = false;
    QList<quint64> refused;
    // Works on a copy, since an owner callback gets the album and may add owners while the loop
    // runs.
    const auto owners = m_videoItemsOwnnerCallbacks;
    for (const auto& owner : owners) {
        if (owner.fn(*this))
            inUse = true;
        else
            refused.append(owner.id);
    }
    // Observers are asked only when no owner claims the cache, and the first one that objects ends
    // the round.
    if (!inUse)
        eachObserver([&](VideoAlbumObserver* o) {
            if (!o->videoAlbumShouldClearVideoItems(*this)) {
                inUse = true;
                return false;
            }
            return true;
        });
    if (inUse) {
        m_videoItemsOwnnerCallbacks.removeIf([&](const OwnerEntry& e) { return refused.contains(e.id); });
        return;
    }
    // Callbacks still waiting for a page or for recommendations stay: their
    // requests are running and answer them even though nothing is cached.
    m_videoItems.reset();
    m_videoItemsLoadStatusForPageIndexes.clear();
    m_videoItemsOwnnerCallbacks.clear();
    recommendResultDict.reset();
    m_recommendLoadStatus = VideoAlbumLoadStatusNone;
    // Ends the memory warning subscription. The next page load makes a new one along with the new
    // cache.
    m_memoryWarningToken.reset();
}

// A memory warning asks the same question as the end of a load, so pages that are in use survive
// it.
void VideoAlbum::didReceiveMemoryWarningNotification()
{
    tryToClearVideoItems();
}
