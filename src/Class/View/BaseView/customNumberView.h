#pragma once
// A number badge: a background picture with a white number (label tag 1000)
// that can bounce up and down without end. It takes no touches. Main thread
// only.
#include "platform/ui/View.h"

class customNumberView : public platform::ui::View {
    Q_OBJECT
public:
    static constexpr int kNumberTag = 1000;
    static constexpr const char* kBounceKey = "BounceAnimation";

    customNumberView(const platform::ui::Rect& frame, unsigned number);
    // A badge without picture and number.
    explicit customNumberView(const platform::ui::Rect& frame);

    void setNumber(int number);
    // Bounces 3 and then 1.5 points down and up, 2 s a round, until stopped.
    void startAnimation();
    void stopAnimation();

    void touchesBegan(const platform::ui::TouchSet&, const platform::ui::Event*) override {}
    void touchesMoved(const platform::ui::TouchSet&, const platform::ui::Event*) override {}
    void touchesEnded(const platform::ui::TouchSet&, const platform::ui::Event*) override {}
    void touchesCancelled(const platform::ui::TouchSet&, const platform::ui::Event*) override {}
};
