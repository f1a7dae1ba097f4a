/*
 * Requests the live channel list and a channel's programme guide, and turns the answers into item
 * objects. The functions taking a count pack their arguments into an item and go on to the ones
 * taking an item, which pass it to DataCenter with a validator and a parser. The live-app variants
 * differ from the normal ones only in the validator; parser and notification name are shared, so a
 * receiver cannot tell them apart by name. The parsers treat a failed status differently: the list
 * gives nothing, the guide gives the decoded answer.
 */
#include "modules/DataCenter/DataCenter/DataCenter+LiveExtend.h"

#include "modules/DataCenter/DataCenter/SupportManager/EndpointSupport.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"

using namespace Qt::StringLiterals;

using namespace EndpointSupport;
using namespace Shortcuts;

namespace LiveExtend {

namespace {

// Count 20 and page 2 become "n=20&p=2" in setListURL.
RequestItemPtr listItem(int count, int page)
{
    auto item = std::make_shared<RequestItem>();
    item->size = QString::number(count);
    item->page = QString::number(page);
    return item;
}

// tvId and dateString are read back in setGuideURL through a cast to LiveRequestItem, so the item
// has to be created as that type.
std::shared_ptr<LiveRequestItem> guideItem(int count, int page, int tvId, const QString& dateString)
{
    auto item = std::make_shared<LiveRequestItem>();
    item->size = QString::number(count);
    item->page = QString::number(page);
    item->tvId = tvId;
    item->dateString = dateString.isNull() ? u""_s : dateString;
    return item;
}

void setListURL(RequestItem& item, bool liveApp)
{
    item.setDefaultResponseSettingWithNotifyName(QString::fromUtf8(kNotificationGotLiveTVList), {}, {});
    const auto& c = config();
    setFilledURL(item, u"%@/tv_live/live/liveBroadcast.json?plat=%@&n=%@&p=%@&api_key=%@&sver=%@&partner=%@"_s,
                 c.openAPIUrlBase(), {c.plat(), item.size, item.page, c.getOpenApiKey(), c.appVersion(), c.partnerID()});
    // Has to follow the filling of the address. The query has already begun by then, hence the
    // leading "&".
    if (liveApp)
        item.finalUrl += u"&poid=10"_s;
}

void setGuideURL(RequestItem& item, bool liveApp)
{
    item.setDefaultResponseSettingWithNotifyName(QString::fromUtf8(kNotificationGotLiveTVInfo), {}, {});
    // Validators receive the base type, so the guide's own fields need a cast. A plain RequestItem
    // is not refused: it asks for tvId=0 with an empty idate.
    const auto* live = dynamic_cast<LiveRequestItem*>(&item);
    const auto& c = config();
    // The eight values after the host must keep the order of the placeholders. The tvId one is
    // written %d but is given text as well, made by QString::number.
    setFilledURL(item,
                 u"%@/tv_live/live/LiveDetail.json?plat=%@&n=%@&p=%@&tvId=%d&idate=%@&api_key=%@&sver=%@&partner=%@"_s,
                 c.openAPIUrlBase(),
                 {c.plat(), item.size, item.page, QString::number(live ? live->tvId : 0),
                  live ? live->dateString : u""_s, c.getOpenApiKey(), c.appVersion(), c.partnerID()});
    if (liveApp)
        item.finalUrl += u"&poid=10"_s;
}

} // namespace

int requestLiveTVListWithCount(DataCenter& dc, int count, int page)
{
    return requestLiveTVListWithRequestItem(dc, listItem(count, page));
}

int requestLiveTVListWithRequestItem(DataCenter& dc, const RequestItemPtr& item)
{
    return dc.sendRequestWithRequestItem(item, validateLiveTVListRequest, parseLiveTVListData);
}

int requestLiveTVListForLiveAppWithCount(DataCenter& dc, int count, int page)
{
    return requestLiveTVListForLiveAppWithRequestItem(dc, listItem(count, page));
}

int requestLiveTVListForLiveAppWithRequestItem(DataCenter& dc, const RequestItemPtr& item)
{
    return dc.sendRequestWithRequestItem(item, validateLiveForLiveAppTVListRequest, parseLiveTVListData);
}

int requestLiveTVInfoWithCount(DataCenter& dc, int count, int page, int tvId, const QString& dateString)
{
    return requestLiveTVInfoWithRequestItem(dc, guideItem(count, page, tvId, dateString));
}

int requestLiveTVInfoWithRequestItem(DataCenter& dc, const std::shared_ptr<LiveRequestItem>& item)
{
    return dc.sendRequestWithRequestItem(item, validateLiveTVInfoRequest, parseLiveTVInfoData);
}

int requestLiveTVInfoForLiveAppWithCount(DataCenter& dc, int count, int page, int tvId, const QString& dateString)
{
    return requestLiveTVInfoForLiveAppWithRequestItem(dc, guideItem(count, page, tvId, dateString));
}

int requestLiveTVInfoForLiveAppWithRequestItem(DataCenter& dc, const std::shared_ptr<LiveRequestItem>& item)
{
    return dc.sendRequestWithRequestItem(item, validateLiveTVInfoForLiveAppRequest, parseLiveTVInfoData);
}

bool validateLiveTVListRequest(DataCenter&, RequestItem& item)
{
    setListURL(item, false);
    // Set for the normal channel list only; the live-app list leaves the flag as it finds it.
    item.needsResponseNimbRequest = true;
    return true;
}

bool validateLiveForLiveAppTVListRequest(DataCenter&, RequestItem& item)
{
    setListURL(item, true);
    return true;
}

bool validateLiveTVInfoRequest(DataCenter&, RequestItem& item)
{
    setGuideURL(item, false);
    return true;
}

bool validateLiveTVInfoForLiveAppRequest(DataCenter&, RequestItem& item)
{
    setGuideURL(item, true);
    return true;
}

QVariant parseLiveTVListData(DataParser&, const QString& text)
{
    const auto answer = answerWithStatus(text, 200);
    if (!answer)
        return QVariant();
    const QVariantMap data = dictionaryForKey(*answer, u"data"_s);
    QVariantList items;
    // Elements that are not dictionaries are skipped, while "count" below stays the server's own
    // number. With a count of 3 and one such element among three, the list holds two items.
    for (const QVariant& element : arrayForKey(data, u"list"_s)) {
        if (!isDictionary(element))
            continue;
        auto item = std::make_shared<LiveVideoItem>();
        item->fromDictionary(element.toMap());
        items.append(QVariant::fromValue(item));
    }
    return QVariantMap{{u"count"_s, integerForKey(data, u"count"_s)}, {u"list"_s, items}};
}

QVariant parseLiveTVInfoData(DataParser&, const QString& text)
{
    // Decoded up front as the fallback: when the status is not 200 this value is returned
    // unchanged, so receivers must be ready for a shape other than the guide's.
    const QVariant parsed = parsedJSON(text);
    const auto answer = answerWithStatus(text, 200);
    if (!answer)
        return parsed;
    QVariantMap data = dictionaryForKey(*answer, u"data"_s);
    // One message serves the whole guide. Each programme below is handed the same dictionary after
    // its own fields are read, or an empty one when "tvMsg" is missing or not a dictionary.
    const QVariant message = data.value(u"tvMsg"_s);
    QVariantList programmes;
    for (const QVariant& element : arrayForKey(data, u"menu"_s)) {
        if (!isDictionary(element))
            continue;
        auto item = std::make_shared<LiveProgramItem>();
        item->fromDictionary(element.toMap());
        item->fillTVMsg(isDictionary(message) ? message.toMap() : QVariantMap());
        programmes.append(QVariant::fromValue(item));
    }
    // Replaces the raw "menu" and keeps the other keys of "data", "tvMsg" included, as they were
    // decoded. Without usable entries "menu" is an empty list, not a missing key.
    data.insert(u"menu"_s, programmes);
    return data;
}

} // namespace LiveExtend
