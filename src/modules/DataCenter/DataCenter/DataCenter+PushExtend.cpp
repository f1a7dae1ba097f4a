/*
 * Uploads the device token with the user's push window, and reports back on single push messages.
 * The upload functions pack their arguments into a PushRequestItem, while the feedback function
 * carries its values in the userInfo map of a plain item; the matching validate function reads
 * them back and builds the URL. Token and times are checked and converted only in the validate
 * step, so the item keeps device time and the token as it was given.
 */
#include "modules/DataCenter/DataCenter/DataCenter+PushExtend.h"

#include "modules/DataCenter/DataCenter/SupportManager/EndpointSupport.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"
#include "platform/foundation/Device.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

using namespace EndpointSupport;
using namespace Shortcuts;

namespace PushExtend {

int sendRemoteNotificationConfiguration(DataCenter& dc, const QString& token, const QString& passport, bool sandBox,
                                        int beginTime, int endTime)
{
    // The false passed here sets shouldDisable, so the receive setting is not consulted on this
    // path. To follow the setting, send an item whose shouldDisable is unset.
    return sendRemoteNotificationConfiguration(dc, token, passport, sandBox, beginTime, endTime, false);
}

int sendRemoteNotificationConfiguration(DataCenter& dc, const QString& token, const QString& passport, bool sandBox,
                                        int beginTime, int endTime, bool disableReceivePush)
{
    auto item = std::make_shared<PushRequestItem>();
    item->token = token;
    item->passport = passport;
    item->sandBox = sandBox;
    item->beginTime = beginTime;
    item->endTime = endTime;
    item->shouldDisable = disableReceivePush;
    return sendRemoteNotificationConfigurationWithRequestItem(dc, item);
}

int sendRemoteNotificationConfigurationWithRequestItem(DataCenter& dc, const std::shared_ptr<PushRequestItem>& item)
{
    return dc.sendRequestWithRequestItem(item, validateRemoteNotificationConfiguration,
                                         parseRemoteNotificationConfigurationData);
}

int sendRemoteNotificationFeedbackWithPushID(DataCenter& dc, const QString& pushID, int pushType, int appState,
                                             bool needsdetail)
{
    auto item = std::make_shared<RequestItem>();
    QVariantMap info{{u"pushType"_s, pushType}, {u"appState"_s, appState}, {u"needsdetail"_s, needsdetail}};
    // A null ID leaves the key out of the map altogether.
    if (!pushID.isNull())
        info.insert(u"pushID"_s, pushID);
    item->userInfo = info;
    return dc.sendRequestWithRequestItem(item, validateRemoteNotificationFeedback, parseRemoteNotificationFeedback);
}

QString normalizedDeviceToken(const QString& token)
{
    // The length alone tells the descriptive form apart; a token of any other length is returned
    // as it is, and the caller checks for 64 characters.
    if (token.size() != 73)
        return token;
    // Dropping the two brackets leaves 71 characters: eight groups of 8 digits and 7 spaces.
    // Without the spaces, 64 digits remain.
    return token.mid(1, 71).split(QLatin1Char(' ')).join(QString());
}

std::optional<int> serviceTimeOfLocalTime(int localTime)
{
    // Integer division splits the number: 830 becomes "8:30" and 5 becomes "0:5", hence the format
    // H:m without leading zeros. 875 becomes "8:75", which is no time of day.
    const QString local = u"%1:%2"_s.arg(localTime / 100).arg(localTime % 100);
    const QString converted = ConfigurationCenter::convertLocalDateStringInDifferentTimeZoneWithDateString(
        local, u"H:m"_s, serviceTimeZone());
    const QDateTime parsed = QDateTime::fromString(converted, u"H:m"_s);
    if (!parsed.isValid())
        return std::nullopt;
    // Back to the same notation: 21:05 gives 21 * 100 + 5 = 2105.
    return parsed.time().hour() * 100 + parsed.time().minute();
}

bool validateRemoteNotificationConfiguration(DataCenter&, RequestItem& item)
{
    item.setDefaultResponseSettingWithNotifyName(QString::fromUtf8(kNotificationDidGetRemoteNotificationConfiguration), {}, {});
    item.loadImdiately = true;
    const auto* push = dynamic_cast<PushRequestItem*>(&item);
    if (!push)
        return false;
    const bool simulator = platform::Device::current().facts().isSimulator;
    // A simulator uploads the development token in place of the item's; both pass through the same
    // normalization and length check.
    const QString token = normalizedDeviceToken(simulator ? developmentPushToken() : push->token);
    if (token.size() != 64)
        return false;
    // A time that is no time of day (25:00, 8:75) is refused, not read as 00:00.
    const auto begin = serviceTimeOfLocalTime(push->beginTime);
    const auto finish = serviceTimeOfLocalTime(push->endTime);
    if (!begin || !finish)
        return false;
    const int start = *begin;
    int end = *finish;
    if (start > 2400)
        return false;
    // The end has to lie after the start, so a window over midnight counts on into the next day:
    // 2200 to 700 becomes 2200 to 3100. Equal times give a full day, 800 to 3200. This comes after
    // the time zone conversion, because that can itself move a daytime window across midnight.
    if (end <= start)
        end += 2400;
    if (end > 4800)
        return false;
    auto& c = config();
    // An explicit choice in the item wins over the stored setting, and an explicit false counts as
    // a choice too.
    const bool deny = push->shouldDisable ? *push->shouldDisable : !c.wantReceivePush();
    setFilledURL(item,
                 QString::fromUtf8("%@/mobile_user/push/uploadtoken.json?passport=%@&uid=%@&devicetoken=%@&devicekind=%d&starttime=%d"
                   "&endtime=%d&denymsg=%d&api_key=%@&poid=%@&plat=%@&sver=%@&sysver=%@&partner=%@"),
                 c.openAPIUrlBase(),
                 {push->passport.isNull() ? u""_s : push->passport, c.userID(), token, push->sandBox ? u"0"_s : u"1"_s,
                  QString::number(start), QString::number(end), deny ? u"1"_s : u"0"_s, c.getOpenApiKey(), c.poid(),
                  c.plat(), c.appVersion(), c.systemVersion(), c.partnerID()});
    return true;
}

bool validateRemoteNotificationFeedback(DataCenter&, RequestItem& item)
{
    item.setDefaultResponseSettingWithNotifyName(QString::fromUtf8(kNotificationDidGetRemoteNotificationFeedback), {}, {});
    item.loadImdiately = true;
    const QVariantMap info = item.userInfo.toMap();
    const auto& c = config();
    // The values must stand in the order of the placeholders after the base address. The numbers
    // are read from the userInfo map under the keys that the send function wrote, so a key has to
    // be changed in both places.
    setFilledURL(item,
                 QString::fromUtf8("%@/mobile_user/push/callback.json?uid=%@&devicekind=%d&ptype=%d&appstate=%d&needsdetail=%d"
                   "&pushId=%d&api_key=%@&poid=%@&plat=%@&sver=%@&sysver=%@&partner=%@"),
                 c.openAPIUrlBase(),
                 {c.userID(), u"1"_s, QString::number(integerForKey(info, u"pushType"_s)),
                  QString::number(integerForKey(info, u"appState"_s)),
                  boolForKey(info, u"needsdetail"_s) ? u"1"_s : u"0"_s,
                  QString::number(integerForKey(info, u"pushID"_s)), c.getOpenApiKey(), c.poid(), c.plat(),
                  c.appVersion(), c.systemVersion(), c.partnerID()});
    return true;
}

QVariant parseRemoteNotificationConfigurationData(DataParser&, const QString& text)
{
    return text;
}

QVariant parseRemoteNotificationFeedback(DataParser&, const QString& text)
{
    return parsedJSON(text);
}

} // namespace PushExtend
