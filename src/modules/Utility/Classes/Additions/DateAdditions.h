#pragma once
// Time stamps in seconds and milliseconds, on the platform clock (so tests
// can drive them with virtual time).
#include <QDateTime>

// Seconds between the Unix epoch and the reference date, 1 January 2001 UTC.
inline constexpr double kTimeIntervalSince1970OfReferenceDate = 978307200.0;

// Seconds as whole milliseconds, truncated towards zero.
qint64 NSMillisecondsFromTimeInterval(double seconds);

namespace DateAdditions {

// Now, as seconds since the Unix epoch.
double timeIntervalSince1970();
// Now, as seconds since the reference date.
double timeIntervalSinceReferenceDate();
qint64 millisecondsSince1970();
qint64 millisecondsSinceReferenceDate();
// Of a given date.
qint64 millisecondsSince1970(const QDateTime& date);
qint64 millisecondsSinceReferenceDate(const QDateTime& date);

} // namespace DateAdditions
