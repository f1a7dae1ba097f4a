/*
 * Shows a row of tabs, the first ones in a fixed area and the others in a scroll view to its
 * right. Changes to the titles end in relayout, which builds the tabs if there are none, sizes
 * both areas, decides on scrolling and the arrows, and selects the first tab if none is selected.
 * A tab's tag is its title's position plus one; a tap turns the tag back into an index, selects
 * that tab and reports the new and the previous index to the delegate.
 */
#include "Class/View/OtherViews/VideoSortsView.h"

#include "platform/ui/BundleImage.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <cmath>

using namespace platform::ui;

namespace {
// Used both to draw the tabs and to measure their titles; the two must agree or the widths no
// longer fit the text.
QFont tabFont()
{
    return fonts::fontWithName(QStringLiteral("Arial"), 16);
}
} // namespace

VideoSortsView::VideoSortsView(const Rect& frame) : View(frame)
{
    // Both areas start without a size and get their frames in relayout.
    m_fixedBtnsView = new View(Rect());
    addSubview(m_fixedBtnsView);
    m_scrollView = new ScrollView(Rect());
    m_scrollView->setDelegate(this, this);
    addSubview(m_scrollView);
}

VideoSortsView::~VideoSortsView()
{
    // Stops the scroll view from calling back while this view is being destroyed.
    m_scrollView->setDelegate(nullptr);
}

Button* VideoSortsView::tabWithTag(int tag) const
{
    for (Button* b : m_buttons)
        if (b->tag() == tag)
            return b;
    return nullptr;
}

void VideoSortsView::setTitles(const QStringList& titles)
{
    // The first call always goes on, even with an empty list, because m_hasTitles is still false.
    if (m_hasTitles && titles == m_titles)
        return;
    const int oldCount = int(m_titles.size());
    const int newCount = int(titles.size());
    if (m_hasTitles) {
        // Tabs present in both lists keep their button, and with it their selected state; only the
        // text changes.
        for (int i = 0; i < std::min(oldCount, newCount); ++i)
            if (Button* tab = tabWithTag(i + 1))
                tab->setTitle(titles[i]);
        if (newCount > oldCount) {
            const bool fixed = unsigned(oldCount) < m_fixedBtnCnt;
            for (int i = oldCount; i < newCount; ++i)
                addBtnWithTitleOnView(titles[i], fixed)->setTag(i + 1);
        } else {
            // Going from 5 titles to 3 removes tags 4 and 5. deleteLater keeps a tab alive until
            // control is back in the event loop, in case its own click led here.
            for (int tag = newCount + 1; tag <= oldCount; ++tag) {
                if (Button* tab = tabWithTag(tag)) {
                    tab->removeFromSuperview();
                    tab->deleteLater();
                }
            }
            // Done after the loop, since tabWithTag searches m_buttons. The minimum keeps resize
            // from adding null entries when there are fewer buttons than titles.
            m_buttons.resize(size_t(std::min(int(m_buttons.size()), newCount)));
        }
    }
    m_titles = titles;
    m_hasTitles = true;
    relayout();
}

void VideoSortsView::addBtnWithTitle(const QString& title, bool fix)
{
    // Only a null string is refused; an empty one still makes a tab, m_space wide.
    if (title.isNull())
        return;
    if (fix && unsigned(m_titles.size()) > m_fixedBtnCnt)
        return;
    // The button is made before relayout runs, which therefore does not build the tabs from the
    // titles again. The tag is the count after adding: the third title gets tag 3.
    Button* tab = addBtnWithTitleOnView(title, fix);
    m_titles << title;
    m_hasTitles = true;
    tab->setTag(int(m_titles.size()));
    relayout();
}

// The area chosen here is the only record of whether a tab is fixed: the width and layout methods
// look at its superview. The caller has to set the tag, and the layout methods set x later.
Button* VideoSortsView::addBtnWithTitleOnView(const QString& title, bool fix)
{
    auto* tab = new Button(Rect(0, 0, getStringWidth(title) + m_space, frame().height()), ButtonType::Custom);
    tab->setTitle(title);
    tab->setTitleColor(m_textColorNormal, ControlStateNormal);
    tab->setTitleColor(m_textColorSelected, ControlStateHighlighted);
    tab->setTitleColor(m_textColorSelected, ControlStateSelected);
    tab->titleLabel()->setFont(tabFont());
    tab->addTarget(this, &VideoSortsView::buttonClickedUp, ControlEventTouchUpInside);
    (fix ? m_fixedBtnsView : static_cast<View*>(m_scrollView))->addSubview(tab);
    m_buttons.push_back(tab);
    return tab;
}

void VideoSortsView::setIndex(unsigned index)
{
    if (index == m_index || index >= m_buttons.size())
        return;
    // Both calls must come before m_index changes: selectBtnByIndex gives the background picture
    // only to a tab that is not yet the current one, so assigning first would leave the new tab
    // without it.
    selectBtnByIndex(m_index, false);
    selectBtnByIndex(index, true);
    m_index = index;
}

void VideoSortsView::selectBtnByIndex(unsigned index, bool select)
{
    // With m_showSelectedIcon off the tabs do not change their look, though setIndex still moves
    // m_index. kNoIndex arrives here on the first selection, when there is no former tab to clear.
    if (!m_showSelectedIcon || index == kNoIndex || index >= m_buttons.size())
        return;
    Button* tab = m_buttons[index];
    tab->setSelected(select);
    if (select && index != m_index)
        tab->setBackgroundImage(imageFromBundleFile(QStringLiteral("sortsview_select_bg_img"), QStringLiteral("png")));
    else
        tab->setBackgroundImage(Image());
}

Rect VideoSortsView::getCurBtnAbsoluteFrame() const
{
    if (m_index >= m_buttons.size())
        return Rect();
    Rect f = m_buttons[m_index]->frame();
    // From scroll content to this view: a scrolling tab at x 200, scrolled by 50 in a scroll view
    // that starts at 100, is at 250.
    f.origin.x = f.x() - m_scrollView->contentOffset().x + m_scrollView->frame().x();
    return f;
}

double VideoSortsView::getStringWidth(const QString& text) const
{
    if (text.isEmpty())
        return 0;
    return textSize(text, tabFont(), Size(1000, 1000)).width;
}

double VideoSortsView::getFixedBtnsTotalWidth() const
{
    double w = 0;
    for (Button* b : m_buttons)
        if (b->superview() == m_fixedBtnsView)
            w += b->frame().width();
    return w;
}

double VideoSortsView::getScrollableBtnsTotalWidth() const
{
    double w = 0;
    for (Button* b : m_buttons)
        if (b->superview() != m_fixedBtnsView)
            w += b->frame().width();
    return w;
}

void VideoSortsView::addFixedBtns()
{
    for (unsigned i = 0; i < m_fixedBtnCnt && i < unsigned(m_titles.size()); ++i)
        addBtnWithTitleOnView(m_titles[int(i)], true)->setTag(int(i) + 1);
}

void VideoSortsView::addScrollableBtns()
{
    // Continues where the fixed tabs stop: with 2 fixed tabs and 5 titles this makes tags 3 to 5,
    // and nothing if all titles are fixed.
    for (int i = int(m_fixedBtnCnt); i < m_titles.size(); ++i)
        addBtnWithTitleOnView(m_titles[i], false)->setTag(i + 1);
}

void VideoSortsView::layoutBtnsWithBeginIndex(int first, int count)
{
    // Tabs 60, 70 and 50 wide land at 0, 60 and 130 when the arrows are enabled; otherwise the row
    // starts 12 points further left.
    double x = m_showScrollableIcon ? 0 : -12;
    for (int i = first; i < first + count && i < int(m_buttons.size()); ++i) {
        Button* tab = m_buttons[size_t(i)];
        tab->setOrigin(Point(x, tab->frame().y()));
        x += tab->frame().width();
    }
}

void VideoSortsView::layoutFixedBtns()
{
    // The count serves as an index range, so the fixed tabs must be the first entries of
    // m_buttons; layoutScrollableBtns relies on the same order.
    int fixed = 0;
    for (Button* b : m_buttons)
        fixed += b->superview() == m_fixedBtnsView ? 1 : 0;
    layoutBtnsWithBeginIndex(0, fixed);
}

void VideoSortsView::layoutScrollableBtns()
{
    int fixed = 0;
    for (Button* b : m_buttons)
        fixed += b->superview() == m_fixedBtnsView ? 1 : 0;
    layoutBtnsWithBeginIndex(fixed, int(m_buttons.size()) - fixed);
}

void VideoSortsView::relayout()
{
    if (m_titles.isEmpty())
        return;
    const double w = frame().width();
    const double h = frame().height();
    // Builds tabs only when there are none. While the view has no width, only the fixed ones are
    // made.
    if (m_buttons.empty()) {
        addFixedBtns();
        if (w > 0)
            addScrollableBtns();
    }
    const double fixedWidth = getFixedBtnsTotalWidth();
    const double scrollWidth = getScrollableBtnsTotalWidth();
    m_fixedBtnsView->setFrame(Rect(0, 0, fixedWidth, h));
    if (scrollWidth != 0 && fixedWidth < w) {
        // Gives the scroll view all the room beside the fixed tabs again, undoing any narrowing
        // done for the arrows.
        m_scrollView->setFrame(Rect(fixedWidth, 0, w - fixedWidth, std::trunc(h)));
        layoutFixedBtns();
        layoutScrollableBtns();
        // With a width of 320 and 80 of fixed tabs, 240 remain: tabs of 300 in total scroll, tabs
        // of 200 do not. The row is put back to its start, so only the right arrow can be needed.
        if (scrollWidth > w - fixedWidth) {
            m_scrollView->setScrollEnabled(true);
            m_scrollView->setContentSize(Size(scrollWidth, std::trunc(h)));
            m_scrollView->setContentOffset(Point(0, 0));
            m_scrollView->setShowsHorizontalScrollIndicator(false);
            leftScrollableIconShow(false);
            rightScrollableIconShow(true);
        } else {
            m_scrollView->setScrollEnabled(false);
            leftScrollableIconShow(false);
            rightScrollableIconShow(false);
        }
    }
    // Selects without telling the delegate, which hears only of taps.
    if (m_index == kNoIndex)
        setIndex(0);
}

void VideoSortsView::leftScrollableIconShow(bool show)
{
    // An arrow never shown need not be hidden, so its picture is not loaded until it is first
    // wanted.
    if (!m_showScrollableIcon || (!show && !m_left))
        return;
    const double h = frame().height();
    if (!m_left) {
        const Image picture =
            imageFromBundleFile(QStringLiteral("sortsview_scrollable_icon_left"), QStringLiteral("png"));
        m_left = new ImageView(picture);
        m_left->setOrigin(Point(m_fixedBtnsView->frame().width(), (h - picture.size().height) / 2));
        addSubview(m_left);
    }
    m_left->setHidden(!show);
    // Makes room only while the scroll view still touches the fixed area, so showing the arrow
    // again does not narrow it twice. With a 12 wide arrow the left edge goes from 80 to 102 and
    // the right edge stays. Hiding does not give the room back; relayout does.
    if (show && std::abs(m_scrollView->frame().minX() - m_fixedBtnsView->frame().maxX()) <= 0.5) {
        const double d = m_left->frame().width() + 10;
        const Rect f = m_scrollView->frame();
        m_scrollView->setFrame(Rect(f.x() + d, f.y(), f.width() - d, f.height()));
    }
}

void VideoSortsView::rightScrollableIconShow(bool show)
{
    if (!m_showScrollableIcon || (!show && !m_right))
        return;
    const double w = frame().width();
    const double h = frame().height();
    if (!m_right) {
        m_right = new ImageView(
            imageFromBundleFile(QStringLiteral("sortsview_scrollable_icon_right"), QStringLiteral("png")));
        addSubview(m_right);
    }
    if (show) {
        const Size s = m_right->image().size();
        // Placed anew at each showing, since it hangs on the view's current right edge.
        m_right->setFrame(Rect(w - s.width, (h - s.height) / 2, s.width, s.height));
    }
    m_right->setHidden(!show);
    // The same guard for the right edge: the width shrinks only while the scroll view still
    // reaches the view's end.
    if (show && std::abs(m_scrollView->frame().maxX() - w) <= 0.5) {
        const Rect f = m_scrollView->frame();
        m_scrollView->setSize(Size(f.width() - (m_right->frame().width() + 10), f.height()));
    }
}

void VideoSortsView::showScrollableIconIfNeed(ScrollView* scrollView)
{
    // Both arrows are decided from where the scroll view stands now, before
    // showing the left one moves it.
    const double x = scrollView->contentOffset().x;
    const bool left = x > 0;
    // With 300 of content in a 240 wide view, offset 0 gives only the right arrow, 30 gives both
    // and 60 only the left.
    const bool right = x + scrollView->frame().width() < scrollView->contentSize().width;
    leftScrollableIconShow(left);
    rightScrollableIconShow(right);
}

void VideoSortsView::scrollViewDidEndDragging(ScrollView* scrollView, bool)
{
    // The list may still be coasting when the finger lifts; the call after decelerating then
    // settles the arrows.
    showScrollableIconIfNeed(scrollView);
}

void VideoSortsView::scrollViewDidEndDecelerating(ScrollView* scrollView)
{
    showScrollableIconIfNeed(scrollView);
}

void VideoSortsView::buttonClickedUp(Button* tab)
{
    // Read before setIndex overwrites it. A tap on the current tab changes nothing but is still
    // reported, with both indexes equal.
    const unsigned previous = m_index;
    const int index = tab->tag() - 1;
    setIndex(unsigned(index));
    VideoSortsViewDelegate* d = m_delegate.get();
    if (d && d->adoptsProtocol() && d->answers(VideoSortsViewDelegate::Operation::SortButtonClicked))
        d->videoSortButtonClicked(this, index, int(previous));
}
