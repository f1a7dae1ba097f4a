/*
 * Declares the calls by which the detail page, the player screen and the playback tracker report
 * what happened. Detail page events use action IDs from 7001 and 8001 up, player events IDs from
 * 9002 up, so the same gesture on the two screens stays distinguishable. Simple player events come
 * from one macro list that yields both their declarations and their definitions. Tracker records
 * are tied together by a play id: a play begins with loggingPlayerStartLoading, and the calls
 * after it reuse the id set there. Several functions take arguments they do not record, and some
 * overloads record nothing, so check the overload before relying on a log entry.
 */
#pragma once
// Logging operations of the video detail page and the player screen, and the
// hand-over of the playback tracker's records and statistics.
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

// Forward declarations are enough because the records appear here only inside shared_ptr
// references; code that creates or reads one needs the full type.
class DMPlayingLogItem;
class PlayingQualityLogItem;

namespace LogCenterVideoDetailExtend {
// 7003 for a web play, else 7001; quality and title are not recorded.
void loggingPlayInMiddlePageWithVideoQuality(const QVariant& videoQuality, const QString& videoTitle,
                                             const QString& aid, const QString& vid, bool isWebPlay);
// Recorded as 7002 with the aid and vid; quality and title are dropped here too.
void loggingDownloadInMiddlePageWithVideoQuality(const QVariant& videoQuality, const QString& videoTitle,
                                                 const QString& aid, const QString& vid);
void loggingMiddlePageClickGetMoreVideoListWithAid(const QString& aid, const QString& vid);
// Pass true when the user takes the subscription back. The memo value is then 1, otherwise 0.
void loggingMiddlePageClickSubscribeWithAid(const QString& aid, const QString& vid, bool isCancel);
void loggingMiddlePageClickFavouriteWithAid(const QString& aid, const QString& vid, bool isCancel);
void loggingMiddlePageClickCommentWithAid(const QString& aid, const QString& vid);
// This two-argument form records 7008. The overload with provider names further down does not.
void loggingMiddlePageClickSendCommentWithAid(const QString& aid, const QString& vid);
void loggingMiddlePageClickSendCommentToProviderWithAid(const QString& aid, const QString& vid,
                                                        const QVariant& providerID);
// The score is recorded as the text given, with no check of its range or format.
void loggingMiddlePageRatingWithAid(const QString& aid, const QString& vid, const QString& score);
void loggingMiddlePageClickShareWithAid(const QString& aid, const QString& vid);
void loggingMiddlePageEnterMidPageWithAid(const QString& aid, const QString& vid);
// Records the chosen provider under 7014, while loggingMiddlePageClickShareWithAid records the
// share button itself under 7011.
void loggingMiddlePageClickShareToSNSWithAid(const QString& aid, const QString& vid, const QVariant& providerID);
void loggingMiddlePageClickDetailTab();
void loggingMiddlePageClickRecommendTab();
// The index goes into the memo as passed, so callers must agree on whether counting starts at 0 or
// 1.
void loggingMiddlePageClickRecommendVideoWithAid(const QString& aid, const QString& vid, const QVariant& index);
void loggingMiddlePageClickVideoListVideoWithAid(const QString& aid, const QString& vid);
void loggingMiddlePageClickBackButtonWithAid(const QString& aid, const QString& vid);
// The detail page has its own gesture IDs: forward is 7020 here and 9039 in the player, so call
// the function of the screen the gesture happened on.
void loggingMiddlePageForwordViaGestureWithAid(const QString& aid, const QString& vid);
void loggingMiddlePageRewindViaGestureWithAid(const QString& aid, const QString& vid);
void loggingMiddlePageEnterFullScreenViaGestureWithAid(const QString& aid, const QString& vid);
void loggingMiddlePageVolumeIncreaseViaGestureWithAid(const QString& aid, const QString& vid);
void loggingMiddlePageVolumeDecreaseViaGestureWithAid(const QString& aid, const QString& vid);
void loggingLivePlayInMiddlePageWithVideoQuality(const QVariant& videoQuality, const QString& tvName);
// A false isActive does not suppress the record; it is still sent, with isUserAction set to false.
void loggingLivePlayInMiddlePageSwitchDateWithTvName(const QString& tvName, const QString& date, bool isActive);
// Record nothing.
void loggingMiddlePageClickSendCommentWithAid(const QString& aid, const QString& vid, const QVariant& providerNames);
// Sharing from the detail page is recorded by the two share functions above, not by this one.
void loggingMiddlePageShareWithAid(const QString& aid, const QString& vid, const QVariant& providerNames);
} // namespace LogCenterVideoDetailExtend

namespace LogCenterVideoPlayerExtend {
// Player actions: the record carries memo "player" 0 and the aid and vid.
#define LOG_CENTER_PLAYER_ACTIONS(X)                                                                      \
    X(loggingPlayerClickAlbumVideoListBtWithVideoAid, 9002)                                               \
    X(loggingPlayerClickAlbumVideoWithAid, 9003)                                                          \
    X(loggingPlayerClickRecommendVideoListBtWithVideoAid, 9004)                                           \
    X(loggingPlayerClickRecommendVideoWithAid, 9005)                                                      \
    X(loggingPlayerClickSettingWithAid, 9006)                                                             \
    X(loggingPlayerClickSubscribeWithAid, 9013)                                                           \
    X(loggingPlayerClickFavouriteWithAid, 9014)                                                           \
    X(loggingPlayerClickAirPlayWithAid, 9015)                                                             \
    X(loggingPlayerClickShareWithAid, 9016)                                                               \
    X(loggingPlayerClickPlayBtWithAid, 9019)                                                              \
    X(loggingPlayerClickPauseBtWithAid, 9020)                                                             \
    X(loggingPlayerFastForwardWithVideoAid, 9021)                                                         \
    X(loggingPlayerRewindWithVideoAid, 9022)                                                              \
    X(loggingPlayerShowRecommendSuccessedWithAid, 9025)                                                   \
    X(loggingPlayerEnterFullScreenWithAid, 9027)                                                          \
    X(loggingPlayerCloseWithAid, 9028)                                                                    \
    X(loggingPlayerVolumeDecreaseWithAid, 9032)                                                           \
    X(loggingPlayerVolumeIncreaseWithAid, 9033)                                                           \
    X(loggingPlayerVolumeMuteWithAid, 9034)                                                               \
    X(loggingPlayerVolumeIncreaseViaGestureWithAid, 9037)                                                 \
    X(loggingPlayerVolumeDecreaseViaGestureWithAid, 9038)                                                 \
    X(loggingPlayerForwordViaGestureWithAid, 9039)                                                        \
    X(loggingPlayerRewindViaGestureWithAid, 9040)                                                         \
    X(loggingPlayerExitFullScreenWithAid, 9041)                                                           \
    X(loggingPlayerExitFullScreenViaGestureWithAid, 9044)
// Uses just the name of each row; the ID matters only where the source file expands the same list
// into definitions.
#define LOG_CENTER_DECLARE_PLAYER_ACTION(name, id) void name(const QString& aid, const QString& vid);
// A new row in the list is enough to add an event, since the source file defines it from the same
// row. It fits only events with an aid, a vid and no further memo value; others, such as 9007, are
// written out by hand below.
LOG_CENTER_PLAYER_ACTIONS(LOG_CENTER_DECLARE_PLAYER_ACTION)
#undef LOG_CENTER_DECLARE_PLAYER_ACTION

void loggingPlaySelectedDefinition(const QVariant& definition, const QString& aid, const QString& vid);
// The setting values and the first arguments are accepted and not recorded.
void loggingPlayerSkipMovieHeadSettingWithSettingValue(bool settingValue, const QString& aid, const QString& vid);
void loggingPlayerSkipMovieTailSettingWithSettingValue(bool settingValue, const QString& aid, const QString& vid);
void loggingPlayerSetAutoNextVideoWithSettingValue(bool settingValue, const QString& aid, const QString& vid);
// Only this three-argument form records the step to the previous video, as 9023. Adding a
// definition argument selects the overload that does nothing.
void loggingPlayPreviousVideo(const QVariant& video, const QString& aid, const QString& vid);
void loggingPlayNextVideo(const QVariant& video, const QString& aid, const QString& vid);
// The provider is recorded under the key "comment_to", the same one the detail page uses for
// shares and comments.
void loggingPlayerShareWithAid(const QString& aid, const QString& vid, const QVariant& providerID);
// The seek time truncated to whole seconds.
void loggingPlayerSeekToWithAid(const QString& aid, const QString& vid, double seekTime);
// Takes no ids, so the record cannot tell which video was playing.
void loggingUserAllowedPreloadNextVideoWhenPlayingDownloadVideo();
void loggingUserDeniedPreloadNextVideoWhenPlayingDownloadVideo();
// 9011 for the playing video, 9012 for another episode.
void loggingDownloadInVideoPlayerWithVideoQuality(const QVariant& videoQuality, const QString& videoTitle,
                                                  const QString& aid, const QString& vid, bool isCurrentVideo);
// Record nothing.
void loggingPlaySelectedDefinitionWithVideoTitle(const QString& videoTitle, const QVariant& videoDefinition,
                                                 const QString& aid, const QString& vid);
// Chosen by its fourth argument, so adding a definition to a working call silently stops the 9024
// record.
void loggingPlayNextVideo(const QVariant& video, const QVariant& videoDefinition, const QString& aid,
                          const QString& vid);
void loggingPlayPreviousVideo(const QVariant& video, const QVariant& videoDefinition, const QString& aid,
                              const QString& vid);

// The tracker's records, handed over whatever the switch, with the play id:
// the loading record (VV) starts a new one, the later records carry it.
void loggingPlayerStartLoading(const std::shared_ptr<DMPlayingLogItem>& item);
// Expects loggingPlayerStartLoading to have run for this play; otherwise the record carries the id
// of an earlier one. The id is shared by the whole program, so the records of two overlapping
// plays would both get the newer id.
void loggingPlayerStartPlaying(const std::shared_ptr<DMPlayingLogItem>& item);
// Set playerAction on the record before the call. The other tracker calls that take a
// DMPlayingLogItem overwrite that field, but this one leaves it alone.
void loggingPlayerStopPlaying(const std::shared_ptr<DMPlayingLogItem>& item);
// Sets the action to 100 on each call and keeps the play id, so repeated updates add up under one
// play.
void loggingPlayerUpdatePlayTime(const std::shared_ptr<DMPlayingLogItem>& item);
void loggingPlayerResumeFromBackground(const std::shared_ptr<DMPlayingLogItem>& item);
// Null is ignored, as in the other tracker calls. The record's play id and sending mode are
// overwritten, so values set by the caller are lost.
void loggingPlayingQuality(const std::shared_ptr<PlayingQualityLogItem>& item);

// The tracker's statistics, sent through the Log center's queue.
void startPlayingStatisticWithInfoDict(const QVariantMap& info);
// The flag is passed to the URL generator together with the dictionary and does not decide whether
// anything is sent.
void startVideoPlayStatic_QFWithInfoDict(const QVariantMap& info, bool videoBuffer);
void startVideoPlayErrStatisticWithErrorReason(int reason, const QString& videoTitle, int playID, int aid);
// Typed form of the statistic. The list version below unpacks its elements in this same parameter
// order, so a change to the order here must be made there too.
void startPlayingStatisticWithVideoType(int type, int code, int videoPlayID, int videoAID, float onTime, int wt,
                                        int ct, int st);
// Nothing unless the list has at least 8 elements.
void startPlayingStatistic(const QVariantList& values);
} // namespace LogCenterVideoPlayerExtend
