/*
 * Builds the search requests and turns their answers into words, albums or a video item. Typically
 * a convenience function packs plain arguments into a request item and passes it to a function
 * that takes a ready item, which sends it with its validate and parse functions. The exact and
 * fuzzy searches share one check of keyword, fee type and order, and read the current search
 * settings when the URL is built. What a parse function returns on a wrong answer differs from
 * endpoint to endpoint, so a receiver has to know which one it asked.
 */
#include "modules/DataCenter/DataCenter/DataCenter+SearchExtend.h"

#include "modules/DataCenter/DataCenter/SupportManager/EndpointSupport.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/ArtistItem.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/SearchVideoAlbum.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"

using namespace Qt::StringLiterals;

using namespace Shortcuts;
using namespace EndpointSupport;

namespace SearchExtend {

namespace {

// Keyword, fee type and order type as both searches accept them.
bool acceptableSearch(const UserInputRequestItem& item)
{
    // The cast to unsigned covers both bounds at once: -1 becomes a huge number and fails, leaving
    // 0, 1 and 2. The order type is compared as signed because -1 is allowed there.
    return !item.userInput.isEmpty() && unsigned(item.feeType) <= 2u && item.searchOrderType >= -1
        && item.searchOrderType <= 5;
}

bool positiveNumberText(const QString& text)
{
    // Page and size travel as text; "0" and negative numbers are refused along with an empty text.
    return !text.isEmpty() && integerValue(text) > 0;
}

} // namespace

// ------------------------------------------------------------ suggestions

int requestSearchSuggestion(DataCenter& dc, const QString& text)
{
    auto item = std::make_shared<UserInputRequestItem>();
    // A null text is stored as an empty one, and the request still goes out, since the validate
    // function does not refuse empty input.
    item->userInput = orEmpty(text);
    return dc.sendRequestWithRequestItem(item, validateSearchSuggestionRequest, parseSearchSuggsetionData);
}

bool validateSearchSuggestionRequest(DataCenter&, RequestItem& item)
{
    item.setDefaultResponseSettingWithNotifyName(QString::fromUtf8(kNotificationGotSearchSuggestion), {}, {});
    const auto* input = dynamic_cast<UserInputRequestItem*>(&item);
    const QString typed = input ? orEmpty(input->userInput) : u""_s;
    // Tablets and other devices ask different services, with different base addresses and
    // parameter names (wd and v). The answer is handed on as parsed JSON without a common shape
    // being imposed, so receivers must not assume that both services answer alike.
    if (isTablet())
        setFilledURL(item, u"%@/api/suggest.action?wd=%@"_s, config().urlBase(), {typed});
    else
        setFilledURL(item, u"%@/search/tv/searchhint.action?iv=4&n=10&v=%@"_s, config().urlBase_yule(), {typed});
    return true;
}

QVariant parseSearchSuggsetionData(DataParser&, const QString& text)
{
    return parsedJSON(text);
}

// ------------------------------------------------------------ hot words

int requestSearchHotWords(DataCenter& dc)
{
    auto item = std::make_shared<RequestItem>();
    item->shouldParseResult = true;
    return requestSearchHotWordsCallback(dc, item);
}

int requestSearchHotWordsCallback(DataCenter& dc, const RequestItemPtr& item)
{
    return dc.sendRequestWithRequestItem(item, validateSearchHotWordsRequest, parseSearchHotWordsData);
}

bool validateSearchHotWordsRequest(DataCenter&, RequestItem& item)
{
    item.setDefaultResponseSettingWithNotifyName(QString::fromUtf8(kNotificationGotSearchHotWords), {}, {});
    const auto& c = config();
    // The last value fills n and asks for ten words.
    setFilledURL(item, u"%@/searcher/hot.json?api_key=%@&plat=%@&sver=%@&partner=%@&n=%d"_s, c.openAPIUrlBase(),
                 {c.getOpenApiKey(), c.plat(), c.appVersion(), c.partnerID(), u"10"_s});
    return true;
}

QVariant parseSearchHotWordsData(DataParser&, const QString& text)
{
    const auto answer = answerWithStatus(text, 200);
    // A wrong answer gives an empty map rather than an invalid QVariant. For a good one "data" is
    // passed on as it came, whatever its type, so the receiver has to check it.
    return answer ? answer->value(u"data"_s) : QVariant(QVariantMap());
}

// ------------------------------------------------------------ association words

int requestSearchAssociationWords(DataCenter& dc, const QString& text)
{
    auto item = std::make_shared<UserInputRequestItem>();
    item->shouldParseResult = true;
    item->userInput = orEmpty(text);
    return requestSearchAssociationWordsWithRequestItem(dc, item);
}

int requestSearchAssociationWordsWithRequestItem(DataCenter& dc, const std::shared_ptr<UserInputRequestItem>& item)
{
    return dc.sendRequestWithRequestItem(item, validateSearchAssociationWordsRequest,
                                         parseSearchAssociationWordsData);
}

bool validateSearchAssociationWordsRequest(DataCenter&, RequestItem& item)
{
    item.setDefaultResponseSettingWithNotifyName(QString::fromUtf8(kNotificationGotSearchAssociationWords), {}, {});
    const auto* input = dynamic_cast<UserInputRequestItem*>(&item);
    const auto& c = config();
    // The typed text is the last value because key is the last placeholder; an item of another
    // type sends an empty key instead of being refused.
    setFilledURL(item, u"%@/searcher/hint.json?api_key=%@&plat=%@&sver=%@&partner=%@&key=%@"_s, c.openAPIUrlBase(),
                 {c.getOpenApiKey(), c.plat(), c.appVersion(), c.partnerID(), input ? input->userInput : u""_s});
    return true;
}

QVariant parseSearchAssociationWordsData(DataParser&, const QString& text)
{
    const auto answer = answerWithStatus(text, 200);
    if (!answer)
        return QVariantList();
    // Only a wrong answer gives the empty list above. A good answer without "hints" gives an
    // invalid QVariant.
    return dictionaryForKey(*answer, u"data"_s).value(u"hints"_s);
}

// ------------------------------------------------------------ exact search

int requestAccurateSearchResultByKeyword(DataCenter& dc, const QString& keyword, int feeType, int orderType)
{
    // The arguments are stored unchecked; a keyword, fee type or order out of range is refused
    // later, in the validate function.
    auto item = std::make_shared<UserInputRequestItem>();
    item->userInput = keyword;
    item->feeType = feeType;
    item->searchOrderType = orderType;
    return requestAccurateSearchResult(dc, item);
}

int requestAccurateSearchResult(DataCenter& dc, const std::shared_ptr<UserInputRequestItem>& item)
{
    return dc.sendRequestWithRequestItem(item, validateAcuurateSearchRequest,
                                         parseAccurateSearchResultDataForVideoAlbum);
}

bool validateAcuurateSearchRequest(DataCenter&, RequestItem& item)
{
    item.setDefaultResponseSettingWithNotifyName(QString::fromUtf8(kNotificationGotAcuurateSearchResult), {}, {});
    const auto* input = dynamic_cast<UserInputRequestItem*>(&item);
    if (!input || !acceptableSearch(*input))
        return false;
    const auto& c = config();
    const SearchSettings settings = searchSettings();
    // A scope of -1 means no restriction by number: "all" is then sent empty, while a scope of 0
    // is sent as "0".
    const int scope = settings.globalSearchScope;
    const QString filter = settings.globalSearchFilter;
    setFilledURL(item,
                 QString::fromUtf8("%@/search2/keyword/album.json?api_key=%@&key=%@&fee=%d&o=%d&ds=%@&all=%@&plat=%@&sver=%@"
                   "&partner=%@"),
                 c.openAPIUrlBase(),
                 {c.getOpenApiKey(), input->userInput, QString::number(input->feeType),
                  QString::number(input->searchOrderType), filter, scope == -1 ? u""_s : QString::number(scope),
                  c.plat(), c.appVersion(), c.partnerID()});
    return true;
}

QVariant parseAccurateSearchResultDataForVideoAlbum(DataParser&, const QString& text)
{
    const auto answer = answerWithStatus(text, 200);
    // Without a "data" dictionary the result is an invalid QVariant. With one, the result is a
    // map, which may be empty when there is neither a star nor an album.
    if (!answer || !isDictionary(answer->value(u"data"_s)))
        return QVariant();
    const QVariantMap data = answer->value(u"data"_s).toMap();
    QVariantMap result;
    const QVariant star = data.value(u"star"_s);
    // The star key is set only for a dictionary with content, so its absence in the result means
    // that no artist matched.
    if (isDictionary(star) && !star.toMap().isEmpty())
        result.insert(QString::fromUtf8(kAccurateSearchResultKeyStar), QVariant::fromValue(ArtistItem::initWithDictionary(star)));
    const QVariant albums = data.value(u"albums"_s);
    // The albums key is likewise left out for a missing or empty array. If the array holds
    // elements but none is a dictionary, the key is there with an empty list.
    if (isArray(albums) && !albums.toList().isEmpty()) {
        QVariantList list;
        // Elements that are no dictionaries are skipped. The album is wrapped as VideoAlbumPtr,
        // the base pointer type, because a QVariant remembers the exact type stored and a receiver
        // reading VideoAlbumPtr would not get it from a pointer to SearchVideoAlbum.
        for (const QVariant& element : albums.toList())
            if (isDictionary(element))
                list.append(QVariant::fromValue(
                    VideoAlbumPtr(SearchVideoAlbum::videoAlbumWithJSONDictionary(element.toMap()))));
        result.insert(QString::fromUtf8(kAccurateSearchResultKeyAlbums), list);
    }
    return result;
}

// ------------------------------------------------------------ fuzzy search

int requestAmbiguouseSearchResultByKeyword(DataCenter& dc, const QString& keyword, int feeType, int orderType,
                                           int pageNumber, int pageSize)
{
    auto item = std::make_shared<UserInputRequestItem>();
    item->userInput = keyword;
    item->feeType = feeType;
    item->searchOrderType = orderType;
    // The numbers become text since the item keeps page and size as strings; page 0 becomes "0"
    // and is refused by the validate function, so pages count from 1.
    item->page = QString::number(pageNumber);
    item->size = QString::number(pageSize);
    return requestAmbiguouseSearchResult(dc, item);
}

int requestAmbiguouseSearchResult(DataCenter& dc, const std::shared_ptr<UserInputRequestItem>& item)
{
    return dc.sendRequestWithRequestItem(item, validateAmbiguouseSearchRequest,
                                         parseAmbiguouseSearchResultDataForVideoAlbum);
}

bool validateAmbiguouseSearchRequest(DataCenter&, RequestItem& item)
{
    item.setDefaultResponseSettingWithNotifyName(QString::fromUtf8(kNotificationGotAmbiguouseSearchResult), {}, {});
    const auto* input = dynamic_cast<UserInputRequestItem*>(&item);
    // Beyond the shared check, this search needs a page and a size, both positive; a ready item
    // with either left empty is refused.
    if (!input || !acceptableSearch(*input) || !positiveNumberText(item.page) || !positiveNumberText(item.size))
        return false;
    const auto& c = config();
    const bool ugc = searchSettings().globalSearchIncludingUgc;
    // The values follow the placeholders one for one. The empty string belongs to c and must stay
    // in the list, or t and everything after it would move up a place.
    setFilledURL(item,
                 QString::fromUtf8("%@/search2/keyword/video.json?api_key=%@&key=%@&fee=%d&o=%d&page=%@&pageSize=%@&c=%@&t=%d"
                   "&plat=%@&sver=%@&partner=%@"),
                 c.openAPIUrlBase(),
                 {c.getOpenApiKey(), input->userInput, QString::number(input->feeType),
                  QString::number(input->searchOrderType), item.page, item.size, u""_s, QString::number(ugc ? 1 : 0),
                  c.plat(), c.appVersion(), c.partnerID()});
    return true;
}

QVariant parseAmbiguouseSearchResultDataForVideoAlbum(DataParser&, const QString& text)
{
    const auto answer = answerWithStatus(text, 200);
    const QVariant data = answer ? answer->value(u"data"_s) : QVariant();
    // A missing "videos" array counts as failure and gives an invalid QVariant, while an empty one
    // gives a map with an empty list.
    if (!isDictionary(data) || !isArray(data.toMap().value(u"videos"_s)))
        return QVariant();
    const QVariantMap d = data.toMap();
    QVariantList albums;
    // Elements that are no dictionaries, or from which no album can be built, are left out without
    // failing the page.
    for (const QVariant& element : d.value(u"videos"_s).toList())
        if (isDictionary(element))
            if (auto album = VideoAlbum::videoAlbumWithAlbumInfoJSONDictionary(element.toMap()))
                albums.append(QVariant::fromValue(album));
    // The total is the service's own count, not the length of this list: with a count of 120 and
    // 20 videos on the page, the receiver gets 120 and up to 20 albums. Without a count it is 0,
    // even if there are albums.
    return QVariantMap{{QString::fromUtf8(kAmbiguouseSearchResultKeyTotalCount), d.contains(u"count"_s) ? d.value(u"count"_s) : 0},
                       {QString::fromUtf8(kAmbiguouseSearchResultKeyVideoList), albums}};
}

// ------------------------------------------------------------ outside-site play information

int request3rdPartVideoPlayInfoByVideoId(DataCenter& dc, const QString& videoID)
{
    auto item = std::make_shared<VideoRequestItem>();
    item->videoID = videoID;
    return request3rdPartVideoPlayInfo(dc, item);
}

int request3rdPartVideoPlayInfo(DataCenter& dc, const std::shared_ptr<VideoRequestItem>& item)
{
    return dc.sendRequestWithRequestItem(item, validate3rdPartVideoPlayInfoRequest,
                                         parse3rdPartVideoPlayInfoDataForVideoAlbum);
}

bool validate3rdPartVideoPlayInfoRequest(DataCenter&, RequestItem& item)
{
    item.setDefaultResponseSettingWithNotifyName(QString::fromUtf8(kNotificationGot3rdPartVideoPlayInfo), {}, {});
    const auto* video = dynamic_cast<VideoRequestItem*>(&item);
    // The ID is refused when it reads as the number 0, but it is the original text that goes into
    // the path.
    if (!video || integerValue(video->videoID) == 0)
        return false;
    const auto& c = config();
    setFilledURL(item, u"%@/video/webVideoInfo/%@.json?api_key=%@&plat=%@&sver=%@&partner=%@"_s, c.openAPIUrlBase(),
                 {video->videoID, c.getOpenApiKey(), c.plat(), c.appVersion(), c.partnerID()});
    return true;
}

QVariant parse3rdPartVideoPlayInfoDataForVideoAlbum(DataParser&, const QString& text)
{
    // Parsed separately because a wrong answer is returned as its whole JSON value. A receiver
    // must therefore check whether it got a VideoItem pointer or that raw value.
    const QVariant parsed = parsedJSON(text);
    const auto answer = answerWithStatus(text, 200);
    if (!answer || !isDictionary(answer->value(u"data"_s)))
        return parsed;
    const auto record = CategoryVideoDataAdapter::dataFrom3rdPartVideoInfo(answer->value(u"data"_s));
    // If the adapter yields no record, the item is built from an empty map, so a good answer still
    // produces a VideoItem pointer.
    return QVariant::fromValue(std::make_shared<VideoItem>(record.value_or(QVariantMap())));
}

} // namespace SearchExtend
