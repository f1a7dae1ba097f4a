#pragma once
// Which cookies an answer may set, and how a list of kept cookies takes new
// ones: a cookie replaces the one of the same name, domain and path, and
// the list keeps at most kMaximumCookiesPerDomain per domain and
// kMaximumCookies in all (the oldest go first). Merging is linear in the
// sizes of both lists, so that an answer with thousands of cookies does not
// slow every later request.
#include "modules/NimbHTTPRequest/NimbHTTPRequest.h"

#include <QList>
#include <QString>

namespace NimbCookieRules {

inline constexpr qsizetype kMaximumCookiesPerDomain = 50;
inline constexpr qsizetype kMaximumCookies = 1000;

// Whether `host` may set a cookie for `domain` (its "domain=" attribute,
// with or without the leading dot): the domain is the host itself or, for a
// host name, a parent domain of at least two labels. An empty domain, a
// foreign one and any suffix of a numeric address are refused.
bool hostMaySetDomain(const QString& host, const QString& domain);

// Whether a cookie kept for `domain` goes with a request to `host`.
bool domainCovers(const QString& domain, const QString& host);

// Adds `incoming` to `jar` as described above.
void mergeCookies(QList<NimbCookie>& jar, const QList<NimbCookie>& incoming);

} // namespace NimbCookieRules
