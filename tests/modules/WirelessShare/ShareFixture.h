/*
 * Wires two WirelessShareController objects to one discovery registry and keeps what they report
 * in plain fields for tests to check. SetUp saves the device facts, changes them, builds both
 * controllers and starts them; TearDown destroys them and puts the facts back. A connection takes
 * both sides: connectSender or connectRaw asks, waits for the receiver's share state to become 2,
 * lets the receiver accept, and waits until the asking side has heard. The two libraries decide
 * which files and how much free space the controllers see.
 */
#pragma once
// Two devices in one test: the receiver is the client of the test's home,
// with the real download engine; the sender has a home of its own (its
// download and caches folders, its finished downloads). Both run real peer
// sessions on 127.0.0.1 and find each other through a loopback registry.
// A raw peer speaks the wire directly, for the exchanges a well-behaved
// client never makes.
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DownloadCenter/DownloadCenter/DownloadManager.h"
#include "modules/WirelessShare/WirelessShare/WirelessShareController.h"
#include "modules/WirelessShare/WirelessShare/WirelessShareMessage.h"
#include "platform/foundation/Device.h"
#include "platform/net/PeerSession.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// The sender's own home.
class ShareSenderLibrary : public WirelessShareLibrary {
public:
    // Opening a file for writing does not create its folder, so both folders must exist before
    // addVideo runs. The member home is already built when this body starts.
    ShareSenderLibrary()
    {
        QDir().mkpath(downloadFolder());
        QDir().mkpath(cachesFolder());
    }
    DownloadTaskList completedTasks() const override { return tasks; }
    // Does nothing, so the sender's finished downloads change only through addVideo or by a test
    // editing tasks.
    void importTask(const DownloadTaskPtr&) override {}
    QString downloadFolder() const override { return home.path() + QStringLiteral("/download"); }
    // addVideo writes to this same path, so the file a controller looks up for a task is the one
    // the test filled.
    QString videoFileOf(const DownloadTask& task) const override
    {
        return downloadFolder() + u'/' + task.relativeSavePathVideoFile();
    }
    QString cachesFolder() const override { return home.path() + QStringLiteral("/Caches"); }
    // 100 GiB. The cast comes before the shift because 100 << 30 does not fit in a 32-bit int.
    qint64 freeSpace() const override { return qint64(100) << 30; }

    // A finished download of definition `definition` whose file holds `bytes`.
    DownloadTaskPtr addVideo(qint64 aid, qint64 vid, int definition, const QByteArray& bytes)
    {
        auto task = DownloadTask::create();
        task->categoryID = aid;
        task->videoID = vid;
        task->videoTitle = QStringLiteral("video %1").arg(vid);
        task->categoryTitle = QStringLiteral("album %1").arg(aid);
        task->videoDefinition = definition;
        task->downloadState = DownloadTaskStateFinished;
        task->lowMp4UrlString = QStringLiteral("http://127.0.0.1:9/%1.mp4").arg(vid);
        task->defaultThumbnailURL = QStringLiteral("http://127.0.0.1:9/%1.jpg").arg(vid);
        // QFile flushes and closes when it goes out of scope, so the bytes are on disk once the
        // caller holds the task. A failed open is reported, yet the task is still listed.
        QFile file(videoFileOf(*task));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        tasks.append(task);
        return task;
    }

    QTemporaryDir home;
    DownloadTaskList tasks;
};

// The receiver: the real engine, with a free space the test sets.
class ShareReceiverLibrary : public WirelessShareLibrary {
public:
    qint64 freeSpace() const override { return free; }
    // Read afresh on each freeSpace call, so a test may change it between two steps of a share.
    qint64 free = qint64(100) << 30;
};

// Writes down what a controller tells its screen.
class ShareRecordingDelegate : public WirelessShareControllerDelegate {
public:
    void newPeerFound(const QString& peer) override { found << peer; }
    void didConnectToPeer(const QString&, bool ok, int error) override
    {
        connected = ok;
        connectError = error;
        // Counts refusals as well as acceptances, which lets connectSender tell a new answer from
        // an old one; connected and connectError keep only the latest.
        ++connectAnswers;
    }
    void didGetRemoteDownloadList(const QVariantList& list, bool, const QString&) override
    {
        offered = list;
        // Tells an empty list that arrived from no list at all, since offered is empty in both
        // cases.
        gotList = true;
    }
    void willBeginDataTransferToPeer(const QString&, const QString& key) override { begun << key; }
    void didSendBytes(quint64, quint64, const QString&, const QString&) override { ++sentReports; }
    // Each announcement replaces the one before, unlike the string lists here, which grow with
    // every call.
    void didGetSharedVideoInfo(const QVariantList& entries, const QString&) override { announced = entries; }
    void didGetImage(const QImage&, const QString& name) override { pictures << name; }
    void didDisconnectWithOnePeer(const QString&) override { ++disconnects; }
    void didCancelShareWithPeerID(const QString&) override { ++cancels; }
    void didFinishOneTransferSessionWithPeer(const QString&) override { ++sessionsDone; }
    void didFinishTransferringOneFileWithPeer(const QString&, const QString& key) override { filesDone << key; }
    void localSpaceNotEnoughForPeer(const QString&) override { ++noSpace; }

    QStringList found;
    bool connected = false;
    int connectError = 0;
    int connectAnswers = 0;
    QVariantList offered;
    bool gotList = false;
    QStringList begun;
    int sentReports = 0;
    QVariantList announced;
    QStringList pictures;
    int disconnects = 0;
    int cancels = 0;
    int sessionsDone = 0;
    QStringList filesDone;
    int noSpace = 0;
};

// A peer that writes its own packets.
class ShareRawPeer : public platform::net::PeerSessionDelegate {
public:
    explicit ShareRawPeer(std::shared_ptr<platform::net::PeerDiscovery> discovery)
        : session(QStringLiteral("raw peer"), std::move(discovery))
    {
        // The delegate and the data handler are in place before the session becomes available, so
        // no early request or packet goes unrecorded. The handler captures this, so the peer must
        // stay where it was built.
        session.setDelegate(this);
        session.setMaxFrameSize(64 * 1024 * 1024);
        session.setDataHandler([this](const QByteArray& packet, const QString&) { packets.push_back(packet); });
        session.setAvailable(true);
    }
    void sessionPeerDidChangeState(platform::net::PeerSession&, const QString&, platform::net::PeerState state) override
    {
        // Both flags stay set once true: after a connection has come and gone, connected and
        // disconnected are both true, and neither tells the present state.
        connected = connected || state == platform::net::PeerState::Connected;
        disconnected = disconnected || state == platform::net::PeerState::Disconnected;
    }
    void sessionDidReceiveConnectionRequestFromPeer(platform::net::PeerSession&, const QString& peer) override
    {
        requests << peer;
    }
    void sessionConnectionWithPeerFailed(platform::net::PeerSession&, const QString&, int error) override
    {
        failure = error;
    }
    void send(const QString& peer, qint32 type, const QByteArray& payload = {})
    {
        // The type is not checked here, so a test can send numbers that WirelessShareMessage::read
        // refuses.
        session.sendData(WirelessShareMessage::make(type, payload), {peer});
    }
    // Packets of one type received so far.
    std::vector<QByteArray> ofType(qint32 type) const
    {
        std::vector<QByteArray> found;
        // Packets that read refuses, being too short or of an unknown type, are passed over here
        // but remain in packets. Payloads come back in order of arrival, without the type bytes.
        for (const QByteArray& packet : packets)
            if (const auto m = WirelessShareMessage::read(packet); m && m->type == type)
                found.push_back(m->payload);
        return found;
    }

    platform::net::PeerSession session;
    std::vector<QByteArray> packets;
    QStringList requests;
    bool connected = false;
    bool disconnected = false;
    int failure = 0;
};

class ShareFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The facts belong to the whole process, so they are copied before the changes below;
        // otherwise the Pad idiom and version 6.1 would leak into later tests.
        facts = platform::Device::current().facts();
        auto& device = platform::Device::current().mutableFacts();
        device.idiom = platform::InterfaceIdiom::Pad;
        device.systemVersion = QStringLiteral("6.1");
        ConfigurationCenter::sharedCenter().setUrlBase_yule(QStringLiteral("http://127.0.0.1:9/yule"));
        receiver = std::make_unique<WirelessShareController>(discovery, receiverLibrary, QStringLiteral("receiver"));
        sender = std::make_unique<WirelessShareController>(discovery, senderLibrary, QStringLiteral("sender"));
        // Set before the services start, so that a peer found at once is still written down.
        receiver->setDelegate(&receiverScreen);
        sender->setDelegate(&senderScreen);
        receiver->startService();
        sender->startService();
    }
    void TearDown() override
    {
        // The controllers go first and the facts come back last, so neither controller sees the
        // facts change while it lives.
        sender.reset();
        receiver.reset();
        platform::Device::current().setFacts(facts);
    }

    QString receiverID() const { return receiver->session()->peerID(); }
    QString senderID() const { return sender->session()->peerID(); }
    // ShareReceiverLibrary overrides only the free space, so the base library's folders are the
    // receiver's. The sender's own come from senderLibrary.
    static QString downloadFolder() { return WirelessShareLibrary().downloadFolder(); }
    static QString caches() { return WirelessShareLibrary().cachesFolder(); }

    // The sender connects and the receiving user accepts.
    void connectSender()
    {
        // Taken before connecting, so that an answer left from an earlier connection cannot end
        // the wait: with 1 answer already counted, the wait needs a 2nd. A failed ASSERT leaves
        // this helper only, not the test that called it.
        const int answers = senderScreen.connectAnswers;
        sender->connectToPeer(receiverID());
        ASSERT_TRUE(testing_support::runUntil([&] { return receiver->shareState() == 2; }));
        receiver->respondToInvitationFromPeer(senderID(), true);
        ASSERT_TRUE(testing_support::runUntil([&] { return senderScreen.connectAnswers > answers; }));
        ASSERT_TRUE(senderScreen.connected);
    }

    // A raw peer connects to the receiver, which accepts it.
    void connectRaw(ShareRawPeer& raw)
    {
        raw.session.connectToPeer(receiverID(), 5);
        ASSERT_TRUE(testing_support::runUntil([&] { return receiver->shareState() == 2; }));
        receiver->respondToInvitationFromPeer(raw.session.peerID(), true);
        // A raw peer has no controller or screen to be told, so the wait watches the flag its
        // session callback sets.
        ASSERT_TRUE(testing_support::runUntil([&] { return raw.connected; }));
    }

    // Members are built in this order and destroyed in reverse, so the home and the virtual time
    // exist before the libraries and controllers and outlast them.
    testing_support::TemporaryHome home;
    testing_support::VirtualTime time;
    platform::DeviceFacts facts;
    // GoogleTest builds a new fixture for each test, so peers of one test are not found in the
    // next.
    std::shared_ptr<platform::net::LoopbackPeerRegistry> discovery =
        std::make_shared<platform::net::LoopbackPeerRegistry>();
    // The test keeps its own pointer to each library it hands to a controller, so it can add
    // videos or change the free space after SetUp.
    std::shared_ptr<ShareReceiverLibrary> receiverLibrary = std::make_shared<ShareReceiverLibrary>();
    std::shared_ptr<ShareSenderLibrary> senderLibrary = std::make_shared<ShareSenderLibrary>();
    // The controllers get plain pointers to these two screens, which therefore have to outlive
    // them.
    ShareRecordingDelegate receiverScreen;
    ShareRecordingDelegate senderScreen;
    std::unique_ptr<WirelessShareController> receiver;
    std::unique_ptr<WirelessShareController> sender;
};
