#pragma once
// The transparent page mask under the open More box: a tap on it closes the
// box. Its touches also go on to the view two levels up and to that view's
// next responder. Main thread only.
#include "platform/ui/View.h"
#include "platform/ui/WeakRef.h"

class customMaskView;

class customMaskViewDelegate {
public:
    virtual ~customMaskViewDelegate() = default;
    virtual void customMaskViewTouched(customMaskView*) {}
};

class customMaskView : public platform::ui::View {
    Q_OBJECT
public:
    explicit customMaskView(const platform::ui::Rect& frame);

    void setDelegate(customMaskViewDelegate* delegate, QObject* guard = nullptr) { m_delegate.set(delegate, guard); }
    customMaskViewDelegate* delegate() const { return m_delegate.get(); }

    void touchesBegan(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;
    void touchesMoved(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;
    void touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;

private:
    template <class Fn>
    void passOn(Fn fn);

    platform::ui::WeakRef<customMaskViewDelegate> m_delegate;
};
