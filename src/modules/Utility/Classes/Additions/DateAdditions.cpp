/*
 * Gives the current time or a given date in seconds or milliseconds, counted from the Unix epoch
 * or the reference date. Every millisecond value passes through NSMillisecondsFromTimeInterval, so
 * all round alike.
 */
#include "modules/Utility/Classes/Additions/DateAdditions.h"

#include "platform/foundation/Scheduler.h"

#include <cmath>

qint64 NSMillisecondsFromTimeInterval(double seconds)
{
    // Truncation drops the fraction on either side of zero: 1.5 ms becomes 1 and -1.5 ms becomes
    // -1.
    return static_cast<qint64>(std::trunc(seconds * 1000.0));
}

namespace DateAdditions {

double timeIntervalSince1970()
{
    return platform::Scheduler::shared().now();
}

double timeIntervalSinceReferenceDate()
{
    return timeIntervalSince1970() - kTimeIntervalSince1970OfReferenceDate;
}

qint64 millisecondsSince1970()
{
    return NSMillisecondsFromTimeInterval(timeIntervalSince1970());
}

qint64 millisecondsSinceReferenceDate()
{
    return NSMillisecondsFromTimeInterval(timeIntervalSinceReferenceDate());
}

qint64 millisecondsSince1970(const QDateTime& date)
{
    return NSMillisecondsFromTimeInterval(double(date.toMSecsSinceEpoch()) / 1000.0);
}

qint64 millisecondsSinceReferenceDate(const QDateTime& date)
{
    // A date 978307201.5 seconds after the epoch gives 1500; dates before the reference date come
    // out negative.
    return NSMillisecondsFromTimeInterval(double(date.toMSecsSinceEpoch()) / 1000.0
                                          - kTimeIntervalSince1970OfReferenceDate);
}

} // namespace DateAdditions
