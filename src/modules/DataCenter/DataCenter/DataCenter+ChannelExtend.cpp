/*
 * Builds the requests for a channel's filter lists and its videos, choosing the URL by category,
 * sort order and device. The "%@" slots of a URL template take the host first and then the values
 * by position, so a template and its value list must change together. For channel videos the
 * item's page, size and filters are put in order first, and only then does tabletChannelURL or
 * phoneChannelURL read them. A null URL text means that there is nothing to ask for, and
 * validateChannelVideosRequest turns it into a refusal.
 */
#include "modules/DataCenter/DataCenter/DataCenter+ChannelExtend.h"

#include "modules/DataCenter/DataCenter/SupportManager/EndpointSupport.h"

using namespace Qt::StringLiterals;

using namespace EndpointSupport;

namespace ChannelExtend {

namespace {

RequestItemPtr categoryItem(int categoryID)
{
    auto item = std::make_shared<RequestItem>();
    item->categoryID = QString::number(categoryID);
    return item;
}

// The three lists of the entertainment site: raw answer text, queued behind
// requests that load immediately.
void setListURL(RequestItem& item, const char* notification, const char* path)
{
    item.setDefaultResponseSettingWithNotifyName(QString::fromUtf8(notification), {}, {});
    setFilledURL(item, QString::fromUtf8(path), config().urlBase_yule(), {orEmpty(item.categoryID)});
    item.shouldParseResult = false;
    item.loadImdiately = false;
}

// The user-video list of an order, or a null text when that order has none.
QString userVideoURL(const ChannelRequestItem& item)
{
    const char* path = item.orderType == 2 ? "%@/video/playranking.do?&cateId=%@&pagesize=%@&pageno=%@"
        : item.orderType == 1             ? "%@/video/newp.do?&cateId=%@&pagesize=%@&pageno=%@"
                                          : nullptr;
    // The text must be null and not merely empty, because the caller tests it with isNull().
    if (!path)
        return QString();
    // The category slot takes categoryFilter, not categoryID, which is 9001 for each item that
    // gets here. Size comes before page: size 20 and page 3 end in "pagesize=20&pageno=3".
    return fillURL(QString::fromUtf8(path), userVideoHost(), {item.categoryFilter, item.size, item.page});
}

// Categories 9001, 1, 7 and 16 have templates of their own, and the rest share the last one. An
// empty or non-numeric id reads as 0 and so ends up there too.
QString tabletChannelURL(const ChannelRequestItem& item)
{
    const auto& c = config();
    const QString order = item.getOrderTypeString_iPad();
    const int category = item.categoryID.toInt();
    if (category == 9001)
        return userVideoURL(item);
    if (category == 1)
        return fillURL(QString::fromUtf8("%@/api/channel.action?c=%@&area=%@&cat=%@&year=%@&o=%@&plat=1&sver=%@&mtype=1&mq=0"
                         "&tvType=-1&p=%@&s=%@"),
                       c.urlBase(),
                       {item.categoryID, item.areaFilter, item.categoryFilter, item.yearFilter, order, c.appVersion(),
                        item.page, item.size});
    // This template has no year slot, so yearFilter has no effect for category 7.
    if (category == 7)
        return fillURL(QString::fromUtf8("%@/api/videoAlbumList.action?cid=%@&area=%@&typeName=%@&o=%@&plat=1&sver=%@&mtype=1&mq=0"
                         "&tvType=-1&v=4&p=%@&s=%@"),
                       c.urlBase(),
                       {item.categoryID, item.areaFilter, item.categoryFilter, order, c.appVersion(), item.page,
                        item.size});
    // Category 16 filters by age where the others filter by area, and adds a filter of its own in
    // "cs".
    if (category == 16)
        return fillURL(QString::fromUtf8("%@/api/jsp.action?c=%@&age=%@&cat=%@&cs=%@&year=%@&o=%@&plat=1&sver=%@&mtype=1&mq=0"
                         "&tvType=-1&v=4&p=%@&s=%@"),
                       c.urlBase(),
                       {item.categoryID, item.ageFliter, item.categoryFilter, item.commicVideoTypeFliter,
                        item.yearFilter, order, c.appVersion(), item.page, item.size});
    // Only this branch needs orEmpty: the ones above have already matched the id as a number, so
    // it cannot be empty there.
    return fillURL(QString::fromUtf8("%@/api/jsp.action?c=%@&area=%@&cat=%@&year=%@&o=%@&plat=1&sver=%@&mtype=1&mq=0&tvType=-1"
                     "&v=4&p=%@&s=%@"),
                   c.urlBase(),
                   {orEmpty(item.categoryID), item.areaFilter, item.categoryFilter, item.yearFilter, order,
                    c.appVersion(), item.page, item.size});
}

// Works like tabletChannelURL with the phone's order texts and templates. Category 9001 uses the
// same user-video URLs on both devices.
QString phoneChannelURL(const ChannelRequestItem& item)
{
    const QString order = item.getOrderTypeString_iPhone();
    const int category = item.categoryID.toInt();
    if (category == 9001)
        return userVideoURL(item);
    // Category 9 sends no area, year or fee filter. Its "all" filter becomes an empty "t=", while
    // the general template below sends categoryFilter unchanged.
    if (category == 9)
        return fillURL(u"%@/client/tvnews/list.action?device=ipad&p=%@&n=%@&order=%@&t=%@"_s, config().urlBase_yule(),
                       {item.page, item.size, order,
                        item.categoryFilter == QLatin1String("all") ? u""_s : item.categoryFilter});
    // The fee slot is 1 when vipOnly is set and 0 otherwise, so the parameter is present either
    // way.
    return fillURL(QString::fromUtf8("%@/client/tv/list.action?mobile=phone&v=4&p=%@&n=%@&c=%@&order=%@&tn=%@&a=%@&year=%@&fee=%@"
                     "&feeMonth=1"),
                   config().urlBase_yule(),
                   {item.page, item.size, orEmpty(item.categoryID), order, item.categoryFilter, item.areaFilter,
                    item.yearFilter, QString::number(item.vipOnly ? 1 : 0)});
}

} // namespace

// ------------------------------------------------------------ lists

int requestVideoTypeListWithCategoryID(DataCenter& dc, int categoryID)
{
    return requestVideoTypeListWithRequestItem(dc, categoryItem(categoryID));
}

int requestVideoTypeListWithRequestItem(DataCenter& dc, const RequestItemPtr& item)
{
    return dc.sendRequestWithRequestItem(item, validateVideoTypeListRequest, parseVideoTypeListData);
}

int requestVideoAreaListWithCategoryID(DataCenter& dc, int categoryID)
{
    return requestVideoAreaListWithRequestItem(dc, categoryItem(categoryID));
}

int requestVideoAreaListWithRequestItem(DataCenter& dc, const RequestItemPtr& item)
{
    return dc.sendRequestWithRequestItem(item, validateVideoAreaListRequest, parseVideoAreaListData);
}

int requestReleaseYearListWithCategoryID(DataCenter& dc, int categoryID)
{
    return requestReleaseYearListWithRequestItem(dc, categoryItem(categoryID));
}

int requestReleaseYearListWithRequestItem(DataCenter& dc, const RequestItemPtr& item)
{
    return dc.sendRequestWithRequestItem(item, validateReleaseYearListRequest, parseReleaseYearListData);
}

int requestChannelFilterParamsWithCategoryID(DataCenter& dc, int categoryID)
{
    return dc.sendRequestWithRequestItem(categoryItem(categoryID), validateChannelFilterParamsRequest,
                                         parseChannelFilterParamsData);
}

bool validateVideoTypeListRequest(DataCenter&, RequestItem& item)
{
    // Category 9001 sends no request. The notification name is set before the refusal because
    // setListURL, which sets it for the other categories, is not reached.
    if (item.categoryID == QLatin1String("9001")) {
        item.setDefaultResponseSettingWithNotifyName(QString::fromUtf8(kNotificationGotVideoTypeList_iPhone), {}, {});
        return false;
    }
    // The path for category 9 has a slot for the host only, so the id that setListURL also passes
    // does not appear in it.
    if (item.categoryID == QLatin1String("9"))
        setListURL(item, kNotificationGotVideoTypeList_iPhone, "%@/client/tvnews/listkind.action");
    else
        setListURL(item, kNotificationGotVideoTypeList_iPhone, "%@/client/tv/listtypemobile.action?c=%@");
    return true;
}

bool validateVideoAreaListRequest(DataCenter&, RequestItem& item)
{
    // No category is singled out here or in the year list: 9 and 9001 get the general path with
    // their id.
    setListURL(item, kNotificationGotVideoAreaList_iPhone, "%@/client/tv/areasmobile.action?c=%@");
    return true;
}

bool validateReleaseYearListRequest(DataCenter&, RequestItem& item)
{
    setListURL(item, kNotificationGotReleaseYearList_iPhone, "%@/client/tv/yearsmobile.action?c=%@");
    return true;
}

bool validateChannelFilterParamsRequest(DataCenter&, RequestItem& item)
{
    item.setDefaultResponseSettingWithNotifyName(QString::fromUtf8(kNotificationGotChannelFilterParams_iPad), {}, {});
    // The version slot comes before the category slot in this template, and the values follow that
    // order.
    setFilledURL(item, u"%@/api/listtype.action?plat=1&sver=%@&c=%@"_s, config().urlBase(),
                 {config().systemVersion(), orEmpty(item.categoryID)});
    // Unlike the lists that go through setListURL, this one loads at once and leaves
    // shouldParseResult as it was.
    item.loadImdiately = true;
    return true;
}

// ------------------------------------------------------------ channel videos

int requestChannelVideos(DataCenter& dc, const std::shared_ptr<ChannelRequestItem>& item)
{
    return dc.sendRequestWithRequestItem(item, validateChannelVideosRequest, parseChannelVideosData);
}

bool validateChannelVideosRequest(DataCenter&, RequestItem& item)
{
    item.setDefaultResponseSettingWithNotifyName(QString::fromUtf8(kNotificationGotChannelVideos), {}, {});
    // The URL builders need the channel fields, so a plain RequestItem is refused.
    auto* channel = dynamic_cast<ChannelRequestItem*>(&item);
    if (!channel)
        return false;
    // Must run before the URL is built, since page and size are copied into it as they stand.
    channel->validateWithDefaultPageAndSize();
    QString url;
    if (isTablet()) {
        // Also has to come before the URL: the builder reads the filters and the order type
        // straight from the item.
        channel->validateChannelParams_iPad();
        url = tabletChannelURL(*channel);
        // The two cache flags are set for tablets only; on a phone they keep the values the caller
        // gave them.
        item.needsCacheResponse = true;
        item.getDataFromCache = true;
    } else {
        channel->validateChannelParams_iPhone();
        url = phoneChannelURL(*channel);
    }
    item.finalUrl = url;
    item.shouldEncodeUrl = false;
    item.loadImdiately = true;
    // For category 9001 with an order type other than 1 or 2 the URL is null, so the request is
    // refused although the fields above are already filled in.
    return !url.isNull();
}

// ------------------------------------------------------------ parses

QVariant parseVideoTypeListData(DataParser&, const QString& text)
{
    return parsedJSON(text);
}

QVariant parseVideoAreaListData(DataParser&, const QString& text)
{
    return parsedJSON(text);
}

QVariant parseReleaseYearListData(DataParser&, const QString& text)
{
    return parsedJSON(text);
}

QVariant parseChannelFilterParamsData(DataParser&, const QString& text)
{
    return parsedJSON(text);
}

// Status and shape of the answer are not checked here, so the receiver has to do that before it
// uses the videos.
QVariant parseChannelVideosData(DataParser&, const QString& text)
{
    return parsedJSON(text);
}

} // namespace ChannelExtend
