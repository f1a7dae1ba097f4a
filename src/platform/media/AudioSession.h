#pragma once
// The application's audio session: its category, whether it is active, and
// the interruptions another audio user causes (a call, an alarm). On Linux
// nothing else competes for the sound output, so activation succeeds unless
// a test refuses it, and interruptions come only from tests.
//
// Main thread only.
#include "platform/foundation/Guard.h"

#include <QString>

namespace platform::media {

inline constexpr const char* AudioSessionCategoryPlayback = "Playback";

class AudioSessionDelegate : public Guarded {
public:
    virtual void beginInterruption() {}
    virtual void endInterruption() {}
};

class AudioSession {
public:
    static AudioSession& sharedInstance();

    bool setCategory(const QString& category);
    QString category() const { return m_category; }
    // Answers whether the session is now as asked; activation fails while
    // refused. Deactivating may tell other audio that it can resume.
    bool setActive(bool active, bool notifyOthersOnDeactivation = false);
    bool isActive() const { return m_active; }
    // Whether the last deactivation told other audio to resume.
    bool notifiedOthersOnDeactivation() const { return m_notified; }
    void setDelegate(AudioSessionDelegate* delegate) { m_delegate = delegate; }

    // ------------------------------------------------------------ tests
    void setActivationRefused(bool refused) { m_refused = refused; }
    void beginInterruption();
    void endInterruption();

private:
    AudioSession() = default;

    QString m_category;
    bool m_active = false;
    bool m_refused = false;
    bool m_notified = false;
    GuardedPtr<AudioSessionDelegate> m_delegate;
};

} // namespace platform::media
