/*
 * Implements the tracker's log interface on top of the Log center, so the tracker depends only on
 * TrackerLogSink. The overrides convert through the two static functions and hold no data of their
 * own.
 */
#pragma once
// The tracker's records and statistics handed to the Log center: each value
// record becomes the Log center's playing or quality record.
//
// Thread: main thread.
#include "modules/VideoPlayer/PlayerEngineNeighbours.h"

#include <memory>

// Declaring the item classes is enough for the shared pointers below; code that uses an item's
// fields must include its own header.
class DMPlayingLogItem;
class PlayingQualityLogItem;

class LogCenterTrackerSink : public TrackerLogSink {
public:
    void loggingPlayerStartLoading(const TrackerPlayingRecord& record) override;
    void loggingPlayerStartPlaying(const TrackerPlayingRecord& record) override;
    void loggingPlayerResumeFromBackground(const TrackerPlayingRecord& record) override;
    void loggingPlayerStopPlaying(const TrackerPlayingRecord& record) override;
    void loggingPlayerUpdatePlayTime(const TrackerPlayingRecord& record) override;
    void loggingPlayingQuality(const TrackerQualityRecord& record) override;
    void startVideoPlayStatic_QFWithInfoDict(const QVariantMap& info, bool videoBuffer) override;
    void startPlayingStatisticWithInfoDict(const QVariantMap& info) override;
    void loggingForScoreWall() override;
    QString playingRecordURL(const TrackerPlayingRecord& record) const override;
    QString qualityRecordURL(const TrackerQualityRecord& record) const override;

    // Static because the result depends on the record alone, so a conversion can be called without
    // a sink.
    static std::shared_ptr<DMPlayingLogItem> playingItem(const TrackerPlayingRecord& record);
    static std::shared_ptr<PlayingQualityLogItem> qualityItem(const TrackerQualityRecord& record);
};
