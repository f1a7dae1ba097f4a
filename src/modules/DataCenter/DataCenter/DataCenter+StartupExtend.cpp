/*
 * Builds the launch-time requests and interprets their answers. Apart from the init service, each
 * request passes an item with a validate and a parse function to the facade: validate fills
 * finalUrl from ConfigurationCenter and names who receives the answer, parse turns the answer text
 * into the delivered value. The start-up report, device configuration and version check store
 * their result while parsing, whereas loading pages are only returned. The switches use callbacks
 * instead: the finished callback stores and posts them, and both callbacks tell
 * NimbServiceRecovery whether the service answered.
 */
#include "modules/DataCenter/DataCenter/DataCenter+StartupExtend.h"

#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DataCenter/DataCenter/SupportManager/EndpointSupport.h"
#include "modules/NimbHTTPRequest/NimbServiceRecovery.h"
#include "modules/Utility/Classes/Additions/DeviceAdditions.h"
#include "modules/Utility/Classes/JSONObject/JSONText.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/NetworkMonitor.h"
#include "platform/ui/Screen.h"

using namespace Qt::StringLiterals;

using namespace Shortcuts;

namespace StartupExtend {

namespace {

// The facade answers its own switch request: this token stands for it as
// the request's delegate target and lives for the process.
const platform::Guard& facadeOwner()
{
    // Allocated once and not deleted, so the guard is still valid while other static objects are
    // destroyed at exit.
    static const auto* owner = new platform::Guard; // lives for the process
    return *owner;
}

// The argument-free request functions pass a null item, which is replaced here by a fresh
// RequestItem. Validate functions therefore get a real object, but possibly one with empty fields.
int sendStartupItem(DataCenter& dc, const RequestItemPtr& item, const ValidateMethod& validate, const ParseMethod& parse)
{
    return dc.sendRequestWithRequestItem(item ? item : std::make_shared<RequestItem>(), validate, parse);
}

// Makes the answer go out under the given notification name and marks the request for immediate
// loading. The start-up report and the switch request set these things up themselves.
void common(RequestItem& item, const char* notification)
{
    item.setDefaultResponseSettingWithNotifyName(QString::fromUtf8(notification), {}, {});
    item.loadImdiately = true;
}

// The answer's "data" dictionary with the failure flag NO, or the invalid
// marker with YES; the "status" is not looked at.
std::pair<QVariantMap, bool> startupAnswer(const QString& text)
{
    const auto dict = JSON::JSONDictionary(text);
    // A missing "data" and one that is not a dictionary are treated alike. An empty dictionary
    // still counts as success, so the flag is the way to tell it from a failure.
    if (dict && isDictionary(dict->value(u"data"_s)))
        return {dict->value(u"data"_s).toMap(), false};
    return {DataParser::getInvalidDataDict(), true};
}

// The switches the service did not answer are asked again once it answers.
void askSwitchesAgainWhenUnanswered(DataCenter& dc, const ResponseItemPtr& response)
{
    // The callback holds a bare pointer to the facade, so the DataCenter has to outlive any
    // pending repeat.
    DataCenter* facade = &dc;
    // Reached after success as well as failure, always under the same "switches" key, so the
    // recovery service hears of either outcome. A repeat starts again at requestRootControlData
    // and comes back through the same callbacks.
    NimbServiceRecovery::shared().settle(facadeOwner().ref(), u"switches"_s, isUnanswered(response.get()),
                                         [facade] { requestRootControlData(*facade); });
}

} // namespace

// ------------------------------------------------------------ loading pages

int requestLoadingPage(DataCenter& dc)
{
    return requestLoadingPageWithRequestItem(dc, nullptr);
}

int requestLoadingPageWithRequestItem(DataCenter& dc, const RequestItemPtr& item)
{
    return sendStartupItem(dc, item, validateLoadingPage, parseLoadingPageData);
}

bool validateLoadingPage(DataCenter&, RequestItem& item)
{
    // Only empty fields get defaults; a caller's page and size are kept. A blank item on a tablet
    // asks for p=1 and s=10, on other devices for p=1 and s=2.
    if (item.page.isEmpty())
        item.page = u"1"_s;
    if (item.size.isEmpty())
        item.size = EndpointSupport::isTablet() ? u"10"_s : u"2"_s;
    common(item, kNotificationGotLoadingPage);
    const auto& c = ConfigurationCenter::sharedCenter();
    item.finalUrl = u"%1/api/loadingPage.action?platform=%2&product=%3&sver=%4&p=%5&s=%6"_s
                        .arg(c.urlBase(), c.plat(), c.poid(), c.appVersion(), item.page, item.size);
    return true;
}

// Returns the decoded JSON as it stands, without looking at a status. Text that cannot be decoded
// gives an invalid QVariant, not the invalid-data dictionary used by the open API variant.
QVariant parseLoadingPageData(DataParser&, const QString& text)
{
    return JSON::parse(text).value_or(QVariant());
}

int requestOpenLoadingPage(DataCenter& dc)
{
    return requestOpenLoadingPageWithRequestItem(dc, nullptr);
}

int requestOpenLoadingPageWithRequestItem(DataCenter& dc, const RequestItemPtr& item)
{
    return sendStartupItem(dc, item, validateOpenLoadingPage, parseOpenLoadingPageData);
}

bool validateOpenLoadingPage(DataCenter&, RequestItem& item)
{
    // Uses the same notification name as the older loading-page request, so an observer cannot
    // tell from the name which of the two answered.
    common(item, kNotificationGotLoadingPage);
    const auto& c = ConfigurationCenter::sharedCenter();
    item.finalUrl = u"%1/mobile/loading/list.json?api_key=%2&plat=%3&sver=%4&partner=%5"_s
                        .arg(c.openAPIUrlBase(), c.getOpenApiKey(), c.plat(), c.appVersion(), c.partnerID());
    return true;
}

QVariantMap convertOriDictToFinalDict(const QVariantMap& entry)
{
    QVariantMap result;
    DataParser::setObjectForNewDict(result, entry, u"begin_time"_s, u"beginDate"_s);
    DataParser::setObjectForNewDict(result, entry, u"end_time"_s, u"endDate"_s);
    DataParser::setObjectForNewDict(result, entry, u"id"_s, u"id"_s);
    // Both codes are translated, not copied: type 1 becomes mediaType 2 and any other type 1,
    // while status 1 becomes flag 0 and any other status 1.
    result.insert(u"mediaType"_s, integerForKey(entry, u"type"_s) == 1 ? 2 : 1);
    result.insert(u"flag"_s, integerForKey(entry, u"status"_s) != 1 ? 1 : 0);
    // The order is the constant 1 for each record, so it does not rank them; their sequence in the
    // list is the only order kept.
    result.insert(u"order"_s, 1);
    DataParser::setObjectForNewDict(result, entry, u"url"_s, u"picUrl"_s);
    return result;
}

// Three conditions must hold in turn: status 200, a "data" dictionary and a "loadings" array
// inside it. Failing one gives the invalid-data dictionary, while an empty array is a valid answer
// and gives an empty list.
QVariant parseOpenLoadingPageData(DataParser&, const QString& text)
{
    const auto dict = JSON::JSONDictionary(text);
    if (!dict || integerForKey(*dict, u"status"_s) != 200)
        return DataParser::getInvalidDataDict();
    const QVariant data = dict->value(u"data"_s);
    const QVariant loadings = isDictionary(data) ? data.toMap().value(u"loadings"_s) : QVariant();
    if (!isArray(loadings))
        return DataParser::getInvalidDataDict();
    QVariantList result;
    // An entry that is not a dictionary becomes an empty map and still adds a record, so the
    // result has as many records as "loadings" has entries.
    for (const QVariant& entry : loadings.toList())
        result.append(convertOriDictToFinalDict(entry.toMap()));
    return result;
}

// ------------------------------------------------------------ start-up report

int sendStartupInfo(DataCenter& dc)
{
    return sendStartupInfoWithRequestItem(dc, nullptr);
}

int sendStartupInfoWithRequestItem(DataCenter& dc, const RequestItemPtr& item)
{
    return sendStartupItem(dc, item, validateStartupInfo, parseStartupInfo);
}

bool validateStartupInfo(DataCenter&, RequestItem& item)
{
    item.loadImdiately = true;
    auto& c = ConfigurationCenter::sharedCenter();
    // Stays empty when there is no main screen; the report is sent anyway with an empty
    // resolution.
    QString resolution;
    if (platform::ui::Screen* screen = platform::ui::Screen::mainScreen()) {
        // Bounds are multiplied by the scale to report pixels: 1024 by 768 at scale 2 gives
        // "2048*1536". The casts drop any fraction.
        const double scale = screen->scale();
        resolution = u"%1*%2"_s
                         .arg(static_cast<int>(screen->bounds().size.width * scale))
                         .arg(static_cast<int>(screen->bounds().size.height * scale));
    }
    // The value is 1 only while the connection is cellular. Wi-Fi and no connection both give -1,
    // so it does not tell whether a SIM card is present.
    const int sim = platform::NetworkMonitor::shared().currentReachabilityStatus() == platform::ReachableViaWWAN
        ? 1 : -1;
    // The two halves are filled separately before being joined, so the numbering restarts at %1 in
    // the second. A new parameter has to be added to the argument list of its own half, in
    // placeholder order.
    item.finalUrl =
        QString::fromUtf8("%1/mobile_stat/stat/bdstat.json?uid=%2&gentype=%3&olduid=%4&nettype=%5&netname=%6&pid=%7&unittype=%8"
          "&resolution=%9")
            .arg(c.openAPIUrlBase(), c.userID(), QString::number(c.userIDGenerateType()), c.oldUserID(),
                 c.getInitNetWorkParams(), u""_s, c.deviceUniqueID(), c.hardwarePlatform(), resolution)
        + u"&sim=%1&api_key=%2&poid=%3&plat=%4&sver=%5&sysver=%6&partner=%7"_s
              .arg(QString::number(sim), c.getOpenApiKey(), c.poid(), c.plat(), c.appVersion(), c.systemVersion(),
                   c.partnerID());
    item.setDefaultResponseSettingWithNotifyName(QString::fromUtf8(kNotificationSentStartupResult), {}, {});
    return true;
}

QVariant parseStartupInfo(DataParser&, const QString& text)
{
    const auto [result, failed] = startupAnswer(text);
    // Storing happens on failure too, with the flag set, so the configuration centre learns of a
    // failed report as well as a good one.
    ConfigurationCenter::sharedCenter().storeStartupInfo(result, failed);
    return result;
}

// ------------------------------------------------------------ device configuration and version

int requestIPAnd3GInfo(DataCenter& dc)
{
    return requestIPAnd3GInfoWithRequestItem(dc, nullptr);
}

int requestIPAnd3GInfoWithRequestItem(DataCenter& dc, const RequestItemPtr& item)
{
    return sendStartupItem(dc, item, validateIPAnd3GInfo, parseIPAnd3GInfo);
}

namespace {
// Shared by the device configuration and the version check, which differ only in path. The path
// must begin with a slash, because it is appended directly to the host.
QString deviceQuery(const char* path)
{
    const auto& c = ConfigurationCenter::sharedCenter();
    return u"%1%2?api_key=%3&poid=%4&plat=%5&sver=%6&sysver=%7&partner=%8"_s
        .arg(c.openAPIUrlBase(), QString::fromUtf8(path), c.getOpenApiKey(), c.poid(), c.plat(), c.appVersion(), c.systemVersion(),
             c.partnerID());
}
} // namespace

bool validateIPAnd3GInfo(DataCenter&, RequestItem& item)
{
    common(item, kNotificationGotIPAnd3GResult);
    item.finalUrl = deviceQuery("/mobile_user/device/clientconf.json");
    return true;
}

QVariant parseIPAnd3GInfo(DataParser&, const QString& text)
{
    // The status in the answer has no influence here: a "data" dictionary is stored as a success
    // whatever status came with it.
    const auto [result, failed] = startupAnswer(text);
    ConfigurationCenter::sharedCenter().storeIPAnd3GInfo(result, failed);
    return result;
}

int requestUpdateInfo(DataCenter& dc)
{
    return requestUpdateInfoWithRequestItem(dc, nullptr);
}

int requestUpdateInfoWithRequestItem(DataCenter& dc, const RequestItemPtr& item)
{
    return sendStartupItem(dc, item, validateUpdateInfo, parseUpdateInfo);
}

bool validateUpdateInfo(DataCenter&, RequestItem& item)
{
    common(item, kNotificationGotUpdateResult);
    item.finalUrl = deviceQuery("/mobile_user/version/checkver.json");
    return true;
}

QVariant parseUpdateInfo(DataParser&, const QString& text)
{
    // Returns the same value it stores, so observers of the update notification and the
    // configuration centre work from one result.
    const auto [result, failed] = startupAnswer(text);
    ConfigurationCenter::sharedCenter().storeUpdateInfo(result, failed);
    return result;
}

// ------------------------------------------------------------ server switches

int requestRootControlData(DataCenter& dc)
{
    return requestNewRootControlDataWithRequestItem(dc, nullptr);
}

int requestNewRootControlDataWithRequestItem(DataCenter& dc, const RequestItemPtr& item)
{
    return sendStartupItem(dc, item, validateNewRootControlDataRequest, parseNewRootControleResultData);
}

bool validateNewRootControlDataRequest(DataCenter& dc, RequestItem& item)
{
    DataCenter* facade = &dc;
    // Success and failure come back to functions in this namespace and not through a notification
    // name, because the switches must be stored before observers are told.
    item.setDelegateTarget(
        facadeOwner(), [facade](const ResponseItemPtr& response) { requestNewRootControlDataFinished(*facade, response); },
        [facade](const ResponseItemPtr& response) { requestNewRootControlDataFailed(*facade, response); });
    item.loadImdiately = true;
    item.finalUrl = u"%1/mobile/control/switch.json?%2"_s.arg(ConfigurationCenter::sharedCenter().openAPIUrlBase(), ConfigurationCenter::sharedCenter().getOpenAPIParamsString());
    return true;
}

// Stricter than the other launch answers, since status 200 is required too. A refused answer gives
// an invalid QVariant, which the finished callback recognises because it is not a dictionary.
QVariant parseNewRootControleResultData(DataParser&, const QString& text)
{
    const auto dict = JSON::JSONDictionary(text);
    if (!dict || integerForKey(*dict, u"status"_s) != 200 || !isDictionary(dict->value(u"data"_s)))
        return QVariant();
    return dict->value(u"data"_s);
}

void requestNewRootControlDataFinished(DataCenter& dc, const ResponseItemPtr& response)
{
    // Comes before the early return, so the recovery service is informed even when the answer is
    // unusable.
    askSwitchesAgainWhenUnanswered(dc, response);
    // An empty dictionary is dropped along with errors, so the switches stored earlier stay in
    // force and no notification is posted.
    if (!response || response->returnCode != 0 || !isDictionary(response->responseData)
        || response->responseData.toMap().isEmpty())
        return;
    // Storing comes first because it yields the report that the notification carries, and
    // observers that read the configuration then find the new switches.
    const QVariantMap report = ConfigurationCenter::sharedCenter().storeNewRootControlResult(response->responseData.toMap(), true);
    platform::NotificationCenter::defaultCenter().post(QString::fromUtf8(kNotificationGotRootControlData), nullptr, report);
}

void requestNewRootControlDataFailed(DataCenter& dc, const ResponseItemPtr& response)
{
    askSwitchesAgainWhenUnanswered(dc, response);
}

// ------------------------------------------------------------ init service

int requestInitService(DataCenter& dc)
{
    return requestInitServiceWithRequestItem(dc, nullptr);
}

// Both arguments are ignored, so a passed item stays untouched and no notification follows.
int requestInitServiceWithRequestItem(DataCenter&, const RequestItemPtr&)
{
    return 0;
}

} // namespace StartupExtend
