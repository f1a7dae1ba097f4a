#pragma once
// Logging operations of the application's life: launch, background and
// foreground, update alerts, push messages, the main navigation, and the
// play-history reminder and list.
#include <QString>

namespace LogCenterInitExtend {
void loggingAppFirstLanuchingAfterInstall();
// Carries the auto-login passport; sent in real time first.
void loggingAppFinishLaunching(bool finished);
void loggingAppEnterBackground();
// 2003 while a video plays, else 2002; sent in real time first.
void loggingAppEnterForeground();
// The duration is kept in the stored memo text only.
void loggingAppForegroundDuration(double seconds);
void loggingAppShowLoadingViewWithUrl(const QString& url);
// The push id is kept in the stored memo text only; the video id is unused.
void loggingAppPushCallBackWithVid(const QString& vid, const QString& pushID);
void loggingAppUpdateTapUpdate();
void loggingAppUpdateTapCancel();
void loggingPushViewPushContentWithAid(const QString& aid, const QString& vid, const QString& pushID);
void loggingPushViewPushUpdateWithAid(const QString& aid, const QString& vid, const QString& pushID);
void loggingLocalPushSendDownloadNotificationWithAid(const QString& aid, const QString& vid, bool inForeground);
void loggingLocalPushViewDownloadNotificationWithAid(const QString& aid, const QString& vid, bool inForeground);
void loggingNavigateToHomePage();
void loggingNavigateToChannelPage_iPhone();
void loggingNavigateToLivePage();
void loggingNavigateToDownloadPage_iPhone();
void loggingNavigateToPersonalPage();
} // namespace LogCenterInitExtend

// These record whatever the switch.
namespace LogCenterPlayingHistory {
void loggingPlayingHistoryPopUpLastPlayWithAid(const QString& aid, const QString& vid);
void loggingPlayingHistoryTapLastPlayWithAid(const QString& aid, const QString& vid);
void loggingPlayingHistoryCloseLastPlayWithAid(const QString& aid, const QString& vid);
void loggingPlayingHistoryTapVideoWithAid(const QString& aid, const QString& vid, int atIndex);
void loggingPlayingHistoryTapHistoryButtonOnNavBar();
} // namespace LogCenterPlayingHistory
