#pragma once
// The client's on/off switch: two background pictures (on, off) in a
// clipping container and a knob picture above them that the user taps or
// drags. A change by touch is told to the delegate once; a change in code
// is not told. Main thread only.
#include "platform/foundation/Guard.h"
#include "platform/ui/View.h"

namespace platform::ui {
class ImageView;
}

class CustomSwitch;

class CustomSwitchDelegate : public platform::Guarded {
public:
    enum class Operation { SWitchSelected, SwitchChanged };
    virtual void customSWitchSelected(bool on) { Q_UNUSED(on); }
    virtual void customSwitchChanged(CustomSwitch* sw) { Q_UNUSED(sw); }
    // Which of the operations this delegate implements.
    virtual bool answers(Operation) const { return true; }
};

class CustomSwitch : public platform::ui::View {
    Q_OBJECT
public:
    explicit CustomSwitch(const platform::ui::Rect& frame);
    // The switch the screens use: 75 x 36 points with its pictures, in the state given.
    static CustomSwitch* initWithOn(bool on);
    ~CustomSwitch() override;

    CustomSwitchDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(CustomSwitchDelegate* delegate) { m_delegate = delegate; }

    bool getCurrState() const { return m_bOnState; }
    bool on() const { return getCurrState(); }
    void setOn(bool on) { reSetCurrState(on); }
    void reSetCurrState(bool on);
    void setCurrState(bool on);

    void addSwitchOnOffImageView();
    void adjustSwitchImgViewFrame(bool animated);
    void reSetSwitchOnOffImageViewFrame(bool animated);
    void addSwitchOnImageView();
    void addSwitchOffImageView();
    void removeSwitchOnImageView();
    void removeSwitchOffImageView();
    void adjustSwitchOnOffImageViewFrame(double dx);
    void notifyDelegate();

    platform::ui::View* switchOnOffBgView() const { return m_switchOnOffBgView; }
    platform::ui::ImageView* switchOnImgView() const { return m_switchOnImgView; }
    platform::ui::ImageView* switchOffImgView() const { return m_switchOffImgView; }
    platform::ui::ImageView* switchImgView() const { return m_switchImgView; }

    void touchesBegan(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;
    void touchesMoved(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;
    void touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;
    void touchesCancelled(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;

private:
    platform::ui::ImageView* makeBackground(const QString& picture);
    void finishTouch(const platform::ui::TouchSet& touches);

    platform::GuardedPtr<CustomSwitchDelegate> m_delegate;
    bool m_bOnState = false;
    platform::ui::View* m_switchOnOffBgView = nullptr;
    platform::ui::ImageView* m_switchOnImgView = nullptr;
    platform::ui::ImageView* m_switchOffImgView = nullptr;
    platform::ui::ImageView* m_switchImgView = nullptr;
    platform::ui::Point m_ptTouchStart;
    bool m_bTouchValid = false;
    bool m_bMoved = false;
};
