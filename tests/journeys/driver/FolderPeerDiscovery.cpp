/*
 * Turns a shared folder into a directory of peers: publishing writes one JSON file for a peer id,
 * and finding others means listing the folder and comparing it with the listing before.
 * Advertising, withdrawing, adding a listener and the repeating timer all lead to look(), which
 * replaces m_seen and hands the differences to tell(). A callback may call back into the object,
 * so the loops that call listeners run over copies. The timer runs only while there is a listener.
 */
#include "driver/FolderPeerDiscovery.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QUrl>

#include <gtest/gtest.h>

namespace journeys {

namespace {

constexpr const char* kFolderPeerSuffix = ".peer";

// An advert file as written by advertise(); nothing for a foreign or broken one.
std::optional<platform::net::PeerAdvert> folderPeerRead(const QString& path)
{
    QFile file(path);
    // The size is tested before reading, so a large foreign file is not loaded.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 4096)
        return std::nullopt;
    const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
    platform::net::PeerAdvert advert;
    advert.peerID = o.value(QStringLiteral("id")).toString();
    advert.displayName = o.value(QStringLiteral("name")).toString();
    advert.host = QHostAddress(o.value(QStringLiteral("host")).toString());
    const int port = o.value(QStringLiteral("port")).toInt();
    // Content that is no JSON object parses to an empty one and fails here on its empty id. The
    // range is tested before the narrowing to quint16, which would turn 65537 into 1.
    if (advert.peerID.isEmpty() || advert.host.isNull() || port <= 0 || port > 65535)
        return std::nullopt;
    advert.port = quint16(port);
    return advert;
}

bool folderPeerSame(const platform::net::PeerAdvert& a, const platform::net::PeerAdvert& b)
{
    return a.peerID == b.peerID && a.displayName == b.displayName && a.host == b.host && a.port == b.port;
}

} // namespace

FolderPeerDiscovery::FolderPeerDiscovery(QString folder) : m_folder(std::move(folder))
{
    if (!QDir().mkpath(m_folder))
        ADD_FAILURE() << "could not make the discovery folder " << m_folder.toStdString();
}

FolderPeerDiscovery::~FolderPeerDiscovery()
{
    // The timer's callback holds this object, so it is cancelled first. The files are removed
    // directly: withdraw() would erase from the map being walked and call listeners during
    // destruction.
    platform::Scheduler::shared().cancelOwner(this);
    for (const auto& [id, file] : m_ownFiles)
        QFile::remove(file);
}

QString FolderPeerDiscovery::fileOf(const QString& peerID) const
{
    // Percent-encoded: whatever the id holds, the file stays in the folder.
    return QDir(m_folder).filePath(QString::fromLatin1(QUrl::toPercentEncoding(peerID)) + QLatin1String(kFolderPeerSuffix));
}

void FolderPeerDiscovery::advertise(const platform::net::PeerAdvert& advert)
{
    const QString path = fileOf(advert.peerID);
    const QJsonObject o{{QStringLiteral("id"), advert.peerID},
                        {QStringLiteral("name"), advert.displayName},
                        {QStringLiteral("host"), advert.host.toString()},
                        {QStringLiteral("port"), int(advert.port)}};
    // Written aside and renamed, so that no reader sees half of it.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(o).toJson(QJsonDocument::Compact)) < 0
        || !file.commit()) {
        ADD_FAILURE() << "could not write the advert " << path.toStdString();
        return;
    }
    m_ownFiles[advert.peerID] = path;
    look();
}

void FolderPeerDiscovery::withdraw(const QString& peerID)
{
    const auto it = m_ownFiles.find(peerID);
    if (it == m_ownFiles.end())
        return;
    QFile::remove(it->second);
    m_ownFiles.erase(it);
    look();
}

int FolderPeerDiscovery::addListener(const QString& ownPeerID, Listener listener)
{
    // Looking before the listener is registered brings m_seen up to date for the earlier ones; the
    // new one then gets the whole of m_seen below and hears of each advert once.
    look();
    const int token = m_next++;
    m_listeners[token] = {ownPeerID, listener};
    if (!m_timer)
        m_timer = platform::Scheduler::shared().schedule(kLookInterval, [this] { look(); }, this, kLookInterval);
    const auto seen = m_seen;
    // A callback may remove this very listener; the count stops the remaining calls then.
    for (const auto& [id, advert] : seen)
        if (id != ownPeerID && m_listeners.count(token))
            listener(advert, true);
    return token;
}

void FolderPeerDiscovery::removeListener(int token)
{
    m_listeners.erase(token);
    if (m_listeners.empty() && m_timer) {
        platform::Scheduler::shared().cancel(m_timer);
        m_timer = 0;
    }
}

std::map<QString, platform::net::PeerAdvert> FolderPeerDiscovery::readFolder() const
{
    std::map<QString, platform::net::PeerAdvert> adverts;
    const QDir dir(m_folder);
    for (const QString& name : dir.entryList({QStringLiteral("*") + QLatin1String(kFolderPeerSuffix)}, QDir::Files))
        if (const auto advert = folderPeerRead(dir.filePath(name)))
            adverts[advert->peerID] = *advert;
    return adverts;
}

void FolderPeerDiscovery::look()
{
    const std::map<QString, platform::net::PeerAdvert> now = readFolder();
    std::vector<platform::net::PeerAdvert> gone;
    std::vector<platform::net::PeerAdvert> came;
    for (const auto& [id, advert] : m_seen)
        if (!now.count(id))
            gone.push_back(advert);
    for (const auto& [id, advert] : now)
        if (const auto it = m_seen.find(id); it == m_seen.end() || !folderPeerSame(it->second, advert))
            came.push_back(advert);
    // Replaced before the listeners are called: one that advertises or withdraws enters look()
    // again, which then compares with the new state and repeats nothing. A peer whose port goes
    // from 5000 to 5001 is reported as available again, without a loss before it.
    m_seen = now;
    for (const auto& advert : gone)
        tell(advert, false);
    for (const auto& advert : came)
        tell(advert, true);
}

void FolderPeerDiscovery::tell(const platform::net::PeerAdvert& advert, bool available)
{
    const auto listeners = m_listeners;
    for (const auto& [token, entry] : listeners)
        if (entry.own != advert.peerID && m_listeners.count(token))
            entry.listener(advert, available);
}

} // namespace journeys
