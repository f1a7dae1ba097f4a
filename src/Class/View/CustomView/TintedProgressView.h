#pragma once
// A progress bar that, in the default style, paints the done part as a plain
// rectangle in a colour of its own (no track, no border); the bar style
// draws as the kit's progress view does. Main thread only.
#include "platform/ui/ProgressView.h"

class TintedProgressView : public platform::ui::ProgressView {
    Q_OBJECT
public:
    // With a style: the fill colour starts as RGB 43, 134, 225.
    explicit TintedProgressView(platform::ui::ProgressViewStyle style);
    // From a frame: no colour until the owner sets one.
    explicit TintedProgressView(const platform::ui::Rect& frame);

    QColor tintColor() const { return m_tintColor; }
    // Takes effect at the next drawing.
    void setTintColor(const QColor& color) { m_tintColor = color; }

    void drawRect(QPainter& painter, const platform::ui::Rect& rect) override;

private:
    QColor m_tintColor;
};
