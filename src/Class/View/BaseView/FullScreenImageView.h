#pragma once
// A picture in a carousel that reports a tap as the index tag - 1, unless
// the scroll view it sits in is tracking, dragging or decelerating. Main
// thread only.
#include "platform/foundation/Guard.h"
#include "platform/ui/ImageView.h"

class FullScreenImageViewDelegate : public platform::Guarded {
public:
    virtual void coverDidClick(int index) = 0;
};

class FullScreenImageView : public platform::ui::ImageView {
    Q_OBJECT
public:
    explicit FullScreenImageView(const platform::ui::Rect& frame);

    FullScreenImageViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(FullScreenImageViewDelegate* d) { m_delegate = d; }

    void touchesBegan(const platform::ui::TouchSet&, const platform::ui::Event*) override {}
    void touchesMoved(const platform::ui::TouchSet&, const platform::ui::Event*) override {}
    void touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;
    void touchesCancelled(const platform::ui::TouchSet&, const platform::ui::Event*) override {}

private:
    platform::GuardedPtr<FullScreenImageViewDelegate> m_delegate;
};
