#pragma once
// The rules the web pages apply to addresses: the client's parameters
// appended to a page address, and which navigations are action links that
// go to the application instead of being loaded.
#include <QString>
#include <QStringList>

#include <optional>

namespace WebPageLinks {

// Whether the address's host is one of the service's own hosts (no case).
bool isServiceHost(const QString& address, const QStringList& hosts);

// The address with "clientType", "clientVer", "passport", "token" and
// "actionVer" appended ("?" before the first when the address has none),
// each value percent-encoded. The passport and token go only to the
// service's own hosts; elsewhere they are left out.
QString appendClientParameters(const QString& address, const QString& appVersion, const QString& passport,
                               const QString& token, const QStringList& serviceHosts);

// An action address is one that begins with "qva://" or with the client's
// own scheme "qumavideohd://". What the application is asked to open for
// it: the address with "qumavideohd://" in front when it lacks it. None
// for an address that is not an action address.
std::optional<QString> actionURL(const QString& address);

} // namespace WebPageLinks
