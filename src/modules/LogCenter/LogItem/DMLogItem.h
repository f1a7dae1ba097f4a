#pragma once
// The records that reach the stored queue: DMLogItem holds what both kinds
// share (ids, versions, network, account, time), DMPlayingLogItem (kind 1)
// a moment of a playback and DMUserActionLogItem (kind 2) one user action
// with its numeric action id. A null text means "none" and is left out of the
// stored form; the wire form sends it as an empty value.
#include "modules/LogCenter/LogItem/LogItem.h"

class DMLogItem : public LogItem {
public:
    // Fills time, versions, network, passport, start id and entry id.
    DMLogItem();
    explicit DMLogItem(const QVariantMap& stored);

    QString aid;                         // "playlistid"
    qint64 startID_startid = 0;          // "startid"
    QVariantMap memoDictionary;          // sent as JSON under "memo"
    QString appVersion;                  // "cv"
    QString sysVersion;                  // "mosv"
    QString memo;                        // stored only, never sent
    QString prevActionID_preid;          // "preid"
    QString webtype;                     // "wifi", "3g" or empty
    QString vid;                         // "vid"
    qint64 time = 0;                     // ms since 1970 at creation
    QString catecode;                    // "catecode"
    int entryID_enterid = 0;             // "enterid"
    QString passport;                    // "passport"
    int dmVideoType = -1;                // "ltype"; -1 sends it empty
    bool isNewUser_newuser = false;      // "newuser"

    QVariantMap toDictionary() const override;
    QVariantMap toLogParameters() const override;

    // "wifi" on Wi-Fi, "3g" on cellular, else the empty text.
    static QString networkTypeText();
};

class DMPlayingLogItem : public DMLogItem {
public:
    // Kind 1, sent in real time first (mode -1), video type 0.
    DMPlayingLogItem();
    explicit DMPlayingLogItem(const QVariantMap& stored);

    QString languageId;                  // "language"
    int cateid = 0;                      // "cateid"; also decides "type"
    QString areaId;                      // "area"
    QString company;                     // "company"
    unsigned videoQuality = 0;           // "version"
    qint64 playingID_playid = 0;         // "playid"
    bool isPlayLocalVideo = false;       // "wtype": 2 downloaded, 1 on-line
    bool isFullScreen_screen = false;    // "screen"
    unsigned playtime = 0;               // "playtime"
    unsigned videoLength = 0;            // "td"
    QString channelID;                   // "channeled"
    int playerAction = 0;                // sent as "msg"
    QString location_loc;                // "loc"
    QString prevActionID;                // "preid", in place of prevActionID_preid
    int playerType_playmode = 0;         // "playmode"

    QVariantMap toDictionary() const override;
    QStringList allKeys() const override;
    QVariantMap toLogParameters() const override;

    // The "msg" text of a playback event; empty for unknown events.
    static QString playerActionText(int playerAction);
};

class DMUserActionLogItem : public DMLogItem {
public:
    // Kind 2, stored queue, a user action.
    DMUserActionLogItem();
    explicit DMUserActionLogItem(const QVariantMap& stored);

    QString type;                        // "type" when set
    QString actionID;                    // "url": the action id in decimal
    QString actionValue;                 // "value"
    bool isUserAction = true;            // "type" when `type` is none

    QVariantMap toDictionary() const override;
    QStringList allKeys() const override;
};
