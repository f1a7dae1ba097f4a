/*
 * Shows a web page under a head bar whose contents depend on the configuration given with the
 * address. setFields turns the texts into flags, createWebView builds the web view and the bar
 * from those flags, and loadWebView appends the client's parameters and sends the request, so they
 * have to run in that order. reloadWithURL repeats the sequence on a living page, while openUrl
 * changes only the address. During a load the web view's callbacks show and remove the waiting
 * panel, and loadEnded updates the back and forward buttons.
 */
#include "Class/Controller/viewController/WebPages/WebViewController.h"

#include "Class/Controller/viewController/WebPages/WebPageLinks.h"
#include "Class/Controller/viewController/WebPages/WebPageServices.h"
#include "Class/Controller/viewController/WebPages/WebWaitingPanel.h"
#include "modules/ActionCenter/ActionCenter/ActionTargets.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/LogCenter/LogCenter+Browsing.h"
#include "modules/Utility/Classes/Additions/ImageNamed.h"
#include "modules/Utility/Classes/Additions/URLEncoding.h"
#include "modules/Utility/Classes/GrowlView/QVLoadingView.h"
#include "modules/Utility/Classes/M9/M9AlertView.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;

namespace {

constexpr double kWebViewControllerTimeout = 15.0;
constexpr int kWebViewControllerWaitingLabelTag = 1111;
const QString kWebViewControllerLoading = QStringLiteral("正在加载");

QString webViewControllerDecoded(const QString& text)
{
    // A null result from decoding means the original text is kept, so a badly encoded value is not
    // lost.
    const QString decoded = URLEncoding::URLDecodedString(text);
    return decoded.isNull() ? text : decoded;
}

Button* webViewControllerImageButton(const Rect& frame, const QString& image)
{
    Button* button = Button::buttonWithType(ButtonType::Custom);
    button->setFrame(frame);
    button->setBackgroundColor(QColor(Qt::transparent));
    button->setImage(Image::named(image));
    return button;
}

} // namespace

WebViewController::WebViewController(const QString& url, const QString& webType, const QString& configs,
                                     const QString& title, const QString& moreArg, bool encode)
{
    setFields(url, webType, configs, title, moreArg, encode);
}

// "3" asks for the address field and the navigation buttons, "2" for the buttons alone; setFields
// reads them as bits. The values are taken as they are, without percent-decoding.
WebViewController::WebViewController(const QString& url, const QString& title, bool needsAddrField)
    : WebViewController(url, QStringLiteral("0"), needsAddrField ? QStringLiteral("3") : QStringLiteral("2"), title,
                        QString(), false)
{
}

WebViewController* WebViewController::withAddrSwitch(bool needsAddrField, bool delayLoad)
{
    auto* page = new WebViewController(QString(), QString(), needsAddrField);
    // With delayLoad set, viewDidLoad only builds the views, and the first load waits for openUrl
    // or reloadWithURL.
    page->m_delayLoad = delayLoad;
    return page;
}

void WebViewController::registerActionTargets(ActionTargets& targets)
{
    const QString name = QStringLiteral("WebViewController");
    // The page is made with an empty address, for which loadWebView sends nothing; the operation
    // that follows supplies the real one.
    targets.registerPage(name, typeid(WebViewController),
                         [] { return new WebViewController(QString(), QString(), false); });
    // The action layer calls these only with five arguments.
    const auto load = [](WebViewController& page, const QVariantList& a) {
        // Arguments are read by position: address, web type, configuration, title and extra
        // argument. reloadWithURL percent-decodes all but the last.
        page.reloadWithURL(a[0].toString(), a[1].toString(), a[2].toString(), a[3].toString(), a[4].toString());
        return true;
    };
    // Both operation names lead to the same function, since the page already exists by the time
    // either is called.
    targets.registerPageOperation<WebViewController>(name, QStringLiteral("initWithURL:webType:configs:title:moreArg:"),
                                                     load);
    targets.registerPageOperation<WebViewController>(name, QStringLiteral("reloadWithURL:webType:configs:title:moreArg:"),
                                                     load);
}

// The web view and the address field are told to forget this page, because it is their delegate
// and is about to go.
WebViewController::~WebViewController()
{
    if (m_webView) {
        m_webView->stopLoading();
        m_webView->setDelegate(nullptr);
    }
    if (m_addressField)
        m_addressField->setDelegate(nullptr);
}

void WebViewController::setFields(const QString& url, const QString& webType, const QString& configs,
                                  const QString& title, const QString& moreArg, bool encode)
{
    m_webUrl = encode ? webViewControllerDecoded(url) : url;
    // Text that is not a number becomes 0, which means no special type here and, for the
    // configuration below, neither the address field nor the buttons.
    m_h5WebType = (encode ? webViewControllerDecoded(webType) : webType).toInt();
    m_webConfig = (encode ? webViewControllerDecoded(configs) : configs).toInt();
    setWebTitle(encode ? webViewControllerDecoded(title) : title);
    // The configuration is a set of bits: 1 shows the address field, 2 the refresh, back and
    // forward buttons. "3" gives 3 & 1 = 1 and 3 & 2 = 2, so both appear; "2" gives only the
    // buttons.
    m_showAddressField = (m_webConfig & 1) != 0;
    m_showNavigationViews = (m_webConfig & 2) != 0;
    // An empty text or "0" means false, and a number such as "1" means true.
    // historyThemeButtonClicked uses the flag to choose between opening the theme list and going
    // back.
    m_clientOriginatedAction = !moreArg.isEmpty() && moreArg.toInt() != 0;
}

void WebViewController::setWebTitle(const QString& title)
{
    m_webTitle = title;
    // The label exists only while a bar without an address field is up. The stored title serves
    // the next bar that is built.
    if (m_titleLabel)
        m_titleLabel->setText(title);
}

void WebViewController::viewDidLoad()
{
    view()->setFrame(Rect(0, 20, 1024, 748));
    view()->setBackgroundColor(QColor(Qt::white));
    m_bgImageView = new ImageView(Rect(0, 0, 1024, 748));
    m_bgImageView->setImage(Image::named(QStringLiteral("Bg.png")).resizable(EdgeInsets{}));
    view()->insertSubview(m_bgImageView, 0);
    // The views come before the load, because loadWebView does nothing without a web view.
    createWebView();
    if (!m_delayLoad)
        loadWebView();
}

void WebViewController::viewDidUnload()
{
    if (m_webView) {
        // The delegate is cleared before stopping, so ending a load here does not reach the
        // callbacks while the views are being taken down.
        m_webView->setDelegate(nullptr);
        m_webView->stopLoading();
        m_webView->removeAndDelete();
    }
    removeWaitingView();
    // The page's address and title are the page's, not its views': built
    // again when it shows, the page loads the same address under the same
    // title rather than stand blank.
    m_webUrl = m_givenUrl;
    removeHeadBar();
}

bool WebViewController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const
{
    return orientation == InterfaceOrientation::LandscapeLeft || orientation == InterfaceOrientation::LandscapeRight;
}

void WebViewController::createWebView()
{
    // An existing web view is kept, together with its back and forward list; only the bar around
    // it is rebuilt, as new fields may call for other contents.
    if (!m_webView) {
        m_webView = new WebView(Rect(0, 52, 1024, 640));
        m_webView->setBackgroundColor(QColor(Qt::transparent));
        m_webView->setOpaque(false);
        m_webView->setDelegate(this, this);
    }
    removeHeadBar();
    addHeadBar();
    // Placed right above the background and so below the bar added just before. The order shows:
    // the bar is 56 high and the web view starts at 52, so the bar covers its top 4 points.
    if (m_bgImageView)
        view()->insertSubviewAbove(m_webView, m_bgImageView);
    else
        view()->addSubview(m_webView);
}

void WebViewController::removeHeadBar()
{
    // The field may still be in use, so it is cut off from this page before it goes away with the
    // bar.
    if (m_addressField)
        m_addressField->setDelegate(nullptr);
    if (m_headContentView)
        m_headContentView->removeAndDelete();
    m_headContentView = nullptr;
    // These views all sit inside the head content view. Clearing the pointers lets the null checks
    // elsewhere skip them until addHeadBar sets them again.
    m_titleLabel = nullptr;
    m_historyThemeBtn = nullptr;
    m_addressField = nullptr;
    m_webRefreshBtn = nullptr;
    m_webBackBtn = nullptr;
    m_webForwardBtn = nullptr;
}

void WebViewController::addHeadBar()
{
    m_headContentView = new View(Rect(0, 0, 1024, 56));
    m_headContentView->setAutoresizingMask(AutoresizingNone);
    auto* bar = new ImageView(m_headContentView->bounds());
    bar->setImage(Image::named(QStringLiteral("TopBar-Bg.png")).stretchable(1, 28));
    m_headContentView->addSubview(bar);
    view()->addSubview(m_headContentView);

    // The title and the address field share the middle of the bar, so only one of them is made.
    // The label is centred on the page: 100 + 824 / 2 = 512, half of 1024.
    if (!m_showAddressField) {
        m_titleLabel = new Label(Rect(100, 3, 824, 50));
        m_titleLabel->setTextAlignment(TextAlignment::Center);
        m_titleLabel->setBackgroundColor(QColor(Qt::transparent));
        m_titleLabel->setFont(fonts::systemFont(20));
        m_titleLabel->setTextColor(QColor(56, 56, 56));
        m_titleLabel->setShadowOffset(Size(0, 1));
        m_titleLabel->setShadowColor(QColor(198, 200, 203));
        m_titleLabel->setText(m_webTitle);
        m_headContentView->addSubview(m_titleLabel);
    }

    Button* back = Button::buttonWithType(ButtonType::Custom);
    back->setFrame(Rect(30, 16, 33, 26));
    back->setBackgroundImage(Image::named(QStringLiteral("Back.png")));
    back->addTarget(this, &WebViewController::backButtonClicked, ControlEventTouchUpInside);
    m_headContentView->addSubview(back);

    // Only web type 1 gets this button, and only when there is a theme list to open at the time
    // the bar is built.
    if (m_h5WebType == 1 && !platform::service<WebPageServices>()->historyThemeListUrl().isEmpty()) {
        m_historyThemeBtn = Button::buttonWithType(ButtonType::Custom);
        m_historyThemeBtn->setFrame(Rect(879, 0, 155, 53));
        m_historyThemeBtn->setTitle(QStringLiteral("精彩专题"));
        m_historyThemeBtn->setTitleColor(QColor::fromRgbF(0.96f, 0.96f, 0.96f));
        m_historyThemeBtn->setTitleShadowColor(QColor::fromRgbF(0.68f, 0.14f, 0.14f));
        m_historyThemeBtn->titleLabel()->setFont(fonts::systemFont(17));
        m_historyThemeBtn->titleLabel()->setShadowOffset(Size(0, 1));
        m_historyThemeBtn->setBackgroundImage(
            Image::named(QStringLiteral("HomepageTopbar-Bg-User.png")).stretchable(17, 26));
        m_historyThemeBtn->setImage(Image::named(QStringLiteral("Theme-IconHistory.png")));
        m_historyThemeBtn->addTarget(this, &WebViewController::historyThemeButtonClicked, ControlEventTouchUpInside);
        m_headContentView->addSubview(m_historyThemeBtn);
    }

    if (m_showAddressField) {
        m_addressField = new TextField(Rect(81, 15, 763, 30));
        m_addressField->setBorderStyle(TextBorderStyle::RoundedRect);
        m_addressField->setTextColor(QColor(Qt::black));
        m_addressField->setTextAlignment(TextAlignment::Left);
        m_addressField->setBackgroundColor(QColor(Qt::white));
        m_addressField->setPlaceholder(QStringLiteral("<enter a URL>"));
        // The bar is built before loadWebView appends the client's parameters, so the field shows
        // the address as it was given, without passport or token.
        m_addressField->setText(m_webUrl);
        m_addressField->setAutoresizingMask(AutoresizingFlexibleWidth);
        m_addressField->setReturnKeyType(ReturnKeyType::Go);
        m_addressField->setKeyboardType(KeyboardType::URL);
        m_addressField->setClearButtonMode(TextFieldViewMode::Always);
        m_addressField->setDelegate(this, this);
        m_headContentView->addSubview(m_addressField);
    }

    // The back and forward buttons are kept as members because loadEnded switches them on and off
    // after a load.
    if (m_showNavigationViews) {
        m_webRefreshBtn = webViewControllerImageButton(Rect(864, 15, 31, 29), QStringLiteral("Web-Renovate.png"));
        m_webRefreshBtn->addTarget(this, &WebViewController::onUpdate, ControlEventTouchUpInside);
        m_webBackBtn = webViewControllerImageButton(Rect(924, 15, 31, 29), QStringLiteral("Web-Left.png"));
        m_webBackBtn->addTarget(this, &WebViewController::onGoBack, ControlEventTouchUpInside);
        m_webForwardBtn = webViewControllerImageButton(Rect(982, 15, 31, 29), QStringLiteral("Web-Right.png"));
        m_webForwardBtn->addTarget(this, &WebViewController::onGoForward, ControlEventTouchUpInside);
        m_headContentView->addSubview(m_webRefreshBtn);
        m_headContentView->addSubview(m_webBackBtn);
        m_headContentView->addSubview(m_webForwardBtn);
    }
}

void WebViewController::loadWebView()
{
    // Clears the panel of an earlier load first, since the returns below start no load that would
    // remove it.
    removeWaitingView();
    if (!m_webView)
        return;
    if (ConfigurationCenter::sharedCenter().currentReachabilityStatus() == platform::NotReachable) {
        // Offline the web view is hidden, leaving the background and the bar; the next load that
        // goes through shows it again.
        m_webView->setHidden(true);
        return;
    }
    if (m_webUrl.isEmpty())
        return;
    // Keeps the address without the client's parameters. viewDidUnload puts it back, so that
    // loading again does not append them a second time.
    m_givenUrl = m_webUrl;
    const WebPageServices& services = *platform::service<WebPageServices>();
    // The passport and token are handed over for any address; appendClientParameters leaves them
    // out when the host is not in the service's list.
    m_webUrl = WebPageLinks::appendClientParameters(m_webUrl, ConfigurationCenter::sharedCenter().appVersion(),
                                                    services.currentUserPassport(),
                                                    services.currentUserRequestToken(), services.serviceHosts());
    m_webView->setHidden(false);
    WebRequest request;
    request.url = QUrl(m_webUrl);
    // The page is fetched again rather than taken from the local cache.
    request.cachePolicy = WebCachePolicy::ReloadIgnoringLocalCacheData;
    request.timeoutInterval = kWebViewControllerTimeout;
    m_webView->loadRequest(request);
}

void WebViewController::reloadWithURL(const QString& url, const QString& webType, const QString& configs,
                                      const QString& title, const QString& moreArg)
{
    // These values are expected percent-encoded, unlike those of the constructor with the
    // address-field switch, so decoding is on.
    setFields(url, webType, configs, title, moreArg, true);
    if (!view())
        return;
    // Builds the bar again, because the new configuration may swap the title for an address field
    // or add buttons.
    createWebView();
    loadWebView();
}

void WebViewController::openUrl(const QString& url)
{
    // Plain "http://" addresses only, not any web address: this is how the
    // page is asked to behave for its openers (the player's web-only videos,
    // the search results); anything else, "https://" too, gets the player's
    // error alert.
    if (!url.startsWith(QLatin1String("http://"))) {
        showPlayErrAlert();
        return;
    }
    m_webUrl = url;
    view();
    // The bar may already be up with the previous address, so the field is brought up to date by
    // hand.
    if (m_addressField)
        m_addressField->setText(url);
    loadWebView();
    // Taller than the 640 set in createWebView: 52 + 696 = 748, which reaches the bottom edge of
    // the page.
    if (m_webView)
        m_webView->setFrame(Rect(0, 52, 1024, 696));
}

void WebViewController::closeWithAnimation(bool animated)
{
    if (m_webView)
        m_webView->stopLoading();
    // Goes back to the first page of the stack, whereas backButtonClicked leaves only this one.
    if (NavigationController* nav = navigationController())
        nav->popToRootViewControllerAnimated(animated);
}

void WebViewController::showPlayErrAlert()
{
    auto* alert = new M9AlertView(QStringLiteral("提示"), QStringLiteral("对不起，地址错误，将无法正常播放"));
    alert->addButtonWithTitle(QStringLiteral("好的"));
    alert->show();
}

void WebViewController::backButtonClicked()
{
    if (m_webView)
        m_webView->stopLoading();
    // A page on a navigation stack is popped; one that was presented is dismissed by its
    // presenter. With neither, only the load is stopped.
    if (NavigationController* nav = navigationController()) {
        nav->popViewControllerAnimated(true);
        return;
    }
    if (ViewController* presenter = presentingViewController())
        presenter->dismissViewControllerAnimated(true);
}

void WebViewController::historyThemeButtonClicked()
{
    LogCenterTopics::loggingTapThemeHistory();
    // Asked for again at the click, because the address may have changed since the button was
    // made.
    const QString list = platform::service<WebPageServices>()->historyThemeListUrl();
    if (m_clientOriginatedAction && !list.isEmpty()) {
        // All four values go into a single arg() call. The encoded list can contain text such as
        // "%2F", and filling the places one by one would take its "%2" for a place marker.
        Application::shared().openURL(
            QStringLiteral("qumavideohd://qva://action.cmd?action=1.18&urls=%1&open=%2&ex1=%3&ex3=%4")
                .arg(URLEncodeExtended::encodedUTF8String(list), QStringLiteral("1"), QStringLiteral("0"),
                     QStringLiteral("精彩专题")));
        return;
    }
    // Without the client-originated flag or a list address, the button acts as the back button.
    backButtonClicked();
}

void WebViewController::onGoBack()
{
    // The button may still be enabled from an earlier state, so the history is checked again here.
    if (!m_webView || !m_webView->canGoBack())
        return;
    m_webView->stopLoading();
    m_webView->goBack();
    // Shown at once instead of waiting for webViewDidStartLoad; addWaitingView reuses the panel,
    // so the later call only sets the text again. loadEnded takes it down.
    addWaitingView(kWebViewControllerLoading);
}

void WebViewController::onGoForward()
{
    if (!m_webView || !m_webView->canGoForward())
        return;
    m_webView->stopLoading();
    m_webView->goForward();
    addWaitingView(kWebViewControllerLoading);
}

void WebViewController::onUpdate()
{
    if (!m_webView)
        return;
    // A running load is stopped first, so the reload starts afresh. The waiting panel comes from
    // webViewDidStartLoad.
    m_webView->stopLoading();
    m_webView->reload();
}

void WebViewController::addWaitingView(const QString& text)
{
    if (!m_waitingView) {
        ImageView* panel = WebWaitingPanel::make(kWebViewControllerWaitingLabelTag);
        // The middle of the 1024 by 748 page: 438 + 74 = 512 and 300 + 74 = 374.
        panel->setFrame(Rect(438, 300, 148, 148));
        view()->addSubview(panel);
        m_waitingView = panel;
    }
    // Runs for a new panel and an existing one alike, so repeated calls change the text without
    // stacking panels.
    WebWaitingPanel::setText(m_waitingView, kWebViewControllerWaitingLabelTag, text);
}

void WebViewController::removeWaitingView()
{
    // Without a panel there is nothing to do, so the load, unload and callback paths may all call
    // this freely.
    if (!m_waitingView)
        return;
    m_waitingView->removeAndDelete();
    m_waitingView = nullptr;
}

// Action links are obeyed only from the service's own pages (or the page's
// own first load of one): an outside page cannot make the client act.
bool WebViewController::webViewShouldStart(WebView* webView, const WebRequest& request, WebNavigationType type)
{
    const QString address = request.urlText();
    // A request without an address is refused before any other rule looks at it.
    if (address.isEmpty())
        return false;
    // Action links are settled before the delegate is asked, so an owner does not see them and
    // cannot let them load.
    if (WebPageLinks::takeActionLink(webView, request))
        return false;
    // For other addresses an owner has the last word; without one the navigation goes ahead.
    if (WebViewControllerDelegate* owner = delegate())
        return owner->webViewControllerShouldStartLoad(this, request, type);
    return true;
}

void WebViewController::webViewDidStartLoad(WebView*)
{
    addWaitingView(kWebViewControllerLoading);
}

// Shared by success and failure, since both end the wait and both can change where the history
// leads. The buttons are present only when the configuration asked for them, hence the checks.
void WebViewController::loadEnded()
{
    removeWaitingView();
    if (m_webBackBtn)
        m_webBackBtn->setEnabled(m_webView && m_webView->canGoBack());
    if (m_webForwardBtn)
        m_webForwardBtn->setEnabled(m_webView && m_webView->canGoForward());
}

void WebViewController::webViewDidFinishLoad(WebView* webView)
{
    loadEnded();
    // The document's own title is only a stand-by for a page opened without one. It goes into the
    // label and not into m_webTitle, so a rebuilt bar starts from the given title again.
    if (m_titleLabel && m_titleLabel->text().isEmpty()) {
        // The answer may come after the page is gone; the guarded pointer is null then, and the
        // callback does nothing.
        QPointer<WebViewController> self(this);
        webView->documentTitle([self](const QString& title) {
            // Checked a second time, because setWebTitle may have filled the label or the bar may
            // have been removed while the answer was on its way.
            if (self && self->m_titleLabel && self->m_titleLabel->text().isEmpty())
                self->m_titleLabel->setText(title);
        });
    }
}

void WebViewController::webViewDidFailLoad(WebView*, const QString&)
{
    loadEnded();
}

bool WebViewController::textFieldShouldBeginEditing(TextField*)
{
    return true;
}

// The typed address loads as it is (no client parameters, no time-out of
// the page's own), with "http://" in front when it names no scheme; one that
// names its own ("https://") keeps it. An empty field loads nothing.
bool WebViewController::textFieldShouldReturn(TextField* field)
{
    field->resignFirstResponder();
    const QString text = field->text().trimmed();
    // Blank text, such as a few spaces, counts as empty once trimmed.
    if (text.isEmpty() || !m_webView)
        return true;
    WebRequest request;
    request.url = WebPageLinks::typedAddress(text);
    // Goes straight to the web view and leaves m_webUrl and m_givenUrl alone, so a page built
    // again returns to the address it was given, not to the typed one.
    m_webView->loadRequest(request);
    return true;
}
