/*
 * Puts an icon and a title into one view that takes the touches for both. The icon is held by
 * pointer and the title is found by tag; the frame-only constructor creates neither, so the
 * methods that use them check for null first. Whether the icon is selected is not stored but
 * worked out from the image it shows.
 */
#include "Class/View/CustomView/_customImgView.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

_customImgView::_customImgView(const Rect& frame) : View(frame)
{
    setExclusiveTouch(true);
    setUserInteractionEnabled(true);
}

_customImgView::_customImgView(const Rect& frame, const QString& title) : _customImgView(frame)
{
    addIconImageView();
    addTitleLabel(title);
}

void _customImgView::addIconImageView()
{
    m_iconImgView = new ImageView(Rect(28.5, -1, 43, 43));
    // Leaves touches on the icon to this view.
    m_iconImgView->setUserInteractionEnabled(false);
    addSubview(m_iconImgView);
}

void _customImgView::resetIconImageViewFrame()
{
    if (m_iconImgView)
        m_iconImgView->setFrame(Rect(28.5, -1, 43, 43));
}

void _customImgView::addTitleLabel(const QString& title)
{
    const Rect b = bounds();
    auto* label = new Label(Rect(0, b.height() - 22, b.width(), 20));
    label->setTextAlignment(TextAlignment::Center);
    label->setFont(fonts::systemFont(14));
    label->setBackgroundColor(Qt::transparent);
    label->setTextColor(kTitleNormalColor);
    label->setTag(kTitleLabelTag);
    // Lets the space above grow, so the title keeps its distance from the bottom edge when the
    // height changes.
    label->setAutoresizingMask(AutoresizingFlexibleTopMargin);
    label->setText(title);
    addSubview(label);
}

Label* _customImgView::titleLabel() const
{
    // Looks at direct subviews only and gives null when none carries the tag.
    for (View* v : subviews())
        if (v->tag() == kTitleLabelTag)
            return qobject_cast<Label*>(v);
    return nullptr;
}

Image _customImgView::getImage() const
{
    return m_iconImgView ? m_iconImgView->image() : Image();
}

void _customImgView::setImage(const Image& image)
{
    if (m_iconImgView)
        m_iconImgView->setImage(image);
}

bool _customImgView::isDragViewDidSelect() const
{
    // An icon without a highlight image never counts as selected.
    return !highlightImg.isNull() && getImage() == highlightImg;
}

void _customImgView::showTitleLabel(bool show)
{
    if (Label* l = titleLabel())
        l->setHidden(!show);
}

void _customImgView::setTitleLabelTextSelectedColor()
{
    if (Label* l = titleLabel())
        l->setTextColor(kTitleSelectedColor);
}

void _customImgView::touchesBegan(const TouchSet& touches, const Event*)
{
    // Touches that begin with two or more fingers clear the flag, which subclasses can read.
    m_touchValid = touches.count() == 1;
}
