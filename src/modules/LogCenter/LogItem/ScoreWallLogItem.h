#pragma once
// The score-wall activation report (kind 5), sent in real time only.
#include "modules/LogCenter/LogItem/LogItem.h"

class ScoreWallLogItem : public LogItem {
public:
    ScoreWallLogItem();
    explicit ScoreWallLogItem(const QVariantMap& stored);

    QString source;         // "source": "scorewall"
    QString macMD5;         // "mac": MD5 of the device's MAC address text
    QString appVersion;     // "sver"
    QString partnerID;      // "partner"
    QString systemVersion;  // "sysver"
    QString poid;           // "poid"
    QString plat;           // "plat"

    QVariantMap toDictionary() const override;
    QStringList allKeys() const override;
};
