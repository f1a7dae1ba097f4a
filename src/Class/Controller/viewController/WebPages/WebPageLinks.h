#pragma once
// The rules the web pages apply to addresses: the client's parameters
// appended to a page address, and which navigations are action links that
// go to the application instead of being loaded.
#include <QString>
#include <QStringList>

#include <optional>

class QUrl;

namespace platform::ui {
class WebView;
struct WebRequest;
}

namespace WebPageLinks {

// Whether the address is a web address (platform::isWebAddress) whose host
// is one of the service's own hosts (no case).
bool isServiceHost(const QString& address, const QStringList& hosts);

// The address with "clientType", "clientVer", "passport", "token" and
// "actionVer" appended ("?" before the first when the address has none),
// each value percent-encoded. The passport and token go only to the
// service's own hosts; elsewhere they are left out.
QString appendClientParameters(const QString& address, const QString& appVersion, const QString& passport,
                               const QString& token, const QStringList& serviceHosts);

// The address a text typed into the address field stands for (white space
// around it dropped): the text itself when it names its scheme ("https://",
// "HTTP://", "ftp://" ...), else the text after "http://".
QUrl typedAddress(const QString& text);

// An action address is one that begins with "qva://" or with the client's
// own scheme "qumavideohd://". What the application is asked to open for
// it: the address with "qumavideohd://" in front when it lacks it. None
// for an address that is not an action address.
std::optional<QString> actionURL(const QString& address);

// A navigation of the web view to an action address is not loaded: when the
// web view shows a page of the service's own hosts, the application is
// asked to open the action; an outside page cannot make the client act.
// Answers whether the request was such an action link.
bool takeActionLink(platform::ui::WebView* webView, const platform::ui::WebRequest& request);

} // namespace WebPageLinks
