#pragma once
// The panel pages show when they cannot reach the service, in one of the
// looks chosen at creation: the offline tip (type 0) with a go-to-offline
// and a try-again button, and the connection-failure tip (type 1), a small
// panel with an icon and one line of white text. Type 2 shows the plain
// view only. Type 3, for web pages, is the offline tip with its try-again
// button alone. The offline tips keep their parts around their middle
// whatever height they are given, so a page can fit one whole (buttons and
// all) in the room it has; below kOfflineTipContentHeight it leaves out its
// icon, down to kOfflineTipCompactHeight. Main thread only.
#include "platform/foundation/Guard.h"
#include "platform/ui/View.h"

#include <QPointer>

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
    // The height the offline tip's parts take, icon to buttons.
    static constexpr double kOfflineTipContentHeight = 230;
    // The height its two lines and its buttons take without the icon.
    static constexpr double kOfflineTipCompactHeight = 120;

    CustomNetWorkErrTipView(const platform::ui::Rect& frame, int type, const QString& failedText);
    // The plain view, nothing added.
    explicit CustomNetWorkErrTipView(const platform::ui::Rect& frame);
    // The whole size of the retry tip: room for its icon.
    static constexpr platform::ui::Size kRetryTipSize{460, 300};

    // The lists' tip with its retry alone, for a page with no offline list
    // to send the user to: of `size`, centred at `centre` of `parent`.
    static CustomNetWorkErrTipView* addRetryTip(platform::ui::View* parent, platform::ui::Point centre,
                                                CustomNetWorkErrTipViewDelegate* delegate,
                                                platform::ui::Size size = kRetryTipSize);
    // Takes the tip off its parent and frees it once the event in hand is
    // over (the tip's own retry may be what runs); `tip` is null after.
    static void removeRetryTip(QPointer<CustomNetWorkErrTipView>& tip);

    int eType() const { return m_eType; }
    CustomNetWorkErrTipViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(CustomNetWorkErrTipViewDelegate* d) { m_delegate = d; }

    void offlineButtonClicked(platform::ui::Button* sender);
    void reTryButtonClicked(platform::ui::Button* sender);
    void addNetworkErr_GetDataErrorTipView() {}

    void layoutSubviews() override;

private:
    void addBackgroundView();
    void addNetworkErr_ConnectionFailureTipView(const QString& text);
    // With the go-to-offline button, or the try-again button alone.
    void addNetworkErr_OfflineTipView(bool withOffline = true);

    int m_eType = 0;
    // The offline tip's parts, placed around the middle at each layout.
    QPointer<platform::ui::View> m_icon;
    QPointer<platform::ui::View> m_title;
    QPointer<platform::ui::View> m_subtitle;
    QPointer<platform::ui::View> m_offlineButton;
    QPointer<platform::ui::View> m_retryButton;
    platform::GuardedPtr<CustomNetWorkErrTipViewDelegate> m_delegate;
};
