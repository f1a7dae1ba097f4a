#pragma once
// The player's settings that series records read: whether downloaded copies
// come first and the wanted play quality. The basic video controller is the
// source; without one the settings of a new controller apply (no local
// priority, quality 2).
#include <memory>

class PlaybackSettingsSource {
public:
    virtual ~PlaybackSettingsSource() = default;
    virtual bool localVideoPriority() const = 0;
    virtual unsigned long playQuality() const = 0;
};

namespace PlaybackSettings {

// Held without keeping it alive.
void setSource(const std::weak_ptr<const PlaybackSettingsSource>& source);
bool localVideoPriority();
unsigned long playQuality();

} // namespace PlaybackSettings
