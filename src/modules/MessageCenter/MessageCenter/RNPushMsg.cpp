/*
 * Turns a notification payload into a message object and decides whether the client may act on it.
 * The two init methods only settle the application state and leave the reading to fromPayload,
 * which returns an object even for an empty payload. Judging is a separate step: isMsgValid
 * combines the base rule with a rule for the push type. clientAppleID serves both steps, filling
 * in a missing store id and telling the client's own updates from those of another application.
 */
#include "modules/MessageCenter/MessageCenter/RNPushMsg.h"

#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/ui/Application.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

bool rnPushMsgIsBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

// Nothing for a missing or blank text.
QString rnPushMsgTextOrNull(const QString& text)
{
    return rnPushMsgIsBlank(text) ? QString() : text;
}

int rnPushMsgInteger(const QVariantMap& map, const QString& key)
{
    return int(Shortcuts::integerForKey(map, key));
}

// The leading digits of one part of a version text.
qint64 rnPushMsgVersionPart(const QString& part)
{
    qint64 value = 0;
    for (const QChar c : part) {
        // Reading stops at the first other character: "4b2" gives 4 and "b2" gives 0.
        if (c < u'0' || c > u'9')
            break;
        // The cap at 2^40 keeps the next multiplication by 10 far inside qint64, however long the
        // digits run. Two parts beyond the cap count as equal.
        value = std::min<qint64>(value * 10 + (c.unicode() - u'0'), qint64(1) << 40);
    }
    return value;
}

} // namespace

RNPushMsgPtr RNPushMsg::initWithRemoteNotification(const QVariantMap& payload)
{
    const bool background =
        platform::ui::Application::shared().applicationState() == platform::ui::ApplicationState::Background;
    return fromPayload(payload, background ? AppStateBackground : AppStateActive);
}

RNPushMsgPtr RNPushMsg::initWithLaunchOptions(const QVariantMap& launchOptions)
{
    const QVariantMap payload =
        Shortcuts::dictionaryForKey(launchOptions, platform::ui::UIApplicationLaunchOptionsRemoteNotificationKey);
    return fromPayload(payload, AppStateLaunching);
}

RNPushMsgPtr RNPushMsg::fromPayload(const QVariantMap& payload, int appState)
{
    using namespace Shortcuts;
    auto msg = std::make_shared<RNPushMsg>();
    msg->appState = appState;

    const QVariant aps = payload.value(u"aps"_s);
    if (isDictionary(aps)) {
        const QVariantMap apsMap = aps.toMap();
        const QVariant alert = apsMap.value(u"alert"_s);
        if (isString(alert)) {
            msg->alertMsg = alert.toString();
        } else if (isDictionary(alert)) {
            const QVariantMap alertMap = alert.toMap();
            msg->alertMsg = rnPushMsgTextOrNull(stringForKey(alertMap, u"body"_s));
            msg->actionLabel = rnPushMsgTextOrNull(stringForKey(alertMap, u"action-loc-key"_s));
        }
        msg->badgeNum = rnPushMsgInteger(apsMap, u"badge"_s);
    }

    const QVariant user = payload.value(u"usrdefined"_s);
    if (isDictionary(user)) {
        const QVariantMap u = user.toMap();
        msg->pushType = rnPushMsgInteger(u, u"ptype"_s);
        msg->pushID = stringForKey(u, u"pushid"_s);
        msg->appleID = stringForKey(u, u"appleid"_s);
        msg->cid = rnPushMsgInteger(u, u"cid"_s);
        msg->aid = rnPushMsgInteger(u, u"aid"_s);
        msg->vid = rnPushMsgInteger(u, u"vid"_s);
        msg->ex1 = stringForKey(u, u"ex1"_s);
    }
    msg->needsDetail = msg->pushType == 2;
    // With the client's own id filled in, an update that names no application falls under the
    // version comparison in isMsgValid.
    if (msg->appleID.isEmpty())
        msg->appleID = clientAppleID();
    return msg;
}

QString RNPushMsg::clientAppleID()
{
    const auto& bundle = platform::Bundle::main();
    // Tested before the device kind, so the live edition has the same id on a tablet and on a
    // phone.
    if (ConfigurationCenter::sharedCenter().poid() == u"10"_s)
        return bundle.stringForInfoDictionaryKey(u"appid_liveApp"_s);
    const bool pad = platform::Device::current().facts().idiom == platform::InterfaceIdiom::Pad;
    return bundle.stringForInfoDictionaryKey(pad ? u"appid_iPad"_s : u"appid_iPhone"_s);
}

int RNPushMsg::compareVersions(const QString& a, const QString& b)
{
    const QStringList left = a.trimmed().split(u'.');
    const QStringList right = b.trimmed().split(u'.');
    // Runs to the end of the longer text: "3.4" against "3.4.1" compares 0 with 1 in the third
    // round and gives -1, while "3.4" and "3.4.0" are equal.
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        const qint64 x = i < left.size() ? rnPushMsgVersionPart(left.at(i)) : 0;
        const qint64 y = i < right.size() ? rnPushMsgVersionPart(right.at(i)) : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

bool RNPushMsg::passesBaseRule() const
{
    return !alertMsg.isNull() && !rnPushMsgIsBlank(alertMsg) && !pushID.isEmpty();
}

bool RNPushMsg::isMsgValid() const
{
    const bool base = passesBaseRule();
    switch (pushType) {
    case 1: {
        // An update for another application has no installed version to compare with, so the base
        // rule decides alone.
        if (!appleID.isEmpty() && appleID != clientAppleID())
            return base;
        if (rnPushMsgIsBlank(ex1))
            return false;
        // Compared as numbers, so that "3.10" is newer than "3.4".
        return base && compareVersions(ex1, ConfigurationCenter::sharedCenter().appVersion()) > 0;
    }
    case 2:
    case 3:
    case 4:
        return base;
    case 5:
        // Type 5 goes by its ids alone. For these two channels only a video id counts: cid 1300
        // with aid 5 and vid 0 is refused, whereas cid 2 with the same ids passes.
        if (cid == 1300 || cid == 9001)
            return vid > 0;
        return vid > 0 || (aid >= 1 && cid > 0);
    case 6:
        // ex1 arrives as text and must read as a number of 1 or more; "0" is refused.
        return base && Shortcuts::integerValue(QVariant(ex1)) >= 1;
    default:
        // 0, 7 (channel updates: no rule covers them) and 8 or more.
        return false;
    }
}
