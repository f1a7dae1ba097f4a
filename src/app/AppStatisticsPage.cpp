/*
 * Loads statistics addresses in an invisible web view and tells the shared Log center when a load
 * finishes or fails. The delegate passes on neither the view nor the error text.
 */
#include "AppStatisticsPage.h"

#include "platform/ui/Window.h"
#include "platform/ui/web/WebView.h"

using namespace platform::ui;

class AppStatisticsWebView::Delegate : public WebViewDelegate {
public:
    void webViewDidFinishLoad(WebView*) override { LogCenter::sharedCenter().webViewDidFinishLoad(); }
    void webViewDidFailLoad(WebView*, const QString&) override { LogCenter::sharedCenter().webViewDidFailLoad(); }
};

AppStatisticsWebView::AppStatisticsWebView() : m_delegate(std::make_unique<Delegate>())
{
    // The frame is taken once, here; without a key window it is an empty rectangle.
    const Window* key = Window::keyWindow();
    m_webView = std::make_unique<WebView>(key ? key->frame() : Rect());
    m_webView->setAlpha(0);
    m_webView->setDelegate(m_delegate.get(), m_guard.ref());
}

AppStatisticsWebView::~AppStatisticsWebView()
{
    // Members are destroyed in reverse order, the guard first, so the view lets go of the delegate
    // while all three still exist.
    m_webView->setDelegate(nullptr, m_guard.ref());
}

void AppStatisticsWebView::loadRequest(const QUrl& url, double timeout)
{
    WebRequest request;
    request.url = url;
    request.cachePolicy = WebCachePolicy::ReloadIgnoringLocalCacheData;
    request.timeoutInterval = timeout;
    m_webView->loadRequest(request);
}

void AppStatisticsWebView::stopLoading()
{
    m_webView->stopLoading();
}

std::unique_ptr<StatisticsWebView> AppStatisticsWebViews::makeStatisticsWebView()
{
    return std::make_unique<AppStatisticsWebView>();
}
