/*
 * Reads search results into albums that list the web sites offering them, and answers album
 * requests for downloaded videos from memory. SearchVideoAlbum builds its sources from
 * "video_list", and a source builds its items from its own "list"; the chosen site lives in
 * userInfo rather than in a field. LocalVideoAlbum treats its records as a single page 0: its load
 * methods register the callback first and then issue the notification from what the album holds,
 * without fetching anything.
 */
#include "modules/DataCenter/DataCenter/VideoAlbum/SearchVideoAlbum.h"

#include "modules/Utility/Classes/JSONObject/Shortcuts.h"

using namespace Qt::StringLiterals;

using namespace Shortcuts;

namespace {

const QString kSelectedSourceID = QStringLiteral("VideoAlbumUserInfoKey_Search_selectedVideoSourceID");
const QString kLoadMoreSource = QStringLiteral("VideoAlbumUserInfoKey_Search_isLoadMoreVideoSource");

void writeSearchText(QVariantMap& d, const QString& value, const char* key)
{
    // A null text is passed on as an invalid variant, an empty one as a text.
    setObjectOrNil(d, value.isNull() ? QVariant() : QVariant(value), QString::fromUtf8(key));
}

std::optional<QVariantList> arrayOrNothing(const QVariantMap& d, const char* key)
{
    const QVariant v = d.value(QString::fromUtf8(key));
    // Nothing means the key is absent or not an array; an empty array stays an empty list, and the
    // callers keep the two apart.
    return isArray(v) ? std::optional<QVariantList>(v.toList()) : std::nullopt;
}

} // namespace

// ------------------------------------------------------------------ search records

void SearchVideoItem::updateWithJSONDictionary(const QVariantMap& d)
{
    vid = int(integerForKey(d, u"vid"_s));
    videoTitle = stringForKey(d, u"tv_name"_s);
    html5URL = stringForKey(d, u"url_html5"_s);
}

QVariantMap SearchVideoItem::toJSONDictionary() const
{
    QVariantMap d;
    setInteger(d, vid, u"vid"_s);
    writeSearchText(d, videoTitle, "tv_name");
    writeSearchText(d, html5URL, "url_html5");
    return d;
}

void SearchVideoSource::updateWithJSONDictionary(const QVariantMap& d)
{
    nameEN = stringForKey(d, u"domain"_s);
    nameCN = stringForKey(d, u"name"_s);
    imageURL = stringForKey(d, u"img"_s);
    sourceID = int(integerForKey(d, u"id"_s));
    updateSearchVideoItemsWithJSONArray(arrayOrNothing(d, "list"));
}

QVariantMap SearchVideoSource::toJSONDictionary() const
{
    QVariantMap d;
    writeSearchText(d, nameEN, "domain");
    writeSearchText(d, nameCN, "name");
    writeSearchText(d, imageURL, "img");
    setInteger(d, sourceID, u"id"_s);
    return d;
}

void SearchVideoSource::updateSearchVideoItemsWithJSONArray(const std::optional<QVariantList>& array)
{
    if (!array) {
        searchVideoItems.reset();
        return;
    }
    QList<std::shared_ptr<SearchVideoItem>> items;
    // Elements that are not dictionaries are dropped, so the list can be shorter than the array.
    for (const QVariant& element : *array)
        if (isDictionary(element))
            items.append(std::make_shared<SearchVideoItem>(element.toMap()));
    searchVideoItems = items;
}

// ------------------------------------------------------------------ search album

SearchVideoAlbum::SearchVideoAlbum(const QVariantMap& dict)
    : VideoAlbum(dict.isEmpty() ? nullptr : std::make_shared<VideoAlbumInfo>(dict))
{
    // An empty dictionary gives the base a null info, and the sources stay unset as well.
    updateSearchVideoSourcesWithJSONArray(arrayOrNothing(dict, "video_list"));
}

void SearchVideoAlbum::updateSearchVideoSourcesWithJSONArray(const std::optional<QVariantList>& array)
{
    if (!array) {
        searchVideoSources.reset();
        return;
    }
    QList<SearchVideoSourcePtr> sources;
    for (const QVariant& element : *array)
        if (isDictionary(element))
            sources.append(std::make_shared<SearchVideoSource>(element.toMap()));
    searchVideoSources = sources;
}

bool SearchVideoAlbum::isFromQUMA() const
{
    if (searchVideoSources)
        for (const auto& source : *searchVideoSources)
            if (source->isFromQUMA())
                return true;
    return false;
}

bool SearchVideoAlbum::isOnlyFromQUMA() const
{
    // Exactly one source is required; two entries that both have site id 1 give false.
    return searchVideoSources && searchVideoSources->size() == 1 && isFromQUMA();
}

int SearchVideoAlbum::selectedVideoSourceID() const
{
    // A stored choice wins even when no source has that id. Without one the first source's id is
    // used, or 0 when there are no sources.
    if (userInfo.contains(kSelectedSourceID))
        return int(integerForKey(userInfo, kSelectedSourceID));
    return searchVideoSources && !searchVideoSources->isEmpty() ? searchVideoSources->first()->sourceID : 0;
}

void SearchVideoAlbum::setSelectedVideoSourceID(int sourceID)
{
    // Removing the key brings back the default, the first source's id; storing the constant would
    // keep it as a choice.
    if (sourceID == kVideoAlbumNotFound)
        userInfo.remove(kSelectedSourceID);
    else
        userInfo.insert(kSelectedSourceID, sourceID);
}

SearchVideoSourcePtr SearchVideoAlbum::selectedVideoSource() const
{
    if (!searchVideoSources || searchVideoSources->isEmpty())
        return nullptr;
    const int wanted = selectedVideoSourceID();
    for (const auto& source : *searchVideoSources)
        if (source->sourceID == wanted)
            return source;
    // The stored id may match no source: with sources 3 and 5 and a stored 9, source 3 is returned
    // while selectedVideoSourceID still gives 9.
    return searchVideoSources->first();
}

void SearchVideoAlbum::setSelectedVideoSource(const SearchVideoSourcePtr& source)
{
    // A null source stores 0 as the choice rather than removing it.
    setSelectedVideoSourceID(source ? source->sourceID : 0);
}

bool SearchVideoAlbum::isLoadMoreVideoSource() const
{
    return boolForKey(userInfo, kLoadMoreSource);
}

void SearchVideoAlbum::setIsLoadMoreVideoSource(bool flag)
{
    userInfo.insert(kLoadMoreSource, flag);
}

// ------------------------------------------------------------------ local album

LocalVideoAlbum::LocalVideoAlbum(const VideoAlbumInfoPtr& info, const VideoItemList& items) : VideoAlbum(info)
{
    updateVideoItemArray(items);
}

void LocalVideoAlbum::updateVideoItemArray(const VideoItemList& items)
{
    if (albumInfo)
        albumInfo->videoTotalCount = int(items.size());
    localVideoItems = items;
}

void LocalVideoAlbum::loadAlbumInfoForced(bool, AlbumInfoCallback cb)
{
    addAlbumInfoCallback(std::move(cb));
    notifyObserversLoadAlbumInfoSuccess(true, true);
}

void LocalVideoAlbum::loadSingleVideoItemForced(bool, VideoItemCallback cb)
{
    addVideoItemCallback(std::move(cb), singleVid);
    // No fetch is made: the request for singleVid is answered with a null item and a failure.
    notifyObserversLoadVideoItem(nullptr, singleVid, false);
}

VideoItemPtr LocalVideoAlbum::videoItemWithVid(int vid) const
{
    // The single video takes precedence over a list entry with the same vid.
    if (vid == singleVid && singleVideoItem)
        return singleVideoItem;
    if (localVideoItems)
        for (const auto& item : *localVideoItems)
            if (item && item->vid == vid)
                return item;
    return nullptr;
}

void LocalVideoAlbum::loadVideoItemWithVid(int vid, VideoItemCallback cb)
{
    addVideoItemCallback(std::move(cb), vid);
    const auto item = videoItemWithVid(vid);
    // The lookup decides success, so an unknown vid is answered with a null item and a failure
    // rather than left waiting.
    notifyObserversLoadVideoItem(item, vid, item != nullptr, true);
}

void LocalVideoAlbum::loadUsingDataForced(bool, UsingDataCallback cb)
{
    addUsingDataCallback(std::move(cb));
    notifyObserversLoadUsingDataSuccess(false, true);
}

std::optional<QList<int>> LocalVideoAlbum::availableVideoItemPageIndexes() const
{
    // An empty but set list still counts as page 0; only an unset one gives nothing.
    return localVideoItems ? std::optional<QList<int>>(QList<int>{0}) : std::nullopt;
}

std::optional<VideoItemList> LocalVideoAlbum::videoItemsOfPageIndex(int index) const
{
    return index == 0 ? localVideoItems : std::nullopt;
}

int LocalVideoAlbum::videoItemsLoadStatusForPageIndex(int index) const
{
    // There is no loading state in between, since the page is either in memory or does not exist.
    return videoItemsOfPageIndex(index) ? VideoAlbumLoadStatusLoaded : VideoAlbumLoadStatusNone;
}

std::optional<QStringList> LocalVideoAlbum::pageTitlesOfAllPagesIndexs() const
{
    if (!localVideoItems)
        return std::nullopt;
    return QStringList{pageTitleOfPageIndex(0)};
}

void LocalVideoAlbum::loadVideoItemsOfPageIndex(int index)
{
    const auto page = videoItemsOfPageIndex(index);
    // An index other than 0 is reported as an empty list with a failure, so a caller asking for it
    // still gets an answer.
    notifyObserversLoadVideoItems(page.value_or(VideoItemList()), index, page.has_value(), true);
}

void LocalVideoAlbum::loadVideoItemsOfPageIndex(int index, VideoItemsCallback cb, VideoItemsOwnnerCallback owner)
{
    addVideoItemsCallback(std::move(cb), std::move(owner), index);
    loadVideoItemsOfPageIndex(index);
}
