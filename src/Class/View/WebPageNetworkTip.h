#pragma once
// The client's network tip in the place of a web page that could not be
// loaded, for every web view of the client (WebFailureTipMaker): the lists'
// tip (网络连接失败) with its 重新再试 button alone, centred on the lists'
// light ground. Main thread only.
#include "platform/ui/web/WebFailureTip.h"

class WebPageNetworkTips : public platform::ui::WebFailureTipMaker {
public:
    platform::ui::View* makeFailureTip(const platform::ui::Rect& bounds, std::function<void()> retry) override;
};
