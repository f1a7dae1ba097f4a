/*
 * Reports a score-wall activation with the device and app data taken from the configuration when
 * the record is made. One table links the seven texts to their keys for both restoring and
 * storing. The parameters come unchanged from the base class, and allKeys sets their order in the
 * address.
 */
#include "modules/LogCenter/LogItem/ScoreWallLogItem.h"

#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/LogCenter/LogItem/StoredFields.h"
#include "modules/Utility/Classes/Additions/DataAdditions.h"
#include "modules/Utility/Classes/Additions/DeviceAdditions.h"

#include <utility>

using namespace StoredFields;
using W = ScoreWallLogItem;

namespace {
const std::pair<const char*, QString W::*> kFields[] = {
    {"source", &W::source},         {"mac", &W::macMD5}, {"sver", &W::appVersion}, {"partner", &W::partnerID},
    {"sysver", &W::systemVersion}, {"poid", &W::poid},   {"plat", &W::plat}};
} // namespace

ScoreWallLogItem::ScoreWallLogItem()
{
    // The retry count is not touched here, so it stays at the base default of 3.
    auto& config = ConfigurationCenter::sharedCenter();
    logType = KindScoreWall;
    sendingMode = kSendRealTime;
    source = QStringLiteral("scorewall");
    // The record holds only the digest of the address text, never the text itself.
    macMD5 = NSDataAdditions::md5Hash(UniqueIdentifier::wifiMACAddress().toUtf8());
    appVersion = config.appVersion();
    partnerID = config.partnerID();
    systemVersion = config.systemVersion();
    poid = config.poid();
    plat = config.plat();
}

ScoreWallLogItem::ScoreWallLogItem(const QVariantMap& stored) : LogItem(stored)
{
    for (const auto& [key, field] : kFields)
        this->*field = text(stored, QString::fromLatin1(key));
}

QVariantMap ScoreWallLogItem::toDictionary() const
{
    QVariantMap stored = LogItem::toDictionary();
    // A null text is left out of the stored form, yet its key is still sent, as "key=" with no
    // value.
    for (const auto& [key, field] : kFields)
        putText(stored, QString::fromLatin1(key), this->*field);
    return stored;
}

QStringList ScoreWallLogItem::allKeys() const
{
    // Must name the same seven keys as the table, in wire order.
    return {"mac", "source", "poid", "plat", "sver", "sysver", "partner"};
}
