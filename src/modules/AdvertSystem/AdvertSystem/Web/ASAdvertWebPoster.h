#pragma once
// The panel in which an advert's click-through page opens: a framed web
// page over a dimmed background with a close button. Store pages of the
// page open in the system; its "mailto", "tel" and "sms" links too, once
// the user has agreed.
//
// Owned by the main thread: the owner holds this object, the view it is
// put in holds the view.
#include "modules/AdvertSystem/AdvertSystem/Classes/ASAdvertInterfaces.h"
#include "platform/foundation/Guard.h"
#include "platform/ui/web/WebView.h"

#include <QPointer>
#include <QUrl>

namespace platform::ui {
class AlertView;
class Button;
class ImageView;
}
class QVActivityIndicatorView;

class ASAdvertWebPoster : public ASAdvertWebPosterView, public platform::ui::WebViewDelegate {
public:
    explicit ASAdvertWebPoster(const platform::ui::Rect& frame);
    ~ASAdvertWebPoster() override;

    platform::ui::View* view() override;
    // NO before the panel is built (the view not yet in a superview), for
    // an empty text or one that is not an address.
    bool loadAdvertPoster(const QString& address) override;
    void onClose() override;

    bool webViewShouldStart(platform::ui::WebView* webView, const platform::ui::WebRequest& request,
                            platform::ui::WebNavigationType type) override;
    void webViewDidStartLoad(platform::ui::WebView* webView) override;
    void webViewDidFinishLoad(platform::ui::WebView* webView) override;
    // The web view shows the network tip in the page's place: the spinner stops.
    void webViewDidFailLoad(platform::ui::WebView* webView, const QString& error) override;

    // Parts, for tests.
    platform::ui::WebView* webView() const { return m_webView.data(); }
    platform::ui::View* panel() const { return m_panel.data(); }
    QVActivityIndicatorView* spinner() const;
    platform::ui::ImageView* logo() const;
    platform::ui::Button* closeButton() const;
    // The question about leaving the client for an address, while it is shown.
    platform::ui::AlertView* leavingQuestion() const;

    // Builds the parts once; called when the view moves into a superview.
    void build();

private:
    void askToOpenOutside(const QUrl& address);

    QPointer<platform::ui::View> m_view;
    QPointer<platform::ui::View> m_panel;
    QPointer<platform::ui::WebView> m_webView;
    QPointer<QVActivityIndicatorView> m_spinner;
    QPointer<platform::ui::ImageView> m_logo;
    QPointer<platform::ui::Button> m_closeButton;
    QPointer<platform::ui::AlertView> m_question;
    platform::Guard m_guard;
};

namespace AdvertSystem {
// The maker of the click-through panel, for QMPlayerAdvertFactory::webPoster.
std::unique_ptr<ASAdvertWebPosterView> makeAdvertWebPoster(const platform::ui::Rect& frame);
} // namespace AdvertSystem
