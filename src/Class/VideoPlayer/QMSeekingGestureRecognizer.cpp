/*
 * Filters a one-finger swipe by place and by the player's consent. The recogniser is its own
 * delegate, so gestureRecognizerShouldBegin checks the rectangle first and asks the player only
 * after that; without a live player delegate the swipe is refused.
 */
#include "Class/VideoPlayer/QMSeekingGestureRecognizer.h"

#include "platform/ui/View.h"

QMSeekingGestureRecognizer::QMSeekingGestureRecognizer(QObject* target, Action action)
    : platform::ui::SwipeGestureRecognizer(target, std::move(action))
{
    setNumberOfTouchesRequired(1);
    setDelegate(this, this);
}

bool QMSeekingGestureRecognizer::isSeekingGestureReconginzed()
{
    if (state() == platform::ui::GestureState::Possible && view()) {
        const platform::ui::Point at = locationInView(view());
        if (m_recognizedRect.contains(at))
            m_seekingGestureReconginzed = true;
    }
    return m_seekingGestureReconginzed;
}

bool QMSeekingGestureRecognizer::gestureRecognizerShouldBegin(platform::ui::GestureRecognizer* recognizer)
{
    // isSeekingGestureReconginzed sets the mark but does not clear it, so a hit from an earlier
    // swipe would otherwise count again.
    m_seekingGestureReconginzed = false;
    if (!isSeekingGestureReconginzed())
        return false;
    QMPlayerGestureRecognizerDelegate* delegate = playerDelegate();
    return delegate ? delegate->playerGestureDelegateWillBeginRecognizer(recognizer) : false;
}

void QMSeekingGestureRecognizer::resetGesture()
{
    m_touchBeginInsideView = true;
    m_touchEndInsideView = true;
    m_seekingGestureReconginzed = false;
}
