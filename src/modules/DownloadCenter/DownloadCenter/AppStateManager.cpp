/*
 * Combines two separate means of staying alive in the background with a switch for the idle timer.
 * The silent player is created on demand, started by activePreventSuspending() and stopped by
 * pausePreventSuspending(), which the audio session's interruption callbacks also use. Background
 * time is counted: the first request begins a task and the last withdrawal queues its end on the
 * main thread. The count and the task identifier share one lock, since the expiry handler may run
 * on another thread.
 */
#include "modules/DownloadCenter/DownloadCenter/AppStateManager.h"

#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/Utility/Classes/Additions/AppInfoAdditions.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/MoviePlayer.h"

using platform::media::AudioSession;

AppStateManager::AppStateManager() = default;

AppStateManager::~AppStateManager()
{
    releasePreventSuspending();
    if (AudioSession::sharedInstance().isActive())
        AudioSession::sharedInstance().setDelegate(nullptr);
}

bool AppStateManager::doesNeedPreventSuspending()
{
    return platform::Device::current().facts().systemVersion.toDouble() >= 5.0;
}

bool AppStateManager::isMultitaskingSupported()
{
    return platform::Device::current().facts().multitaskingSupported;
}

void AppStateManager::initPreventSuspending()
{
    if (!doesNeedPreventSuspending())
        return;
    // The address is kept after the first lookup, so a player rebuilt after
    // releasePreventSuspending() needs no new search. If the bundle has no such file it stays
    // empty and no player is made.
    if (m_soundFileURL.isEmpty()) {
        const QString path = platform::Bundle::main().pathForResource(QStringLiteral("mute"), QStringLiteral("mp3"));
        if (!path.isEmpty())
            m_soundFileURL = QUrl::fromLocalFile(path);
    }
    AudioSession::sharedInstance().setCategory(QString::fromLatin1(platform::media::AudioSessionCategoryPlayback));
    // An existing player is reused; a repeated call then only pauses it and clears the playing
    // flag.
    if (!m_appSoundPlayer && !m_soundFileURL.isEmpty()) {
        // The sound is silence, looped without end.
        m_appSoundPlayer = std::make_unique<platform::media::MoviePlayer>();
        m_appSoundPlayer->setRepeatMode(platform::media::MovieRepeatMode::One);
        // Preparing must not start the sound by itself; only activePreventSuspending() plays it.
        m_appSoundPlayer->setShouldAutoplay(false);
        m_appSoundPlayer->setContentURL(m_soundFileURL);
        m_appSoundPlayer->prepareToPlay();
    }
    if (m_appSoundPlayer)
        m_appSoundPlayer->pause();
    m_playing = false;
}

bool AppStateManager::activePreventSuspending()
{
    if (!doesNeedPreventSuspending())
        return false;
    // Callers may skip initPreventSuspending(), since the player is made here when it is absent.
    if (!m_appSoundPlayer)
        initPreventSuspending();
    auto& session = AudioSession::sharedInstance();
    if (!session.setActive(true))
        return false;
    // Registers for interruptions only once the session is active; they pause the sound when they
    // begin and start it again when they end.
    session.setDelegate(this);
    if (!m_appSoundPlayer)
        return false; // no sound file: nothing to play
    m_appSoundPlayer->play();
    m_playing = true;
    return true;
}

void AppStateManager::pausePreventSuspending()
{
    if (!doesNeedPreventSuspending() || !m_appSoundPlayer)
        return;
    AudioSession::sharedInstance().setActive(false, true);
    m_appSoundPlayer->pause();
    m_playing = false;
}

void AppStateManager::releasePreventSuspending()
{
    if (!m_appSoundPlayer)
        return;
    // Has to come before the reset, because pausing returns early without a player and would leave
    // the session active.
    pausePreventSuspending();
    m_appSoundPlayer.reset();
}

void AppStateManager::activePostponeEnterBackground()
{
    if (!doesNeedPreventSuspending() || !isMultitaskingSupported())
        return;
    std::lock_guard lock(m_lock);
    // Takes the count before the increase, so only the step from 0 to 1 goes on to begin a task.
    // With two requests the count reaches 2, the first withdrawal lowers it to 1 and keeps the
    // task, and the second reaches 0 and releases it.
    const int before = m_backgroundRequestRef++;
    if (before != 0 || m_backgroundTask != platform::kInvalidBackgroundTask)
        return;
    m_backgroundTask = platform::BackgroundTime::shared().beginBackgroundTask([this, ref = guard().ref()] {
        // Both steps reach the main thread in this order: the engine records
        // and pauses its work before the time is given back.
        platform::mainthread::async(ref, [] {
            platform::NotificationCenter::defaultCenter().post(
                QString::fromLatin1(UIApplicationWillBecomeSuspendedNotification));
        });
        if (ref.alive())
            disablePostponeEnterBackground();
    });
}

void AppStateManager::disablePostponeEnterBackground()
{
    if (!doesNeedPreventSuspending() || !isMultitaskingSupported())
        return;
    std::lock_guard lock(m_lock);
    // Clamped at 0, so a surplus withdrawal cannot make the count negative and keep the next
    // request from being seen as the first.
    m_backgroundRequestRef = std::max(0, m_backgroundRequestRef - 1);
    if (m_backgroundRequestRef > 0)
        return;
    platform::mainthread::async(guard().ref(), [this] {
        platform::BackgroundTaskIdentifier held;
        {
            std::lock_guard inner(m_lock);
            held = m_backgroundTask;
            // Taking the identifier and clearing it under one lock means that a second queued
            // release finds the invalid value and does not end the same task twice.
            m_backgroundTask = platform::kInvalidBackgroundTask;
        }
        // Runs after the inner lock is released, so the mutex is not held during the platform
        // call.
        if (held != platform::kInvalidBackgroundTask)
            platform::BackgroundTime::shared().endBackgroundTask(held);
    });
}

platform::BackgroundTaskIdentifier AppStateManager::backgroundTask() const
{
    std::lock_guard lock(m_lock);
    return m_backgroundTask;
}

int AppStateManager::backgroundRequestRef() const
{
    std::lock_guard lock(m_lock);
    return m_backgroundRequestRef;
}

void AppStateManager::disableAutolock()
{
    if (ConfigurationCenter::sharedCenter().shouldDisableAutoLockDuringDownload())
        AppInfoAdditions::idleTimerDisabled(true, AppInfoAdditions::IdleTimerReasonDownload);
}

void AppStateManager::resumeAutolock()
{
    // Unlike disableAutolock(), this does not consult the setting, so a setting switched off
    // during a download cannot leave the download's hold on the idle timer in place.
    AppInfoAdditions::idleTimerDisabled(false, AppInfoAdditions::IdleTimerReasonDownload);
}
