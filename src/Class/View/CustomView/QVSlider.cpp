/*
 * Shows a value as the place of a thumb on a track and turns drags back into values. A touch that
 * starts near the thumb arms the slider; moves and the release then go through takeValueFromTouch
 * to setValue, which clamps the value and has updateSliderFrame place the thumb and both tracks.
 * Control events tell the targets of the press, the changes and the release. m_vertical chooses
 * the axis throughout, while m_type chooses the pictures.
 */
#include "Class/View/CustomView/QVSlider.h"

#include "platform/ui/BundleImage.h"
#include "platform/ui/ImageView.h"

#include <cmath>

using namespace platform::ui;

namespace {
// A range or travel this small counts as none, which avoids dividing by almost zero.
constexpr double kRangeEpsilon = 0.00001;
} // namespace

QVSlider::QVSlider(const Rect& frame, int sliderType) : Control(frame), m_type(sliderType)
{
    m_background = new ImageView(bounds());
    addSubview(m_background);
    // Comes before the picture calls, which use the thumb and the track made here; the
    // background's width depends on the thumb's.
    addSliderBtns();
    setBackgroundImageForSlider();
    setThumbViewImage(false);
    setLeftRightTrackForSlider();
}

void QVSlider::addSliderBtns()
{
    const double w = bounds().width();
    const double h = bounds().height();
    m_minTrack = new ImageView(Rect(h / 2, (h - 10) / 2, h / 2, 10));
    addSubview(m_minTrack);
    m_maxTrack = new ImageView(Rect(h / 2, (h - 10) / 2, w - h, 10));
    addSubview(m_maxTrack);
    m_thumb = new ImageView(Rect(6, 0, h, h));
    addSubview(m_thumb);
}

void QVSlider::setBackgroundImageForSlider()
{
    m_background->setImage(imageFromBundleFile(m_type == 0 ? QStringLiteral("progressSlider_bg.png")
                                                     : QStringLiteral("progressVolumeView_bg.png")));
    m_background->setSize(Size(bounds().width() - m_thumb->frame().width() + 12, 10));
    m_background->setCenter(bounds().center());
}

void QVSlider::setThumbViewImage(bool highlighted)
{
    m_thumb->setImage(imageFromBundleFile(highlighted ? QStringLiteral("progressSlider_Middle_highlight.png")
                                                : QStringLiteral("progressSlider_Middle.png")));
}

void QVSlider::setLeftRightTrackForSlider()
{
    const Image track = imageFromBundleFile(m_type == 0 ? QStringLiteral("progressSlider_Left.png")
                                                  : QStringLiteral("volumeView_Left.png"));
    m_minTrack->setImage(track.isNull() ? Image() : track.stretchable(5, 0));
}

void QVSlider::setLeftTrackImageForNormalState(const QString& file)
{
    const Image image = imageFromBundleFile(file);
    // A picture that can't be loaded leaves the present one in place, whereas
    // setLeftRightTrackForSlider clears it.
    if (!image.isNull())
        m_minTrack->setImage(image);
}

// Sends no event, so a change made in code stays silent; the touch handlers send their own.
void QVSlider::setValue(double value)
{
    if (value < m_min)
        value = m_min;
    if (value > m_max)
        value = m_max;
    m_value = value;
    updateSliderFrame();
}

double QVSlider::getValueInternal() const
{
    // The share of the range below the value: 50 between 0 and 200 gives 0.25. An empty range
    // gives 0, the low end.
    const double range = m_max - m_min;
    if (std::abs(range) <= kRangeEpsilon)
        return 0;
    return (m_value - m_min) / range;
}

double QVSlider::getValueByPoint(Point p) const
{
    const double range = m_max - m_min;
    if (m_vertical) {
        const double th = m_thumb->frame().height();
        const double h = bounds().height();
        if (std::abs(h - th) <= kRangeEpsilon)
            return m_min;
        // y grows downwards, so the value is counted from the bottom: with height 200 and thumb
        // 30, y 185 gives the minimum and y 15 the maximum.
        return m_min + (h - th / 2 - p.y) / (h - th) * range;
    }
    const double tw = m_thumb->frame().width();
    const double w = frame().width();
    if (std::abs(w - tw) <= kRangeEpsilon)
        return m_min;
    // Half a thumb is taken off because the value follows the thumb's centre: width 200, thumb 30
    // and x 100 give 85 / 170, the middle of the range. The result is not clamped here; x 5 falls
    // below the minimum and setValue corrects it.
    return m_min + (p.x - tw / 2) / (w - tw) * range;
}

double QVSlider::getSliderRealWidth() const
{
    return frame().width() - m_thumb->frame().width();
}

double QVSlider::getSliderHeadTailWidth() const
{
    return m_thumb ? m_thumb->frame().width() / 2 : 0;
}

void QVSlider::updateSliderFrame()
{
    const double v = getValueInternal();
    const Rect b = bounds();
    Rect t = m_thumb->frame();
    if (m_vertical) {
        m_thumb->setCenter(Point(b.width() / 2, b.height() - t.height() / 2 - v * (b.height() - t.height())));
        t = m_thumb->frame();
        Rect filled = m_minTrack->frame();
        // The filled part runs from the thumb's centre to half a thumb above the bottom: height
        // 200, thumb 30 and share 0.5 give 100 to 185, and the other track 15 to 100.
        m_minTrack->setFrame(Rect(filled.x(), m_thumb->center().y, filled.width(), b.height() - t.height() - t.y()));
        Rect other = m_maxTrack->frame();
        m_maxTrack->setFrame(Rect(other.x(), t.height() / 2, other.width(), t.y()));
        return;
    }
    const double w = frame().width();
    // The thumb keeps 6 points free on the left and 4 on the right: width 200 and thumb 30 let its
    // left edge run from 6 to 166.
    m_thumb->setOrigin(Point(v * (w - t.width() - 10) + 6, t.y()));
    m_thumb->setCenter(Point(m_thumb->center().x, b.height() / 2 + 2));
    t = m_thumb->frame();
    const Rect filled = m_minTrack->frame();
    // Ends 6 points left of the thumb's centre, hidden under the thumb, so the two tracks show no
    // gap.
    m_minTrack->setFrame(Rect(t.width() / 2 - 6, filled.y(), t.x(), filled.height()));
    const Rect other = m_maxTrack->frame();
    const double cx = m_thumb->center().x;
    m_maxTrack->setFrame(Rect(cx, other.y(), w - t.width() / 2 - cx, other.height()));
}

void QVSlider::setHidden(bool hidden)
{
    View::beginAnimations(QStringLiteral("fadeAnimation"));
    View::setAnimationDuration(0.5);
    View::setAnimationCurve(AnimationCurve::EaseOut);
    setAlpha(hidden ? 0 : 1);
    View::commitAnimations();
    // The fade changes the alpha alone, so the state asked for is kept here.
    m_isHidden = hidden;
}

void QVSlider::takeValueFromTouch(Point p)
{
    if (m_vertical) {
        const double th = m_thumb->frame().height();
        // The ends are set outright, so a finger beyond the track still reaches the exact minimum
        // or maximum.
        if (p.y >= bounds().height() - th / 2)
            setValue(m_min);
        else if (p.y <= 0)
            setValue(m_max);
        else if (const double v = getValueByPoint(p); v != m_value)
            setValue(v);
        return;
    }
    if (p.x <= 0)
        setValue(m_min);
    else if (p.x >= frame().width() - m_thumb->frame().width() / 2)
        setValue(m_max);
    else if (const double v = getValueByPoint(p); v != m_value)
        setValue(v);
}

void QVSlider::touchesBegan(const TouchSet& touches, const Event*)
{
    Touch* t = touches.anyObject();
    if (!t)
        return;
    const Point p = t->locationInView(this);
    const Point c = m_thumb->center();
    // Tests the sliding axis alone, within 30 points of the thumb's centre: a centre at 100
    // accepts 71 but not 70. A touch elsewhere is ignored until the next one begins.
    m_isTouchValid = m_vertical ? (c.y - 30 < p.y && p.y < c.y + 30) : (c.x - 30 < p.x && p.x < c.x + 30);
    if (m_isTouchValid) {
        sendActionsForControlEvents(ControlEventTouchDown);
        setThumbViewImage(true);
    }
}

void QVSlider::touchesMoved(const TouchSet& touches, const Event*)
{
    Touch* t = touches.anyObject();
    if (!t || !m_isTouchValid)
        return;
    const Point p = t->locationInView(this);
    // Kept because takeValueFromTouch overwrites m_value, and the test below needs the old one.
    const double before = m_value;
    takeValueFromTouch(p);
    // At either end the event goes out changed or not; in between only a
    // new value is reported.
    const bool atEnd = m_vertical ? (p.y <= 0 || p.y >= bounds().height() - m_thumb->frame().height() / 2)
                                  : (p.x <= 0 || p.x >= frame().width() - m_thumb->frame().width() / 2);
    if (atEnd || m_value != before)
        sendActionsForControlEvents(ControlEventValueChanged);
}

void QVSlider::touchesEnded(const TouchSet& touches, const Event*)
{
    Touch* t = touches.anyObject();
    if (!t || !m_isTouchValid)
        return;
    setThumbViewImage(false);
    // Taken before the event goes out, so that targets read the final value. A change made by the
    // release itself sends no value-changed event.
    takeValueFromTouch(t->locationInView(this));
    sendActionsForControlEvents(ControlEventTouchUpInside);
}

void QVSlider::touchesCancelled(const TouchSet&, const Event*)
{
    sendActionsForControlEvents(ControlEventTouchUpOutside);
    setThumbViewImage(false);
}
