#pragma once
// An address as a log line shows it: without its query, user name or
// fragment (they may carry passports, tokens and signatures), a local file
// by its name alone (not the home folder), a page or a script given as
// text ("data:", "javascript:") by its scheme alone.
#include <QString>

class QUrl;

namespace platform {

QString loggedAddress(const QUrl& url);

} // namespace platform
