/*
 * Lays three image views side by side as a background; a null image gives an empty part instead of
 * being stretched.
 */
#include "Class/View/CustombgView.h"

#include "platform/ui/ImageView.h"

using namespace platform::ui;

CustombgView::CustombgView(const Rect& frame, const Image& leftImage, const Image& mImage, const Image& rightImage)
    : View(frame)
{
    const double w = frame.width();
    const double h = frame.height();
    auto add = [this](const Image& image, int leftCap, const Rect& r) {
        auto* view = new ImageView(r);
        view->setImage(image.isNull() ? Image() : image.stretchable(leftCap, 100));
        addSubview(view);
    };
    add(leftImage, 11, Rect(0, 0, 11, h));
    // At width 100 the middle is 78 wide and ends at 89, where the right end begins.
    add(mImage, int(w - 22), Rect(11, 0, w - 22, h));
    add(rightImage, 11, Rect(w - 11, 0, 11, h));
}
