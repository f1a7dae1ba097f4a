/*
 * Talks to the open API's channel endpoints: channel list, columns, filters, video lists, search
 * and activity zone. The request functions go through sendOpenChannelItem, which gives DataCenter
 * the item with a validator that prepares it and a parser for the answer. Except for the activity
 * zone, parsers return getInvalidDataDict() for text that is not a dictionary with status 200; the
 * channel and filter parsers return an invalid QVariant when the status is good but nothing usable
 * follows. The channel, column and filter parsers also compare the new list with
 * ChannelDataManager, so their result depends on that shared state.
 */
#include "modules/DataCenter/DataCenter/DataCenter+OpenChannelExtend.h"

#include "modules/DataCenter/DataCenter/SupportItems/ChannelItem.h"
#include "modules/DataCenter/DataCenter/SupportItems/ModualItem.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoAlbum.h"
#include "modules/DataCenter/DataManager/ChannelDataManager.h"
#include "modules/Utility/Classes/JSONObject/JSONText.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"

using namespace Qt::StringLiterals;

using namespace Shortcuts;

namespace OpenChannelExtend {

namespace {

// A null item is replaced by a plain RequestItem, which is enough for endpoints that need no
// input. The column video and search requests still refuse it, because their validators cast to
// ChannelRequestItem.
int sendOpenChannelItem(DataCenter& dc, const RequestItemPtr& item, const ValidateMethod& validate, const ParseMethod& parse)
{
    return dc.sendRequestWithRequestItem(item ? item : std::make_shared<RequestItem>(), validate, parse);
}

// The "data" of a dictionary answer whose "status" is 200.
std::optional<QVariantMap> okData(const QString& text)
{
    const auto dict = JSON::JSONDictionary(text);
    if (!dict || integerForKey(*dict, u"status"_s) != 200)
        return std::nullopt;
    // Once the status is 200 the result is never nullopt, whatever "data" looks like. Parsers that
    // must tell a missing "data" from an empty one check it themselves instead of calling this.
    return dictionaryForKey(*dict, u"data"_s);
}

// The dictionary entries of a list, in order.
QList<QVariantMap> dictionaryEntries(const QVariant& list)
{
    QList<QVariantMap> out;
    for (const QVariant& element : list.toList())
        if (isDictionary(element))
            out.append(element.toMap());
    return out;
}

// Handed on as the server sent it, without conversion; an invalid QVariant when the key is
// missing.
QVariant countOf(const QVariantMap& data)
{
    return data.value(u"count"_s);
}

// "count" is the server's number, not the length of "videos". With a count of 50 and 20 entries,
// one of which VideoAlbum turns down, the result says 50 and holds 19 albums.
QVariant videoAlbumList(const QString& text)
{
    const auto data = okData(text);
    if (!data)
        return DataParser::getInvalidDataDict();
    QVariantList videos;
    for (const QVariantMap& entry : dictionaryEntries(data->value(u"videos"_s)))
        if (auto album = VideoAlbum::videoAlbumWithAlbumInfoJSONDictionary(entry))
            videos.append(QVariant::fromValue(album));
    return QVariantMap{{u"count"_s, countOf(*data)}, {u"videos"_s, videos}};
}

} // namespace

// ------------------------------------------------------------ channel list

int requestOpenChannelList(DataCenter& dc)
{
    return requestOpenChannelList(dc, nullptr);
}

int requestOpenChannelList(DataCenter& dc, const RequestItemPtr& item)
{
    return sendOpenChannelItem(dc, item, validateOpenChannelListRequest, parseOpenChannelListRequest);
}

bool validateOpenChannelListRequest(DataCenter&, RequestItem& item)
{
    item.setDefaultResponseSettingWithNotifyName(QString::fromUtf8(kNotificationGotChannelList), {}, {});
    item.loadImdiately = true;
    const auto& c = ConfigurationCenter::sharedCenter();
    // One arg() call with all values replaces them in a single pass, so a "%" inside a value is
    // not taken for a placeholder. plat comes before api_key here but after it in the search and
    // activity addresses, so an argument list cannot be copied between them.
    item.finalUrl = u"%1/mobile/channel/list.json?plat=%2&api_key=%3&sver=%4&partner=%5"_s
                        .arg(c.openAPIUrlBase(), c.plat(), c.getOpenApiKey(), c.appVersion(), c.partnerID());
    return true;
}

QVariant parseOpenChannelListRequest(DataParser&, const QString& text)
{
    const auto dict = JSON::JSONDictionary(text);
    if (!dict || integerForKey(*dict, u"status"_s) != 200)
        return DataParser::getInvalidDataDict();
    const QVariant data = dict->value(u"data"_s);
    // A good status without a "data" dictionary gives an invalid QVariant, which receivers can
    // tell from the invalid-data dictionary returned above.
    if (!isDictionary(data))
        return QVariant();
    ChannelList channels;
    for (const QVariantMap& entry : dictionaryEntries(data.toMap().value(u"cateCodes"_s)))
        channels.append(ChannelItem::initWithDictionary(entry, true));
    // An empty list counts as no answer. Returning before the comparison keeps it from being
    // reported as an update that removes every channel.
    if (channels.isEmpty())
        return QVariant();
    // The full list is delivered whether or not it changed; hasUpdate is just the reverse of this
    // comparison.
    const bool equal = ChannelDataManager::sharedInstance().isChannelsBasicInfoEqualToNewChannels(channels);
    return QVariantMap{{u"hasUpdate"_s, !equal}, {u"channelList"_s, toVariantList(channels)}};
}

// ------------------------------------------------------------ columns

int requestOpenTopicList(DataCenter& dc, const RequestItemPtr& item)
{
    return sendOpenChannelItem(dc, item, validateOpenTopicListRequest, parseOpenTopicListRequest);
}

bool validateOpenTopicListRequest(DataCenter&, RequestItem& item)
{
    item.setDefaultResponseSettingWithNotifyName(QString::fromUtf8(kNotificationGotTopicList), {}, {});
    item.loadImdiately = true;
    const auto& c = ConfigurationCenter::sharedCenter();
    // categoryID is what goes out as cateCode here, as in the activity zone request. The video
    // list and search requests take cateCode from the ChannelRequestItem field instead.
    item.finalUrl = u"%1/mobile/column/list.json?plat=%2&api_key=%3&sver=%4&partner=%5&cateCode=%6"_s
                        .arg(c.openAPIUrlBase(), c.plat(), c.getOpenApiKey(), c.appVersion(), c.partnerID(),
                             item.categoryID.isNull() ? u""_s : item.categoryID);
    return true;
}

QVariant parseOpenTopicListRequest(DataParser&, const QString& text)
{
    const auto data = okData(text);
    if (!data)
        return DataParser::getInvalidDataDict();
    ChannelTopicList topics;
    for (const QVariantMap& entry : dictionaryEntries(data->value(u"columns"_s)))
        topics.append(ChannelTopicItem::initWithDictionary(entry));
    // Unlike the channel and filter lists, an empty column list is a valid result: it is compared
    // too, and delivered as an empty topicList.
    const bool equal = ChannelDataManager::sharedInstance().isUpdatingChannelTopicInfoEqualToNewTopics(topics);
    return QVariantMap{{u"hasUpdate"_s, !equal}, {u"topicList"_s, toVariantList(topics)}};
}

// ------------------------------------------------------------ filters

int requestOpenFilterList(DataCenter& dc, const RequestItemPtr& item)
{
    return sendOpenChannelItem(dc, item, validateOpenFilterListRequest, parseOpenFilterListRequest);
}

bool validateOpenFilterListRequest(DataCenter&, RequestItem& item)
{
    // No address is built in this validator; finalUrl stays as the caller set it. It is also the
    // one validator here that turns loadImdiately off.
    item.setDefaultResponseSettingWithNotifyName(QString::fromUtf8(kNotificationGotFilterList), {}, {});
    item.loadImdiately = false;
    return true;
}

QVariant parseOpenFilterListRequest(DataParser&, const QString& text)
{
    const auto dict = JSON::JSONDictionary(text);
    if (!dict || integerForKey(*dict, u"status"_s) != 200)
        return DataParser::getInvalidDataDict();
    const QVariant data = dict->value(u"data"_s);
    if (!isDictionary(data))
        return QVariant();
    ChannelFilterList filters;
    for (const QVariantMap& entry : dictionaryEntries(data.toMap().value(u"categorys"_s)))
        filters.append(ChannelFilterItem::initWithDictionary(entry));
    // As with channels, a list without usable entries ends here, before the comparison, so it
    // never shows up as a change of filters.
    if (filters.isEmpty())
        return QVariant();
    const bool equal = ChannelDataManager::sharedInstance().isUpdatingFilterInfoEqualToNewFilters(filters);
    return QVariantMap{{u"hasUpdate"_s, !equal}, {u"filterList"_s, toVariantList(filters)}};
}

// ------------------------------------------------------------ video lists

int requestOpenVideoList(DataCenter& dc, const std::shared_ptr<ChannelRequestItem>& item)
{
    return sendOpenChannelItem(dc, item, validateOpenVideoListRequest, parseOpenVideoListRequestForVideoAlbum);
}

bool validateOpenVideoListRequest(DataCenter&, RequestItem& item)
{
    item.setDefaultResponseSettingWithNotifyName(QString::fromUtf8(kNotificationGotVideoList), {}, {});
    auto* channel = dynamic_cast<ChannelRequestItem*>(&item);
    // The column supplies the address, so a missing topicItem or an empty requestUrl is refused. A
    // plain RequestItem fails the cast and is refused as well.
    if (!channel || !channel->topicItem || channel->topicItem->requestUrl.isEmpty())
        return false;
    item.validateWithDefaultPageAndSize();
    item.loadImdiately = true;
    item.cachePolicy = 1;
    const auto& topic = *channel->topicItem;
    // requestUrl and the parameter string are joined with nothing between them, so any separator
    // has to come from one of the two, and the query must have begun before "&cateCode". The
    // single arg() pass also leaves percent escapes inside requestUrl untouched.
    item.finalUrl = u"%1%2&cateCode=%3&columnId=%4&columnType=%5&page=%6&pageSize=%7&act=1"_s
                        .arg(topic.requestUrl, ConfigurationCenter::sharedCenter().getOpenAPIParamsString(), channel->cateCode, topic.topicID,
                             topic.topicType, item.page, item.size);
    return true;
}

QVariant parseOpenVideoListRequestForVideoAlbum(DataParser&, const QString& text)
{
    return videoAlbumList(text);
}

QVariant parseOpenVideoListRequest(DataParser&, const QString& text)
{
    return videoAlbumList(text);
}

int requestOpenSearchVideoList(DataCenter& dc, const std::shared_ptr<ChannelRequestItem>& item)
{
    return sendOpenChannelItem(dc, item, validateOpenSearchVideoListRequest, parseOpenSearchVideoListRequestForVideoAlbum);
}

bool validateOpenSearchVideoListRequest(DataCenter&, RequestItem& item)
{
    item.setDefaultResponseSettingWithNotifyName(QString::fromUtf8(kNotificationGotSearchVideoList), {}, {});
    auto* channel = dynamic_cast<ChannelRequestItem*>(&item);
    // Only the item's type is checked. No topicItem is needed, and an empty searchKey is not
    // refused, so a search can rest on filters alone.
    if (!channel)
        return false;
    item.validateWithDefaultPageAndSize();
    item.loadImdiately = true;
    item.cachePolicy = 1;
    auto orEmpty = [](const QString& text) { return text.isNull() ? u""_s : text; };
    QString pairs;
    // Each filter brings its own leading "&", so an empty filterDict adds nothing to the address.
    // A single filter "area" with the value "2" gives "&area=2".
    for (auto it = channel->filterDict.constBegin(); it != channel->filterDict.constEnd(); ++it)
        pairs += u"&%1=%2"_s.arg(it.key(), descriptionText(it.value()));
    const auto& c = ConfigurationCenter::sharedCenter();
    // The address is joined from two formats, and the second counts from %1 again. pairs goes
    // last, directly behind cateCode: with cateCode 7 and the area filter above, the address ends
    // in "cateCode=7&area=2".
    item.finalUrl = u"%1/search2/album.json?api_key=%2&plat=%3&sver=%4&partner=%5&key=%6&c=%7&o=%8&page=%9"_s
                        .arg(c.openAPIUrlBase(), c.getOpenApiKey(), c.plat(), c.appVersion(), c.partnerID(),
                             orEmpty(channel->searchKey), orEmpty(item.categoryID), orEmpty(channel->orderValue),
                             item.page)
        + u"&pageSize=%1&cateCode=%2%3"_s.arg(item.size, orEmpty(channel->cateCode), pairs);
    return true;
}

QVariant parseOpenSearchVideoListRequestForVideoAlbum(DataParser&, const QString& text)
{
    return videoAlbumList(text);
}

QVariant parseOpenNewHomePageModualListRequest(DataParser&, const QString& text)
{
    const auto data = okData(text);
    if (!data)
        return DataParser::getInvalidDataDict();
    QVariantList models;
    // Every dictionary entry becomes a ModualItem; there is no second check that drops entries, as
    // there is for albums in videoAlbumList.
    for (const QVariantMap& entry : dictionaryEntries(data->value(u"models"_s)))
        models.append(QVariant::fromValue(std::make_shared<ModualItem>(entry)));
    return QVariantMap{{u"count"_s, countOf(*data)}, {u"models"_s, models}};
}

// ------------------------------------------------------------ activity zone

int requestActivityZoneWithRequestItem(DataCenter& dc, const RequestItemPtr& item)
{
    return sendOpenChannelItem(dc, item, validateActivityZoneDataRequest, parseActivityZoneResultData);
}

bool validateActivityZoneDataRequest(DataCenter&, RequestItem& item)
{
    item.setDefaultResponseSettingWithNotifyName(QString::fromUtf8(kNotificationGotActivityZoneReslut), {}, {});
    item.loadImdiately = true;
    const auto& c = ConfigurationCenter::sharedCenter();
    item.finalUrl = u"%1/mobile/activity/info.json?api_key=%2&plat=%3&sver=%4&partner=%5&cateCode=%6"_s
                        .arg(c.openAPIUrlBase(), c.getOpenApiKey(), c.plat(), c.appVersion(), c.partnerID(),
                             item.categoryID.isNull() ? u""_s : item.categoryID);
    return true;
}

QVariant parseActivityZoneResultData(DataParser&, const QString& text)
{
    // The status is not looked at, so an answer reporting an error reaches receivers as its
    // decoded value. Text that is not JSON gives an invalid QVariant, not the invalid-data
    // dictionary of the other parsers.
    return JSON::parse(text).value_or(QVariant());
}

} // namespace OpenChannelExtend
