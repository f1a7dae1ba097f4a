// The shared bandwidth budget: one-second windows, their short history,
// the wake-up time of throttled streams, the WWAN rule, and the body stream
// that reads in slices.
#include "modules/NimbHTTPRequest/NimbHTTPRequest.h"
#include "modules/NimbHTTPRequest/NimbHTTPRequestShared.h"
#include "modules/NimbHTTPRequest/NimbInputStream.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/NetworkMonitor.h"

#include <QBuffer>
#include <QFile>

#include <deque>

namespace {

// One budget shared by all requests, uploads and downloads alike. Every access goes through the
// lock, and the helpers ending in Locked expect the caller to hold it.
struct Bandwidth {
    std::mutex lock; // never taken recursively
    bool isThrottled = false;     // the WWAN rule is in force and the device is on WWAN
    bool wwanOnly = false;
    unsigned long maximum = 0;    // bytes per second; 0 none
    unsigned long usedInWindow = 0;
    double windowEnd = 0;         // platform clock; 0 none
    // Byte totals of closed windows, oldest first, at most six of them.
    std::deque<unsigned long> history;
    unsigned long average = 0;
    double wakeUpTime = 0;        // platform clock; 0 none
    platform::ObserverToken reachabilityObserver;
};

// Created on first use and never destroyed, so code that runs during shutdown can still use it.
// The static initialiser runs once, and with it the registration for the reset.
Bandwidth& bandwidth()
{
    static auto* state = [] {
        nimbRegisterSharedStateReset();
        return new Bandwidth;
    }();
    return *state;
}

double now()
{
    return platform::Scheduler::shared().now();
}

bool throttlingAppliesLocked(const Bandwidth& b)
{
    // A plain limit applies on any network, while a WWAN-only limit needs isThrottled as well:
    // with wwanOnly set and a maximum of 14800, nothing is throttled until reachabilityChanged
    // sees WWAN.
    return b.isThrottled || (!b.wwanOnly && b.maximum > 0);
}

// Closes the current window; called with the lock held.
void recordBandwidthUsageLocked(Bandwidth& b)
{
    // A window without traffic ends the history, so the average after a pause is not mixed with
    // older traffic.
    if (b.usedInWindow == 0) {
        b.history.clear();
    } else {
        // Drops one old entry for each second begun since the window ended. If it ended 2.5
        // seconds ago, d goes from -2.5 through -1.5 and -0.5 to 0.5 and three entries leave. A
        // full history of six loses one in any case, to make room.
        double d = b.windowEnd - now();
        while ((d < 0 || b.history.size() >= 6) && !b.history.empty()) {
            b.history.pop_front();
            d += 1;
        }
    }
    // Pushing before the average is taken means the history is never empty at the division below.
    b.history.push_back(b.usedInWindow);
    b.windowEnd = now() + 1;
    b.usedInWindow = 0;
    unsigned long long sum = 0;
    for (unsigned long n : b.history)
        sum += n;
    b.average = (unsigned long)(sum / b.history.size());
}

void measureLocked(Bandwidth& b)
{
    // A window that ends more than a second ahead, or a wake-up time
    // further ahead than any excess can push it, was set before the clock
    // was turned back: they start over rather than pause requests for good.
    const double current = now();
    if (b.windowEnd > current + 1) {
        b.windowEnd = 0;
        b.wakeUpTime = 0;
    }
    // Closing the window sets its usage to zero, so the excess test after it can only be true for
    // a window still open.
    if (b.windowEnd <= 0 || b.windowEnd < current)
        recordBandwidthUsageLocked(b);
    // The excess is paid off after the window at the allowed rate. With a maximum of 1000, 1500
    // bytes used and a window ending at 100, the wake-up time is 100 + 500/1000 = 100.5. Without
    // an excess the old time stays, so readers compare it with the clock.
    if (throttlingAppliesLocked(b) && b.usedInWindow > b.maximum)
        b.wakeUpTime = b.windowEnd + double(b.usedInWindow - b.maximum) / double(b.maximum);
}

} // namespace

void nimbResetBandwidth()
{
    platform::ObserverToken observer;
    {
        Bandwidth& b = bandwidth();
        std::lock_guard lock(b.lock);
        b.isThrottled = false;
        b.wwanOnly = false;
        b.maximum = 0;
        b.usedInWindow = 0;
        b.windowEnd = 0;
        b.history.clear();
        b.average = 0;
        b.wakeUpTime = 0;
        observer = std::move(b.reachabilityObserver);
    }
    // The observer unregisters here, outside the lock.
}

bool NimbHTTPRequest::isBandwidthThrottled()
{
    Bandwidth& b = bandwidth();
    std::lock_guard lock(b.lock);
    return throttlingAppliesLocked(b);
}

unsigned long NimbHTTPRequest::maxBandwidthPerSecond()
{
    Bandwidth& b = bandwidth();
    std::lock_guard lock(b.lock);
    return b.maximum;
}

void NimbHTTPRequest::setMaxBandwidthPerSecond(unsigned long bytes)
{
    Bandwidth& b = bandwidth();
    std::lock_guard lock(b.lock);
    // Changes the number only; whether it applies everywhere or just on WWAN still depends on the
    // other two fields.
    b.maximum = bytes;
}

void NimbHTTPRequest::incrementBandwidthUsedInLastSecond(quint64 bytes)
{
    Bandwidth& b = bandwidth();
    std::lock_guard lock(b.lock);
    b.usedInWindow += (unsigned long)bytes;
}

void NimbHTTPRequest::measureBandwidthUsage()
{
    Bandwidth& b = bandwidth();
    std::lock_guard lock(b.lock);
    measureLocked(b);
}

unsigned long NimbHTTPRequest::averageBandwidthUsedPerSecond()
{
    Bandwidth& b = bandwidth();
    std::lock_guard lock(b.lock);
    return b.average;
}

double NimbHTTPRequest::bandwidthThrottleWakeUpTime()
{
    Bandwidth& b = bandwidth();
    std::lock_guard lock(b.lock);
    return b.wakeUpTime;
}

unsigned long NimbHTTPRequest::maxUploadReadLength()
{
    Bandwidth& b = bandwidth();
    std::lock_guard lock(b.lock);
    // One read may take a quarter of the limit, or what is left if that is less. With a maximum of
    // 1000 the slice is 250; after 900 bytes it is 100, and after 1000 or more it is 0.
    unsigned long slice = b.maximum / 4;
    if (b.maximum > 0 && b.usedInWindow + slice > b.maximum)
        slice = b.usedInWindow > b.maximum ? 0 : b.maximum - b.usedInWindow;
    // With nothing left, or with the window already over, the streams are to wake when this window
    // ends.
    if (slice == 0 || b.windowEnd <= 0 || b.windowEnd < now())
        b.wakeUpTime = b.windowEnd;
    return slice;
}

qint64 NimbHTTPRequest::throttledReadLength(qint64 readSize)
{
    Bandwidth& b = bandwidth();
    std::lock_guard lock(b.lock);
    // A maximum of 0 leaves the read size unchanged even if the WWAN flag is set, as there is no
    // budget to divide.
    if (!throttlingAppliesLocked(b) || b.maximum == 0)
        return readSize;
    if (b.usedInWindow >= b.maximum)
        return 1;
    // Takes at most a quarter of what remains, so reads shrink as the window fills: with a maximum
    // of 1000 and 600 used, up to 100 bytes. The result is at least 1, so a read always asks for
    // something.
    return std::max<qint64>(1, std::min<qint64>(readSize, qint64((b.maximum - b.usedInWindow) / 4)));
}

void NimbHTTPRequest::performThrottling()
{
    if (!m_readStream)
        return;
    measureBandwidthUsage();
    if (isBandwidthThrottled()) {
        double wakeUp = 0;
        {
            // The lock is held just long enough to copy the time; scheduling below takes the
            // connections lock and must not run under this one.
            Bandwidth& b = bandwidth();
            std::lock_guard lock(b.lock);
            wakeUp = b.wakeUpTime;
        }
        if (wakeUp > 0) {
            // Both calls ignore a stream that is already in the wanted state, so this can run on
            // every check. A wake-up time of 0 leaves the stream as it is.
            if (wakeUp > now())
                unscheduleReadStream();
            else
                scheduleReadStream();
        }
    } else {
        // Throttling may have been switched off while the stream was paused, and this lets it go
        // on.
        scheduleReadStream();
    }
}

// ---------------------------------------------------------------- WWAN rule

void NimbHTTPRequest::throttleBandwidthForWWANUsingLimit(unsigned long limit)
{
    {
        Bandwidth& b = bandwidth();
        std::lock_guard lock(b.lock);
        b.wwanOnly = true;
        b.maximum = limit;
    }
    // Both calls take the bandwidth lock themselves, and it is not recursive, so the block above
    // has to end first.
    registerForNetworkReachabilityNotifications();
    // Notifications tell only of changes, so the present network is looked up once right away.
    reachabilityChanged();
}

void NimbHTTPRequest::setShouldThrottleBandwidthForWWAN(bool throttle)
{
    if (throttle) {
        // The default limit for WWAN, in bytes per second.
        throttleBandwidthForWWANUsingLimit(14800);
        return;
    }
    // The observer goes first, so that later network changes do not set isThrottled again after it
    // is cleared below. The limit is reset before the lock is taken because its setter locks too.
    unsubscribeFromNetworkReachabilityNotifications();
    setMaxBandwidthPerSecond(0);
    Bandwidth& b = bandwidth();
    std::lock_guard lock(b.lock);
    b.isThrottled = false;
    b.wwanOnly = false;
}

void NimbHTTPRequest::registerForNetworkReachabilityNotifications()
{
    platform::ObserverToken token = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(platform::kNetworkReachabilityChangedNotification), nullptr,
        [](const platform::Notification&) { reachabilityChanged(); });
    Bandwidth& b = bandwidth();
    std::lock_guard lock(b.lock);
    b.reachabilityObserver = std::move(token);
}

void NimbHTTPRequest::unsubscribeFromNetworkReachabilityNotifications()
{
    // Declared outside the block so that the token is released after the lock, which the
    // observer's callback also takes.
    platform::ObserverToken old;
    {
        Bandwidth& b = bandwidth();
        std::lock_guard lock(b.lock);
        old = std::move(b.reachabilityObserver);
    }
}

void NimbHTTPRequest::reachabilityChanged()
{
    // The monitor is asked before the lock is taken, so other requests do not wait for its answer.
    const bool wwan = isNetworkReachableViaWWAN();
    Bandwidth& b = bandwidth();
    std::lock_guard lock(b.lock);
    b.isThrottled = wwan;
}

bool NimbHTTPRequest::isNetworkReachableViaWWAN()
{
    return platform::NetworkMonitor::shared().currentReachabilityStatus() == platform::ReachableViaWWAN;
}

// ---------------------------------------------------------------- body stream

NimbInputStream::NimbInputStream(std::unique_ptr<QIODevice> stream, std::weak_ptr<NimbHTTPRequest> request)
    : m_stream(std::move(stream)), m_request(std::move(request))
{
}

std::shared_ptr<NimbInputStream> NimbInputStream::inputStreamWithFileAtPath(const QString& path,
                                                                           std::weak_ptr<NimbHTTPRequest> request)
{
    // The file is only named here; open() must succeed before the first read.
    return std::shared_ptr<NimbInputStream>(new NimbInputStream(std::make_unique<QFile>(path), std::move(request)));
}

std::shared_ptr<NimbInputStream> NimbInputStream::inputStreamWithData(const QByteArray& data,
                                                                     std::weak_ptr<NimbHTTPRequest> request)
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(data);
    return std::shared_ptr<NimbInputStream>(new NimbInputStream(std::move(buffer), std::move(request)));
}

std::mutex& NimbInputStream::readLock()
{
    // One lock for all body streams, never destroyed, so that they pick their slices one at a
    // time.
    static auto* lock = new std::mutex;
    return *lock;
}

bool NimbInputStream::open()
{
    return m_stream->open(QIODevice::ReadOnly);
}

void NimbInputStream::close()
{
    m_stream->close();
}

qint64 NimbInputStream::size() const
{
    return m_stream->size();
}

qint64 NimbInputStream::read(char* buffer, qint64 maxLength)
{
    qint64 amount = maxLength;
    {
        std::lock_guard lock(readLock());
        if (NimbHTTPRequest::isBandwidthThrottled()) {
            const unsigned long slice = NimbHTTPRequest::maxUploadReadLength();
            // The stream itself is paused by the request's status checks;
            // here the slice only keeps one read from taking the window.
            NimbHTTPRequest::measureBandwidthUsage();
            // A slice of 0 still reads one byte, because a read of zero bytes could be taken for
            // the end of the body. With a maximum of 14800 and an unused window, a request for
            // 32768 bytes is cut to 3700.
            amount = slice == 0 ? 1 : std::min<qint64>(maxLength, qint64(slice));
        }
    }
    // Reading happens outside the lock, so a slow disk does not hold up the other streams.
    const qint64 n = m_stream->read(buffer, amount);
    // Counts the bytes really read, which may be fewer than asked for; an end or an error costs no
    // budget and its result is passed on unchanged.
    if (n > 0)
        NimbHTTPRequest::incrementBandwidthUsedInLastSecond(quint64(n));
    return n;
}
