#pragma once
// Peer discovery through a folder, for clients of one test that run in
// processes of their own. A test may send no broadcast on the local network,
// so each available session writes its advert (id, display name, address,
// port) as a file into a folder that every client of the test is told of,
// and removes it when it withdraws; the discovery looks at the folder a few
// times a second on the platform clock and tells its listeners which adverts
// came and went. Sessions listen on 127.0.0.1. Main thread only.
#include "platform/foundation/Scheduler.h"
#include "platform/net/PeerSession.h"

#include <QString>

#include <map>

namespace journeys {

class FolderPeerDiscovery : public platform::net::PeerDiscovery {
public:
    // How often the folder is looked at while someone listens, in seconds
    // of the platform clock.
    static constexpr double kLookInterval = 0.2;

    // The folder is made when it does not exist.
    explicit FolderPeerDiscovery(QString folder);
    // Withdraws what it advertised: a client that ends leaves no advert.
    ~FolderPeerDiscovery() override;
    FolderPeerDiscovery(const FolderPeerDiscovery&) = delete;
    FolderPeerDiscovery& operator=(const FolderPeerDiscovery&) = delete;

    void advertise(const platform::net::PeerAdvert& advert) override;
    void withdraw(const QString& peerID) override;
    int addListener(const QString& ownPeerID, Listener listener) override;
    void removeListener(int token) override;

    // Looks at the folder now and tells the listeners what came and went.
    void look();

private:
    std::map<QString, platform::net::PeerAdvert> readFolder() const;
    QString fileOf(const QString& peerID) const;
    void tell(const platform::net::PeerAdvert& advert, bool available);

    QString m_folder;
    std::map<QString, QString> m_ownFiles; // peer id -> its advert file
    std::map<QString, platform::net::PeerAdvert> m_seen;
    struct Entry {
        QString own;
        Listener listener;
    };
    std::map<int, Entry> m_listeners;
    int m_next = 1;
    platform::TimerId m_timer = 0;
};

} // namespace journeys
