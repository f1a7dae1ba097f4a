/*
 * Serves one video at a time to a player over an on-device HTTP server, with a playlist route and
 * a segment route answered from files that a source fetches on demand. A start stores the source
 * under m_mutex and raises m_generation. Handlers copy both and park in IASuspend until a source
 * callback, a newer request, an address change or a stop wakes them; work holding an old
 * generation is dropped. Start and stop belong on the main thread. Delegate reports are posted
 * there, but the retry question is asked on the request's own thread.
 */
#include "modules/VideoStreaming/QVVideoService.h"

#include "modules/VideoStreaming/IASuspend.h"
#include "modules/VideoStreaming/VideoStreaming.h"
#include "platform/foundation/ApplicationNotifications.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/foundation/MainThread.h"
#include "platform/net/NetworkMonitor.h"
#include "platform/foundation/Shutdown.h"

#include <httplib.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace {

QString requestHost(const httplib::Request& request)
{
    // Drops the port, so that the host can be compared with a bare address: "localhost:8080" gives
    // "localhost" and "[::1]:8080" gives "[::1]". A plain "[::1]" ends in a bracket and is kept
    // whole, since its last colon belongs to the address.
    QString host = QString::fromStdString(request.get_header_value("Host"));
    if (const qsizetype colon = host.lastIndexOf(QLatin1Char(':')); colon > 0 && !host.endsWith(QLatin1Char(']')))
        host.truncate(colon);
    return host;
}

// Answers with the file's bytes, read in pieces while they are sent: no
// copy of the whole file is made. The file stays open until the answer has
// gone out, so a segment evicted or replaced meanwhile is still sent whole.
bool answerWithFile(httplib::Response& response, const QString& path, const char* contentType)
{
    if (path.isEmpty())
        return false;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The content provider below shares this pointer, so the descriptor closes when the response
    // lets go of it, or on the early return if the file is not usable.
    auto file = std::shared_ptr<int>(new int(fd), [](int* f) {
        ::close(*f);
        delete f;
    });
    struct stat info {};
    // Opening a folder for reading succeeds, so the type has to be tested here.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    response.status = 200;
    response.set_content_provider(
        size_t(info.st_size), contentType, [file](size_t offset, size_t length, httplib::DataSink& sink) {
            char buffer[64 * 1024];
            // Each call sends at most 64 KiB from the given offset: a file of 150000 bytes goes
            // out as 65536, 65536 and 18928. A read error, or a file that has become shorter,
            // gives n <= 0, and the false answer ends the transfer.
            const ssize_t n = ::pread(*file, buffer, std::min(length, sizeof buffer), off_t(offset));
            return n > 0 && sink.write(buffer, size_t(n));
        });
    return true;
}

void answerNotFound(httplib::Response& response)
{
    response.status = 404;
    response.set_content("", "text/plain");
}

} // namespace

QVVideoService& QVVideoService::sharedVideoService()
{
    // Lives for the process (the player's adapter keeps a reference); its
    // server stops with the other engines, at exit and after each test.
    static QVVideoService* service = [] {
        auto* made = new QVVideoService;
        platform::shutdown::addStep(platform::shutdown::Engines, "on-device proxy", [made] {
            // The source is tested too, because a start whose server failed leaves one set while
            // nothing is running.
            if (made->isRunning() || made->videoSource())
                made->stop();
        });
        return made;
    }();
    return *service;
}

QString QVVideoService::tsPrefixWithVid(int vid)
{
    return QStringLiteral("%1/%2/").arg(tsRoot()).arg(vid);
}

QString QVVideoService::tsPrefix() const
{
    return tsPrefixWithVid(vid());
}

QString QVVideoService::m3u8Path() const
{
    return QStringLiteral("%1/%2.m3u8").arg(m3u8Root()).arg(vid());
}

QString QVVideoService::m3u8URL() const
{
    // Null until the first start; the server object then stays through later stops.
    if (!m_httpServer)
        return {};
    return m_httpServer->serverURL() + m3u8Path();
}

int QVVideoService::vid() const
{
    std::lock_guard lock(m_mutex);
    return m_vid;
}

int QVVideoService::serviceType() const
{
    std::lock_guard lock(m_mutex);
    return m_serviceType;
}

QVPlayingVideoSource::Ptr QVVideoService::videoSource() const
{
    std::lock_guard lock(m_mutex);
    return m_videoSource;
}

bool QVVideoService::isRunning() const
{
    return m_httpServer && m_httpServer->isRunning();
}

bool QVVideoService::isCurrent(unsigned long long generation) const
{
    std::lock_guard lock(m_mutex);
    // The generation catches a stop followed by a new start: a handler that began under 1 is stale
    // once the stop has made it 2 and the start 3, although m_serving is true again.
    return m_serving && generation == m_generation;
}

template <class Fn>
void QVVideoService::reportToDelegate(Fn fn)
{
    // The pointer is copied under the lock but resolved only when the posted call runs, so a
    // delegate that has gone by then is skipped. No lock is held during the call, which lets the
    // delegate call back into the service.
    platform::GuardedPtr<QVVideoServiceDelegate> delegate;
    {
        std::lock_guard lock(m_mutex);
        delegate = m_delegate;
    }
    platform::mainthread::async([delegate, fn] {
        if (auto* d = delegate.get())
            fn(*d);
    });
}

bool QVVideoService::startForCDNWithVid(int vid, int quality, const QString& m3u8URL, QVVideoServiceDelegate* delegate)
{
    return startWithType(1, vid, quality, m3u8URL, delegate);
}

bool QVVideoService::startForP2PWithVid(int vid, int quality, QVVideoServiceDelegate* delegate)
{
    return startWithType(2, vid, quality, QString(), delegate);
}

bool QVVideoService::startWithType(int type, int vid, int quality, const QString& m3u8URL,
                                   QVVideoServiceDelegate* delegate)
{
    platform::checkMainThread("QVVideoService::start");
    if (isRunning())
        stop();
    // Type 2 has no playlist address to pass on. The source may be null; the server is started all
    // the same.
    QVPlayingVideoSource::Ptr source = type == 2
        ? VideoStreaming::sharedInstance().addPlayingTaskWithVid(vid, quality)
        : VideoStreaming::sharedInstance().addPlayingTaskWithVid(vid, quality, m3u8URL);
    unsigned long long generation = 0;
    {
        std::lock_guard lock(m_mutex);
        m_serviceType = type;
        m_vid = vid;
        m_videoQuality = quality;
        m_originalM3U8URL = m3u8URL;
        m_videoSource = source;
        m_currentM3U8RequestHost.clear();
        m_currentTSRequestHost.clear();
        generation = ++m_generation;
    }
    {
        // The exclusive lock waits for a retry question still being answered by the old delegate.
        // Wherever both locks are needed, m_delegateCallLock is taken before m_mutex; the reverse
        // order could deadlock.
        std::unique_lock lock(m_delegateCallLock);
        std::lock_guard stateLock(m_mutex);
        m_delegate = platform::GuardedPtr<QVVideoServiceDelegate>(delegate);
    }
    if (source) {
        source->startForPlaying();
        if (source->offersTSErrors()) {
            source->setLoadTSFileErrorCallback([this, generation](int, int, int code, int error, const QString& duFile,
                                                                  const QString& cdnFile, int httpStatus) {
                if (!isCurrent(generation))
                    return;
                // Read now rather than in the report, since a stop in between would have reset it
                // to 0.
                const int currentVid = this->vid();
                reportToDelegate([=, this](QVVideoServiceDelegate& d) {
                    if (d.answersDidFoundTSError())
                        d.videoServiceDidFoundTSError(*this, error, code, duFile, cdnFile, httpStatus, currentVid);
                });
            });
        }
    }
    // The server is kept across stops, so its routes are set up only once.
    if (!m_httpServer) {
        m_httpServer = IAHTTPServer::httpServer();
        deployM3U8ServiceToHTTPServer(*m_httpServer);
        deployTSServiceToHTTPServer(*m_httpServer);
    }
    m_httpServer->addObserver(this);
    // A start that failed leaves these in place, and the next start must not add them a second
    // time.
    if (m_applicationObservers.empty()) {
        auto& centre = platform::NotificationCenter::defaultCenter();
        m_applicationObservers.push_back(centre.addObserver(platform::UIApplicationDidEnterBackgroundNotification,
                                                            nullptr, [this](const auto&) { applicationDidEnterBackground(); }));
        m_applicationObservers.push_back(centre.addObserver(platform::UIApplicationWillEnterForegroundNotification,
                                                            nullptr, [this](const auto&) { applicationWillEnterForeground(); }));
    }
    cancelAllExistingRequests();
    // Set before the server starts, so that a player's first request is not turned away by the
    // routes.
    m_serving = true;
    QString error;
    if (m_httpServer->start(&error)) {
        reportToDelegate([this](QVVideoServiceDelegate& d) { d.videoServiceDidStartWithM3U8URL(*this, this->m3u8URL()); });
        return true;
    }
    reportToDelegate([this, error](QVVideoServiceDelegate& d) { d.videoServiceDidFailToStartWithError(*this, error); });
    return false;
}

void QVVideoService::stop()
{
    platform::checkMainThread("QVVideoService::stop");
    // Released first, so that no change of application state restarts the server during the stop.
    m_applicationObservers.clear();
    endBackgroundTask();
    if (m_httpServer)
        m_httpServer->removeObserver(this);
    m_serving = false;
    {
        // Once this lock is held no retry question is running, and later ones find no delegate and
        // answer false.
        std::unique_lock lock(m_delegateCallLock);
        std::lock_guard stateLock(m_mutex);
        m_delegate = nullptr;
    }
    // Wake every parked handler; each one sees that the service stopped and
    // answers 404. A handler that comes to park after this finds the service
    // stopped under the suspension's lock and does not park. Then wait (up
    // to 5 s) for the last one to leave.
    cancelAllExistingRequests();
    m_handlers.waitForNone(std::chrono::seconds(5));
    // Also waits for the runs stopped in the background with their requests.
    if (m_httpServer)
        m_httpServer->stop();
    cancelAllExistingRequests();
    QVPlayingVideoSource::Ptr source;
    {
        std::lock_guard lock(m_mutex);
        // The source is taken out under the lock but stopped outside it, because its callbacks
        // take m_mutex and may come before stopForPlaying returns. Raising the generation makes
        // any late callback drop its result.
        source = std::move(m_videoSource);
        m_videoSource.reset();
        m_serviceType = 0;
        m_vid = 0;
        m_videoQuality = 0;
        m_originalM3U8URL.clear();
        m_isLiveVideo = false;
        m_currentM3U8RequestHost.clear();
        m_currentTSRequestHost.clear();
        ++m_generation;
    }
    if (source) {
        if (source->offersTSErrors())
            source->setLoadTSFileErrorCallback(nullptr);
        source->stopForPlaying();
    }
    VideoStreaming::sharedInstance().removePlayingTask();
}

void QVVideoService::applicationDidEnterBackground()
{
    // Ends listening while letting open connections finish; the background time asked for below
    // gives them the chance. If that time runs out, the parked handlers are cancelled.
    if (m_httpServer)
        m_httpServer->stopKeepingConnections();
    // Ends an earlier task before its identifier is overwritten, as it could not be ended
    // afterwards.
    endBackgroundTask();
    m_backgroundTask = platform::BackgroundTime::shared().beginBackgroundTask([this] {
        cancelAllExistingRequests();
        endBackgroundTask();
    });
}

void QVVideoService::applicationWillEnterForeground()
{
    endBackgroundTask();
    if (!m_httpServer)
        return;
    QString error;
    // The server's address may differ after a restart, so the delegate is given the playlist
    // address again.
    if (m_httpServer->start(&error))
        reportToDelegate([this](QVVideoServiceDelegate& d) { d.videoServiceDidChangeM3U8URL(*this, m3u8URL()); });
    else
        reportToDelegate([this, error](QVVideoServiceDelegate& d) { d.videoServiceDidFailToStartWithError(*this, error); });
}

void QVVideoService::endBackgroundTask()
{
    // Makes repeated calls harmless: stop, a return to the foreground and the expiry handler can
    // each come here for the same task.
    if (m_backgroundTask == platform::kInvalidBackgroundTask)
        return;
    platform::BackgroundTime::shared().endBackgroundTask(m_backgroundTask);
    m_backgroundTask = platform::kInvalidBackgroundTask;
}

void QVVideoService::resetForTesting()
{
    stop();
}

double QVVideoService::cacheProgressFrom(double position) const
{
    // The shared pointer keeps the source alive through the call even if a stop drops it
    // meanwhile.
    auto source = videoSource();
    return source ? source->cacheProgressFrom(position) : 0;
}

std::optional<QVariantMap> QVVideoService::currentTSFileStatus() const
{
    auto source = videoSource();
    // No value means that there is no source or that it does not report errors; an empty map means
    // that it reported nothing.
    if (!source || !source->offersTSErrors())
        return std::nullopt;
    QVariantMap status;
    // The callback writes to this frame by reference, so the source must call it before returning
    // and must not keep it.
    source->currentTSFileStatusWithCallback([&](int, int, int code, int error, const QString& duFile,
                                                const QString& cdnFile, int httpStatus) {
        status.insert(QStringLiteral("error"), error);
        status.insert(QStringLiteral("code"), code);
        if (!duFile.isNull())
            status.insert(QStringLiteral("duFile"), duFile);
        if (!cdnFile.isNull())
            status.insert(QStringLiteral("cdnFile"), cdnFile);
        status.insert(QStringLiteral("httpStatus"), httpStatus);
        status.insert(QStringLiteral("vid"), vid());
    });
    return status;
}

void QVVideoService::ActiveHandlers::enter()
{
    std::lock_guard lock(m_mutex);
    ++m_count;
}

void QVVideoService::ActiveHandlers::leave()
{
    std::lock_guard lock(m_mutex);
    if (--m_count == 0)
        m_none.notify_all();
}

bool QVVideoService::ActiveHandlers::waitForNone(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    // Returns at once when no handler is inside, and false if one is still there when the limit
    // passes.
    return m_none.wait_for(lock, limit, [this] { return m_count == 0; });
}

void QVVideoService::cancelAllExistingRequests()
{
    IASuspend::sharedSuspend().cancelWithKey(kM3U8SuspendKey);
    IASuspend::sharedSuspend().cancelWithKey(kTSSuspendKey);
}

double QVVideoService::requestTimeout() const
{
    auto source = videoSource();
    const double base = source ? source->requestTimeout() : 0;
    // Leaves room for three of the source's own time-outs: 10 s gives 30 s. Without a source or a
    // positive time-out the wait is 15 s.
    return base > 0 ? 3 * base : 15.0;
}

void QVVideoService::httpServerReceivedRequest(IAHTTPServer&, const QString&, const QString& path, const QVariantMap&)
{
    // A newer segment request of the current video ends the wait of an
    // older one; requests for other videos change nothing.
    if (m_serving && path.startsWith(tsPrefixWithVid(vid()))) {
        // The count must rise before the cancel. A handler that has taken its mark but not yet
        // parked has nothing to cancel, and sees the newer request only through the changed count.
        ++m_tsCancelCount;
        IASuspend::sharedSuspend().cancelWithKey(kTSSuspendKey);
    }
}

void QVVideoService::httpServerIpChanged(IAHTTPServer&, const QString& address)
{
    reportToDelegate([this](QVVideoServiceDelegate& d) { d.videoServiceDidChangeM3U8URL(*this, m3u8URL()); });
    QString m3u8Host, tsHost;
    {
        std::lock_guard lock(m_mutex);
        m3u8Host = m_currentM3U8RequestHost;
        tsHost = m_currentTSRequestHost;
    }
    // Only a wait whose request came in on another address is woken, since that address no longer
    // serves. The host is empty when no request has set it. A woken playlist handler goes on to
    // try the file; a woken segment handler starts another round.
    if (!m3u8Host.isEmpty() && m3u8Host != address)
        IASuspend::sharedSuspend().resumeWithKey(kM3U8SuspendKey);
    if (!tsHost.isEmpty() && tsHost != address)
        IASuspend::sharedSuspend().resumeWithKey(kTSSuspendKey);
}

void QVVideoService::deployM3U8ServiceToHTTPServer(IAHTTPServer& server)
{
    // The captured part is the whole file name, which serveM3U8 compares with "<vid>.m3u8".
    server.get(R"(/playing/m3u8/([^/]+))",
               [this](const httplib::Request& request, httplib::Response& response) { serveM3U8(request, response); });
}

void QVVideoService::deployTSServiceToHTTPServer(IAHTTPServer& server)
{
    // The first captured part is the vid and the second the segment name.
    server.get(R"(/playing/ts/([^/]+)/([^/]+))",
               [this](const httplib::Request& request, httplib::Response& response) { serveTS(request, response); });
}

void QVVideoService::serveM3U8(const httplib::Request& request, httplib::Response& response)
{
    // Declared first and so destroyed last: stop counts this handler as present until its locks
    // and its hold on the source are gone.
    const ActiveHandlers::Entry active(m_handlers);
    QVPlayingVideoSource::Ptr source;
    int vid = 0;
    unsigned long long generation = 0;
    {
        std::lock_guard lock(m_mutex);
        if (!m_serving || !m_videoSource)
            return;
        source = m_videoSource;
        vid = m_vid;
        generation = m_generation;
    }
    if (QString::fromStdString(request.matches[1]) != QStringLiteral("%1.m3u8").arg(vid))
        return;

    // One playlist request at a time, because a suspend key has room for one waiter and a second
    // would be refused as busy.
    std::lock_guard routeLock(m_m3u8RouteMutex);
    bool live = false;
    {
        std::lock_guard lock(m_mutex);
        m_currentM3U8RequestHost = requestHost(request);
        live = m_isLiveVideo;
    }
    struct Wait {
        std::atomic<int> error{0};
        std::atomic<int> status{0};
        std::atomic<bool> waiting{true};
    };
    // Shared with the callback, which may come after this handler has given up and returned. The
    // fields are atomic because the callback may run on another thread.
    auto wait = std::make_shared<Wait>();
    const QString existing = source->m3u8FilePathForPlaying();
    // A playlist already on disk is served as it is, except for a live video, whose playlist has
    // to be prepared anew for each request.
    if (live || existing.isEmpty() || !QFileInfo(existing).isFile()) {
        source->prepareForPlayingWithTSPrefix(
            tsPrefixWithVid(vid), [this, wait, generation](int, int, const QString&, int error, int status, bool live) {
                wait->error = error;
                wait->status = status;
                {
                    std::lock_guard lock(m_mutex);
                    if (generation != m_generation)
                        return; // a callback of a task that was stopped
                    m_isLiveVideo = live;
                }
                // Cleared before the resume. In the other order the handler could test the flag
                // after the resume had found nobody waiting, then park until its time-out.
                wait->waiting = false;
                IASuspend::sharedSuspend().resumeWithKey(kM3U8SuspendKey);
            });
        // The callback may already have run inside the call above, and then there is nothing to
        // wait for.
        if (wait->waiting) {
            const int outcome = IASuspend::sharedSuspend().suspendWithKey(kM3U8SuspendKey, requestTimeout(),
                                                                          [this, wait] { return wait->waiting.load() && m_serving.load(); });
            // A cancelled or outdated request ends here without a report. After a time-out or a
            // resume the file is still tried, and only its absence gives a 404 and a report, with
            // zeros for error and status if no callback came.
            if (outcome == IASuspend::Cancelled || !isCurrent(generation))
                return;
        }
    }
    if (!answerWithFile(response, source->m3u8FilePathForPlaying(), "application/x-mpegURL")) {
        answerNotFound(response);
        const int error = wait->error, status = wait->status;
        reportToDelegate([this, error, status](QVVideoServiceDelegate& d) {
            d.videoServiceDidFailToLoadM3U8(*this, error, status);
        });
    }
    std::lock_guard lock(m_mutex);
    m_currentM3U8RequestHost.clear();
}

bool QVVideoService::shouldRetryLoadingCurrentTS()
{
    // Held shared during the delegate's answer, so a start or stop that replaces the delegate
    // waits for it. As those run on the main thread, the answer must not itself wait for the main
    // thread. m_mutex is released before the call, so the delegate may use the service's getters.
    std::shared_lock lock(m_delegateCallLock);
    QVVideoServiceDelegate* delegate = nullptr;
    {
        std::lock_guard stateLock(m_mutex);
        delegate = m_delegate.get();
    }
    return delegate && delegate->videoServiceShouldRetryLoadingCurrentTS(*this);
}

void QVVideoService::serveTS(const httplib::Request& request, httplib::Response& response)
{
    const ActiveHandlers::Entry active(m_handlers);
    QVPlayingVideoSource::Ptr source;
    unsigned long long generation = 0;
    {
        std::lock_guard lock(m_mutex);
        if (!m_serving || !m_videoSource || QString::fromStdString(request.matches[1]) != QString::number(m_vid))
            return;
        source = m_videoSource;
        generation = m_generation;
    }
    const QString name = QString::fromStdString(request.matches[2]);

    // Segment requests also go one at a time. A newer one does not have to wait out the older
    // one's time-out, because httpServerReceivedRequest cancels that wait.
    std::lock_guard routeLock(m_tsRouteMutex);
    {
        std::lock_guard lock(m_mutex);
        m_currentTSRequestHost = requestHost(request);
    }
    struct Wait {
        // The outcome of the wait, still 0 while it lasts; the callback reads it to see whether
        // anyone is interested.
        std::atomic<int> result{0};
        std::atomic<bool> retry{false};
        std::atomic<bool> waiting{true};
    };
    bool retry = false;
    bool first = true;
    // Each round tries the file, then loads it and waits. The file is looked up afresh after every
    // wake, so the reason for waking need not say whether it arrived.
    for (;;) {
        if (!isCurrent(generation)) {
            answerNotFound(response);
            break;
        }
        if (answerWithFile(response, source->tsFilePathForPlayingWithName(name), "video/MP2T"))
            break;
        // The first round loads without asking, and so does one after a timed-out load or a lost
        // network. Otherwise the delegate decides: a load that ends without a file while the
        // network is up leaves retry false, and a "no" gives a 404.
        if (!first && !retry && !shouldRetryLoadingCurrentTS()) {
            answerNotFound(response);
            break;
        }
        retry = false;
        // Taken before the load, so that a newer request arriving during it is noticed too.
        const unsigned cancelMark = m_tsCancelCount;
        // A fresh object for each round keeps a late callback of an earlier load from changing
        // this round's flags.
        auto wait = std::make_shared<Wait>();
        source->loadTSFileForPlayingWithName(name, [this, wait, generation](int, int, const QString&, const QString&,
                                                                            bool timedOut) {
            const int result = wait->result;
            if (result == IASuspend::TimedOut || result == IASuspend::Cancelled)
                return; // this wait gave up already
            const bool reachable = platform::NetworkMonitor::shared().currentReachabilityStatus() != platform::NotReachable;
            wait->retry = timedOut || !reachable;
            // Without a network the handler is left parked with retry set. It loads again once its
            // wait times out, which keeps the loop from spinning while the device is offline.
            if (!reachable || !isCurrent(generation))
                return;
            wait->waiting = false;
            IASuspend::sharedSuspend().resumeWithKey(kTSSuspendKey);
        });
        if (wait->waiting) {
            int outcome = IASuspend::sharedSuspend().suspendWithKey(kTSSuspendKey, requestTimeout(), [&] {
                return wait->waiting.load() && m_tsCancelCount == cancelMark && m_serving.load();
            });
            // A false condition makes suspendWithKey return Resumed without parking. With the mark
            // at 7 and the count now 8, and no callback yet, that means a newer request, so it is
            // treated as cancelled.
            if (outcome == IASuspend::Resumed && wait->waiting && m_tsCancelCount != cancelMark)
                outcome = IASuspend::Cancelled; // a newer request came before this one parked
            wait->result = outcome;
            // A cancelled wait must not load again unasked, or it would keep the newer request
            // waiting for the route lock.
            if (outcome == IASuspend::Cancelled)
                wait->retry = false;
        }
        retry = wait->retry;
        first = false;
    }
    // Reached however the loop ended, including with a 404. The local pointer keeps the source
    // valid even after a stop.
    source->updateCurrentTSName(name);
    std::lock_guard lock(m_mutex);
    m_currentTSRequestHost.clear();
}
