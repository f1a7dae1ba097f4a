#pragma once
// An on/off control drawn from coloured rectangles: a strip 1.6 times the
// control's width (on part, knob, off part) slides behind the control's
// clipping frame. Every change of state, by touch or in code, sends
// ValueChanged. Starts on. Main thread only.
#include "platform/ui/Control.h"

class QVSwitch : public platform::ui::Control {
    Q_OBJECT
public:
    static constexpr int kStripTag = 111222334;
    static constexpr int kOnPartTag = 111222335;
    static constexpr int kOffPartTag = 111222336;
    static constexpr int kKnobTag = 111222337;

    explicit QVSwitch(const platform::ui::Rect& frame);

    bool getOn() const { return m_on; }
    bool on() const { return m_on; }
    void setOn(bool on);
    void setOnWidthAnimation(bool on, bool animated);

    void addSubviews();
    void addLeftIcon();
    void addRightIcon();

    void touchesBegan(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;
    void touchesMoved(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;
    void touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;
    void touchesCancelled(const platform::ui::TouchSet&, const platform::ui::Event*) override {}

private:
    platform::ui::View* strip() const { return viewWithTag(kStripTag); }
    void setKnobPressed(bool pressed);

    bool m_on = false;
    platform::ui::Point m_touchPoint;
    platform::ui::Point m_initialCenter;
    bool m_isTouchOnMiddleView = false;
};
