#pragma once
// The on-screen keyboard as the screens see it: it shows when a text input
// becomes first responder and hides when the last one resigns, posting the
// toolkit's keyboard notifications with the keyboard's frame (screen points)
// and animation duration in their user info.
#include "platform/ui/Geometry.h"

#include <QString>

namespace platform::ui {

inline const QString UIKeyboardWillShowNotification = QStringLiteral("UIKeyboardWillShowNotification");
inline const QString UIKeyboardDidShowNotification = QStringLiteral("UIKeyboardDidShowNotification");
inline const QString UIKeyboardWillHideNotification = QStringLiteral("UIKeyboardWillHideNotification");
inline const QString UIKeyboardDidHideNotification = QStringLiteral("UIKeyboardDidHideNotification");
inline const QString UIKeyboardFrameBeginUserInfoKey = QStringLiteral("UIKeyboardFrameBeginUserInfoKey");
inline const QString UIKeyboardFrameEndUserInfoKey = QStringLiteral("UIKeyboardFrameEndUserInfoKey");
inline const QString UIKeyboardAnimationDurationUserInfoKey = QStringLiteral("UIKeyboardAnimationDurationUserInfoKey");

enum class ReturnKeyType { Default, Go, Google, Join, Next, Route, Search, Send, Yahoo, Done, EmergencyCall };
enum class KeyboardType { Default, ASCIICapable, NumbersAndPunctuation, URL, NumberPad, PhonePad, NamePhonePad,
                          EmailAddress };

namespace keyboard {
// The landscape keyboard's frame on the main screen.
Rect frame();
bool isShown();
// Text inputs call these as they gain and lose first responder.
void inputDidBecomeFirstResponder();
void inputDidResignFirstResponder();
} // namespace keyboard

} // namespace platform::ui
