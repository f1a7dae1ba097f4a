#pragma once
// The technical quality of one playback (kind 3), sent in real time only:
// a record the real-time sender cannot deliver is dropped. The stored key and
// the wire key of each field are the same.
#include "modules/LogCenter/LogItem/LogItem.h"

class PlayingQualityLogItem : public LogItem {
public:
    PlayingQualityLogItem();
    explicit PlayingQualityLogItem(const QVariantMap& stored);

    QString plat_plat;               // "plat"
    QString duFile;                  // "duFile"
    int dmVideoType_ltype = 0;       // "ltype"
    QString appVersion_sver;         // "sver"
    int httpcode = 0;                // "httpcode", empty when 0
    int videoQuality_version = 0;    // "version"
    int duration = 0;                // "duration"
    QString userID_uid;              // "uid"
    int code = 0;                    // "code", empty when 0
    int buffernm = 0;                // "buffernm"
    qint64 startID_startid = 0;      // "startid"
    int ct = 0;                      // "ct"
    QString productID_poid;          // "poid"
    QString tip;                     // "tip"
    QString cttime;                  // "cttime"
    QString vid;                     // "vid"
    bool isp2p = false;              // "isp2p"
    QString networkType_net;         // "net"
    QString catecode;                // "catecode"
    QString vtype;                   // "vtype": "mp4" or "m3u8"
    QString hardwarePlatform_pn;     // "pn"
    QString other;                   // "other"
    QString cdnid;                   // "cdnid"
    QString systemCode_os;           // "os"
    QString cdnFile;                 // "cdnFile"
    int playerType_playmode = 0;     // "playmode"
    QString aid_sid;                 // "sid"
    QString cdnip;                   // "cdnip"
    int error = 0;                   // "error", empty when 0
    qint64 playingID_playid = 0;     // "playid"
    QString systemVersion_sysver;    // "sysver"
    QString clientip;                // "clientip"
    qint64 time = 0;                 // "time", ms since 1970 at creation

    QVariantMap toDictionary() const override;
    QStringList allKeys() const override;
    QVariantMap toLogParameters() const override;
};
