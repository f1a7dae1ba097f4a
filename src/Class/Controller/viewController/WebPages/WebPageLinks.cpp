/*
 * Decides what an address may receive and what it may trigger, mostly by comparing hosts.
 * serviceHosts supplies the list that isServiceHost checks; appendClientParameters uses the result
 * to decide whether the user's identity goes along, and takeActionLink uses it to decide whether
 * the page on show may start an action. The functions keep no state of their own.
 */
#include "Class/Controller/viewController/WebPages/WebPageLinks.h"

#include "Class/Controller/viewController/WebPages/WebPageServices.h"
#include "modules/ActionParser/ActionParser/ActionUrlParsUtility.h"
#include "modules/Utility/Classes/Additions/URLEncoding.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/WebAddress.h"
#include "platform/ui/Application.h"
#include "platform/ui/web/WebView.h"

#include <QUrl>

QStringList WebPageServices::serviceHosts() const
{
    QStringList hosts;
    const QString base = QUrl(platform::Bundle::main().serviceBase()).host();
    // A service base without a host adds nothing, so an empty entry never gets into the list; the
    // same holds for the user default below.
    if (!base.isEmpty())
        hosts << base;
    for (const QVariant& host : platform::UserDefaults::standard().arrayForKey(QStringLiteral("kServiceWebHosts")))
        if (!host.toString().isEmpty())
            hosts << host.toString();
    return hosts;
}

namespace WebPageLinks {

bool isServiceHost(const QString& address, const QStringList& hosts)
{
    const QUrl url(address);
    if (!platform::isWebAddress(url))
        return false;
    const QString host = url.host();
    for (const QString& own : hosts)
        if (host.compare(own, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString appendClientParameters(const QString& address, const QString& appVersion, const QString& passport,
                               const QString& token, const QStringList& serviceHosts)
{
    // Decided once from the address as given, before anything is appended to it.
    const bool own = isServiceHost(address, serviceHosts);
    QString result = address;
    auto append = [&result](const QString& key, const QString& value) {
        result = UrlComponents::stringByAppendingUrlParameter(result, URLEncoding::URLEncodedString(value), key);
    };
    append(QStringLiteral("clientType"), QStringLiteral("iPad"));
    append(QStringLiteral("clientVer"), appVersion);
    if (own) {
        append(QStringLiteral("passport"), passport);
        append(QStringLiteral("token"), token);
    }
    append(QStringLiteral("actionVer"), QStringLiteral("2"));
    return result;
}

QUrl typedAddress(const QString& text)
{
    const QString typed = text.trimmed();
    const QUrl url(typed);
    // A scheme is only the text before "://": "localhost:8080" is a host
    // and its port, not an address of the scheme "localhost".
    if (!url.scheme().isEmpty() && QStringView(typed).mid(url.scheme().size()).startsWith(QLatin1String("://")))
        return url;
    return QUrl(QStringLiteral("http://") + typed);
}

std::optional<QString> actionURL(const QString& address)
{
    return ActionUrlParsUtility::ownActionURL(address);
}

bool takeActionLink(platform::ui::WebView* webView, const platform::ui::WebRequest& request)
{
    const std::optional<QString> action = actionURL(request.urlText());
    if (!action)
        return false;
    // What counts is the page on show, not the link's target. A null web view gives an empty
    // address, which has no host to match.
    const QString page = webView ? webView->url().toString() : QString();
    if (isServiceHost(page, platform::service<WebPageServices>()->serviceHosts()))
        platform::ui::Application::shared().openURL(*action);
    // True even when the action was not passed on, so the caller stops the navigation in both
    // cases.
    return true;
}

} // namespace WebPageLinks
