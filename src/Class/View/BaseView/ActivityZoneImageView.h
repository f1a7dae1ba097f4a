#pragma once
// A button that stands where an animated picture could be; starting and
// stopping its animation does nothing.
#include "platform/ui/Button.h"

class ActivityZoneImageView : public platform::ui::Button {
    Q_OBJECT
public:
    using Button::Button;
    void startAnimating() {}
    void stopAnimating() {}
};
