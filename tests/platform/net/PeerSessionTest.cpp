// Peer sessions on 127.0.0.1 found through the loopback registry: a request
// accepted or declined, a peer that is not there, one that never answers,
// frames over their limit, idle checks only while connected, and the
// broadcast discovery's datagrams and their pace.
#include "platform/foundation/Scheduler.h"
#include "platform/net/BroadcastPeerDiscovery.h"
#include "platform/net/PeerSession.h"
#include "support/TestEnvironment.h"

#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>

using namespace platform::net;
using testing_support::runUntil;

namespace {

struct PeerSessionRecorder : PeerSessionDelegate {
    void sessionPeerDidChangeState(PeerSession&, const QString& peer, PeerState state) override
    {
        states.append({peer, state});
    }
    void sessionDidReceiveConnectionRequestFromPeer(PeerSession&, const QString& peer) override { requests << peer; }
    void sessionConnectionWithPeerFailed(PeerSession&, const QString& peer, int error) override
    {
        failures.append({peer, error});
    }
    bool saw(const QString& peer, PeerState state) const { return states.contains({peer, state}); }
    QList<QPair<QString, PeerState>> states;
    QStringList requests;
    QList<QPair<QString, int>> failures;
};

class PeerSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (auto* s : {&a, &b})
            s->setAvailable(true);
        a.setDelegate(&aLog);
        b.setDelegate(&bLog);
        b.setDataHandler([this](const QByteArray& packet, const QString& peer) { bData.append({peer, packet}); });
    }

    testing_support::VirtualTime time;
    std::shared_ptr<LoopbackPeerRegistry> registry = std::make_shared<LoopbackPeerRegistry>();
    PeerSessionRecorder aLog, bLog;
    QList<QPair<QString, QByteArray>> bData;
    PeerSession a{QStringLiteral("tablet a"), registry};
    PeerSession b{QStringLiteral("tablet b"), registry};
};

} // namespace

TEST_F(PeerSessionTest, AnAcceptedPeerExchangesPacketsAndADisconnectionReachesBothSides)
{
    EXPECT_EQ(a.peersWithConnectionState(PeerState::Available), QStringList{b.peerID()});
    EXPECT_EQ(a.displayNameForPeer(b.peerID()), QStringLiteral("tablet b"));
    a.connectToPeer(b.peerID(), 5);
    ASSERT_TRUE(runUntil([&] { return bLog.requests == QStringList{a.peerID()}; }));
    EXPECT_EQ(b.displayNameForPeer(a.peerID()), QStringLiteral("tablet a"));
    ASSERT_TRUE(b.acceptConnectionFromPeer(a.peerID()));
    ASSERT_TRUE(runUntil([&] { return aLog.saw(b.peerID(), PeerState::Connected); }));
    ASSERT_TRUE(a.sendData(QByteArray(300000, 'x'), {b.peerID()}));
    ASSERT_TRUE(runUntil([&] { return bData.size() == 1; }));
    EXPECT_EQ(bData.front(), qMakePair(a.peerID(), QByteArray(300000, 'x')));
    a.disconnectFromAllPeers();
    ASSERT_TRUE(runUntil([&] { return aLog.saw(b.peerID(), PeerState::Disconnected)
                                      && bLog.saw(a.peerID(), PeerState::Disconnected); }));
    EXPECT_TRUE(b.peersWithConnectionState(PeerState::Connected).isEmpty());
}

TEST_F(PeerSessionTest, ConnectionsFailWithTheirCodes)
{
    // Declined.
    a.connectToPeer(b.peerID(), 5);
    ASSERT_TRUE(runUntil([&] { return !bLog.requests.isEmpty(); }));
    b.denyConnectionFromPeer(a.peerID());
    ASSERT_TRUE(runUntil([&] { return !aLog.failures.isEmpty(); }));
    EXPECT_EQ(aLog.failures.takeFirst(), qMakePair(b.peerID(), int(PeerSessionErrorConnectionRefused)));
    // Not there.
    a.connectToPeer(QStringLiteral("12345"), 5);
    ASSERT_TRUE(runUntil([&] { return !aLog.failures.isEmpty(); }));
    EXPECT_EQ(aLog.failures.takeFirst().second, int(PeerSessionErrorPeerNotFound));
    // The caller gives up before an answer: the callee hears it as cancelled.
    bLog.requests.clear();
    a.connectToPeer(b.peerID(), 5);
    ASSERT_TRUE(runUntil([&] { return !bLog.requests.isEmpty(); }));
    a.cancelConnectToPeer(b.peerID());
    ASSERT_TRUE(runUntil([&] { return !bLog.failures.isEmpty(); }));
    EXPECT_EQ(bLog.failures.takeFirst(), qMakePair(a.peerID(), int(PeerSessionErrorCancelled)));
    EXPECT_TRUE(aLog.failures.isEmpty());
}

TEST_F(PeerSessionTest, APeerThatNeverAnswersTimesOutOnTheClock)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    registry->advertise({QStringLiteral("777"), QStringLiteral("silent"), QHostAddress::LocalHost, silent.serverPort()});
    a.connectToPeer(QStringLiteral("777"), 5);
    ASSERT_TRUE(runUntil([&] { return silent.hasPendingConnections(); }));
    time.advance(4.9);
    EXPECT_TRUE(aLog.failures.isEmpty());
    time.advance(0.2);
    ASSERT_EQ(aLog.failures.size(), 1);
    EXPECT_EQ(aLog.failures.front().second, int(PeerSessionErrorTimedOut));
}

TEST_F(PeerSessionTest, FramesOverTheirLimitCloseTheConnection)
{
    struct Case {
        const char* name;
        bool accept;
        quint32 length;
    };
    b.setMaxFrameSize(1000);
    for (const Case& c : {Case{"an introduction over 1 KiB", false, 1025}, Case{"a packet over the limit", true, 1002}}) {
        SCOPED_TRACE(c.name);
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, b.port());
        ASSERT_TRUE(runUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
        const auto frame = [](quint8 kind, quint32 length, const QByteArray& body) {
            QByteArray bytes(5, Qt::Uninitialized);
            qToLittleEndian<quint32>(length, bytes.data());
            bytes[4] = char(kind);
            return bytes + body;
        };
        const QString id = QStringLiteral("90%1").arg(c.length);
        if (c.accept) {
            socket.write(frame(1, 1 + id.size() + 2, id.toUtf8() + "\nx"));
            ASSERT_TRUE(runUntil([&] { return bLog.requests.contains(id); }));
            ASSERT_TRUE(b.acceptConnectionFromPeer(id));
        }
        socket.write(frame(4, c.length, QByteArray(int(c.length) - 1, 'z')));
        ASSERT_TRUE(runUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; }));
        EXPECT_TRUE(bData.isEmpty());
    }
}

TEST_F(PeerSessionTest, QuietConnectionsCloseAfterTheDisconnectTimeout)
{
    QTcpSocket mute;
    mute.connectToHost(QHostAddress::LocalHost, b.port());
    a.connectToPeer(b.peerID(), 5);
    ASSERT_TRUE(runUntil([&] { return mute.state() == QAbstractSocket::ConnectedState && !bLog.requests.isEmpty(); }));
    ASSERT_TRUE(b.acceptConnectionFromPeer(a.peerID()));
    ASSERT_TRUE(runUntil([&] { return aLog.saw(b.peerID(), PeerState::Connected); }));
    // Both sides of the accepted connection keep it alive; the socket that
    // never introduced itself is closed.
    // Each virtual second the pings cross the loopback sockets: the sessions
    // show no sign of a ping heard, so the loop gets a short turn of real
    // time for them.
    for (int i = 0; i < 12; ++i) {
        time.advance(1);
        runUntil([] { return false; }, 5);
    }
    ASSERT_TRUE(runUntil([&] { return mute.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(a.peersWithConnectionState(PeerState::Connected), QStringList{b.peerID()});
    // A peer that goes silent is disconnected.
    b.setDisconnectTimeout(3);
    a.setAvailable(false);
    a.setDelegate(nullptr);
    for (int i = 0; i < 5 && !bLog.saw(a.peerID(), PeerState::Disconnected); ++i) {
        time.advance(1);
        runUntil([&] { return bLog.saw(a.peerID(), PeerState::Disconnected); }, 5); // a turn, as above
    }
    EXPECT_TRUE(runUntil([&] { return bLog.saw(a.peerID(), PeerState::Disconnected); }));
}

TEST(BroadcastPeerDiscoveryTest, DatagramsSayWhoIsHereAndOthersAreIgnored)
{
    const PeerAdvert advert{QStringLiteral("4242"), QStringLiteral("客厅的平板"), QHostAddress::LocalHost, 5000};
    const auto read = BroadcastPeerDiscovery::readDatagram(BroadcastPeerDiscovery::datagramFor(advert, true),
                                                           QHostAddress(QStringLiteral("192.168.1.7")));
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->second);
    EXPECT_EQ(read->first.peerID, advert.peerID);
    EXPECT_EQ(read->first.displayName, advert.displayName);
    EXPECT_EQ(read->first.port, 5000);
    EXPECT_EQ(read->first.host, QHostAddress(QStringLiteral("192.168.1.7")));
    EXPECT_FALSE(BroadcastPeerDiscovery::readDatagram(BroadcastPeerDiscovery::datagramFor(advert, false), {})->second);
    for (const char* bad : {"", "nimb-share 1\nhere\n1\n0\nx", "nimb-share 1\nhere\n\n80\nx", "other\nhere\n1\n80\nx",
                            "nimb-share 1\nmaybe\n1\n80\nx", "nimb-share 1\nhere\n1\n70000\nx"})
        EXPECT_FALSE(BroadcastPeerDiscovery::readDatagram(QByteArray(bad), {})) << bad;
}

namespace {

// Whether a socket that does not share its address could have `port` now:
// not while the discovery listens on it.
bool portIsFree(quint16 port)
{
    QUdpSocket probe;
    return probe.bind(QHostAddress::AnyIPv4, port, QUdpSocket::DontShareAddress);
}

} // namespace

TEST(BroadcastPeerDiscoveryTest, ThePortIsOpenOnlyWhileASessionIsAdvertisedOrListenedFor)
{
    quint16 port = 0;
    {
        QUdpSocket pick;
        ASSERT_TRUE(pick.bind(QHostAddress::AnyIPv4, 0, QUdpSocket::DontShareAddress));
        port = pick.localPort();
    }
    BroadcastPeerDiscovery discovery(port);
    const PeerAdvert advert{QStringLiteral("4242"), QStringLiteral("客厅的平板"), QHostAddress::LocalHost, 5000};
    const int token = discovery.addListener(advert.peerID, [](const PeerAdvert&, bool) {});
    discovery.advertise(advert);
    EXPECT_FALSE(portIsFree(port));
    discovery.withdraw(advert.peerID);
    EXPECT_FALSE(portIsFree(port)) << "a listener is left";
    discovery.removeListener(token);
    EXPECT_TRUE(portIsFree(port)) << "nothing advertised or listened for";
    // A session that comes back opens it again.
    discovery.advertise(advert);
    EXPECT_FALSE(portIsFree(port));
    discovery.withdraw(advert.peerID);
    EXPECT_TRUE(portIsFree(port));
}

// A session waiting for peers sets no timer; a connection starts its idle
// checks, and they stop when the last connection goes.
TEST_F(PeerSessionTest, OnlyConnectionsKeepTheIdleChecksRunning)
{
    auto& scheduler = platform::Scheduler::shared();
    const int resting = scheduler.pendingCount();
    PeerSession c{QStringLiteral("tablet c"), registry};
    ASSERT_TRUE(c.setAvailable(true));
    EXPECT_EQ(scheduler.pendingCount(), resting);
    c.connectToPeer(b.peerID(), 5);
    ASSERT_TRUE(runUntil([&] { return bLog.requests.contains(c.peerID()); }));
    EXPECT_GT(scheduler.pendingCount(), resting);
    c.cancelConnectToPeer(b.peerID());
    EXPECT_TRUE(runUntil([&] { return scheduler.pendingCount() == resting; }));
}

// Left alone, the discovery says its session is here after one second and
// then after steps that double up to eight seconds, instead of every
// second; a peer heard for the first time is answered at once.
TEST(BroadcastPeerDiscoveryTest, AtRestItSpeaksSeldomAndANewcomerIsAnsweredAtOnce)
{
    testing_support::VirtualTime time;
    QUdpSocket device; // another device on the port
    ASSERT_TRUE(device.bind(QHostAddress::AnyIPv4, 0, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint));
    const quint16 port = device.localPort();
    BroadcastPeerDiscovery discovery(port);
    const PeerAdvert own{QStringLiteral("4242"), QStringLiteral("客厅的平板"), QHostAddress::LocalHost, 5000};
    int said = 0; // the session's "here" datagrams the device heard
    QObject::connect(&device, &QUdpSocket::readyRead, [&] {
        while (device.hasPendingDatagrams()) {
            const auto read = BroadcastPeerDiscovery::readDatagram(device.receiveDatagram().data(), QHostAddress());
            said += read && read->second && read->first.peerID == own.peerID;
        }
    });
    QStringList heard;
    const int token = discovery.addListener(own.peerID, [&](const PeerAdvert& advert, bool here) {
        if (here)
            heard << advert.peerID;
    });
    discovery.advertise(own);
    ASSERT_TRUE(runUntil([&] { return said == 1; }));
    // Steps at 1, 3, 7, 15, 23, 31, 39, 47 and 55 s: ten datagrams in a
    // minute, where one a second made sixty-one.
    const QList<int> steps{1, 3, 7, 15, 23, 31, 39, 47, 55};
    for (int second = 1; second <= 60; ++second) {
        time.advance(1);
        const int expected = 1 + int(std::count_if(steps.begin(), steps.end(), [&](int s) { return s <= second; }));
        ASSERT_TRUE(runUntil([&] { return said >= expected; })) << second;
        ASSERT_EQ(said, expected) << second;
    }
    // A newcomer: answered at once, and the steps start again from a second.
    const PeerAdvert newcomer{QStringLiteral("5151"), QStringLiteral("卧室的平板"), QHostAddress::LocalHost, 5001};
    device.writeDatagram(BroadcastPeerDiscovery::datagramFor(newcomer, true), QHostAddress::Broadcast, port);
    ASSERT_TRUE(runUntil([&] { return heard.contains(newcomer.peerID) && said == 11; }));
    time.advance(1);
    EXPECT_TRUE(runUntil([&] { return said == 12; }));
    discovery.removeListener(token);
    discovery.withdraw(own.peerID);
}
