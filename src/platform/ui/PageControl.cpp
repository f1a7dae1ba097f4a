/*
 * Keeps two page numbers, the chosen one and the one whose dot is drawn bright. They part only
 * when a tap lands while display is deferred, and meet again at updateCurrentPageDisplay or when
 * code sets a page or the page count. Drawing and tap testing share the geometry of rectForDot.
 */
#include "platform/ui/PageControl.h"

#include <QPainter>

namespace platform::ui {

PageControl::PageControl(const Rect& frame) : Control(frame)
{
    setBackgroundColor(QColor());
}

void PageControl::setNumberOfPages(int pages)
{
    m_pages = std::max(0, pages);
    // The inner max keeps the upper bound at 0 when there are no pages. Going from 5 pages to 3
    // with page 4 chosen leaves page 2.
    m_current = std::clamp(m_current, 0, std::max(0, m_pages - 1));
    m_displayed = m_current;
    updateVisibility();
    setNeedsDisplay();
}

void PageControl::setCurrentPage(int page)
{
    m_current = std::clamp(page, 0, std::max(0, m_pages - 1));
    m_displayed = m_current;
    setNeedsDisplay();
}

void PageControl::setHidesForSinglePage(bool on)
{
    m_hidesForSinglePage = on;
    updateVisibility();
}

void PageControl::updateVisibility()
{
    if (m_hidesForSinglePage)
        setHidden(m_pages <= 1);
}

void PageControl::updateCurrentPageDisplay()
{
    m_displayed = m_current;
    setNeedsDisplay();
}

Size PageControl::sizeForNumberOfPages(int pages) const
{
    if (pages <= 0)
        return Size(0, 36);
    return Size(pages * kDotSize + (pages - 1) * kDotSpacing, 36);
}

Rect PageControl::rectForDot(int page) const
{
    const Size total = sizeForNumberOfPages(m_pages);
    const Rect b = bounds();
    // Centres the row: three dots take 3 * 7 + 2 * 10 = 41, so in a width of 100 they start at
    // 29.5, 46.5 and 63.5.
    const double x = b.x() + (b.width() - total.width) / 2 + page * (kDotSize + kDotSpacing);
    return Rect(x, b.y() + (b.height() - kDotSize) / 2, kDotSize, kDotSize);
}

void PageControl::endTrackingWithTouch(Touch* touch, const Event*)
{
    if (!touch || m_pages <= 1 || !bounds().contains(touch->locationInView(this)))
        return;
    const double x = touch->locationInView(this).x;
    // Measured from the chosen page's dot, not the bright one, so repeated taps while deferring
    // keep moving on.
    const Rect dot = rectForDot(m_current);
    int next = m_current;
    if (x < dot.minX())
        next = std::max(0, m_current - 1);
    else if (x > dot.maxX())
        next = std::min(m_pages - 1, m_current + 1);
    if (next == m_current)
        return;
    // Stored before the event goes out, so that a handler reads the new page.
    m_current = next;
    if (!m_defers)
        m_displayed = next;
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEventValueChanged);
}

void PageControl::drawDot(QPainter& painter, const Rect& rect, bool current)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(current ? QColor(255, 255, 255) : QColor(255, 255, 255, 80));
    painter.drawEllipse(rect.toQt());
}

void PageControl::drawRect(QPainter& painter, const Rect& rect)
{
    Control::drawRect(painter, rect);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < m_pages; ++i)
        drawDot(painter, rectForDot(i), i == m_displayed);
}

} // namespace platform::ui
