/*
 * Gives any thread the player's current settings, or fixed defaults when no source is alive.
 */
#include "Class/Model/VideoClasses/PlaybackSettings.h"

#include <mutex>

namespace {

std::mutex g_lock;
std::weak_ptr<const PlaybackSettingsSource> g_source; // the controller, when one exists

std::shared_ptr<const PlaybackSettingsSource> source()
{
    // The lock covers only the pointer; the strong reference returned keeps the source alive while
    // its setting is read.
    std::lock_guard guard(g_lock);
    return g_source.lock();
}

} // namespace

namespace PlaybackSettings {

void setSource(const std::weak_ptr<const PlaybackSettingsSource>& newSource)
{
    std::lock_guard guard(g_lock);
    g_source = newSource;
}

bool localVideoPriority()
{
    const auto s = source();
    return s ? s->localVideoPriority() : false;
}

unsigned long playQuality()
{
    const auto s = source();
    return s ? s->playQuality() : 2;
}

} // namespace PlaybackSettings
