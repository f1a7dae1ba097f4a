#include "modules/NimbHTTPRequest/NimbCookieRules.h"

#include <QHash>
#include <QHostAddress>
#include <QSet>

namespace NimbCookieRules {

namespace {

QString withoutLeadingDot(const QString& domain)
{
    return domain.startsWith(QLatin1Char('.')) ? domain.mid(1) : domain;
}

bool isAddress(const QString& host)
{
    QHostAddress address;
    return address.setAddress(host);
}

QString cookieKey(const NimbCookie& c)
{
    // Separators that cannot occur in a name, domain or path as received.
    return c.domain.toLower() + QLatin1Char('\n') + c.path + QLatin1Char('\n') + c.name;
}

} // namespace

bool domainCovers(const QString& domain, const QString& host)
{
    const QString d = withoutLeadingDot(domain);
    if (d.isEmpty())
        return false;
    if (host.compare(d, Qt::CaseInsensitive) == 0)
        return true;
    return !isAddress(host) && host.endsWith(QLatin1Char('.') + d, Qt::CaseInsensitive);
}

bool hostMaySetDomain(const QString& host, const QString& domain)
{
    const QString d = withoutLeadingDot(domain);
    if (d.isEmpty() || host.isEmpty())
        return false;
    if (host.compare(d, Qt::CaseInsensitive) == 0)
        return true;
    // A parent domain needs a dot of its own: "com" would reach every host.
    if (isAddress(host) || !d.contains(QLatin1Char('.')) || d.endsWith(QLatin1Char('.')))
        return false;
    return host.endsWith(QLatin1Char('.') + d, Qt::CaseInsensitive);
}

void mergeCookies(QList<NimbCookie>& jar, const QList<NimbCookie>& incoming)
{
    if (incoming.isEmpty())
        return;
    // The last of several cookies with one key wins.
    QHash<QString, qsizetype> lastIncoming;
    lastIncoming.reserve(incoming.size());
    for (qsizetype i = 0; i < incoming.size(); ++i)
        lastIncoming.insert(cookieKey(incoming[i]), i);

    QList<NimbCookie> merged;
    merged.reserve(jar.size() + lastIncoming.size());
    for (const NimbCookie& kept : jar)
        if (!lastIncoming.contains(cookieKey(kept)))
            merged.append(kept);
    for (qsizetype i = 0; i < incoming.size(); ++i)
        if (lastIncoming.value(cookieKey(incoming[i])) == i)
            merged.append(incoming[i]);

    // Caps, newest first kept: walk from the end, keep what fits.
    QHash<QString, qsizetype> perDomain;
    QList<NimbCookie> kept;
    kept.reserve(std::min(merged.size(), kMaximumCookies));
    for (qsizetype i = merged.size() - 1; i >= 0 && kept.size() < kMaximumCookies; --i) {
        qsizetype& count = perDomain[withoutLeadingDot(merged[i].domain).toLower()];
        if (count >= kMaximumCookiesPerDomain)
            continue;
        ++count;
        kept.append(merged[i]);
    }
    std::reverse(kept.begin(), kept.end());
    jar = std::move(kept);
}

} // namespace NimbCookieRules
