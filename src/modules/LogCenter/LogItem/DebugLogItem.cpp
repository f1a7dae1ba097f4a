/*
 * Fills a log record from the configuration and the clock, stores and restores it, and merges the
 * debug counters into its parameters. One key table drives both the restoring constructor and
 * toDictionary, so a text field keeps the same key in both directions. The counters are not fields
 * of the record: toLogParameters reads them from the debug center when it runs, so they show the
 * values of that moment.
 */
#include "modules/LogCenter/LogItem/DebugLogItem.h"

#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DebugCenter/DebugCenter+LogCenter.h"
#include "modules/LogCenter/LogCenter.h"
#include "modules/LogCenter/LogItem/DMLogItem.h"
#include "modules/LogCenter/LogItem/StoredFields.h"

#include <utility>

using namespace StoredFields;
using D = DebugLogItem;

namespace {
const std::pair<const char*, QString D::*> kDebugTexts[] = {
    {"os", &D::systemCode_os}, {"sver", &D::appVersion_sver},      {"plat", &D::plat_plat},
    {"poid", &D::productID_poid}, {"uid", &D::userID_uid},         {"pn", &D::hardwarePlatform_pn},
    {"net", &D::networkType_net}, {"sysver", &D::systemVersion_sysver}};
} // namespace

DebugLogItem::DebugLogItem()
{
    auto& config = ConfigurationCenter::sharedCenter();
    // As a signed int this is -268435456, which matches no case in baseLogURL or
    // logItemByParsingDictionary.
    logType = int(0xF0000000u);
    sendingMode = kSendRealTime;
    time = nowMillisecondsSince1970();
    userID_uid = config.userID();
    productID_poid = config.productID();
    plat_plat = config.plat();
    appVersion_sver = config.appVersion();
    systemCode_os = QStringLiteral("1");
    systemVersion_sysver = config.systemVersion();
    networkType_net = DMLogItem::networkTypeText();
    hardwarePlatform_pn = config.hardwarePlatform();
    startID_startid = LogCenter::appStartID();
}

DebugLogItem::DebugLogItem(const QVariantMap& stored) : LogItem(stored)
{
    for (const auto& [key, field] : kDebugTexts)
        this->*field = text(stored, QString::fromLatin1(key));
    // The two 64-bit numbers are handled outside the loop because the table holds pointers to
    // QString members only; toDictionary splits them the same way.
    startID_startid = longLong(stored, QStringLiteral("startid"));
    time = longLong(stored, QStringLiteral("time"));
}

QVariantMap DebugLogItem::toDictionary() const
{
    QVariantMap stored = LogItem::toDictionary();
    for (const auto& [key, field] : kDebugTexts)
        putText(stored, QString::fromLatin1(key), this->*field);
    stored.insert(QStringLiteral("startid"), startID_startid);
    stored.insert(QStringLiteral("time"), time);
    return stored;
}

QVariantMap DebugLogItem::toLogParameters() const
{
    // The base calls the virtual toDictionary, so the result already holds this class's stored
    // fields.
    QVariantMap params = LogItem::toLogParameters();
    params.insert(QStringLiteral("debug"), QStringLiteral("1"));
    auto center = DebugCenter::debugCenterForLogCenter();
    for (const QString& name : DebugCenterLogCenter::counterNames())
        params.insert(name, center->integerForKey(name));
    return params;
}

QStringList DebugLogItem::allKeys() const
{
    // The counter names come from the same list that toLogParameters uses, so each name added here
    // finds a parameter.
    QStringList keys{"debug", "uid", "poid", "plat", "sver", "os", "sysver", "net", "pn", "time", "startid"};
    for (const QString& name : DebugCenterLogCenter::counterNames())
        keys.append(name);
    return keys;
}
