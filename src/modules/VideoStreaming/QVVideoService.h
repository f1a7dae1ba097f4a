#pragma once
// The on-device HLS proxy as the movie player sees it. Started for one
// video with its remote playlist address, it makes the video's segment
// source ready (the playing task of the stream cache), starts the local
// server and answers two routes: "/playing/m3u8/<vid>.m3u8", the rewritten
// playlist, and "/playing/ts/<vid>/segment<n>", each segment, held open
// until the segment's file is on disk. Only requests for the current
// video are answered; any other gets 404.
//
// Threads: start, stop and the delegate's reports belong to the main thread
// (reports are posted there and dropped when the delegate is gone). Route
// handlers run on the server's connection threads; each route is
// serialized by its own mutex; the service's fields are guarded by
// `m_mutex` and handlers work on a snapshot of them. The one delegate
// operation asked on a connection thread is
// `videoServiceShouldRetryLoadingCurrentTS`; it is called under a shared
// lock that `stop` takes exclusively before it forgets the delegate, so the
// delegate must answer it without waiting for the main thread. `stop` ends
// every parked handler before it stops the server. The service lives for the
// whole process.
//
// While started, entering the background stops the server with its open
// requests kept, under background time whose end cancels the waiting ones;
// returning starts it again (maybe on another port) and tells the delegate
// the new playlist address, or that the server failed to start.
#include "modules/VideoStreaming/IAHTTPServer.h"
#include "modules/VideoStreaming/QVPlayingVideoSource.h"
#include "platform/foundation/BackgroundTime.h"
#include "platform/foundation/Guard.h"
#include "platform/foundation/NotificationCenter.h"

#include <QString>
#include <QVariantMap>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>

class QVVideoService;

class QVVideoServiceDelegate : public platform::Guarded {
public:
    virtual void videoServiceDidStartWithM3U8URL(QVVideoService&, const QString& /*url*/) {}
    virtual void videoServiceDidFailToStartWithError(QVVideoService&, const QString& /*error*/) {}
    virtual void videoServiceDidFailToLoadM3U8(QVVideoService&, int /*error*/, int /*httpStatus*/) {}
    virtual void videoServiceDidChangeM3U8URL(QVVideoService&, const QString& /*url*/) {}
    // Asked on a connection thread: see the class comment.
    virtual bool videoServiceShouldRetryLoadingCurrentTS(QVVideoService&) { return false; }
    // Optional: called only when answersDidFoundTSError() is true.
    virtual bool answersDidFoundTSError() const { return false; }
    virtual void videoServiceDidFoundTSError(QVVideoService&, int /*error*/, int /*code*/, const QString& /*duFile*/,
                                             const QString& /*cdnFile*/, int /*httpStatus*/, int /*vid*/) {}
};

class QVVideoService : public IAHTTPServerObserver {
public:
    static QVVideoService& sharedVideoService();

    static inline const QString kM3U8SuspendKey = QStringLiteral("QVVideoServiceM3U8SuspendKey");
    static inline const QString kTSSuspendKey = QStringLiteral("QVVideoServiceTSSuspendKey");

    bool startForCDNWithVid(int vid, int quality, const QString& m3u8URL, QVVideoServiceDelegate* delegate);
    bool startForP2PWithVid(int vid, int quality, QVVideoServiceDelegate* delegate);
    bool startWithType(int type, int vid, int quality, const QString& m3u8URL, QVVideoServiceDelegate* delegate);
    bool isRunning() const;
    void stop();

    double cacheProgressFrom(double position) const;
    // Empty when the segment being loaded has no error; null when the
    // source offers no segment status.
    std::optional<QVariantMap> currentTSFileStatus() const;
    void cancelAllExistingRequests();
    double requestTimeout() const;

    QString m3u8URL() const;
    QString m3u8Path() const;
    static QString m3u8Root() { return QStringLiteral("/playing/m3u8"); }
    static QString tsRoot() { return QStringLiteral("/playing/ts"); }
    QString tsPrefix() const;
    static QString tsPrefixWithVid(int vid);

    int vid() const;
    int serviceType() const;
    QVPlayingVideoSource::Ptr videoSource() const;
    IAHTTPServer* httpServer() const { return m_httpServer.get(); }

    // Observer of the server.
    bool answersReceivedRequest() const override { return true; }
    void httpServerReceivedRequest(IAHTTPServer&, const QString& method, const QString& path,
                                   const QVariantMap& parameters) override;
    bool answersIpChanged() const override { return true; }
    void httpServerIpChanged(IAHTTPServer&, const QString& address) override;

    // Tests: stops the service and sets the source time-out factor back.
    void resetForTesting();

private:
    QVVideoService() = default;
    void deployM3U8ServiceToHTTPServer(IAHTTPServer& server);
    void deployTSServiceToHTTPServer(IAHTTPServer& server);
    void serveM3U8(const httplib::Request& request, httplib::Response& response);
    void serveTS(const httplib::Request& request, httplib::Response& response);
    bool shouldRetryLoadingCurrentTS();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    void endBackgroundTask();
    bool isCurrent(unsigned long long generation) const;
    template <class Fn>
    void reportToDelegate(Fn fn);

    std::unique_ptr<IAHTTPServer> m_httpServer;
    mutable std::mutex m_mutex;
    QVPlayingVideoSource::Ptr m_videoSource;
    platform::GuardedPtr<QVVideoServiceDelegate> m_delegate;
    int m_serviceType = 0;
    int m_vid = 0;
    int m_videoQuality = 0;
    QString m_originalM3U8URL;
    bool m_isLiveVideo = false;
    QString m_currentM3U8RequestHost;
    QString m_currentTSRequestHost;
    unsigned long long m_generation = 0;
    std::atomic<bool> m_serving{false};
    // Main thread: the application notifications observed while started,
    // and the background time held while the server is stopped there.
    std::vector<platform::ObserverToken> m_applicationObservers;
    platform::BackgroundTaskIdentifier m_backgroundTask = platform::kInvalidBackgroundTask;

    std::shared_mutex m_delegateCallLock;
    std::mutex m_m3u8RouteMutex;
    std::mutex m_tsRouteMutex;
    // The route handlers running now; stop() waits for the last to leave.
    class ActiveHandlers {
    public:
        struct Entry {
            explicit Entry(ActiveHandlers& handlers) : m_handlers(handlers) { m_handlers.enter(); }
            ~Entry() { m_handlers.leave(); }
            Entry(const Entry&) = delete;
            Entry& operator=(const Entry&) = delete;
            ActiveHandlers& m_handlers;
        };
        // True when none is left before `limit` has passed.
        bool waitForNone(std::chrono::milliseconds limit);

    private:
        void enter();
        void leave();
        std::mutex m_mutex;
        std::condition_variable m_none;
        int m_count = 0;
    };
    ActiveHandlers m_handlers;
    // Counts the cancels of segment waits by newer segment requests, so that
    // a cancel that comes just before a handler parks is not lost.
    std::atomic<unsigned> m_tsCancelCount{0};
};
