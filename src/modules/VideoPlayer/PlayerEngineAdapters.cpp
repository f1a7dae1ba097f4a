#include "modules/VideoPlayer/PlayerEngineAdapters.h"

#include "modules/VideoPlayer/LogCenterTrackerSink.h"
#include "modules/VideoPlayer/QMVideoPlayerTracker.h"
#include "modules/VideoPlayer/QMVideoPlayerUtil.h"
#include "modules/VideoStreaming/VideoStreaming.h"

QMPlayablePlayerItemPtr QMPlayerVideoItemPlayable::wrap(const QMPlayerVideoItemPtr& item)
{
    return item ? std::make_shared<QMPlayerVideoItemPlayable>(item) : nullptr;
}

// --- the on-device proxy ---

class QMPlayerLocalVideoService::Relay : public QVVideoServiceDelegate {
public:
    Relay(PlayerVideoServiceDelegate* delegate, platform::GuardRef delegateAlive)
        : m_player(delegate, std::move(delegateAlive)), m_unchecked(delegate)
    {
    }

    // Main thread: the proxy posts its reports there.
    void videoServiceDidStartWithM3U8URL(QVVideoService&, const QString& url) override
    {
        if (auto* player = m_player.get())
            player->videoServiceDidStartWithM3U8URL(url);
    }
    void videoServiceDidFailToStartWithError(QVVideoService&, const QString&) override
    {
        if (auto* player = m_player.get())
            player->videoServiceDidFailToStart(-1);
    }
    void videoServiceDidFailToLoadM3U8(QVVideoService&, int error, int httpStatus) override
    {
        if (auto* player = m_player.get())
            player->videoServiceDidFailToLoadM3U8(error, httpStatus);
    }
    void videoServiceDidChangeM3U8URL(QVVideoService&, const QString& url) override
    {
        if (auto* player = m_player.get())
            player->videoServiceDidChangeM3U8URL(url);
    }
    bool answersDidFoundTSError() const override { return true; }
    void videoServiceDidFoundTSError(QVVideoService&, int error, int code, const QString& duFile,
                                     const QString& cdnFile, int httpStatus, int vid) override
    {
        if (auto* player = m_player.get())
            player->videoServiceDidFoundTSError(error, code, duFile, cdnFile, httpStatus, vid);
    }

    // A connection thread. The proxy holds this relay as its delegate under
    // its call lock, and the player stops the proxy (which takes that lock
    // exclusively) before it goes or plays anything else, so the player is
    // there for as long as this call runs. The guard is not asked here: it
    // may be read on the main thread only.
    bool videoServiceShouldRetryLoadingCurrentTS(QVVideoService&) override
    {
        return m_unchecked && m_unchecked->videoServiceShouldRetryLoadingCurrentTS();
    }

private:
    platform::GuardedPtr<PlayerVideoServiceDelegate> m_player;
    PlayerVideoServiceDelegate* const m_unchecked;
};

QMPlayerLocalVideoService::QMPlayerLocalVideoService(QVVideoService& service) : m_service(service) {}

QMPlayerLocalVideoService::~QMPlayerLocalVideoService()
{
    if (m_relay)
        m_service.stop();
}

std::unique_ptr<QMPlayerLocalVideoService::Relay>
QMPlayerLocalVideoService::makeRelay(PlayerVideoServiceDelegate* delegate, platform::GuardRef delegateAlive)
{
    return std::make_unique<Relay>(delegate, std::move(delegateAlive));
}

void QMPlayerLocalVideoService::startForCDN(int vid, int videoQuality, const QString& m3u8URL,
                                            PlayerVideoServiceDelegate* delegate, platform::GuardRef delegateAlive)
{
    auto relay = makeRelay(delegate, std::move(delegateAlive));
    m_service.startForCDNWithVid(vid, videoQuality, m3u8URL, relay.get());
    // The proxy has let go of the previous relay: it may go now.
    m_relay = std::move(relay);
}

void QMPlayerLocalVideoService::startForP2P(int vid, int videoQuality, PlayerVideoServiceDelegate* delegate,
                                            platform::GuardRef delegateAlive)
{
    auto relay = makeRelay(delegate, std::move(delegateAlive));
    m_service.startForP2PWithVid(vid, videoQuality, relay.get());
    m_relay = std::move(relay);
}

void QMPlayerLocalVideoService::stop()
{
    m_service.stop();
    m_relay.reset();
}

double QMPlayerLocalVideoService::cacheProgressFrom(double position) const
{
    return m_service.cacheProgressFrom(position);
}

QVariantMap QMPlayerLocalVideoService::currentTSFileStatus() const
{
    return m_service.currentTSFileStatus().value_or(QVariantMap());
}

// --- the tracker and the preload ---

void QMPlayerTrackerForwarder::videoPlayerLifecycleStep(int step)
{
    QMVideoPlayerTracker::currentPlayerTracker().videoPlayerLifecycleStep(step);
}

void QMPlayerTrackerForwarder::videoPlayerStateVV()
{
    QMVideoPlayerTracker::currentPlayerTracker().videoPlayerStateVV();
}

bool QMPlayerStreamCachePreloader::shouldLoadVideoByLocalService() const
{
    return QMVideoPlayerUtil::shouldLoadVideoByLocalService();
}

void QMPlayerStreamCachePreloader::addPreloadPlayingTaskWithVid(int vid, int quality, const QString& url)
{
    VideoStreaming::sharedInstance().addPreloadPlayingTaskWithVid(vid, quality, url);
}

void QMPlayerStreamCachePreloader::removePreloadTask()
{
    VideoStreaming::sharedInstance().removePreloadTask();
}

