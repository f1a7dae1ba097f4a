/*
 * Shows a title, an image and a background chosen by the control's state. Each kind of value sits
 * in a map keyed by state bits and is read through lookup, which falls back to other states.
 * Setters and state changes end in refresh, which creates the label and image view when first
 * needed, fills them for the current state and asks for layout and drawing. Layout and touchArea
 * share the same rectangle methods, while the background has no view of its own and is painted in
 * drawRect.
 */
#include "platform/ui/Button.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <QPainter>
#include <QPainterPath>

namespace platform::ui {

namespace {
// How much of its image, background and title a disabled button draws when
// it has none of its own for that state.
constexpr double kDisabledAlpha = 0.5;
} // namespace

// Fills the maps directly, so nothing is created or refreshed yet. Only normal and, for rounded
// buttons, highlighted colours are given; other states reach them through lookup.
Button::Button(const Rect& frame, ButtonType type) : Control(frame), m_type(type)
{
    if (type == ButtonType::RoundedRect) {
        m_titleColors[ControlStateNormal] = QColor(50, 79, 133);
        m_titleColors[ControlStateHighlighted] = Qt::white;
    } else {
        m_titleColors[ControlStateNormal] = Qt::white;
    }
    m_shadowColors[ControlStateNormal] = QColor(0, 0, 0, 128);
}

Button* Button::buttonWithType(ButtonType type)
{
    // The small symbol types start at 22 by 22; the others start with a default rectangle and get
    // their size from the caller.
    Rect frame;
    if (type == ButtonType::DetailDisclosure || type == ButtonType::InfoLight || type == ButtonType::InfoDark
        || type == ButtonType::ContactAdd)
        frame = Rect(0, 0, 22, 22);
    return new Button(frame, type);
}

Button::~Button() = default;

// Tries the exact state, then selected when both selected and highlighted are set, then normal,
// and last a default-built value. With titles for normal and selected only, selected plus
// highlighted gives the selected one, and highlighted alone gives the normal one. An empty value
// stored for a state counts as found: an empty highlighted title hides the title instead of
// falling back.
template <class T>
T Button::lookup(const std::map<unsigned, T>& values, unsigned state)
{
    auto it = values.find(state);
    if (it != values.end())
        return it->second;
    // Selected and highlighted together fall back to selected before normal.
    if ((state & ControlStateSelected) && (state & ControlStateHighlighted)) {
        it = values.find(ControlStateSelected);
        if (it != values.end())
            return it->second;
    }
    it = values.find(ControlStateNormal);
    return it != values.end() ? it->second : T();
}

void Button::setTitle(const QString& title, unsigned state)
{
    m_titles[state] = title;
    refresh();
}

QString Button::titleForState(unsigned state) const { return lookup(m_titles, state); }

void Button::setTitleColor(const QColor& color, unsigned state)
{
    m_titleColors[state] = color;
    refresh();
}

QColor Button::titleColorForState(unsigned state) const { return lookup(m_titleColors, state); }

void Button::setTitleShadowColor(const QColor& color, unsigned state)
{
    m_shadowColors[state] = color;
    refresh();
}

QColor Button::titleShadowColorForState(unsigned state) const { return lookup(m_shadowColors, state); }

void Button::setImage(const Image& image, unsigned state)
{
    m_images[state] = image;
    refresh();
}

Image Button::imageForState(unsigned state) const { return lookup(m_images, state); }

void Button::setBackgroundImage(const Image& image, unsigned state)
{
    m_backgrounds[state] = image;
    refresh();
}

Image Button::backgroundImageForState(unsigned state) const { return lookup(m_backgrounds, state); }

Label* Button::titleLabel()
{
    if (!m_titleLabel) {
        // The member is set before refresh runs below. Since refresh calls this method when a
        // title has no label, the nested call finds the label and the two do not recurse without
        // end.
        m_titleLabel = new Label();
        m_titleLabel->setBackgroundColor(QColor());
        m_titleLabel->setFont(m_type == ButtonType::RoundedRect ? fonts::boldSystemFont(15) : fonts::boldSystemFont(15));
        m_titleLabel->setLineBreakMode(LineBreakMode::MiddleTruncation);
        m_titleLabel->setShadowOffset(Size(0, 0));
        addSubview(m_titleLabel);
        refresh();
    }
    return m_titleLabel;
}

ImageView* Button::imageView()
{
    if (!m_imageView) {
        m_imageView = new ImageView();
        // Index 0 keeps the image behind the title, whichever of the two views is created first.
        insertSubview(m_imageView, 0);
        refresh();
    }
    return m_imageView;
}

void Button::stateDidChange()
{
    refresh();
}

// Brings both subviews in line with the current state. A view once created is kept and only hidden
// when the state has no title or image, so pointers from titleLabel and imageView stay usable.
// Values set directly on them, such as the label's text or the image view's alpha, are overwritten
// here.
void Button::refresh()
{
    const unsigned s = state();
    const QString title = titleForState(s);
    if (!title.isEmpty() && !m_titleLabel)
        titleLabel();
    if (m_titleLabel) {
        m_titleLabel->setText(title);
        QColor color = titleColorForState(s);
        QColor shadow = titleShadowColorForState(s);
        // A button that takes no tap looks so: without a colour of its own
        // for the disabled state its title fades as its image does.
        if (!isEnabled() && m_adjustsWhenDisabled && m_titleColors.count(s) == 0) {
            // The map is asked for the exact state, because the colour itself may have come from
            // the normal state. An opaque fallback colour goes from alpha 1 to 0.5, and the
            // shadow's default of about 0.5 to about 0.25.
            color.setAlphaF(color.alphaF() * kDisabledAlpha);
            shadow.setAlphaF(shadow.alphaF() * kDisabledAlpha);
        }
        m_titleLabel->setTextColor(color);
        m_titleLabel->setShadowColor(shadow);
        m_titleLabel->setHidden(title.isEmpty());
    }
    const Image image = imageForState(s);
    if (!image.isNull() && !m_imageView)
        imageView();
    if (m_imageView) {
        m_imageView->setImage(image);
        m_imageView->setHidden(image.isNull());
        // A highlighted button without an image of its own shows its image darkened.
        const bool own = m_images.count(s) > 0;
        // The disabled test comes last, so a button both highlighted and disabled gets 0.5, not
        // 0.6. An image stored for exactly this state is shown at full alpha.
        double alpha = 1.0;
        if (isHighlighted() && m_adjustsWhenHighlighted && !own)
            alpha = 0.6;
        if (!isEnabled() && m_adjustsWhenDisabled && !own)
            alpha = kDisabledAlpha;
        m_imageView->setAlpha(alpha);
    }
    // A new title or image can change the rectangles, and the background drawn by drawRect depends
    // on the state too.
    setNeedsLayout();
    setNeedsDisplay();
}

// The title's size before any narrowing to the button. It is zero until the label exists, because
// the label's font is needed to measure it.
Size Button::titleSize() const
{
    const QString title = titleForState(state());
    if (title.isEmpty() || !m_titleLabel)
        return Size();
    return textSize(title, m_titleLabel->font());
}

Rect Button::contentRectForBounds(const Rect& b) const
{
    return b.inset(m_contentInsets);
}

namespace {
// The rectangle of an item of `size` placed in `content` by the alignments.
Rect place(const Rect& content, Size size, double x, ContentVerticalAlignment v)
{
    // Centred unless told otherwise: a height of 20 in content from 0 to 44 gives y = 12, Bottom
    // gives 24, and Fill gives y = 0 with height 44. The width and x are the caller's, already
    // worked out.
    double y = content.y() + (content.height() - size.height) / 2;
    double h = size.height;
    if (v == ContentVerticalAlignment::Top)
        y = content.y();
    else if (v == ContentVerticalAlignment::Bottom)
        y = content.maxY() - size.height;
    else if (v == ContentVerticalAlignment::Fill) {
        y = content.y();
        h = content.height();
    }
    return Rect(x, y, size.width, h);
}
} // namespace

Rect Button::imageRectForContentRect(const Rect& content) const
{
    const Image image = currentImage();
    if (image.isNull())
        return Rect();
    Size is = image.size();
    Size ts = titleSize();
    const Rect inner = content.inset(m_imageInsets);
    // Width and height are capped separately, so a picture too large in one direction does not
    // keep its proportions.
    is.width = std::min(is.width, inner.width());
    is.height = std::min(is.height, inner.height());
    // Image and title are aligned as one group with the image on the left. In a width of 100
    // without insets, an image of 20 and a title of 40 make 60, so the centred image starts at 20
    // and the title at 40.
    const double total = is.width + ts.width;
    double x = inner.x() + (inner.width() - total) / 2;
    switch (contentHorizontalAlignment()) {
    case ContentHorizontalAlignment::Left:
        x = inner.x();
        break;
    case ContentHorizontalAlignment::Right:
        // Leaves room for the title at the right edge: with the same numbers the image starts at
        // 40 and the title at 60.
        x = inner.maxX() - total;
        break;
    case ContentHorizontalAlignment::Fill:
        // An image alone is stretched over the whole width; beside a title it keeps its width and
        // the title takes the rest.
        if (ts.width == 0) {
            is.width = inner.width();
            x = inner.x();
        } else {
            x = inner.x();
        }
        break;
    case ContentHorizontalAlignment::Center:
        break;
    }
    return place(inner, is, x, contentVerticalAlignment());
}

// The counterpart of imageRectForContentRect, and the two must agree on the order and the
// grouping. Each applies its own insets, so title insets move the title without moving the image.
Rect Button::titleRectForContentRect(const Rect& content) const
{
    Size ts = titleSize();
    if (ts.width == 0 && ts.height == 0)
        return Rect();
    const Image image = currentImage();
    const double iw = image.isNull() ? 0 : std::min(image.size().width, content.width());
    const Rect inner = content.inset(m_titleInsets);
    // The title gets what the image leaves: beside an image of 80 in a width of 100, a title of 40
    // shrinks to 20. The lower limit keeps the width from going negative when the image is wider
    // than the inner rectangle.
    ts.width = std::min(ts.width, std::max(0.0, inner.width() - iw));
    const double total = iw + ts.width;
    double x = inner.x() + (inner.width() - total) / 2 + iw;
    switch (contentHorizontalAlignment()) {
    case ContentHorizontalAlignment::Left:
        x = inner.x() + iw;
        break;
    case ContentHorizontalAlignment::Right:
        x = inner.maxX() - ts.width;
        break;
    case ContentHorizontalAlignment::Fill:
        x = inner.x() + iw;
        ts.width = std::max(0.0, inner.width() - iw);
        break;
    case ContentHorizontalAlignment::Center:
        break;
    }
    return place(inner, ts, x, contentVerticalAlignment());
}

// The proposed size is ignored. An image of 20 by 20, a title of 40 by 18 and content insets of 5
// on every side need 70 by 30; a background of 80 by 25 raises that to 80 by 30. Image and title
// insets are not counted.
Size Button::sizeThatFits(Size) const
{
    const Image image = currentImage();
    const Size is = image.isNull() ? Size() : image.size();
    const Size ts = titleSize();
    Size bg = currentBackgroundImage().isNull() ? Size() : currentBackgroundImage().size();
    const double w = is.width + ts.width + m_contentInsets.left + m_contentInsets.right;
    const double h = std::max(is.height, ts.height) + m_contentInsets.top + m_contentInsets.bottom;
    return Size(std::max(w, bg.width), std::max(h, bg.height));
}

// Extends the bounds by what is visibly drawn outside them, for example a title that its insets
// push below the button. With clipping nothing shows outside, so the bounds are enough. Rectangles
// are worked out anew instead of read from the subviews' frames, so a pending layout does not
// matter.
Rect Button::touchArea() const
{
    const Rect b = bounds();
    if (clipsToBounds())
        return b;
    const Rect content = contentRectForBounds(b);
    Rect area = b;
    if (m_imageView && !m_imageView->isHidden() && m_imageView->alpha() > 0) {
        const Rect image = imageRectForContentRect(content);
        if (!image.isEmpty())
            area = area.united(image);
    }
    if (m_titleLabel && !m_titleLabel->isHidden() && m_titleLabel->alpha() > 0) {
        const Rect title = titleRectForContentRect(content);
        // The label is asked with an origin of zero, so the answer is relative to the title and
        // has to be moved back: text at (2, 1) in a title at (30, 10) counts as (32, 11).
        const Rect text = m_titleLabel->drawnTextRect(Rect(Point(0, 0), title.size));
        if (!text.isEmpty())
            area = area.united(text.offsetBy(title.x(), title.y()));
    }
    return area;
}

void Button::layoutSubviews()
{
    const Rect content = contentRectForBounds(bounds());
    if (m_imageView)
        m_imageView->setFrame(imageRectForContentRect(content));
    if (m_titleLabel)
        m_titleLabel->setFrame(titleRectForContentRect(content));
}

void Button::drawRect(QPainter& painter, const Rect& rect)
{
    View::drawRect(painter, rect);
    const Rect b = bounds();
    if (m_type == ButtonType::RoundedRect) {
        QPainterPath path;
        // Moved in by half a unit so that the outline, one unit wide and centred on the path,
        // stays within the bounds.
        path.addRoundedRect(b.toQt().adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);
        painter.fillPath(path, isHighlighted() ? QColor(20, 110, 230) : Qt::white);
        painter.setPen(QPen(QColor(160, 160, 160), 1));
        painter.drawPath(path);
    }
    const Image bg = currentBackgroundImage();
    if (!bg.isNull()) {
        double opacity = 1.0;
        // The same rule as for the image in refresh, applied as opacity while painting: a
        // background stored for exactly this state is drawn at full strength, and disabled wins
        // over highlighted.
        const bool own = m_backgrounds.count(state()) > 0;
        if (isHighlighted() && m_adjustsWhenHighlighted && !own)
            opacity = 0.7;
        if (!isEnabled() && m_adjustsWhenDisabled && !own)
            opacity = kDisabledAlpha;
        bg.draw(painter, b, opacity);
    }
    if (m_showsTouch && isHighlighted()) {
        // The gradient is fully transparent from 20 units outward, so filling the whole bounds
        // leaves only a round glow in the middle.
        QRadialGradient glow(b.center().toQt(), 20);
        glow.setColorAt(0, QColor(255, 255, 255, 200));
        glow.setColorAt(1, QColor(255, 255, 255, 0));
        painter.fillRect(b.toQt(), glow);
    }
}

} // namespace platform::ui
