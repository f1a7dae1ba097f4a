/*
 * Collects the quality figures of one playback, keeps them in stored form and prepares them for
 * the address. Three tables, one per member type, tie keys to fields, and both the restoring
 * constructor and toDictionary walk them, so reading and writing stay in step. The address is put
 * together by the base class from toLogParameters, which blanks three zero codes, and from
 * allKeys, which sets the order.
 */
#include "modules/LogCenter/LogItem/PlayingQualityLogItem.h"

#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/LogCenter/LogCenter.h"
#include "modules/LogCenter/LogItem/DMLogItem.h"
#include "modules/LogCenter/LogItem/StoredFields.h"

#include <utility>

using namespace StoredFields;
using Q = PlayingQualityLogItem;

namespace {

// Each field with its key (stored and wire keys are the same).
const std::pair<const char*, QString Q::*> kQualityTexts[] = {
    {"plat", &Q::plat_plat},       {"duFile", &Q::duFile},     {"sver", &Q::appVersion_sver},
    {"uid", &Q::userID_uid},       {"poid", &Q::productID_poid}, {"tip", &Q::tip},
    {"cttime", &Q::cttime},        {"vid", &Q::vid},           {"net", &Q::networkType_net},
    {"catecode", &Q::catecode},    {"vtype", &Q::vtype},       {"pn", &Q::hardwarePlatform_pn},
    {"other", &Q::other},          {"cdnid", &Q::cdnid},       {"os", &Q::systemCode_os},
    {"cdnFile", &Q::cdnFile},      {"sid", &Q::aid_sid},       {"cdnip", &Q::cdnip},
    {"sysver", &Q::systemVersion_sysver}, {"clientip", &Q::clientip}};
// Each table holds pointers to members of one type, so a new field belongs in the table of its
// type and its key also in allKeys. A key missing from the tables would be sent without a value,
// and one missing from allKeys would be stored but not sent.
const std::pair<const char*, int Q::*> kIntegers[] = {
    {"ltype", &Q::dmVideoType_ltype}, {"httpcode", &Q::httpcode}, {"version", &Q::videoQuality_version},
    {"duration", &Q::duration},       {"code", &Q::code},         {"buffernm", &Q::buffernm},
    {"ct", &Q::ct},                   {"playmode", &Q::playerType_playmode}, {"error", &Q::error}};
// These need 64 bits: milliseconds since 1970 are above 10^12, while an int ends near 2.1 * 10^9.
const std::pair<const char*, qint64 Q::*> kLongLongs[] = {
    {"startid", &Q::startID_startid}, {"playid", &Q::playingID_playid}, {"time", &Q::time}};

} // namespace

// Fills only what the configuration, the clock and the app start know; the fields about the
// playback itself keep their null texts and zeros until the caller sets them.
PlayingQualityLogItem::PlayingQualityLogItem()
{
    auto& config = ConfigurationCenter::sharedCenter();
    logType = KindPlayingQuality;
    sendingMode = kSendRealTime;
    // Replaces the base default of 3.
    numberOfTimesToRetryOnTimeout = 0;
    plat_plat = config.plat();
    appVersion_sver = config.appVersion();
    userID_uid = config.userID();
    startID_startid = LogCenter::appStartID();
    productID_poid = config.productID();
    networkType_net = DMLogItem::networkTypeText();
    hardwarePlatform_pn = config.hardwarePlatform();
    systemCode_os = QStringLiteral("1");
    systemVersion_sysver = config.systemVersion();
    time = nowMillisecondsSince1970();
}

PlayingQualityLogItem::PlayingQualityLogItem(const QVariantMap& stored) : LogItem(stored)
{
    for (const auto& [key, field] : kQualityTexts)
        this->*field = text(stored, QString::fromLatin1(key));
    for (const auto& [key, field] : kIntegers)
        this->*field = integer(stored, QString::fromLatin1(key));
    for (const auto& [key, field] : kLongLongs)
        this->*field = longLong(stored, QString::fromLatin1(key));
    // The only bool among the fields, so it has no table and is read and written by hand.
    isp2p = boolean(stored, QStringLiteral("isp2p"));
}

QVariantMap PlayingQualityLogItem::toDictionary() const
{
    QVariantMap stored = LogItem::toDictionary();
    for (const auto& [key, field] : kQualityTexts)
        putText(stored, QString::fromLatin1(key), this->*field);
    // Numbers are stored even when 0, unlike null texts, which putText leaves out.
    for (const auto& [key, field] : kIntegers)
        stored.insert(QString::fromLatin1(key), this->*field);
    for (const auto& [key, field] : kLongLongs)
        stored.insert(QString::fromLatin1(key), this->*field);
    stored.insert(QStringLiteral("isp2p"), isp2p);
    return stored;
}

QVariantMap PlayingQualityLogItem::toLogParameters() const
{
    QVariantMap params = LogItem::toLogParameters();
    // A code of 0 is sent as "code=", while numbers not listed here, such as duration, keep their
    // 0.
    filterIntParams(params, {QStringLiteral("code"), QStringLiteral("error"), QStringLiteral("httpcode")});
    return params;
}

QStringList PlayingQualityLogItem::allKeys() const
{
    // The order has to be spelled out here because a QVariantMap sorts by key and would lose it.
    // The list is built once and shared by later calls.
    static const QStringList keys{"uid",     "poid",    "plat",   "sver",     "os",     "sysver", "net",
                                  "playmode", "sid",    "vid",    "ltype",    "pn",     "version", "code",
                                  "error",   "duration", "ct",    "isp2p",    "cdnid",  "cdnip",  "clientip",
                                  "duFile",  "cdnFile", "time",   "httpcode", "buffernm", "startid", "playid",
                                  "cttime",  "vtype",   "tip",    "catecode", "other"};
    return keys;
}
