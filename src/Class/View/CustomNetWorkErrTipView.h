#pragma once
// The panel pages show when they cannot reach the service, in one of the
// looks chosen at creation: the offline tip (type 0) with a go-to-offline
// and a try-again button, and the connection-failure tip (type 1), a small
// panel with an icon and one line of white text. Type 2 shows the plain
// view only. Type 3, for web pages, is the offline tip with its try-again
// button alone. Main thread only.
#include "platform/foundation/Guard.h"
#include "platform/ui/View.h"

namespace platform::ui {
class Button;
}

class CustomNetWorkErrTipViewDelegate : public virtual platform::Guarded {
public:
    enum class Operation { OfflineButtonClicked, ReTryButtonClicked };
    virtual void offlineButtonClicked() {}
    virtual void reTryButtonClicked() {}
    virtual bool answers(Operation) const { return true; }
};

class CustomNetWorkErrTipView : public platform::ui::View {
    Q_OBJECT
public:
    enum Type { OfflineTip = 0, ConnectionFailureTip = 1, DataErrorTip = 2, RetryTip = 3 };

    CustomNetWorkErrTipView(const platform::ui::Rect& frame, int type, const QString& failedText);
    // The plain view, nothing added.
    explicit CustomNetWorkErrTipView(const platform::ui::Rect& frame);

    int eType() const { return m_eType; }
    CustomNetWorkErrTipViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(CustomNetWorkErrTipViewDelegate* d) { m_delegate = d; }

    void offlineButtonClicked(platform::ui::Button* sender);
    void reTryButtonClicked(platform::ui::Button* sender);
    void addNetworkErr_GetDataErrorTipView() {}

private:
    void addBackgroundView();
    void addNetworkErr_ConnectionFailureTipView(const QString& text);
    // With the go-to-offline button, or the try-again button alone.
    void addNetworkErr_OfflineTipView(bool withOffline = true);

    int m_eType = 0;
    platform::GuardedPtr<CustomNetWorkErrTipViewDelegate> m_delegate;
};
