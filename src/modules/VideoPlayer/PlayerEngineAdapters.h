#pragma once
// The player engine's neighbours plugged into each other: the play-request
// engine's item as the movie player's playable item, the on-device HLS proxy
// as the movie player's playback service, the playback tracker and the
// stream cache's preload as the play-request engine's tracker and preloader.
// The application installs them in the services root when it starts.
//
// Thread: main thread, except where a method says otherwise.
#include "modules/VideoPlayer/PlayerEngineNeighbours.h"
#include "modules/VideoPlayer/QMPlayerServices.h"
#include "modules/VideoPlayer/QMPlayerVideoItem.h"
#include "modules/VideoPlayer/QMVideoPlayer.h"
#include "modules/VideoStreaming/QVVideoService.h"

#include <memory>

// A play-request item as the movie player reads it. The item keeps its
// fields `vid` and `type`; this wrapper answers them as the player's
// questions of the same names.
class QMPlayerVideoItemPlayable : public QMPlayablePlayerItem {
public:
    explicit QMPlayerVideoItemPlayable(QMPlayerVideoItemPtr item) : m_item(std::move(item)) {}
    static QMPlayablePlayerItemPtr wrap(const QMPlayerVideoItemPtr& item);

    int vid() const override { return m_item->vid; }
    int type() const override { return m_item->type; }
    int currentVideoDefinition() const override { return m_item->currentVideoDefinition(); }
    QUrl adapterVideoURL(int definition) const override { return m_item->adapterVideoURL(definition); }
    const QMPlayerVideoItemPtr& videoItem() const { return m_item; }

private:
    QMPlayerVideoItemPtr m_item;
};

// The on-device HLS proxy as the movie player drives it. Each start gets a
// relay of its own that carries the proxy's reports (on the main thread) to
// the player of that start; a stop or the next start drops the relay, so a
// report of an earlier start never reaches anybody. The proxy asks the
// relay whether to retry a segment on a connection thread; the relay hands
// that question straight to the player, which answers it from an atomic
// counter without waiting for the main thread.
class QMPlayerLocalVideoService : public PlayerVideoService {
public:
    explicit QMPlayerLocalVideoService(QVVideoService& service = QVVideoService::sharedVideoService());
    ~QMPlayerLocalVideoService() override;

    void startForCDN(int vid, int videoQuality, const QString& m3u8URL, PlayerVideoServiceDelegate* delegate,
                     platform::GuardRef delegateAlive) override;
    void startForP2P(int vid, int videoQuality, PlayerVideoServiceDelegate* delegate,
                     platform::GuardRef delegateAlive) override;
    void stop() override;
    double cacheProgressFrom(double position) const override;
    QVariantMap currentTSFileStatus() const override;

private:
    class Relay;
    std::unique_ptr<Relay> makeRelay(PlayerVideoServiceDelegate* delegate, platform::GuardRef delegateAlive);

    QVVideoService& m_service;
    std::unique_ptr<Relay> m_relay;
};

// The play-request engine's tracker calls, handed to the shared playback tracker.
class QMPlayerTrackerForwarder : public QMPlayerTracking {
public:
    void videoPlayerLifecycleStep(int step) override;
    void videoPlayerStateVV() override;
};

// The play-request engine's preload of the next episode, done by the stream
// cache; the local-server rule is the movie player's.
class QMPlayerStreamCachePreloader : public QMPlayerStreamPreloader {
public:
    bool shouldLoadVideoByLocalService() const override;
    void addPreloadPlayingTaskWithVid(int vid, int quality, const QString& url) override;
    void removePreloadTask() override;
};
