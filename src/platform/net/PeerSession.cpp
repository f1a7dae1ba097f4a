/*
 * Connects peers over TCP with length-prefixed frames. A session listens on a port and makes it
 * known through a PeerDiscovery; a dialling session sends a hello, the other side asks its
 * delegate, and data passes only after an accept frame. Received bytes go from onReadyRead to
 * handleFrame, and outgoing frames through sendFrame. Apart from destruction, a link ends in
 * closeLink, which marks it at once but frees it on a later event-loop turn, so raw Link pointers
 * in the running call stay valid. There are no locks: a session and its registry belong to one
 * thread.
 */
#include "platform/net/PeerSession.h"

#include "platform/foundation/Scheduler.h"
#include "platform/net/Logging.h"

#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtEndian>

#include <algorithm>

namespace platform::net {

namespace {

// The values travel as the fifth header byte, so both ends must agree on them.
enum PeerSessionFrameKind : quint8 {
    PeerFrameHello = 1,  // id '\n' display name
    PeerFrameAccept = 2,
    PeerFrameDeny = 3,
    PeerFrameData = 4,
    PeerFramePing = 5,
};

// What a connection may send before it is accepted: its introduction only.
constexpr qint64 kPeerSessionIntroductionLimit = 1024;
// Four bytes of little-endian length, then the kind byte. The length counts the kind and the body
// but not itself: a ping has length 1, and a 10-byte packet has length 11 and takes 15 bytes on
// the wire.
constexpr int kPeerSessionHeaderSize = 5;

QString peerSessionNewID()
{
    // Decimal, like the ids of other peer frameworks, and new for every session.
    return QString::number(QRandomGenerator::global()->bounded(100000000u, 4000000000u));
}

} // namespace

// ------------------------------------------------------------ loopback registry

std::shared_ptr<PeerDiscovery> PeerDiscovery::makeDefault() { return std::make_shared<LoopbackPeerRegistry>(); }

void LoopbackPeerRegistry::advertise(const PeerAdvert& advert)
{
    m_adverts[advert.peerID] = advert;
    // Callbacks may add or remove listeners, so the loop walks a copy, and the count check skips a
    // listener that an earlier callback removed in the same round.
    const auto listeners = m_listeners;
    for (const auto& [token, entry] : listeners)
        if (entry.own != advert.peerID && m_listeners.count(token))
            entry.listener(advert, true);
}

void LoopbackPeerRegistry::withdraw(const QString& peerID)
{
    const auto it = m_adverts.find(peerID);
    if (it == m_adverts.end())
        return;
    // Copied before the erase, because the listeners are still given the advert after its entry is
    // gone.
    const PeerAdvert advert = it->second;
    m_adverts.erase(it);
    const auto listeners = m_listeners;
    for (const auto& [token, entry] : listeners)
        if (entry.own != peerID && m_listeners.count(token))
            entry.listener(advert, false);
}

int LoopbackPeerRegistry::addListener(const QString& ownPeerID, Listener listener)
{
    const int token = m_next++;
    m_listeners[token] = {ownPeerID, listener};
    // The new listener hears at once of the peers already present, before its token is returned;
    // its own id is left out.
    const auto adverts = m_adverts;
    for (const auto& [id, advert] : adverts)
        if (id != ownPeerID)
            listener(advert, true);
    return token;
}

void LoopbackPeerRegistry::removeListener(int token) { m_listeners.erase(token); }

// ------------------------------------------------------------ session

struct PeerSession::Link {
    LinkRole role = LinkRole::Outgoing;
    QTcpSocket* socket = nullptr;
    QString peerID;
    QString displayName;
    bool connected = false;     // accepted, packets may flow
    bool introduced = false;    // incoming: its introduction arrived
    // Set once by closeLink and never cleared. linkFor passes over a closing link, so the same
    // peer can be linked again before this one is freed.
    bool closing = false;
    // On the Scheduler's clock, in seconds; renewed by each whole frame received, not by part of
    // one.
    double lastHeard = 0;
    TimerId connectTimer = 0;
};

PeerSession::PeerSession(QString displayName, std::shared_ptr<PeerDiscovery> discovery)
    : m_peerID(peerSessionNewID())
    , m_displayName(std::move(displayName))
    , m_discovery(std::move(discovery))
    , m_bindAddress(m_discovery ? m_discovery->bindAddress() : QHostAddress(QHostAddress::LocalHost))
{
}

PeerSession::~PeerSession()
{
    *m_alive = false;
    // A session going away tells nobody.
    m_delegate = nullptr;
    // The idle and connect timers were scheduled with this session as owner, and their callbacks
    // use it and its links.
    Scheduler::shared().cancelOwner(this);
    setAvailable(false);
    for (auto& link : m_links) {
        if (link->socket) {
            // Must come before abort, which can emit disconnected and so run onSocketGone in a
            // session being destroyed.
            link->socket->disconnect(this);
            link->socket->abort();
            link->socket->deleteLater();
        }
    }
}

quint16 PeerSession::port() const { return m_server ? m_server->serverPort() : 0; }

void PeerSession::setDisconnectTimeout(double seconds) { m_disconnectTimeout = seconds; }

// Turning availability off ends listening and discovery but does not close links that already
// exist. Asking for the present state changes nothing and answers true.
bool PeerSession::setAvailable(bool available)
{
    if (available == m_available)
        return true;
    if (!available) {
        m_available = false;
        if (m_discovery) {
            m_discovery->removeListener(m_listenerToken);
            m_discovery->withdraw(m_peerID);
        }
        m_listenerToken = 0;
        m_nearby.clear();
        if (m_server) {
            m_server->close();
            m_server->deleteLater();
            m_server = nullptr;
        }
        Scheduler::shared().cancel(m_idleTimer);
        m_idleTimer = 0;
        return true;
    }
    m_server = new QTcpServer(this);
    // Port 0 lets the system choose a free port. Listening has to succeed before advertise,
    // because the advert carries that port.
    if (!m_server->listen(m_bindAddress, 0)) {
        qCWarning(lcNet).noquote() << "peer session could not listen:" << m_server->errorString();
        delete m_server;
        m_server = nullptr;
        return false;
    }
    connect(m_server, &QTcpServer::newConnection, this, &PeerSession::onNewConnection);
    m_available = true;
    if (m_discovery) {
        m_discovery->advertise({m_peerID, m_displayName, m_bindAddress, m_server->serverPort()});
        std::weak_ptr<bool> alive = m_alive;
        m_listenerToken = m_discovery->addListener(m_peerID, [this, alive](const PeerAdvert& advert, bool here) {
            if (alive.expired())
                return;
            if (here)
                m_nearby[advert.peerID] = advert;
            else
                m_nearby.erase(advert.peerID);
            if (m_delegate)
                m_delegate->sessionPeerDidChangeState(*this, advert.peerID,
                                                      here ? PeerState::Available : PeerState::Unavailable);
        });
    }
    return true;
}

void PeerSession::watchLinks()
{
    // Pings and quiet connections are looked at each second while there
    // are connections: a session that has none (a page waiting for peers)
    // wakes nobody.
    if (m_idleTimer == 0)
        m_idleTimer = Scheduler::shared().schedule(1.0, [this] { checkIdle(); }, this, 1.0);
}

// Finds a link at any stage before closing, so callers that need an accepted one must test
// connected themselves.
PeerSession::Link* PeerSession::linkFor(const QString& peerID) const
{
    for (const auto& link : m_links)
        if (!link->closing && link->peerID == peerID)
            return link.get();
    return nullptr;
}

void PeerSession::connectToPeer(const QString& peerID, double timeout)
{
    std::weak_ptr<bool> alive = m_alive;
    const auto it = m_nearby.find(peerID);
    if (it == m_nearby.end() || linkFor(peerID)) {
        // Told on a later turn, so the delegate is not called from inside connectToPeer. With this
        // session as the context object, the call is dropped if the session is destroyed first.
        QTimer::singleShot(0, this, [this, peerID] {
            if (m_delegate)
                m_delegate->sessionConnectionWithPeerFailed(*this, peerID, PeerSessionErrorPeerNotFound);
        });
        return;
    }
    auto link = std::make_unique<Link>();
    link->role = LinkRole::Outgoing;
    link->peerID = peerID;
    link->displayName = it->second.displayName;
    link->socket = new QTcpSocket(this);
    // The vector owns links through unique_ptr, so this pointer survives its growth and stays
    // valid until forget erases the link.
    Link* raw = link.get();
    m_links.push_back(std::move(link));
    watchLinks();
    connect(raw->socket, &QTcpSocket::connected, this, [this, raw] {
        raw->socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // The receiver splits at the first newline, so the name may contain more of them. It also
        // caps the frame length at 1024: with a ten-digit id, 1024 - 1 (kind) - 10 - 1 (newline)
        // leaves 1012 UTF-8 bytes for the name.
        sendFrame(raw, PeerFrameHello, (m_peerID + u'\n' + m_displayName).toUtf8());
    });
    connect(raw->socket, &QTcpSocket::readyRead, this, [this, raw] { onReadyRead(raw); });
    connect(raw->socket, &QTcpSocket::disconnected, this, [this, raw] { onSocketGone(raw); });
    // A refused connection gives an error without disconnected, while a lost one can give both;
    // the closing flag lets only the first count.
    connect(raw->socket, &QTcpSocket::errorOccurred, this, [this, raw] { onSocketGone(raw); });
    // The time-out covers the TCP connect and the wait for the other side's answer together; an
    // accept frame or closeLink cancels it.
    raw->connectTimer = Scheduler::shared().schedule(timeout, [this, raw] {
        if (!raw->connected && !raw->closing)
            failOutgoing(raw, PeerSessionErrorTimedOut);
    }, this);
    raw->socket->connectToHost(it->second.host, it->second.port);
}

void PeerSession::cancelConnectToPeer(const QString& peerID)
{
    Link* link = linkFor(peerID);
    // Only an unanswered outgoing attempt is dropped, and the delegate gets no failure call for
    // it.
    if (link && !link->connected && link->role == LinkRole::Outgoing)
        closeLink(link, false);
}

bool PeerSession::acceptConnectionFromPeer(const QString& peerID)
{
    Link* link = linkFor(peerID);
    if (!link || link->role != LinkRole::Incoming || link->connected || !link->introduced)
        return false;
    link->connected = true;
    // The user may have taken long to answer. Introduced at 100 and accepted at 150 with a
    // 10-second time-out, the link would be closed at the next idle check if the old time stayed.
    link->lastHeard = Scheduler::shared().now();
    sendFrame(link, PeerFrameAccept, {});
    if (m_delegate)
        m_delegate->sessionPeerDidChangeState(*this, peerID, PeerState::Connected);
    return true;
}

void PeerSession::denyConnectionFromPeer(const QString& peerID)
{
    Link* link = linkFor(peerID);
    if (!link || link->role != LinkRole::Incoming || link->connected)
        return;
    sendFrame(link, PeerFrameDeny, {});
    // Pushes the deny frame towards the network before closeLink starts to shut the socket down.
    link->socket->flush();
    closeLink(link, false);
}

bool PeerSession::sendData(const QByteArray& packet, const QStringList& peers)
{
    // Peers without an accepted link are skipped and turn the answer false, while the others still
    // get the packet. An empty list answers true. True means queued on the sockets, not received.
    bool all = true;
    for (const QString& peer : peers) {
        Link* link = linkFor(peer);
        if (!link || !link->connected) {
            all = false;
            continue;
        }
        sendFrame(link, PeerFrameData, packet);
    }
    return all;
}

void PeerSession::disconnectFromAllPeers()
{
    std::vector<Link*> links;
    for (const auto& link : m_links)
        if (!link->closing)
            links.push_back(link.get());
    // Only accepted links are reported as disconnected; pending ones end without a call.
    for (Link* link : links)
        closeLink(link, link->connected);
}

void PeerSession::disconnectPeerFromAllPeers(const QString& peerID)
{
    if (Link* link = linkFor(peerID))
        closeLink(link, link->connected);
}

qint64 PeerSession::bytesToWrite(const QString& peerID) const
{
    const Link* link = linkFor(peerID);
    return link && link->connected && link->socket ? link->socket->bytesToWrite() : 0;
}

QStringList PeerSession::peersWithConnectionState(PeerState state) const
{
    QStringList peers;
    switch (state) {
    case PeerState::Available:
        for (const auto& [id, advert] : m_nearby)
            if (!linkFor(id))
                peers << id;
        break;
    case PeerState::Connected:
    case PeerState::Connecting:
        // Connecting covers outgoing attempts as well as incoming requests awaiting an answer. A
        // caller that has not introduced itself has an empty id and is left out.
        for (const auto& link : m_links)
            if (!link->closing && !link->peerID.isEmpty() && link->connected == (state == PeerState::Connected))
                peers << link->peerID;
        break;
    default:
        break;
    }
    return peers;
}

QString PeerSession::displayNameForPeer(const QString& peerID) const
{
    // The link is asked first, since a peer that dialled in need not be among the nearby ones.
    if (const Link* link = linkFor(peerID))
        return link->displayName;
    const auto it = m_nearby.find(peerID);
    return it == m_nearby.end() ? QString() : it->second.displayName;
}

void PeerSession::onNewConnection()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        auto link = std::make_unique<Link>();
        link->role = LinkRole::Incoming;
        link->socket = socket;
        link->lastHeard = Scheduler::shared().now();
        Link* raw = link.get();
        m_links.push_back(std::move(link));
        watchLinks();
        connect(socket, &QTcpSocket::readyRead, this, [this, raw] { onReadyRead(raw); });
        connect(socket, &QTcpSocket::disconnected, this, [this, raw] { onSocketGone(raw); });
        connect(socket, &QTcpSocket::errorOccurred, this, [this, raw] { onSocketGone(raw); });
        // Bytes that arrived before readyRead was connected raise no new signal, so a hello
        // already here would otherwise wait for more data.
        if (socket->bytesAvailable() > 0)
            onReadyRead(raw);
    }
}

void PeerSession::onReadyRead(Link* link)
{
    // Frames are read straight from the socket's own buffer, each in one
    // piece, once all of it is there.
    while (!link->closing && link->socket && link->socket->bytesAvailable() >= kPeerSessionHeaderSize) {
        char header[kPeerSessionHeaderSize];
        // Peeking leaves the header in the buffer, so a frame that is still incomplete is examined
        // afresh at the next readyRead.
        if (link->socket->peek(header, kPeerSessionHeaderSize) != kPeerSessionHeaderSize)
            return;
        const quint32 length = qFromLittleEndian<quint32>(header);
        // The extra 1 is the kind byte, so m_maxFrameSize bounds the body alone.
        const qint64 limit = link->connected ? m_maxFrameSize + 1 : kPeerSessionIntroductionLimit;
        // Checked before waiting for the body, so an oversized claim is not buffered first. A
        // length of 0 is invalid because the kind byte always counts, and it would make the body
        // size below -1.
        if (length < 1 || qint64(length) > limit) {
            qCWarning(lcNet) << "peer session: a frame of" << length << "bytes over its limit closes the connection";
            closeLink(link, link->connected);
            return;
        }
        // The length already includes the kind byte, so the whole frame is 4 + length: 15 bytes
        // for a length of 11.
        if (link->socket->bytesAvailable() < 4 + qint64(length))
            return;
        link->socket->skip(kPeerSessionHeaderSize);
        const QByteArray body = link->socket->read(qint64(length) - 1);
        link->lastHeard = Scheduler::shared().now();
        handleFrame(link, quint8(header[4]), body);
    }
}

void PeerSession::handleFrame(Link* link, quint8 kind, const QByteArray& body)
{
    if (link->role == LinkRole::Incoming && !link->introduced) {
        // A newline at position 0 would mean an empty id, so cut must be above 0.
        const qsizetype cut = body.indexOf('\n');
        const QString id = cut > 0 ? QString::fromUtf8(body.left(cut)) : QString();
        // One connection per peer id; a second introduction under a known id is refused.
        if (kind != PeerFrameHello || id.isEmpty() || id == m_peerID || linkFor(id)) {
            closeLink(link, false);
            return;
        }
        // These fields are set before the delegate is called, so it may accept or deny right
        // inside the callback; both look the link up by peerID.
        link->introduced = true;
        link->peerID = id;
        link->displayName = QString::fromUtf8(body.mid(cut + 1));
        if (m_delegate)
            m_delegate->sessionDidReceiveConnectionRequestFromPeer(*this, id);
        return;
    }
    if (link->role == LinkRole::Outgoing && !link->connected) {
        // Before acceptance the only welcome frame is an accept; a deny reports a refusal, and any
        // other kind reports the peer as not found.
        if (kind == PeerFrameAccept) {
            link->connected = true;
            Scheduler::shared().cancel(link->connectTimer);
            if (m_delegate)
                m_delegate->sessionPeerDidChangeState(*this, link->peerID, PeerState::Connected);
        } else {
            failOutgoing(link, kind == PeerFrameDeny ? PeerSessionErrorConnectionRefused : PeerSessionErrorPeerNotFound);
        }
        return;
    }
    if (!link->connected) {
        // Packets before acceptance: the peer is not one this side took.
        qCWarning(lcNet) << "peer session: data from a peer not accepted closes its connection";
        closeLink(link, false);
        return;
    }
    // A ping needs no action, because onReadyRead has already renewed lastHeard. Any other kind on
    // an accepted link, a second hello included, closes it and reports the disconnection.
    if (kind == PeerFrameData) {
        if (m_dataHandler)
            m_dataHandler(body, link->peerID);
    } else if (kind != PeerFramePing) {
        closeLink(link, true);
    }
}

void PeerSession::sendFrame(Link* link, quint8 kind, const QByteArray& body)
{
    if (!link->socket || link->closing)
        return;
    char header[kPeerSessionHeaderSize];
    qToLittleEndian<quint32>(quint32(body.size() + 1), header);
    header[4] = char(kind);
    link->socket->write(header, kPeerSessionHeaderSize);
    link->socket->write(body);
}

void PeerSession::failOutgoing(Link* link, int error)
{
    const QString peer = link->peerID;
    // Closing comes first, so a delegate that calls connectToPeer again from the callback is not
    // stopped by this old link.
    closeLink(link, false);
    if (m_delegate)
        m_delegate->sessionConnectionWithPeerFailed(*this, peer, error);
}

void PeerSession::onSocketGone(Link* link)
{
    if (link->closing)
        return;
    if (link->role == LinkRole::Outgoing && !link->connected) {
        failOutgoing(link, PeerSessionErrorPeerNotFound);
        return;
    }
    if (link->role == LinkRole::Incoming && !link->connected) {
        // The caller went away before the request was answered.
        const QString peer = link->peerID;
        // The delegate never heard of a caller that had not introduced itself, so only an
        // introduced one is reported as cancelled.
        const bool introduced = link->introduced;
        closeLink(link, false);
        if (introduced && m_delegate)
            m_delegate->sessionConnectionWithPeerFailed(*this, peer, PeerSessionErrorCancelled);
        return;
    }
    closeLink(link, true);
}

void PeerSession::closeLink(Link* link, bool reportDisconnected)
{
    if (link->closing)
        return;
    link->closing = true;
    Scheduler::shared().cancel(link->connectTimer);
    if (link->socket) {
        // The signals are cut first, so shutting the socket down cannot lead back into
        // onSocketGone.
        link->socket->disconnect(this);
        link->socket->disconnectFromHost();
        // Deferred because closeLink may be running inside one of this socket's own signals.
        link->socket->deleteLater();
        link->socket = nullptr;
    }
    // Copied by value, since forget frees the link before the delegate is told.
    const QString peer = link->peerID;
    // The link is forgotten, and its disconnection told, on a later turn,
    // never inside the caller's own operation.
    std::weak_ptr<bool> alive = m_alive;
    QTimer::singleShot(0, this, [this, link, peer, reportDisconnected] {
        forget(link);
        if (reportDisconnected && m_delegate)
            m_delegate->sessionPeerDidChangeState(*this, peer, PeerState::Disconnected);
    });
}

void PeerSession::forget(Link* link)
{
    m_links.erase(std::remove_if(m_links.begin(), m_links.end(), [link](const auto& l) { return l.get() == link; }),
                  m_links.end());
    // The last link takes the idle timer with it; watchLinks starts it again for the next one.
    if (m_links.empty()) {
        Scheduler::shared().cancel(m_idleTimer);
        m_idleTimer = 0;
    }
}

// Both ends ping accepted links every second, so only a silent peer exceeds the time-out: last
// heard at 100 with a limit of 10, it is closed at the first check after 110. Introduced callers
// still awaiting an answer are exempt, and outgoing attempts have their own connect timer.
void PeerSession::checkIdle()
{
    const double now = Scheduler::shared().now();
    std::vector<Link*> quiet;
    for (const auto& link : m_links) {
        // A connection that never introduces itself is not kept open.
        if (!link->closing && link->role == LinkRole::Incoming && !link->introduced
            && now - link->lastHeard > m_disconnectTimeout)
            quiet.push_back(link.get());
        if (link->closing || !link->connected)
            continue;
        if (now - link->lastHeard > m_disconnectTimeout)
            quiet.push_back(link.get());
        else
            sendFrame(link.get(), PeerFramePing, {});
    }
    // A caller that never introduced itself is not connected, so it is closed without a report.
    for (Link* link : quiet)
        closeLink(link, link->connected);
}

} // namespace platform::net
