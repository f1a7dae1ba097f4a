#pragma once
// The look shared by the player's two list boards: their view, the stretched background,
// the fading mask over the table's bottom edge and the clear bands above the
// first row and below the last.
#include "platform/ui/View.h"

#include <optional>

namespace QMPlayerBoards {
// A board's own view: touches on its background stop here instead of
// reaching the player behind it.
class BoardView : public platform::ui::View {
public:
    using View::View;
    void touchesBegan(const platform::ui::TouchSet&, const platform::ui::Event*) override {}
    void touchesMoved(const platform::ui::TouchSet&, const platform::ui::Event*) override {}
    void touchesEnded(const platform::ui::TouchSet&, const platform::ui::Event*) override {}
    void touchesCancelled(const platform::ui::TouchSet&, const platform::ui::Event*) override {}
};

platform::ui::View* boardBackground(const platform::ui::Rect& bounds);
platform::ui::View* boardMask(const platform::ui::Rect& tableFrame);
// A clear band that high, or none when the delegate gave no height.
platform::ui::View* emptyBand(double width, std::optional<double> height);
} // namespace QMPlayerBoards
