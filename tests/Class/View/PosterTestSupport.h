#pragma once
// Shared pieces of the poster view tests: a shown window on virtual time, a
// local picture server, albums built in code and a page double that records
// taps.
#include "Class/View/VideoViews/PosterHosts.h"
#include "modules/ImageDownloader/QVWebImageCache.h"
#include "platform/ui/Application.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Window.h"
#include "support/ScriptedHttpServer.h"
#include "support/TestEnvironment.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QPainter>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>

// Albums are described with designated initializers naming only the fields a
// case needs; the rest keep their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace poster_test {

// A poster drawn for the test: a gradient, a frame and a title, as JPEG.
inline QByteArray posterJpeg(int w, int h, const QColor& colour, const QString& title)
{
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, colour.lighter(150));
    g.setColorAt(1, colour.darker(180));
    p.fillRect(image.rect(), g);
    p.setPen(QPen(QColor(255, 255, 255, 160), 6));
    p.drawEllipse(QPointF(w * 0.7, h * 0.35), w * 0.18, w * 0.18);
    p.setPen(Qt::white);
    p.setFont(platform::ui::fonts::boldSystemFont(h / 7.0));
    p.drawText(QRectF(0, h * 0.55, w, h * 0.4), Qt::AlignCenter, title);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 90);
    return bytes;
}

struct AlbumSpec {
    QString title;
    int cid = 1;
    QString horizontal;
    QString vertical;
    QString tip;
    bool fee = false;
    int streamType = 0;
    int total = 0;
    int updated = 0;
    float score = 0;
};

inline VideoAlbumPtr makeAlbum(const AlbumSpec& s)
{
    auto info = std::make_shared<VideoAlbumInfo>();
    info->albumType = 1;
    info->albumTitle = s.title;
    info->videoTitle = s.title;
    info->cid = s.cid;
    info->channelID = s.cid;
    info->bigHorImageUrl = s.horizontal;
    info->bigVerImageUrl = s.vertical;
    info->setTip(s.tip);
    info->fee = s.fee;
    info->streamType = s.streamType;
    info->videoTotalCount = s.total;
    info->videoUpdateCount = s.updated;
    info->score = s.score;
    return VideoAlbum::videoAlbumWithAlbumInfo(info);
}

// An album with the credits a rank row shows (a series of 30, 12 out).
inline VideoAlbumPtr makeCreditedAlbum(const QString& title, const QString& vertical = {})
{
    VideoAlbumPtr a = makeAlbum({.title = title, .cid = 2, .vertical = vertical, .total = 30, .updated = 12});
    a->albumInfo->releaseYear = 2012;
    a->albumInfo->area = "内地";
    a->albumInfo->director = "Wen Bo";
    a->albumInfo->mainActor = "Lin Qiu";
    a->albumInfo->subType = "剧情";
    a->albumInfo->subTitle = "A river town and the families who keep its lights burning through one long winter.";
    return a;
}

// The page double: a list page or the home page of a channel, recording taps.
struct Page : VideoPosterViewDelegate {
    PosterHostPageKind kind = PosterHostPageKind::ListPage;
    ChannelItemPtr channel;
    bool answers = true;
    std::vector<std::pair<platform::ui::View*, QString>> taps;

    explicit Page(PosterHostPageKind k = PosterHostPageKind::ListPage, const QString& channelID = "1") : kind(k)
    {
        channel = std::make_shared<ChannelItem>();
        channel->channelID = channelID;
    }
    bool answersVideoViewTouched() const override { return answers; }
    void videoViewTouched(platform::ui::View* tile, const QString& source) override { taps.emplace_back(tile, source); }
    PosterHostPageKind posterHostPageKind() const override { return kind; }
    ChannelItemPtr posterHostChannelItem() const override { return channel; }
};

class PosterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QVWebImageCache::releaseShared();
        platform::ui::Application::shared().resetForTesting();
        platform::ui::View::setAnimationsEnabled(true);
        window = std::make_unique<platform::ui::Window>();
        window->makeKeyAndVisible();
        server.setHandler([this](const testing_support::RecordedRequest& req) {
            testing_support::ScriptedResponse r;
            std::lock_guard lock(picturesLock);
            const auto it = pictures.find(req.target);
            if (it == pictures.end()) {
                r.status = 404;
                return r;
            }
            r.headers = {{"Content-Type", "image/jpeg"}};
            r.body = it->second.toStdString();
            if (req.target.find("slow") != std::string::npos)
                r.delayMs = 150;
            return r;
        });
    }
    void TearDown() override
    {
        window.reset();
        time.advance(10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVWebImageCache::releaseShared();
        platform::ui::Application::shared().resetForTesting();
    }

    // Serves a poster at the path and answers its address.
    QString serve(const std::string& path, int w, int h, const QColor& colour, const QString& title)
    {
        QByteArray jpeg = posterJpeg(w, h, colour, title);
        {
            std::lock_guard lock(picturesLock);
            pictures[path] = std::move(jpeg);
        }
        return QString::fromStdString(server.url(path));
    }
    int gets(const std::string& path = {}) const { return server.requestCount("GET", path); }

    testing_support::VirtualTime time;
    std::unique_ptr<platform::ui::Window> window;
    // The server's thread reads the pictures while the test adds more; the
    // server is declared after them so that it stops before they go.
    std::mutex picturesLock;
    std::map<std::string, QByteArray> pictures;
    testing_support::ScriptedHttpServer server;
};

} // namespace poster_test
