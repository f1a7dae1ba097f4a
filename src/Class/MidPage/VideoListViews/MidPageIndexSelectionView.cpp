/*
 * Draws a scrolling row of page buttons with an arrow at either side and a line under the chosen
 * one. Titles, positions and widths are kept for the whole row, but button views are made only
 * near the visible part and dropped again when scrolled away, so a null entry in
 * m_sectionBtnsArray is normal. Taps, swipes and selectSectionWithIndex() meet in
 * didClickSectionBt(), which updates the colours and the index, tells the delegate and then moves
 * the line. The delegate may retitle or rebuild buttons during that call, so they are looked up
 * again by index afterwards.
 */
#include "Class/MidPage/VideoListViews/MidPageIndexSelectionView.h"

#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

using namespace platform::ui;

MidPageIndexSelectionView::MidPageIndexSelectionView(const Rect& frame) : View(frame) {}

MidPageIndexSelectionView::~MidPageIndexSelectionView()
{
    // The scroll view reports to this object, so it is detached before this object goes away.
    if (m_sectionsScrollView)
        m_sectionsScrollView->setDelegate(nullptr);
}

void MidPageIndexSelectionView::reloadDataWithBtnCount(int count, const QStringList& titles)
{
    // Count and titles are cut to the same limit. If there are fewer titles than buttons, the
    // remaining buttons get an empty title.
    m_btnCount = std::clamp(count, 0, kMostButtons);
    m_btnTitles = titles.mid(0, kMostButtons);
    // The order matters: old buttons go first, the scroll view must exist before buttons are added
    // to it, and the arrows depend on the content width that adding them sets.
    cleareBtns();
    setupViews();
    addSectionsBtns();
    adjustTriViews();
    // The chosen index survives a reload. If it was 3, this reports a change from 3 to 0 to the
    // delegate; if it was 0 already, only the line is moved.
    selectSectionWithIndex(0);
}

void MidPageIndexSelectionView::setupDetailView()
{
    if (m_detailImageView)
        return;
    m_detailImageView = new ImageView(
        Rect(getDetailViewLeftCap(), getDetailViewTopCap(), getDetailViewWidth(), getDetailViewHeight_series()));
    m_detailImageView->setUserInteractionEnabled(false);
    const Image panel = Image::named(getDetailViewBgImage());
    // Caps of half the height and one less leave a thin band to stretch: an image 40 high keeps 20
    // above and 19 below, and the 1 row between them fills the rest.
    const int half = int(panel.size().height / 2);
    m_detailImageView->setImage(panel.resizable(EdgeInsets(half, 5, half - 1, 5)));
    // Inserted at the back so that the panel does not cover the buttons and arrows.
    insertSubview(m_detailImageView, 0);
}

void MidPageIndexSelectionView::setupViews()
{
    setupDetailView();
    if (!m_sectionsScrollView) {
        m_selectionViewWidth = getSectionViewWidth();
        const double left = getTriViewLeftCap();
        // The arrows are 8 wide and stand 3 points before and 4 points after the scroll view. With
        // a left cap of 28 and a width of 520, the buttons run from 39 to 559 and the right arrow
        // starts at 563.
        m_sectionsScrollView = new ScrollView(Rect(left + 11, 0, m_selectionViewWidth, getSectionViewHeight()));
        m_sectionsScrollView->setShowsHorizontalScrollIndicator(false);
        m_sectionsScrollView->setShowsVerticalScrollIndicator(false);
        m_sectionsScrollView->setBackgroundColor(Qt::transparent);
        m_sectionsScrollView->setDelegate(this, this);
        addSubview(m_sectionsScrollView);
        m_leftTriImageView = new ImageView(Rect(left, getTriViewTopCap(), 8, 15));
        addSubview(m_leftTriImageView);
        m_rightTriImageView = new ImageView(Rect(left + 11 + m_selectionViewWidth + 4, getTriViewTopCap(), 8, 15));
        addSubview(m_rightTriImageView);
        m_triImageView = new ImageView(Rect(42, 56, 60, 2));
        m_triImageView->setImage(Image::named(getDetailViewTriImage()).resizable(EdgeInsets(10, 10, 10, 10)));
        // The line lives inside the scroll view, so it moves along with the buttons. Its first
        // frame is only a placeholder until addSectionsBtns() puts it under button 0.
        m_sectionsScrollView->addSubview(m_triImageView);
        m_currentSectitonIndex = 0;
    }
}

void MidPageIndexSelectionView::setIsListView(bool isListView)
{
    // The panel is made by setupViews(), so a call before the first reload has no effect.
    if (!m_detailImageView)
        return;
    Rect f = m_detailImageView->frame();
    f.size.height = isListView ? getDetailViewHeight_list() : getDetailViewHeight_series();
    m_detailImageView->setFrame(f);
}

std::vector<double> MidPageIndexSelectionView::buttonWidths() const
{
    std::vector<double> widths;
    for (int i = 0; i < m_btnCount; ++i) {
        // Only list type 2 has buttons of differing width: a title that shows a year, or is
        // missing, gets the wide form.
        if (m_listType != 2) {
            widths.push_back(getSectionBtWidth_normal());
            continue;
        }
        const QString title = getBtnTitlesByIndex(i);
        widths.push_back(title.isNull() || title.contains(QString::fromUtf8("年")) ? getSectionBtWidth_selected()
                                                                                   : getSectionBtWidth_normal());
    }
    return widths;
}

void MidPageIndexSelectionView::cleareBtns()
{
    for (Button* button : m_sectionBtnsArray)
        if (button)
            button->removeAndDelete();
    // The positions are emptied as well. Until they are filled again, buttonAt() returns null and
    // makeButtonsNearView() does nothing, so a scroll event in between makes no buttons.
    m_sectionBtnsArray.clear();
    m_buttonLefts.clear();
    m_buttonWidths.clear();
}

void MidPageIndexSelectionView::addSectionsBtns()
{
    m_colouredIndex = 0;
    // Starts with one empty slot per button. The slots are filled by makeButtonsNearView() or, for
    // a single button, by buttonAt().
    m_sectionBtnsArray.assign(size_t(m_btnCount), nullptr);
    placeButtons();
    m_sectionsScrollView->setContentOffset(Point(0, 0));
    makeButtonsNearView();
    // With a count of zero there is no first button, and the line stays where it was.
    if (Button* first = buttonAt(0))
        m_triImageView->setFrame(getTriImageViewRectWithButton(first));
}

Button* MidPageIndexSelectionView::makeButton(int index)
{
    // The index must lie within the slots and the positions, which the callers check. Title and
    // colour come from stored values, so a button dropped and made again looks as it did before.
    const size_t i = size_t(index);
    auto* button = new Button(Rect(m_buttonLefts[i], getSectionBtTopCap(), m_buttonWidths[i], kButtonHeight));
    button->setTitle(getBtnTitlesByIndex(index));
    button->setBackgroundColor(Qt::transparent);
    button->titleLabel()->setTextAlignment(TextAlignment::Center);
    button->titleLabel()->setFont(platform::ui::fonts::systemFont(17));
    button->setExclusiveTouch(true);
    button->setTitleColor(index == m_colouredIndex ? getTextColor_selected() : getTextColor_normal());
    // The tag carries the index, and the click handlers subtract kFirstButtonTag to get it back.
    button->setTag(kFirstButtonTag + index);
    button->addTarget(this, &MidPageIndexSelectionView::didClickSectionBt, ControlEventTouchUpInside);
    markYear(button, m_listType == 2 && m_buttonWidths[i] == getSectionBtWidth_selected());
    m_sectionsScrollView->addSubview(button);
    // The selected line stays over the buttons.
    m_sectionsScrollView->bringSubviewToFront(m_triImageView);
    m_sectionBtnsArray[i] = button;
    return button;
}

void MidPageIndexSelectionView::makeButtonsNearView()
{
    if (!m_sectionsScrollView || m_buttonLefts.empty())
        return;
    const double width = m_sectionsScrollView->frame().width();
    const double offset = m_sectionsScrollView->contentOffset().x;
    // The buttons that reach into the strip's width before the visible part, through one width after it.
    const auto firstAfter = std::upper_bound(m_buttonLefts.begin(), m_buttonLefts.end(), offset - width);
    // The search needs the left edges in ascending order. Stepping back one includes the button
    // that begins at or before the limit. For a width of 520, an offset of 1040 and 104-wide
    // buttons without gaps, the limits 520 and 2080 keep buttons 5 to 19. At offset 0 the result
    // is held at 0.
    const int first = std::max(0, int(firstAfter - m_buttonLefts.begin()) - 1);
    const int end = int(std::lower_bound(m_buttonLefts.begin(), m_buttonLefts.end(), offset + 2 * width)
                        - m_buttonLefts.begin());
    for (int i = 0; i < int(m_sectionBtnsArray.size()); ++i) {
        Button*& button = m_sectionBtnsArray[size_t(i)];
        if (i >= first && i < end) {
            if (!button)
                makeButton(i);
        } else if (button) {
            // The slot is set to null together with the removal, so that the button is made anew
            // when it comes near again.
            button->removeAndDelete();
            button = nullptr;
        }
    }
}

void MidPageIndexSelectionView::placeButtons()
{
    m_buttonWidths = buttonWidths();
    m_buttonLefts.assign(m_buttonWidths.size(), 0);
    double x = 0;
    double total = 0;
    for (size_t i = 0; i < m_buttonWidths.size(); ++i) {
        // Type 2 adds up the widths of the buttons before, cut to whole points, because they
        // differ. The other types use a fixed step of width plus gap.
        m_buttonLefts[i] = m_listType == 2 ? x : (getSectionBtWidth_normal() + getSectionBtCap()) * double(i);
        x += std::trunc(m_buttonWidths[i]);
        total += m_buttonWidths[i];
    }
    // Existing buttons are moved rather than made again. Empty slots are skipped, as makeButton()
    // reads the new positions later.
    for (size_t i = 0; i < m_sectionBtnsArray.size() && i < m_buttonWidths.size(); ++i) {
        Button* button = m_sectionBtnsArray[i];
        if (!button)
            continue;
        Rect f = button->frame();
        f.origin.x = m_buttonLefts[i];
        f.size.width = m_buttonWidths[i];
        button->setFrame(f);
        markYear(button, m_listType == 2 && m_buttonWidths[i] == getSectionBtWidth_selected());
    }
    m_sectionsScrollView->setContentSize(Size(total, m_sectionsScrollView->bounds().height()));
}

void MidPageIndexSelectionView::adjustSectionBtnsFrame()
{
    // Widths depend on the titles only in list type 2, so the other types have nothing to lay out
    // again.
    if (m_listType != 2)
        return;
    placeButtons();
    // New positions can bring other buttons into the range near the view, or move some out of it.
    makeButtonsNearView();
}

void MidPageIndexSelectionView::markYear(Button* button, bool wide)
{
    // The year mark follows the title: only wide buttons (showing a year) carry it.
    const auto& parts = button->subviews();
    // The mark is found by its tag among the subviews, so repeated calls neither add a second mark
    // nor fail when there is none.
    const auto found = std::find_if(parts.begin(), parts.end(), [](View* v) { return v->tag() == kYearMarkTag; });
    View* mark = found == parts.end() ? nullptr : *found;
    if (wide && !mark) {
        auto* yearMark = new ImageView(Rect(4, 5, 12, 18));
        yearMark->setImage(Image::named(QStringLiteral("DetailsPage-YearLine.png")));
        yearMark->setUserInteractionEnabled(false);
        yearMark->setTag(kYearMarkTag);
        button->addSubview(yearMark);
    } else if (!wide && mark) {
        mark->removeAndDelete();
    }
}

void MidPageIndexSelectionView::adjustTriViews()
{
    if (!m_sectionsScrollView)
        return;
    const double content = m_sectionsScrollView->contentSize().width;
    const double width = m_sectionsScrollView->frame().width();
    // When all buttons fit there is nowhere to scroll, and both arrows are hidden.
    const bool hidden = content <= width;
    m_leftTriImageView->setHidden(hidden);
    m_rightTriImageView->setHidden(hidden);
    const double x = m_sectionsScrollView->contentOffset().x;
    // An arrow gets its selected image while there is more to see on its side. With a content
    // width of 1040 and a visible width of 520, the right one turns normal from offset 520 on.
    m_leftTriImageView->setImage(Image::named(x <= 0 ? QStringLiteral("DetailsPageTV-Time-Icon-Left-Normal.png")
                                                     : QStringLiteral("DetailsPageTV-Time-Icon-Left-Selected.png")));
    m_rightTriImageView->setImage(Image::named(x + width - content >= 0
                                                   ? QStringLiteral("DetailsPageTV-Time-Icon-Right-Normal.png")
                                                   : QStringLiteral("DetailsPageTV-Time-Icon-Right-Selected.png")));
}

void MidPageIndexSelectionView::scrollViewDidScroll(ScrollView* scrollView)
{
    Q_UNUSED(scrollView);
    // Runs as the strip moves, filling in buttons ahead of the visible part before they are
    // reached.
    makeButtonsNearView();
    adjustTriViews();
}

Button* MidPageIndexSelectionView::buttonAt(int index)
{
    // Both lists are checked because makeButton() reads the positions too, and the two are not
    // filled at the same moment.
    if (index < 0 || index >= int(m_sectionBtnsArray.size()) || index >= int(m_buttonLefts.size()))
        return nullptr;
    Button* button = m_sectionBtnsArray[size_t(index)];
    // Makes the button on demand, so a page far out of view can be chosen without scrolling to it
    // first.
    return button ? button : makeButton(index);
}

QString MidPageIndexSelectionView::getBtnTitlesByIndex(int index) const
{
    return index >= 0 && index < m_btnTitles.size() ? m_btnTitles.at(index) : QString();
}

void MidPageIndexSelectionView::setTitleOfButton(int index, const QString& title)
{
    // The title is stored even when the button has no view at present, and is used when that view
    // is made. Widths are not touched here; adjustSectionBtnsFrame() brings them into line later.
    if (index >= 0 && index < m_btnTitles.size())
        m_btnTitles[index] = title;
    if (index >= 0 && index < int(m_sectionBtnsArray.size()))
        if (Button* button = m_sectionBtnsArray[size_t(index)])
            button->setTitle(title);
}

Rect MidPageIndexSelectionView::getTriImageViewRectWithButton(Button* button) const
{
    const Rect f = button->frame();
    const double t = textSize(button->currentTitle(), button->titleLabel()->font(), f.size).width;
    // The line is as wide as the text and centred under it. For a button at 104 that is 104 wide
    // with a text of 60, x is 104 + 52 - 30 = 126.
    return Rect(f.x() + f.width() / 2 - t / 2, f.y() + f.height() + getDetailViewTriTopCap(), t, 2);
}

void MidPageIndexSelectionView::recolour(int oldIndex, int newIndex)
{
    // Kept for buttons that have no view now, so that makeButton() gives them the right colour
    // later.
    m_colouredIndex = newIndex;
    for (int index : {oldIndex, newIndex})
        if (index >= 0 && index < int(m_sectionBtnsArray.size()))
            if (Button* button = m_sectionBtnsArray[size_t(index)])
                button->setTitleColor(index == newIndex ? getTextColor_selected() : getTextColor_normal());
}

void MidPageIndexSelectionView::selectSectionWithIndex(int index)
{
    // Takes the path of a tap, so the delegate is told if the index changes. An index out of range
    // gives no button and is ignored.
    if (Button* button = buttonAt(index))
        didClickSectionBt(button);
}

void MidPageIndexSelectionView::selectSectionWithIndexWithoutAction(int index)
{
    Button* button = buttonAt(index);
    if (!button)
        return;
    if (index != m_currentSectitonIndex) {
        const int old = m_currentSectitonIndex;
        recolour(old, index);
        m_currentSectitonIndex = index;
        // Reports through the separate callback, which lets the delegate update titles without
        // loading a page.
        if (auto* d = m_delegate.get())
            d->didSelectPageIndexWithoutAction(index, old);
    }
    // Looked up again, because the callback may have rebuilt the buttons and left the earlier
    // pointer stale.
    startDetailTriAnimationWithBtn(buttonAt(index));
}

void MidPageIndexSelectionView::didClickSectionBt(Button* button)
{
    // Read before the delegate is called, since the button itself may not outlast that call.
    const int index = button->tag() - kFirstButtonTag;
    if (index != m_currentSectitonIndex) {
        const int old = m_currentSectitonIndex;
        recolour(old, index);
        // Set before the delegate is told, so choosing the same index again from within the
        // callback does not report it a second time.
        m_currentSectitonIndex = index;
        if (auto* d = m_delegate.get())
            d->didSelectPageIndex(index, old);
    }
    // The delegate may have retitled or rebuilt the buttons.
    if (Button* now = buttonAt(index))
        startDetailTriAnimationWithBtn(now);
}

void MidPageIndexSelectionView::swipeLeftGesture()
{
    // Past the last button buttonAt() returns null, and the swipe does nothing.
    if (Button* next = buttonAt(m_currentSectitonIndex + 1))
        didClickSectionBt(next);
}

void MidPageIndexSelectionView::swipeRightGesture()
{
    if (m_currentSectitonIndex > 0)
        if (Button* previous = buttonAt(m_currentSectitonIndex - 1))
            didClickSectionBt(previous);
}

void MidPageIndexSelectionView::startDetailTriAnimationWithBtn(Button* button)
{
    if (!button)
        return;
    // The index is taken before the layout below, which may delete the very button passed in.
    const int index = button->tag() - kFirstButtonTag;
    // The first selection follows directly on a fresh layout, so laying out again is skipped once.
    if (m_isFirstLoad)
        m_isFirstLoad = false;
    else
        adjustSectionBtnsFrame(); // may let go of a button out of view, this one too
    // Fetched anew by index, and made again if the layout dropped it. The weak pointers let the
    // animation block stop quietly if the button or the strip has gone by the time it runs.
    QPointer<Button> target(buttonAt(index));
    QPointer<MidPageIndexSelectionView> self(this);
    View::animate(0.3, [self, target] {
        if (!self || !target)
            return;
        self->m_triImageView->setFrame(self->getTriImageViewRectWithButton(target));
        ScrollView* strip = self->m_sectionsScrollView;
        // The frame is in content coordinates, as is the offset, so the two compare directly. A
        // button from 520 to 624 in a view 520 wide at offset 0 moves the offset to 104, just
        // enough to show it whole; one cut off at the left is aligned to the left edge.
        const Rect f = target->frame();
        const double offset = strip->contentOffset().x;
        const double width = strip->frame().width();
        if (f.x() + f.width() > offset + width)
            strip->setContentOffset(Point(f.x() + f.width() - width, 0));
        else if (f.x() <= offset)
            strip->setContentOffset(Point(f.x(), 0));
    });
}
