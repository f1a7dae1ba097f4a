#include "modules/LogCenter/LogItem/DMLogItem.h"

#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/LogCenter/LogCenter.h"
#include "modules/LogCenter/LogItem/StoredFields.h"
#include "modules/Utility/Classes/JSONObject/JSONText.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"

using namespace StoredFields;

namespace {
const QString kMemoDictionary = QStringLiteral("DMLogItemKey_memoDictionary");
} // namespace

// ------------------------------------------------------------------ DMLogItem

DMLogItem::DMLogItem()
{
    auto& config = ConfigurationCenter::sharedCenter();
    startID_startid = LogCenter::appStartID();
    appVersion = config.appVersion();
    sysVersion = config.systemVersion();
    memo = QStringLiteral("");
    prevActionID_preid = QStringLiteral("");
    webtype = networkTypeText();
    time = nowMillisecondsSince1970();
    entryID_enterid = LogCenter::appEntryID();
    passport = LogCenter::sharedCenter().delegatePassport();
    isNewUser_newuser = config.isNewUser();
}

DMLogItem::DMLogItem(const QVariantMap& stored)
    : LogItem(stored)
    , aid(textOrEmpty(stored, QStringLiteral("playlistid")))
    , startID_startid(Shortcuts::longLongForKey(stored, QStringLiteral("startid")))
    , appVersion(textOrEmpty(stored, QStringLiteral("cv")))
    , sysVersion(textOrEmpty(stored, QStringLiteral("mosv")))
    , memo(textOrEmpty(stored, QStringLiteral("memo")))
    , prevActionID_preid(Shortcuts::stringForKey(stored, QStringLiteral("preid")))
    , webtype(textOrEmpty(stored, QStringLiteral("webtype")))
    , vid(textOrEmpty(stored, QStringLiteral("vid")))
    , time(Shortcuts::longLongForKey(stored, QStringLiteral("time")))
    , catecode(textOrEmpty(stored, QStringLiteral("catecode")))
    , entryID_enterid(int(Shortcuts::integerForKey(stored, QStringLiteral("enterid"))))
    , passport(textOrEmpty(stored, QStringLiteral("passport")))
    , dmVideoType(int(Shortcuts::integerForKey(stored, QStringLiteral("ltype"))))
    , isNewUser_newuser(Shortcuts::boolForKey(stored, QStringLiteral("newuser")))
{
    const QVariant memos = stored.value(kMemoDictionary);
    if (memos.typeId() == QMetaType::QVariantMap)
        memoDictionary = memos.toMap();
}

QString DMLogItem::networkTypeText()
{
    switch (ConfigurationCenter::sharedCenter().currentReachabilityStatus()) {
    case platform::ReachableViaWiFi: return QStringLiteral("wifi");
    case platform::ReachableViaWWAN: return QStringLiteral("3g");
    default: return QStringLiteral("");
    }
}

QVariantMap DMLogItem::toDictionary() const
{
    QVariantMap stored = LogItem::toDictionary();
    putText(stored, QStringLiteral("playlistid"), aid);
    stored.insert(QStringLiteral("startid"), startID_startid);
    stored.insert(kMemoDictionary, memoDictionary);
    putText(stored, QStringLiteral("cv"), appVersion);
    putText(stored, QStringLiteral("mosv"), sysVersion);
    putText(stored, QStringLiteral("memo"), memo);
    putText(stored, QStringLiteral("preid"), prevActionID_preid);
    putText(stored, QStringLiteral("webtype"), webtype);
    putText(stored, QStringLiteral("vid"), vid);
    stored.insert(QStringLiteral("time"), time);
    putText(stored, QStringLiteral("catecode"), catecode);
    stored.insert(QStringLiteral("enterid"), entryID_enterid);
    putText(stored, QStringLiteral("passport"), passport);
    stored.insert(QStringLiteral("ltype"), dmVideoType);
    stored.insert(QStringLiteral("newuser"), isNewUser_newuser);
    return stored;
}

QVariantMap DMLogItem::toLogParameters() const
{
    // Configuration and network values are those of the sending moment.
    auto& config = ConfigurationCenter::sharedCenter();
    QVariantMap params = LogItem::toLogParameters();
    params.remove(kMemoDictionary);
    putOrRemove(params, QStringLiteral("ltype"), dmVideoType == -1 ? QString() : QString::number(dmVideoType));
    putOrRemove(params, QStringLiteral("uid"), config.userID());
    putOrRemove(params, QStringLiteral("mfov"), config.hardwarePlatform());
    params.insert(QStringLiteral("mfo"), QStringLiteral("Apple"));
    params.insert(QStringLiteral("mos"), QStringLiteral("1"));
    putOrRemove(params, QStringLiteral("channelid"), config.partnerID());
    params.insert(QStringLiteral("sim"),
                  config.currentReachabilityStatus() == platform::ReachableViaWWAN
                      ? QStringLiteral("1") : QStringLiteral("-1"));
    putOrRemove(params, QStringLiteral("pro"), config.productID());
    putOrRemove(params, QStringLiteral("mtype"), config.plat());
    params.insert(QStringLiteral("memo"),
                  memoDictionary.isEmpty() ? QStringLiteral("") : JSON::jsonStringWithDictionary(memoDictionary));
    return params;
}

// ------------------------------------------------------------------ DMPlayingLogItem

DMPlayingLogItem::DMPlayingLogItem()
{
    logType = KindPlaying;
    sendingMode = -1;
    dmVideoType = 0;
    location_loc = QStringLiteral("");
}

DMPlayingLogItem::DMPlayingLogItem(const QVariantMap& stored)
    : DMLogItem(stored)
    , languageId(Shortcuts::stringForKey(stored, QStringLiteral("language")))
    , cateid(int(Shortcuts::integerForKey(stored, QStringLiteral("cateid"))))
    , areaId(Shortcuts::stringForKey(stored, QStringLiteral("area")))
    , company(Shortcuts::stringForKey(stored, QStringLiteral("company")))
    , videoQuality(unsigned(Shortcuts::integerForKey(stored, QStringLiteral("version"))))
    , playingID_playid(Shortcuts::longLongForKey(stored, QStringLiteral("playid")))
    , isPlayLocalVideo(Shortcuts::boolForKey(stored, QStringLiteral("wtype")))
    , isFullScreen_screen(Shortcuts::boolForKey(stored, QStringLiteral("screen")))
    , playtime(unsigned(Shortcuts::integerForKey(stored, QStringLiteral("playtime"))))
    , videoLength(unsigned(Shortcuts::integerForKey(stored, QStringLiteral("td"))))
    , channelID(Shortcuts::stringForKey(stored, QStringLiteral("channeled")))
    , playerAction(int(Shortcuts::integerForKey(stored, QStringLiteral("playAction"))))
    , location_loc(Shortcuts::stringForKey(stored, QStringLiteral("loc")))
    , prevActionID(Shortcuts::stringForKey(stored, QStringLiteral("preid")))
    , playerType_playmode(int(Shortcuts::integerForKey(stored, QStringLiteral("playmode"))))
{
    // Older stored forms kept the category under "videoType".
    if (cateid == 0)
        cateid = int(Shortcuts::integerForKey(stored, QStringLiteral("videoType")));
}

QVariantMap DMPlayingLogItem::toDictionary() const
{
    QVariantMap stored = DMLogItem::toDictionary();
    putText(stored, QStringLiteral("language"), languageId);
    stored.insert(QStringLiteral("cateid"), cateid);
    putText(stored, QStringLiteral("area"), areaId);
    putText(stored, QStringLiteral("company"), company);
    stored.insert(QStringLiteral("version"), qlonglong(videoQuality));
    stored.insert(QStringLiteral("playid"), playingID_playid);
    stored.insert(QStringLiteral("wtype"), isPlayLocalVideo);
    stored.insert(QStringLiteral("screen"), isFullScreen_screen);
    stored.insert(QStringLiteral("playtime"), qlonglong(playtime));
    stored.insert(QStringLiteral("td"), qlonglong(videoLength));
    putText(stored, QStringLiteral("channeled"), channelID);
    stored.insert(QStringLiteral("playAction"), playerAction);
    putText(stored, QStringLiteral("loc"), location_loc);
    // This record's own previous page replaces the shared one.
    stored.remove(QStringLiteral("preid"));
    putText(stored, QStringLiteral("preid"), prevActionID);
    stored.insert(QStringLiteral("playmode"), playerType_playmode);
    return stored;
}

QString DMPlayingLogItem::playerActionText(int playerAction)
{
    switch (playerAction) {
    case 1: return QStringLiteral("playCount");
    case 2: return QStringLiteral("videoStart");
    case 3: return QStringLiteral("videoends");
    case 5: return QStringLiteral("vclose");
    case 6: return QStringLiteral("cclose");
    case 100: return QStringLiteral("caltime");
    case 200: return QStringLiteral("breakoff");
    default: return QStringLiteral("");
    }
}

QVariantMap DMPlayingLogItem::toLogParameters() const
{
    QVariantMap params = DMLogItem::toLogParameters();
    params.insert(QStringLiteral("wtype"), isPlayLocalVideo ? QStringLiteral("2") : QStringLiteral("1"));
    params.insert(QStringLiteral("msg"), playerActionText(playerAction));
    params.remove(QStringLiteral("playAction"));
    const auto category = unsigned(cateid);
    QString type = QStringLiteral("vrs");
    if (category == 9001)
        type = QStringLiteral("my");
    else if (category == 9 || category == 25 || category == 1300)
        type = QStringLiteral("vms");
    params.insert(QStringLiteral("type"), type);
    filterIntParams(params, {QStringLiteral("cateid")});
    return params;
}

QStringList DMPlayingLogItem::allKeys() const
{
    static const QStringList keys{
        "msg",      "uid",     "vid",        "type",       "playtime", "ltype",     "mtype",   "cv",
        "mos",      "mosv",    "pro",        "mfo",        "mfov",     "td",        "webtype", "memo",
        "version",  "time",    "passport",   "cateid",     "company",  "channeled", "playlistid",
        "language", "area",    "wtype",      "channelid",  "sim",      "catecode",  "preid",   "newuser",
        "enterid",  "playid",  "startid",    "playmode",   "screen",   "loc"};
    return keys;
}

// ------------------------------------------------------------------ DMUserActionLogItem

DMUserActionLogItem::DMUserActionLogItem()
{
    logType = KindUserAction;
    sendingMode = kSendStored;
    isUserAction = true;
}

DMUserActionLogItem::DMUserActionLogItem(const QVariantMap& stored)
    : DMLogItem(stored)
    , type(Shortcuts::stringForKey(stored, QStringLiteral("type")))
    , actionID(textOrEmpty(stored, QStringLiteral("url")))
    , actionValue(textOrEmpty(stored, QStringLiteral("value")))
    , isUserAction(Shortcuts::boolForKey(stored, QStringLiteral("type")))
{
}

QVariantMap DMUserActionLogItem::toDictionary() const
{
    QVariantMap stored = DMLogItem::toDictionary();
    if (!type.isNull())
        stored.insert(QStringLiteral("type"), type);
    else
        stored.insert(QStringLiteral("type"), isUserAction);
    putText(stored, QStringLiteral("url"), actionID);
    putText(stored, QStringLiteral("value"), actionValue);
    return stored;
}

QStringList DMUserActionLogItem::allKeys() const
{
    static const QStringList keys{"uid",     "url",   "passport", "mtype",      "ltype",    "cv",    "mos",
                                  "mosv",    "pro",   "mfo",      "mfov",       "webtype",  "vid",   "time",
                                  "memo",    "type",  "channelid", "value",     "sim",      "playlistid",
                                  "catecode", "preid", "newuser", "enterid",    "startid",  "loc"};
    return keys;
}
