#pragma once
// The kit's picker restyled: its background (first subview) is clear and
// its selection band (last subview) hidden, applied again at every layout
// and drawing pass so that a reload cannot bring them back. Main thread only.
#include "platform/ui/PickerView.h"

class CustomPickerView : public platform::ui::PickerView {
    Q_OBJECT
public:
    using PickerView::PickerView;

    void layoutSubviews() override;
    void drawRect(QPainter& painter, const platform::ui::Rect& rect) override;

private:
    void restyle();
};
