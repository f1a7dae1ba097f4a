#pragma once
// A channel icon of the root tab bar (home and rank included), on the bar or
// in the More box. A tap selects it; a press held for 0.3 s lifts it (big
// image, taller frame, no title) and it then follows the finger; on release
// the delegate decides where it goes, and it slides back to its slot when it
// goes nowhere. Main thread only.
#include "Class/View/CustomView/_customImgView.h"
#include "platform/foundation/Scheduler.h"
#include "platform/ui/WeakRef.h"

namespace platform::ui {
class ImageView;
}

class customDragView;

// What a channel icon reports; every operation is optional.
class dragViewDelegate {
public:
    virtual ~dragViewDelegate() = default;
    virtual void dragViewErase(customDragView*) {}
    virtual void dragViewAddToTabBar(customDragView*) {}
    virtual void dragViewSelected(customDragView*) {}
    virtual void insertDragView(customDragView*) {}
    virtual void dragViewMoved(customDragView*) {}
    virtual void dragViewMoving(customDragView*) {}
    virtual void dragViewTouchedBegan(customDragView*) {}
    virtual void dragViewTouchedEnd(customDragView*) {}
    // Whether the delegate takes taps; the tap is logged only when it does.
    virtual bool answersDragViewSelected() const { return true; }
};

class customDragView : public _customImgView {
    Q_OBJECT
public:
    static constexpr double kLiftedHeight = 89;
    static constexpr double kLongPressSeconds = 0.3;
    static constexpr double kMoveRecheckSeconds = 0.05;
    static constexpr double kSnapBackSeconds = 0.2;

    explicit customDragView(const platform::ui::Rect& frame);
    customDragView(const platform::ui::Rect& frame, const QString& title);
    ~customDragView() override;

    void setDelegate(dragViewDelegate* delegate, QObject* guard = nullptr) { m_delegate.set(delegate, guard); }
    dragViewDelegate* delegate() const { return m_delegate.get(); }

    bool canDrag() const { return m_canDrag; }
    void setCanDrag(bool can) { m_canDrag = can; }
    bool isOnTabBar() const { return m_onTabBar; }
    void setOnTabBar(bool on);
    platform::ui::Rect ttViewFrame() const { return m_ttViewFrame; }
    void setTTViewFrame(const platform::ui::Rect& frame) { m_ttViewFrame = frame; }
    platform::ui::Rect containerViewFrame() const { return m_containerViewFrame; }
    void setContainerViewFrame(const platform::ui::Rect& frame) { m_containerViewFrame = frame; }
    bool touchEnded() const { return m_touchEnd; }
    void setTouchEnd(bool end) { m_touchEnd = end; }

    bool isDragViewSelected() const;
    bool isDragViewInTTViewBoundingBox() const;
    bool IsDragViewOutSideContainerView() const;
    void setImageAccordingToState();
    void reSetImageAccordingToState();
    void reSetDragViewPosition();
    void backToSourcePosWithAnimation();
    void updateDragViewIconImage();
    void addPushNewImageView();
    void removePushNewImageView();
    platform::ui::ImageView* pushNewImgView() const { return m_pushNewImgView; }
    bool isPointInsideOriginalFrame(platform::ui::Point point) const { return m_originalFrame.contains(point); }
    void setTitleLabelTextColor() override;

    void touchesBegan(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;
    void touchesMoved(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;
    void touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;
    void touchesCancelled(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;

private:
    void scaleTransform();
    void scaleReSetFrame();
    void dragViewMovingFired();
    void dragViewSelectedByTap();
    void dealWithTabBarDragView();
    void dealWithTTViewDragView();
    void startTimer(double seconds, void (customDragView::*fn)());
    void invalidateTimer();
    bool timerValid() const { return m_timerArmed; }
    platform::ui::Rect restingFrameAroundCentre() const;

    platform::ui::WeakRef<dragViewDelegate> m_delegate;
    platform::ui::Rect m_ttViewFrame;
    platform::ui::Rect m_containerViewFrame;
    bool m_canDrag = true;
    bool m_onTabBar = true;
    bool m_hasSelected = false;
    bool m_moveValid = false;
    bool m_moved = false;
    bool m_touchEnd = false;
    platform::ui::Point m_ptStart;
    platform::TimerId m_timer = 0;
    bool m_timerArmed = false;
    platform::ui::ImageView* m_pushNewImgView = nullptr;
};
