#pragma once
// The client's page for web content: a head bar (back button, a title or an
// address field, optionally refresh, back and forward buttons, and on theme
// pages a button to the theme list) over a web view. Every address the page
// loads itself gets the client's parameters appended (the user's identity
// only for the service's own hosts); a load gives up after 15 s. Action links
// of the service's pages are not loaded but handed to the application's
// open-URL entry; an owner may refuse other navigations through its
// delegate. Main thread only.
#include "Class/Controller/viewController/STTabBarController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WeakRef.h"
#include "platform/ui/web/WebView.h"

#include <QPointer>
#include <QString>

class ActionTargets;

class WebViewController;

class WebViewControllerDelegate {
public:
    virtual ~WebViewControllerDelegate() = default;
    virtual bool webViewControllerShouldStartLoad(WebViewController* page, const platform::ui::WebRequest& request,
                                                  platform::ui::WebNavigationType type)
    {
        Q_UNUSED(page); Q_UNUSED(request); Q_UNUSED(type); return true;
    }
};

class WebViewController : public platform::ui::ViewController,
                          public platform::ui::WebViewDelegate,
                          public platform::ui::TextFieldDelegate,
                          public ActionWebPageRole {
    Q_OBJECT
public:
    // The action-URL entry: with `encode` the texts (but moreArg) are first
    // freed of percent escapes.
    WebViewController(const QString& url, const QString& webType, const QString& configs, const QString& title,
                      const QString& moreArg, bool encode = true);
    // Page type 0; the address field and the navigation buttons, or the
    // navigation buttons alone.
    WebViewController(const QString& url, const QString& title, bool needsAddrField);
    // Without address and title; with delayLoad nothing loads until openUrl.
    static WebViewController* withAddrSwitch(bool needsAddrField, bool delayLoad);
    ~WebViewController() override;

    // The page as an action's target: opened (or reloaded in place) with the
    // address, web type, configuration mask, title and further arguments.
    static void registerActionTargets(ActionTargets& targets);

    void setDelegate(WebViewControllerDelegate* delegate, QObject* guard = nullptr) { m_delegate.set(delegate, guard); }

    void reloadWithURL(const QString& url, const QString& webType, const QString& configs, const QString& title,
                       const QString& moreArg);
    // Only "http://" addresses; others get an alert and change nothing.
    void openUrl(const QString& url);
    void closeWithAnimation(bool animated) override;
    void setWebTitle(const QString& title);

    QString webUrl() const { return m_webUrl; }
    QString webTitle() const { return m_webTitle; }
    int h5WebType() const { return m_h5WebType; }
    int webConfig() const { return m_webConfig; }
    bool showsAddressField() const { return m_showAddressField; }
    bool showsNavigationViews() const { return m_showNavigationViews; }
    bool isClientOriginatedAction() const { return m_clientOriginatedAction; }
    platform::ui::WebView* webView() const { return m_webView; }
    platform::ui::Label* titleLabel() const { return m_titleLabel; }
    platform::ui::TextField* addressField() const { return m_addressField; }
    platform::ui::Button* historyThemeButton() const { return m_historyThemeBtn; }
    platform::ui::Button* webBackButton() const { return m_webBackBtn; }
    platform::ui::Button* webForwardButton() const { return m_webForwardBtn; }
    platform::ui::View* waitingView() const { return m_waitingView; }

    void viewDidLoad() override;
    void viewDidUnload() override;
    bool shouldAutorotateToInterfaceOrientation(platform::ui::InterfaceOrientation orientation) const override;

    // Web view.
    bool webViewShouldStart(platform::ui::WebView* webView, const platform::ui::WebRequest& request,
                            platform::ui::WebNavigationType type) override;
    void webViewDidStartLoad(platform::ui::WebView* webView) override;
    void webViewDidFinishLoad(platform::ui::WebView* webView) override;
    void webViewDidFailLoad(platform::ui::WebView* webView, const QString& error) override;
    // Address field.
    bool textFieldShouldBeginEditing(platform::ui::TextField* field) override;
    bool textFieldShouldReturn(platform::ui::TextField* field) override;

    void backButtonClicked();
    void historyThemeButtonClicked();
    void onGoBack();
    void onGoForward();
    void onUpdate();

    static void showPlayErrAlert();

private:
    void setFields(const QString& url, const QString& webType, const QString& configs, const QString& title,
                   const QString& moreArg, bool encode);
    void createWebView();
    void addHeadBar();
    void removeHeadBar();
    void loadWebView();
    void loadEnded();
    void addWaitingView(const QString& text);
    void removeWaitingView();

    WebViewControllerDelegate* delegate() const { return m_delegate.get(); }

    QString m_webUrl;
    // The address last loaded, before the client's parameters were added.
    QString m_givenUrl;
    QString m_webTitle;
    int m_h5WebType = 0;
    int m_webConfig = 0;
    bool m_showAddressField = false;
    bool m_showNavigationViews = false;
    bool m_clientOriginatedAction = false;
    bool m_delayLoad = false;
    platform::ui::WeakRef<WebViewControllerDelegate> m_delegate;

    QPointer<platform::ui::WebView> m_webView;
    QPointer<platform::ui::View> m_headContentView;
    QPointer<platform::ui::Label> m_titleLabel;
    QPointer<platform::ui::Button> m_historyThemeBtn;
    QPointer<platform::ui::TextField> m_addressField;
    QPointer<platform::ui::Button> m_webRefreshBtn;
    QPointer<platform::ui::Button> m_webBackBtn;
    QPointer<platform::ui::Button> m_webForwardBtn;
    QPointer<platform::ui::ImageView> m_bgImageView;
    QPointer<platform::ui::View> m_waitingView;
};
