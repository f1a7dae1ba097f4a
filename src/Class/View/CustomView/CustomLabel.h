#pragma once
// A label that draws its text inside its bounds less its text insets (the
// footers of the settings list). Main thread only.
#include "platform/ui/Label.h"

class CustomLabel : public platform::ui::Label {
    Q_OBJECT
public:
    using Label::Label;
    platform::ui::EdgeInsets textInsets() const { return m_textInsets; }
    void setTextInsets(const platform::ui::EdgeInsets& insets);
    void drawTextInRect(QPainter& painter, const platform::ui::Rect& rect) override;

private:
    platform::ui::EdgeInsets m_textInsets;
};
