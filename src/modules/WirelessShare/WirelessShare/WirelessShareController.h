#pragma once
// The wireless share's one service object. While the download page is on
// screen it keeps a peer session open, lists nearby clients, connects to one
// as sender or accepts one as receiver, and runs the exchange of
// WirelessShareMessage in either role: the sender streams its finished
// downloads chunk by chunk, each after the receiver's acknowledgement; the
// receiver writes them into its download folder and imports each complete
// one into its download list. It reports to one attached screen (its
// delegate) and posts the events the application shell and the player hear.
//
// What a peer sends is checked before it reaches the file system: the
// sender reads only files of its own queued entries inside its download
// folder; the receiver names files from numeric ids ("<aid>_<vid>.mp4"),
// refuses names in use, writes to a temporary file renamed when exactly the
// announced size arrived, names pictures "<md5>.jpg", and on a broken share
// deletes only files that share made. Main thread only.
#include "modules/DownloadCenter/DownloadCenter/DownloadTask.h"
#include "platform/foundation/Guard.h"
#include "platform/net/PeerSession.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <map>
#include <memory>
#include <vector>

class QFile;
class QImage;
class ShareDataOperation;

inline constexpr const char* kWirelessShareDidReceiveConnectionRequestNotification =
    "WirelessShareDidReceiveConnectionRequestNotification";
inline constexpr const char* kWirelessShareDidAcceptConnectionRequestNotification =
    "WirelessShareDidAcceptConnectionRequestNotification";
inline constexpr const char* kWirelessShareDidEndNotification = "kWirelessShareWirelessShareDidEndNotification";
inline constexpr const char* kWirelessShareWasCancelledBySenderNotification = "WirelessShareWasCancelledBySender";
inline constexpr const char* kWirelessShareDidGetDownloadListRequestNotification =
    "WirelessShareDidGetDownloadListRequestFromPeer";

// The downloads this device shares and receives into. The default is the
// download engine of the process; tests give a second device its own.
class WirelessShareLibrary {
public:
    virtual ~WirelessShareLibrary() = default;
    virtual DownloadTaskList completedTasks() const;
    virtual void importTask(const DownloadTaskPtr& task);
    virtual QString downloadFolder() const;
    // The finished file of one of completedTasks().
    virtual QString videoFileOf(const DownloadTask& task) const;
    virtual QString cachesFolder() const;
    // Free bytes of the data volume; -1 when unknown.
    virtual qint64 freeSpace() const;
    // The address base both devices form video keys with.
    virtual QString keyBase() const;
};

// Every operation is optional.
class WirelessShareControllerDelegate {
public:
    virtual ~WirelessShareControllerDelegate() = default;
    virtual void newPeerFound(const QString& peer) { Q_UNUSED(peer); }
    virtual void onePeerDidBecomeUnavailable(const QString& peer) { Q_UNUSED(peer); }
    virtual void didConnectToPeer(const QString& peer, bool successful, int error)
    {
        Q_UNUSED(peer); Q_UNUSED(successful); Q_UNUSED(error);
    }
    virtual void didGetRemoteDownloadList(const QVariantList& list, bool successful, const QString& peer)
    {
        Q_UNUSED(list); Q_UNUSED(successful); Q_UNUSED(peer);
    }
    virtual void willBeginDataTransferToPeer(const QString& peer, const QString& videoKey)
    {
        Q_UNUSED(peer); Q_UNUSED(videoKey);
    }
    virtual void didSendBytes(quint64 bytes, quint64 total, const QString& peer, const QString& videoKey)
    {
        Q_UNUSED(bytes); Q_UNUSED(total); Q_UNUSED(peer); Q_UNUSED(videoKey);
    }
    // Answers whether it has an opinion; fills `peers` when it has.
    virtual bool connectedPeers(QStringList& peers) { Q_UNUSED(peers); return false; }
    virtual void didAcceptConnectionRequestFromPeer(const QString& peer) { Q_UNUSED(peer); }
    virtual void didGetDownloadListRequestFromPeer(const QString& peer) { Q_UNUSED(peer); }
    virtual void didGetSharedVideoInfo(const QVariantList& entries, const QString& peer)
    {
        Q_UNUSED(entries); Q_UNUSED(peer);
    }
    virtual void didReceiveBytes(quint64 bytes, quint64 total, const QString& peer, const QString& videoKey)
    {
        Q_UNUSED(bytes); Q_UNUSED(total); Q_UNUSED(peer); Q_UNUSED(videoKey);
    }
    virtual void didGetImage(const QImage& image, const QString& pictureName) { Q_UNUSED(image); Q_UNUSED(pictureName); }
    virtual void connectionWasCancelledByPeer(const QString& peer) { Q_UNUSED(peer); }
    virtual void didDisconnectWithOnePeer(const QString& peer) { Q_UNUSED(peer); }
    virtual void didCancelShareWithPeerID(const QString& peer) { Q_UNUSED(peer); }
    virtual void didFinishOneTransferSessionWithPeer(const QString& peer) { Q_UNUSED(peer); }
    virtual void didFinishTransferringOneFileWithPeer(const QString& peer, const QString& videoKey)
    {
        Q_UNUSED(peer); Q_UNUSED(videoKey);
    }
    virtual void localSpaceNotEnoughForPeer(const QString& peer) { Q_UNUSED(peer); }
};

class WirelessShareController : private platform::net::PeerSessionDelegate {
public:
    enum ShareState { ShareStateIdle = 0, ShareStateSender = 1, ShareStateReceiver = 2 };

    WirelessShareController(std::shared_ptr<platform::net::PeerDiscovery> discovery,
                            std::shared_ptr<WirelessShareLibrary> library, QString displayName);
    ~WirelessShareController() override;

    // The one instance of the client, over the installed discovery
    // (platform::net::PeerDiscovery) and the download engine.
    static WirelessShareController& sharedInstance();
    static void releaseInstance();
    // The one instance when it exists; never makes it.
    static WirelessShareController* existingInstance();
    // The task-info dictionary of a finished download.
    static QVariantMap getTaskInfoWithDownloadTask(const DownloadTask& task, const WirelessShareLibrary& library);

    // ------------------------------------------------------------ service
    void startService();
    void endService();
    bool isServiceOpen() const { return m_isServiceOpen; }
    void setSessionTimeoutInterval(double seconds);
    void setConnectRequestTimeoutInterval(double seconds) { m_connectTimeout = seconds; }
    platform::net::PeerSession* session() const { return m_session.get(); }

    void setDelegate(WirelessShareControllerDelegate* delegate) { m_delegate = delegate; }
    WirelessShareControllerDelegate* delegate() const { return m_delegate; }

    const QStringList& availableList() const { return m_availableList; }
    int shareState() const { return m_shareState; }

    // ------------------------------------------------------------ connection
    void connectToPeer(const QString& peer);
    void respondToInvitationFromPeer(const QString& peer, bool accepts);
    QString getDisplayNameFromPeerID(const QString& peer) const;
    bool isPeerConnected(const QString& peer) const;
    void disconnect();
    void cancelCommunicationWithPeer(const QString& peer);
    void cancelShareWithPeer(const QString& peer);
    void getStatusOfPeer(const QString& peer);
    bool getMyStatus(const QString& peer);

    // ------------------------------------------------------------ sender
    void getAvailableListFromPeer(const QString& peer);
    void shareVideos(const QVariantList& videos, const QString& peer);
    // Streams one queued video to the peer this device shares with, whole
    // and without waiting for acknowledgements (ShareDataOperation); streams
    // run one after the other. `video` names the own queued entry of the
    // same video key, whose file in the download folder is read; when it
    // ends, the entry leaves the peer's queue and reading record. False,
    // with nothing sent, when this device is not the peer's sender, no
    // queued entry has that key, the video is already being sent, or its
    // file is not a readable file of the download folder.
    bool streamVideoToPeer(const QVariantMap& video, const QString& peer);
    // The own entries queued for a peer, in order.
    QVariantList queuedVideos(const QString& peer) const;
    // Whether the file of a video key is open for a peer (chunk by chunk or streamed).
    bool isReadingVideo(const QString& peer, const QString& key) const;

    // ------------------------------------------------------------ helpers
    QVariantList getDownloadedTaskArray() const;
    QVariantList getDifferentDownloadedList(const QVariantList& remote) const;
    // The cached picture file of an address ("<md5>.jpg" in the caches
    // folder, its "focusvideoimages" folder or a "suggestionVideos" folder);
    // empty when none loads.
    static QString cachedPicturePath(const QString& url, const QString& cachesFolder);
    // cachedPicturePath(), else the HTTP client's cached copy of the address
    // when it is a picture (where the download page keeps its posters).
    static QString pictureFileOf(const QString& url, const QString& cachesFolder);

    // The way packets arrive: from the session, or from a fuzzer.
    void receiveData(const QByteArray& packet, const QString& peer);

private:
    struct Incoming;
    struct PeerShare;

    void sessionPeerDidChangeState(platform::net::PeerSession& session, const QString& peer,
                                   platform::net::PeerState state) override;
    void sessionDidReceiveConnectionRequestFromPeer(platform::net::PeerSession& session, const QString& peer) override;
    void sessionConnectionWithPeerFailed(platform::net::PeerSession& session, const QString& peer, int error) override;
    void sessionDidFail(platform::net::PeerSession& session, int error) override;

    void send(const QString& peer, qint32 type, const QByteArray& payload = {});
    void didGetDownloadListWithData(const QByteArray& packet, const QString& peer);
    void didSendDownloadInfoWithData(const QByteArray& payload, const QString& peer);
    void didSendImageWithData(const QByteArray& payload, const QString& peer);
    void didEndTransferWithData(const QByteArray& payload, const QString& peer);
    void didEndOneSessionWithData(const QString& peer);
    void didGetConnectionStatus(const QString& peer);
    void didRespondConnectionStatus(const QByteArray& payload, const QString& peer);
    void didCancelShareWithData(const QString& peer);
    void didTransferDataForReceiverWithData(const QByteArray& packet, const QString& peer);
    void didTransferDataForSenderWithData(const QByteArray& payload, const QString& peer);

    void sendVideoInfo(const QString& peer);
    void sendImageWithVideo(const QVariantMap& entry, const QString& peer);
    void transferDataWithVideo(const QVariantMap& entry, const QString& peer);
    void sendOneChunkOfDataToPeer(const QString& peer, const QString& key);
    void startNextStream();
    void streamDidFinish(ShareDataOperation& operation);
    // A peer that broke the rules: the share ends, nothing more is written.
    void refusePeer(const QString& peer, const char* why);
    void clearLocalFilesOnFailure(const QString& peer);
    PeerShare& stateOf(const QString& peer);

    std::shared_ptr<platform::net::PeerDiscovery> m_discovery;
    std::shared_ptr<WirelessShareLibrary> m_library;
    QString m_displayName;
    std::unique_ptr<platform::net::PeerSession> m_session;
    QStringList m_availableList;
    WirelessShareControllerDelegate* m_delegate = nullptr;
    QStringList m_canceledPeers;
    double m_connectTimeout = 5.0;
    int m_shareState = ShareStateIdle;
    bool m_isServiceOpen = false;
    // The peer this device connected to or accepted; packets of no other count.
    QString m_sharePeer;
    std::map<QString, std::unique_ptr<PeerShare>> m_peers;
    // Streams asked for, the running one first.
    std::vector<std::unique_ptr<ShareDataOperation>> m_streams;
    platform::Guard m_guard;
};
