#pragma once
// A view that shows web pages, over Qt WebEngine. It loads a request (an
// address, a cache policy and a time-out on the wait for the page's answer
// that ends the load as a failure), a file or an HTML text with a base
// address; it stops, reloads and goes back and forward. Before every
// navigation (the first load, a link, a redirect, a frame) its delegate is
// asked whether it may go ahead: "no" cancels it before anything is loaded.
// Addresses of other schemes than the web's (action addresses, "tel:",
// "mailto:") reach the delegate too, before any network attempt; with no
// delegate, the client's own scheme goes to the application's open-URL
// entry and nothing is loaded.
//
// The engine's own widget (on a real display, in a native window of its
// own inside the screen's) sits on the screen's surface over the view's
// place while the view is visible in a window, except where the screen
// draws over the view (views after it, alerts, the status bar): there, and
// wherever the view is not live, drawing the view paints a picture of the
// page, so what lies over it shows and pictures of the screen show it too.
//
// A page that cannot be loaded (no answer, a refused connection, the
// request's time-out) never shows the engine's own error page: the view
// lays the program's tip over its place (WebFailureTipMaker), whose retry
// (and reload()) asks again for what failed; a form whose submission
// failed stays as the user left it and is submitted again.
//
// Every web view of the process shares one private (in-memory) profile.
// Main thread only.
#include "platform/ui/View.h"
#include "platform/ui/WeakRef.h"

#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>

namespace platform::ui {

class Screen;
class WebView;

enum class WebCachePolicy {
    UseProtocolCachePolicy,
    ReloadIgnoringLocalCacheData,
    ReturnCacheDataElseLoad,
};

// What started a navigation.
enum class WebNavigationType { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

struct WebRequest {
    QUrl url;
    WebCachePolicy cachePolicy = WebCachePolicy::UseProtocolCachePolicy;
    // Seconds the page's answer may take, from the engine's start of the
    // request (what the page then loads and shows is not counted); 0 or
    // less: no time-out of our own.
    double timeoutInterval = 60;
    bool mainFrame = true;
    // The address as the page wrote it, where the view knows it (a link of
    // another scheme than the web's): parsing an address into a QUrl loses
    // parts of it (the empty port of "qumavideohd://qva://action.cmd" goes).
    QString text;
    // The address exactly as the page or the caller gave it.
    QString urlText() const { return text.isEmpty() ? url.toString(QUrl::FullyEncoded) : text; }
};

class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    // Whether the web view may load the request.
    virtual bool webViewShouldStart(WebView* webView, const WebRequest& request, WebNavigationType type)
    {
        Q_UNUSED(webView); Q_UNUSED(request); Q_UNUSED(type); return true;
    }
    virtual void webViewDidStartLoad(WebView* webView) { Q_UNUSED(webView); }
    virtual void webViewDidFinishLoad(WebView* webView) { Q_UNUSED(webView); }
    virtual void webViewDidFailLoad(WebView* webView, const QString& error) { Q_UNUSED(webView); Q_UNUSED(error); }
};

class WebView : public View {
    Q_OBJECT
public:
    explicit WebView(const Rect& frame = Rect());
    ~WebView() override;

    // Starts the web engine ahead of the first web view (at a quiet moment:
    // it holds the main thread a moment), so that the first page does not
    // hold the screen still while the engine starts. Once per process.
    static void prepareEngine();
    // Prepares the engine once the main screen has painted and then stayed
    // still, with no touch under way, for `seconds`.
    static void prepareEngineWhenQuiet(double seconds = 0.5);

    // Not owned; with a guard, a delegate whose guard is gone is not called.
    void setDelegate(WebViewDelegate* delegate, QObject* guard = nullptr);
    void setDelegate(WebViewDelegate* delegate, platform::GuardRef guard);
    WebViewDelegate* delegate() const { return m_delegate.get(); }

    // Loads a web page (an address platform::isWebAddress takes). Any other
    // address (a local file, a "data:" page, a "javascript:" script, another
    // scheme, no host) is refused: logged, nothing loaded, the delegate told
    // of a failed load; false then, as for an empty or invalid address.
    bool loadRequest(const WebRequest& request);
    void loadHTMLString(const QString& html, const QUrl& baseURL);
    // A local file the client itself chose, shown from its file address.
    void loadFile(const QString& path);
    void stopLoading();
    // After a failed load, retries it (see above).
    void reload();
    void goBack();
    void goForward();
    bool canGoBack() const;
    bool canGoForward() const;
    bool isLoading() const;
    // The last load failed and nothing has been loaded since.
    bool hasFailed() const;
    // The tip shown in place of the page after a failed load, if any.
    View* failureTip() const;
    // The address of the page shown (or being loaded).
    QUrl url() const;
    // The request of the last load asked through loadRequest.
    WebRequest request() const { return m_request; }
    // The page's title as the engine knows it now.
    QString title() const;
    // Runs a script in the page; the answer (its result as text, empty for
    // none) comes later on the main thread, unless the web view is gone.
    void evaluateJavaScript(const QString& script, std::function<void(const QString&)> done);
    // The page's document title, asked of the page ("document.title").
    void documentTitle(std::function<void(const QString&)> done);

    bool scalesPageToFit() const { return m_scalesPageToFit; }
    void setScalesPageToFit(bool on);
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool on);

    // A picture of the page as the engine shows it now, at the view's size
    // (null before the engine has shown anything). Drawing the view on the
    // screen's surface takes one only where the engine's widget does not
    // show the page itself.
    virtual QImage pagePicture() const;

    void drawRect(QPainter& painter, const Rect& rect) override;
    void didMoveToWindow() override;

protected:
    void boundsSizeChanged(Size oldSize) override;

private:
    struct Engine;
    friend struct Engine;
    bool shouldStart(const QUrl& url, WebNavigationType type, bool mainFrame, const QString& text = QString());
    void foreignLinkClicked(const QString& text);
    void loadStarted();
    void loadEnded(bool ok, const QString& error);
    void load(const WebRequest& request);
    void placeEngine();
    // Whether the painter paints the surface of the view's screen (not a picture).
    bool drawsOnSurface(const QPainter& painter) const;
    void watchScreen(Screen* screen);
    void startTimeout(double seconds);
    void showFailure(const QUrl& url);
    void hideFailure();
    void retryFailedLoad();

    std::unique_ptr<Engine> d;
    WeakRef<WebViewDelegate> m_delegate;
    WebRequest m_request;
    bool m_scalesPageToFit = false;
    bool m_scrollEnabled = true;
};

} // namespace platform::ui
