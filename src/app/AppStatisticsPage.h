#pragma once
// The hidden page of the web-page statistics as the application makes it: a
// web view on no screen, the size of the key window, fully transparent,
// whose load's end goes to the Log center. Installed by the client's
// start-up. Main thread only.
#include "modules/LogCenter/LogCenter.h"
#include "platform/foundation/Guard.h"

#include <memory>

namespace platform::ui {
class WebView;
}

class AppStatisticsWebView : public StatisticsWebView {
public:
    AppStatisticsWebView();
    ~AppStatisticsWebView() override;
    void loadRequest(const QUrl& url, double timeout) override;
    void stopLoading() override;
    platform::ui::WebView* webView() const { return m_webView.get(); }

private:
    class Delegate;
    std::unique_ptr<Delegate> m_delegate;
    std::unique_ptr<platform::ui::WebView> m_webView;
    platform::Guard m_guard;
};

class AppStatisticsWebViews : public StatisticsWebViewMaker {
public:
    std::unique_ptr<StatisticsWebView> makeStatisticsWebView() override;
};
