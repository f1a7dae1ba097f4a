#pragma once
// A pane of the singing-contest page: a web view that loads a text address
// with the protocol's cache policy and a time-out of 5 s, and whose
// scrolling can be turned off. Main thread only.
#include "platform/ui/web/WebView.h"

class CVWebView : public platform::ui::WebView {
    Q_OBJECT
public:
    static constexpr double kTimeoutInterval = 5;

    explicit CVWebView(const platform::ui::Rect& frame = platform::ui::Rect()) : WebView(frame) {}
    // Nothing for an empty address or one that does not read as an address.
    void loadURLWithString(const QString& address);
    void disableWebScroll() { setScrollEnabled(false); }
};
