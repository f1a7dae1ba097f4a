#pragma once
// A small notice: an exclamation-mark picture followed by one line of grey
// text (tag 1000), the view sized to fit both. List pages show it over an
// empty list and place it themselves. Main thread only.
#include "platform/ui/View.h"

namespace platform::ui {
class Label;
}

class CustomRemindView : public platform::ui::View {
    Q_OBJECT
public:
    static constexpr int kTextTag = 1000;

    // A null text makes no label; a font size of 0 means 18.
    CustomRemindView(const QString& text, quint16 fontSize);
    CustomRemindView();

    void setTextLabelColor(const QColor& color);
    platform::ui::View* iconView() const { return m_icon; }

private:
    platform::ui::View* m_icon = nullptr;
};
