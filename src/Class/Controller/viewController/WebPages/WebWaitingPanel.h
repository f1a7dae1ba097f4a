#pragma once
// The waiting panel of the web pages: the dark "login_waiting_frame.png"
// panel at its natural size with a white centred text line at 3/5 of its
// height and the turning spinner above it. Main thread only.
#include <QString>

namespace platform::ui {
class ImageView;
class View;
}

namespace WebWaitingPanel {
// A new panel at the origin; its text label carries the tag given.
platform::ui::ImageView* make(int labelTag);
void setText(platform::ui::View* panel, int labelTag, const QString& text);
} // namespace WebWaitingPanel
