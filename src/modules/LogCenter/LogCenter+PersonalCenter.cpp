/*
 * Records the actions of the personal pages: settings, downloads, uploads, account, favourites and
 * subscriptions, the singing contest and the operator subscription. Most functions pair an action
 * ID with one of a few shapes: no detail, a user-action flag, a plain memo text, a keyed memo
 * entry or a pair of video ids. The contest and operator events pass Check::Skip, and the score
 * wall hands its own item type straight to LogCenter.
 */
#include "modules/LogCenter/LogCenter+PersonalCenter.h"

#include "modules/LogCenter/LogCenter.h"
#include "modules/LogCenter/LogItem/ScoreWallLogItem.h"
#include "modules/LogCenter/Logging/UserActionLogging.h"

using namespace UserActionLogging;
using Item = DMUserActionLogItem;

namespace {

// For events whose only detail is the flag; it goes into isUserAction, and the memo is left alone.
void withActivity(unsigned actionID, bool activity)
{
    send(actionID, [&](Item& item) { item.isUserAction = activity; });
}

// The text becomes the whole memo, without a key. The check defaults to SwitchOn, and the contest
// events override it with Skip.
void withMemo(unsigned actionID, const QString& memo, Check check = Check::SwitchOn)
{
    send(actionID, [&](Item& item) { item.memo = memo; }, check);
}

// For a detail that needs a name: the value is stored in the memo under the key.
void withMemoEntry(unsigned actionID, const QString& key, const QVariant& value)
{
    send(actionID, [&](Item& item) { setMemo(item, key, value); });
}

// Only the exact label "跳过" gives "0"; any other text, an empty one included, gives "1". The
// comparison is with the label itself, so rewording that label where the setting is chosen would
// turn its records into "1".
QString skipText(const QString& setting)
{
    return setting == QStringLiteral("跳过") ? QStringLiteral("0") : QStringLiteral("1");
}

} // namespace

namespace LogCenterPersonalCenterExtend {
void loggingEnterPersonalCenterEventWithActivity(bool)
{
    // The page is recorded as a channel entry, with the same action as the channels and the home
    // page and a fixed channel id. The activity flag is not recorded.
    withMemoEntry(5006, QStringLiteral("channel_id"), QStringLiteral("100000"));
}
// These records carry just the flag besides the action ID, so the ID is the sole sign of which
// page was entered.
void loggingEnterUserInfoEventWithActivity(bool activity) { withActivity(12001, activity); }
void loggingEnterFavouriteEventWithActivity(bool activity) { withActivity(12002, activity); }
void loggingEnterSubscribeEventWithActivity(bool activity) { withActivity(12003, activity); }
void loggingEnterUploadEventWithActivity(bool activity) { withActivity(12004, activity); }
void loggingEnterFeedBackEventWithActivity(bool activity) { withActivity(12005, activity); }
void loggingEnterSettingEventWithActivity(bool activity) { withActivity(12006, activity); }
void loggingEnterCopyRightEventWithActivity(bool activity) { withActivity(12007, activity); }
// Takes no flag, so isUserAction keeps the value a new record has; the update check and playing
// history below do the same.
void loggingClickRatingEvent() { send(12008); }
void loggingHotAppEventWithActivity(bool activity) { withActivity(12009, activity); }
void loggingEnterHelpEventWithActivity(bool activity) { withActivity(12010, activity); }
void loggingEnterDownloadEventWithActivity(bool activity) { withActivity(12011, activity); }
void loggingClickCheckForUpdate() { send(12012); }
void loggingClickPlayingHistory() { send(12013); }
void loggingClickSendFeedBackBt() { send(17001); }
} // namespace LogCenterPersonalCenterExtend

namespace LogCenterPersonalSetting {
// The head and tail settings arrive as label texts, not as booleans, and so go through skipText.
void loggingSkipMovieHeadSettingWithSettingString(const QString& setting) { withMemo(18001, skipText(setting)); }
void loggingSkipMovieTailSettingWithSettingString(const QString& setting) { withMemo(18002, skipText(setting)); }
// The on/off settings go through invertedText, while edit gestures and the upload alert use
// boolText. Keep the helper when changing one of these lines, or its new records will not compare
// with its old ones.
void loggingAutoPlayNextVideoSettingWithSettingValue(bool value) { withMemo(18003, invertedText(value)); }
void loggingDisableDownloadAutolockWithSettingValue(bool value) { withMemo(18004, invertedText(value)); }
void loggingClearCacheData() { send(18005); }
void loggingSettingAutoUploadWithSettingValue(bool value) { withMemo(18006, invertedText(value)); }
void loggingSettingAutoUploadViaCharingWithSettingValue(bool value) { withMemo(18007, invertedText(value)); }
void loggingSettingAutoUploadOnlyViaWifiWithSettingValue(bool value) { withMemo(18008, invertedText(value)); }
// Not an on/off setting: the quality text is stored as given.
void loggingSettingSetDefaultVideoQuality(const QString& quality) { withMemo(18009, quality); }
void loggingSettingHugeFlowActionVia3GWithSettingValue(bool value) { withMemo(18010, invertedText(value)); }
void loggingSettingHintHugeFlowActionWithSettingValue(bool value) { withMemo(18011, invertedText(value)); }
void loggingSettingEnableRemoteNotification(bool value)
{
    // This setting has its own coding, "1" for on and "2" for off, under a key instead of as plain
    // memo text.
    withMemoEntry(18012, QStringLiteral("accept"), value ? QStringLiteral("1") : QStringLiteral("2"));
}
} // namespace LogCenterPersonalSetting

namespace LogCenterDownloadExtend {
// The ids are passed on as a single memo value, so their form is decided by the caller.
void loggingClickStartAllDownloadTaskWithIntegerVids(const QVariant& vids) { withMemoEntry(11001, QStringLiteral("vids"), vids); }
void loggingClickPauseAllDownloadTaskWithIntegerVids(const QVariant& vids) { withMemoEntry(11002, QStringLiteral("vids"), vids); }
// The gesture flag goes into the memo here, while the browsing events put theirs into the action
// value.
void loggingDownloadEnterEditEventUseGesture(bool useGesture) { withMemo(11003, boolText(useGesture)); }
void loggingDownloadClickDeleteBtWithIntegerVids(const QVariant& vids) { withMemoEntry(11004, QStringLiteral("vids"), vids); }
void loggingDownloadStartOneVideoWithAid(const QString& aid, const QString& vid) { sendWithIds(11005, aid, vid); }
void loggingDownloadPlayVideoWithAid(const QString& aid, const QString& vid) { sendWithIds(11006, aid, vid); }
// No single video is concerned, so vid is null and the aid alone identifies the record.
void loggingDownloadMoreVideosWithAid(const QString& aid) { sendWithIds(11007, aid, QString()); }
void loggingDownloadPauseOneVideoWithAid(const QString& aid, const QString& vid) { sendWithIds(11008, aid, vid); }
void loggingClickStartAllDownloadTask() {}
void loggingClickPauseAllDownloadTask() {}
void loggingDownloadClickDeleteBtWithVideoTitles(const QVariant&) {}
} // namespace LogCenterDownloadExtend

namespace LogCenterUploadExtend {
void loggingUploadClickUploadBt() { send(16001); }
void loggingUploadSuccess() { send(16002); }
void loggingUploadFailed() { send(16003); }
void loggingUploadPlayUploadedVideo() { send(16004); }
void loggingUploadStartManualUpload() { send(16005); }
void loggingAutoUploadAlertShow() { send(19001); }
// Records the answer to the alert whose appearance is 19001.
void loggingAutoUploadAlertWithSettingValue(bool value) { withMemo(19002, boolText(value)); }
void loggingUploadStartAutoUpload() { send(19004); }
void loggingUploadStartBatchUpload() { send(19005); }
} // namespace LogCenterUploadExtend

namespace LogCenterUserExtend {
void loggingUserLoginSuccessed() { send(13001); }
void loggingUserRegisterSuccessed() { send(13002); }
void loggingUserFindPasspord() { send(13003); }
// A login through a provider has its own action and names the provider in the memo; 13001 carries
// no such detail.
void loggingUserLoginWithProvider(const QString& provider) { withMemo(13004, provider); }
void loggingUserBindWithProvider(const QString& provider) { withMemo(13005, provider); }
void loggingUserUnBindWithProvider(const QString& provider) { withMemo(13006, provider); }
void loggingUserLogout() { send(13007); }
} // namespace LogCenterUserExtend

namespace LogCenterFavouriteExtend {
void loggingFavouriteEnterEditEventUseGesture(bool useGesture) { withMemo(14001, boolText(useGesture)); }
// Several titles arrive as one text; joining them is up to the caller.
void loggingFavouriteClickDeleteBtWithVideoTitles(const QString& titles) { withMemo(14002, titles); }
} // namespace LogCenterFavouriteExtend

namespace LogCenterSubscribeExtend {
// Videos and channels share this action, and 15002 for deletion, so a record does not tell which
// of the two lists was edited.
void loggingSubscribeVideosEnterEditEventUseGesture(bool useGesture) { withMemo(15001, boolText(useGesture)); }
void loggingSubscribeChannelsEnterEditEventUseGesture(bool useGesture) { withMemo(15001, boolText(useGesture)); }
void loggingSubscribeVideosClickDeleteBtWithVideoTitles(const QString& titles) { withMemo(15002, titles); }
void loggingSubscribeChannelsClickDeleteBtWithChannelTitles(const QString& titles) { withMemo(15002, titles); }
// Adding and downloading all exist for channels only, so these two actions are not shared.
void loggingSubscribeChannelAddedWithChannelTitles(const QString& titles) { withMemo(15003, titles); }
void loggingSubscribeChannelClickDownloadAllBtWithChannelTitle(const QString& title) { withMemo(15004, title); }
} // namespace LogCenterSubscribeExtend

namespace LogCenterSingingContestExtend {
// The null text only fills the memo parameter, so that the check behind it can be given; the event
// itself has no detail.
void loggingSingingContestEnterFromHomePage() { withMemo(21000, QString(), Check::Skip); }
void loggingSingingContestClickStartUseButton() { withMemo(21001, QString(), Check::Skip); }
// Common form of the contest events about one video. The id comes as a number and is turned into
// text for the field, so 42 becomes "42".
static void contestVideo(unsigned actionID, int vid, const QString& singerNickname)
{
    send(
        actionID,
        [&](Item& item) {
            item.vid = QString::number(vid);
            item.memo = singerNickname;
        },
        Check::Skip);
}
void loggingSingingContestClickIWantUButtonWithVid(int vid, const QString& singerNickname)
{
    contestVideo(21002, vid, singerNickname);
}
void loggingSingingContestShakeToPlayNextWithVid(int vid, const QString& singerNickname)
{
    contestVideo(21003, vid, singerNickname);
}
} // namespace LogCenterSingingContestExtend

namespace LogCenterScoreWall {
void loggingForScoreWall()
{
    // The item is made without a fill and does not pass through send, so no Check value applies at
    // this point.
    LogCenter::sharedCenter().sendLogItem(LogItem::logItem<ScoreWallLogItem>());
}
} // namespace LogCenterScoreWall

namespace LogCenterChinaUnicom {
// The phone number is accepted but not recorded; only the action ID is passed on. The same holds
// for unsubscribing.
void loggingChinaUnicomSubscribeWithPhoneNumber(const QString&) { send(27000, {}, Check::Skip); }
void loggingChinaUnicomUnsubscribeWithPhoneNumber(const QString&) { send(27001, {}, Check::Skip); }
} // namespace LogCenterChinaUnicom
