#include "platform/ui/TextView.h"

#include "platform/ui/Fonts.h"

#include <QPainter>

namespace platform::ui {

TextView::TextView(const Rect& frame) : ScrollView(frame), m_font(fonts::systemFont(17))
{
    setBackgroundColor(Qt::white);
    setAlwaysBounceVertical(false);
}

TextView::~TextView()
{
    if (isFirstResponder()) {
        Responder::resignFirstResponder();
        keyboard::inputDidResignFirstResponder();
    }
}

void TextView::setText(const QString& text)
{
    m_text = text;
    updateContentSize();
    setNeedsDisplay();
}

void TextView::setFont(const QFont& font)
{
    m_font = font;
    updateContentSize();
    setNeedsDisplay();
}

void TextView::setTextColor(const QColor& color)
{
    m_textColor = color;
    setNeedsDisplay();
}

void TextView::setTextAlignment(TextAlignment alignment)
{
    m_alignment = alignment;
    setNeedsDisplay();
}

void TextView::setTextDelegate(TextViewDelegate* delegate, QObject* guard)
{
    m_textDelegate.set(delegate, guard);
    ScrollView::setDelegate(delegate, guard);
}

TextViewDelegate* TextView::textDelegate() const
{
    return m_textDelegate.get();
}

void TextView::updateContentSize()
{
    const double width = std::max(0.0, bounds().width() - 2 * kPadding);
    const Size s = layoutText(m_text, m_font, width, 0, 0, LineBreakMode::WordWrap).size;
    setContentSize(Size(bounds().width(), s.height + 2 * kPadding));
}

bool TextView::becomeFirstResponder()
{
    if (isFirstResponder())
        return true;
    if (!canBecomeFirstResponder())
        return false;
    QPointer<TextView> self(this);
    if (TextViewDelegate* d = textDelegate())
        if (!d->textViewShouldBeginEditing(this))
            return false;
    if (!self || !Responder::becomeFirstResponder())
        return false;
    m_editing = true;
    keyboard::inputDidBecomeFirstResponder();
    setNeedsDisplay();
    if (TextViewDelegate* d = textDelegate())
        d->textViewDidBeginEditing(this);
    return true;
}

bool TextView::resignFirstResponder()
{
    if (!isFirstResponder())
        return true;
    if (TextViewDelegate* d = textDelegate())
        if (!d->textViewShouldEndEditing(this))
            return false;
    return Responder::resignFirstResponder();
}

void TextView::didLoseFirstResponder()
{
    if (!m_editing)
        return;
    m_editing = false;
    keyboard::inputDidResignFirstResponder();
    setNeedsDisplay();
    if (TextViewDelegate* d = textDelegate())
        d->textViewDidEndEditing(this);
}

void TextView::replace(int location, int length, const QString& replacement)
{
    QPointer<TextView> self(this);
    if (TextViewDelegate* d = textDelegate())
        if (!d->shouldChangeTextInRange(this, location, length, replacement))
            return;
    if (!self)
        return;
    m_text.replace(location, length, replacement);
    updateContentSize();
    setNeedsDisplay();
    if (TextViewDelegate* d = textDelegate())
        d->textViewDidChange(this);
}

void TextView::insertText(const QString& text)
{
    if (!m_editing || text.isEmpty())
        return;
    replace(int(m_text.size()), 0, text);
}

void TextView::deleteBackward()
{
    if (!m_editing || m_text.isEmpty())
        return;
    replace(int(m_text.size()) - 1, 1, QString());
}

void TextView::touchesEnded(const TouchSet& touches, const Event* event)
{
    Touch* t = touches.anyObject();
    if (t && m_editable && bounds().contains(t->locationInView(this)))
        becomeFirstResponder();
    else
        ScrollView::touchesEnded(touches, event);
}

void TextView::layoutSubviews()
{
    updateContentSize();
}

void TextView::drawRect(QPainter& painter, const Rect& rect)
{
    ScrollView::drawRect(painter, rect);
    const Size size = contentSize();
    const Rect area(kPadding, kPadding, std::max(0.0, bounds().width() - 2 * kPadding),
                    std::max(0.0, size.height - 2 * kPadding));
    const Size used = drawText(painter, m_text, m_font, m_textColor, area, m_alignment, LineBreakMode::WordWrap, 0);
    if (m_editing) {
        const TextLines lines = layoutText(m_text, m_font, area.width(), 0, 0, LineBreakMode::WordWrap);
        const double lh = fonts::lineHeight(m_font);
        const double lastWidth = lines.widths.empty() ? 0 : lines.widths.back();
        const double y = area.y() + std::max(0.0, used.height - lh);
        painter.fillRect(QRectF(area.x() + lastWidth + 1, y, 2, lh), QColor(66, 107, 242));
    }
}

} // namespace platform::ui
