#pragma once
// The web view in which an outside provider's login and binding pages run.
// It loads the service's first page of the flow, lets the pages (and the
// provider's own pages between them) go their way, and when the service's
// callback page has loaded reads the page's text, the service's JSON
// answer, and hands it to the user centre: a login callback
// ("<host>/third/callback.json") to the login manager, a bind callback
// ("<host>/third/sinacallback.json", "<host>/third/qqcallback.json") to the
// share manager. The outcome is posted under the notification name given
// with the page, "kResponseItem" holding the response item: return code 0
// with the account (login) or the bind answer's attachment (bind), -500 with
// the failure dictionary.
//
// It is its own page delegate. Its back and forward buttons are made for
// the hosting view to place (they are the hosting view's once it adds them)
// and are enabled while the page history allows. Main thread only.
#include "modules/UserCenter/UserCenter/ProviderItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/web/WebView.h"

#include <QPointer>
#include <QString>

namespace platform::ui {
class ActivityIndicatorView;
}

class UserCenterWebView : public platform::ui::WebView, private platform::ui::WebViewDelegate {
    Q_OBJECT
public:
    explicit UserCenterWebView(const platform::ui::Rect& frame = platform::ui::Rect());
    ~UserCenterWebView() override;

    // Nothing happens when the address, the provider or the name is missing.
    void loadWebViewWithUrlString(const QString& url, const ProviderItemPtr& provider,
                                  const QString& callBackNotification);
    // Does nothing: a bind's result comes from its callback page.
    void getBindSuccessWithString(const QString& text) { Q_UNUSED(text); }

    // The text with every tag ("<" through the next ">") removed.
    static QString removeJSCode(const QString& text);
    // The page's text as the service wrote it: tags removed, then the
    // entities of the markup ("&amp;", "&lt;", "&#38;", ...) read back.
    static QString pageTextFromHTML(const QString& html);
    static bool isOtherLoginCallback(const QString& url);
    static bool isOtherBindCallback(const QString& url);

    platform::ui::ActivityIndicatorView* actionSheet() const { return m_actionSheet; }
    platform::ui::Button* backBtn() const { return m_backBtn.data(); }
    platform::ui::Button* forwardBtn() const { return m_forwardBtn.data(); }
    ProviderItemPtr providerItem() const { return m_providerItem; }
    QString callBackNotification() const { return m_callBackNotification; }
    // Kept for the hosting view; the web view never calls it.
    QObject* userCenterWebViewDelegate() const { return m_userCenterWebViewDelegate.data(); }
    void setUserCenterWebViewDelegate(QObject* delegate) { m_userCenterWebViewDelegate = delegate; }

private:
    void webViewDidFinishLoad(platform::ui::WebView* webView) override;
    // The view shows the network tip in the page's place: the spinner stops.
    void webViewDidFailLoad(platform::ui::WebView* webView, const QString& error) override;
    // Reads the callback page and hands its text on.
    void readCallbackPage(bool login);
    void updateHistoryButtons();

    platform::ui::ActivityIndicatorView* m_actionSheet = nullptr;
    QPointer<platform::ui::Button> m_backBtn;
    QPointer<platform::ui::Button> m_forwardBtn;
    ProviderItemPtr m_providerItem;
    QString m_callBackNotification;
    QPointer<QObject> m_userCenterWebViewDelegate;
};
