#pragma once
// A one-line label that draws one range of its text in a colour of its own
// (the attributed-text label of the player's time and tip texts).
//
// Owned by the main thread.
#include "platform/ui/Label.h"

class QMColorRangeLabel : public platform::ui::Label {
    Q_OBJECT
public:
    explicit QMColorRangeLabel(const platform::ui::Rect& frame = {});

    // Colours `length` characters from `start`; an empty range removes the colouring.
    void setStringColor(const QColor& color, int start, int length);
    int coloredStart() const { return m_start; }
    int coloredLength() const { return m_length; }
    QColor coloredColor() const { return m_color; }
    // The text of the coloured range (empty when none).
    QString coloredText() const;

    void drawTextInRect(QPainter& painter, const platform::ui::Rect& rect) override;

private:
    QColor m_color;
    int m_start = 0;
    int m_length = 0;
};
