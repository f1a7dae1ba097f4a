/*
 * Sends downloaded videos from this device to one connected peer, or receives them from it. A
 * sender queues entries, announces them and, once the receiver echoes the list, sends thumbnails
 * and then one file at a time, where each acknowledgement prompts the next chunk; queued videos
 * can instead go out as streams. A receiver checks the announcement, writes chunks to a temporary
 * file and renames it when the byte count is right. Packets enter through receiveData, which
 * routes them by type and by the role in m_shareState, hearing only m_sharePeer. startService must
 * come before any connection; endService drops unfinished files, streams and the session.
 */
#include "modules/WirelessShare/WirelessShare/WirelessShareController.h"

#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DownloadCenter/DownloadCenter/DownloadDataManager.h"
#include "modules/DownloadCenter/DownloadCenter/DownloadManager.h"
#include "modules/NimbHTTPRequest/NimbDownloadCache.h"
#include "modules/Utility/Classes/Additions/AppInfoAdditions.h"
#include "modules/Utility/Classes/Additions/URLAdditions.h"
#include "modules/Utility/Classes/FileOperations.h"
#include "modules/WirelessShare/Logging.h"
#include "modules/WirelessShare/WirelessShare/ShareDataOperation.h"
#include "modules/WirelessShare/WirelessShare/WirelessShareMessage.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Services.h"
#include "platform/foundation/Shutdown.h"
#include "platform/ui/Image.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QSaveFile>
#include <QSysInfo>
#include <QUrl>

#include <algorithm>
#include <mutex>

using namespace Qt::StringLiterals;
namespace msg = WirelessShareMessage;
using platform::net::PeerState;

// ------------------------------------------------------------ library

DownloadTaskList WirelessShareLibrary::completedTasks() const
{
    return DownloadManager::sharedInstance().getAllCompletedDownloadTasks();
}

void WirelessShareLibrary::importTask(const DownloadTaskPtr& task)
{
    DownloadManager::sharedInstance().addDownloadTasks({task});
}

QString WirelessShareLibrary::downloadFolder() const
{
    return DownloadDataManager::makeDirectoryWithBase(DownloadDataManager::downloadStoreBasePath(), QString(), true);
}

QString WirelessShareLibrary::videoFileOf(const DownloadTask& task) const { return task.savePathVideoFile(); }

QString WirelessShareLibrary::cachesFolder() const { return AppInfoAdditions::cachesPath(); }

qint64 WirelessShareLibrary::freeSpace() const { return FileOperations::freeSpaceSize(); }

QString WirelessShareLibrary::keyBase() const { return ConfigurationCenter::sharedCenter().urlBase_yule(); }

// The two limits are tied at compile time: changing one alone stops the build, because
// didGetDownloadListWithData sends the whole download list in one message that the peer reads with
// the same entry limit.
static_assert(msg::kMaxEntries == kDownloadManagerMaxTaskCount, "a peer's list holds at most a download list");

// While this much of a share waits to go out to the peer, an acknowledgement
// sends no further chunk: a receiver that acknowledges what it has not read
// moves only the count, and the sender never holds a whole file.
constexpr qint64 kShareOutgoingLimit = 4 * 1024 * 1024;

// ------------------------------------------------------------ per-peer state

// One video accepted from a peer and not yet complete.
struct WirelessShareController::Incoming {
    QVariantMap entry; // the peer's entry with this device's own paths
    QString key;
    // Chunks name their video by this digest, not by the key, so it is worked out once on
    // acceptance and compared for each chunk.
    QByteArray digest;
    QString finalPath;
    // finalPath with ".sharing" added; the file bears this name until its last byte has been
    // checked.
    QString temporaryPath;
    qint64 total = 0;
    // Never passes total, since a chunk that would exceed it ends the share; being equal to total
    // is what marks the file complete.
    qint64 written = 0;
    // Null until the first chunk arrives. Cleanup relies on this: a null file means this share has
    // created nothing on disk for the video.
    std::unique_ptr<QFile> file;
};

// Everything kept about the share with one peer. stateOf creates it on demand and
// clearLocalFilesOnFailure erases it, queue included, so nothing here outlives a broken share.
struct WirelessShareController::PeerShare {
    QVariantList outgoing;                                 // own entries queued for the peer
    // The open handle also holds the read position, so each acknowledgement continues where the
    // previous chunk stopped.
    std::map<QString, std::unique_ptr<QFile>> reading;     // video key -> source file
    std::vector<std::unique_ptr<Incoming>> incoming;       // accepted, not complete
    // Only pictures that were not on disk before are listed, so a failed share does not delete a
    // picture the device already had.
    QSet<QString> madePictures;                            // pictures this share wrote
    // A path is taken out when its thumbnail arrives, so a second thumbnail for the same picture
    // is dropped.
    QSet<QString> awaitedPictures;                         // pictures of accepted videos, not yet written
};

namespace {

QString wirelessShareJoin(const QString& folder, const QString& name) { return folder + u'/' + name; }

// Both paths are resolved first, so symbolic links and ".." cannot make an outside file look like
// an inside one. canonicalFilePath is empty for something that does not exist, and the answer is
// then false.
bool wirelessShareIsInside(const QString& path, const QString& folder)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const QString root = QFileInfo(folder).canonicalFilePath();
    // The added slash makes the match end at a folder name: with root "/a/down", "/a/down/x.mp4"
    // passes while "/a/down2/x.mp4" does not.
    return !canonical.isEmpty() && !root.isEmpty() && canonical.startsWith(root + u'/');
}

std::mutex& wirelessShareInstanceLock()
{
    static std::mutex lock;
    return lock;
}

// Hands out the owning pointer itself, which may be null. Callers hold wirelessShareInstanceLock
// while they touch it.
std::unique_ptr<WirelessShareController>& wirelessShareInstance()
{
    static std::unique_ptr<WirelessShareController> instance;
    return instance;
}

} // namespace

// ------------------------------------------------------------ life

WirelessShareController::WirelessShareController(std::shared_ptr<platform::net::PeerDiscovery> discovery,
                                                 std::shared_ptr<WirelessShareLibrary> library, QString displayName)
    : m_discovery(std::move(discovery))
    , m_library(library ? std::move(library) : std::make_shared<WirelessShareLibrary>())
    , m_displayName(std::move(displayName))
{
}

// Ending the service here removes half-received files and detaches this object from the session
// before its members go.
WirelessShareController::~WirelessShareController() { endService(); }

// Creates the controller on first use but does not start its service. The reference is good until
// releaseInstance runs; a call after that builds a new controller, while the shutdown step is
// registered only once.
WirelessShareController& WirelessShareController::sharedInstance()
{
    static const bool registered = [] {
        platform::shutdown::addStep(platform::shutdown::Services, "wireless share", [] { releaseInstance(); });
        return true;
    }();
    (void)registered;
    std::lock_guard lock(wirelessShareInstanceLock());
    auto& instance = wirelessShareInstance();
    if (!instance)
        instance = std::make_unique<WirelessShareController>(
            platform::service<platform::net::PeerDiscovery>(), platform::service<WirelessShareLibrary>(),
            QSysInfo::machineHostName());
    return *instance;
}

// Unlike sharedInstance this creates nothing, so the result is null before first use and after
// release. The lock covers only the lookup, not later use of the pointer.
WirelessShareController* WirelessShareController::existingInstance()
{
    std::lock_guard lock(wirelessShareInstanceLock());
    return wirelessShareInstance().get();
}

// The destructor, and with it endService, runs while the lock is held. Code reached from there
// must not call sharedInstance or existingInstance, because std::mutex is not recursive.
void WirelessShareController::releaseInstance()
{
    std::lock_guard lock(wirelessShareInstanceLock());
    wirelessShareInstance().reset();
}

// ------------------------------------------------------------ service

void WirelessShareController::startService()
{
    // A second call while the service is open leaves the session, the peer list and running shares
    // as they are.
    if (m_isServiceOpen)
        return;
    m_isServiceOpen = true;
    m_session = std::make_unique<platform::net::PeerSession>(m_displayName, m_discovery);
    m_session->setDelegate(this);
    // A list or an announcement of many videos, or a thumbnail, fits in 16 MiB.
    m_session->setMaxFrameSize(16 * 1024 * 1024);
    // The handler captures this object by plain pointer, so endService clears it before it lets
    // the session go.
    m_session->setDataHandler([this](const QByteArray& packet, const QString& peer) { receiveData(packet, peer); });
    m_session->setDisconnectTimeout(10.0);
    // In the same unit as the disconnect timeout, but used only by connectToPeer for an attempt
    // this device makes.
    m_connectTimeout = 5.0;
    m_availableList.clear();
    m_peers.clear();
    // Availability comes last: the delegate, the data handler and the emptied lists must be in
    // place before a peer can be reported. If listening fails the service still counts as open, so
    // endService is still needed.
    if (!m_session->setAvailable(true))
        qCWarning(lcShare) << "the share service could not listen; no other device will find this one";
}

// The order matters: peer files first, then streams, then the session, since the streams hold a
// raw pointer to the session.
void WirelessShareController::endService()
{
    if (!m_isServiceOpen)
        return;
    // Cleared before the teardown, so a nested call that arrives while peers are being
    // disconnected returns at once.
    m_isServiceOpen = false;
    // Files of unfinished received videos go with the service.
    std::vector<QString> peers;
    // The names are copied because clearLocalFilesOnFailure erases from m_peers, which would upset
    // a loop running over the map itself.
    for (const auto& [peer, state] : m_peers)
        peers.push_back(peer);
    for (const QString& peer : peers)
        clearLocalFilesOnFailure(peer);
    // A stream cannot go on without its session.
    m_streams.clear();
    if (m_session) {
        for (const QString& peer : m_session->peersWithConnectionState(PeerState::Connecting))
            m_session->cancelConnectToPeer(peer);
        // The delegate is still attached at this point, so state changes reported during the
        // disconnect find a live session pointer; only afterwards is this object detached and the
        // session destroyed.
        m_session->disconnectFromAllPeers();
        m_session->setAvailable(false);
        m_session->setDelegate(nullptr);
        m_session->setDataHandler({});
        m_session.reset();
    }
    m_availableList.clear();
    m_peers.clear();
    m_canceledPeers.clear();
    m_sharePeer.clear();
    m_shareState = ShareStateIdle;
}

// Has no effect while the service is closed, and startService sets its own value on each new
// session, so call this after every start.
void WirelessShareController::setSessionTimeoutInterval(double seconds)
{
    if (m_session)
        m_session->setDisconnectTimeout(seconds);
}

// Finds or creates the peer's record. The reference stays valid while other peers are added, as
// the record lives behind a pointer, but it dies once refusePeer or clearLocalFilesOnFailure has
// run for this peer. Callers return straight after those.
WirelessShareController::PeerShare& WirelessShareController::stateOf(const QString& peer)
{
    auto& state = m_peers[peer];
    if (!state)
        state = std::make_unique<PeerShare>();
    return *state;
}

// ------------------------------------------------------------ session events

void WirelessShareController::sessionPeerDidChangeState(platform::net::PeerSession&, const QString& peer,
                                                        platform::net::PeerState state)
{
    switch (state) {
    case PeerState::Available: {
        const QString name = m_session->displayNameForPeer(peer);
        for (int i = 0; i < m_availableList.size(); ++i) {
            // A device that comes back under a new ID but the same display name replaces its old
            // entry. With a "Phone" and b "Tablet" listed, c "Phone" turning up removes a and
            // leaves b, c.
            if (m_session->displayNameForPeer(m_availableList.at(i)) == name || m_availableList.at(i) == peer) {
                m_availableList.removeAt(i);
                break;
            }
        }
        m_availableList.append(peer);
        if (m_delegate)
            m_delegate->newPeerFound(peer);
        break;
    }
    case PeerState::Unavailable:
        // The delegate hears of this only if the peer was still listed; an ID already replaced by
        // a newer one of the same name goes silently.
        if (m_availableList.removeOne(peer) && m_delegate)
            m_delegate->onePeerDidBecomeUnavailable(peer);
        break;
    case PeerState::Connected:
        // Only the sender learns of success here. The receiver's delegate is told in
        // respondToInvitationFromPeer, when the request is accepted.
        if (m_shareState == ShareStateSender && peer == m_sharePeer && m_delegate)
            m_delegate->didConnectToPeer(peer, true, 0);
        break;
    case PeerState::Disconnected:
        m_session->cancelConnectToPeer(peer);
        m_session->disconnectFromAllPeers();
        // The mark is used up by this disconnect, so the next one with the same peer is reported
        // again unless it is cancelled anew.
        if (m_canceledPeers.removeOne(peer)) {
            // This device cancelled it: nothing to report.
        } else if (m_delegate) {
            m_delegate->didDisconnectWithOnePeer(peer);
        }
        // Runs after the delegate call, so the delegate can still look at the peer's queue before
        // the records, partial files and role are dropped.
        clearLocalFilesOnFailure(peer);
        break;
    case PeerState::Connecting:
        break;
    }
}

void WirelessShareController::sessionDidReceiveConnectionRequestFromPeer(platform::net::PeerSession&,
                                                                        const QString& peer)
{
    // One share at a time: a request that comes while this device sends, receives or is still
    // considering another request is denied.
    if (m_shareState != ShareStateIdle) {
        m_session->denyConnectionFromPeer(peer);
        return;
    }
    // The role is taken as soon as the request arrives, before it is answered, which keeps a
    // second peer from getting in between. Declining in respondToInvitationFromPeer gives it back.
    m_shareState = ShareStateReceiver;
    m_sharePeer = peer;
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(kWirelessShareDidReceiveConnectionRequestNotification), nullptr, {{u"peerID"_s, peer}});
}

void WirelessShareController::sessionConnectionWithPeerFailed(platform::net::PeerSession&, const QString& peer,
                                                              int error)
{
    // An attempt of this device failed. The role and peer are released before the delegate is
    // called, so the delegate may call connectToPeer again at once and not be turned away as busy.
    if (m_shareState == ShareStateSender && peer == m_sharePeer) {
        m_session->cancelConnectToPeer(peer);
        m_session->disconnectFromAllPeers();
        m_shareState = ShareStateIdle;
        m_sharePeer.clear();
        if (m_delegate)
            m_delegate->didConnectToPeer(peer, false, error);
        return;
    }
    // A request to this device fell through; the role is freed first, so observers of the
    // notification find the controller ready for another peer.
    if (m_shareState == ShareStateReceiver && peer == m_sharePeer) {
        m_shareState = ShareStateIdle;
        m_sharePeer.clear();
    }
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(kWirelessShareWasCancelledBySenderNotification));
}

void WirelessShareController::sessionDidFail(platform::net::PeerSession&, int)
{
    // Restarting is put off to a later pass because endService destroys the very session that is
    // making this call.
    platform::mainthread::async(m_guard.ref(), [this] {
        endService();
        startService();
    });
}

// ------------------------------------------------------------ connection

void WirelessShareController::connectToPeer(const QString& peer)
{
    if (!m_session || m_shareState != ShareStateIdle)
        return;
    // Role and peer are set before the attempt starts, since the Connected and failure callbacks
    // compare against both and would otherwise not recognise the attempt as this device's own.
    m_shareState = ShareStateSender;
    m_sharePeer = peer;
    m_session->connectToPeer(peer, m_connectTimeout);
}

void WirelessShareController::respondToInvitationFromPeer(const QString& peer, bool accepts)
{
    if (!m_session)
        return;
    // Declining releases the role taken when the request arrived, so the next request is not
    // denied as busy.
    if (!accepts) {
        m_shareState = ShareStateIdle;
        m_sharePeer.clear();
        m_session->denyConnectionFromPeer(peer);
        platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(kWirelessShareDidEndNotification));
        return;
    }
    // Nobody is told of an acceptance the session did not carry out.
    if (!m_session->acceptConnectionFromPeer(peer))
        return;
    // From here receiveData listens to this peer; packets from other peers are ignored.
    m_sharePeer = peer;
    if (m_delegate)
        m_delegate->didAcceptConnectionRequestFromPeer(peer);
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(kWirelessShareDidAcceptConnectionRequestNotification), nullptr, {{u"peerID"_s, peer}});
}

QString WirelessShareController::getDisplayNameFromPeerID(const QString& peer) const
{
    return m_session ? m_session->displayNameForPeer(peer) : QString();
}

bool WirelessShareController::isPeerConnected(const QString& peer) const
{
    return m_session && m_session->peersWithConnectionState(PeerState::Connected).contains(peer);
}

// Gives up the role but leaves m_sharePeer and the peer's records alone. Those go through
// clearLocalFilesOnFailure when the Disconnected state is reported.
void WirelessShareController::disconnect()
{
    if (m_session)
        m_session->disconnectFromAllPeers();
    m_shareState = ShareStateIdle;
}

void WirelessShareController::cancelCommunicationWithPeer(const QString& peer)
{
    m_shareState = ShareStateIdle;
    // Noted before disconnecting, so that the Disconnected handler finds the peer here and does
    // not report a lost connection to the delegate. The check keeps a repeated cancel from leaving
    // a second mark behind.
    if (!m_canceledPeers.contains(peer))
        m_canceledPeers.append(peer);
    if (m_session) {
        // A peer that is not connected may still have an attempt under way, which disconnecting
        // alone is not relied on to stop.
        if (!isPeerConnected(peer))
            m_session->cancelConnectToPeer(peer);
        m_session->disconnectFromAllPeers();
    }
    if (m_delegate)
        m_delegate->didCancelShareWithPeerID(peer);
}

// Only asks: connection and role stay as they are until the peer answers with its own cancel,
// which didCancelShareWithData then handles.
void WirelessShareController::cancelShareWithPeer(const QString& peer)
{
    send(peer, msg::TypeCancel);
    if (m_delegate)
        m_delegate->didCancelShareWithPeerID(peer);
}

void WirelessShareController::getStatusOfPeer(const QString& peer) { send(peer, msg::TypeStatusRequest); }

// Tells whether this device, as sender, still counts the peer as connected. Any other role gives
// false. Without a delegate, or with one that supplies no list, the answer is true, so a share is
// not ended for want of information.
bool WirelessShareController::getMyStatus(const QString& peer)
{
    if (m_shareState != ShareStateSender)
        return false;
    QStringList peers;
    if (!m_delegate || !m_delegate->connectedPeers(peers))
        return true;
    return peers.contains(peer);
}

// Without a session the message is dropped silently; callers get no sign of it.
void WirelessShareController::send(const QString& peer, qint32 type, const QByteArray& payload)
{
    if (m_session)
        m_session->sendData(msg::make(type, payload), {peer});
}

// Ends a share whose peer broke the rules. The cancel message goes first, while the connection
// still exists, and the files go last. The peer's PeerShare is gone on return, so a caller must
// not touch a reference to it afterwards.
void WirelessShareController::refusePeer(const QString& peer, const char* why)
{
    qCWarning(lcShare) << "the share with a peer ends:" << why;
    send(peer, msg::TypeCancel);
    cancelCommunicationWithPeer(peer);
    clearLocalFilesOnFailure(peer);
}

// ------------------------------------------------------------ sender

void WirelessShareController::getAvailableListFromPeer(const QString& peer) { send(peer, msg::TypeDownloadList); }

// Does three jobs. A non-empty list is queued and announced; an empty list starts the next queued
// video; an empty list with an empty queue ends the session. With a and b shared, the echo starts
// a, its completion calls this with an empty list and starts b, and the call after b sends
// TypeSessionDone.
void WirelessShareController::shareVideos(const QVariantList& videos, const QString& peer)
{
    PeerShare& state = stateOf(peer);
    if (!videos.isEmpty()) {
        state.outgoing += videos;
        sendVideoInfo(peer);
        return;
    }
    if (state.outgoing.isEmpty()) {
        if (m_delegate)
            m_delegate->didFinishOneTransferSessionWithPeer(peer);
        send(peer, msg::TypeSessionDone);
        m_shareState = ShareStateIdle;
        return;
    }
    const QVariantMap first = state.outgoing.first().toMap();
    if (m_delegate)
        m_delegate->willBeginDataTransferToPeer(peer, msg::videoKey(first, m_library->keyBase()));
    transferDataWithVideo(first, peer);
}

// Announces the whole queue for the peer, not just the entries added last.
void WirelessShareController::sendVideoInfo(const QString& peer)
{
    send(peer, msg::TypeVideoInfo, msg::writeEntries(stateOf(peer).outgoing));
}

// Looks for a picture under the digest of its address: first in the caches folder, then in
// focusvideoimages, then in each subfolder of suggestionVideos in name order. The result is empty
// when none of them holds one.
QString WirelessShareController::cachedPicturePath(const QString& url, const QString& caches)
{
    if (url.isEmpty())
        return {};
    const QString name = msg::digestOf(url) + u".jpg"_s;
    QStringList candidates{wirelessShareJoin(caches, name), caches + u"/focusvideoimages/"_s + name};
    const QFileInfoList folders =
        QDir(caches + u"/suggestionVideos"_s).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& folder : folders)
        candidates << wirelessShareJoin(folder.filePath(), name);
    // Existing is not enough: a file that does not decode as an image is passed over and the
    // search goes on.
    for (const QString& path : candidates)
        if (QFileInfo(path).isFile() && !QImage(path).isNull())
            return path;
    return {};
}

// Tries the app's own picture folders before the HTTP client's cache, and again accepts only a
// file that decodes. An empty result means the device has no usable copy.
QString WirelessShareController::pictureFileOf(const QString& url, const QString& caches)
{
    if (QString picture = cachedPicturePath(url, caches); !picture.isEmpty())
        return picture;
    if (url.isEmpty())
        return {};
    const QString cached = NimbDownloadCache::sharedCache().pathToCachedResponseDataForURL(QUrl(url));
    return !cached.isEmpty() && !QImage(cached).isNull() ? cached : QString();
}

void WirelessShareController::sendImageWithVideo(const QVariantMap& entry, const QString& peer)
{
    const QString url = entry.value(u"picUrl"_s).toString();
    if (url.isEmpty())
        return; // no name to give the picture
    // The poster as this device shows it, wherever it keeps it: a picture
    // known only to the HTTP client's cache (as the download page's posters
    // are) would otherwise reach the peer as the placeholder.
    QImage picture;
    if (const QString path = pictureFileOf(url, m_library->cachesFolder()); !path.isEmpty())
        picture = QImage(path);
    // With no picture of its own the entry is sent with the placeholder; if that cannot be loaded
    // either, no thumbnail goes out and the video transfer is unaffected.
    if (picture.isNull())
        picture = platform::ui::Image::named(u"download_default.png"_s).pixels();
    if (picture.isNull())
        return;
    const QByteArray jpeg = platform::ui::Image(picture).jpegData(1.0);
    // The digest stands in front of the image bytes. The receiver worked out the same digest from
    // the announced picUrl, and stores the picture only if the two agree.
    send(peer, msg::TypeThumbnail, msg::digestOf(url).toLatin1() + jpeg);
}

// Opens the file and sends its first chunk only. Later chunks follow from the peer's
// acknowledgements in didTransferDataForSenderWithData.
void WirelessShareController::transferDataWithVideo(const QVariantMap& entry, const QString& peer)
{
    PeerShare& state = stateOf(peer);
    const QString key = msg::videoKey(entry, m_library->keyBase());
    const QString path = entry.value(u"kVideoLocalPath_2_4"_s).toString();
    auto file = std::make_unique<QFile>(path);
    // Only a file of this device's own download folder is ever read.
    if (!wirelessShareIsInside(path, m_library->downloadFolder()) || !file->open(QIODevice::ReadOnly)) {
        qCWarning(lcShare) << "a shared video could not be opened for reading";
        cancelCommunicationWithPeer(peer);
        return;
    }
    // A handle already stored under the key is replaced, so a transfer that is begun again reads
    // from the start of the file.
    state.reading[key] = std::move(file);
    sendOneChunkOfDataToPeer(peer, key);
}

void WirelessShareController::sendOneChunkOfDataToPeer(const QString& peer, const QString& key)
{
    PeerShare& state = stateOf(peer);
    const auto it = state.reading.find(key);
    // An acknowledgement for a video that is finished or was never started finds no handle and
    // prompts nothing.
    if (it == state.reading.end())
        return;
    // The file's bytes are read straight into the packet.
    QByteArray packet = msg::chunkPacket(msg::digestOf(key).toLatin1(), msg::kChunkDataLimit);
    // The packet starts with four bytes of type, then the digest; the file data begins right after
    // and must match what the receiver takes apart.
    const qsizetype head = 4 + msg::kDigestLength;
    const qint64 read = it->second->read(packet.data() + head, msg::kChunkDataLimit);
    // Cuts the packet to what was read; the clamp keeps a failed read, which returns -1, from
    // eating into the header. The acknowledgement of the last chunk also lands here, reads 0 bytes
    // and sends a bare header, which the receiver drops as it no longer expects that video.
    packet.resize(head + std::max<qint64>(read, 0));
    if (m_session)
        m_session->sendData(packet, {peer});
}

// Queues a video for streaming, as the alternative to the acknowledged chunks. True means accepted
// into m_streams, not sent; false leaves everything unchanged. The video must already be in the
// queue for the connected share's peer.
bool WirelessShareController::streamVideoToPeer(const QVariantMap& video, const QString& peer)
{
    if (!m_session || m_shareState != ShareStateSender || peer.isEmpty() || peer != m_sharePeer)
        return false;
    const auto it = m_peers.find(peer);
    if (it == m_peers.end())
        return false;
    const PeerShare& state = *it->second;
    // The caller's copy only names the video: the own queued entry of the
    // same key is the one whose file is read.
    const QString base = m_library->keyBase();
    const QString key = msg::videoKey(video, base);
    const auto own = std::find_if(state.outgoing.begin(), state.outgoing.end(),
                                  [&](const QVariant& e) { return msg::videoKey(e.toMap(), base) == key; });
    // A video already being sent, by chunks or by a stream, is turned away so that its bytes do
    // not go out twice.
    if (key.isEmpty() || own == state.outgoing.end() || isReadingVideo(peer, key))
        return false;
    const QVariantMap entry = own->toMap();
    bool sized = false;
    const qint64 total = entry.value(u"tvFileLen10"_s).toString().toLongLong(&sized);
    const QString path = entry.value(u"kVideoLocalPath_2_4"_s).toString();
    auto file = std::make_unique<QFile>(path);
    // The announced size must parse as a number, as the stream is told its total up front; an
    // empty or non-numeric text fails here, while "0" passes.
    if (!sized || total < 0 || !wirelessShareIsInside(path, m_library->downloadFolder())
        || !file->open(QIODevice::ReadOnly)) {
        qCWarning(lcShare) << "a video to stream has no size, or no readable file in the download folder";
        return false;
    }
    // The operation owns the file but only borrows the session, which is why endService empties
    // m_streams before destroying it.
    m_streams.push_back(
        std::make_unique<ShareDataOperation>(entry, key, total, std::move(file), peer, m_session.get()));
    startNextStream();
    return true;
}

// Streams run one at a time in queue order. While the front one has started, even if it has just
// finished, nothing new begins; streamDidFinish removes it and calls this again.
void WirelessShareController::startNextStream()
{
    if (m_streams.empty() || m_streams.front()->isStarted())
        return;
    ShareDataOperation& next = *m_streams.front();
    if (m_delegate)
        m_delegate->willBeginDataTransferToPeer(next.peer(), next.videoKey());
    next.start([this](ShareDataOperation& done) { streamDidFinish(done); });
}

// Clears the finished video from the peer's queue, so it is neither announced again nor picked by
// shareVideos.
void WirelessShareController::streamDidFinish(ShareDataOperation& operation)
{
    // The peer's records may have gone with a broken share meanwhile.
    if (const auto it = m_peers.find(operation.peer()); it != m_peers.end()) {
        PeerShare& state = *it->second;
        const QString base = m_library->keyBase();
        for (qsizetype i = 0; i < state.outgoing.size(); ++i) {
            if (msg::videoKey(state.outgoing.at(i).toMap(), base) == operation.videoKey()) {
                state.outgoing.removeAt(i);
                break;
            }
        }
        state.reading.erase(operation.videoKey());
    }
    // The operation is still on its way out of its last step: it goes on a later pass.
    platform::mainthread::async(m_guard.ref(), [this] {
        // Finished operations must go before the next start: a finished one left at the front
        // would still count as started and block the queue.
        std::erase_if(m_streams, [](const auto& op) { return op->isFinished(); });
        startNextStream();
    });
}

// Returns a copy, and unlike stateOf does not create a record for a peer that has none.
QVariantList WirelessShareController::queuedVideos(const QString& peer) const
{
    const auto it = m_peers.find(peer);
    return it == m_peers.end() ? QVariantList() : it->second->outgoing;
}

// Covers both ways of sending: a handle in the chunked path, or a stream to this peer that is
// waiting or running.
bool WirelessShareController::isReadingVideo(const QString& peer, const QString& key) const
{
    if (const auto it = m_peers.find(peer); it != m_peers.end() && it->second->reading.count(key))
        return true;
    return std::any_of(m_streams.begin(), m_streams.end(), [&](const auto& op) {
        return !op->isFinished() && op->peer() == peer && op->videoKey() == key;
    });
}

// One message type with two meanings. To a receiver it is the announcement; to a sender it is the
// reply, either the echoed list or an empty payload for lack of space.
void WirelessShareController::didSendDownloadInfoWithData(const QByteArray& payload, const QString& peer)
{
    if (m_shareState == ShareStateReceiver) {
        if (payload.isEmpty())
            return;
        const auto entries = msg::readEntries(payload);
        if (!entries) {
            refusePeer(peer, "an announcement that is not a list of at most 10000 videos");
            return;
        }
        PeerShare& state = stateOf(peer);
        const QString folder = m_library->downloadFolder();
        const QString caches = m_library->cachesFolder();
        // Names claimed by videos still on their way and, as the loop goes on, by earlier entries
        // of this list, so that two videos cannot be written to the same file.
        QSet<QString> names;
        for (const auto& in : state.incoming)
            names.insert(QFileInfo(in->finalPath).fileName());
        // Gathered apart from state.incoming, so nothing is recorded until the whole list has
        // passed the checks and the space test.
        std::vector<std::unique_ptr<Incoming>> accepted;
        QVariantList rewritten;
        for (const QVariant& value : *entries) {
            QVariantMap entry = value.toMap();
            const auto name = msg::receivedFileName(entry);
            const auto total = msg::announcedTotal(entry);
            const QString key = msg::videoKey(entry, m_library->keyBase());
            // One unfit entry refuses the whole announcement. The temporary name is checked as
            // well as the final one, since opening it later truncates whatever is there.
            if (!name || !total || key.isEmpty() || names.contains(*name)
                || QFileInfo::exists(wirelessShareJoin(folder, *name))
                || QFileInfo::exists(wirelessShareJoin(folder, *name + u".sharing"_s))) {
                refusePeer(peer, "an announced video without ids, size or key, or with a name in use");
                return;
            }
            names.insert(*name);
            // This device's own paths: the video by its ids, the picture by
            // the digest of its address; no other path of the peer is kept.
            const QString videoPath = wirelessShareJoin(folder, *name);
            for (const QString& k : {u"videoLocalUrl"_s, u"segmentVideoLocalUrl"_s})
                if (!entry.value(k).toString().isEmpty())
                    entry.insert(k, videoPath);
            // The file the engine reads the video from is always this one.
            entry.insert(msg::effectiveDefinition(entry) == 4 ? u"videoLocalUrl"_s : u"segmentVideoLocalUrl"_s,
                             videoPath);
            const QString picUrl = entry.value(u"picUrl"_s).toString();
            if (picUrl.isEmpty())
                entry.remove(u"picPath"_s);
            else
                entry.insert(u"picPath"_s, wirelessShareJoin(caches, msg::digestOf(picUrl) + u".jpg"_s));
            for (const QString& k : {u"picVerPath"_s, u"suggestionPicPath"_s, u"focusPicPath"_s, u"kVideoLocalPath_2_4"_s})
                entry.remove(k);
            auto in = std::make_unique<Incoming>();
            in->entry = entry;
            in->key = key;
            in->digest = msg::digestOf(key).toLatin1();
            in->finalPath = videoPath;
            in->temporaryPath = videoPath + u".sharing"_s;
            in->total = *total;
            accepted.push_back(std::move(in));
            rewritten.append(entry);
        }
        // Space is judged for the whole list, not video by video, before anything is accepted.
        if (!msg::hasRoomFor(*entries, m_library->freeSpace())) {
            if (m_delegate)
                m_delegate->localSpaceNotEnoughForPeer(peer);
            // The empty payload is the sign for too little space; the sender's side of this method
            // passes it to its delegate. The connection stays up.
            send(peer, msg::TypeVideoInfo);
            return;
        }
        if (m_delegate)
            m_delegate->didGetSharedVideoInfo(rewritten, peer);
        // Pictures and videos are recorded before the echo below, because thumbnails and chunks
        // may follow as soon as the sender gets it.
        for (auto& in : accepted) {
            if (const QString picture = in->entry.value(u"picPath"_s).toString(); !picture.isEmpty())
                state.awaitedPictures.insert(picture);
            state.incoming.push_back(std::move(in));
        }
        // The peer's own bytes go back, not the rewritten entries, so this device's paths are not
        // in the reply.
        send(peer, msg::TypeVideoInfo, payload);
        return;
    }
    if (m_shareState != ShareStateSender)
        return;
    if (payload.isEmpty()) {
        if (m_delegate)
            m_delegate->localSpaceNotEnoughForPeer(peer);
        return;
    }
    const auto echoed = msg::readEntries(payload);
    PeerShare& state = stateOf(peer);
    if (!echoed || state.outgoing.isEmpty()) {
        refusePeer(peer, "an acceptance that is not a list of videos");
        return;
    }
    // Each echoed entry stands for the own queued entry of the same key;
    // the peer's copy of a path is never read.
    const QString base = m_library->keyBase();
    // Maps each key to its first queued entry, so the echoed list is matched without walking the
    // queue again for each of its entries.
    QHash<QString, QVariantMap> ownByKey;
    for (const QVariant& own : state.outgoing) {
        const QString key = msg::videoKey(own.toMap(), base);
        if (!ownByKey.contains(key))
            ownByKey.insert(key, own.toMap());
    }
    for (const QVariant& value : *echoed) {
        // The first queued entry of a key, as a walk of the queue finds it.
        const auto own = ownByKey.constFind(msg::videoKey(value.toMap(), base));
        // An echoed entry that matches nothing in the queue is passed over.
        if (own != ownByKey.constEnd())
            sendImageWithVideo(*own, peer);
    }
    // Thumbnails for the matched entries go out before any video data, and the transfer starts
    // with the head of this device's queue, whatever order the echo had.
    const QVariantMap first = state.outgoing.first().toMap();
    if (m_delegate)
        m_delegate->willBeginDataTransferToPeer(peer, msg::videoKey(first, base));
    transferDataWithVideo(first, peer);
}

void WirelessShareController::didTransferDataForSenderWithData(const QByteArray& payload, const QString& peer)
{
    // receiveData has already cut off the four type bytes, so they are added back to compare the
    // size of the whole message.
    if (payload.size() + 4 > msg::kAcknowledgementMessageLimit) {
        refusePeer(peer, "an acknowledgement over its size limit");
        return;
    }
    const auto ack = msg::readDictionary(payload);
    if (!ack) {
        qCWarning(lcShare) << "an unreadable receipt of the peer is dropped";
        return;
    }
    const QString key = msg::videoKey(*ack, m_library->keyBase());
    // With 4194303 bytes waiting another chunk goes out; with 4194304 none does, and only the
    // progress report below is made.
    if (m_session && m_session->bytesToWrite(peer) < kShareOutgoingLimit)
        sendOneChunkOfDataToPeer(peer, key);
    // The number is the size of the chunk just acknowledged, not a running total. A negative value
    // becomes 0, as the cast to unsigned would turn it into a huge count; a total that cannot be
    // read is reported as 0.
    if (m_delegate)
        m_delegate->didSendBytes(quint64(std::max<qint64>(0, ack->value(u"receivedVideoDataSize"_s).toLongLong())),
                                 quint64(msg::announcedTotal(*ack).value_or(0)), peer, key);
}

// The payload is the key of the finished video. Its queue entry and file handle are dropped, then
// the queue moves on.
void WirelessShareController::didEndTransferWithData(const QByteArray& payload, const QString& peer)
{
    PeerShare& state = stateOf(peer);
    if (!payload.isEmpty()) {
        const QString key = QString::fromUtf8(payload);
        const QString base = m_library->keyBase();
        // Walks from the back and stops at the first match, so of several entries with one key
        // only the last is removed.
        for (qsizetype i = state.outgoing.size() - 1; i >= 0; --i) {
            if (msg::videoKey(state.outgoing.at(i).toMap(), base) == key) {
                state.outgoing.removeAt(i);
                break;
            }
        }
        state.reading.erase(key);
        if (m_delegate)
            m_delegate->didFinishTransferringOneFileWithPeer(peer, key);
    }
    // Moving on waits for a later pass, and the role is checked then and not now, as the share may
    // have been cancelled in between.
    platform::mainthread::async(m_guard.ref(), [this, peer] {
        if (m_shareState == ShareStateSender)
            shareVideos({}, peer);
    });
}

void WirelessShareController::didGetDownloadListWithData(const QByteArray& packet, const QString& peer)
{
    // The same type serves as question and answer. A receiver takes it as a request and replies
    // with its own list; a sender takes it as that reply.
    if (m_shareState == ShareStateReceiver) {
        if (m_delegate)
            m_delegate->didGetDownloadListRequestFromPeer(peer);
        platform::NotificationCenter::defaultCenter().post(
            QString::fromLatin1(kWirelessShareDidGetDownloadListRequestNotification));
        // The first four bytes, the type, are copied from the request, so the reply has the same
        // type.
        m_session->sendData(packet.left(4) + msg::writeEntries(getDownloadedTaskArray()), {peer});
        return;
    }
    // A bare type with no list behind it says nothing to a sender.
    if (m_shareState != ShareStateSender || packet.size() <= 4)
        return;
    const auto remote = msg::readEntries(packet.mid(4));
    if (!remote) {
        qCWarning(lcShare) << "a peer's download list that is not a list of at most 10000 videos is dropped";
        return;
    }
    // The delegate gets this device's own videos that the peer lacks, not the peer's list.
    if (m_delegate)
        m_delegate->didGetRemoteDownloadList(getDifferentDownloadedList(*remote), true, peer);
}

// ------------------------------------------------------------ receiver

void WirelessShareController::didSendImageWithData(const QByteArray& payload, const QString& peer)
{
    const auto thumbnail = msg::readThumbnail(payload);
    if (!thumbnail) {
        qCWarning(lcShare) << "a thumbnail without a proper name or picture is dropped";
        return;
    }
    const QString caches = m_library->cachesFolder();
    const QString path = wirelessShareJoin(caches, thumbnail->name + u".jpg"_s);
    // One picture for each accepted video; any other is not stored.
    PeerShare& state = stateOf(peer);
    // The path is built just as the announcement's picPath was, from caches folder, digest and
    // ".jpg", so a plain set lookup is enough.
    if (!state.awaitedPictures.remove(path)) {
        qCWarning(lcShare) << "a thumbnail of no accepted video is dropped";
        return;
    }
    QDir().mkpath(caches);
    // Must be asked before the commit below, after which the file exists either way.
    const bool existed = QFileInfo::exists(path);
    // QSaveFile replaces the target only on commit, so a failed write leaves a picture that was
    // already there untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(thumbnail->jpeg) != thumbnail->jpeg.size() || !file.commit()) {
        qCWarning(lcShare) << "a received thumbnail could not be stored";
        return;
    }
    if (!existed)
        state.madePictures.insert(path);
    if (m_delegate)
        m_delegate->didGetImage(QImage::fromData(thumbnail->jpeg), thumbnail->name);
}

// Takes one chunk, acknowledges it and, when the announced size is reached, puts the file in
// place. Chunks carry no offset: they are appended in the order they arrive.
void WirelessShareController::didTransferDataForReceiverWithData(const QByteArray& packet, const QString& peer)
{
    if (packet.size() > msg::kChunkMessageLimit) {
        refusePeer(peer, "a chunk over its size limit");
        return;
    }
    const auto chunk = msg::readChunkInPacket(packet);
    if (!chunk)
        return;
    PeerShare& state = stateOf(peer);
    const auto it = std::find_if(state.incoming.begin(), state.incoming.end(),
                                 [&](const auto& in) { return in->digest == chunk->digest; });
    // A chunk of no expected video is dropped without ending the share; the bare header that
    // follows a completed file ends up here too.
    if (it == state.incoming.end())
        return;
    Incoming& in = **it;
    // The file is opened by its first chunk, not on acceptance, so videos still waiting their turn
    // leave nothing on disk.
    if (!in.file) {
        if (m_delegate)
            m_delegate->willBeginDataTransferToPeer(peer, in.key);
        // Asked again because the name was free at the announcement but other downloads may have
        // finished since.
        if (QFileInfo::exists(in.finalPath)) {
            refusePeer(peer, "the name of a received video came in use");
            return;
        }
        auto file = std::make_unique<QFile>(in.temporaryPath);
        if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            qCWarning(lcShare) << "a received video could not be opened for writing";
            cancelCommunicationWithPeer(peer);
            clearLocalFilesOnFailure(peer);
            return;
        }
        URLAdditions::urlShouldSkipBackup(QUrl::fromLocalFile(in.temporaryPath), true);
        in.file = std::move(file);
    }
    // Tested before writing, so the file never grows past its announced size. With total 1000 and
    // 900 written, a chunk of 100 completes the file, while one of 150 would make 1050 and ends
    // the share.
    if (in.written + chunk->data.size() > in.total) {
        refusePeer(peer, "a chunk past the announced size");
        return;
    }
    if (in.file->write(chunk->data.data(), chunk->data.size()) != chunk->data.size()) {
        qCWarning(lcShare) << "a received video could not be written";
        cancelCommunicationWithPeer(peer);
        clearLocalFilesOnFailure(peer);
        return;
    }
    in.written += chunk->data.size();
    if (m_delegate)
        m_delegate->didReceiveBytes(quint64(chunk->data.size()), quint64(in.total), peer, in.key);
    // The acknowledgement is the video's entry with the chunk's size added; the sender works out
    // the key from it and so finds the file to read on from.
    QVariantMap ack = in.entry;
    ack.insert(u"receivedVideoDataSize"_s, qlonglong(chunk->data.size()));
    const bool complete = in.written == in.total;
    send(peer, msg::TypeDataChunk, platform::plist::serialize(ack, platform::plist::Format::Binary).value_or(QByteArray()));
    if (!complete)
        return;
    in.file->close();
    // close writes out what QFile still buffers, so the error is looked at only afterwards. The
    // size on disk is checked as well, and QFile::rename does not overwrite, so a file that took
    // the name meanwhile survives.
    const bool placed = in.file->error() == QFile::NoError && !QFileInfo::exists(in.finalPath)
        && QFileInfo(in.temporaryPath).size() == in.total && QFile::rename(in.temporaryPath, in.finalPath);
    if (!placed) {
        refusePeer(peer, "a received video could not be put in place");
        return;
    }
    // Copied out because erasing the element below destroys the Incoming that in refers to.
    const QString key = in.key;
    const QVariantMap entry = in.entry;
    state.incoming.erase(it);
    // Sent after the last acknowledgement, this makes the sender drop the video and start the next
    // one.
    send(peer, msg::TypeFileDone, key.toUtf8());
    if (m_delegate)
        m_delegate->didFinishTransferringOneFileWithPeer(peer, key);
    // The task is imported only once the file has its final name, the one the rewritten entry
    // points to.
    if (const auto task = DownloadDataManager::getDownloadTaskFromOldVersionTaskInfo(entry))
        m_library->importTask(task);
}

// The delegate hears of the finished session before the connection is closed.
void WirelessShareController::didEndOneSessionWithData(const QString& peer)
{
    if (m_delegate)
        m_delegate->didFinishOneTransferSessionWithPeer(peer);
    disconnect();
}

// ------------------------------------------------------------ either side

void WirelessShareController::didGetConnectionStatus(const QString& peer)
{
    send(peer, msg::TypeStatusAnswer, msg::statusPayload(getMyStatus(peer) ? 1 : 0));
}

void WirelessShareController::didRespondConnectionStatus(const QByteArray& payload, const QString& peer)
{
    const auto status = msg::readStatus(payload);
    // Only a clear 0 ends the share; an unreadable answer or any other value changes nothing.
    if (!status || *status != 0)
        return;
    if (m_delegate)
        m_delegate->connectionWasCancelledByPeer(peer);
    disconnect();
}

// Cancelling is a short exchange. A device still in a share goes idle and answers with a cancel;
// one already idle closes the connection. If A asks, B goes idle and answers, A goes idle and
// answers, and B, now idle, disconnects. m_sharePeer is kept meanwhile, or the answers would not
// be heard.
void WirelessShareController::didCancelShareWithData(const QString& peer)
{
    if (m_shareState != ShareStateIdle) {
        m_shareState = ShareStateIdle;
        send(peer, msg::TypeCancel);
    } else {
        disconnect();
    }
    if (m_delegate)
        m_delegate->didCancelShareWithPeerID(peer);
}

void WirelessShareController::receiveData(const QByteArray& packet, const QString& peer)
{
    // Only the peer this device connected to or accepted is heard.
    if (peer.isEmpty() || peer != m_sharePeer)
        return;
    const auto type = msg::typeOf(packet);
    if (!type) {
        qCWarning(lcShare) << "a message of no known type from the peer is dropped";
        return;
    }
    // The file's bytes of a chunk are not copied: only other messages take their payload apart.
    const auto message = *type == msg::TypeDataChunk ? std::optional<msg::Message>(msg::Message{*type, {}})
                                                      : msg::read(packet);
    // The role decides which types are acted on. A message that does not fit it is dropped, so a
    // sender, say, cannot be made to store a thumbnail.
    const bool sender = m_shareState == ShareStateSender;
    const bool receiver = m_shareState == ShareStateReceiver;
    switch (message->type) {
    case msg::TypeDownloadList:
        if (sender || receiver)
            didGetDownloadListWithData(packet, peer);
        break;
    case msg::TypeVideoInfo:
        if (sender || (receiver && !message->payload.isEmpty()))
            didSendDownloadInfoWithData(message->payload, peer);
        break;
    case msg::TypeThumbnail:
        if (receiver)
            didSendImageWithData(message->payload, peer);
        break;
    case msg::TypeFileDone:
        if (sender)
            didEndTransferWithData(message->payload, peer);
        break;
    case msg::TypeSessionDone:
        if (receiver)
            didEndOneSessionWithData(peer);
        break;
    case msg::TypeStatusRequest:
        didGetConnectionStatus(peer);
        break;
    case msg::TypeStatusAnswer:
        didRespondConnectionStatus(message->payload, peer);
        break;
    // Accepted in any role, idle included, since the last step of the cancel exchange reaches a
    // device that is already idle.
    case msg::TypeCancel:
        didCancelShareWithData(peer);
        break;
    // Data for a receiver, an acknowledgement for the other side. The receiver's handler gets the
    // whole packet uncopied; the sender's gets it without the type bytes.
    case msg::TypeDataChunk:
        if (receiver)
            didTransferDataForReceiverWithData(packet, peer);
        else
            didTransferDataForSenderWithData(packet.mid(4), peer);
        break;
    default:
        break;
    }
}

// ------------------------------------------------------------ helpers

QVariantList WirelessShareController::getDownloadedTaskArray() const
{
    QVariantList list;
    for (const auto& task : m_library->completedTasks())
        if (task)
            list.append(getTaskInfoWithDownloadTask(*task, *m_library));
    return list;
}

QVariantList WirelessShareController::getDifferentDownloadedList(const QVariantList& remote) const
{
    const QString base = m_library->keyBase();
    QSet<QString> remoteKeys;
    for (const QVariant& entry : remote)
        remoteKeys.insert(msg::videoKey(entry.toMap(), base));
    QVariantList offered;
    // An own video counts as held when any one of its candidate keys is in the peer's list, so it
    // is not offered merely because the peer knows it under another of them.
    for (const QVariant& own : getDownloadedTaskArray()) {
        bool held = false;
        for (const QString& key : msg::candidateKeys(own.toMap(), base))
            held = held || remoteKeys.contains(key);
        if (remote.isEmpty() || !held)
            offered.append(own);
    }
    return offered;
}

// Removes what an unfinished share left on disk, then the peer's record and the role. Videos
// already completed have left state.incoming, so their files and pictures stay. It is harmless for
// a peer without a record, which only loses the role.
void WirelessShareController::clearLocalFilesOnFailure(const QString& peer)
{
    const auto it = m_peers.find(peer);
    if (it != m_peers.end()) {
        PeerShare& state = *it->second;
        QStringList pictures;
        for (const auto& in : state.incoming) {
            // Only the temporary file this share opened; the final name was never used.
            if (in->file) {
                in->file->close();
                QFile::remove(in->temporaryPath);
            }
            const QString picture = in->entry.value(u"picPath"_s).toString();
            // A picture that was on disk before the share is not in madePictures and is kept.
            if (state.madePictures.contains(picture))
                pictures << picture;
        }
        for (const QString& picture : pictures)
            QFile::remove(picture);
        m_peers.erase(it);
    }
    m_shareState = ShareStateIdle;
    if (peer == m_sharePeer)
        m_sharePeer.clear();
}

// Turns a download task into the dictionary sent to a peer. Empty texts leave their key out, while
// a missing ID, type or time is written as the text "(null)", so those keys are present in every
// entry.
QVariantMap WirelessShareController::getTaskInfoWithDownloadTask(const DownloadTask& task,
                                                                const WirelessShareLibrary& library)
{
    QVariantMap info;
    auto text = [&info](const QString& key, const QString& value) {
        if (!value.isEmpty())
            info.insert(key, value);
    };
    auto idText = [](const std::optional<qint64>& v) { return v ? QString::number(*v) : u"(null)"_s; };
    if (task.isSerial)
        info.insert(u"playOrder"_s, qlonglong(task.videoPlayOrder.value_or(0)));
    text(u"subjectTitle"_s, task.categoryTitle);
    info.insert(u"video aid"_s, idText(task.categoryID));
    info.insert(u"video playId"_s, idText(task.videoID));
    // This key carries the category title, not the video's own, and is set only if the video has a
    // title; the video's title goes under videoTitle.
    if (!task.videoTitle.isEmpty())
        text(u"title"_s, task.categoryTitle);
    text(u"videoTitle"_s, task.videoTitle);
    const qint64 type = task.videoTypeID.value_or(0);
    info.insert(u"videoType"_s, task.videoTypeID ? QString::number(type) : u"(null)"_s);
    info.insert(u"isTVVideo"_s, task.isSerial ? u"1"_s : u"0"_s);
    info.insert(u"isOriginal_StarVideo"_s, type == 6 ? u"1"_s : u"0"_s);
    // Type 8 gives "1" by itself, type 1 only for a serial: a type 1 task that is not a serial
    // gives "0".
    info.insert(u"isIsNewsreelVideo"_s, type == 8 || (task.isSerial && type == 1) ? u"1"_s : u"0"_s);
    info.insert(u"videoDescription"_s, QString());
    text(u"downloadUrl"_s, task.lowMp4UrlString);
    text(u"videoUltraUrl"_s, task.superM3u8UrlString);
    text(u"videoLowUrl"_s, task.lowMp4UrlString);
    text(u"videoUrl"_s, task.highM3u8UrlString);
    // QString::number keeps six significant digits here, so 1234.5678 is sent as "1234.57".
    auto timeText = [](const std::optional<double>& v) { return v ? QString::number(*v) : u"(null)"_s; };
    info.insert(u"start_time"_s, timeText(task.videoHeadTimeLength));
    info.insert(u"end_time"_s, timeText(task.videoTailTimeLength));
    text(u"verPicUrl"_s, task.defaultThumbnailURL);
    text(u"picUrl"_s, task.defaultThumbnailURL);
    text(u"horPicUrl"_s, task.thumbnailURL);
    // The picture is looked up by the default thumbnail's address, with the other thumbnail as
    // fallback; picUrl above carries only the default one.
    const QString pictureUrl = task.defaultThumbnailURL.isEmpty() ? task.thumbnailURL : task.defaultThumbnailURL;
    if (!pictureUrl.isEmpty())
        text(u"picPath"_s, pictureFileOf(pictureUrl, library.cachesFolder()));
    // Definition 8 is sent as 1 and other values unchanged. The result also picks the key for the
    // local path below: 4 uses videoLocalUrl, the rest segmentVideoLocalUrl.
    const int definition = task.videoDefinition == 8 ? 1 : task.videoDefinition;
    info.insert(u"downloadQuality"_s, qlonglong(definition));
    // Put together from the video ID without checking the disk. The file actually read for sending
    // is the one under kVideoLocalPath_2_4.
    const QString localUrl = u"%1/download/%2.mp4"_s.arg(library.cachesFolder(), idText(task.videoID));
    info.insert(definition == 4 ? u"videoLocalUrl"_s : u"segmentVideoLocalUrl"_s, localUrl);
    const QString file = library.videoFileOf(task);
    info.insert(u"kVideoLocalPath_2_4"_s, file);
    // A missing file is sent with size 0 and is not left out of the list.
    const qint64 size = QFileInfo(file).isFile() ? QFileInfo(file).size() : 0;
    info.insert(u"tvFileLen10"_s, QString::number(size));
    info.insert(u"fileSize"_s, QString::number(size));
    // The size in MiB with one decimal: 1572864 bytes become "1.5".
    info.insert(u"intSize"_s, QString::asprintf("%0.1f", double(float(double(size) / 1048576.0))));
    info.insert(u"downloadStatus"_s, u"700"_s);
    return info;
}
