/*
 * Builds a proxy configuration from environment variables and turns it into an ordered list of
 * proxies for a given URL. One process-wide object holds the current configuration behind a mutex;
 * readers copy it out whole, so proxiesForURL decides on a snapshot that a concurrent change
 * cannot alter midway. The helpers above the class methods parse the variables, match hosts
 * against the bypass list and convert a proxy URL into an entry.
 */
#include "platform/net/ProxySettings.h"

#include <QProcessEnvironment>

namespace platform::net {

namespace {

// Without the added scheme, QUrl would read "proxy.local:3128" as scheme "proxy.local" and leave
// the host empty. Blank text gives an empty URL, which proxiesForURL takes as no proxy set.
QUrl proxyURL(const QString& text)
{
    if (text.trimmed().isEmpty())
        return {};
    const QString value = text.trimmed();
    return QUrl(value.contains(QLatin1String("://")) ? value : QStringLiteral("http://") + value);
}

// The lower-case name wins; a variable that is set but empty counts as unset and falls through to
// the upper-case one.
QString firstSet(const QProcessEnvironment& env, const char* lower, const char* upper)
{
    const QString a = env.value(QString::fromLatin1(lower));
    return a.isEmpty() ? env.value(QString::fromLatin1(upper)) : a;
}

bool bypassed(const QStringList& noProxy, const QString& host)
{
    for (QString entry : noProxy) {
        entry = entry.trimmed();
        if (entry.isEmpty())
            continue;
        if (entry == QLatin1String("*"))
            return true;
        if (entry.startsWith(QLatin1Char('.')))
            entry = entry.mid(1);
        if (host.compare(entry, Qt::CaseInsensitive) == 0 || host.endsWith(QLatin1Char('.') + entry, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

ProxyEntry entryFor(const QUrl& proxy, ProxyEntry::Type defaultType)
{
    ProxyEntry entry;
    const QString scheme = proxy.scheme().toLower();
    entry.type = scheme.startsWith(QLatin1String("socks")) ? ProxyEntry::Socks
                 : scheme == QLatin1String("https")         ? ProxyEntry::Https
                                                            : defaultType;
    entry.host = proxy.host();
    entry.port = proxy.port(entry.type == ProxyEntry::Socks ? 1080 : 80);
    return entry;
}

} // namespace

ProxySettings& ProxySettings::shared()
{
    static auto* settings = new ProxySettings; // lives for the process
    return *settings;
}

ProxySettings::ProxySettings() : m_configuration(fromEnvironment()) {}

ProxyConfiguration ProxySettings::fromEnvironment()
{
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    ProxyConfiguration c;
    c.httpProxy = proxyURL(firstSet(env, "http_proxy", "HTTP_PROXY"));
    c.httpsProxy = proxyURL(firstSet(env, "https_proxy", "HTTPS_PROXY"));
    c.socksProxy = proxyURL(firstSet(env, "all_proxy", "ALL_PROXY"));
    c.noProxy = firstSet(env, "no_proxy", "NO_PROXY").split(QLatin1Char(','), Qt::SkipEmptyParts);
    // This machine itself is always reached directly.
    c.noProxy << QStringLiteral("localhost") << QStringLiteral("127.0.0.1") << QStringLiteral("::1");
    return c;
}

ProxyConfiguration ProxySettings::configuration() const
{
    std::lock_guard lock(m_mutex);
    return m_configuration;
}

// Replaces the whole value, including the local names that fromEnvironment adds to noProxy; a
// caller that wants those must supply them.
void ProxySettings::setConfiguration(const ProxyConfiguration& configuration)
{
    std::lock_guard lock(m_mutex);
    m_configuration = configuration;
}

void ProxySettings::resetToEnvironment()
{
    setConfiguration(fromEnvironment());
}

std::optional<QList<ProxyEntry>> ProxySettings::proxiesForURL(const QUrl& url) const
{
    const ProxyConfiguration c = configuration();
    if (!c.available)
        return std::nullopt;
    QList<ProxyEntry> list;
    // A script is returned alone: noProxy is not consulted and no Direct entry follows.
    if (c.autoConfigURL.isValid() && !c.autoConfigURL.isEmpty()) {
        ProxyEntry script;
        script.type = ProxyEntry::AutoConfigurationURL;
        script.scriptURL = c.autoConfigURL;
        list << script;
        return list;
    }
    if (!bypassed(c.noProxy, url.host())) {
        const bool secure = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
        const QUrl& byScheme = secure ? c.httpsProxy : c.httpProxy;
        if (!byScheme.isEmpty())
            list << entryFor(byScheme, secure ? ProxyEntry::Https : ProxyEntry::Http);
        else if (!c.socksProxy.isEmpty())
            list << entryFor(c.socksProxy, ProxyEntry::Http);
    }
    // Comes last, after any proxy; for a bypassed host it is the only entry.
    list << ProxyEntry(); // direct
    return list;
}

} // namespace platform::net
