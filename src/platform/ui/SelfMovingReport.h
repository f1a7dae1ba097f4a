#pragma once
// Tells the UI kit's log where the parts of the main screen that move by
// themselves, on a clock, show: the editing caret (it blinks while a field
// edits) and the status bar's clock (it turns each minute). A line comes
// when a paint shows a part somewhere new, and when the part goes:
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

private:
    void tell(const char* part, const std::optional<QRect>& area);

    // The rectangles last told, by part; a part told gone is left out.
    std::map<std::string, QRect> m_told;
};

} // namespace platform::ui
