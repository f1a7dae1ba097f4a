/*
 * Shows columns of rows, each column a scroll view whose offset decides which row lies in the band
 * across the middle. A rebuild asks the data source and the delegate, makes the wheels, lays them
 * out and then fills them. When a drag ends, its target is moved onto a row, and once the wheel
 * rests, settle records that row and tells the delegate if it changed. Row counts, heights and
 * selections live in m_wheels, which the wheels' draw hooks read by index at each paint.
 */
#include "platform/ui/PickerView.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/Text.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace platform::ui {

PickerView::PickerView(const Rect& frame) : View(frame)
{
    setClipsToBounds(true);
    m_background = new View(bounds());
    m_background->setBackgroundColor(QColor(236, 236, 240));
    m_background->setUserInteractionEnabled(false);
    addSubview(m_background);
    m_band = new View(Rect());
    m_band->setBackgroundColor(QColor(80, 120, 230, 40));
    m_band->setBorder(1, QColor(150, 160, 190));
    // The band lies above the wheels, so it must let touches through to them.
    m_band->setUserInteractionEnabled(false);
    addSubview(m_band);
}

PickerView::~PickerView()
{
    // Keeps a wheel from calling back into a picker that is being destroyed.
    for (Wheel& w : m_wheels)
        w.view->setDelegate(nullptr);
}

void PickerView::setDataSource(PickerViewDataSource* dataSource, QObject* guard)
{
    m_dataSource.set(dataSource, guard);
    rebuild();
}

void PickerView::setDelegate(PickerViewDelegate* delegate, QObject* guard)
{
    m_delegate.set(delegate, guard);
    rebuild();
}

int PickerView::numberOfRowsInComponent(int component) const
{
    return component >= 0 && component < numberOfComponents() ? m_wheels[size_t(component)].rows : 0;
}

ScrollView* PickerView::wheel(int component) const
{
    return component >= 0 && component < numberOfComponents() ? m_wheels[size_t(component)].view : nullptr;
}

Rect PickerView::selectionBand() const
{
    // The first wheel's row height sets the band for all of them. In a height of 216 with rows of
    // 44 the band starts at 86.
    const double h = m_wheels.empty() ? 44 : m_wheels.front().rowHeight;
    return Rect(0, (bounds().height() - h) / 2, bounds().width(), h);
}

void PickerView::setShowsSelectionIndicator(bool on)
{
    m_showsSelectionIndicator = on;
    m_band->setHidden(!on);
}

void PickerView::reloadAllComponents()
{
    rebuild();
}

void PickerView::reloadComponent(int component)
{
    if (component < 0 || component >= numberOfComponents())
        return;
    PickerViewDataSource* ds = m_dataSource.get();
    Wheel& w = m_wheels[size_t(component)];
    w.rows = ds ? std::max(0, ds->numberOfRowsInComponent(this, component)) : 0;
    // A selection of -1 stands for a wheel without rows. When rows shrink, the selection moves to
    // the last one left: row 7 of a wheel that now has 5 becomes row 4, and the delegate is not
    // told.
    w.selected = w.rows == 0 ? -1 : std::clamp(w.selected, 0, w.rows - 1);
    fillWheel(component);
}

void PickerView::rebuild()
{
    // A delegate may reload from inside a wheel's own scroll: the wheels go
    // once that call is over.
    for (Wheel& w : m_wheels) {
        // Detached first, so that a wheel waiting for its deletion no longer reports scrolling
        // here.
        w.view->setDelegate(nullptr);
        w.view->removeFromSuperview();
        w.view->deleteLater();
    }
    m_wheels.clear();
    PickerViewDataSource* ds = m_dataSource.get();
    const int components = ds ? std::max(0, ds->numberOfComponentsInPickerView(this)) : 0;
    for (int c = 0; c < components; ++c) {
        Wheel w;
        w.view = new ScrollView(Rect());
        w.view->setShowsVerticalScrollIndicator(false);
        w.view->setShowsHorizontalScrollIndicator(false);
        w.view->setDelegate(this, this);
        insertSubviewBelow(w.view, m_band);
        if (PickerViewDelegate* d = m_delegate.get())
            w.rowHeight = d->rowHeightForComponent(this, c);
        // A notch of a mouse wheel turns one row.
        w.view->setWheelStep(w.rowHeight);
        m_wheels.push_back(w);
    }
    // Layout comes before filling: fillWheel takes the content width from the wheel's frame and
    // the resting offset from its inset, and both are set here.
    layoutWheels();
    for (int c = 0; c < components; ++c)
        reloadComponent(c);
}

void PickerView::layoutWheels()
{
    const Rect b = bounds();
    m_background->setFrame(b);
    m_band->setFrame(selectionBand());
    const int n = numberOfComponents();
    if (n == 0)
        return;
    PickerViewDelegate* d = m_delegate.get();
    std::vector<double> widths(size_t(n), -1);
    double fixed = 0;
    int shared = 0;
    for (int c = 0; c < n; ++c) {
        // A negative width, or no delegate, means an equal share of what the fixed widths leave.
        // With 320 in all and widths of 100, -1 and -1, the last two get 110 each; if the fixed
        // ones use up everything, the share is 0.
        widths[size_t(c)] = d ? d->widthForComponent(this, c) : -1;
        if (widths[size_t(c)] >= 0)
            fixed += widths[size_t(c)];
        else
            ++shared;
    }
    const double share = shared ? std::max(0.0, b.width() - fixed) / shared : 0;
    double x = 0;
    for (int c = 0; c < n; ++c) {
        Wheel& w = m_wheels[size_t(c)];
        const double width = widths[size_t(c)] >= 0 ? widths[size_t(c)] : share;
        w.view->setFrame(Rect(x, 0, width, b.height()));
        // Room above the first row and below the last, so that either can
        // rest in the band.
        const double pad = (b.height() - w.rowHeight) / 2;
        // With a height of 216 and rows of 44 the inset is 86, so row 0 rests at offset -86 and
        // row 3 at 3 * 44 - 86 = 46.
        w.view->setContentInset(EdgeInsets(pad, 0, pad, 0));
        x += width;
    }
}

void PickerView::layoutSubviews()
{
    layoutWheels();
    // A new height changes the insets and with them every resting offset, so each wheel is put
    // back on its selected row.
    for (int c = 0; c < numberOfComponents(); ++c)
        fillWheel(c);
}

void PickerView::fillWheel(int component)
{
    Wheel& w = m_wheels[size_t(component)];
    const double width = w.view->frame().width();
    w.view->setContentSize(Size(width, w.rows * w.rowHeight));
    // The rows are drawn by the wheel itself, a title centred in each.
    QPointer<PickerView> self(this);
    // The hook holds the component's index instead of a reference to its Wheel, because a rebuild
    // empties m_wheels and would leave the reference dangling. The index is checked again at each
    // paint, as there may be fewer components by then.
    w.view->setDrawHook([self, component](QPainter& painter, const Rect&) {
        if (!self || component >= self->numberOfComponents())
            return;
        const Wheel& wh = self->m_wheels[size_t(component)];
        PickerViewDelegate* d = self->m_delegate.get();
        const QFont font = fonts::systemFont(20);
        for (int row = 0; row < wh.rows; ++row) {
            const QString title = d ? d->titleForRow(self, row, component) : QString::number(row);
            const Rect cell(0, row * wh.rowHeight, wh.view->frame().width(), wh.rowHeight);
            const double lh = fonts::lineHeight(font);
            drawText(painter, title, font, row == wh.selected ? QColor(20, 20, 20) : QColor(110, 110, 110),
                     Rect(cell.x() + 4, cell.y() + (cell.height() - lh) / 2, cell.width() - 8, lh),
                     TextAlignment::Center, LineBreakMode::TailTruncation, 1);
        }
    });
    if (w.selected >= 0)
        w.view->setContentOffset(Point(0, w.selected * w.rowHeight - w.view->contentInset().top));
    w.view->setNeedsDisplay();
}

int PickerView::selectedRowInComponent(int component) const
{
    return component >= 0 && component < numberOfComponents() ? m_wheels[size_t(component)].selected : -1;
}

void PickerView::selectRow(int row, int component, bool animated)
{
    if (component < 0 || component >= numberOfComponents())
        return;
    Wheel& w = m_wheels[size_t(component)];
    if (row < 0 || row >= w.rows)
        return;
    // Stored before the wheel moves, so that settle, at the end of an animated move, finds the row
    // already selected and does not report it to the delegate.
    w.selected = row;
    w.view->setContentOffset(Point(0, row * w.rowHeight - w.view->contentInset().top), animated);
    w.view->setNeedsDisplay();
}

int PickerView::componentOf(const ScrollView* scrollView) const
{
    for (int c = 0; c < numberOfComponents(); ++c)
        if (m_wheels[size_t(c)].view == scrollView)
            return c;
    return -1;
}

int PickerView::rowAtRest(const Wheel& w) const
{
    // Undoes the inset to count from the first row: offset 10 with an inset of 86 gives 96, and 96
    // / 44 rounds to row 2. The clamp covers a wheel pulled past either end.
    const double y = w.view->contentOffset().y + w.view->contentInset().top;
    return std::clamp(int(std::lround(y / w.rowHeight)), 0, std::max(0, w.rows - 1));
}

void PickerView::scrollViewWillEndDragging(ScrollView* scrollView, Point, Point* target)
{
    const int c = componentOf(scrollView);
    if (c < 0 || !target)
        return;
    const Wheel& w = m_wheels[size_t(c)];
    const double top = w.view->contentInset().top;
    // Picks the row nearest to where the wheel would stop and moves the target there. With rows of
    // 44 and an inset of 86, a target of 30 gives 116 / 44, rounded to row 3, so the target
    // becomes 46.
    const int row = std::clamp(int(std::lround((target->y + top) / w.rowHeight)), 0, std::max(0, w.rows - 1));
    target->y = row * w.rowHeight - top;
}

void PickerView::settle(ScrollView* scrollView)
{
    const int c = componentOf(scrollView);
    if (c < 0)
        return;
    Wheel& w = m_wheels[size_t(c)];
    if (w.rows == 0)
        return;
    const int row = rowAtRest(w);
    w.view->setContentOffset(Point(0, row * w.rowHeight - w.view->contentInset().top));
    w.view->setNeedsDisplay();
    if (row == w.selected)
        return;
    w.selected = row;
    // Comes last: the delegate may reload the picker from here, which clears m_wheels and leaves w
    // dangling.
    if (PickerViewDelegate* d = m_delegate.get())
        d->didSelectRow(this, row, c);
}

void PickerView::scrollViewDidEndDragging(ScrollView* scrollView, bool willDecelerate)
{
    // A wheel that still slows down is settled by scrollViewDidEndDecelerating instead.
    if (!willDecelerate)
        settle(scrollView);
}

void PickerView::scrollViewDidEndDecelerating(ScrollView* scrollView)
{
    settle(scrollView);
}

void PickerView::scrollViewDidEndScrollingAnimation(ScrollView* scrollView)
{
    settle(scrollView);
}

} // namespace platform::ui
