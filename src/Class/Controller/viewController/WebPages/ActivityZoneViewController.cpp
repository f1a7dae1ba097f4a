/*
 * Builds a fixed-size screen around one web view and keeps its buttons and spinner in step with
 * loading. viewDidLoad lays out the views and starts the first request; webViewShouldStart decides
 * what may load, and the finish and fail callbacks both end in updateButtons. onClose stops the
 * load, takes a presented page away and posts the dismissal notification. The flag behind
 * isBeingPresented is one for the whole file, not one per page.
 */
#include "Class/Controller/viewController/WebPages/ActivityZoneViewController.h"

#include "Class/Controller/viewController/WebPages/WebPageLinks.h"
#include "Class/Controller/viewController/WebPages/WebPageServices.h"
#include "modules/Utility/Classes/Additions/URLAdditions.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;

namespace {
// An activity page has loaded its view and not closed since.
bool activityZoneBeingPresented = false;
constexpr int kActivityZoneWaitingTag = 101;
constexpr double kActivityZoneTimeout = 15.0;

// The button has no superview until the caller adds it to one. The lighter grey marks the disabled
// state, in which back and forward start.
Button* activityZoneBarButton(const Rect& frame, const QString& title)
{
    Button* button = Button::buttonWithType(ButtonType::Custom);
    button->setFrame(frame);
    button->setTitle(title);
    button->setTitleColor(QColor(56, 56, 56));
    button->setTitleColor(QColor(170, 170, 170), ControlStateDisabled);
    return button;
}
} // namespace

ActivityZoneViewController::ActivityZoneViewController(const QString& activityUrl) : m_activityUrl(activityUrl) {}

ActivityZoneViewController::~ActivityZoneViewController()
{
    // The delegate goes first, so that nothing stopLoading reports can reach a page that is being
    // destroyed. The pointer is null if the view was never loaded or has already gone.
    if (m_webView) {
        m_webView->setDelegate(nullptr);
        m_webView->stopLoading();
    }
    activityZoneBeingPresented = false;
}

bool ActivityZoneViewController::isBeingPresented()
{
    return activityZoneBeingPresented;
}

// The page's own layout: the bar across the top with the title in its
// middle, the web view below it.
void ActivityZoneViewController::viewDidLoad()
{
    // Laid out for a 1024 by 768 landscape screen: 20 + 748 = 768, and inside the view the 56 high
    // bar and the 692 high web view make up the 748.
    view()->setFrame(Rect(0, 20, 1024, 748));
    view()->setBackgroundColor(QColor(Qt::white));
    m_toolBar = new ImageView(Rect(0, 0, 1024, 56));
    m_toolBar->setImage(Image::named(QStringLiteral("TopBar-Bg.png")).stretchable(1, 28));
    view()->addSubview(m_toolBar);

    // Centred on the bar, as 200 + 624 / 2 = 512, and clear of the buttons, which end at 150 on
    // the left and begin again at 874.
    m_titleLbl = new Label(Rect(200, 3, 624, 50));
    m_titleLbl->setTextAlignment(TextAlignment::Center);
    m_titleLbl->setBackgroundColor(QColor(Qt::transparent));
    view()->addSubview(m_titleLbl);

    m_backBtn = activityZoneBarButton(Rect(20, 10, 60, 36), QStringLiteral("后退"));
    m_backBtn->addTarget(this, &ActivityZoneViewController::onGoBack, ControlEventTouchUpInside);
    m_forwardBtn = activityZoneBarButton(Rect(90, 10, 60, 36), QStringLiteral("前进"));
    m_forwardBtn->addTarget(this, &ActivityZoneViewController::onGoForward, ControlEventTouchUpInside);
    Button* refresh = activityZoneBarButton(Rect(874, 10, 60, 36), QStringLiteral("刷新"));
    refresh->addTarget(this, &ActivityZoneViewController::onUpdate, ControlEventTouchUpInside);
    Button* close = activityZoneBarButton(Rect(944, 10, 60, 36), QStringLiteral("关闭"));
    close->addTarget(this, &ActivityZoneViewController::onClose, ControlEventTouchUpInside);
    for (Button* b : {m_backBtn.data(), m_forwardBtn.data(), refresh, close})
        view()->addSubview(b);

    m_webView = new WebView(Rect(0, 56, 1024, 692));
    m_webView->setDelegate(this, this);
    view()->insertSubviewBelow(m_webView, m_toolBar);

    m_waiting = new ActivityIndicatorView(ActivityIndicatorViewStyle::Gray);
    m_waiting->setFrame(Rect(0, 0, 60, 60));
    m_waiting->setCenter(Point(view()->bounds().width() / 2, view()->bounds().height() / 2));
    m_waiting->setBackgroundColor(QColor(Qt::transparent));
    m_waiting->setTag(kActivityZoneWaitingTag);
    m_waiting->setHidesWhenStopped(true);
    view()->addSubview(m_waiting);

    m_backBtn->setEnabled(false);
    m_forwardBtn->setEnabled(false);
    // Read only here, so both the title and setNeedPresented must be set before the view loads; a
    // page not marked as presented shows an empty title.
    m_titleLbl->setText(m_needPresented ? m_activityWebTitle : QString());

    WebRequest request;
    request.url = QUrl(m_activityUrl);
    request.timeoutInterval = kActivityZoneTimeout;
    // Started before the request, so that a load failing at once still finds the spinner running
    // and hides it.
    showWaitingView();
    m_webView->loadRequest(request);
    m_webView->setBackgroundColor(QColor(Qt::transparent));
    m_webView->setScalesPageToFit(true);
    activityZoneBeingPresented = true;
}

void ActivityZoneViewController::viewDidUnload()
{
    if (m_webView)
        m_webView->setDelegate(nullptr);
    activityZoneBeingPresented = false;
}

bool ActivityZoneViewController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const
{
    // Portrait alone depends on the flag; other orientations are accepted.
    if (orientation == InterfaceOrientation::Portrait)
        return m_portraitSupported;
    return true;
}

// System links go to the system; action links only from the service's
// pages, to the application; the rest loads.
bool ActivityZoneViewController::webViewShouldStart(WebView* webView, const WebRequest& request, WebNavigationType)
{
    const QString address = request.urlText();
    if (address.isEmpty())
        return false;
    // System links are tested before action links, and returning false keeps the web view on the
    // page it has.
    if (URLAdditions::isAppURL(request.url)) {
        Application::shared().openURL(address);
        return false;
    }
    if (WebPageLinks::takeActionLink(webView, request))
        return false;
    return true;
}

void ActivityZoneViewController::updateButtons()
{
    hideWaitingView();
    // The web view's history is asked again after each load, failed ones included; without a web
    // view the button is disabled.
    if (m_backBtn)
        m_backBtn->setEnabled(m_webView && m_webView->canGoBack());
    if (m_forwardBtn)
        m_forwardBtn->setEnabled(m_webView && m_webView->canGoForward());
}

void ActivityZoneViewController::webViewDidFinishLoad(WebView*)
{
    updateButtons();
}

void ActivityZoneViewController::webViewDidFailLoad(WebView*, const QString&)
{
    updateButtons();
}

void ActivityZoneViewController::onGoBack()
{
    if (!m_webView || !m_webView->canGoBack())
        return;
    m_webView->stopLoading();
    m_webView->goBack();
    // Shown last, because a failure reported for the load just stopped would hide the spinner
    // again through updateButtons.
    showWaitingView();
}

void ActivityZoneViewController::onGoForward()
{
    if (!m_webView || !m_webView->canGoForward())
        return;
    m_webView->stopLoading();
    m_webView->goForward();
    showWaitingView();
}

// Reloads the current page without starting the spinner, unlike the back and forward steps.
void ActivityZoneViewController::onUpdate()
{
    if (!m_webView)
        return;
    m_webView->stopLoading();
    m_webView->reload();
}

void ActivityZoneViewController::onClose()
{
    if (m_webView) {
        m_webView->stopLoading();
        m_webView->setDelegate(nullptr);
    }
    // A page inside a navigation stack is popped, otherwise its presenter dismisses it. When
    // m_needPresented is false the page removes nothing itself, and its holder learns of the close
    // from the notification.
    if (m_needPresented) {
        if (NavigationController* nav = navigationController())
            nav->popViewControllerAnimated(true);
        else if (ViewController* presenter = presentingViewController())
            presenter->dismissViewControllerAnimated(true);
    }
    // Cleared before the post, so an observer that asks isBeingPresented already gets false.
    // m_needPresented is cleared after it, so observers can still read how the page was shown, and
    // a second close does not pop or dismiss again.
    activityZoneBeingPresented = false;
    platform::NotificationCenter::defaultCenter().post(
        QString::fromUtf8(kActivityZoneViewControllerNotificationDidDismiss), this);
    m_needPresented = false;
}

void ActivityZoneViewController::showWaitingView()
{
    if (m_waiting) {
        m_waiting->setHidden(false);
        m_waiting->startAnimating();
    }
}

void ActivityZoneViewController::hideWaitingView()
{
    if (m_waiting) {
        m_waiting->stopAnimating();
        m_waiting->setHidden(true);
    }
}
