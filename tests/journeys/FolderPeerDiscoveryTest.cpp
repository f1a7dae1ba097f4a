// The discovery through a folder that lets the journeys' clients, each in a
// process of its own, find each other: two sessions with a discovery each
// over one folder see each other, one reaches the other at the address and
// port it advertised, and one that stops being available is seen to go.
#include "driver/FolderPeerDiscovery.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace platform::net;
using namespace Qt::StringLiterals;

namespace {

struct FolderDiscoveryRecorder : PeerSessionDelegate {
    void sessionPeerDidChangeState(PeerSession&, const QString& peer, PeerState state) override
    {
        states.append({peer, state});
    }
    void sessionDidReceiveConnectionRequestFromPeer(PeerSession&, const QString& peer) override { requests << peer; }
    QList<QPair<QString, PeerState>> states;
    QStringList requests;
};

} // namespace

TEST(FolderPeerDiscovery, SessionsOfTwoDiscoveriesOverOneFolderSeeEachOtherAndSeeOneGo)
{
    testing_support::VirtualTime time;
    QTemporaryDir folder;
    // One discovery each, as two clients in two processes have.
    PeerSession a(u"tablet a"_s, std::make_shared<journeys::FolderPeerDiscovery>(folder.path()));
    PeerSession b(u"tablet b"_s, std::make_shared<journeys::FolderPeerDiscovery>(folder.path()));
    FolderDiscoveryRecorder aLog, bLog;
    a.setDelegate(&aLog);
    b.setDelegate(&bLog);
    ASSERT_TRUE(a.setAvailable(true));
    ASSERT_TRUE(b.setAvailable(true));

    // b found a's advert as it began to listen; a finds b's at its next look.
    EXPECT_EQ(b.peersWithConnectionState(PeerState::Available), QStringList{a.peerID()});
    time.advance(journeys::FolderPeerDiscovery::kLookInterval);
    EXPECT_EQ(a.peersWithConnectionState(PeerState::Available), QStringList{b.peerID()});
    EXPECT_EQ(a.displayNameForPeer(b.peerID()), u"tablet b"_s);
    a.connectToPeer(b.peerID(), 5);
    ASSERT_TRUE(testing_support::runUntil([&] { return bLog.requests == QStringList{a.peerID()}; }));

    // b goes: its advert with it, and a hears so.
    b.setAvailable(false);
    time.advance(journeys::FolderPeerDiscovery::kLookInterval);
    EXPECT_TRUE(aLog.states.contains(qMakePair(b.peerID(), PeerState::Unavailable)));
    EXPECT_TRUE(a.peersWithConnectionState(PeerState::Available).isEmpty());
    a.setAvailable(false);
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
}
