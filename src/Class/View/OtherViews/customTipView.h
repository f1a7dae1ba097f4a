#pragma once
// A black rounded box with white wrapped text (label tag -100), 6 points of
// margin around the text. Main thread only.
#include "platform/ui/View.h"

class customTipView : public platform::ui::View {
    Q_OBJECT
public:
    static constexpr int kLabelTag = -100;

    // The picture file name is accepted and not used.
    customTipView(const platform::ui::Rect& frame, const QString& tip, const QString& bgImgFile);

    // Adds the label for the text wrapped within the width; answers (width, text height).
    platform::ui::Size addLabelTip(const QString& text, double width);
    // The size a tip takes: the text within 9999 x 88 points, plus 12 in height.
    static platform::ui::Size calcuCustomTipViewSize(const QString& text);
    void reSetTipLabelText(const QString& text);
};
