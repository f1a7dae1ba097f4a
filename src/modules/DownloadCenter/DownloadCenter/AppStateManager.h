#pragma once
// Keeps the process running for downloads while the application is in the
// background: a silent sound ("mute.mp3" of the bundle) plays in a loop in
// the playback audio category, and background time is held while the
// engine asks for it. When that time runs out, the engine hears
// "UIApplicationWillBecomeSuspendedNotification" (and records and pauses
// its work) before the time is given back. It also keeps the screen awake
// during downloads when the settings ask for it.
//
// Installed as the engine's `DownloadKeepAlive` service. Main thread, but
// for the expiry of the background time, which only schedules work on the
// main thread and changes the request count under the object's lock.
#include "modules/DownloadCenter/DownloadCenter/DownloadEngineNeighbours.h"
#include "platform/foundation/BackgroundTime.h"
#include "platform/media/AudioSession.h"

#include <QUrl>

#include <memory>
#include <mutex>

namespace platform::media {
class MoviePlayer;
}

// The engine's own event: the background time has run out.
inline constexpr const char* UIApplicationWillBecomeSuspendedNotification =
    "UIApplicationWillBecomeSuspendedNotification";

class AppStateManager : public DownloadKeepAlive, public platform::media::AudioSessionDelegate {
public:
    AppStateManager();
    ~AppStateManager() override;

    void initPreventSuspending() override;
    bool activePreventSuspending() override;
    void pausePreventSuspending() override;
    void releasePreventSuspending();
    void activePostponeEnterBackground() override;
    void disablePostponeEnterBackground() override;
    void disableAutolock() override;
    void resumeAutolock() override;
    static bool isMultitaskingSupported();

    void beginInterruption() override { pausePreventSuspending(); }
    void endInterruption() override { activePreventSuspending(); }

    bool playing() const { return m_playing; }
    const platform::media::MoviePlayer* appSoundPlayer() const { return m_appSoundPlayer.get(); }
    platform::BackgroundTaskIdentifier backgroundTask() const;
    int backgroundRequestRef() const;

private:
    static bool doesNeedPreventSuspending();

    std::unique_ptr<platform::media::MoviePlayer> m_appSoundPlayer;
    bool m_playing = false;
    QUrl m_soundFileURL;
    mutable std::mutex m_lock; // the request count and the held time
    platform::BackgroundTaskIdentifier m_backgroundTask = platform::kInvalidBackgroundTask;
    int m_backgroundRequestRef = 0;
};
