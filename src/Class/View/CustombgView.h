#pragma once
// A background in three stretched parts: an 11-point left end, a middle that
// fills the rest and an 11-point right end. Main thread only.
#include "platform/ui/Image.h"
#include "platform/ui/View.h"

class CustombgView : public platform::ui::View {
    Q_OBJECT
public:
    CustombgView(const platform::ui::Rect& frame, const platform::ui::Image& leftImage,
                 const platform::ui::Image& mImage, const platform::ui::Image& rightImage);
};
