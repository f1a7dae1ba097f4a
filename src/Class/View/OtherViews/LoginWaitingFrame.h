#pragma once
// The dark waiting panel of the personal centre's pages: the picture
// "login_waiting_frame.png" at its natural size with a white centred text
// line at 3/5 of its height and the turning spinner of the utilities at 2/5.
// Main thread only.
#include <QString>

namespace platform::ui {
class ImageView;
class View;
}

namespace LoginWaitingFrame {
// A new panel centred horizontally in a host of that width, at that y; its
// text label carries the tag given.
platform::ui::ImageView* make(double hostWidth, double y, int labelTag);
void setText(platform::ui::View* panel, int labelTag, const QString& text);
// The panel's text; empty for none.
QString text(platform::ui::View* panel, int labelTag);
} // namespace LoginWaitingFrame
