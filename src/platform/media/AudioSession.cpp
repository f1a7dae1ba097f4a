/*
 * Holds one process-wide audio session whose state lives in plain fields, and passes interruptions
 * on to its delegate; the Services stage of shutdown puts the fields back to their defaults.
 */
#include "platform/media/AudioSession.h"

#include "platform/foundation/Shutdown.h"

namespace platform::media {

AudioSession& AudioSession::sharedInstance()
{
    static auto* made = [] {
        auto* session = new AudioSession; // lives for the process; back to its start with the services
        shutdown::addStep(shutdown::Services, "audio session", [session] { *session = AudioSession(); });
        return session;
    }();
    return *made;
}

bool AudioSession::setCategory(const QString& category)
{
    m_category = category;
    return true;
}

bool AudioSession::setActive(bool active, bool notifyOthersOnDeactivation)
{
    if (active && m_refused)
        return false;
    m_active = active;
    // Kept from the last deactivation; activating leaves it as it was.
    if (!active)
        m_notified = notifyOthersOnDeactivation;
    return true;
}

void AudioSession::beginInterruption()
{
    m_active = false;
    if (auto* d = m_delegate.get())
        d->beginInterruption();
}

// Does not make the session active again; that takes a setActive() call.
void AudioSession::endInterruption()
{
    if (auto* d = m_delegate.get())
        d->endInterruption();
}

} // namespace platform::media
