/*
 * Puts a light ground over the bounds given for a failed web page, with the retry tip in its
 * middle. The ground is the tip's delegate, so the tip's retry call comes back to it and runs the
 * callback that was passed to makeFailureTip.
 */
#include "Class/View/WebPageNetworkTip.h"

#include "Class/View/CustomNetWorkErrTipView.h"

using namespace platform::ui;

namespace {

// The ground the tip lies on, answering its retry.
class WebPageNetworkTipView : public View, public CustomNetWorkErrTipViewDelegate {
public:
    WebPageNetworkTipView(const Rect& frame, std::function<void()> retry) : View(frame), m_retry(std::move(retry))
    {
        setBackgroundColor(QColor(238, 239, 241));
        setClipsToBounds(true);
        auto* tip = new CustomNetWorkErrTipView(Rect(0, 0, 460, 420), CustomNetWorkErrTipView::RetryTip, QString());
        // In a 1024 by 768 ground the centre is (512, 384), so the 460 by 420 tip starts at (282,
        // 174).
        tip->setCenter(Point(frame.width() / 2, frame.height() / 2));
        tip->setAutoresizingMask(AutoresizingFlexibleLeftMargin | AutoresizingFlexibleRightMargin
                                 | AutoresizingFlexibleTopMargin | AutoresizingFlexibleBottomMargin);
        tip->setDelegate(this);
        addSubview(tip);
    }

    void reTryButtonClicked() override
    {
        // Calling an empty std::function would throw, so without a callback the press does
        // nothing.
        if (m_retry)
            m_retry();
    }

private:
    std::function<void()> m_retry;
};

} // namespace

View* WebPageNetworkTips::makeFailureTip(const Rect& bounds, std::function<void()> retry)
{
    return new WebPageNetworkTipView(bounds, std::move(retry));
}
