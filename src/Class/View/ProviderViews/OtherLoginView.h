#pragma once
// The page that holds an outside provider's login (type 1) or binding
// (type 2) web page under a title bar with a back button. Its own back
// flips back to the view below it in its superview; a host may send the
// back button elsewhere. Main thread only.
#include "Class/View/ProviderViews/ProviderWebPage.h"
#include "platform/ui/View.h"

#include <QPointer>

namespace platform::ui {
class Button;
class Label;
}

class OtherLoginView : public platform::ui::View {
    Q_OBJECT
public:
    static constexpr int kTag = 1115;
    static constexpr int kTitleBarTag = 2222;

    OtherLoginView(const platform::ui::Rect& frame, int type);
    ~OtherLoginView() override;

    ProviderWebPage* webView() const { return m_webView.data(); }
    platform::ui::Button* backBtn() const { return m_backBtn; }
    platform::ui::Label* titleLabel() const { return m_titleLabel; }
    int type() const { return m_type; }
    // Flips the superview back to the first view below that is not one of
    // the composer's or the overlay's own layers.
    void back();
    void resetWebView();
    void addOtherLoginWebView(const platform::ui::Rect& frame);

private:
    platform::ui::Rect webFrame() const;
    void placeHistoryButtons();

    int m_type = 0;
    QPointer<ProviderWebPage> m_webView;
    platform::ui::Button* m_backBtn = nullptr;
    platform::ui::Label* m_titleLabel = nullptr;
    platform::ui::View* m_titleBar = nullptr;
};
