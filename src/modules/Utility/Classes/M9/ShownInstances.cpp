/*
 * Keeps two lists of the panels on screen, one of alerts and one of action sheets, fed by the
 * presentation hooks that installTracking() hands to OverlayPanel. The dismiss functions take
 * their panels from a list, close each with its cancel index and, if asked, tell its delegate.
 * Entries are QPointers, so the lists own nothing and a destroyed panel reads as null. Each list
 * has its own lock: alerts are closed with theirs released, sheets with theirs held.
 */
#include "modules/Utility/Classes/M9/ShownInstances.h"

#include "platform/foundation/MainThread.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <mutex>

using namespace platform::ui;

namespace ShownInstances {

namespace {
// The recursive locks let a thread that holds one enter it again: a delegate called while sheets
// are being dismissed may ask for shownInstances().
struct Lists {
    std::recursive_mutex alertLock;
    std::vector<QPointer<AlertView>> alerts;
    // The window that was key before the first tracked alert; key again
    // when the last one has gone.
    QPointer<Window> mainWindow;
    std::recursive_mutex sheetLock;
    std::vector<QPointer<ActionSheet>> sheets;
};

Lists& lists()
{
    static Lists l;
    return l;
}

template <class T>
void eraseFrom(std::vector<QPointer<T>>& list, const T* item)
{
    // Null entries go along with the wanted one, so a panel destroyed without passing the removal
    // hook does not keep the list from becoming empty.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [item](const QPointer<T>& p) { return p.isNull() || p.data() == item; }),
               list.end());
}

void addToShownInstances(OverlayPanel* panel)
{
    Lists& l = lists();
    if (auto* alert = qobject_cast<AlertView*>(panel)) {
        std::lock_guard lock(l.alertLock);
        // Taken only while the list is empty, so a second alert over the first leaves the
        // remembered window as it was.
        if (l.alerts.empty())
            l.mainWindow = Window::keyWindow();
        l.alerts.push_back(alert);
    } else if (auto* sheet = qobject_cast<ActionSheet*>(panel)) {
        std::lock_guard lock(l.sheetLock);
        l.sheets.push_back(sheet);
    }
}

void removeFromShownInstances(OverlayPanel* panel)
{
    Lists& l = lists();
    if (auto* alert = qobject_cast<AlertView*>(panel)) {
        std::lock_guard lock(l.alertLock);
        eraseFrom(l.alerts, alert);
        // With two alerts up, removing one changes nothing here; removing the other empties the
        // list and makes the remembered window key again, unless it has been destroyed.
        if (l.alerts.empty() && l.mainWindow)
            l.mainWindow->makeKeyWindow();
    } else if (auto* sheet = qobject_cast<ActionSheet*>(panel)) {
        // Left on the next turn, so a walk over the list is not changed under it.
        const ActionSheet* raw = sheet;
        // The captured pointer is only compared, never dereferenced, so the block may run after
        // the sheet is gone.
        platform::mainthread::async([raw] {
            std::lock_guard lock(lists().sheetLock);
            eraseFrom(lists().sheets, raw);
        });
    }
}
} // namespace

void installTracking()
{
    static std::once_flag once;
    std::call_once(once, [] { OverlayPanel::setPresentationHooks(&addToShownInstances, &removeFromShownInstances); });
}

namespace Alerts {

std::vector<AlertView*> shownInstances()
{
    std::lock_guard lock(lists().alertLock);
    std::vector<AlertView*> out;
    for (const auto& a : lists().alerts)
        if (a)
            out.push_back(a);
    return out;
}

void dismissShownInstancesAnimated(bool animated)
{
    dismissShownInstancesAnimated(animated, false);
}

void dismissShownInstancesAnimated(bool animated, bool notifyDelegates)
{
    std::vector<QPointer<AlertView>> copy;
    {
        // The copy lets the lock go before any alert is dismissed; the removal hook can then
        // change the list without disturbing the walk.
        std::lock_guard lock(lists().alertLock);
        copy = lists().alerts;
    }
    dismissAlertViews(copy, animated, notifyDelegates);
}

void dismissShownInstancesForDelegate(AlertViewDelegate* delegate, bool animated)
{
    if (!delegate)
        return;
    std::vector<QPointer<AlertView>> mine;
    {
        std::lock_guard lock(lists().alertLock);
        for (const auto& a : lists().alerts)
            if (a && a->delegate() == delegate)
                mine.push_back(a);
    }
    dismissAlertViews(mine, animated, false);
}

void dismissAlertViews(const std::vector<QPointer<AlertView>>& alerts, bool animated, bool notifyDelegates)
{
    for (size_t i = 0; i < alerts.size(); ++i) {
        AlertView* alert = alerts[i];
        if (!alert)
            continue;
        const int cancel = alert->cancelButtonIndex();
        AlertViewDelegate* delegate = alert->delegate();
        // The dismissal may destroy the alert, so the delegate is fetched before it and the guard
        // decides whether the callback still has an alert to pass.
        QPointer<AlertView> guard(alert);
        // Of three alerts with `animated` set, indexes 0 and 1 close without animation and index 2
        // with it.
        alert->dismissWithClickedButtonIndex(cancel, animated && i + 1 == alerts.size());
        if (notifyDelegates && delegate && guard)
            delegate->alertViewClickedButtonAtIndex(alert, cancel);
    }
}

} // namespace Alerts

namespace Sheets {

std::vector<ActionSheet*> shownInstances()
{
    std::lock_guard lock(lists().sheetLock);
    std::vector<ActionSheet*> out;
    for (const auto& s : lists().sheets)
        if (s)
            out.push_back(s);
    return out;
}

void dismissShownInstancesAnimated(bool animated)
{
    dismissShownInstancesAnimated(animated, true);
}

namespace {
void dismissSheets(const std::vector<QPointer<ActionSheet>>& sheets, bool animated, bool notifyDelegates)
{
    for (size_t i = 0; i < sheets.size(); ++i) {
        ActionSheet* sheet = sheets[i];
        if (!sheet)
            continue;
        const int cancel = sheet->cancelButtonIndex();
        ActionSheetDelegate* delegate = sheet->delegate();
        QPointer<ActionSheet> guard(sheet);
        sheet->dismissWithClickedButtonIndex(cancel, animated && i + 1 == sheets.size());
        if (notifyDelegates && delegate && guard)
            delegate->actionSheetClickedButtonAtIndex(sheet, cancel);
    }
}
} // namespace

void dismissShownInstancesAnimated(bool animated, bool notifyDelegates)
{
    // Held through the dismissals and the delegates' callbacks: this thread can enter again,
    // others wait. The removal hook only queues its erase.
    std::lock_guard lock(lists().sheetLock);
    const auto sheets = lists().sheets;
    dismissSheets(sheets, animated, notifyDelegates);
}

void dismissShownInstancesForDelegate(ActionSheetDelegate* delegate, bool animated)
{
    if (!delegate)
        return;
    std::lock_guard lock(lists().sheetLock);
    std::vector<QPointer<ActionSheet>> mine;
    for (const auto& s : lists().sheets)
        if (s && s->delegate() == delegate)
            mine.push_back(s);
    dismissSheets(mine, animated, false);
}

} // namespace Sheets

} // namespace ShownInstances
