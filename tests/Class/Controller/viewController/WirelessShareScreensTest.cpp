// The wireless share's screens on a real window, driven by two real session
// controllers on 127.0.0.1: the sender's introduction, tablet list, video
// choice and transfer, the receiver's waiting and transfer screens, the
// alerts, and pictures of each.
#include "Class/Controller/viewController/WirelessShareViewController.h"
#include "Class/Utility/userDefaultUtility.h"
#include "Class/View/OtherViews/WirelessShareView.h"
#include "modules/WirelessShare/ShareFixture.h"
#include "platform/foundation/Services.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Testing.h"
#include "platform/ui/Window.h"
#include "support/ScreenPictures.h"

#include <QCoreApplication>

using namespace platform::ui;
using namespace Qt::StringLiterals;
using testing_support::runUntil;

namespace {

// Alert host for the tests, registered through setHost, which takes it twice: once as the host and
// once as a QObject. It holds the last alert through a QPointer, so an alert that has been deleted
// reads back as null instead of a dangling pointer.
struct ShareScreensAlertHost : QObject, CustomAlertHost {
    ViewController* rootViewController() override { return root; }
    CustomAlertViewController* lastAlertViewController() override { return last; }
    void setLastAlertViewController(CustomAlertViewController* alert) override { last = alert; }
    bool hasKeyboard() override { return false; }
    ViewController* root = nullptr;
    QPointer<CustomAlertViewController> last;
};

// Writes down the panels it closes.
struct ShareScreensPanelHost : WirelessSharePanelHost {
    // Counts the call and then passes it on to the base class, so the panel is still really closed
    // and the count only observes it.
    void closeSharePanel(ViewController* navigator) override
    {
        ++closed;
        WirelessSharePanelHost::closeSharePanel(navigator);
    }
    int closed = 0;
};

} // namespace

class WirelessShareScreensTest : public ShareFixture {
protected:
    void SetUp() override
    {
        ShareFixture::SetUp();
        Application::shared().resetForTesting();
        CustomAlertViewController::resetForTesting();
        // This switch is static and outlives the test, which is why TearDown turns it back on.
        View::setAnimationsEnabled(false);
        window.makeKeyAndVisible();
        window.setRootViewController(&root);
        alerts.root = &root;
        CustomAlertViewController::setHost(&alerts, &alerts);
        platform::Services::root().install<WirelessSharePanelHost>(panels);
        // The cast comes before the shift because 100 << 30 does not fit a 32-bit int. The result,
        // 107374182400 bytes, leaves ample room for the videos added here; the disk space test
        // lowers it again.
        receiverLibrary->free = qint64(100) << 30;
    }
    void TearDown() override
    {
        // The host and the root controller are members of this fixture and die after TearDown, so
        // the alert code and the window must let go of them first.
        CustomAlertViewController::setHost(nullptr);
        window.setRootViewController(nullptr);
        CustomAlertViewController::resetForTesting();
        View::setAnimationsEnabled(true);
        // Runs the pending deleteLater calls now, while the session controllers and libraries of
        // the base fixture have not yet been torn down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ShareFixture::TearDown();
    }

    // A panel over a dimmed screen, as the download page opens it.
    WirelessShareViewController* open(int type, WirelessShareController& controller)
    {
        // The screen gets only a raw pointer to the controller, so the controller has to outlive
        // its use by the screen. The appearance call comes last, once the panel is in the view
        // tree.
        auto* screen = new WirelessShareViewController(type, &controller);
        auto* navigator = new WirelessShareNavigationBar(screen);
        auto* mask = new View(Rect(0, 20, 1024, 748));
        mask->setBackgroundColor(QColor(0, 0, 0, 51));
        root.view()->addSubview(mask);
        root.view()->addSubview(navigator->view());
        screen->myViewWillAppear();
        return screen;
    }
    // Finds the screen now on top of the navigator that holds the given one, so a test can keep
    // its first screen as a handle while others are pushed over it. Gives null when the top
    // controller is of another class, and the screen itself when it has no navigator.
    static WirelessShareViewController* top(WirelessShareViewController* screen)
    {
        auto* navigator = screen->navigationController();
        return navigator ? qobject_cast<WirelessShareViewController*>(navigator->topViewController()) : screen;
    }
    void look(const char* name) { testing_support::saveScreenPicture(QString::fromLatin1(name)); }

    Window window;
    ViewController root;
    ShareScreensAlertHost alerts;
    // Shared with the service registry, which receives it in SetUp. Each test has its own fixture
    // object, so the count of closed panels starts at 0.
    std::shared_ptr<ShareScreensPanelHost> panels = std::make_shared<ShareScreensPanelHost>();
};

TEST_F(WirelessShareScreensTest, TheSenderGoesFromIntroToTabletsToVideosToTransferAndTheReceiverWaitsThenReceives)
{
    // Makes videos 701 to 705 with 1000 to 5000 bytes, filled with 'b' to 'f', so no two have the
    // same size or content.
    for (int i = 1; i <= 5; ++i)
        senderLibrary->addVideo(70, 700 + i, 4, QByteArray(1000 * i, char('a' + i)));

    auto* intro = open(WirelessShareViewController::Intro, *sender);
    look("wireless-share-0-intro");
    intro->skipIntro();
    EXPECT_TRUE(userDefaultUtility::getWirelessShareSkipsIntro());
    intro->rightBtn()->sendActionsForControlEvents(ControlEventTouchUpInside);
    auto* peers = top(intro);
    ASSERT_EQ(peers->type(), WirelessShareViewController::PeerSelection);
    ASSERT_EQ(peers->availablePeers(), QStringList{receiverID()});
    look("wireless-share-1-tablets");
    EXPECT_TRUE(uitest::findViewWithText(u"receiver"_s));

    // The receiving user accepts; the application shell opens the waiting screen.
    peers->didSelectRowAtIndexPath(peers->tableView(), IndexPath::forRow(0, 0));
    EXPECT_TRUE(peers->isConnecting());
    // The invitation travels through the event loop, so the receiver can answer only after its
    // state has reached 2.
    ASSERT_TRUE(runUntil([&] { return receiver->shareState() == 2; }));
    receiver->respondToInvitationFromPeer(senderID(), true);
    auto* waiting = new WirelessShareViewController(WirelessShareViewController::Waiting, receiver.get());
    waiting->setConnectedPeer(senderID());
    // This panel is never added to the window. Its pictures are therefore taken from its own view,
    // and the test deletes it by hand at the end.
    auto* receiverPanel = new WirelessShareNavigationBar(waiting);
    waiting->myViewWillAppear();

    // The screen changes and the list fills asynchronously. The type is checked first, so the list
    // is read only once the video screen is on top.
    ASSERT_TRUE(runUntil([&] { return top(intro)->type() == WirelessShareViewController::VideoSelection
                                      && top(intro)->availableDownloadList().size() == 5; }));
    auto* videos = top(intro);
    // Rows count from 0, so this ticks 703 and then 701, out of list order on purpose: the order
    // of arrival checked below would otherwise prove nothing.
    for (int index : {2, 0})
        videos->selectOneVideo(index);
    EXPECT_EQ(videos->shareButton()->currentTitle(), u"分享(2)"_s);
    look("wireless-share-2-videos");
    testing_support::saveViewPicture(u"wireless-share-3-waiting"_s, receiverPanel->view());

    videos->shareButton()->sendActionsForControlEvents(ControlEventTouchUpInside);
    auto* sending = top(intro);
    ASSERT_EQ(sending->type(), WirelessShareViewController::Transfer);
    // With two videos the index runs over 0 and 1, so 2 means that both are finished.
    ASSERT_TRUE(runUntil([&] { return sending->transferIndex() == 2; }, 20000));
    auto* receiving = top(waiting);
    ASSERT_EQ(receiving->type(), WirelessShareViewController::Transfer);
    EXPECT_TRUE(receiving->isServer());
    // Waited for separately, because the receiver may finish later than the sender.
    ASSERT_TRUE(runUntil([&] { return receiving->transferIndex() == 2; }));
    // The videos go in the order they were ticked.
    EXPECT_EQ(receiving->selectedVideoArray().at(0).toMap().value(u"video playId"_s).toString(), u"703"_s);
    EXPECT_EQ(receiving->selectedVideoArray().at(1).toMap().value(u"video playId"_s).toString(), u"701"_s);
    look("wireless-share-4-sent");
    EXPECT_TRUE(uitest::findViewWithText(u"文件分享已结束"_s));
    EXPECT_TRUE(uitest::findViewWithText(u"发送完毕"_s));
    testing_support::saveViewPicture(u"wireless-share-4-received"_s, receiverPanel->view());

    // Dismissing the alert closes the sender's panel.
    ASSERT_TRUE(sending->currentAlertViewController());
    sending->currentAlertViewController()->dismissAlertView(
        sending->currentAlertViewController()->buttonAtIndex(CustomAlertViewController::kCancelButtonIndex));
    // Only the sender's panel has closed; the receiver's is still open, so the count is 1 and not
    // 2.
    EXPECT_EQ(panels->closed, 1);
    delete receiverPanel;
}

TEST_F(WirelessShareScreensTest, ARefusedAnnouncementShowsTheDiskSpaceAlert)
{
    senderLibrary->addVideo(80, 801, 4, QByteArray(1000, 'd'));
    // Exactly the size of the one video, 1000 bytes: even an exact fit is expected to be refused.
    receiverLibrary->free = 1000;
    // Connects the two controllers without the earlier screens, so the video screen is opened
    // directly and must be told its peer before it appears.
    connectSender();
    auto* videos = new WirelessShareViewController(WirelessShareViewController::VideoSelection, sender.get());
    auto* navigator = new WirelessShareNavigationBar(videos);
    root.view()->addSubview(navigator->view());
    videos->setConnectedPeer(receiverID());
    videos->myViewWillAppear();
    ASSERT_TRUE(runUntil([&] { return videos->availableDownloadList().size() == 1; }));
    videos->selectOneVideo(0);
    videos->shareSelectedVideo();
    ASSERT_TRUE(runUntil([&] { return uitest::findViewWithText(u"存储空间不足，无法接收这些视频"_s) != nullptr; }));
    look("wireless-share-disk-space");
}

TEST_F(WirelessShareScreensTest, CancellingBeforeATabletIsChosenClosesWithoutAQuestion)
{
    auto* peers = open(WirelessShareViewController::PeerSelection, *sender);
    int ends = 0;
    platform::ObserverToken end = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(kWirelessShareDidEndNotification), nullptr, [&](const platform::Notification&) { ++ends; });
    peers->leftBtn()->sendActionsForControlEvents(ControlEventTouchUpInside);
    // Checked without running the event loop: the press itself must close the panel and post the
    // end notification, once each.
    EXPECT_EQ(panels->closed, 1);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(CustomAlertViewController::isAnyAlertShown());
}

TEST_F(WirelessShareScreensTest, ADeclinedConnectionNamesTheOtherTabletAndCancellingWhileConnectingAsksFirst)
{
    auto* peers = open(WirelessShareViewController::PeerSelection, *sender);
    peers->didSelectRowAtIndexPath(peers->tableView(), IndexPath::forRow(0, 0));
    // The same row again starts nothing more.
    peers->didSelectRowAtIndexPath(peers->tableView(), IndexPath::forRow(0, 0));
    ASSERT_TRUE(runUntil([&] { return receiver->shareState() == 2; }));
    peers->leftBtn()->sendActionsForControlEvents(ControlEventTouchUpInside);
    ASSERT_TRUE(peers->currentAlertViewController());
    EXPECT_EQ(peers->currentAlertViewController()->message(), u"您确定要取消连接吗？"_s);
    // The cancel button here answers the question with no, so the connection attempt goes on and
    // the panel stays open.
    peers->currentAlertViewController()->dismissAlertView(
        peers->currentAlertViewController()->buttonAtIndex(CustomAlertViewController::kCancelButtonIndex));
    EXPECT_FALSE(WirelessShareViewController::isCanceled());
    EXPECT_EQ(panels->closed, 0);

    receiver->respondToInvitationFromPeer(senderID(), false);
    // Works only because dismissing the question cleared the current alert; otherwise the wait
    // would end at once and the next check would read the old message.
    ASSERT_TRUE(runUntil([&] { return peers->currentAlertViewController() != nullptr; }));
    EXPECT_EQ(peers->currentAlertViewController()->message(), u"连接失败，receiver已拒绝或者正在与其他设备分享"_s);
    EXPECT_FALSE(peers->isConnecting());
    EXPECT_TRUE(peers->selectedPeer().isEmpty());
    look("wireless-share-declined");
}

TEST_F(WirelessShareScreensTest, TransferTilesShowDoneCurrentAndWaitingVideos)
{
    // The first video's poster is wide: red, green and blue thirds.
    QImage wide(360, 165, QImage::Format_RGB32);
    // Columns 0 to 119 become red, 120 to 239 green and 240 to 359 blue.
    for (int third = 0; third < 3; ++third)
        for (int x = third * 120; x < (third + 1) * 120; ++x)
            for (int y = 0; y < wide.height(); ++y)
                wide.setPixelColor(x, y, QList<QColor>{Qt::red, Qt::green, Qt::blue}.at(third));
    const QString poster = senderLibrary->home.path() + u"/wide.png"_s;
    ASSERT_TRUE(wide.save(poster));
    QVariantList videos;
    for (int i = 1; i <= 3; ++i)
        videos << QVariantMap{{u"videoTitle"_s, u"第%1集"_s.arg(i)}, {u"intSize"_s, u"%1.5"_s.arg(i * 10)},
                              {u"picPath"_s, i == 1 ? poster : QString()}};
    // No session runs on this controller; the test calls the transfer callbacks on the screen
    // itself, which makes the state of each tile predictable.
    WirelessShareController idle(discovery, senderLibrary, u"idle"_s);
    auto* transfer = new WirelessShareViewController(WirelessShareViewController::Transfer, &idle);
    transfer->setSelectedVideoArray(videos);
    transfer->setConnectedPeer(u"1"_s);
    auto* navigator = new WirelessShareNavigationBar(transfer);
    root.view()->addSubview(navigator->view());
    transfer->myViewWillAppear();
    EXPECT_EQ(transfer->transferIndex(), -1);
    // Each begin moves the index on by one, from -1 to 0 and then to 1. The second call thereby
    // marks the first video as done, makes the second current and leaves the third waiting.
    transfer->willBeginDataTransferToPeer(u"1"_s, u"a"_s);
    transfer->willBeginDataTransferToPeer(u"1"_s, u"b"_s);
    // Half of the second video, 40000 of 80000 bytes, so the picture catches it in mid-transfer.
    transfer->didSendBytes(40000, 80000, u"1"_s, u"b"_s);
    look("wireless-share-4-sending");
    EXPECT_TRUE(uitest::findViewWithText(u"发送完毕"_s));
    EXPECT_TRUE(uitest::findViewWithText(u"正在发送"_s));
    EXPECT_TRUE(uitest::findViewWithText(u"等待发送"_s));
    EXPECT_TRUE(uitest::findViewWithText(u"20.5M"_s));
    // The upright tile shows the wide poster's middle unsqueezed: green to its edges.
    WirelessShareView* first = nullptr;
    // Hidden tiles are passed over, so the picture is taken from the tile that really shows video
    // 0.
    for (auto* tile : transfer->view()->findChildren<WirelessShareView*>())
        if (tile->index() == 0 && !tile->isHidden())
            first = tile;
    ASSERT_TRUE(first);
    const QImage shown = first->imageView()->snapshot();
    // Opposite corners, one pixel in from the edge. A poster squeezed to fit would show red at the
    // left and blue at the right; only a crop to the middle third gives green at both.
    for (const QPoint corner : {QPoint(1, 1), QPoint(shown.width() - 2, shown.height() - 2)})
        EXPECT_EQ(shown.pixelColor(corner), QColor(Qt::green)) << corner.x() << "," << corner.y();
    // Called while the idle controller still exists: it is a local of this test, whereas the
    // screen stays in the window until the fixture is torn down.
    transfer->myViewWillDisappear();
}
