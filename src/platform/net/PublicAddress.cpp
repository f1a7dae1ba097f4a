#include "platform/net/PublicAddress.h"

#include "platform/foundation/Guard.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <vector>

namespace platform::net {

struct PublicAddress::Impl {
    Guard guard;
    std::unique_ptr<QNetworkAccessManager> manager;
    std::vector<std::function<void(const QString&)>> waiting;
};

PublicAddress& PublicAddress::shared()
{
    static PublicAddress instance;
    return instance;
}

PublicAddress::PublicAddress() : d(std::make_shared<Impl>()) {}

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
    if (!d->manager)
        d->manager = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest request(m_lookupURL);
    request.setTransferTimeout(15000);
    QNetworkReply* reply = d->manager->get(request);
    const GuardRef alive = d->guard.ref();
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, alive] {
        reply->deleteLater();
        if (!alive.alive())
            return;
        // Only a well-formed address is kept; anything else reads as unknown.
        const QString text = QString::fromUtf8(reply->readAll()).trimmed();
        const bool ok = reply->error() == QNetworkReply::NoError && !QHostAddress(text).isNull();
        setAddress(ok ? text : QString());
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
