#pragma once
// Tells the UI kit's log where the parts of the main screen that move by
// themselves, on a clock, show: the editing caret while it blinks (in a
// secure field too; not when the desktop wants a steady caret, nor once
// it rests), the status bar's clock (it turns each minute), and the caret of
// a web page that has the keys (the web view tells that one itself). A
// line comes when a part shows somewhere new, and when the part goes:
//
//     debug nimb.ui: caret moves by itself at 508,214 2x18     (screen points)
//     debug nimb.ui: caret moves by itself no more
//
// A screen with such a part never holds still as a whole, and changes
// without any input. Whoever compares pictures of the screen (the display
// journeys' driver) leaves out the rectangles last told, and sees every
// other movement. Quiet, and costing nothing, while the category's debug
// lines are off.
#include <QRect>

#include <map>
#include <optional>
#include <string>

namespace platform::ui {

class SelfMovingReport {
public:
    // Called after each paint of the main screen, with where its status
    // bar's clock shows (none while the bar is hidden).
    void screenPainted(const std::optional<QRect>& clock);
    // Where the part shows now, in screen points (none: it went); said
    // when it differs from what was told last.
    void tell(const char* part, const std::optional<QRect>& area);

private:
    // The rectangles last told, by part; a part told gone is left out.
    std::map<std::string, QRect> m_told;
};

} // namespace platform::ui
