#pragma once
// Peer discovery on the local network: every session of this client that
// is available says so in a small UDP broadcast, at once, then after one
// second and after steps that double up to eight seconds while nothing
// changes (a peer heard for the first time is answered at once and starts
// the steps again); a session not heard for twenty seconds is gone. Sessions then listen on every
// address. The port is open only while a session is advertised or listened
// for: once the last one has gone, it is closed and nothing ticks. Main
// thread only.
#include "platform/net/PeerSession.h"

#include <QObject>

#include <map>

class QUdpSocket;

namespace platform::net {

class BroadcastPeerDiscovery : public QObject, public PeerDiscovery {
    Q_OBJECT
public:
    // The UDP port sessions say they are here on, unless one is given.
    static constexpr quint16 kDefaultPort = 47017;
    explicit BroadcastPeerDiscovery(quint16 port = kDefaultPort);
    ~BroadcastPeerDiscovery() override;

    void advertise(const PeerAdvert& advert) override;
    void withdraw(const QString& peerID) override;
    int addListener(const QString& ownPeerID, Listener listener) override;
    void removeListener(int token) override;
    QHostAddress bindAddress() const override { return QHostAddress(QHostAddress::AnyIPv4); }

    // What a datagram says; nothing for one of another program or a bad one.
    static std::optional<std::pair<PeerAdvert, bool>> readDatagram(const QByteArray& datagram,
                                                                   const QHostAddress& from);
    static QByteArray datagramFor(const PeerAdvert& advert, bool available);

private:
    bool ensureSocket();
    void closeWhenUnused();
    void onReadyRead();
    void tick();
    // Says this side's sessions are here again after a second, then the
    // doubling steps anew.
    void hurry();
    void scheduleTick();
    void announceOwn();
    void tell(const PeerAdvert& advert, bool available);

    quint16 m_port;
    QUdpSocket* m_socket = nullptr;
    std::map<QString, PeerAdvert> m_own;
    struct Heard {
        PeerAdvert advert;
        double lastHeard = 0;
    };
    std::map<QString, Heard> m_heard;
    struct Entry {
        QString own;
        Listener listener;
    };
    std::map<int, Entry> m_listeners;
    int m_next = 1;
    unsigned long long m_timer = 0;
    double m_interval = 1.0; // seconds to the next step
};

} // namespace platform::net
