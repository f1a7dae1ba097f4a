#pragma once
// A bare page holding one web view over its whole view; whoever opens it
// loads what it shows. Main thread only.
#include "platform/ui/ViewController.h"
#include "platform/ui/web/WebView.h"

#include <QPointer>

class ThemeWebViewController : public platform::ui::ViewController {
    Q_OBJECT
public:
    ThemeWebViewController() = default;

    // Made with the view.
    platform::ui::WebView* themeWebView() const { return m_themeWebView; }
    void viewDidLoad() override;
    void viewDidUnload() override;

private:
    QPointer<platform::ui::WebView> m_themeWebView;
};
