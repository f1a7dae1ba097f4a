/*
 * Turns events on the video detail page and the player screen into log records and passes them on
 * for sending. Page and button events take a short path: a numeric action ID, usually the aid and
 * vid, and sometimes one memo entry. The playback tracker's records arrive already built; they are
 * stamped with the current play id and handed to the shared log center. That id is the state they
 * have in common, so a play's loading record has to come before its other records. Statistics
 * travel as URLs built by LogUrlGenerator and use no record at all.
 */
#include "modules/LogCenter/LogCenter+Player.h"

#include "modules/DebugCenter/DebugCenter+LogCenter.h"
#include "modules/LogCenter/LogCenter.h"
#include "modules/LogCenter/LogItem/PlayingQualityLogItem.h"
#include "modules/LogCenter/LogUrlGenerator.h"
#include "modules/LogCenter/Logging/UserActionLogging.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"

#include <optional>

using namespace UserActionLogging;
using Item = DMUserActionLogItem;

namespace LogCenterVideoDetailExtend {

namespace {
// Serves the detail page events that need one keyed memo value besides the two ids. The value is
// passed on as the variant it arrives in, so the caller decides its type.
void withIdsAndMemo(unsigned actionID, const QString& aid, const QString& vid, const QString& key, const QVariant& value)
{
    // The lambda captures the arguments by reference, so it is valid only while this call is
    // running and must not be kept for later.
    send(actionID, [&](Item& item) {
        item.aid = aid;
        item.vid = vid;
        setMemo(item, key, value);
    });
}
} // namespace

void loggingPlayInMiddlePageWithVideoQuality(const QVariant&, const QString&, const QString& aid, const QString& vid,
                                             bool isWebPlay)
{
    sendWithIds(isWebPlay ? 7003 : 7001, aid, vid);
}

void loggingDownloadInMiddlePageWithVideoQuality(const QVariant&, const QString&, const QString& aid, const QString& vid)
{
    sendWithIds(7002, aid, vid);
}

void loggingMiddlePageClickGetMoreVideoListWithAid(const QString& aid, const QString& vid) { sendWithIds(7004, aid, vid); }

void loggingMiddlePageClickSubscribeWithAid(const QString& aid, const QString& vid, bool isCancel)
{
    // The flag marks the cancel, not the subscription: subscribing gives 0 and cancelling gives 1.
    withIdsAndMemo(7005, aid, vid, QStringLiteral("subscribe"), isCancel ? 1 : 0);
}

void loggingMiddlePageClickFavouriteWithAid(const QString& aid, const QString& vid, bool isCancel)
{
    // Same sense as for subscribing: adding a favourite gives 0, removing one gives 1.
    withIdsAndMemo(7006, aid, vid, QStringLiteral("favorites"), isCancel ? 1 : 0);
}

void loggingMiddlePageClickCommentWithAid(const QString& aid, const QString& vid) { sendWithIds(7007, aid, vid); }
void loggingMiddlePageClickSendCommentWithAid(const QString& aid, const QString& vid) { sendWithIds(7008, aid, vid); }

void loggingMiddlePageClickSendCommentToProviderWithAid(const QString& aid, const QString& vid, const QVariant& providerID)
{
    // The share event 7014 uses the same "comment_to" key, so only the action ID tells a comment
    // from a share.
    withIdsAndMemo(7009, aid, vid, QStringLiteral("comment_to"), providerID);
}

void loggingMiddlePageRatingWithAid(const QString& aid, const QString& vid, const QString& score)
{
    send(7010, [&](Item& item) {
        item.aid = aid;
        item.vid = vid;
        // The score becomes the whole memo text instead of a keyed entry, which is why this event
        // does not go through withIdsAndMemo.
        item.memo = score;
    });
}

void loggingMiddlePageClickShareWithAid(const QString& aid, const QString& vid) { sendWithIds(7011, aid, vid); }
void loggingMiddlePageEnterMidPageWithAid(const QString& aid, const QString& vid) { sendWithIds(7012, aid, vid); }

void loggingMiddlePageClickShareToSNSWithAid(const QString& aid, const QString& vid, const QVariant& providerID)
{
    withIdsAndMemo(7014, aid, vid, QStringLiteral("comment_to"), providerID);
}

void loggingMiddlePageClickDetailTab() { send(7015); }
void loggingMiddlePageClickRecommendTab() { send(7016); }

void loggingMiddlePageClickRecommendVideoWithAid(const QString& aid, const QString& vid, const QVariant& index)
{
    withIdsAndMemo(7017, aid, vid, QStringLiteral("correlation_num"), index);
}

void loggingMiddlePageClickVideoListVideoWithAid(const QString& aid, const QString& vid) { sendWithIds(7018, aid, vid); }
void loggingMiddlePageClickBackButtonWithAid(const QString& aid, const QString& vid) { sendWithIds(7019, aid, vid); }
void loggingMiddlePageForwordViaGestureWithAid(const QString& aid, const QString& vid) { sendWithIds(7020, aid, vid); }
void loggingMiddlePageRewindViaGestureWithAid(const QString& aid, const QString& vid) { sendWithIds(7021, aid, vid); }
void loggingMiddlePageEnterFullScreenViaGestureWithAid(const QString& aid, const QString& vid) { sendWithIds(7022, aid, vid); }
void loggingMiddlePageVolumeIncreaseViaGestureWithAid(const QString& aid, const QString& vid) { sendWithIds(7023, aid, vid); }
void loggingMiddlePageVolumeDecreaseViaGestureWithAid(const QString& aid, const QString& vid) { sendWithIds(7024, aid, vid); }

void loggingLivePlayInMiddlePageWithVideoQuality(const QVariant&, const QString& tvName)
{
    // No aid or vid is set for live play; the name in the memo is what identifies the programme.
    send(8001, [&](Item& item) { item.memo = tvName; });
}

void loggingLivePlayInMiddlePageSwitchDateWithTvName(const QString& tvName, const QString& date, bool isActive)
{
    send(8002, [&](Item& item) {
        // Name and date share one memo text with a colon between them: "A" and "B" give "A:B".
        item.memo = tvName + QLatin1Char(':') + date;
        item.isUserAction = isActive;
    });
}

// These overloads differ from the recording ones above in their arguments, so a third argument on
// the comment call selects the empty body instead of 7008.
void loggingMiddlePageClickSendCommentWithAid(const QString&, const QString&, const QVariant&) {}
void loggingMiddlePageShareWithAid(const QString&, const QString&, const QVariant&) {}

} // namespace LogCenterVideoDetailExtend

namespace LogCenterVideoPlayerExtend {

namespace {

const QString kPlayer = QStringLiteral("player");

// Builds the base record of a player action. The ID is kept as decimal text, so 9007 becomes
// "9007".
std::shared_ptr<Item> makeLogItemWithActionID(unsigned actionID)
{
    auto item = LogItem::logItem<Item>();
    item->actionID = QString::number(actionID);
    item->memoDictionary.insert(kPlayer, 0);
    return item;
}

// Common path of the player screen events. An empty key means no extra memo entry, and the value
// is then ignored, so events with nothing but ids leave both out.
void playerAction(unsigned actionID, const QString& aid, const QString& vid, const QString& key = {},
                  const QVariant& value = {})
{
    auto& center = LogCenter::sharedCenter();
    // The switch is tested before the record is built, so nothing is created or sent while
    // statistics are off.
    if (!center.recordStatisticsOn())
        return;
    auto item = makeLogItemWithActionID(actionID);
    item->aid = aid;
    item->vid = vid;
    item->memoDictionary.insert(kPlayer, 0);
    if (!key.isEmpty())
        setMemo(*item, key, value);
    center.sendLogItem(item);
}

// The tracker's records: count, stamp the play id, send in real time first.
void handOver(const std::shared_ptr<DMPlayingLogItem>& item, const char* counter, std::optional<int> action,
              bool renew = false)
{
    // A null record ends the call before the counter and the play id are touched, so a missing
    // loading record does not start a new id.
    if (!item)
        return;
    DebugCenterLogCenter::addToCounter(QString::fromLatin1(counter));
    // Renewing must come before the stamp below. The other way round, the loading record would
    // carry the previous play's id and the records after it a different one.
    if (renew)
        LogCenter::renewLastPlayingID();
    // The record is changed in place, so anyone else holding the shared pointer sees the new id,
    // action and sending mode.
    item->playingID_playid = LogCenter::lastPlayingID();
    // Without an action the record keeps the playerAction it came with; the optional tells that
    // case apart from a real value such as 0.
    if (action)
        item->playerAction = *action;
    item->sendingMode = -1;
    // Unlike playerAction, this path does not ask recordStatisticsOn before sending.
    LogCenter::sharedCenter().sendLogItem(item);
}

} // namespace

// Turns a row of the header's list into a function body. The row with 9019, for example, defines
// loggingPlayerClickPlayBtWithAid as a call of playerAction(9019, aid, vid).
#define LOG_CENTER_DEFINE_PLAYER_ACTION(name, id)                                                         \
    void name(const QString& aid, const QString& vid) { playerAction(id, aid, vid); }
LOG_CENTER_PLAYER_ACTIONS(LOG_CENTER_DEFINE_PLAYER_ACTION)
#undef LOG_CENTER_DEFINE_PLAYER_ACTION

void loggingPlaySelectedDefinition(const QVariant& definition, const QString& aid, const QString& vid)
{
    playerAction(9007, aid, vid, QStringLiteral("version"), definition);
}

void loggingPlayerSkipMovieHeadSettingWithSettingValue(bool, const QString& aid, const QString& vid)
{
    // On and off give the same record, so it shows that the setting was used but not the value
    // chosen.
    playerAction(9008, aid, vid);
}

void loggingPlayerSkipMovieTailSettingWithSettingValue(bool, const QString& aid, const QString& vid)
{
    playerAction(9009, aid, vid);
}

void loggingPlayerSetAutoNextVideoWithSettingValue(bool, const QString& aid, const QString& vid)
{
    playerAction(9018, aid, vid);
}

void loggingPlayPreviousVideo(const QVariant&, const QString& aid, const QString& vid) { playerAction(9023, aid, vid); }
void loggingPlayNextVideo(const QVariant&, const QString& aid, const QString& vid) { playerAction(9024, aid, vid); }

void loggingPlayerShareWithAid(const QString& aid, const QString& vid, const QVariant& providerID)
{
    playerAction(9017, aid, vid, QStringLiteral("comment_to"), providerID);
}

void loggingPlayerSeekToWithAid(const QString& aid, const QString& vid, double seekTime)
{
    // The cast drops the fraction toward zero, so 83.9 is recorded as 83, and the memo holds an
    // integer instead of a double.
    playerAction(9026, aid, vid, QStringLiteral("seek_time"), qlonglong(seekTime));
}

// The user's answer lies in the action ID alone, 9042 for allowed and 9043 for denied; aid and vid
// are empty strings.
void loggingUserAllowedPreloadNextVideoWhenPlayingDownloadVideo() { playerAction(9042, QString(), QString()); }
void loggingUserDeniedPreloadNextVideoWhenPlayingDownloadVideo() { playerAction(9043, QString(), QString()); }

void loggingDownloadInVideoPlayerWithVideoQuality(const QVariant&, const QString&, const QString& aid,
                                                  const QString& vid, bool isCurrentVideo)
{
    send(isCurrentVideo ? 9011 : 9012, [&](Item& item) {
        item.aid = aid;
        item.vid = vid;
        // This event goes through send and not playerAction, so the "player" entry has to be added
        // here to match the other player records.
        item.memoDictionary.insert(kPlayer, 0);
    });
}

void loggingPlaySelectedDefinitionWithVideoTitle(const QString&, const QVariant&, const QString&, const QString&) {}
void loggingPlayNextVideo(const QVariant&, const QVariant&, const QString&, const QString&) {}
void loggingPlayPreviousVideo(const QVariant&, const QVariant&, const QString&, const QString&) {}

void loggingPlayerStartLoading(const std::shared_ptr<DMPlayingLogItem>& item)
{
    // The one hand-over that renews the play id. Calling it twice for one play would split that
    // play's records over two ids.
    handOver(item, "playingVVLogGenerated", 1, true);
}

void loggingPlayerStartPlaying(const std::shared_ptr<DMPlayingLogItem>& item)
{
    handOver(item, "playingRealVVLogGenerated", 2);
}

void loggingPlayerStopPlaying(const std::shared_ptr<DMPlayingLogItem>& item)
{
    // No action is given, so the tracker's own playerAction value is sent unchanged.
    handOver(item, "playingFinishLogGenerated", std::nullopt);
}

void loggingPlayerUpdatePlayTime(const std::shared_ptr<DMPlayingLogItem>& item)
{
    handOver(item, "playingTimeLogGenerated", 100);
}

void loggingPlayerResumeFromBackground(const std::shared_ptr<DMPlayingLogItem>& item)
{
    // The id is not renewed, so records from before and after the time in the background stay
    // under the same play.
    handOver(item, "playingBGVVLogGenerated", 200);
}

void loggingPlayingQuality(const std::shared_ptr<PlayingQualityLogItem>& item)
{
    if (!item)
        return;
    // Stamped with the current id like the tracker's other records, but without a debug counter, a
    // renewal or an action.
    item->playingID_playid = LogCenter::lastPlayingID();
    item->sendingMode = LogItem::kSendRealTime;
    LogCenter::sharedCenter().sendLogItem(item);
}

void startPlayingStatisticWithInfoDict(const QVariantMap& info)
{
    LogCenter::sharedCenter().sendStatisticUrl(LogUrlGenerator::getUserWatchVideoUrl(info));
}

void startVideoPlayStatic_QFWithInfoDict(const QVariantMap& info, bool videoBuffer)
{
    // The only statistic here that passes true as the second argument; the others leave it at its
    // default.
    LogCenter::sharedCenter().sendStatisticUrl(LogUrlGenerator::getVideoPlayBufferUrlWithDictionary(info, videoBuffer),
                                               true);
}

void startVideoPlayErrStatisticWithErrorReason(int reason, const QString& videoTitle, int playID, int aid)
{
    LogCenter::sharedCenter().sendStatisticUrl(
        LogUrlGenerator::getVideoPlayErrFeedBackUrlWithErrorReason(reason, videoTitle, playID, aid));
}

void startPlayingStatisticWithVideoType(int type, int code, int videoPlayID, int videoAID, float onTime, int wt,
                                        int ct, int st)
{
    LogCenter::sharedCenter().sendStatisticUrl(
        LogUrlGenerator::getUserWatchVideoUrl(type, code, videoPlayID, videoAID, onTime, wt, ct, st));
}

void startPlayingStatistic(const QVariantList& values)
{
    // Index 7 is the highest one read, hence the minimum of 8. Elements after it are ignored.
    if (values.size() < 8)
        return;
    // The result is narrowed to int, so the values have to fit that range.
    auto integer = [&](int i) { return int(Shortcuts::integerValue(values.at(i))); };
    // Position decides the meaning: index 2 is the play id, 3 the aid, 4 the time as a float, and
    // 5 to 7 are wt, ct and st.
    startPlayingStatisticWithVideoType(integer(0), integer(1), integer(2), integer(3),
                                       Shortcuts::floatValue(values.at(4)), integer(5), integer(6), integer(7));
}

} // namespace LogCenterVideoPlayerExtend
