#pragma once
// The names of the application life-cycle notifications, which the
// application object (platform/ui/Application.h) posts on the main thread.
// They live here so that engines below the UI kit can observe the life cycle
// without linking the kit.
#include <QString>

namespace platform {

inline const QString UIApplicationDidFinishLaunchingNotification =
    QStringLiteral("UIApplicationDidFinishLaunchingNotification");
inline const QString UIApplicationDidBecomeActiveNotification =
    QStringLiteral("UIApplicationDidBecomeActiveNotification");
inline const QString UIApplicationWillResignActiveNotification =
    QStringLiteral("UIApplicationWillResignActiveNotification");
inline const QString UIApplicationDidEnterBackgroundNotification =
    QStringLiteral("UIApplicationDidEnterBackgroundNotification");
inline const QString UIApplicationWillEnterForegroundNotification =
    QStringLiteral("UIApplicationWillEnterForegroundNotification");
inline const QString UIApplicationWillTerminateNotification =
    QStringLiteral("UIApplicationWillTerminateNotification");
inline const QString UIApplicationDidReceiveMemoryWarningNotification =
    QStringLiteral("UIApplicationDidReceiveMemoryWarningNotification");

} // namespace platform
