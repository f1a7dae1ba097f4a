#pragma once
// Every alert and action sheet of the application is tracked while it is on
// screen, whoever made it, so that all of them (or those of one delegate)
// can be closed at once. installTracking() hooks into the UI kit's panels;
// the application calls it at launch (block alerts call it too).
#include <QPointer>

#include <vector>

namespace platform::ui {
class ActionSheet;
class ActionSheetDelegate;
class AlertView;
class AlertViewDelegate;
}

namespace ShownInstances {

void installTracking();

namespace Alerts {
std::vector<platform::ui::AlertView*> shownInstances();
// Not notifying the delegates.
void dismissShownInstancesAnimated(bool animated);
void dismissShownInstancesAnimated(bool animated, bool notifyDelegates);
void dismissShownInstancesForDelegate(platform::ui::AlertViewDelegate* delegate, bool animated);
// Each with its cancel index, only the last one animated.
void dismissAlertViews(const std::vector<QPointer<platform::ui::AlertView>>& alerts, bool animated,
                       bool notifyDelegates);
} // namespace Alerts

namespace Sheets {
std::vector<platform::ui::ActionSheet*> shownInstances();
// Notifying the delegates.
void dismissShownInstancesAnimated(bool animated);
void dismissShownInstancesAnimated(bool animated, bool notifyDelegates);
void dismissShownInstancesForDelegate(platform::ui::ActionSheetDelegate* delegate, bool animated);
} // namespace Sheets

} // namespace ShownInstances
