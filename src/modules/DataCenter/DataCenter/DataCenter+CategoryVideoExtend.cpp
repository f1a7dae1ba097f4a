/*
 * Asks the open API for albums, their videos, single videos and usage figures, and turns the JSON
 * answers into values. A request function that takes plain ids builds an item and passes it to its
 * counterpart that takes one, which sends it with a validate and a parse function. The validate
 * step reads address, key and version from the shared ConfigurationCenter, so they are as current
 * as the moment it runs. On failure some parse steps give an empty QVariant and others the marker
 * of DataParser::getInvalidDataDict(), so a receiver has to know which one its endpoint uses.
 */
#include "modules/DataCenter/DataCenter/DataCenter+CategoryVideoExtend.h"

#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoInfo.h"
#include "modules/Utility/Classes/JSONObject/JSONText.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

using namespace Shortcuts;

namespace CategoryVideoExtend {

namespace {

// Gives null when the item is not a VideoRequestItem, and the validate steps then refuse it. The
// cast goes by the dynamic type, so a copy of an item has to keep its derived type to pass.
VideoRequestItem* videoItem(RequestItem& item)
{
    return dynamic_cast<VideoRequestItem*>(&item);
}

// The decoded answer when it is a dictionary whose "status" is 200.
std::optional<QVariantMap> okAnswer(const QString& text)
{
    const auto dict = JSON::JSONDictionary(text);
    // Text that is no JSON dictionary and a dictionary with another status end the same way, so
    // callers cannot tell the two apart.
    if (!dict || integerForKey(*dict, u"status"_s) != 200)
        return std::nullopt;
    return dict;
}

// The "data" dictionary when its own "status" (1 when missing) is 1.
std::optional<QVariantMap> validVideoData(const QVariantMap& answer)
{
    const QVariant data = answer.value(u"data"_s);
    // This status is separate from the outer one. {"status":200,"data":{"vid":7}} passes because
    // the missing inner status counts as 1, while {"status":200,"data":{"status":0}} gives
    // nothing.
    if (!isDictionary(data) || integerForKey(data.toMap(), u"status"_s, 1) != 1)
        return std::nullopt;
    return data.toMap();
}

} // namespace

// ------------------------------------------------------------ album information

int requestCategoryVideoDetail(DataCenter& dc, int albumID)
{
    auto item = std::make_shared<VideoRequestItem>();
    item->subjectID = QString::number(albumID);
    return requestCategoryVideoDetailWithRequestItem(dc, item);
}

int requestCategoryVideoDetailWithRequestItem(DataCenter& dc, const std::shared_ptr<VideoRequestItem>& item)
{
    return dc.sendRequestWithRequestItem(item, validateCategoryVideoDetail, parseCategoryVideoDetailData);
}

bool validateCategoryVideoDetail(DataCenter&, RequestItem& item)
{
    item.setDefaultResponseSettingWithNotifyName(QString::fromUtf8(kNotificationGotCategoryVideoDetailResult), {}, {});
    auto* video = videoItem(item);
    // An album id of 0 given to requestCategoryVideoDetail arrives here as the text "0" and is
    // refused before a URL is built.
    if (!video || integerValue(video->subjectID) == 0)
        return false;
    item.loadImdiately = true;
    item.httpType = RequestHttpTypeGet;
    item.cachePolicy = 2;
    // A positive value set by the caller stays; 0 or less becomes 600.
    if (item.cacheSecond <= 0)
        item.cacheSecond = 600;
    const auto& c = ConfigurationCenter::sharedCenter();
    // The id goes in as the number read from the text, not as the text itself. The last arg call
    // fills %3 to %6 in one pass, so a percent sign inside one of those values is not taken for a
    // placeholder.
    item.finalUrl = u"%1/set/info2/%2.json?api_key=%3&plat=%4&sver=%5&partner=%6"_s
                        .arg(c.openAPIUrlBase())
                        .arg(integerValue(video->subjectID))
                        .arg(c.getOpenApiKey(), c.plat(), c.appVersion(), c.partnerID());
    return true;
}

// Makes no status check: whatever parses as JSON is passed on, an answer that reports an error
// included. Text that does not parse gives an empty QVariant.
QVariant parseCategoryVideoDetailData(DataParser&, const QString& text)
{
    return JSON::parse(text).value_or(QVariant());
}

// ------------------------------------------------------------ pages

int requestCategoryVideosByPage(DataCenter& dc, int albumID, int page, int size, bool orderReverse)
{
    // Size 0 has to pass, because requestCategoryVideos sends it. The page is not checked.
    if (albumID < 0 || size < 0)
        return 0;
    auto item = std::make_shared<VideoRequestItem>();
    item->subjectID = QString::number(albumID);
    item->page = QString::number(page);
    item->size = QString::number(size);
    item->orderReverse = orderReverse;
    item->cachePolicy = 1;
    // The validate step takes the notification name from the item, so it must be set before the
    // item is sent.
    item->notificationName = QString::fromUtf8(kNotificationGotCategoryVideosByPageResult);
    item->useNotification = true;
    return requestCategoryVideosByPageWithRequestItem(dc, item);
}

// Whoever calls this directly must fill in notificationName, subjectID, page and size, since the
// validate step supplies no defaults for them.
int requestCategoryVideosByPageWithRequestItem(DataCenter& dc, const std::shared_ptr<VideoRequestItem>& item)
{
    return dc.sendRequestWithRequestItem(item, validateCategoryVideoByPage,
                                         parseCategoryVideoByPageDataForVideoAlbum);
}

int requestCategoryVideos(DataCenter& dc, int albumID)
{
    // Page and size go out as "page=0&pagesize=0", and what they select is up to the server.
    return requestCategoryVideosByPage(dc, albumID, 0, 0, false);
}

int requestCategoryVideosWithRequestItem(DataCenter& dc, const std::shared_ptr<VideoRequestItem>& item)
{
    return requestCategoryVideosByPageWithRequestItem(dc, item);
}

bool validateCategoryVideoByPage(DataCenter&, RequestItem& item)
{
    // Hands the item's own name back in, so the caller's choice of notification holds; the album
    // detail step uses a fixed name instead.
    item.setDefaultResponseSettingWithNotifyName(item.notificationName, {}, {});
    auto* video = videoItem(item);
    if (!video)
        return false;
    item.loadImdiately = true;
    item.httpType = RequestHttpTypeGet;
    const auto& c = ConfigurationCenter::sharedCenter();
    item.finalUrl = u"%1/set/list2/%2.json?page=%3&pagesize=%4&api_key=%5&playurls=1&plat=%6&sver=%7&partner=%8"_s
                        .arg(c.openAPIUrlBase(), video->subjectID, item.page, item.size, c.getOpenApiKey(),
                             c.plat(), c.appVersion(), c.partnerID());
    // The parameter is left out for the normal order rather than sent as 0.
    if (video->orderReverse)
        item.finalUrl += u"&order=1"_s;
    return true;
}

QVariant parseCategoryVideoByPageDataForVideoAlbum(DataParser&, const QString& text)
{
    const auto answer = okAnswer(text);
    if (!answer)
        return QVariant();
    const QVariantMap data = dictionaryForKey(*answer, u"data"_s);
    QVariantList videos;
    for (const QVariant& element : arrayForKey(data, u"videos"_s)) {
        // Elements that are no dictionaries are dropped, so the list can be shorter than "count"
        // says.
        if (!isDictionary(element))
            continue;
        const QVariantMap entry = element.toMap();
        const QVariant inner = entry.value(u"map"_s);
        // Entries come in two shapes and leave in one: {"map":{"vid":5}} and {"vid":5} both become
        // {"vid":5}.
        videos.append(isDictionary(inner) ? inner : QVariant(entry));
    }
    // Copied from the server's answer, not counted from the list: when it is missing the result
    // says 0, even if videos were found.
    const QVariant count = data.contains(u"count"_s) ? data.value(u"count"_s) : QVariant(0);
    return QVariantMap{{u"count"_s, count}, {u"videos"_s, videos}};
}

// ------------------------------------------------------------ one video

int requestCategoryVideoItemByVidWithRequestItem(DataCenter& dc, const std::shared_ptr<VideoRequestItem>& item)
{
    return dc.sendRequestWithRequestItem(item, validateCategoryVideoItemByVid,
                                         parseCategoryVideoItemByPVidForVideoAlbum);
}

bool validateCategoryVideoItemByVid(DataCenter&, RequestItem& item)
{
    // Passes on the caller's succeed and failed methods as well as the name, so all three must be
    // on the item before it is sent.
    item.setDefaultResponseSettingWithNotifyName(item.notificationName, item.succeedMethod, item.failedMethod);
    auto* video = videoItem(item);
    if (!video)
        return false;
    item.loadImdiately = true;
    item.httpType = RequestHttpTypeGet;
    // A videoTypeID of "9001" gives ugc=1; any other, an empty one included, gives ugc=2.
    const int ugc = integerValue(video->videoTypeID) == 9001 ? 1 : 2;
    item.finalUrl = u"%1/video/info/%2.json?%3&ugc=%4&playurls=1"_s
                        .arg(ConfigurationCenter::sharedCenter().openAPIUrlBase(), video->videoID, ConfigurationCenter::sharedCenter().getOpenAPIParamsString())
                        .arg(ugc);
    return true;
}

QVariant parseCategoryVideoItemByPVidForVideoAlbum(DataParser&, const QString& text)
{
    const auto answer = okAnswer(text);
    if (!answer)
        return QVariant();
    // An outer status of 200 is not enough: the data must pass its own check too, or the result is
    // an empty QVariant.
    const auto data = validVideoData(*answer);
    return data ? QVariant(*data) : QVariant();
}

int requestVideoPlayInfoWithRequestItem(DataCenter& dc, const std::shared_ptr<VideoRequestItem>& item)
{
    return dc.sendRequestWithRequestItem(item, validateVideoPlayInfo, parseVideoPlayInfoData);
}

bool validateVideoPlayInfo(DataCenter&, RequestItem& item)
{
    item.setDefaultResponseSettingWithNotifyName(QString::fromUtf8(kNotificationGotVideoPlayInfo), {}, {});
    auto* video = videoItem(item);
    // The number is used for this test only; the URL below takes the id as text.
    if (!video || video->videoID.isEmpty() || integerValue(video->videoID) == 0)
        return false;
    item.loadImdiately = true;
    item.httpType = RequestHttpTypeGet;
    const auto& c = ConfigurationCenter::sharedCenter();
    // The parameter names differ from the fields: sid takes categoryID, c takes videoTypeID and
    // cateCode takes videoSubTypeID. Values are matched to placeholders by position, so keep their
    // order.
    item.finalUrl = u"%1/video/playinfo/%2.json?api_key=%3&sid=%4&c=%5&cateCode=%6&plat=%7&sver=%8&partner=%9"_s
                        .arg(c.openAPIUrlBase(), video->videoID, c.getOpenApiKey(), video->categoryID,
                             video->videoTypeID, video->videoSubTypeID, c.plat(), c.appVersion(), c.partnerID());
    return true;
}

QVariant parseVideoPlayInfoData(DataParser&, const QString& text)
{
    const auto answer = okAnswer(text);
    const auto data = answer ? validVideoData(*answer) : std::nullopt;
    // A failure at either status level gives the marker here, not the empty QVariant of the
    // single-video parse above.
    if (!data)
        return DataParser::getInvalidDataDict();
    auto item = std::make_shared<VideoItem>(*data);
    // The interval is read from the configuration at parse time, and the item is stamped before
    // anyone receives it. The receiver must read the QVariant back as the same shared pointer
    // type.
    item->refreshTimestampWithExpiringTimeInterval(ConfigurationCenter::sharedCenter().playURLsExpiringTimeInterval());
    return QVariant::fromValue(item);
}

// ------------------------------------------------------------ usage figures

int requestVideoUsingProductionData(DataCenter& dc, const QStringList& pairs)
{
    auto item = std::make_shared<RequestItem>();
    // The validate step looks the pairs up under this same key, so the two must change together.
    item->userInfo = QVariantMap{{u"videoids"_s, QVariant(pairs)}};
    return requestVideoUsingProductionDataWithRequestItem(dc, item);
}

int requestVideoUsingProductionDataWithRequestItem(DataCenter& dc, const RequestItemPtr& item)
{
    return dc.sendRequestWithRequestItem(item, validateVideoUsingProductionData, parseVideoUsingProductionData);
}

bool validateVideoUsingProductionData(DataCenter&, RequestItem& item)
{
    item.setDefaultResponseSettingWithNotifyName(QString::fromUtf8(kNotificationGotUsingProductionData), {}, {});
    const QVariant pairs = item.userInfo.toMap().value(u"videoids"_s);
    // The same condition makes makeupUsingProductionDataPostingParams throw. Testing it first
    // turns an empty list into a plain refusal instead of an exception.
    if (!isArray(pairs) || pairs.toList().isEmpty())
        return false;
    item.loadImdiately = true;
    item.httpType = RequestHttpTypePost;
    item.additionalParams = makeupUsingProductionDataPostingParams(pairs);
    const auto& c = ConfigurationCenter::sharedCenter();
    item.finalUrl = u"%1/set/info_new.json?api_key=%2&plat=%3&sver=%4&partner=%5"_s
                        .arg(c.openAPIUrlBase(), c.getOpenApiKey(), c.plat(), c.appVersion(), c.partnerID());
    return true;
}

QVariantMap makeupUsingProductionDataPostingParams(const QVariant& pairs)
{
    if (!isArray(pairs) || pairs.toList().isEmpty())
        throw std::invalid_argument("error");
    QString value;
    // The last pair gets its semicolon too: "1_2" and "3_4" become "1_2;3_4;".
    for (const QVariant& pair : pairs.toList())
        value += descriptionText(pair) + QLatin1Char(';');
    return {{u"cid_sid_pairs"_s, value}};
}

// Has three outcomes: the invalid marker when the answer itself failed, an empty QVariant when it
// succeeded without any videos, and otherwise the list as the server sent it.
QVariant parseVideoUsingProductionData(DataParser&, const QString& text)
{
    const auto answer = okAnswer(text);
    if (!answer)
        return DataParser::getInvalidDataDict();
    const QVariant data = answer->value(u"data"_s);
    if (!isDictionary(data))
        return QVariant();
    const QVariant videos = data.toMap().value(u"videos"_s);
    if (!isArray(videos) || videos.toList().isEmpty())
        return QVariant();
    return videos;
}

} // namespace CategoryVideoExtend
