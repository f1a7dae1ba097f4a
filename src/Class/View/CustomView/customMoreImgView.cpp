/*
 * Switches the icon between its normal and highlighted looks, draws the hover frame and reports a
 * tap to the delegate.
 */
#include "Class/View/CustomView/customMoreImgView.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

void customMoreImgView::setSelected()
{
    const Image current = getImage();
    // Only the two normal pictures are replaced; any other picture stays, while the title is
    // recoloured either way.
    if (current == gray_normalImg || current == white_normalImg)
        setImage(highlightImg);
    setTitleLabelTextSelectedColor();
}

void customMoreImgView::setUnSelected()
{
    setImage(gray_normalImg);
    if (Label* l = titleLabel())
        l->setTextColor(kTitleNormalColor);
}

void customMoreImgView::showBoundingBoxImgView(bool show)
{
    // The frame is built when first shown, so hiding it before that creates nothing.
    if (!m_boundingBox) {
        if (!show)
            return;
        m_boundingBox = new ImageView(bounds());
        m_boundingBox->setImage(Image::named(QStringLiteral("more_boundingBox.png")));
        m_boundingBox->setTag(kBoundingBoxTag);
        m_boundingBox->setUserInteractionEnabled(false);
        insertSubview(m_boundingBox, 0);
    }
    m_boundingBox->setHidden(!show);
}

bool customMoreImgView::isBoundingBoxShown() const
{
    return m_boundingBox && !m_boundingBox->isHidden();
}

bool customMoreImgView::hitBoundingBox(const Rect& rect)
{
    // rect must be in the superview's coordinates, as frame() is; a miss hides the frame again.
    const bool hit = rect.intersects(frame());
    showBoundingBoxImgView(hit);
    return hit;
}

void customMoreImgView::touchesEnded(const TouchSet& touches, const Event*)
{
    if (!m_touchValid || touches.count() > 1 || touches.empty())
        return;
    // A finger that slides off the icon before lifting does not count as a tap.
    if (!frame().contains(touches.anyObject()->locationInView(superview())))
        return;
    if (customImgViewDelegate* d = delegate())
        d->customImgViewSelected(this);
}
