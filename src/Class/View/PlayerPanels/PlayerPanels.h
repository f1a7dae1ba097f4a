/*
 * Declares the panels with their delegate interfaces. Each event comes as a pair: a panel first
 * asks the answers... method and then calls the notification, so a delegate can decline an event
 * by returning false. The defaults answer true and do nothing, which lets a delegate override just
 * what it needs. The panels hold their delegates through guarded pointers and check them for null
 * before each use.
 */
#pragma once
// Small panels of an earlier generation of the player screen, each
// self-contained and reporting through its own delegate: a full-screen
// loading cover, a sliding column of quality buttons, a compact quality
// chooser with text buttons, a settings card with the switch that skips
// openings and endings, and a skip prompt pill. Quality bits: 1 "超清",
// 2 "高清", 4 "流畅", 8 "原画".
//
// Main thread only.
#include "Class/View/CustomView/CustomSwitch.h"
#include "platform/foundation/Guard.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <vector>

// ------------------------------------------------------------------ loading cover

class PlayerLoadingView : public platform::ui::View {
    Q_OBJECT
public:
    PlayerLoadingView();
    // Takes effect at the next layout pass; getOrient gives the new value at once.
    void setOrient(platform::ui::InterfaceOrientation orient);
    platform::ui::InterfaceOrientation getOrient() const { return m_orient; }
    void hideLogo(bool hide);
    void layoutSubviews() override;

private:
    platform::ui::Rect coverFrame() const;
    platform::ui::InterfaceOrientation m_orient;
};

// ------------------------------------------------------------------ quality column

class VideoQualitySelectViewProtocol : public virtual platform::Guarded {
public:
    virtual ~VideoQualitySelectViewProtocol() = default;
    // Returning false blocks the tap altogether: the column keeps its old selection.
    virtual bool answersVideoQualityChanged() const { return true; }
    // Called after the selection has moved, so quality() already equals the argument.
    virtual void videoQualityChanged(int quality) { Q_UNUSED(quality); }
};

// Offers a choice only when there is one: with fewer than two known bits in its mask the column
// stays off to the side. It creates its buttons on demand and reuses them for later masks.
class VideoQualitySelectView : public platform::ui::View {
    Q_OBJECT
public:
    // Starts one button slot in size, 74 x 42; the layout later sets the height from the mask.
    VideoQualitySelectView();
    explicit VideoQualitySelectView(const platform::ui::Rect& frame);

    // Selects quality 2 unless a tap is waiting to be confirmed by this call.
    void setQualityMask(int mask) { setQualityMask(mask, 2); }
    void setQualityMask(int mask, int quality);
    void setQuality(int quality);
    // Slides the view to or from its resting place, so it remains in the view tree either way.
    void setHidden(bool hidden);
    // Call this before the first show: the first centre passed in is where the column comes to
    // rest.
    void setCenter(platform::ui::Point center);
    void layoutSubviews() override;
    void buttonTapped(int bit);

    int qualityMask() const { return m_qualityMask; }
    int quality() const { return m_quality; }
    // True from the start of a slide until its completion runs; taps are ignored meanwhile.
    bool isAnimating() const { return m_animating; }
    // The buttons made so far, by bit.
    platform::ui::Button* buttonForBit(int bit) const;
    int buttonCount() const;
    void setDelegate(VideoQualitySelectViewProtocol* delegate) { m_delegate = delegate; }

private:
    int visibleCount() const;
    platform::ui::Button* makeButton(int bit);
    int m_qualityMask = 0;
    // 0 until a quality is set, which matches no quality button.
    int m_quality = 0;
    bool m_animating = false;
    // Set by an accepted tap and cleared by the next setQualityMask, which then leaves the tapped
    // quality in place.
    bool m_urlChangedByQuality = false;
    platform::ui::Point m_centerBk;
    bool m_centerRecorded = false;
    platform::ui::ImageView* m_bgImgTop = nullptr;
    platform::ui::ImageView* m_bgImgMid = nullptr;
    platform::ui::ImageView* m_bgImgButtom = nullptr;
    platform::GuardedPtr<VideoQualitySelectViewProtocol> m_delegate;
};

// ------------------------------------------------------------------ compact chooser

class customVideoQualitySelectViewDelegate : public virtual platform::Guarded {
public:
    virtual ~customVideoQualitySelectViewDelegate() = default;
    // Returning false only suppresses the notification; the chooser still moves its own highlight.
    virtual bool answersVideoQualitySelected() const { return true; }
    // Called before the chooser updates itself, so getCurrVideoQuality() still gives the former
    // quality here.
    virtual void videoQualitySelected(int quality) { Q_UNUSED(quality); }
};

// A fixed list of text buttons, one for each known bit of the constructor's mask. Later masks
// enable or grey out these buttons but do not add or remove rows.
class customVideoQualitySelectView : public platform::ui::View {
    Q_OBJECT
public:
    customVideoQualitySelectView(const platform::ui::Rect& frame, int qualityMask);
    // Width 65 and 34 points a row plus 10, so mask 7 gives 65 x 112. Use the same mask as for the
    // constructor.
    static platform::ui::Size calcuVideoQualitySelectViewSize(int mask);
    static int getQualityButtonCount(int mask);
    void setVideoQualityMask(int mask, int quality);
    int getCurrVideoQuality() const { return m_quality; }
    const std::vector<platform::ui::Button*>& buttons() const { return m_buttons; }
    // Finds the quality from the button's tag and ignores a tag outside the list of rows.
    void buttonTapped(platform::ui::Button* button);
    void setDelegate(customVideoQualitySelectViewDelegate* delegate) { m_delegate = delegate; }
    bool bHide = false;
    // Read while the titles are coloured, so a change shows after the next setVideoQualityMask or
    // tap.
    bool bNeedsHightlight = true;

private:
    std::vector<int> orderedBits() const;
    int m_qualityMask;
    int m_quality = 2;
    // Runs parallel to m_buttonBits; both are filled in the constructor and keep their length.
    std::vector<platform::ui::Button*> m_buttons;
    std::vector<int> m_buttonBits; // the bit of each button
    platform::GuardedPtr<customVideoQualitySelectViewDelegate> m_delegate;
};

// ------------------------------------------------------------------ settings card

class customVideoSettingViewDelegate : public virtual platform::Guarded {
public:
    virtual ~customVideoSettingViewDelegate() = default;
    virtual bool answersCancel() const { return true; }
    virtual void customVideoSettingCancelBtnSelected() {}
    virtual bool answersStateChanged() const { return true; }
    virtual void customSwithStateChanged(bool on) { Q_UNUSED(on); }
};

// Acts as the delegate of its own switch and passes each reported change on to the card's
// delegate.
class customVideoSettingView : public platform::ui::View, public CustomSwitchDelegate {
    Q_OBJECT
public:
    customVideoSettingView(const platform::ui::Rect& frame, bool on);
    void setOnState(bool on);
    bool getOnState() const { return m_on; }
    void customSWitchSelected(bool on) override;
    CustomSwitch* customSwitch() const { return m_switch; }
    platform::ui::Button* cancelButton() const { return m_cancel; }
    void setDelegate(customVideoSettingViewDelegate* delegate) { m_delegate = delegate; }

private:
    CustomSwitch* m_switch = nullptr;
    platform::ui::Button* m_cancel = nullptr;
    // The last state the switch reported, or the constructor's value before that.
    bool m_on;
    platform::GuardedPtr<customVideoSettingViewDelegate> m_delegate;
};

// ------------------------------------------------------------------ skip prompt

class customVideoSkipViewDelegate : public virtual platform::Guarded {
public:
    virtual ~customVideoSkipViewDelegate() = default;
    virtual bool answersDidSkip() const { return true; }
    virtual void customVideoDidSkip() {}
    virtual bool answersSettingClicked() const { return true; }
    virtual void customVideoSkipSettingButtonClicked() {}
};

// A pill with two separate touch targets: the label asks to skip, the button at its right opens
// the way to the settings through the delegate.
class customVideoSkipView : public platform::ui::View {
    Q_OBJECT
public:
    customVideoSkipView(const platform::ui::Rect& frame, const QString& skipSettingText);
    // Gives the size for the view's frame; the height is 36 for every text.
    static platform::ui::Size calcuCustomVideoSkipViewSize(const QString& text);
    static platform::ui::Size getProperStringSize(const QString& text, const QFont& font);
    // Fits the children to the text but leaves the view's own frame to the caller.
    void setVideoSkipSettingLabelText(const QString& text);
    void adjustVideoSkipSettingButtonFrame(const QString& text);
    void adjustVideoSkipSettingViewBackgroundFrame(const QString& text);
    void touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;
    // A touch that ended at the point (in this view).
    void touchEndedAt(platform::ui::Point point);
    platform::ui::Label* label() const;
    platform::ui::Button* settingButton() const { return m_setting; }
    void setDelegate(customVideoSkipViewDelegate* delegate) { m_delegate = delegate; }

private:
    platform::ui::Button* m_setting = nullptr;
    platform::GuardedPtr<customVideoSkipViewDelegate> m_delegate;
};
