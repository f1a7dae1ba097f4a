/*
 * Turns one picture at a constant speed by computing its angle from the clock, so a late tick does
 * not slow it. Starting records a begin time and runs a timer that applies the angle; pausing
 * stores the seconds elapsed, and resuming shifts the begin time by them. The will-move hooks
 * pause and the did-move hooks resume once there is a window, and two application notifications do
 * the same around the background. m_animating and m_hasRotation change together, and m_paused can
 * be true only between start and stop.
 */
#include "modules/Utility/Classes/GrowlView/QVActivityIndicatorView.h"

#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

#include <cmath>

using namespace platform::ui;

QVActivityIndicatorView::QVActivityIndicatorView()
    : QVActivityIndicatorView(0)
{
}

QVActivityIndicatorView::QVActivityIndicatorView(int style)
    : ImageView(Rect(0, 0, 30, 30))
{
    setUp(style);
}

QVActivityIndicatorView::QVActivityIndicatorView(const Rect& frame)
    : ImageView(frame)
{
    setUp(0);
}

QVActivityIndicatorView::~QVActivityIndicatorView() = default;

void QVActivityIndicatorView::setUp(int style)
{
    setHidesWhenStopped(true);
    setActivityIndicatorViewStyle(style);
}

void QVActivityIndicatorView::setActivityIndicatorViewStyle(int style)
{
    m_style = style;
    if (image().isNull())
        setImage(Image::named(QStringLiteral("Utility.bundle/QVActivityIndicatorView-Normal.png")));
}

void QVActivityIndicatorView::setHidesWhenStopped(bool hides)
{
    m_hidesWhenStopped = hides;
    // Takes effect at once: a stopped spinner disappears or comes back, and a running one is
    // shown.
    setHidden(hides && !m_animating);
}

double QVActivityIndicatorView::elapsed() const
{
    return m_paused ? m_pausedElapsed : platform::Scheduler::shared().now() - m_begin;
}

double QVActivityIndicatorView::rotationAngle() const
{
    if (!m_hasRotation)
        return 0;
    const double turns = elapsed() / kTurnSeconds;
    // Keeps just the fraction of a turn: 1.75 s is 2.5 turns, which leaves 0.5 and gives pi.
    return (turns - std::floor(turns)) * 2 * M_PI;
}

void QVActivityIndicatorView::applyAngle()
{
    setTransform(makeRotation(rotationAngle()));
}

void QVActivityIndicatorView::startAnimating()
{
    if (m_hidesWhenStopped)
        setHidden(false);
    // A second start must not reset m_begin, or the picture would jump back to angle zero. A
    // paused spinner also counts as animating, so it stays paused here.
    if (m_animating)
        return;
    m_animating = true;
    m_hasRotation = true;
    m_paused = false;
    m_begin = platform::Scheduler::shared().now();
    m_tick.start(1.0 / 30, [this] { applyAngle(); });
    auto& centre = platform::NotificationCenter::defaultCenter();
    m_background = centre.addObserver(UIApplicationDidEnterBackgroundNotification, nullptr,
                                      [this](const platform::Notification&) { pauseAnimating(); });
    m_foreground = centre.addObserver(UIApplicationWillEnterForegroundNotification, nullptr,
                                      [this](const platform::Notification&) { resumeAnimating(); });
}

void QVActivityIndicatorView::stopAnimating()
{
    if (m_hidesWhenStopped)
        setHidden(true);
    m_animating = false;
    m_hasRotation = false;
    m_paused = false;
    m_tick.invalidate();
    setTransform(Transform());
    m_background = platform::ObserverToken();
    m_foreground = platform::ObserverToken();
}

void QVActivityIndicatorView::pauseAnimating()
{
    if (!m_hasRotation || m_paused)
        return;
    // Read before m_paused is set, because elapsed() returns the stored value once the flag is on.
    m_pausedElapsed = elapsed();
    m_paused = true;
    m_tick.invalidate();
    applyAngle();
}

void QVActivityIndicatorView::resumeAnimating()
{
    if (!m_hasRotation || !m_paused)
        return;
    // Paused after 0.2 s and resumed at clock 50, the begin becomes 49.8, so elapsed() goes on
    // from 0.2.
    m_begin = platform::Scheduler::shared().now() - m_pausedElapsed;
    m_paused = false;
    m_tick.start(1.0 / 30, [this] { applyAngle(); });
}

void QVActivityIndicatorView::drawRect(QPainter& painter, const Rect& rect)
{
    m_tick.viewDraws();
    ImageView::drawRect(painter, rect);
}

void QVActivityIndicatorView::willMoveToSuperview(View* newSuperview)
{
    ImageView::willMoveToSuperview(newSuperview);
    pauseAnimating();
}

void QVActivityIndicatorView::willMoveToWindow(Window* newWindow)
{
    ImageView::willMoveToWindow(newWindow);
    pauseAnimating();
}

void QVActivityIndicatorView::didMoveToSuperview()
{
    ImageView::didMoveToSuperview();
    if (window())
        resumeAnimating();
}

void QVActivityIndicatorView::didMoveToWindow()
{
    ImageView::didMoveToWindow();
    if (window())
        resumeAnimating();
}
