/*
 * Keeps one process-wide flag, atomic so that any thread may set or read it.
 */
#include "platform/foundation/IdleTimer.h"

#include <atomic>

namespace platform::idletimer {

namespace {
std::atomic<bool> g_disabled{false};
}

void setDisabled(bool disabled)
{
    g_disabled = disabled;
}

bool isDisabled()
{
    return g_disabled;
}

} // namespace platform::idletimer
