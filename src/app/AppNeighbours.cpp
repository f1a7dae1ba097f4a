/*
 * Registration hands the shared application object a single mask in which the alert, badge and
 * sound types are or-ed together.
 */
#include "AppNeighbours.h"

#include "platform/ui/Application.h"

void RemoteNotificationService::registerForRemoteNotification()
{
    using namespace platform::ui;
    Application::shared().registerForRemoteNotificationTypes(RemoteNotificationTypeAlert | RemoteNotificationTypeBadge
                                                             | RemoteNotificationTypeSound);
}
