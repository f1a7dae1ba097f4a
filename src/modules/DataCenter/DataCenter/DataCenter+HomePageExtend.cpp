#include "modules/DataCenter/DataCenter/DataCenter+HomePageExtend.h"

#include "modules/DataCenter/DataCenter/SupportItems/ThemeItem.h"
#include "modules/DataCenter/DataCenter/SupportManager/EndpointSupport.h"
#include "modules/Utility/Classes/JSONObject/JSONText.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"

using namespace EndpointSupport;
using namespace Shortcuts;

namespace HomePageExtend {

namespace {

// A stored answer is used while current and the new one stored permanently.
void cacheAnswers(RequestItem& item)
{
    item.needsCacheResponse = true;
    item.getDataFromCache = true;
}

} // namespace

int requestFocusVideos(DataCenter& dc)
{
    return requestFocusVideosWithRequestItem(dc, std::make_shared<RequestItem>());
}

int requestFocusVideosWithRequestItem(DataCenter& dc, const RequestItemPtr& item)
{
    return dc.sendRequestWithRequestItem(item, validateFocusVideosRequest, parseFocusVideosData);
}

int requestHomePageTopics(DataCenter& dc)
{
    return requestHomePageTopicsWithRequestItem(dc, std::make_shared<RequestItem>());
}

int requestHomePageTopicsWithRequestItem(DataCenter& dc, const RequestItemPtr& item)
{
    return dc.sendRequestWithRequestItem(item, validateHomePageTopicsRequest, parseHomePageTopicsData);
}

int requestTopicVideosWithTopicID(DataCenter& dc, int topicID, const QString& page, const QString& size)
{
    auto item = std::make_shared<RequestItem>();
    item->categoryID = QString::number(topicID);
    item->page = page;
    item->size = size;
    return requestTopicVideos(dc, item);
}

int requestTopicVideos(DataCenter& dc, RequestItemPtr item)
{
    if (!item)
        item = std::make_shared<RequestItem>();
    return dc.sendRequestWithRequestItem(item, validateTopicVideosRequest, parseTopicVideoData);
}

int requestThemeInfoWithPageSize(DataCenter& dc, int size)
{
    auto item = std::make_shared<RequestItem>();
    item->size = QString::number(size);
    return requestThemeInfo(dc, item);
}

int requestThemeInfo(DataCenter& dc, const RequestItemPtr& item)
{
    return dc.sendRequestWithRequestItem(item, validateThemeInfoRequest, parseThemeInfoData);
}

bool validateFocusVideosRequest(DataCenter&, RequestItem& item)
{
    item.setDefaultResponseSettingWithNotifyName(S(kNotificationGotFocusVideos), {}, {});
    if (isTablet()) {
        setFilledURL(item, S("%@/api/tvhome.action?a=home&plat=1&sver=%@&mtype=1&mq=0&cus=2"), config().urlBase(),
                     {config().appVersion()});
        cacheAnswers(item);
    } else {
        setFilledURL(item, S("%@/client/tv/tvhome.action?device=ipad&n=%@&cus=2"), config().urlBase_yule(),
                     {item.size.isEmpty() ? S("7") : item.size});
    }
    item.loadImdiately = true;
    return true;
}

bool validateHomePageTopicsRequest(DataCenter&, RequestItem& item)
{
    item.setDefaultResponseSettingWithNotifyName(S(kNotificationGotHomePageTopics), {}, {});
    if (isTablet()) {
        setFilledURL(item, S("%@/api/topics.action?a=home&plat=1&sver=%@&mtype=1&mq=0&s="), config().urlBase(),
                     {config().appVersion()});
        cacheAnswers(item);
    } else {
        setFilledURL(item, S("%@/client/tv/topics.action?p=1&n="), config().urlBase_yule(), {});
    }
    item.loadImdiately = true;
    return true;
}

bool validateTopicVideosRequest(DataCenter&, RequestItem& item)
{
    item.setDefaultResponseSettingWithNotifyName(S(kNotificationGotTopicVideos), {}, {});
    item.validateWithDefaultPageAndSize();
    const QString topic = item.categoryID.isNull() ? S("") : item.categoryID;
    if (isTablet()) {
        setFilledURL(item, S("%@/api/listtopic.action?customTopicId=%@&plat=1&sver=%@&mtype=1&mq=0&s=24"),
                     config().urlBase(), {topic, config().appVersion()});
        cacheAnswers(item);
    } else {
        setFilledURL(item, S("%@/client/tv/listtopic.action?customTopicId=%@&p=%@&n=%@"), config().urlBase_yule(),
                     {topic, item.page, item.size});
    }
    item.loadImdiately = true;
    return true;
}

bool validateThemeInfoRequest(DataCenter&, RequestItem& item)
{
    item.setDefaultResponseSettingWithNotifyName(S(kNotificationGotThemeInfo), {}, {});
    item.loadImdiately = true;
    if (item.size.isNull())
        return false;
    const auto& c = config();
    setFilledURL(item, S("%@/subject/api/list?poid=%@&plat=%@&sver=%@&pageSize=%@&partner=%@"), mobileSiteHost(),
                 {c.poid(), c.plat(), c.appVersion(), item.size, c.partnerID()});
    return true;
}

QVariant parseFocusVideosData(DataParser&, const QString& text)
{
    return parsedJSON(text);
}

QVariant parseHomePageTopicsData(DataParser&, const QString& text)
{
    return parsedJSON(text);
}

QVariant parseTopicVideoData(DataParser&, const QString& text)
{
    return parsedJSON(text);
}

QVariant parseThemeInfoData(DataParser&, const QString& text)
{
    const auto answer = JSON::JSONDictionary(text);
    if (!answer)
        return QVariant();
    const QVariant web = answer->value(S("subjectListH5Adress"));
    if (!isString(web) || web.toString().isEmpty())
        return QVariant();
    QVariantMap result{{S(kNotificationThemeInfoDicKeyThemesWebUrl), web}};
    const QVariant list = answer->value(S("subjectListData"));
    if (isArray(list) && !list.toList().isEmpty()) {
        QVariantList themes;
        for (const QVariant& entry : list.toList())
            themes.append(QVariant::fromValue(ThemeItem::initWithDictionary(entry)));
        result.insert(S(kNotificationThemeInfoDicKeyThemesList), themes);
    }
    return result;
}

} // namespace HomePageExtend
