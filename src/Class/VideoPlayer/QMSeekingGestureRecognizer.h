#pragma once
// A one-finger swipe on the player's video that only counts when its touch
// lies inside a given rectangle at the moment it is about to be recognised,
// and that asks the player before it begins. The rectangle starts empty
// (height 0), so no swipe is taken before the player sets it.
//
// Main thread only.
#include "platform/foundation/Guard.h"
#include "platform/ui/GestureRecognizer.h"

class QMPlayerGestureRecognizerDelegate {
public:
    virtual ~QMPlayerGestureRecognizerDelegate() = default;
    virtual bool playerGestureDelegateWillBeginRecognizer(platform::ui::GestureRecognizer* recognizer) = 0;
};

class QMSeekingGestureRecognizer : public platform::ui::SwipeGestureRecognizer,
                                   public platform::ui::GestureRecognizerDelegate {
    Q_OBJECT
public:
    QMSeekingGestureRecognizer(QObject* target, Action action);

    // While still possible, records whether the touch lies in the rectangle.
    bool isSeekingGestureReconginzed();
    bool gestureRecognizerShouldBegin(platform::ui::GestureRecognizer* recognizer) override;

    platform::ui::Rect recognizedRect() const { return m_recognizedRect; }
    void setRecognizedRect(const platform::ui::Rect& rect) { m_recognizedRect = rect; }
    void setSeekingGestureReconginzed(bool on) { m_seekingGestureReconginzed = on; }
    // Both touch marks back to YES, the recognition mark cleared.
    void resetGesture();
    QMPlayerGestureRecognizerDelegate* playerDelegate() const
    {
        return m_playerDelegateAlive.alive() ? m_playerDelegate : nullptr;
    }
    // Not owned; a delegate whose guard is gone is not asked.
    void setPlayerDelegate(QMPlayerGestureRecognizerDelegate* delegate, platform::GuardRef alive)
    {
        m_playerDelegate = delegate;
        m_playerDelegateAlive = std::move(alive);
    }

private:
    platform::ui::Rect m_recognizedRect{0, 0, 1024, 0};
    bool m_seekingGestureReconginzed = false;
    bool m_touchBeginInsideView = true;
    bool m_touchEndInsideView = true;
    QMPlayerGestureRecognizerDelegate* m_playerDelegate = nullptr;
    platform::GuardRef m_playerDelegateAlive;
};
