/*
 * Builds the requests for the home page and decodes their answers. Each request function ends in
 * DataCenter::sendRequestWithRequestItem, handing over the item with a validator and a parser: the
 * validator writes the notification name and the address into the item, the parser turns the
 * answer text into a QVariant. For focus videos, topics and topic videos the address depends on
 * isTablet(): tablets use urlBase() and the cache flags, other devices use urlBase_yule() and
 * leave the flags alone. The theme request has one address for both, and its parser is the only
 * one here that reshapes the JSON.
 */
#include "modules/DataCenter/DataCenter/DataCenter+HomePageExtend.h"

#include "modules/DataCenter/DataCenter/SupportItems/ThemeItem.h"
#include "modules/DataCenter/DataCenter/SupportManager/EndpointSupport.h"
#include "modules/Utility/Classes/JSONObject/JSONText.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"

using namespace Qt::StringLiterals;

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

// The number travels as categoryID, which the validator writes into customTopicId: topic 12 gives
// "customTopicId=12". A page or size left out is left to validateWithDefaultPageAndSize in the
// validator.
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
    item.setDefaultResponseSettingWithNotifyName(QString::fromUtf8(kNotificationGotFocusVideos), {}, {});
    if (isTablet()) {
        setFilledURL(item, u"%@/api/tvhome.action?a=home&plat=1&sver=%@&mtype=1&mq=0&cus=2"_s, config().urlBase(),
                     {config().appVersion()});
        cacheAnswers(item);
    } else {
        // size is optional here: without it the address asks for n=7, with size "12" for n=12. The
        // tablet address above does not use size at all.
        setFilledURL(item, u"%@/client/tv/tvhome.action?device=ipad&n=%@&cus=2"_s, config().urlBase_yule(),
                     {item.size.isEmpty() ? u"7"_s : item.size});
    }
    item.loadImdiately = true;
    return true;
}

bool validateHomePageTopicsRequest(DataCenter&, RequestItem& item)
{
    item.setDefaultResponseSettingWithNotifyName(QString::fromUtf8(kNotificationGotHomePageTopics), {}, {});
    if (isTablet()) {
        setFilledURL(item, u"%@/api/topics.action?a=home&plat=1&sver=%@&mtype=1&mq=0&s="_s, config().urlBase(),
                     {config().appVersion()});
        cacheAnswers(item);
    } else {
        setFilledURL(item, u"%@/client/tv/topics.action?p=1&n="_s, config().urlBase_yule(), {});
    }
    item.loadImdiately = true;
    return true;
}

bool validateTopicVideosRequest(DataCenter&, RequestItem& item)
{
    item.setDefaultResponseSettingWithNotifyName(QString::fromUtf8(kNotificationGotTopicVideos), {}, {});
    // Must run before the address is built, because page and size are read from the item below.
    // Only the non-tablet address uses them; the tablet one has a fixed s=24 and no page, so a
    // caller's values have no effect there.
    item.validateWithDefaultPageAndSize();
    const QString topic = item.categoryID.isNull() ? u""_s : item.categoryID;
    if (isTablet()) {
        setFilledURL(item, u"%@/api/listtopic.action?customTopicId=%@&plat=1&sver=%@&mtype=1&mq=0&s=24"_s,
                     config().urlBase(), {topic, config().appVersion()});
        cacheAnswers(item);
    } else {
        setFilledURL(item, u"%@/client/tv/listtopic.action?customTopicId=%@&p=%@&n=%@"_s, config().urlBase_yule(),
                     {topic, item.page, item.size});
    }
    item.loadImdiately = true;
    return true;
}

bool validateThemeInfoRequest(DataCenter&, RequestItem& item)
{
    item.setDefaultResponseSettingWithNotifyName(QString::fromUtf8(kNotificationGotThemeInfo), {}, {});
    item.loadImdiately = true;
    // Only a null size is refused; an empty string that is not null passes.
    // requestThemeInfoWithPageSize always sets a size, so the refusal concerns items that callers
    // hand to requestThemeInfo themselves.
    if (item.size.isNull())
        return false;
    const auto& c = config();
    // The host belongs to the first placeholder and the five listed values to the others in order,
    // so format and list have to be changed together.
    setFilledURL(item, u"%@/subject/api/list?poid=%@&plat=%@&sver=%@&pageSize=%@&partner=%@"_s, mobileSiteHost(),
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
    // The web address is required: without a non-empty string here the whole answer is dropped,
    // even if subjectListData holds themes.
    const QVariant web = answer->value(u"subjectListH5Adress"_s);
    if (!isString(web) || web.toString().isEmpty())
        return QVariant();
    QVariantMap result{{QString::fromUtf8(kNotificationThemeInfoDicKeyThemesWebUrl), web}};
    const QVariant list = answer->value(u"subjectListData"_s);
    // The list is optional. When it is missing, empty or not an array, its key is left out of the
    // result, so readers must test for the key and not expect an empty list.
    if (isArray(list) && !list.toList().isEmpty()) {
        QVariantList themes;
        // Entries are not checked for being dictionaries here, so the result is as long as the
        // server's list: three entries give three elements.
        for (const QVariant& entry : list.toList())
            themes.append(QVariant::fromValue(ThemeItem::initWithDictionary(entry)));
        result.insert(QString::fromUtf8(kNotificationThemeInfoDicKeyThemesList), themes);
    }
    return result;
}

} // namespace HomePageExtend
