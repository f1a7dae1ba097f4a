#pragma once
// A session with nearby devices over TCP: each session listens on a port,
// makes itself known through a discovery (broadcast on the local network in
// the client, an in-process registry in tests), connects to a peer or takes
// the peer's connection request, and then exchanges whole packets with the
// peers it connected to or accepted. Peers are named by a text id that is
// new for every session. Main thread only.
//
// Framing: every frame is a 4-byte little-endian length, a kind byte and
// the bytes. The first frame on a new connection introduces the caller
// (its id and display name); the callee answers "accepted" or "denied".
// Packets reach the data handler only from connections that were accepted
// on this side or accepted by the other side after this side asked; a frame
// from any other connection, or one over the size limit, closes it.
#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QTcpServer;
class QTcpSocket;

namespace platform::net {

enum class PeerState { Available, Unavailable, Connected, Disconnected, Connecting };

// Failure codes of connections.
enum PeerSessionError {
    PeerSessionErrorPeerNotFound = 30501,
    PeerSessionErrorConnectionRefused = 30502, // the other user declined, or is busy
    PeerSessionErrorTimedOut = 30503,
    PeerSessionErrorCancelled = 30504,
};

// One session as others can reach it.
struct PeerAdvert {
    QString peerID;
    QString displayName;
    QHostAddress host;
    quint16 port = 0;
};

// How sessions find each other.
class PeerDiscovery {
public:
    using Listener = std::function<void(const PeerAdvert& advert, bool available)>;
    virtual ~PeerDiscovery() = default;
    virtual void advertise(const PeerAdvert& advert) = 0;
    virtual void withdraw(const QString& peerID) = 0;
    // The listener hears every other session that comes or goes (those
    // already known are told at once); answers a token for removeListener.
    virtual int addListener(const QString& ownPeerID, Listener listener) = 0;
    virtual void removeListener(int token) = 0;
    // Where sessions listen: the loopback address unless the discovery
    // reaches other machines.
    virtual QHostAddress bindAddress() const { return QHostAddress(QHostAddress::LocalHost); }
    // Until one is installed, sessions see only those of this process.
    static std::shared_ptr<PeerDiscovery> makeDefault();
};

// Every session of this process sees every other one: the discovery of tests.
class LoopbackPeerRegistry : public PeerDiscovery {
public:
    void advertise(const PeerAdvert& advert) override;
    void withdraw(const QString& peerID) override;
    int addListener(const QString& ownPeerID, Listener listener) override;
    void removeListener(int token) override;

private:
    struct Entry {
        QString own;
        Listener listener;
    };
    std::map<QString, PeerAdvert> m_adverts;
    std::map<int, Entry> m_listeners;
    int m_next = 1;
};

class PeerSession;

// Every operation is optional.
class PeerSessionDelegate {
public:
    virtual ~PeerSessionDelegate() = default;
    virtual void sessionPeerDidChangeState(PeerSession& session, const QString& peerID, PeerState state)
    {
        Q_UNUSED(session); Q_UNUSED(peerID); Q_UNUSED(state);
    }
    virtual void sessionDidReceiveConnectionRequestFromPeer(PeerSession& session, const QString& peerID)
    {
        Q_UNUSED(session); Q_UNUSED(peerID);
    }
    // A connection this side asked for failed, or the caller of a request
    // not yet answered went away (PeerSessionErrorCancelled).
    virtual void sessionConnectionWithPeerFailed(PeerSession& session, const QString& peerID, int error)
    {
        Q_UNUSED(session); Q_UNUSED(peerID); Q_UNUSED(error);
    }
    virtual void sessionDidFail(PeerSession& session, int error) { Q_UNUSED(session); Q_UNUSED(error); }
};

class PeerSession : public QObject {
    Q_OBJECT
public:
    using DataHandler = std::function<void(const QByteArray& packet, const QString& peerID)>;

    // Listens where the discovery says once made available.
    PeerSession(QString displayName, std::shared_ptr<PeerDiscovery> discovery);
    ~PeerSession() override;

    QString peerID() const { return m_peerID; }
    QString displayName() const { return m_displayName; }
    quint16 port() const;

    void setDelegate(PeerSessionDelegate* delegate) { m_delegate = delegate; }
    void setDataHandler(DataHandler handler) { m_dataHandler = std::move(handler); }
    // Frames over this size close their connection (4 MiB by default).
    void setMaxFrameSize(qint64 bytes) { m_maxFrameSize = bytes; }
    // A connected peer that sends nothing for this long is disconnected.
    void setDisconnectTimeout(double seconds);
    double disconnectTimeout() const { return m_disconnectTimeout; }

    // Listens and advertises (true), or stops both (false).
    bool setAvailable(bool available);
    bool isAvailable() const { return m_available; }

    void connectToPeer(const QString& peerID, double timeout);
    void cancelConnectToPeer(const QString& peerID);
    // Answers whether the request was still there and is accepted now.
    bool acceptConnectionFromPeer(const QString& peerID);
    void denyConnectionFromPeer(const QString& peerID);
    // Sends one packet to each connected peer named; false when one is not connected.
    bool sendData(const QByteArray& packet, const QStringList& peers);
    // The bytes given for a peer that still wait to go out (0 for a peer
    // not connected): what a sender holds while the peer does not read.
    qint64 bytesToWrite(const QString& peerID) const;
    void disconnectFromAllPeers();
    void disconnectPeerFromAllPeers(const QString& peerID);

    QStringList peersWithConnectionState(PeerState state) const;
    // Empty for a peer the session does not know.
    QString displayNameForPeer(const QString& peerID) const;

private:
    struct Link;
    enum class LinkRole { Outgoing, Incoming };

    void onNewConnection();
    void onReadyRead(Link* link);
    void onSocketGone(Link* link);
    void handleFrame(Link* link, quint8 kind, const QByteArray& body);
    void sendFrame(Link* link, quint8 kind, const QByteArray& body);
    void failOutgoing(Link* link, int error);
    void closeLink(Link* link, bool reportDisconnected);
    // Starts the idle checks, unless they run: while there are connections.
    void watchLinks();
    void checkIdle();
    Link* linkFor(const QString& peerID) const;
    void forget(Link* link);

    QString m_peerID;
    QString m_displayName;
    std::shared_ptr<PeerDiscovery> m_discovery;
    QHostAddress m_bindAddress;
    QTcpServer* m_server = nullptr;
    PeerSessionDelegate* m_delegate = nullptr;
    DataHandler m_dataHandler;
    qint64 m_maxFrameSize = 4 * 1024 * 1024;
    double m_disconnectTimeout = 10.0;
    bool m_available = false;
    int m_listenerToken = 0;
    std::map<QString, PeerAdvert> m_nearby;
    std::vector<std::unique_ptr<Link>> m_links;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    unsigned long long m_idleTimer = 0;
};

} // namespace platform::net
