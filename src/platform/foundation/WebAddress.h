#pragma once
// Whether an address is a web address: one that a browser, the web view or
// the HTTP stream can fetch.
class QUrl;

namespace platform {

// A valid address of the scheme "http" or "https" (in any letter case; the
// address keeps its scheme in lower case) that names a host. Not a local
// file, a page or script given as text ("data:", "javascript:"), another
// scheme, "http:" without a host, or text with a space before, after or
// inside its host (such text is no valid address).
bool isWebAddress(const QUrl& url);

} // namespace platform
