/*
 * Shows a row of titles over a sliding thumb and turns touches into a selected index. setTitles
 * rebuilds the labels, which are found again by tag, and selects segment 0. Touches end in
 * setIndex, which glides the thumb, while resetIndex puts it in place at once; both recolour the
 * titles through updateHighlight and report a change to the delegate. updateHighlight takes
 * m_index as the old selection, so it has to run before m_index is changed.
 */
#include "Class/View/CustomView/CustomSliderView.h"

#include "platform/ui/BundleImage.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>

using namespace platform::ui;

namespace {
const QColor kTitleColor(191, 191, 191);

// Drops the fraction of the height, then replaces a height outside 20 to 50 with 31: 50.7 becomes
// 50 and is kept, while 19.9 becomes 19 and so 31.
Rect checkedFrame(Rect frame)
{
    double h = std::trunc(frame.height());
    if (h < 20 || h > 50)
        h = 31;
    frame.size.height = h;
    return frame;
}
} // namespace

CustomSliderView::CustomSliderView(const Rect& frame) : ImageView(checkedFrame(frame))
{
    initStates();
}

void CustomSliderView::initStates()
{
    // m_enabled starts as false, so this call does its full work and loads the thumb picture. The
    // thumb view does not exist yet; the picture is only stored, and is put on the view further
    // down.
    setEnabled(true);
    setBackgroundColor(Qt::transparent);
    setBgImg();
    m_thumbBtn = new ImageView(Rect());
    m_thumbBtn->setBackgroundColor(Qt::transparent);
    // The thumb goes to the bottom so that the titles added later are drawn over it.
    insertSubview(m_thumbBtn, 0);
    if (!m_thumbButtonImage.isNull())
        m_thumbBtn->setImage(m_thumbButtonImage.stretchable(12, topCapFor(m_thumbButtonImage)));
    m_index = -1;
    m_state = 0;
    m_textColor = kTitleColor;
    m_highlightedTextColor = Qt::white;
}

int CustomSliderView::topCapFor(const Image& image)
{
    const int h = int(image.size().height);
    if (h == 0)
        return 0;
    return h % 2 ? (h - 1) / 2 : (h - 2) / 2;
}

void CustomSliderView::setBgImg()
{
    setBackgroundImage(imageFromBundleFile(QStringLiteral("sliderview_bg.png")));
}

void CustomSliderView::setThumbBtnImg()
{
    setThumbButtonImage(imageFromBundleFile(m_enabled ? QStringLiteral("sliderview_thumb_btn.png")
                                                : QStringLiteral("sliderview_thumb_btn_disabled.png")));
}

void CustomSliderView::setBackgroundImage(const Image& image)
{
    // A null image is never skipped, so passing one clears the picture.
    if (image == m_backgroundImage && !image.isNull())
        return;
    m_backgroundImage = image;
    setImage(image.isNull() ? Image() : image.stretchable(14, topCapFor(image)));
}

void CustomSliderView::setThumbButtonImage(const Image& image)
{
    if (image == m_thumbButtonImage && !image.isNull())
        return;
    m_thumbButtonImage = image;
    if (m_thumbBtn)
        m_thumbBtn->setImage(image.isNull() ? Image() : image.stretchable(12, topCapFor(image)));
}

void CustomSliderView::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    setUserInteractionEnabled(enabled);
    // Needs the new m_enabled, which chooses between the normal and the disabled picture.
    setThumbBtnImg();
    setTextColor(enabled ? kTitleColor : QColor(Qt::gray));
    // setTextColor has just painted every title alike, the selected one included, so its highlight
    // is put back.
    updateHighlight(m_index);
}

double CustomSliderView::segmentWidth() const
{
    // Two points are left free at each end: a width of 200 with 3 titles gives 196 / 3 = 65.33,
    // and wholeSegmentWidth makes that 65. Without titles the result is 0, which the touch
    // handlers use as their sign to stop.
    return m_titles.isEmpty() ? 0 : (frame().width() - 4) / double(m_titles.size());
}

QFont CustomSliderView::titleFont() const
{
    return m_font ? *m_font : fonts::systemFont(14);
}

Label* CustomSliderView::titleLabel(int i) const
{
    // Gives null when no label has that tag, as for index -1, whose tag 99 buildLabels never hands
    // out; callers have to test for it.
    return qobject_cast<Label*>(viewWithTag(kTitleTagBase + i));
}

void CustomSliderView::removeLabels()
{
    for (int i = 0; i < m_titles.size(); ++i) {
        if (Label* l = titleLabel(i)) {
            l->removeAndDelete();
        }
    }
}

void CustomSliderView::buildLabels()
{
    if (m_titles.isEmpty())
        return;
    const int si = wholeSegmentWidth();
    const double h = frame().height();
    for (int i = 0; i < m_titles.size(); ++i) {
        auto* label = new Label(Rect(2 + i * si, 0, si, h));
        label->setTag(kTitleTagBase + i);
        label->setBackgroundColor(Qt::transparent);
        label->setTextAlignment(TextAlignment::Center);
        label->setFont(titleFont());
        label->setText(m_titles[i]);
        label->setTextColor(m_highlightedTextColor.isValid() && i == m_index ? m_highlightedTextColor : m_textColor);
        addSubview(label);
    }
    // m_index is -1 when setTitles calls this, so the thumb is placed without a glide and the
    // delegate is not told.
    setIndex(0);
}

void CustomSliderView::setTitles(const QStringList& titles)
{
    if (titles == m_titles && !m_titles.isEmpty())
        return;
    // Must come before m_titles is replaced, because removeLabels counts through the old list to
    // find the tags.
    removeLabels();
    m_titles = titles;
    m_index = -1;
    const bool wasOn = isUserInteractionEnabled();
    buildLabels();
    setUserInteractionEnabled(wasOn && !titles.isEmpty());
}

void CustomSliderView::resetTitles(const QStringList& titles)
{
    // Unlike setTitles, this ignores an empty list instead of removing the labels.
    if (titles.isEmpty() || titles == m_titles)
        return;
    setTitles(titles);
    m_index = std::min(m_index, int(m_titles.size()) - 1);
}

void CustomSliderView::setTitleAtIndex(const QString& title, int index)
{
    if (title.isEmpty() || index < 0 || index >= m_titles.size())
        return;
    // Only a title the list already holds at that index is shown again.
    if (m_titles[index] == title)
        if (Label* l = titleLabel(index))
            l->setText(title);
}

void CustomSliderView::setFont(const QFont& font)
{
    if (m_font && *m_font == font)
        return;
    m_font = font;
    for (int i = 0; i < m_titles.size(); ++i)
        if (Label* l = titleLabel(i))
            l->setFont(font);
}

void CustomSliderView::setTextColor(const QColor& color)
{
    if (color == m_textColor)
        return;
    m_textColor = color;
    for (int i = 0; i < m_titles.size(); ++i)
        if (Label* l = titleLabel(i))
            l->setTextColor(color);
}

void CustomSliderView::setHighlightedTextColor(const QColor& color)
{
    if (color == m_highlightedTextColor)
        return;
    m_highlightedTextColor = color;
    // An invalid colour means no highlight: the selected title falls back to the plain colour, and
    // updateHighlight then does nothing.
    if (Label* l = titleLabel(m_index))
        l->setTextColor(color.isValid() ? color : m_textColor);
}

void CustomSliderView::updateHighlight(int newIndex)
{
    if (!m_highlightedTextColor.isValid())
        return;
    // The old title is reset before the new one is coloured, so the title stays highlighted when
    // both indexes are the same.
    if (Label* l = titleLabel(m_index))
        l->setTextColor(m_textColor);
    if (Label* l = titleLabel(newIndex))
        l->setTextColor(m_highlightedTextColor);
}

void CustomSliderView::placeThumbAt(int i)
{
    const double s = segmentWidth();
    // For a slider 200 wide and 31 high with 2 titles, s is 98 and segment 1 gets x = 100, y = 1
    // and a height of 28.
    m_thumbBtn->setFrame(Rect(2 + i * s, 1, s, frame().height() - 3));
    setThumbBtnImg();
}

void CustomSliderView::setIndex(int i)
{
    updateHighlight(i);
    const int old = m_index;
    if (old == -1) {
        placeThumbAt(i);
    } else {
        const double s = segmentWidth();
        // This runs for an unchanged index too, which brings a dragged thumb back to its segment.
        // With a width of 200, 3 titles and i = 1 the centre is 65 + 32.67 + 2 = 99.67.
        moveThumbBtnTo(Point(i * wholeSegmentWidth() + s / 2 + 2, m_thumbBtn->center().y));
        // The delegate is called before m_index is stored, so index() still gives the old value
        // during the call.
        if (i != old)
            notifiDelegateIndexChanged(i, old);
    }
    m_index = i;
    m_thumbBtn->setHidden(i == -1);
}

void CustomSliderView::resetIndex(int i)
{
    updateHighlight(i);
    const int old = m_index;
    if (i != -1)
        placeThumbAt(i);
    // Stored before the delegate is told, so here index() already gives the new value. Unlike
    // setIndex, this also reports the first selection, with an old index of -1.
    m_index = i;
    m_thumbBtn->setHidden(i == -1);
    if (i != old)
        notifiDelegateIndexChanged(i, old);
}

void CustomSliderView::moveThumbBtnTo(Point center)
{
    // 1 ms for each point of travel.
    const double w = frame().width();
    // The width cancels out, as w / (w / 50 * 0.05) is 1000: a move of 98 points takes 0.098
    // seconds.
    const double duration = std::abs(m_thumbBtn->center().x - center.x) / (w / (w / 50 * 0.05));
    View::beginAnimations(QStringLiteral("sliding"));
    View::setAnimationDuration(duration);
    m_thumbBtn->setCenter(center);
    View::commitAnimations();
}

void CustomSliderView::notifiDelegateIndexChanged(int newIndex, int oldIndex)
{
    CustomSliderViewProtocol* d = m_delegate.get();
    if (!d || !d->adoptsProtocol())
        return;
    // At most one of the two forms is called, and the one without the slider wins when the
    // delegate answers to both.
    if (d->answers(CustomSliderViewProtocol::Operation::IndexChangedOldIndex))
        d->customSliderViewIndexChanged(newIndex, oldIndex);
    else if (d->answers(CustomSliderViewProtocol::Operation::IndexChangedNewIndexOldIndex))
        d->customSliderViewIndexChanged(this, newIndex, oldIndex);
}

void CustomSliderView::touchesBegan(const TouchSet& touches, const Event*)
{
    Touch* t = touches.anyObject();
    const int si = wholeSegmentWidth();
    if (!t || si <= 0)
        return;
    const Point p = t->locationInView(this);
    // A touch that starts in the selected segment becomes a drag (state 1); one that starts
    // elsewhere is a tap (state 0). With segments of 65, x = 70 gives 70 / 65 = 1.
    if (int(p.x) / si == m_index) {
        m_dragStartPoint = p;
        m_btnCenterWhenDragStart = m_thumbBtn->center();
        m_state = 1;
    } else {
        m_state = 0;
    }
}

void CustomSliderView::touchesMoved(const TouchSet& touches, const Event*)
{
    Touch* t = touches.anyObject();
    if (!t || m_state != 1)
        return;
    const double s = segmentWidth();
    const double w = frame().width();
    // Measured from the start of the drag rather than from the last move, so clamping at an edge
    // adds no drift.
    const double x = m_btnCenterWhenDragStart.x + (t->locationInView(this).x - m_dragStartPoint.x);
    // Keeps the thumb 2 points inside both ends: 51 to 149 for a width of 200 and 2 titles. The
    // inner max keeps the upper limit from falling below the lower one, which std::clamp requires.
    m_thumbBtn->setCenter(Point(std::clamp(x, s / 2 + 2, std::max(s / 2 + 2, w - s / 2 - 2)), m_thumbBtn->center().y));
}

void CustomSliderView::touchesEnded(const TouchSet& touches, const Event*)
{
    Touch* t = touches.anyObject();
    const int si = wholeSegmentWidth();
    if (!t || si <= 0)
        return;
    const Point p = t->locationInView(this);
    // A tap that ends outside the slider is dropped, but a drag counts wherever it ends.
    if (m_state == 0 && !Rect(Point(0, 0), frame().size).contains(p))
        return;
    // The finger's position decides, not the thumb's. The clamp also covers the points left over
    // by whole segments: at x = 199 with 3 segments of 65 the division gives 3, which becomes 2.
    setIndex(std::clamp(int(p.x) / si, 0, int(m_titles.size()) - 1));
}
