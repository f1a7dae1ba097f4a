/*
 * Classifies URLs by scheme and host, replaces hosts, and marks files for or against backup. The
 * tests that depend on hosts fetch them through urlTypeHosts(), which prefers the values set by
 * setURLTypeHosts() and otherwise reads the bundle's information keys again on each call. The set
 * values are the only shared state and are guarded by a mutex.
 */
#include "modules/Utility/Classes/Additions/URLAdditions.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/FileAttributes.h"

#include <QVersionNumber>

#include <mutex>

namespace URLAdditions {

namespace {
// Guards g_hosts; held only while it is copied in or out.
std::mutex g_mutex;
std::optional<URLTypeHosts> g_hosts; // set by setURLTypeHosts()

// The scheme "http" alone, not any web address (platform::isWebAddress):
// the login and bind callbacks and the shop's item pages are recognised
// only in the plain "http" form the client is to expect them in; an "https"
// address of those hosts stays an ordinary page. The host is compared
// apart, with sameHost.
bool isHttp(const QUrl& url)
{
    return url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0;
}

bool sameHost(const QString& a, const QString& b)
{
    // An empty configured host matches nothing. Without this test a missing key would equal the
    // empty host of a URL that has none.
    return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
}
} // namespace

void setURLTypeHosts(const std::optional<URLTypeHosts>& hosts)
{
    std::lock_guard lock(g_mutex);
    g_hosts = hosts;
}

URLTypeHosts urlTypeHosts()
{
    {
        // The inner block releases the lock before the bundle is read; the caller gets a copy, so
        // a later setURLTypeHosts() cannot change it.
        std::lock_guard lock(g_mutex);
        if (g_hosts)
            return *g_hosts;
    }
    const auto& bundle = platform::Bundle::main();
    URLTypeHosts hosts;
    hosts.appStoreHosts = bundle.objectForInfoDictionaryKey(QStringLiteral("AppStoreHosts")).toStringList();
    hosts.mobileWebHost = bundle.stringForInfoDictionaryKey(QStringLiteral("MobileWebHost"));
    if (hosts.mobileWebHost.isEmpty())
        hosts.mobileWebHost = QUrl(bundle.stringForInfoDictionaryKey(QStringLiteral("basepath"))).host();
    hosts.externalStoreItemHost = bundle.stringForInfoDictionaryKey(QStringLiteral("ExternalStoreItemHost"));
    return hosts;
}

bool isAppURL(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    // Decided before the hosts are fetched, as these addresses normally carry no host to compare.
    if (scheme == QLatin1String("mailto") || scheme == QLatin1String("tel") || scheme == QLatin1String("sms"))
        return true;
    const auto hosts = urlTypeHosts();
    return std::any_of(hosts.appStoreHosts.begin(), hosts.appStoreHosts.end(),
                       [&](const QString& h) { return sameHost(h, url.host()); });
}

bool isOtherLoginCallback(const QUrl& url)
{
    // The marker is searched for in the whole text, so it counts in the path or fragment as well
    // as in the query.
    return isHttp(url) && sameHost(urlTypeHosts().mobileWebHost, url.host())
           && url.toString().contains(QLatin1String("operator=login"));
}

bool isOtherBindCallback(const QUrl& url)
{
    return isHttp(url) && sameHost(urlTypeHosts().mobileWebHost, url.host())
           && url.toString().contains(QLatin1String("operator=bind"));
}

bool isExternalStoreURL(const QUrl& url)
{
    return isHttp(url) && sameHost(urlTypeHosts().externalStoreItemHost, url.host());
}

QString stringByReplacingUrlHost(const QUrl& url, const QString& newHost)
{
    const QString absolute = url.toString(QUrl::FullyEncoded);
    // Taken in the same encoded form as the absolute text; otherwise an international host name
    // would not be found in it.
    const QString host = url.host(QUrl::FullyEncoded);
    // An empty host must stop here, because replacing an empty string would insert the new host
    // between all characters. A new host that is empty but not null does go on to the replacement.
    if (newHost.isNull() || host.isEmpty())
        return absolute;
    QString out = absolute;
    out.replace(host, newHost, Qt::CaseInsensitive);
    return out;
}

QUrl urlByReplacingHost(const QUrl& url, const QString& newHost)
{
    return QUrl(stringByReplacingUrlHost(url, newHost));
}

bool urlShouldSkipBackup(const QUrl& url, bool skip)
{
    if (!url.isLocalFile())
        return false;
    const QString path = url.toLocalFile();
    const QString version = platform::Device::current().facts().systemVersion;
    // Must come before the comparison below, which would reject 5.0.1 as lower than 5.1. Clearing
    // the mark writes a zero byte and does not remove the attribute.
    if (version == QLatin1String("5.0.1"))
        return platform::files::setExtendedAttribute(path, QStringLiteral("com.apple.MobileBackup"),
                                                     QByteArray(1, skip ? 1 : 0));
    // Compared by number, not as text: "10.0" ranks above 5.1. A version that cannot be parsed
    // ranks below it and gives false.
    if (QVersionNumber::fromString(version) < QVersionNumber(5, 1))
        return false;
    return platform::files::setExcludedFromBackup(path, skip);
}

} // namespace URLAdditions
