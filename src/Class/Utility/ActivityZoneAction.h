#pragma once
// Runs the action text of a promotion item (a poster of the home page's
// carousel or of a poster list, an activity push message) with the item's
// title. A slot of the services root (platform/foundation/Services.h);
// the default does nothing, the application installs ActivityZoneUtility:
//
//     platform::service<ActivityZoneAction>()->doActionWithActivityZoneInfo(url, title);
//
// Main thread only.
#include <QString>

class ActivityZoneAction {
public:
    virtual ~ActivityZoneAction() = default;
    virtual void doActionWithActivityZoneInfo(const QString& actionUrl, const QString& title)
    {
        Q_UNUSED(actionUrl); Q_UNUSED(title);
    }
};
