#include "platform/net/PublicAddress.h"

#include "platform/foundation/Guard.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/Shutdown.h"
#include "platform/foundation/WorkerThread.h"
#include "platform/net/HttpFetch.h"

#include <QHostAddress>

#include <atomic>
#include <vector>

namespace platform::net {

// One lookup's state: the thread it runs on and the callers waiting for it.
// Replaced as a whole when the lookup is dropped, so that an answer still
// on its way finds its guard gone.
struct PublicAddress::Impl {
    Guard guard;
    std::atomic<bool> cancelled{false};
    std::unique_ptr<WorkerThread> worker;
    std::vector<std::function<void(const QString&)>> waiting;

    ~Impl()
    {
        cancelled = true;
        if (worker)
            worker->shutdown();
    }
};

PublicAddress& PublicAddress::shared()
{
    static PublicAddress instance;
    return instance;
}

PublicAddress::PublicAddress() : d(std::make_shared<Impl>())
{
    // A lookup still running is dropped with the network stage (at exit, and
    // after each test); the next use looks up again.
    shutdown::addStep(shutdown::Network, "public-address", [this] {
        if (!d->worker)
            return;
        d = std::make_shared<Impl>();
        if (!m_finished)
            m_started = false;
    });
}

QString PublicAddress::address()
{
    lookUpOnce();
    return m_address;
}

void PublicAddress::setAddress(const QString& address)
{
    m_address = address;
    m_started = true;
    m_finished = true;
    auto waiting = std::move(d->waiting);
    d->waiting.clear();
    for (auto& done : waiting)
        done(m_address);
}

void PublicAddress::lookUpOnce(std::function<void(const QString&)> done)
{
    if (m_finished) {
        if (done)
            done(m_address);
        return;
    }
    if (done)
        d->waiting.push_back(std::move(done));
    if (m_started)
        return;
    m_started = true;
    if (!m_lookupURL.isValid() || m_lookupURL.isEmpty()) {
        setAddress(QString());
        return;
    }
    d->worker = std::make_unique<WorkerThread>("public-address");
    d->worker->start();
    d->worker->post([this, url = m_lookupURL, alive = d->guard.ref(), cancelled = &d->cancelled] {
        const HttpFetchResult answer = fetchSynchronously(url, std::chrono::seconds(15), cancelled);
        // Only a well-formed address is kept; anything else reads as unknown.
        const QString text = QString::fromUtf8(answer.body).trimmed();
        const QString address = answer.succeeded() && !QHostAddress(text).isNull() ? text : QString();
        mainthread::async(alive, [this, address] { setAddress(address); });
    });
}

void PublicAddress::reset()
{
    d = std::make_shared<Impl>(); // drops an answer still on its way
    m_address.clear();
    m_started = false;
    m_finished = false;
}

} // namespace platform::net
