/*
 * Shows an advert's web page in a bordered panel over a dimmed background, with a spinner, a logo
 * behind the page and a close button. The parts are built when the host view first enters a
 * superview, so loadAdvertPoster() works only after that. The web view then reports back here:
 * webViewShouldStart() decides where an address opens, and the load callbacks switch the spinner
 * and the logo. Callbacks that capture the poster check its guard first, since views can outlive
 * it.
 */
#include "modules/AdvertSystem/AdvertSystem/Web/ASAdvertWebPoster.h"

#include "modules/Utility/Classes/Additions/LeavingQuestion.h"
#include "modules/Utility/Classes/Additions/URLEncoding.h"
#include "modules/Utility/Classes/GrowlView/QVActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

using namespace platform::ui;

namespace {

// The poster's view: it builds the poster's parts when it first moves into a superview.
class AdvertWebPosterHostView : public View {
public:
    explicit AdvertWebPosterHostView(const Rect& frame) : View(frame) {}
    std::function<void()> moved;
    void didMoveToSuperview() override
    {
        // This is also called when the view leaves its superview, which the superview test filters
        // out. Being added again calls build() again, so build() must stand repetition.
        if (superview() && moved)
            moved();
    }
};

} // namespace

ASAdvertWebPoster::ASAdvertWebPoster(const Rect& frame)
{
    auto* host = new AdvertWebPosterHostView(frame);
    host->moved = [this, alive = m_guard.ref()] {
        if (alive.alive())
            build();
    };
    host->setClipsToBounds(true);
    host->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    m_view = host;
}

ASAdvertWebPoster::~ASAdvertWebPoster()
{
    if (m_question)
        m_question->dismissWithClickedButtonIndex(0, false);
    if (m_view) {
        // The callback refers to the poster and is dropped before the poster goes. A view that
        // sits in a superview is left to it; one without a superview is deleted here.
        static_cast<AdvertWebPosterHostView*>(m_view.data())->moved = nullptr;
        if (!m_view->superview())
            delete m_view.data();
    }
}

View* ASAdvertWebPoster::view()
{
    return m_view.data();
}

QVActivityIndicatorView* ASAdvertWebPoster::spinner() const
{
    return m_spinner.data();
}

ImageView* ASAdvertWebPoster::logo() const
{
    return m_logo.data();
}

Button* ASAdvertWebPoster::closeButton() const
{
    return m_closeButton.data();
}

AlertView* ASAdvertWebPoster::leavingQuestion() const
{
    return m_question.data();
}

void ASAdvertWebPoster::build()
{
    m_view->setBackgroundColor(QColor(0, 0, 0, int(255 * 0.4)));
    const Rect bounds = m_view->bounds();
    // Every part is made only if it is missing, so a second call adds no duplicates. The order
    // matters, as later subviews lie on top: logo, then web view, then spinner.
    if (!m_panel) {
        // Centres the panel: in bounds of 1024 by 768 its origin is (117, 129). The four flexible
        // margins keep it centred when the host is resized.
        auto* panel = new View(Rect((bounds.width() - 790) / 2, (bounds.height() - 510) / 2, 790, 510));
        panel->setAutoresizingMask(AutoresizingFlexibleLeftMargin | AutoresizingFlexibleRightMargin
                                   | AutoresizingFlexibleTopMargin | AutoresizingFlexibleBottomMargin);
        panel->setBackgroundColor(QColor(37, 40, 42));
        panel->setBorder(1, QColor(190, 190, 190));
        m_view->addSubview(panel);
        m_panel = panel;
    }
    const Rect panelBounds = m_panel->bounds();
    if (!m_logo) {
        auto* logo = new ImageView(Image::named(QStringLiteral("QMPlayerLoadingView_bg_iPad.png")));
        logo->setCenter(Point(panelBounds.width() / 2, panelBounds.height() / 2 - 12));
        m_panel->addSubview(logo);
        m_logo = logo;
    }
    if (!m_webView) {
        auto* web = new WebView(panelBounds);
        // The web view covers the whole panel, so it has to be see-through for the logo beneath to
        // show until a page has loaded.
        web->setOpaque(false);
        web->setBackgroundColor(Qt::transparent);
        web->setScalesPageToFit(true);
        web->setDelegate(this, m_guard.ref());
        m_panel->addSubview(web);
        m_webView = web;
    }
    if (!m_spinner) {
        auto* spinner = new QVActivityIndicatorView();
        spinner->setCenter(Point(panelBounds.width() / 2, panelBounds.height() / 2));
        m_panel->addSubview(spinner);
        spinner->startAnimating();
        m_spinner = spinner;
    }
    if (!m_closeButton) {
        auto* close = new Button(Rect(0, 0, 62, 70));
        close->setImage(Image::named(QStringLiteral("History-Icon-Delete.png")));
        const Rect panelFrame = m_panel->frame();
        // The button's centre lies on the panel's top right corner, so part of it reaches outside.
        // It is therefore placed in the host view's coordinates, using the panel's frame and not
        // its bounds. With the panel at (117, 129) the centre is (907, 129).
        close->setCenter(Point(panelFrame.maxX(), panelFrame.minY()));
        close->addTarget(close, [this, alive = m_guard.ref()](Control*, const Event*) {
            if (alive.alive())
                onClose();
        }, ControlEventTouchUpInside);
        m_view->addSubview(close);
        m_closeButton = close;
    }
}

bool ASAdvertWebPoster::loadAdvertPoster(const QString& address)
{
    // The web view exists only once build() has run, so a call before the view is in a superview
    // returns false.
    if (!m_webView || address.isEmpty())
        return false;
    const QUrl url(address, QUrl::StrictMode);
    // An address without a scheme, such as "page.html", is refused because there is no page it
    // could be relative to.
    if (!url.isValid() || url.scheme().isEmpty())
        return false;
    WebRequest request;
    request.url = url;
    // Only a web page opens in the panel.
    return m_webView->loadRequest(request);
}

void ASAdvertWebPoster::onClose()
{
    // Only passes the wish to close on to the owner; the view is not taken down here.
    if (closed)
        closed(this);
}

bool ASAdvertWebPoster::webViewShouldStart(WebView*, const WebRequest& request, WebNavigationType)
{
    // There are three outcomes: an ordinary page address loads in the panel, one that leaves for
    // another program raises a question first, and any other app address goes straight to the
    // system. The last two return false, so the panel keeps its present page.
    if (!UrlComponents::isAppUrlString(request.urlText()))
        return true;
    if (LeavingQuestion::leavesForAnotherProgram(request.url)) {
        // A page must not start a call, a message or a mail unasked: the
        // address leaves the client only once the user agrees.
        askToOpenOutside(request.url);
        return false;
    }
    // The store's pages open in the system.
    Application::shared().openURL(request.urlText());
    return false;
}

void ASAdvertWebPoster::askToOpenOutside(const QUrl& address)
{
    // While a question is showing, further requests are dropped, so a page that keeps asking
    // cannot pile up alerts or swap the address under the user's eyes.
    if (m_question && m_question->isVisible())
        return;
    m_question = LeavingQuestion::ask(address);
}

void ASAdvertWebPoster::webViewDidStartLoad(WebView*)
{
    // Runs for each load, so following a link inside the page brings the spinner back after an
    // earlier load has hidden it.
    if (m_spinner) {
        m_spinner->setHidden(false);
        m_spinner->startAnimating();
    }
}

void ASAdvertWebPoster::webViewDidFinishLoad(WebView*)
{
    if (m_spinner) {
        m_spinner->stopAnimating();
        m_spinner->setHidden(true);
    }
    // The logo is not shown again afterwards: later loads bring back the spinner alone, over the
    // page.
    if (m_logo)
        m_logo->setHidden(true);
}

// The logo is left as it is, so when the first load fails the panel still shows it instead of
// being blank.
void ASAdvertWebPoster::webViewDidFailLoad(WebView*, const QString&)
{
    if (m_spinner) {
        m_spinner->stopAnimating();
        m_spinner->setHidden(true);
    }
}

namespace AdvertSystem {

std::unique_ptr<ASAdvertWebPosterView> makeAdvertWebPoster(const Rect& frame)
{
    return std::make_unique<ASAdvertWebPoster>(frame);
}

} // namespace AdvertSystem
