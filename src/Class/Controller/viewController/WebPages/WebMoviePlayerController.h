#pragma once
// Downloads one web page into a file of the application's temporary folder
// and shows it in a full-screen web view under a "返回" button. Each page
// downloads afresh into a file named after its address, and is shown with
// its own address as base, so its relative links and scripts resolve as on
// the web. Main thread only.
#include "modules/NimbHTTPRequest/NimbHTTPRequest.h"
#include "modules/NimbHTTPRequest/NimbHTTPRequestDelegate.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/web/WebView.h"

#include <QPointer>
#include <QUrl>

class WebMoviePlayerController : public platform::ui::ViewController,
                                 public platform::ui::WebViewDelegate,
                                 public NimbHTTPRequestDelegate {
    Q_OBJECT
public:
    // The download starts at once, before any view exists.
    explicit WebMoviePlayerController(const QUrl& webURL);
    ~WebMoviePlayerController() override;

    // The stored page and its temporary download file.
    QString getDesDirectoryPath() const;
    QString getTmpDirectoryPath() const;
    void removeWebHTML();

    platform::ui::WebView* webView() const { return m_webView; }
    platform::ui::ActivityIndicatorView* waitView() const { return m_waitView; }
    bool downloadFinished() const { return m_downloaded; }

    void viewDidLoad() override;
    void viewDidUnload() override;
    void GoBack();

    // Download.
    void requestFinished(NimbHTTPRequest& request) override;
    void requestFailed(NimbHTTPRequest& request) override;
    // Web view.
    void webViewDidStartLoad(platform::ui::WebView* webView) override;
    void webViewDidFinishLoad(platform::ui::WebView* webView) override;
    void webViewDidFailLoad(platform::ui::WebView* webView, const QString& error) override;
    void ErrReport(const QString& error);

private:
    void showStoredPage();

    QUrl m_webURL;
    NimbHTTPRequest::Ptr m_webRequest;
    bool m_downloaded = false;
    QPointer<platform::ui::WebView> m_webView;
    QPointer<platform::ui::ActivityIndicatorView> m_waitView;
};
