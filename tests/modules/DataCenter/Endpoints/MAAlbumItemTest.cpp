// Music-album pictures: addresses taken, one load at a time, pictures that
// are no image, the deferred ready notification, and the slide transform.
#include "modules/DataCenter/DataCenter/SupportItems/MAAlbumItem.h"
#include "platform/foundation/NotificationCenter.h"
#include "support/RequestWaits.h"
#include "support/ScriptedHttpServer.h"
#include "support/TestEnvironment.h"

#include <QBuffer>
#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

using testing_support::runUntil;
using testing_support::ScriptedHttpServer;
using testing_support::ScriptedResponse;

// Drives an album picture item against a scripted HTTP server whose queued answers are a body that
// is no image and then a real PNG, and checks the picture, the request count and the notifications
// after each load. The helper here encodes a 4 by 3 image in memory, so the decoded size can be
// checked without a fixture file. The slide transform test is plain arithmetic and needs neither
// server nor event loop.
std::string pngBytes()
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

TEST(MAAlbumItem, LoadsOnceAndTellsObserversLater)
{
    testing_support::TemporaryHome home;
    EXPECT_TRUE(MAAlbumItem("https://img/1.png").pictureURL.isEmpty());
    EXPECT_TRUE(MAAlbumItem(QString()).pictureURL.isEmpty());

    ScriptedHttpServer server;
    server.enqueue(ScriptedResponse{200, "OK", {{"Content-Type", "text/plain"}}, "not a picture"});
    server.enqueue(ScriptedResponse{200, "OK", {{"Content-Type", "image/png"}}, pngBytes()});
    MAAlbumItem item(QString::fromStdString(server.url("/pic/1.png")));
    int posted = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        MAAlbumItemLoadImageDidFinishNotification, &item, [&](const platform::Notification&) { ++posted; });

    item.loadPictureWithPermanentDownload(false);
    item.loadPictureWithPermanentDownload(false); // a load runs: nothing new
    // The wait is on the request being cleared, not on a notification, because a load that ends
    // without a picture posts none.
    ASSERT_TRUE(runUntil([&] { return !item.picReqeust; }));
    EXPECT_EQ(server.requestCount(), 1);
    EXPECT_FALSE(item.isPicutreReady());
    ASSERT_TRUE(testing_support::runUntilNetworkRequestsEnd());
    EXPECT_EQ(posted, 0);

    // A failed load leaves the item free to try again: this call takes the second queued answer,
    // and the count goes from 1 to 2.
    item.loadPictureWithPermanentDownload(false);
    ASSERT_TRUE(runUntil([&] { return posted == 1; }));
    EXPECT_TRUE(item.isPicutreReady());
    EXPECT_EQ(item.picture.size(), QSize(4, 3));
    item.loadPictureWithPermanentDownload(false); // the picture is there
    EXPECT_FALSE(item.picReqeust);
    EXPECT_EQ(server.requestCount(), 2);

    // The notification comes after the completing call has returned.
    server.enqueue(ScriptedResponse{200, "OK", {{"Content-Type", "image/png"}}, pngBytes()});
    // Fetched synchronously so that a completed request can be handed to requestFinished by hand,
    // with no event loop pass between that call and the check for 0.
    auto finished = NimbHTTPRequest::requestWithURL(item.pictureURL);
    finished->startSynchronous();
    MAAlbumItem other(item.pictureURL.toString());
    int otherPosted = 0;
    auto otherToken = platform::NotificationCenter::defaultCenter().addObserver(
        MAAlbumItemLoadImageDidFinishNotification, &other, [&](const platform::Notification&) { ++otherPosted; });
    other.requestFinished(*finished);
    EXPECT_TRUE(other.isPicutreReady());
    EXPECT_EQ(otherPosted, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(otherPosted, 1);
}

TEST(MAAlbumItem, SlideTransform)
{
    EXPECT_TRUE(MAUtil::layerTransformForScale(1, QRectF(0, 0, 100, 50)).isIdentity());
    const QTransform t = MAUtil::layerTransformForScale(2, QRectF(0, 0, 100, 50));
    EXPECT_EQ(t.m11(), 2);
    EXPECT_EQ(t.m22(), 2);
    // At scale 2 the shift is half the width to the right (100 / 2) and half the height with a
    // minus sign (50 / 2); at scale 1 there is no shift at all.
    EXPECT_EQ(t.dx(), 50);
    EXPECT_EQ(t.dy(), -25);
}

} // namespace
