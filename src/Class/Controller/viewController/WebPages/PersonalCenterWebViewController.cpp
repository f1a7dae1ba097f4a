/*
 * Shows one page address at a time, with the web view and the offline placeholder taking turns in
 * the same place. loadWebViewWithUrlString drives it: it stores the address, has myViewWillAppear
 * build whatever view is missing, and then either shows the placeholder or starts a request. A
 * started request puts up the waiting panel and blocks touches on the whole view; the finish and
 * failure callbacks, or the next load, lift both through removeWaitingView. Links clicked in the
 * page pass through webViewShouldStart, which keeps application links out of the web view.
 */
#include "Class/Controller/viewController/WebPages/PersonalCenterWebViewController.h"

#include "Class/Controller/viewController/WebPages/WebWaitingPanel.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/Utility/Classes/Additions/LeavingQuestion.h"
#include "modules/Utility/Classes/Additions/URLAdditions.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

PersonalCenterWebViewController::PersonalCenterWebViewController() = default;

// The delegate goes before the load is stopped, so that stopping cannot call back into a page that
// is being destroyed.
PersonalCenterWebViewController::~PersonalCenterWebViewController()
{
    if (m_webView) {
        m_webView->setDelegate(nullptr);
        m_webView->stopLoading();
    }
}

void PersonalCenterWebViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    view()->setBackgroundColor(Qt::transparent);
    m_portraitSupported = false;
}

// With the pointers cleared, the next myViewWillAppear builds the web view and the placeholder
// afresh instead of using views of the old hierarchy.
void PersonalCenterWebViewController::viewDidUnload()
{
    ViewController::viewDidUnload();
    if (m_webView)
        m_webView->stopLoading();
    m_webView = nullptr;
    m_waitingView = nullptr;
    m_topLogoView = nullptr;
    m_logoView = nullptr;
}

// Both portrait orientations follow m_portraitSupported, which viewDidLoad sets to false; the
// remaining orientations are accepted.
bool PersonalCenterWebViewController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const
{
    if (orientation == InterfaceOrientation::Portrait || orientation == InterfaceOrientation::PortraitUpsideDown)
        return m_portraitSupported;
    return true;
}

// Creates only what is missing, so it may run again while the page is showing;
// loadWebViewWithUrlString relies on that when it is called before the page has appeared.
void PersonalCenterWebViewController::myViewWillAppear()
{
    const Rect bounds = view()->bounds();
    if (m_waitingView)
        m_waitingView->setCenter(Point(bounds.width() / 2, m_waitingView->center().y));
    if (!m_webView) {
        m_webView = new WebView(Rect(0, 0, bounds.width(), bounds.height()));
        m_webView->setBackgroundColor(Qt::transparent);
        m_webView->setOpaque(false);
        m_webView->setDelegate(this, this);
        // Index 0 puts the web view at the bottom. The placeholder outlives myViewWillDisappear,
        // so a web view made later must still slide in underneath it.
        view()->insertSubview(m_webView, 0);
    }
    if (!m_logoView)
        makeOfflinePlaceholder();
    addTopLogoView();
}

void PersonalCenterWebViewController::makeOfflinePlaceholder()
{
    // Takes its frame from the web view, which therefore has to exist before this method is
    // called.
    m_logoView = new View(m_webView->frame());
    m_logoView->setBackgroundColor(Qt::transparent);
    const Point middle(m_logoView->bounds().width() / 2, m_logoView->bounds().height() / 2);
    auto* logo = new ImageView(Image::named(QStringLiteral("Myspace-Logo.png")));
    logo->setFrame(Rect(0, 0, 237, 59));
    // The three items are stacked around the middle. With a view 600 high the middle is 300: the
    // logo is centred at 240, the title one logo height (59) lower at 299, and the text 10 plus a
    // label height (20) lower at 329.
    logo->setCenter(Point(middle.x, middle.y - 60));
    m_logoView->addSubview(logo);
    auto makeLine = [this](const QString& text, Point centre) {
        auto* label = new Label(Rect(0, 0, 500, 20));
        label->setText(text);
        label->setBackgroundColor(Qt::transparent);
        label->setFont(fonts::boldSystemFont(18));
        label->setTextColor(QColor(68, 68, 68));
        label->setTextAlignment(TextAlignment::Center);
        label->setShadowColor(QColor(239, 239, 239));
        label->setShadowOffset(Size(0, 1));
        label->setCenter(centre);
        m_logoView->addSubview(label);
        return label;
    };
    Label* first = makeLine(kOfflineTitle, Point(logo->center().x, logo->center().y + logo->frame().height()));
    makeLine(kOfflineText, Point(first->center().x, first->center().y + 10 + first->frame().height()));
    // Stays hidden until a load finds no network.
    m_logoView->setHidden(true);
    view()->insertSubviewAbove(m_logoView, m_webView);
}

void PersonalCenterWebViewController::myViewWillDisappear()
{
    if (!m_webView)
        return;
    // Nothing may call back from here on, so the delegate is cleared before the load is stopped.
    m_webView->setDelegate(nullptr);
    m_webView->stopLoading();
    // A link in the page may be what takes the page away: the web view goes
    // once that call is over.
    m_webView->removeFromSuperview();
    m_webView->deleteLater();
    m_webView = nullptr;
    // The top logo is a subview of the web view and goes with it; addTopLogoView makes another for
    // the next web view.
    m_topLogoView = nullptr;
}

void PersonalCenterWebViewController::loadWebViewWithUrlString(const QString& url)
{
    m_urlString = url;
    // Done before the early returns below, so a panel left by an earlier load cannot stay up and
    // keep touches blocked when this call loads nothing.
    removeWaitingView();
    if (!m_webView || !m_logoView)
        myViewWillAppear();
    if (ConfigurationCenter::sharedCenter().currentReachabilityStatus() == platform::NotReachable) {
        m_logoView->setHidden(false);
        m_webView->setHidden(true);
        return;
    }
    m_logoView->setHidden(true);
    m_webView->setHidden(false);
    const QUrl address(url);
    if (url.isEmpty() || !address.isValid() || address.scheme().isEmpty())
        return;
    WebRequest request;
    request.url = address;
    request.cachePolicy = WebCachePolicy::UseProtocolCachePolicy;
    request.timeoutInterval = kTimeout;
    // The panel goes up before the request starts, so a load that ends at once still finds a panel
    // to remove.
    addWaitingView(kRefreshing);
    m_webView->loadRequest(request);
}

void PersonalCenterWebViewController::addWaitingView(const QString& text)
{
    if (!m_waitingView) {
        m_waitingView = WebWaitingPanel::make(kWaitingLabelTag);
        const Rect frame = m_waitingView->frame();
        // Centred across the view at a fixed height: in a view 800 wide, a panel 200 wide starts
        // at 300.
        m_waitingView->setFrame(
            Rect((view()->bounds().width() - frame.width()) / 2, 180, frame.width(), frame.height()));
    }
    if (m_waitingView->superview() != view())
        view()->addSubview(m_waitingView);
    WebWaitingPanel::setText(m_waitingView, kWaitingLabelTag, text);
    // Touches are off for the whole view, not just the web view, so every path that ends a load
    // has to reach removeWaitingView.
    view()->setUserInteractionEnabled(false);
}

void PersonalCenterWebViewController::removeWaitingView()
{
    if (m_waitingView) {
        m_waitingView->removeAndDelete();
        m_waitingView = nullptr;
    }
    // Touches are restored even when there was no panel, which makes this method harmless to call
    // twice.
    if (isViewLoaded())
        view()->setUserInteractionEnabled(true);
}

// The web view has no scroll view of its own here: the logo lies above the
// web content's top, where a pull past the top would show it.
void PersonalCenterWebViewController::addTopLogoView()
{
    // Called on appearing and after each finished load; a logo already in place is kept, so they
    // do not pile up.
    if (!m_webView || (m_topLogoView && m_topLogoView->superview()))
        return;
    const Image logo = Image::named(QStringLiteral("Myspace-Logo.png"));
    m_topLogoView = new ImageView(logo);
    // Centred on a width of 823: an image 223 wide starts at 300. The negative top places it above
    // the start of the content.
    m_topLogoView->setFrame(Rect((823 - logo.size().width) / 2, -150, logo.size().width, logo.size().height));
    m_topLogoView->setUserInteractionEnabled(false);
    m_webView->addSubview(m_topLogoView);
}

bool PersonalCenterWebViewController::webViewShouldStart(WebView* webView, const WebRequest& request,
                                                         WebNavigationType)
{
    // Ordinary addresses load in the web view; from here on every path answers false, and the link
    // is handled outside it.
    if (!URLAdditions::isAppURL(request.url))
        return true;
    webView->stopLoading();
    // A page must not start a call, a message or a mail unasked.
    if (LeavingQuestion::leavesForAnotherProgram(request.url)) {
        // One question at a time: a further link that comes while a question is visible is
        // dropped, and the question keeps its first address.
        if (!m_leavingQuestion || !m_leavingQuestion->isVisible())
            m_leavingQuestion = LeavingQuestion::ask(request.url);
        return false;
    }
    const QString address = request.urlText();
    // The shell gets the first chance at the link; the system is asked to open it only when the
    // shell answers false.
    if (!platform::service<PersonalCenterShell>()->showAppStoreConnectWithiTunesUrl(address))
        Application::shared().openURL(address);
    return false;
}

void PersonalCenterWebViewController::webViewDidFinishLoad(WebView*)
{
    removeWaitingView();
    addTopLogoView();
}

void PersonalCenterWebViewController::webViewDidFailLoad(WebView*, const QString&)
{
    // A failed load has to release the touches as well, or the view would stay blocked.
    removeWaitingView();
}
