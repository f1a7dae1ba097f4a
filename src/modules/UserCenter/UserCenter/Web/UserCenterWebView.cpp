/*
 * Takes a user through an outside provider's login or binding pages and turns the closing callback
 * page into a parsed result. loadWebViewWithUrlString stores the provider and the notification
 * name and then starts the request. Each finished load has its address compared with the callback
 * addresses, and a match leads to readCallbackPage, which fetches the page body by script, reduces
 * it to plain text with pageTextFromHTML and passes it to the login or the bind parser. The
 * spinner runs from the start of a load until it finishes or fails, and the history buttons are
 * refreshed at both of those points.
 */
#include "modules/UserCenter/UserCenter/Web/UserCenterWebView.h"

#include "modules/UserCenter/UserCenter/DataCenter+UserCenterExtend.h"
#include "modules/UserCenter/UserCenter/UserCenter.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

#include <QHash>

using namespace platform::ui;

namespace {

// Compares by prefix, so a query after the path still matches: host plus
// "/third/callback.json?x=1" begins with host plus "/third/callback.json".
bool userCenterWebViewAddressBegins(const QString& url, const char* path)
{
    // With an empty host the prefix would shrink to the bare path, so no address counts as a
    // callback until a host is known.
    const QString host = UserCenterExtend::userCenterHost();
    return !host.isEmpty() && url.startsWith(host + QString::fromLatin1(path));
}

// One entity at `at` ("&name;" or "&#...;"): its text and length, or none.
bool userCenterWebViewEntity(const QString& text, qsizetype at, QString* decoded, qsizetype* length)
{
    static const QHash<QString, QString> named{{QStringLiteral("amp"), QStringLiteral("&")},
                                               {QStringLiteral("lt"), QStringLiteral("<")},
                                               {QStringLiteral("gt"), QStringLiteral(">")},
                                               {QStringLiteral("quot"), QStringLiteral("\"")},
                                               {QStringLiteral("apos"), QStringLiteral("'")},
                                               {QStringLiteral("nbsp"), QString(QChar(0xa0))}};
    const qsizetype end = text.indexOf(QLatin1Char(';'), at + 1);
    // At most 12 positions may lie between "&" and ";", which keeps a plain ampersand from pairing
    // with a semicolon far along the text. The longest hexadecimal code point, "&#x10FFFF;", needs
    // 9.
    if (end < 0 || end - at > 12)
        return false;
    const QString body = text.mid(at + 1, end - at - 1);
    if (body.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        // "&#38;" has the body "#38" and reads "38" in base 10; "&#x26;" has the body "#x26" and
        // reads "26" in base 16. Both give 38, the ampersand. A body of "#" alone leaves no
        // digits, so ok stays false.
        const uint code = body.size() > 1 && (body.at(1) == QLatin1Char('x') || body.at(1) == QLatin1Char('X'))
            ? body.mid(2).toUInt(&ok, 16)
            : body.mid(1).toUInt(&ok, 10);
        // Zero, surrogate halves and values above the Unicode range are refused, and the caller
        // then keeps the text as written.
        if (!ok || code == 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;
        const char32_t point = code;
        *decoded = QString::fromUcs4(&point, 1);
    } else {
        // The lookup is case-sensitive, and "nbsp" becomes U+00A0, not an ordinary space.
        const auto found = named.constFind(body);
        if (found == named.constEnd())
            return false;
        *decoded = *found;
    }
    *length = end - at + 1;
    return true;
}

} // namespace

UserCenterWebView::UserCenterWebView(const Rect& frame) : WebView(frame)
{
    setBackgroundColor(Qt::white);
    setOpaque(false);
    setDelegate(this, this);

    m_actionSheet = new ActivityIndicatorView(ActivityIndicatorViewStyle::WhiteLarge);
    // The centre is in the view's own coordinates, so only the size counts: a 320 by 480 frame
    // gives (160, 240).
    m_actionSheet->setCenter(Point(frame.size.width / 2, frame.size.height / 2));
    addSubview(m_actionSheet);

    m_backBtn = new Button();
    m_backBtn->setImage(Image::named(QStringLiteral("webBackIcon.png")));
    m_backBtn->addTarget(this, [this](Control*, const Event*) { goBack(); }, ControlEventTouchUpInside);
    m_forwardBtn = new Button();
    m_forwardBtn->setImage(Image::named(QStringLiteral("webNextIcon.png")));
    m_forwardBtn->addTarget(this, [this](Control*, const Event*) { goForward(); }, ControlEventTouchUpInside);
    // Gives both buttons their enabled state before the first load reports anything.
    updateHistoryButtons();
}

UserCenterWebView::~UserCenterWebView()
{
    // Buttons no hosting view took are still the web view's.
    for (Button* button : {m_backBtn.data(), m_forwardBtn.data()})
        if (button && !button->superview())
            delete button;
}

void UserCenterWebView::loadWebViewWithUrlString(const QString& url, const ProviderItemPtr& provider,
                                                 const QString& callBackNotification)
{
    // A refused call changes nothing: the earlier provider, name and spinner state remain.
    if (url.isEmpty() || !provider || callBackNotification.isEmpty())
        return;
    // Both members are set before the request starts, because the callback handling reads them
    // when a load finishes.
    m_callBackNotification = callBackNotification;
    m_providerItem = provider;
    m_actionSheet->startAnimating();
    WebRequest request;
    request.url = QUrl(url);
    loadRequest(request);
}

bool UserCenterWebView::isOtherLoginCallback(const QString& url)
{
    return userCenterWebViewAddressBegins(url, "/third/callback.json");
}

bool UserCenterWebView::isOtherBindCallback(const QString& url)
{
    return userCenterWebViewAddressBegins(url, "/third/sinacallback.json")
        || userCenterWebViewAddressBegins(url, "/third/qqcallback.json");
}

QString UserCenterWebView::removeJSCode(const QString& text)
{
    QString out = text;
    // Each pass removes one tag and searches again from the start. With "<" at 0 and the next ">"
    // at 4, five characters go (4 - 0 + 1). The text shrinks every time, so the loop ends; a "<"
    // with no ">" after it stays in the result.
    for (;;) {
        const qsizetype open = out.indexOf(QLatin1Char('<'));
        const qsizetype close = open < 0 ? -1 : out.indexOf(QLatin1Char('>'), open);
        if (close < 0)
            return out;
        out.remove(open, close - open + 1);
    }
}

QString UserCenterWebView::pageTextFromHTML(const QString& html)
{
    // Tags must go before entities are decoded. Otherwise an "&lt;" inside the answer would become
    // "<" and be cut out as the start of a tag.
    const QString text = removeJSCode(html);
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        QString decoded;
        qsizetype length = 0;
        // Decoded characters are not scanned again, so "&amp;lt;" yields "&lt;": the first five
        // characters give "&" and "lt;" is copied as it stands. An ampersand that starts no known
        // entity is copied alone.
        if (text.at(i) == QLatin1Char('&') && userCenterWebViewEntity(text, i, &decoded, &length)) {
            out += decoded;
            i += length;
        } else {
            out += text.at(i++);
        }
    }
    return out;
}

void UserCenterWebView::webViewDidFailLoad(WebView*, const QString&)
{
    m_actionSheet->stopAnimating();
    updateHistoryButtons();
}

void UserCenterWebView::webViewDidFinishLoad(WebView*)
{
    m_actionSheet->stopAnimating();
    // The login and bind paths differ right after "/third/", so an address matches at most one of
    // the two tests. Any other page of the flow only stops the spinner and refreshes the buttons.
    const QString address = url().toString(QUrl::FullyEncoded);
    if (isOtherLoginCallback(address))
        readCallbackPage(true);
    else if (isOtherBindCallback(address))
        readCallbackPage(false);
    updateHistoryButtons();
}

void UserCenterWebView::readCallbackPage(bool login)
{
    // Copies are captured because another loadWebViewWithUrlString call may replace the members
    // before the script answers.
    const ProviderItemPtr provider = m_providerItem;
    const QString name = m_callBackNotification;
    // The page is read asynchronously; a web view gone meanwhile hears nothing.
    evaluateJavaScript(QStringLiteral("document.body.innerHTML"), [this, login, provider, name](const QString& html) {
        auto item = std::make_shared<RequestItem>();
        item->setNotificationName(name, RequestOwner(static_cast<QObject*>(this)));
        const QString text = pageTextFromHTML(html);
        // Only the login parser takes the provider; a bind answer is parsed from the text and the
        // response item alone.
        if (login)
            UserCenter::shareInstance().parseLoginResultWithString(text, provider, item);
        else
            UserCenter::shareInstance().parseBindResultWithString(text, item);
    });
}

void UserCenterWebView::updateHistoryButtons()
{
    // A hosting view may have destroyed a button it took, which leaves the pointer null.
    if (m_backBtn)
        m_backBtn->setEnabled(canGoBack());
    if (m_forwardBtn)
        m_forwardBtn->setEnabled(canGoForward());
}
