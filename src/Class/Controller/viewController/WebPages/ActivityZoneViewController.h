#pragma once
// A promotion (activity) web page under a bar with back, forward, refresh
// and close buttons. Links to the App Store, mail, telephone or messages go
// to the system, and the service's action links to the application's
// open-URL entry; neither is loaded. Main thread only.
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/web/WebView.h"

#include <QPointer>
#include <QString>

// Posted when an activity page closes (object: the page).
inline constexpr const char* kActivityZoneViewControllerNotificationDidDismiss =
    "ActivityZoneViewControllerNotificationDidDismiss";

class ActivityZoneViewController : public platform::ui::ViewController, public platform::ui::WebViewDelegate {
    Q_OBJECT
public:
    explicit ActivityZoneViewController(const QString& activityUrl);
    ~ActivityZoneViewController() override;

    // An activity page's view is loaded and the page not closed.
    static bool isBeingPresented();

    void setActivityWebTitle(const QString& title) { m_activityWebTitle = title; }
    QString activityWebTitle() const { return m_activityWebTitle; }
    QString activityUrl() const { return m_activityUrl; }
    // The page was presented and takes itself away on close.
    void setNeedPresented(bool on) { m_needPresented = on; }
    bool needPresented() const { return m_needPresented; }

    platform::ui::WebView* activityWebView() const { return m_webView; }
    platform::ui::Label* titleLabel() const { return m_titleLbl; }
    platform::ui::Button* backButton() const { return m_backBtn; }
    platform::ui::Button* forwardButton() const { return m_forwardBtn; }
    platform::ui::ActivityIndicatorView* waitingView() const { return m_waiting; }

    void viewDidLoad() override;
    void viewDidUnload() override;
    bool shouldAutorotateToInterfaceOrientation(platform::ui::InterfaceOrientation orientation) const override;

    bool webViewShouldStart(platform::ui::WebView* webView, const platform::ui::WebRequest& request,
                            platform::ui::WebNavigationType type) override;
    void webViewDidFinishLoad(platform::ui::WebView* webView) override;
    void webViewDidFailLoad(platform::ui::WebView* webView, const QString& error) override;

    void onGoBack();
    void onGoForward();
    void onUpdate();
    void onClose();
    void showWaitingView();
    void hideWaitingView();

private:
    void updateButtons();

    QString m_activityUrl;
    QString m_activityWebTitle;
    bool m_needPresented = false;
    bool m_portraitSupported = true;
    QPointer<platform::ui::WebView> m_webView;
    QPointer<platform::ui::ImageView> m_toolBar;
    QPointer<platform::ui::Label> m_titleLbl;
    QPointer<platform::ui::Button> m_backBtn;
    QPointer<platform::ui::Button> m_forwardBtn;
    QPointer<platform::ui::ActivityIndicatorView> m_waiting;
};
