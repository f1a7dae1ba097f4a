#pragma once
// Logging operations of the personal centre, settings, downloads, uploads,
// accounts, favourites and subscriptions, the singing-contest page, the
// score wall and the carrier's data plan.
#include <QString>
#include <QVariant>

namespace LogCenterPersonalCenterExtend {
// The activity flag is accepted and not recorded.
void loggingEnterPersonalCenterEventWithActivity(bool activity);
void loggingEnterUserInfoEventWithActivity(bool activity);
void loggingEnterFavouriteEventWithActivity(bool activity);
void loggingEnterSubscribeEventWithActivity(bool activity);
void loggingEnterUploadEventWithActivity(bool activity);
void loggingEnterFeedBackEventWithActivity(bool activity);
void loggingEnterSettingEventWithActivity(bool activity);
void loggingEnterCopyRightEventWithActivity(bool activity);
void loggingClickRatingEvent();
void loggingHotAppEventWithActivity(bool activity);
void loggingEnterHelpEventWithActivity(bool activity);
void loggingEnterDownloadEventWithActivity(bool activity);
void loggingClickCheckForUpdate();
void loggingClickPlayingHistory();
void loggingClickSendFeedBackBt();
} // namespace LogCenterPersonalCenterExtend

// Switches are recorded inverted: "1" when off, "0" when on.
namespace LogCenterPersonalSetting {
// "0" when the text is "跳过", else "1".
void loggingSkipMovieHeadSettingWithSettingString(const QString& setting);
void loggingSkipMovieTailSettingWithSettingString(const QString& setting);
void loggingAutoPlayNextVideoSettingWithSettingValue(bool value);
void loggingDisableDownloadAutolockWithSettingValue(bool value);
void loggingClearCacheData();
void loggingSettingAutoUploadWithSettingValue(bool value);
void loggingSettingAutoUploadViaCharingWithSettingValue(bool value);
void loggingSettingAutoUploadOnlyViaWifiWithSettingValue(bool value);
void loggingSettingSetDefaultVideoQuality(const QString& quality);
void loggingSettingHugeFlowActionVia3GWithSettingValue(bool value);
void loggingSettingHintHugeFlowActionWithSettingValue(bool value);
// memo "accept": "1" when on, "2" when off.
void loggingSettingEnableRemoteNotification(bool value);
} // namespace LogCenterPersonalSetting

namespace LogCenterDownloadExtend {
void loggingClickStartAllDownloadTaskWithIntegerVids(const QVariant& vids);
void loggingClickPauseAllDownloadTaskWithIntegerVids(const QVariant& vids);
void loggingDownloadEnterEditEventUseGesture(bool useGesture);
void loggingDownloadClickDeleteBtWithIntegerVids(const QVariant& vids);
void loggingDownloadStartOneVideoWithAid(const QString& aid, const QString& vid);
void loggingDownloadPlayVideoWithAid(const QString& aid, const QString& vid);
void loggingDownloadMoreVideosWithAid(const QString& aid);
void loggingDownloadPauseOneVideoWithAid(const QString& aid, const QString& vid);
// Record nothing.
void loggingClickStartAllDownloadTask();
void loggingClickPauseAllDownloadTask();
void loggingDownloadClickDeleteBtWithVideoTitles(const QVariant& titles);
} // namespace LogCenterDownloadExtend

namespace LogCenterUploadExtend {
void loggingUploadClickUploadBt();
void loggingUploadSuccess();
void loggingUploadFailed();
void loggingUploadPlayUploadedVideo();
void loggingUploadStartManualUpload();
void loggingAutoUploadAlertShow();
void loggingAutoUploadAlertWithSettingValue(bool value);
void loggingUploadStartAutoUpload();
void loggingUploadStartBatchUpload();
} // namespace LogCenterUploadExtend

namespace LogCenterUserExtend {
void loggingUserLoginSuccessed();
void loggingUserRegisterSuccessed();
void loggingUserFindPasspord();
void loggingUserLoginWithProvider(const QString& provider);
void loggingUserBindWithProvider(const QString& provider);
void loggingUserUnBindWithProvider(const QString& provider);
void loggingUserLogout();
} // namespace LogCenterUserExtend

namespace LogCenterFavouriteExtend {
void loggingFavouriteEnterEditEventUseGesture(bool useGesture);
void loggingFavouriteClickDeleteBtWithVideoTitles(const QString& titles);
} // namespace LogCenterFavouriteExtend

namespace LogCenterSubscribeExtend {
void loggingSubscribeVideosEnterEditEventUseGesture(bool useGesture);
void loggingSubscribeChannelsEnterEditEventUseGesture(bool useGesture);
void loggingSubscribeVideosClickDeleteBtWithVideoTitles(const QString& titles);
void loggingSubscribeChannelsClickDeleteBtWithChannelTitles(const QString& titles);
void loggingSubscribeChannelAddedWithChannelTitles(const QString& titles);
void loggingSubscribeChannelClickDownloadAllBtWithChannelTitle(const QString& title);
} // namespace LogCenterSubscribeExtend

// The singing-contest page; these record whatever the switch.
namespace LogCenterSingingContestExtend {
void loggingSingingContestEnterFromHomePage();
void loggingSingingContestClickStartUseButton();
void loggingSingingContestClickIWantUButtonWithVid(int vid, const QString& singerNickname);
void loggingSingingContestShakeToPlayNextWithVid(int vid, const QString& singerNickname);
} // namespace LogCenterSingingContestExtend

namespace LogCenterScoreWall {
// The score-wall activation report, whatever the switch.
void loggingForScoreWall();
} // namespace LogCenterScoreWall

// The carrier's data plan, whatever the switch. The subscriber's phone
// number is not recorded: it would travel in the clear.
namespace LogCenterChinaUnicom {
void loggingChinaUnicomSubscribeWithPhoneNumber(const QString& phoneNumber);
void loggingChinaUnicomUnsubscribeWithPhoneNumber(const QString& phoneNumber);
} // namespace LogCenterChinaUnicom
