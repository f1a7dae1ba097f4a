#pragma once
// What the stall watchdog, the movie player and the playback tracker need of
// their neighbours, as small interfaces: the playable video item and the play
// request, the player screen the tracker measures, the on-device playback
// service, and the Log center that takes the tracker's records. The real
// classes plug in through adapters; tests use doubles.
#include "platform/foundation/Guard.h"

#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <optional>

// ---------------------------------------------------------------- the item

// The album a played video belongs to, as far as the statistics read it.
struct PlayerAlbumFacts {
    QString languageID;
    QString areaID;
    QString cateCode;
    QString companyID;
    int channelType = 0;
    int cid = 0;
    int pid = 0;
};

// The playable video item, as far as the movie player and the tracker read it.
struct PlayerVideoFacts {
    int vid = 0;
    int aid = 0;
    int type = 0;         // category id; 9002 for live channels
    double duration = 0;  // seconds
    int currentVideoDefinition = 2;
    QUrl playURL;         // the address of the current definition; empty when none
    std::optional<PlayerAlbumFacts> album;
};

// Bits of a play request's playerType that the engine reads.
enum PlayerRequestTypeBits : int {
    PlayerRequestLive = 0x4,
    PlayerRequestInline = 0x8,
    PlayerRequestDownloaded = 0x10,
};

// Keys of the play request's userInfo that the records read.
inline const QString kPlayerRequestSourceIDKey = QStringLiteral("kUserInfoKeyPlayerSourceID");
inline const QString kPlayerRequestPreIDKey = QStringLiteral("kUserInfoKeyPlayerPreID");

// ---------------------------------------------------------------- the screen

// The player screen whose play the tracker measures: its current item, its
// play request and what it shows.
class TrackedPlayerScreen {
public:
    virtual ~TrackedPlayerScreen() = default;
    virtual std::optional<PlayerVideoFacts> currentVideoItem() const = 0;
    // Whether the screen has a play request at all, and its playerType bits.
    virtual bool hasPlayRequest() const = 0;
    virtual int playerType() const = 0;
    virtual QVariantMap playRequestUserInfo() const = 0;
    // Seconds; the movie player's position.
    virtual double currentPlaybackTime() const = 0;
    // 1 full screen.
    virtual int viewMode() const = 0;
    virtual double playerVideoDuration() const = 0;
    // The movie player's status of the segment being served by the on-device
    // service (empty when the service is not used).
    virtual QVariantMap localServiceTSFileStatusInfo() const = 0;

    bool isVideoPlayerType(int bits) const { return hasPlayRequest() && (playerType() & bits) == bits; }
};

// ---------------------------------------------------------------- the Log center

// The values of the playing record the tracker fills; the Log center makes
// its playing record of them.
struct TrackerPlayingRecord {
    QString vid;
    QString aid;
    int cateid = 0;
    unsigned videoLength = 0;
    QString languageId;
    QString areaId;
    QString catecode;
    int playerType_playmode = 0;
    bool isPlayLocalVideo = false;
    QString channelID;
    QString prevActionID;
    bool isFullScreen_screen = false;
    int dmVideoType = 0;
    unsigned videoQuality = 0;
    unsigned playtime = 0;
    int playerAction = 0; // set by the tracker for the end record only
};

// The values of the quality record the tracker fills.
struct TrackerQualityRecord {
    int playerType_playmode = 0;
    QString aid_sid;
    QString vid;
    int dmVideoType_ltype = 0;
    int videoQuality_version = 0;
    int ct = 0;
    bool isp2p = false;
    QString vtype;
    int duration = 0;
    QString catecode;
    int code = 0;
    int error = 0;
    int httpcode = 0;
    QString duFile;
    QString cdnFile;
    QString cdnip;
    QString clientip;
};

// The Log center's operations the tracker's statistics call.
class TrackerLogSink {
public:
    virtual ~TrackerLogSink() = default;
    // Playing records: the VV record starts a new play id, the others carry it.
    virtual void loggingPlayerStartLoading(const TrackerPlayingRecord& record) = 0;
    virtual void loggingPlayerStartPlaying(const TrackerPlayingRecord& record) = 0;
    virtual void loggingPlayerResumeFromBackground(const TrackerPlayingRecord& record) = 0;
    virtual void loggingPlayerStopPlaying(const TrackerPlayingRecord& record) = 0;
    virtual void loggingPlayerUpdatePlayTime(const TrackerPlayingRecord& record) = 0;
    virtual void loggingPlayingQuality(const TrackerQualityRecord& record) = 0;
    // Statistic addresses.
    virtual void startVideoPlayStatic_QFWithInfoDict(const QVariantMap& info, bool videoBuffer) = 0;
    virtual void startPlayingStatisticWithInfoDict(const QVariantMap& info) = 0;
    virtual void loggingForScoreWall() = 0;
    // The wire address of a record, for the debug report; empty when unknown.
    virtual QString playingRecordURL(const TrackerPlayingRecord& record) const
    {
        Q_UNUSED(record);
        return {};
    }
    virtual QString qualityRecordURL(const TrackerQualityRecord& record) const
    {
        Q_UNUSED(record);
        return {};
    }
};

// ---------------------------------------------------------------- the playback service

// The delegate side of the on-device playback service: the movie player
// receives these on the main thread, except `videoServiceShouldRetryLoadingCurrentTS`,
// asked on a connection thread of the local server.
class PlayerVideoServiceDelegate {
public:
    virtual ~PlayerVideoServiceDelegate() = default;
    virtual void videoServiceDidStartWithM3U8URL(const QString& url) = 0;
    virtual void videoServiceDidChangeM3U8URL(const QString& url) = 0;
    virtual void videoServiceDidFailToStart(int errorCode) = 0;
    virtual bool videoServiceShouldRetryLoadingCurrentTS() = 0;
    virtual void videoServiceDidFoundTSError(int type, int code, const QString& duFile, const QString& cdnFile,
                                             int httpStatus, int vid) = 0;
    virtual void videoServiceDidFailToLoadM3U8(int errorCode, int httpStatus) = 0;
};

// The on-device playback service as the movie player drives it.
class PlayerVideoService {
public:
    virtual ~PlayerVideoService() = default;
    // Starts serving the remote playlist; answers through the delegate while
    // `delegateAlive` lives.
    virtual void startForCDN(int vid, int videoQuality, const QString& m3u8URL,
                             PlayerVideoServiceDelegate* delegate, platform::GuardRef delegateAlive) = 0;
    virtual void startForP2P(int vid, int videoQuality, PlayerVideoServiceDelegate* delegate,
                             platform::GuardRef delegateAlive) = 0;
    virtual void stop() = 0;
    // Seconds of the stream cached from `position` on.
    virtual double cacheProgressFrom(double position) const = 0;
    // "duFile" and "cdnFile" of the segment being served.
    virtual QVariantMap currentTSFileStatus() const = 0;
};
