#pragma once
// A text view that never takes the keyboard.
#include "platform/ui/TextView.h"

class QVTextView : public platform::ui::TextView {
    Q_OBJECT
public:
    using TextView::TextView;
    bool canBecomeFirstResponder() const override { return false; }
};
