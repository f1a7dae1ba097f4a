/*
 * Test code sets the public fields of the screen double, and its const getters hand back whatever
 * those fields hold at the moment of the call. The sink double works the other way: calls coming
 * in are appended to lists in arrival order, or just counted for the score wall, and a test reads
 * them afterwards. Playing and quality records are stamped with a shared play id counter, which
 * ties them to the latest VV.
 */
#pragma once
// Doubles of the tracker's neighbours: the player screen it measures and the
// Log center it sends to (the Log center's play-id rule included: the VV
// record starts a new play id, every later record carries it).
#include "modules/LogCenter/CapturingLogSender.h"
#include "modules/VideoPlayer/PlayerEngineNeighbours.h"
#include "platform/foundation/Guard.h"

#include <QList>

#include <vector>

struct ScreenDouble : TrackedPlayerScreen, platform::Guarded {
    std::optional<PlayerVideoFacts> currentVideoItem() const override { return item; }
    bool hasPlayRequest() const override { return requested; }
    int playerType() const override { return type; }
    QVariantMap playRequestUserInfo() const override { return userInfo; }
    double currentPlaybackTime() const override { return position; }
    int viewMode() const override { return mode; }
    // Derived from item, so resetting item to empty makes the duration 0 as well; there is no
    // separate field to keep in step.
    double playerVideoDuration() const override { return item ? item->duration : 0; }
    QVariantMap localServiceTSFileStatusInfo() const override { return tsStatus; }

    // The lambda runs once per constructed double, so each one starts with its own filled-in
    // video. The duration has a fraction on purpose-neutral terms: cut to whole seconds it gives
    // 600, rounded it gives 601.
    std::optional<PlayerVideoFacts> item = [] {
        PlayerVideoFacts facts;
        facts.vid = 1001;
        facts.aid = 77;
        facts.type = 2;
        facts.duration = 600.7;
        facts.currentVideoDefinition = 1;
        facts.album = PlayerAlbumFacts{QStringLiteral("zh"), QStringLiteral("cn"), QStringLiteral("200"),
                                       QStringLiteral("co"), 5, 6, 7};
        return facts;
    }();
    bool requested = true;
    int type = 0x2;
    QVariantMap userInfo{{kPlayerRequestSourceIDKey, QStringLiteral("31")}};
    double position = 30;
    int mode = 1;
    QVariantMap tsStatus;
};

struct SentPlaying {
    // Needed because five sink callbacks share one record type; the tag tells which of them was
    // called.
    QString kind; // "VV", "RealVV", "Wakeup", "End", "Pulse"
    TrackerPlayingRecord record;
    qint64 playId = 0;
};

struct SentQuality {
    TrackerQualityRecord record;
    qint64 playId = 0;
};

struct LogSinkDouble : TrackerLogSink {
    void loggingPlayerStartLoading(const TrackerPlayingRecord& r) override
    {
        // Must come before the append so that the VV record carries its own new id: the first VV
        // gets 1, a Pulse after it also 1, the next VV 2.
        ++lastPlayId;
        playing << SentPlaying{QStringLiteral("VV"), r, lastPlayId};
    }
    void loggingPlayerStartPlaying(const TrackerPlayingRecord& r) override
    {
        playing << SentPlaying{QStringLiteral("RealVV"), r, lastPlayId};
    }
    void loggingPlayerResumeFromBackground(const TrackerPlayingRecord& r) override
    {
        playing << SentPlaying{QStringLiteral("Wakeup"), r, lastPlayId};
    }
    void loggingPlayerStopPlaying(const TrackerPlayingRecord& r) override
    {
        playing << SentPlaying{QStringLiteral("End"), r, lastPlayId};
    }
    void loggingPlayerUpdatePlayTime(const TrackerPlayingRecord& r) override
    {
        playing << SentPlaying{QStringLiteral("Pulse"), r, lastPlayId};
    }
    // Reads the same counter without advancing it, so a quality record sent before any VV has play
    // id 0.
    void loggingPlayingQuality(const TrackerQualityRecord& r) override { quality << SentQuality{r, lastPlayId}; }
    void startVideoPlayStatic_QFWithInfoDict(const QVariantMap& info, bool videoBuffer) override
    {
        // Stored without a play id, so an entry can't be matched to a VV from this list alone.
        buffer << qMakePair(info, videoBuffer);
    }
    void startPlayingStatisticWithInfoDict(const QVariantMap& info) override { watch << info; }
    void loggingForScoreWall() override { ++scoreWall; }

    QStringList playingKinds() const
    {
        QStringList kinds;
        for (const SentPlaying& sent : playing)
            kinds << sent.kind;
        return kinds;
    }
    // Codes stay in arrival order with repeats kept, so a code sent twice appears twice.
    QList<int> qualityCodes() const
    {
        QList<int> codes;
        for (const SentQuality& sent : quality)
            codes << sent.record.code;
        return codes;
    }

    qint64 lastPlayId = 0;
    QList<SentPlaying> playing;
    QList<SentQuality> quality;
    QList<QPair<QVariantMap, bool>> buffer;
    QList<QVariantMap> watch;
    int scoreWall = 0;
};
