#pragma once
// Dates of HTTP header fields ("Expires", "Last-Modified"), read by the
// transport library's own date reader: RFC 1123 and the older forms, any
// zone name it knows.
#include <QDateTime>
#include <QString>

namespace platform::net {

// The date in UTC, or an invalid date when the text is not one.
QDateTime parseHttpDate(const QString& text);

} // namespace platform::net
