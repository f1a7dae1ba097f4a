#pragma once
// Names the download engine gives its events and its local notification.
// The per-task event ("DownloadTaskStatusDidUpdatedNotification" with the
// task under "DownloadTaskNotificationKey") is named beside the player's
// download interface (modules/VideoPlayer/QMPlayerServices.h).

// Tasks were added or removed, or a task's last file arrived (no payload).
inline constexpr const char* DownloadTaskQueueUpdatedNotification = "DownloadTaskQueueUpdatedNotification";
// The user-info key of the finished-download local notification; its value 5
// asks the application to open the download page.
inline constexpr const char* kDownloadTaskStateLocalNotificationKey = "kDownloadTaskStateLocalNotificationKey";
