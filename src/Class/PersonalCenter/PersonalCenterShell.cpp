#include "Class/PersonalCenter/PersonalCenterShell.h"

#include "platform/foundation/NotificationCenter.h"

void PersonalCenterShell::clearCache()
{
    // Nothing to clear: the page waiting for the end is told at once.
    platform::NotificationCenter::defaultCenter().post(kNotificationDidClearCache);
}
