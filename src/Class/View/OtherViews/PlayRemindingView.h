#pragma once
// The continue-watching banner of the home page: "继续观看：" and the title
// of the video watched most recently and not to the end, over a dark bar
// with a pointer, a play icon and a close button. It is as wide as its
// title needs (within bounds), fades in, stays and fades out; a tap on it
// (anywhere but the close button's strip) reports the record to its
// delegate, the close button dismisses it. Main thread only.
#include "Class/Model/PlayRecording/PRPlayRecordingItem.h"
#include "platform/foundation/Guard.h"
#include "platform/ui/View.h"

#include <functional>

namespace platform::ui {
class Button;
class ImageView;
class Label;
} // namespace platform::ui

class PlayRemindingView;

class PlayRemindingViewDelegate : public virtual platform::Guarded {
public:
    virtual bool conformsToPlayRemindingViewDelegate() const { return true; }
    virtual void playRemindingViewTouched(PlayRemindingView* view, const PRPlayRecordingItemPtr& item) = 0;
};

class PlayRemindingView : public platform::ui::View {
    Q_OBJECT
public:
    static constexpr double kHeight = 55;
    static constexpr double kMinTitleWidth = 136;
    static constexpr double kMaxTitleWidth = 240;
    // The banner's width beyond its title.
    static constexpr double kChromeWidth = 175;
    // The close button's strip at the right edge, where touches do not count.
    static constexpr double kCloseStripWidth = 40;

    explicit PlayRemindingView(const PRPlayRecordingItemPtr& item);
    ~PlayRemindingView() override;

    // Fades in over `speed` seconds (the caller has added the banner to
    // `view`), stays `duration` seconds, fades out over `speed` and then runs
    // the completion.
    void presentWithDuration(double duration, double speed, platform::ui::View* view, std::function<void()> completion);
    // After `delay` seconds fades out over `speed`; then not animating, and the completion.
    void fadeAfter(double delay, double speed, std::function<void()> completion);
    void closePlayRemindingView();
    // Places the banner's centre, then cuts its origin to whole points.
    void setCenter(platform::ui::Point center);
    // The title's width in the 16-point system font, cut to whole points and
    // held within 136 .. 240.
    double calculateTitleWidth() const;
    void reLayoutSubViews();
    void setBackGroundViewState(bool pressed);
    bool isValidTouch(platform::ui::Point location) const;
    // Stops at once: not animating, removed from its superview.
    void stopAndRemove();

    void touchesBegan(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;
    void touchesMoved(const platform::ui::TouchSet&, const platform::ui::Event*) override {}
    void touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;
    void touchesCancelled(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;

    PlayRemindingViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(PlayRemindingViewDelegate* delegate) { m_delegate = delegate; }
    PRPlayRecordingItemPtr playRecordingItem() const { return m_item; }
    void setPlayRecordingItem(const PRPlayRecordingItemPtr& item) { m_item = item; }
    bool isAnimating() const { return m_isAnimating; }
    void setIsAnimating(bool on) { m_isAnimating = on; }
    platform::ui::ImageView* bgLeftImageView() const { return m_bgLeft; }
    platform::ui::ImageView* bgMiddleImageView() const { return m_bgMiddle; }
    platform::ui::ImageView* bgRightImageView() const { return m_bgRight; }
    platform::ui::ImageView* playIconImageView() const { return m_playIcon; }
    platform::ui::Label* remindingTextLabel() const { return m_textLabel; }
    platform::ui::Label* remindingTitleLabel() const { return m_titleLabel; }
    platform::ui::Button* closeBtn() const { return m_closeBtn; }

private:
    void logWith(void (*logging)(const QString&, const QString&)) const;

    PRPlayRecordingItemPtr m_item;
    platform::GuardedPtr<PlayRemindingViewDelegate> m_delegate;
    platform::Guard m_guard;
    bool m_isAnimating = false;
    // Each showing counts up, so that a fade scheduled for an earlier showing
    // leaves a later one alone.
    int m_showing = 0;
    platform::ui::ImageView* m_bgLeft = nullptr;
    platform::ui::ImageView* m_bgMiddle = nullptr;
    platform::ui::ImageView* m_bgRight = nullptr;
    platform::ui::ImageView* m_playIcon = nullptr;
    platform::ui::Label* m_textLabel = nullptr;
    platform::ui::Label* m_titleLabel = nullptr;
    platform::ui::Button* m_closeBtn = nullptr;
};
