/*
 * Builds a slider from tagged subviews and turns touches on its thumb into a value. The parts are
 * created on attachment, once the pictures and offsets are set, and are afterwards looked up by
 * tag. Both setValue and a drag end in setSlideValue, which stores the value and lets slideToPoint
 * move the thumb and the progress fill. The flag m_tracking separates the two sources: while it is
 * set, setValue is ignored. Positions come from m_originX and m_length, which buildParts must
 * compute before a value can be drawn.
 */
#include "modules/VideoPlayer/Controls/QMSlider.h"

#include "modules/VideoPlayer/Controls/QMHighlightView.h"
#include "platform/ui/ImageView.h"

#include <cmath>

using namespace platform::ui;

namespace {

// Only the middle stretches: the outer 5 units at the left and right keep their shape when the
// picture is widened.
Image stretched(const Image& image)
{
    return image.isNull() ? image : image.resizable(EdgeInsets(0, 5, 0, 5));
}

// Caps of half the size, rounded down, leave the centre to stretch: a 21 x 21 picture gets caps of
// 10 and a middle of 1.
Image thumbStretched(const Image& image)
{
    if (image.isNull())
        return image;
    const double h = std::floor(image.size().height / 2);
    const double w = std::floor(image.size().width / 2);
    return image.resizable(EdgeInsets(h, w, h, w));
}

// The index is capped at the current number of subviews, so the thumb's index 4 lands at 3, on
// top, when only the three other parts exist.
void insertAt(View* parent, View* child, int index)
{
    parent->insertSubview(child, std::min<int>(index, int(parent->subviews().size())));
}

} // namespace

QMSlider::QMSlider(const Rect& frame) : Control(frame)
{
    setBackgroundColor(Qt::transparent);
    setExclusiveTouch(true);
    setEnabled(true);
    // The thumb is centred on the slider's mid-height, so one taller than the slider reaches past
    // the bounds and clipping would cut it.
    setClipsToBounds(false);
    setAutoresizingMask(AutoresizingNone);
}

ImageView* QMSlider::thumbView() const
{
    return qobject_cast<ImageView*>(viewWithTag(ThumbTag));
}

View* QMSlider::progressView() const
{
    return viewWithTag(ProgressTag);
}

View* QMSlider::trackView() const
{
    return viewWithTag(TrackTag);
}

void QMSlider::setValue(float value)
{
    if (value < 0 || m_tracking)
        return;
    setSlideValue(value);
}

// Shared by setValue and drags, without the tracking check. NaN is dropped. Before attachment
// there are no parts to move, but the value is kept and buildParts draws it later.
void QMSlider::setSlideValue(float value)
{
    if (value == m_value || std::isnan(value))
        return;
    m_value = value;
    slideToPoint(value * m_length);
}

// Takes a distance from m_originX, not a view coordinate. The fill's right end is put at x +
// m_originX wherever its left edge is, and its width never falls below 0.
void QMSlider::slideToPoint(double x)
{
    if (ImageView* thumb = thumbView()) {
        Rect f = thumb->frame();
        f.origin.x = x + m_originX + m_thumbOffset.x;
        thumb->setFrame(f);
    }
    if (View* progress = progressView()) {
        Rect f = progress->frame();
        f.size.width = std::max(0.0, x + m_originX - f.origin.x);
        progress->setFrame(f);
    }
}

void QMSlider::setBufferVolume(float volume)
{
    if (volume == m_bufferVolume)
        return;
    m_bufferVolume = std::clamp(volume, 0.0f, 1.0f);
    if (View* buffer = viewWithTag(BufferTag)) {
        Rect f = buffer->frame();
        f.size.width = m_bufferVolume * m_length;
        buffer->setFrame(f);
    }
}

// Also runs on removal, when there is no superview and nothing to build.
void QMSlider::didMoveToSuperview()
{
    Control::didMoveToSuperview();
    if (superview())
        buildParts();
}

// Runs at every attachment: the geometry is recomputed, but a part that already exists is kept
// with its frame and picture.
void QMSlider::buildParts()
{
    const Size thumbSize = m_normalThumbImage.isNull() ? Size() : m_normalThumbImage.size();
    m_originX = m_normalThumbImage.isNull() ? 0 : std::ceil(thumbSize.width / 2 + m_thumbOffset.x);
    // With a thumb 21 wide, no offset and a frame 300 wide, m_originX is ceil(10.5) = 11 and the
    // length 300 - 38.5 = 261.5. At value 1 the thumb then spans 272.5 to 293.5, still inside the
    // frame.
    m_length = m_normalThumbImage.isNull() ? frame().size.width : frame().size.width - 3.5 * m_originX;
    const double h = bounds().size.height;

    if (!trackView()) {
        const double imageHeight = m_backgroundImage.isNull() ? 0 : m_backgroundImage.size().height;
        auto* track = new ImageView(
            Rect(m_originX, (h - imageHeight) / 2, bounds().size.width - 2 * m_originX, imageHeight));
        track->setImage(stretched(m_backgroundImage));
        track->setTag(TrackTag);
        insertAt(this, track, 0);
    }
    if (!viewWithTag(BufferTag)) {
        const Size s = m_bufferImage.isNull() ? Size() : m_bufferImage.size();
        auto* buffer = new ImageView(
            Rect(m_originX + m_bufferOffset.x, h / 2 + m_bufferOffset.y - s.height / 2, s.width, s.height));
        buffer->setImage(stretched(m_bufferImage));
        buffer->setTag(BufferTag);
        insertAt(this, buffer, 1);
    }
    if (!progressView()) {
        View* progress = nullptr;
        if (!m_progressImage.isNull()) {
            const Size s(m_progressImage.size().width + m_progressInset.width,
                         m_progressImage.size().height + m_progressInset.height);
            auto* image = new ImageView(Rect(m_originX + m_progressOffset.x,
                                             h / 2 + m_progressOffset.y - s.height / 2, s.width, s.height));
            image->setImage(stretched(m_progressImage));
            progress = image;
        } else {
            auto* highlight = new QMHighlightView(Rect(0, 0, 6, 2));
            // Half the bar's height of 2 is taken off, which centres it on the mid-height plus the
            // offset.
            highlight->setOrigin(Point(m_originX + m_progressOffset.x, h / 2 + m_progressOffset.y - 1));
            highlight->setAutoresizingMask(AutoresizingFlexibleWidth);
            highlight->setBackgroundColor(QColor(209, 211, 212));
            highlight->setHighlightColors(QList<QColor>{QColor(81, 82, 87), QColor(162, 165, 170), QColor(209, 211, 212)});
            highlight->setHighlightLocations({0.4, 0.7, 1.0});
            highlight->display();
            progress = highlight;
        }
        progress->setTag(ProgressTag);
        insertAt(this, progress, 2);
    }
    if (!thumbView()) {
        auto* thumb = new ImageView(Rect(0, 0, thumbSize.width, thumbSize.height));
        thumb->setCenter(Point(thumbSize.width / 2 + m_thumbOffset.x, h / 2 + m_thumbOffset.y));
        thumb->setImage(thumbStretched(m_normalThumbImage));
        thumb->setTag(ThumbTag);
        insertAt(this, thumb, 4);
    }
    // Redraw at the stored value and buffer.
    setSlideValue(m_value + 1e-6f);
    // Both setters return early on an equal value, so the tiny step is what forces the redraw. A
    // full buffer is clamped back to 1.
    setBufferVolume(m_bufferVolume + 1e-6f);
}

// Negative insets grow the thumb's frame by 10 on each side, so a 20 x 20 thumb is grabbed within
// 40 x 40.
bool QMSlider::touchInThumb(const Touch* touch) const
{
    ImageView* thumb = thumbView();
    if (!touch || !thumb)
        return false;
    return thumb->frame().insetBy(-10, -10).contains(touch->locationInView(this));
}

void QMSlider::willTrackingSlider()
{
    // Set before the actions go out, so listeners already see isSliderTracking as true.
    m_tracking = true;
    if (ImageView* thumb = thumbView())
        thumb->setImage(thumbStretched(m_highlightThumbImage.isNull() ? m_normalThumbImage : m_highlightThumbImage));
    sendActionsForControlEvents(ControlEventTouchDown | ControlEventTouchDragEnter | ControlEventTouchUpInside);
}

void QMSlider::beTrackingSlider(const Touch* touch)
{
    if (!m_tracking || !isEnabled() || !touch)
        return;
    const double x = touch->locationInView(this).x;
    const double thumbHalf = m_normalThumbImage.isNull() ? 0 : m_normalThumbImage.size().width / 2;
    // Outside this range the last value stays. The length check also prevents a division by zero.
    if (x < thumbHalf + m_thumbOffset.x || x > m_originX + m_length || m_length <= 0)
        return;
    float v = float((x - m_originX) / m_length);
    // The ends snap so that they can be reached: with origin 11 and length 261.5, x = 269 gives
    // about 0.987 and becomes 1, while x = 10.5 gives a slightly negative number and becomes 0.
    if (v > 0.985f)
        v = 1;
    else if (v < 0.001f)
        v = 0;
    // setValue would refuse this, since a drag is in progress.
    setSlideValue(v);
    sliderDidMove();
    sendActionsForControlEvents(ControlEventValueChanged);
}

// Ends a drag however it finished. The flag falls before the actions are sent, so a listener may
// call setValue again. A touch that never grabbed the thumb sends nothing.
void QMSlider::cancelTrackingSlider()
{
    if (m_tracking && isEnabled()) {
        m_tracking = false;
        if (ImageView* thumb = thumbView())
            thumb->setImage(thumbStretched(m_normalThumbImage));
        sendActionsForControlEvents(ControlEventTouchDragOutside | ControlEventTouchDragExit | ControlEventTouchCancel);
        return;
    }
    m_tracking = false;
}

bool QMSlider::beginTrackingWithTouch(Touch* touch, const Event*)
{
    if (isEnabled() && touchInThumb(touch)) {
        willTrackingSlider();
        return true;
    }
    return false;
}

bool QMSlider::continueTrackingWithTouch(Touch* touch, const Event*)
{
    beTrackingSlider(touch);
    return m_tracking;
}

void QMSlider::endTrackingWithTouch(Touch*, const Event*)
{
    cancelTrackingSlider();
}

void QMSlider::cancelTrackingWithEvent(const Event*)
{
    cancelTrackingSlider();
}

// The slider follows its own rules for touches and events, not the
// control's generic ones (which would report a drag past the slop as an end).
void QMSlider::touchesBegan(const TouchSet& touches, const Event* event)
{
    // The result is not needed: moves of a touch that missed the thumb are dropped later by the
    // m_tracking check.
    if (Touch* t = touches.anyObject())
        beginTrackingWithTouch(t, event);
}

void QMSlider::touchesMoved(const TouchSet& touches, const Event* event)
{
    if (Touch* t = touches.anyObject())
        continueTrackingWithTouch(t, event);
}

void QMSlider::touchesEnded(const TouchSet& touches, const Event* event)
{
    endTrackingWithTouch(touches.anyObject(), event);
}

void QMSlider::touchesCancelled(const TouchSet&, const Event* event)
{
    cancelTrackingWithEvent(event);
}
