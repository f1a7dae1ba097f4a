/*
 * Keeps one shown flag for the whole program and posts a will and a did notification when a text
 * input's call changes it. Calls that would not change the flag post nothing.
 */
#include "platform/ui/Keyboard.h"

#include "platform/foundation/NotificationCenter.h"

#include <QRectF>
#include <QVariantMap>

namespace platform::ui::keyboard {

namespace {
bool& shownFlag()
{
    static bool shown = false;
    return shown;
}

Rect hiddenFrame()
{
    // The shown frame moved down to just below the 768 point screen, so only y differs: 416 shown,
    // 768 hidden.
    return Rect(0, 768, 1024, 352);
}

void post(const QString& name, const Rect& from, const Rect& to)
{
    QVariantMap info;
    info.insert(UIKeyboardFrameBeginUserInfoKey, from.toQt());
    info.insert(UIKeyboardFrameEndUserInfoKey, to.toQt());
    info.insert(UIKeyboardAnimationDurationUserInfoKey, 0.25);
    NotificationCenter::defaultCenter().post(name, nullptr, info);
}
} // namespace

Rect frame()
{
    return Rect(0, 768 - 352, 1024, 352);
}

bool isShown()
{
    return shownFlag();
}

void inputDidBecomeFirstResponder()
{
    if (shownFlag())
        return;
    // Set before posting, so that an observer asking isShown() gets the new state and a nested
    // call returns early.
    shownFlag() = true;
    post(UIKeyboardWillShowNotification, hiddenFrame(), frame());
    post(UIKeyboardDidShowNotification, hiddenFrame(), frame());
}

void inputDidResignFirstResponder()
{
    if (!shownFlag())
        return;
    shownFlag() = false;
    // Both are posted back to back; the did notification does not wait for the 0.25 s animation.
    post(UIKeyboardWillHideNotification, frame(), hiddenFrame());
    post(UIKeyboardDidHideNotification, frame(), hiddenFrame());
}

} // namespace platform::ui::keyboard
