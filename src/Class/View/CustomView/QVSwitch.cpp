/*
 * Moves one wide strip under a clipping frame, so the strip's centre decides what is seen: 0.8 of
 * the width when on, 0.2 when off. A touch stores its start point and the strip's centre, a move
 * shifts the strip from those, and the end either commits through setOnWidthAnimation or puts the
 * strip back. The parts are looked up by tag, so the strip has to be added before anything that
 * goes inside it.
 */
#include "Class/View/CustomView/QVSwitch.h"

#include "platform/ui/BundleImage.h"
#include "platform/ui/ImageView.h"

#include <cmath>

using namespace platform::ui;

QVSwitch::QVSwitch(const Rect& frame) : Control(frame)
{
    setBackgroundColor(Qt::transparent);
    setClipsToBounds(true);
    // Starts on; no strip exists yet, so nothing moves.
    m_on = true;
    addSubviews();
}

void QVSwitch::addSubviews()
{
    const double w = frame().width();
    const double h = frame().height();
    // For a control 100 wide the strip is 160: on part 0 to 60, knob 60 to 100, off part 100 to
    // 160.
    auto* s = new View(Rect(0, 0, 1.6 * w, h));
    s->setTag(kStripTag);
    s->setBackgroundColor(Qt::transparent);
    addSubview(s);
    if (View* st = strip()) {
        auto* onPart = new View(Rect(0, 0, 0.6 * w, h));
        onPart->setTag(kOnPartTag);
        onPart->setBackgroundColor(QColor(83, 123, 255));
        st->addSubview(onPart);
        addLeftIcon();
    }
    if (View* st = strip()) {
        auto* offPart = new View(Rect(w, 0, 0.6 * w, h));
        offPart->setTag(kOffPartTag);
        offPart->setBackgroundColor(QColor(130, 130, 130));
        st->addSubview(offPart);
        addRightIcon();
    }
    if (View* st = strip()) {
        auto* knob = new View(Rect(0.6 * w, 0, 0.4 * w, h));
        knob->setTag(kKnobTag);
        knob->setBackgroundColor(QColor(70, 70, 70));
        st->addSubview(knob);
    }
}

void QVSwitch::addLeftIcon()
{
    View* part = viewWithTag(kOnPartTag);
    if (!part)
        return;
    // A part of 60 x 30 gets a bar at 29, 6 that is 2 wide and 18 high.
    const Size s = part->frame().size;
    auto* bar = new View(Rect((s.width - 2) / 2, 0.2 * s.height, 2, 0.6 * s.height));
    bar->setBackgroundColor(Qt::white);
    part->addSubview(bar);
}

void QVSwitch::addRightIcon()
{
    View* part = viewWithTag(kOffPartTag);
    const Image picture = imageFromBundleFile(QStringLiteral("switch_view_off_icon"), QStringLiteral("png"));
    if (!part || picture.isNull())
        return;
    auto* icon = new ImageView(picture);
    // Taken from bounds, not frame: the off part starts at the control's width inside the strip,
    // but its icon is placed in the part's own coordinates.
    icon->setCenter(Point(part->bounds().width() / 2, part->bounds().height() / 2));
    part->addSubview(icon);
}

void QVSwitch::setOn(bool on)
{
    if (on != m_on)
        setOnWidthAnimation(on, false);
}

void QVSwitch::setOnWidthAnimation(bool on, bool animated)
{
    // An unchanged state returns before the strip moves or an event is sent.
    if (on == m_on)
        return;
    // Stored before the event goes out, so a listener that reads on() gets the new state.
    m_on = on;
    if (View* s = strip()) {
        const double w = bounds().width();
        // At width 100, centre 80 puts the strip's left edge at 0 and centre 20 puts it at -60.
        const Point c(on ? 0.8 * w : 0.2 * w, s->center().y);
        if (animated) {
            View::beginAnimations(QString());
            View::setAnimationDuration(0.2);
            s->setCenter(c);
            View::commitAnimations();
        } else {
            s->setCenter(c);
        }
    }
    sendActionsForControlEvents(ControlEventValueChanged);
}

void QVSwitch::setKnobPressed(bool pressed)
{
    if (View* knob = viewWithTag(kKnobTag))
        knob->setBackgroundColor(pressed ? QColor(48, 48, 48) : QColor(70, 70, 70));
}

void QVSwitch::touchesBegan(const TouchSet& touches, const Event*)
{
    Touch* touch = touches.anyObject();
    if (!touch)
        return;
    m_touchPoint = touch->locationInView(this);
    const double w = bounds().width();
    // The knob covers the right 40 percent when on and the left 40 percent when off.
    m_isTouchOnMiddleView = m_on ? m_touchPoint.x > 0.6 * w : m_touchPoint.x < 0.4 * w;
    if (View* s = strip())
        m_initialCenter = s->center();
    setKnobPressed(true);
}

void QVSwitch::touchesMoved(const TouchSet& touches, const Event*)
{
    Touch* touch = touches.anyObject();
    View* s = strip();
    if (!touch || !s || !m_isTouchOnMiddleView)
        return;
    const double w = bounds().width();
    // Measured from the start of the touch, so rounding in single moves does not add up.
    const double c = m_initialCenter.x + (touch->locationInView(this).x - m_touchPoint.x);
    if (c >= 0.2 * w && c <= 0.8 * w)
        s->setCenter(Point(c, s->center().y));
}

void QVSwitch::touchesEnded(const TouchSet& touches, const Event*)
{
    Touch* touch = touches.anyObject();
    if (!touch)
        return;
    const double dx = touch->locationInView(this).x - m_touchPoint.x;
    if (!m_isTouchOnMiddleView) {
        // Off the knob, a touch flips the state unless the finger moved towards the side the knob
        // is already on.
        const bool stays = (m_on && dx > 0) || (!m_on && dx < 0);
        if (!stays)
            setOnWidthAnimation(!m_on, true);
    } else if (std::abs(dx) > 5) {
        // The direction decides here, not how far the strip got.
        setOnWidthAnimation(dx > 0, true);
    } else if (View* s = strip()) {
        s->setCenter(m_initialCenter);
    }
    setKnobPressed(false);
}
