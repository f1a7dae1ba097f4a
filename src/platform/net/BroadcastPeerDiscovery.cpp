/*
 * Announces this side's sessions by UDP broadcast and keeps a table of the peers heard, telling
 * listeners when one comes or goes. Advertising or listening opens the shared socket; incoming
 * datagrams and a repeating timer then update the table, and both report through tell(). Listeners
 * may call back into the object and even close the socket, so the code finishes its own
 * bookkeeping before telling them, or checks again afterwards. The timer runs only while the
 * socket is open, which is why announceOwn() uses the socket unchecked.
 */
#include "platform/net/BroadcastPeerDiscovery.h"

#include "platform/foundation/Scheduler.h"
#include "platform/net/Logging.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

#include <algorithm>

namespace platform::net {

namespace {
constexpr char kBroadcastDiscoveryMagic[] = "nimb-share 1";
// Sessions say they are here again after a second, and then after twice as
// long each time, up to eight seconds, while nothing changes: a page left
// alone waiting for peers wakes the program seldom. What others need to
// know goes at once anyway: a session advertised, or a peer heard for the
// first time, is answered straight away and starts the steps again.
constexpr double kBroadcastDiscoveryInterval = 1.0;
constexpr double kBroadcastDiscoveryLongestInterval = 8.0;
// A peer not heard for more than two of its longest steps is gone.
constexpr double kBroadcastDiscoveryExpiry = 20.0;
constexpr qsizetype kBroadcastDiscoveryLimit = 512;
}

BroadcastPeerDiscovery::BroadcastPeerDiscovery(quint16 port)
    : m_port(port)
{
}

BroadcastPeerDiscovery::~BroadcastPeerDiscovery()
{
    // The scheduled step captures this object, so it must not outlive it.
    Scheduler::shared().cancelOwner(this);
    // Saying "gone" spares peers the twenty seconds they would otherwise take to drop these
    // sessions.
    for (const auto& [id, advert] : m_own)
        if (m_socket)
            m_socket->writeDatagram(datagramFor(advert, false), QHostAddress::Broadcast, m_port);
}

// Five lines: magic, "here" or "gone", peer ID, port, name. The sender's address is not among
// them; the receiver takes it from the packet. The name is cut to 200 bytes to help stay within
// the size readDatagram() accepts.
QByteArray BroadcastPeerDiscovery::datagramFor(const PeerAdvert& advert, bool available)
{
    return QByteArray(kBroadcastDiscoveryMagic) + '\n' + (available ? "here" : "gone") + '\n' + advert.peerID.toUtf8()
        + '\n' + QByteArray::number(advert.port) + '\n' + advert.displayName.toUtf8().left(200);
}

std::optional<std::pair<PeerAdvert, bool>> BroadcastPeerDiscovery::readDatagram(const QByteArray& datagram,
                                                                                 const QHostAddress& from)
{
    if (datagram.size() > kBroadcastDiscoveryLimit)
        return std::nullopt;
    // split() keeps empty parts, so an empty name still gives five lines, while one line more or
    // fewer is refused.
    const QList<QByteArray> lines = datagram.split('\n');
    if (lines.size() != 5 || lines.at(0) != kBroadcastDiscoveryMagic)
        return std::nullopt;
    const bool here = lines.at(1) == "here";
    if (!here && lines.at(1) != "gone")
        return std::nullopt;
    bool ok = false;
    // Parsed wider than 16 bits so that 70000 is refused by the range check before the narrowing
    // cast. A "gone" datagram needs a valid port too.
    const uint port = lines.at(3).toUInt(&ok);
    if (!ok || port == 0 || port > 65535 || lines.at(2).isEmpty())
        return std::nullopt;
    PeerAdvert advert{QString::fromUtf8(lines.at(2)), QString::fromUtf8(lines.at(4)), from, quint16(port)};
    return std::make_pair(advert, here);
}

bool BroadcastPeerDiscovery::ensureSocket()
{
    if (m_socket)
        return true;
    m_socket = new QUdpSocket(this);
    // Sharing the address lets several processes on one machine listen on the same port.
    if (!m_socket->bind(QHostAddress::AnyIPv4, m_port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        qCWarning(lcNet).noquote() << "peer discovery could not listen:" << m_socket->errorString();
        delete m_socket;
        m_socket = nullptr;
        return false;
    }
    qCDebug(lcNet) << "peer discovery listens on UDP port" << m_port;
    connect(m_socket, &QUdpSocket::readyRead, this, &BroadcastPeerDiscovery::onReadyRead);
    hurry();
    return true;
}

void BroadcastPeerDiscovery::hurry()
{
    m_interval = kBroadcastDiscoveryInterval;
    scheduleTick();
}

void BroadcastPeerDiscovery::scheduleTick()
{
    // Cancelling first keeps a single step pending however often hurry() is called.
    Scheduler::shared().cancel(m_timer);
    m_timer = Scheduler::shared().schedule(m_interval, [this] { tick(); }, this);
}

void BroadcastPeerDiscovery::announceOwn()
{
    for (const auto& [id, advert] : m_own)
        m_socket->writeDatagram(datagramFor(advert, true), QHostAddress::Broadcast, m_port);
}

void BroadcastPeerDiscovery::advertise(const PeerAdvert& advert)
{
    // Recorded before the socket is tried: if binding fails now, a later call that opens it starts
    // the steps, which announce this session too.
    m_own[advert.peerID] = advert;
    if (!ensureSocket())
        return;
    m_socket->writeDatagram(datagramFor(advert, true), QHostAddress::Broadcast, m_port);
    hurry();
}

void BroadcastPeerDiscovery::withdraw(const QString& peerID)
{
    const auto it = m_own.find(peerID);
    if (it == m_own.end())
        return;
    // Must come before the erase, which ends the advert's life, and before the socket may be
    // closed.
    if (m_socket)
        m_socket->writeDatagram(datagramFor(it->second, false), QHostAddress::Broadcast, m_port);
    m_own.erase(it);
    closeWhenUnused();
}

int BroadcastPeerDiscovery::addListener(const QString& ownPeerID, Listener listener)
{
    // A failed bind is not reported; the listener stays registered and hears peers once a later
    // call opens the socket.
    ensureSocket();
    const int token = m_next++;
    m_listeners[token] = {ownPeerID, listener};
    // Peers already known are not news to onReadyRead(), so a new listener is told of them here,
    // before it has its token.
    for (const auto& [id, heard] : m_heard)
        if (id != ownPeerID)
            listener(heard.advert, true);
    return token;
}

void BroadcastPeerDiscovery::removeListener(int token)
{
    m_listeners.erase(token);
    closeWhenUnused();
}

void BroadcastPeerDiscovery::closeWhenUnused()
{
    if (!m_socket || !m_own.empty() || !m_listeners.empty())
        return;
    Scheduler::shared().cancel(m_timer);
    m_timer = 0;
    // Possibly called from the socket's own readyRead (a listener told of a
    // peer ends its session): it goes once that has returned.
    m_socket->disconnect(this);
    m_socket->close();
    m_socket->deleteLater();
    m_socket = nullptr;
    // Peers heard are told again when the next session listens.
    m_heard.clear();
    qCDebug(lcNet) << "peer discovery stopped listening on UDP port" << m_port;
}

void BroadcastPeerDiscovery::tell(const PeerAdvert& advert, bool available)
{
    // Iterates over a copy because a listener may add or remove listeners. The count check skips
    // those removed during this round; those added during it are not called.
    const auto listeners = m_listeners;
    for (const auto& [token, entry] : listeners)
        if (entry.own != advert.peerID && m_listeners.count(token))
            entry.listener(advert, available);
}

void BroadcastPeerDiscovery::onReadyRead()
{
    // The socket is tested on each turn because a listener told below may have closed it.
    while (m_socket && m_socket->hasPendingDatagrams()) {
        // One byte over the limit is asked for so that a longer datagram shows: 600 bytes arrive
        // as 513 and are refused, where a cut at 512 could pass as whole.
        const QNetworkDatagram datagram = m_socket->receiveDatagram(kBroadcastDiscoveryLimit + 1);
        QHostAddress from = datagram.senderAddress();
        bool ipv4 = false;
        const quint32 v4 = from.toIPv4Address(&ipv4);
        if (ipv4)
            from = QHostAddress(v4);
        const auto read = readDatagram(datagram.data(), from);
        // Broadcasts also come back to their sender, so this side's own sessions are dropped here.
        if (!read || m_own.count(read->first.peerID))
            continue;
        const auto& [advert, here] = *read;
        const bool known = m_heard.count(advert.peerID) != 0;
        if (here) {
            // For a known peer this only renews the advert and the time; listeners are not told
            // again.
            m_heard[advert.peerID] = {advert, Scheduler::shared().now()};
            if (!known) {
                qCDebug(lcNet).noquote() << "peer discovery heard peer" << advert.peerID;
                // The newcomer hears this side at once rather than at its next step.
                announceOwn();
                hurry();
                tell(advert, true);
            }
        } else if (known) {
            m_heard.erase(advert.peerID);
            tell(advert, false);
        }
    }
}

void BroadcastPeerDiscovery::tick()
{
    m_timer = 0;
    announceOwn();
    // Counted from hurry(), announcements go out after 1, 3, 7, 15 and 23 seconds, then every 8.
    m_interval = std::min(m_interval * 2, kBroadcastDiscoveryLongestInterval);
    // Scheduled before listeners are told: if one of them closes the socket, closeWhenUnused() can
    // then cancel this step.
    scheduleTick();
    const double now = Scheduler::shared().now();
    // Expired peers are collected first and told after the loop, since a listener may lead to
    // m_heard being cleared, which would invalidate the iterator.
    std::vector<PeerAdvert> gone;
    for (auto it = m_heard.begin(); it != m_heard.end();) {
        if (now - it->second.lastHeard > kBroadcastDiscoveryExpiry) {
            gone.push_back(it->second.advert);
            it = m_heard.erase(it);
        } else {
            ++it;
        }
    }
    for (const PeerAdvert& advert : gone)
        tell(advert, false);
}

} // namespace platform::net
