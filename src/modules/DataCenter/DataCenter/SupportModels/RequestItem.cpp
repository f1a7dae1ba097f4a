/*
 * Completes a request item before it is sent and turns its codes, states and sort orders into
 * text. Setters record where the answer should go, and the validate methods then fill unset fields
 * in place, returning false when no usable answer route can be built. The endpoint-specific
 * validators for paging, channels, search and scores are separate calls that validate() does not
 * make. Unset is judged per field, by zero for numbers and by null for strings, so values already
 * chosen by the requester survive.
 */
#include "modules/DataCenter/DataCenter/SupportModels/RequestItem.h"

#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DataCenter/DataCenter/SupportManager/EndpointSupport.h"
#include "platform/foundation/Device.h"


// Zero is success, negative codes are the engine's own, and positive ones are HTTP statuses. A
// status without a text here, such as 502, comes back as "502".
QString requestReturnCodeDescription(int code)
{
    switch (code) {
    case 0: return QStringLiteral("请求成功");
    case -1: return QStringLiteral("连接超时");
    case -2: return QStringLiteral("网络错误");
    case -3: return QStringLiteral("请求成功 但是没有数据");
    case -4: return QStringLiteral("请求被取消");
    case -5: return QStringLiteral("Nimb内部Error");
    case -6: return QStringLiteral("缓存错误");
    case -7: return QStringLiteral("未知错误");
    case -8: return QStringLiteral("验证失败");
    case -500: return QStringLiteral("请求成功但服务器数据异常");
    case 200: return QStringLiteral("服务突然中断");
    case 400: return QStringLiteral("语法错误导致请求失败:400");
    case 401: return QStringLiteral("请求需要验证：401");
    case 403: return QStringLiteral("服务已经验证但拒绝执行：403");
    case 404: return QStringLiteral("找不到服务：404");
    case 500: return QStringLiteral("服务器内部错误：500");
    case 501: return QStringLiteral("不支持当前服务：501");
    default: return QString::number(code);
    }
}

QString requestStateDescription(int state)
{
    // Indexed by the RequestState value, so the order and number of the texts must follow that
    // enum, from 0 for preparing to 12 for finished.
    static const char* const texts[] = {
        "正在准备请求", "正在验证请求", "开始请求", "在等待队列中", "在线程中开始执行", "正在寻找缓存数据",
        "开始网络请求", "正在传输数据", "正在缓存数据", "正在处理结果", "正在解析数据", "正在准备响应回调",
        "请求完成",
    };
    if (state < 0 || state > RequestStateFinished)
        return QString();
    return QString::fromUtf8(texts[state]);
}

RequestItemPtr RequestItem::requestItemWithOwner(const RequestOwner& owner)
{
    return std::make_shared<RequestItem>(owner);
}

// Replaces any earlier owner, which also decides which items match in matchesForReuse.
// useNotification is left as it was, so an item can answer by both routes.
void RequestItem::setDelegateTarget(const RequestOwner& target, ResponseMethod succeed, ResponseMethod failed)
{
    delegateTarget = target;
    owner = target;
    succeedMethod = std::move(succeed);
    failedMethod = std::move(failed);
    useDelegate = true;
}

void RequestItem::setNotificationName(const QString& name, const RequestOwner& sender)
{
    notificationName = name;
    useNotification = true;
    owner = sender;
}

// Switches no route on; validateResponseSetting falls back on these values where the requester
// left a gap.
void RequestItem::setDefaultResponseSettingWithNotifyName(const QString& name, ResponseMethod success,
                                                          ResponseMethod failed)
{
    defaultNotificationName = name;
    defaultSucceedMethod = std::move(success);
    defaultFailedMethod = std::move(failed);
}

bool RequestItem::validate()
{
    // Stops at the first failure, so an item refused for its response setting gets no network or
    // cache defaults.
    return validateResponseSetting() && validateNetWorkSetting() && validateCacheSetting();
}

bool RequestItem::validateResponseSetting()
{
    if (!needsResponse)
        return true;
    if (!useDelegate && !useNotification) {
        // With no route chosen, a default notification name wins over default callbacks, which are
        // then not used because useDelegate stays false.
        if (!defaultNotificationName.isEmpty()) {
            useNotification = true;
        } else if (!defaultSucceedMethod && !defaultFailedMethod) {
            return false;
        } else {
            useDelegate = true;
            if (!delegateTarget.isSet()) {
                if (!owner.isSet())
                    return false;
                delegateTarget = owner;
            }
        }
    }
    if (useNotification && notificationName.isEmpty()) {
        if (defaultNotificationName.isEmpty())
            return false;
        notificationName = defaultNotificationName;
    }
    if (useDelegate) {
        if (!delegateTarget.isSet()) {
            if (!owner.isSet())
                return false;
            delegateTarget = owner;
        }
        // The two callbacks are filled independently, so a requester may set one and inherit the
        // other. Either can still be empty afterwards, and the item passes all the same.
        if (!succeedMethod)
            succeedMethod = defaultSucceedMethod;
        if (!failedMethod)
            failedMethod = defaultFailedMethod;
    }
    return true;
}

bool RequestItem::validateNetWorkSetting()
{
    // A requester cannot ask for zero retries or no time-out.
    if (httpType == 0)
        httpType = RequestHttpTypeGet;
    if (maxRetryCount == 0)
        maxRetryCount = 3;
    if (timeOutSeconds == 0)
        timeOutSeconds = 10;
    return true;
}

bool RequestItem::validateCacheSetting()
{
    // Only an item that uses caching gets the 600 second lifetime; a plain one keeps zero.
    if ((cachePolicy != 0 || needsCacheResponse) && cacheSecond == 0)
        cacheSecond = 600;
    return true;
}

bool RequestItem::validateWithDefaultPageAndSize()
{
    return validatePageAndSizeWithPage(QStringLiteral("1"), EndpointSupport::isTablet() ? QStringLiteral("36") : QStringLiteral("20"));
}

bool RequestItem::validatePageAndSizeWithPage(const QString& defaultPage, const QString& defaultSize)
{
    // Tests for null rather than empty, so an empty text set on purpose is kept.
    if (page.isNull())
        page = defaultPage;
    if (size.isNull())
        size = defaultSize;
    return true;
}

QString RequestItem::getOrderTypeString_iPhone() const
{
    switch (orderType) {
    case 2: return QStringLiteral("playNum");
    case 3: return QStringLiteral("fscore");
    default: return QStringLiteral("uptime");
    }
}

QString RequestItem::getOrderTypeString_iPad() const
{
    // Rows are picked by category and columns by orderType - 1. For orderType 2, category "7"
    // gives "4", categories "2" and "16" give "1", and the rest give "2".
    static const char* const category7[] = {"0", "4", "3"};
    static const char* const category2or16[] = {"3", "1", "4"};
    static const char* const others[] = {"3", "2", "4"};
    if (orderType < 1 || orderType > 3)
        return QString();
    const char* const* row = others;
    if (categoryID == QLatin1String("7"))
        row = category7;
    else if (categoryID == QLatin1String("2") || categoryID == QLatin1String("16"))
        row = category2or16;
    return QString::fromLatin1(row[orderType - 1]);
}

QString RequestItem::getOrderTypeStringForSearching_iPad() const
{
    // Takes a fourth order that the other iPad table lacks; validateSearchParams defaults to it,
    // giving "0".
    static const char* const texts[] = {"3", "1", "4", "0"};
    if (orderType < 1 || orderType > 4)
        return QString();
    return QString::fromLatin1(texts[orderType - 1]);
}

QString RequestItem::requestIDString() const
{
    if (requestID == 0)
        return QStringLiteral("[还未分配Request ID]");
    return QStringLiteral("[RequestID: %1]").arg(requestID);
}

bool RequestItem::matchesForReuse(const RequestItem& other) const
{
    return other.httpType != RequestHttpTypePost && finalUrl == other.finalUrl && owner == other.owner;
}

std::shared_ptr<ChannelRequestItem> ChannelRequestItem::requestItemWithOwner(const RequestOwner& owner)
{
    return std::make_shared<ChannelRequestItem>(owner);
}

bool ChannelRequestItem::validateChannelParams_iPad()
{
    const QString empty = QStringLiteral("");
    if (areaFilter.isNull())
        areaFilter = empty;
    if (yearFilter.isNull())
        yearFilter = empty;
    if (categoryFilter.isNull())
        categoryFilter = empty;
    // An orderType of 0 would make getOrderTypeString_iPad return a null text, so it becomes 1.
    if (orderType == 0)
        orderType = 1;
    // The age and comic type filters are filled for this category alone and may stay null in
    // others.
    if (categoryID == QLatin1String("16")) {
        if (ageFliter.isNull())
            ageFliter = empty;
        if (commicVideoTypeFliter.isNull())
            commicVideoTypeFliter = empty;
    }
    return true;
}

bool ChannelRequestItem::validateChannelParams_iPhone()
{
    const QString all = QStringLiteral("all");
    if (areaFilter.isNull())
        areaFilter = all;
    if (yearFilter.isNull())
        yearFilter = all;
    if (categoryFilter.isNull())
        categoryFilter = all;
    if (orderType == 0)
        orderType = 1;
    return true;
}

std::shared_ptr<VideoRequestItem> VideoRequestItem::requestItemWithOwner(const RequestOwner& owner)
{
    return std::make_shared<VideoRequestItem>(owner);
}

std::shared_ptr<UserInputRequestItem> UserInputRequestItem::requestItemWithOwner(const RequestOwner& owner)
{
    return std::make_shared<UserInputRequestItem>(owner);
}

bool UserInputRequestItem::validateSearchParams()
{
    if (orderType == 0)
        orderType = 4;
    return true;
}

bool UserInputRequestItem::calculateScore()
{
    if (userInput.isNull())
        return false;
    const int s = userInput.trimmed().toInt();
    // Clears results of an earlier call, so an unlisted category returns false with all three at
    // zero. Null input returns before this and leaves the old values.
    voteID = subType = checkitemId = 0;
    const int category = categoryID.toInt();
    switch (category) {
    case 1:
    case 8: checkitemId = 1018 - s; voteID = 77; subType = 1; return true;
    case 2: checkitemId = 1018 - s; voteID = 77; subType = 2; return true;
    // The item id falls as the score rises: a 9 typed for category 7 gives 1113 - 9 = 1104, under
    // vote 92.
    case 7: checkitemId = 1113 - s; voteID = 92; subType = 1; return true;
    case 16: checkitemId = 1018 - s; voteID = 77; subType = 4; return true;
    default: return false;
    }
}
