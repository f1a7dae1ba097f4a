#pragma once
// A record carrying the Log center's debug counters. Its kind value lies
// outside the five kinds, so it has no base address and no wire form;
// nothing in the client creates one.
#include "modules/LogCenter/LogItem/LogItem.h"

class DebugLogItem : public LogItem {
public:
    DebugLogItem();
    explicit DebugLogItem(const QVariantMap& stored);

    QString systemCode_os;         // "os"
    QString appVersion_sver;       // "sver"
    QString plat_plat;             // "plat"
    QString productID_poid;        // "poid"
    qint64 startID_startid = 0;    // "startid"
    QString userID_uid;            // "uid"
    qint64 time = 0;               // "time"
    QString hardwarePlatform_pn;   // "pn"
    QString networkType_net;       // "net"
    QString systemVersion_sysver;  // "sysver"

    QVariantMap toDictionary() const override;
    QStringList allKeys() const override;
    // Adds "debug" = "1" and every counter under its name.
    QVariantMap toLogParameters() const override;
};
