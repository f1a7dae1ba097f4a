/*
 * Runs an on/off switch made of a knob over a clipped background view that holds the on and off
 * pictures. m_bOnState decides where everything rests: setCurrState places the knob, and
 * reSetSwitchOnOffImageViewFrame leaves only the matching background picture. A drag moves the
 * knob and both pictures together, creating the second picture when first needed. When the touch
 * ends, finishTouch decides whether to flip the state, tells the delegate, and settles all the
 * views again.
 */
#include "Class/View/CustomView/CustomSwitch.h"

#include "platform/ui/ImageView.h"

using namespace platform::ui;

namespace {
const char* kOnPicture = "Setting-BtnBg-Switch-On.png";
const char* kOffPicture = "Setting-BtnBg-Switch-Off.png";
const char* kKnobNormal = "Setting-Switch-Slide-Normal.png";
const char* kKnobHighlight = "Setting-Switch-Slide-Highlight.png";

// Moves of the switch's pictures run in one named block of no duration.
template <class F>
void inAnimation(bool animated, F&& changes)
{
    if (!animated) {
        changes();
        return;
    }
    View::beginAnimations(QStringLiteral("Animation"));
    View::setAnimationCurve(AnimationCurve::EaseInOut);
    View::setAnimationDuration(0.0);
    changes();
    View::commitAnimations();
}
} // namespace

// Makes only the empty background view. The knob and the pictures come from
// addSwitchOnOffImageView, which initWithOn calls, and until then the methods that use the knob
// test it for null.
CustomSwitch::CustomSwitch(const Rect& frame) : View(frame)
{
    setUserInteractionEnabled(true);
    setExclusiveTouch(true);
    setClipsToBounds(true);
    setBackgroundColor(Qt::transparent);
    m_switchOnOffBgView = new View(bounds());
    m_switchOnOffBgView->setBackgroundColor(Qt::transparent);
    m_switchOnOffBgView->setClipsToBounds(true);
    // The switch takes its touches itself: a tap lands on it, not on its
    // background, so that it is hit as the control it is.
    m_switchOnOffBgView->setUserInteractionEnabled(false);
    addSubview(m_switchOnOffBgView);
}

CustomSwitch* CustomSwitch::initWithOn(bool on)
{
    auto* sw = new CustomSwitch(Rect(0, 0, 75, 36));
    sw->addSwitchOnOffImageView();
    sw->reSetCurrState(on);
    return sw;
}

CustomSwitch::~CustomSwitch() = default;

void CustomSwitch::addSwitchOnOffImageView()
{
    // At creation the state is still off: the on picture goes in first; the
    // next reSetCurrState puts the right one in place.
    addSwitchOnImageView();
    if (!m_switchImgView) {
        m_switchImgView = new ImageView(Image::named(QString::fromLatin1(kKnobNormal)));
        adjustSwitchImgViewFrame(false);
        addSubview(m_switchImgView);
        m_switchImgView->setOrigin(Point(0, 0));
    }
}

// Sets the state from code, without telling the delegate.
void CustomSwitch::reSetCurrState(bool on)
{
    setCurrState(on);
    reSetSwitchOnOffImageViewFrame(false);
}

// Places the knob and gives it back its normal picture, but leaves the background alone, so
// reSetSwitchOnOffImageViewFrame has to follow.
void CustomSwitch::setCurrState(bool on)
{
    m_bOnState = on;
    adjustSwitchImgViewFrame(true);
    if (m_switchImgView)
        m_switchImgView->setImage(Image::named(QString::fromLatin1(kKnobNormal)));
}

void CustomSwitch::adjustSwitchImgViewFrame(bool animated)
{
    if (!m_switchImgView)
        return;
    // Off rests at the left edge and on at the right: in a switch 75 wide, a knob 35 wide goes to
    // x = 0 or x = 40.
    const double x = m_bOnState ? bounds().width() - m_switchImgView->frame().width() : 0;
    inAnimation(animated, [&] { m_switchImgView->setOrigin(Point(x, 0)); });
}

void CustomSwitch::reSetSwitchOnOffImageViewFrame(bool animated)
{
    inAnimation(animated, [&] {
        if (m_bOnState) {
            removeSwitchOffImageView();
            // Besides creating a missing picture, this returns one that a drag has shifted to the
            // origin.
            addSwitchOnImageView();
        } else {
            removeSwitchOnImageView();
            addSwitchOffImageView();
        }
    });
}

ImageView* CustomSwitch::makeBackground(const QString& picture)
{
    auto* view = new ImageView(Rect(Point(0, 0), frame().size));
    view->setImage(Image::named(picture));
    m_switchOnOffBgView->insertSubview(view, 0);
    return view;
}

void CustomSwitch::addSwitchOnImageView()
{
    if (!m_switchOnImgView)
        m_switchOnImgView = makeBackground(QString::fromLatin1(kOnPicture));
    m_switchOnImgView->setOrigin(Point(0, 0));
}

void CustomSwitch::addSwitchOffImageView()
{
    if (!m_switchOffImgView)
        m_switchOffImgView = makeBackground(QString::fromLatin1(kOffPicture));
    m_switchOffImgView->setOrigin(Point(0, 0));
}

void CustomSwitch::removeSwitchOnImageView()
{
    if (m_switchOnImgView) {
        m_switchOnImgView->removeAndDelete();
        m_switchOnImgView = nullptr;
    }
}

void CustomSwitch::removeSwitchOffImageView()
{
    if (m_switchOffImgView) {
        m_switchOffImgView->removeAndDelete();
        m_switchOffImgView = nullptr;
    }
}

// Moves the background pictures along with the knob by dx, the travel since the last move event.
// The knob must exist, which touchesMoved checks before calling.
void CustomSwitch::adjustSwitchOnOffImageViewFrame(double dx)
{
    const double w = bounds().width();
    if (m_bOnState && !m_switchOffImgView) {
        addSwitchOffImageView();
        bringSubviewToFront(m_switchImgView);
        // The picture of the other state starts just past the middle: at x = 40.5 for a width of
        // 75, or at -40.5 when the switch is off. This happens only on the first step of a drag;
        // afterwards both pictures exist and are just shifted.
        m_switchOffImgView->setOrigin(Point(w * 0.5 + 3, 0));
    } else if (!m_bOnState && !m_switchOnImgView) {
        addSwitchOnImageView();
        bringSubviewToFront(m_switchImgView);
        m_switchOnImgView->setOrigin(Point(-(w * 0.5 + 3), 0));
    }
    for (ImageView* v : {m_switchOnImgView, m_switchOffImgView})
        if (v)
            v->setCenter(Point(v->center().x + dx, v->center().y));
}

void CustomSwitch::notifyDelegate()
{
    if (auto* d = m_delegate.get(); d && d->answers(CustomSwitchDelegate::Operation::SWitchSelected))
        d->customSWitchSelected(m_bOnState);
    // The delegate is fetched again because the first call may have replaced or cleared it. One
    // that answers to both operations gets both calls.
    if (auto* d = m_delegate.get(); d && d->answers(CustomSwitchDelegate::Operation::SwitchChanged))
        d->customSwitchChanged(this);
}

void CustomSwitch::touchesBegan(const TouchSet& touches, const Event*)
{
    Touch* touch = touches.anyObject();
    // Cleared first, so a touch refused below, such as one with two fingers, is also ignored by
    // the move and end handlers.
    m_bTouchValid = false;
    if (!touch || touches.count() >= 2)
        return;
    const Point p = touch->locationInView(this);
    if (!m_switchOnOffBgView->frame().contains(p))
        return;
    m_bTouchValid = true;
    m_ptTouchStart = p;
    if (m_switchImgView)
        m_switchImgView->setImage(Image::named(QString::fromLatin1(kKnobHighlight)));
    m_bMoved = false;
}

void CustomSwitch::touchesMoved(const TouchSet& touches, const Event*)
{
    Touch* touch = touches.anyObject();
    if (!m_bTouchValid || !touch || !m_switchImgView)
        return;
    // Set even when the knob cannot move, so finishTouch then judges the touch as a drag and not
    // as a tap.
    m_bMoved = true;
    const Point p = touch->locationInView(this);
    const double dx = p.x - m_ptTouchStart.x;
    const double half = m_switchImgView->frame().width() / 2;
    const double c = m_switchImgView->center().x + dx;
    // A step that would carry the knob past either end is dropped whole, and the background
    // pictures stay in step with it.
    if (c >= half && c <= bounds().width() - half) {
        m_switchImgView->setCenter(Point(c, m_switchImgView->center().y));
        adjustSwitchOnOffImageViewFrame(dx);
    }
    // The start point follows the finger, so the next dx covers only the new travel.
    m_ptTouchStart = p;
}

void CustomSwitch::finishTouch(const TouchSet& touches)
{
    Touch* touch = touches.anyObject();
    if (!m_bTouchValid || !touch)
        return;
    const Point p = touch->locationInView(this);
    const double w = bounds().width();
    bool flip = false;
    // A drag has to end well over on the other side: with a width of 75, at 22.5 or less to turn
    // off and at 52.5 or more to turn on. Anything between leaves the state unchanged. A tap flips
    // it if it ends inside the bounds.
    if (m_bMoved)
        flip = m_bOnState ? p.x <= 0.3 * w : p.x >= 0.7 * w;
    else
        flip = bounds().contains(p);
    if (flip) {
        m_bOnState = !m_bOnState;
        notifyDelegate();
    }
    // Reads m_bOnState again after the delegate call, so a state set by the delegate is the one
    // shown. It also runs without a flip, to bring a half-dragged knob back.
    setCurrState(m_bOnState);
    reSetSwitchOnOffImageViewFrame(true);
}

void CustomSwitch::touchesEnded(const TouchSet& touches, const Event*)
{
    finishTouch(touches);
}

void CustomSwitch::touchesCancelled(const TouchSet& touches, const Event* event)
{
    View::touchesCancelled(touches, event);
    // A cancelled touch settles by the same rules as a lifted one, so the knob is not left midway;
    // it can flip the switch too.
    finishTouch(touches);
}
