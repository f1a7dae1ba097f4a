#pragma once
// One web page of the service inside the personal centre's content area:
// the personal centre hands it the feedback or the app-centre address each
// time their row is chosen. It shows a waiting panel while a page loads, an
// offline placeholder in place of the web view when there is no network,
// and loads neither store nor mail, telephone and message links: a store
// link goes to the shell (the store page), the others to the system once
// the user has agreed to leave the client. The web view is
// made when the page appears and dropped when it disappears. Main thread only.
#include "Class/PersonalCenter/PersonalCenterShell.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/web/WebView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <QPointer>


class PersonalCenterWebViewController : public platform::ui::ViewController,
                                        public PersonalCenterHostedPage,
                                        public platform::ui::WebViewDelegate {
    Q_OBJECT
public:
    static constexpr int kWaitingLabelTag = 111;
    static constexpr double kTimeout = 15;
    inline static const QString kOfflineTitle = QStringLiteral("无网络连接");
    inline static const QString kOfflineText = QStringLiteral("只有在连网状态下，才能使用此功能");
    inline static const QString kRefreshing = QStringLiteral("正在刷新");

    PersonalCenterWebViewController();
    ~PersonalCenterWebViewController() override;

    void viewDidLoad() override;
    void viewDidUnload() override;
    bool shouldAutorotateToInterfaceOrientation(platform::ui::InterfaceOrientation orientation) const override;

    // The hosting protocol.
    void myViewWillAppear() override;
    void myViewWillDisappear() override;
    void loadWebViewWithUrlString(const QString& url) override;

    QString urlString() const { return m_urlString; }
    platform::ui::WebView* webView() const { return m_webView.data(); }
    platform::ui::View* logoView() const { return m_logoView.data(); }
    platform::ui::ImageView* waitingView() const { return m_waitingView.data(); }
    platform::ui::ImageView* topLogoView() const { return m_topLogoView.data(); }
    bool portraitSupported() const { return m_portraitSupported; }
    // The question about leaving the client for an address, while it is shown.
    platform::ui::AlertView* leavingQuestion() const { return m_leavingQuestion.data(); }

    void addWaitingView(const QString& text);
    void removeWaitingView();
    void addTopLogoView();

    // WebViewDelegate
    bool webViewShouldStart(platform::ui::WebView* webView, const platform::ui::WebRequest& request,
                            platform::ui::WebNavigationType type) override;
    void webViewDidFinishLoad(platform::ui::WebView* webView) override;
    void webViewDidFailLoad(platform::ui::WebView* webView, const QString& error) override;

private:
    void makeOfflinePlaceholder();

    QString m_urlString;
    bool m_portraitSupported = false;
    QPointer<platform::ui::WebView> m_webView;
    QPointer<platform::ui::ImageView> m_waitingView;
    QPointer<platform::ui::View> m_logoView;
    QPointer<platform::ui::ImageView> m_topLogoView;
    QPointer<platform::ui::AlertView> m_leavingQuestion;
};
