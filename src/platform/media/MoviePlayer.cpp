#include "platform/media/MoviePlayer.h"

#include "platform/foundation/LoggedAddress.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/Shutdown.h"
#include "platform/foundation/WorkerThread.h"
#include "platform/net/HttpFetch.h"
#include "platform/media/Logging.h"
#include "platform/media/MpvFunctions.h"
#include "platform/ui/View.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <set>
#include <vector>

namespace platform::media {

namespace {

// Property observations, told apart by their reply id.
enum ObservedProperty : uint64_t {
    ObservedDuration = 1,
    ObservedCacheTime = 2,
    ObservedPausedForCache = 3,
    ObservedPosition = 4,
    ObservedIdleActive = 5, // observed only while a player let go of stops its file
};

MoviePlayerOutputs& configuredOutputs()
{
    static MoviePlayerOutputs outputs = MoviePlayerOutputs::defaults();
    return outputs;
}

double& volumeSetting()
{
    static double volume = 1.0;
    return volume;
}

// Players alive now (main thread only), to apply the application volume.
std::set<MoviePlayer*>& livePlayers()
{
    static std::set<MoviePlayer*> players;
    return players;
}

double nowSeconds()
{
    return Scheduler::shared().now();
}

// Destroys libmpv handles on a thread of its own. A handle whose load hangs
// inside the library (a playlist that names itself keeps FFmpeg fetching it)
// can take minutes to destroy; the main thread never waits for that while
// the program runs. The thread ends at the Queues stage, after the players
// of the Engines stage have handed over their handles: that step waits a
// few seconds for the handles still being destroyed, serving the main thread
// meanwhile. A thread still destroying one then is left behind with its work
// (a player holds nothing of the user's): the process ends without waiting
// for it, and the next handle destroyed gets a thread of its own.
class MpvHandleReaper {
public:
    static constexpr auto kExitWait = std::chrono::seconds(3);

    static MpvHandleReaper& shared()
    {
        static auto* reaper = [] {
            auto* made = new MpvHandleReaper; // lives for the process; its thread stops at shutdown
            shutdown::addStep(shutdown::Queues, "movie player handles", [made] { made->stop(); });
            return made;
        }();
        return *reaper;
    }

    // Main thread.
    void destroy(mpv_handle* handle)
    {
        if (!m_current.thread)
            m_current = Destroyer::make();
        ++*m_current.pending;
        m_current.thread->start(); // does nothing while it runs
        m_current.thread->post([pending = m_current.pending, handle] {
            libmpv().mpv_terminate_destroy(handle);
            --*pending;
        });
    }

private:
    // One thread and the count of handles handed to it and not yet destroyed.
    struct Destroyer {
        std::unique_ptr<WorkerThread> thread;
        std::shared_ptr<std::atomic<int>> pending;

        static Destroyer make()
        {
            return {std::make_unique<WorkerThread>("mpv-destroy"), std::make_shared<std::atomic<int>>(0)};
        }
        bool busy() const { return pending && *pending > 0; }
    };

    void stop()
    {
        // Threads left behind by an earlier stop whose work has ended since are joined.
        std::erase_if(m_leftBehind, [](Destroyer& left) {
            if (left.busy())
                return false;
            left.thread->shutdown();
            return true;
        });
        if (!m_current.thread)
            return;
        const auto deadline = std::chrono::steady_clock::now() + kExitWait;
        mainthread::serveWhile(
            [this, deadline] { return m_current.busy() && std::chrono::steady_clock::now() < deadline; },
            "libmpv handles being destroyed");
        if (m_current.busy()) {
            shutdown::leaveBehind("a libmpv handle still being destroyed (mpv-destroy)");
            m_leftBehind.push_back(std::move(m_current));
            m_current = {};
            return;
        }
        m_current.thread->shutdown();
    }

    Destroyer m_current;
    // Never destroyed while busy: the reaper lives for the process.
    std::vector<Destroyer> m_leftBehind;
};

// The software render target of one player, shared with its view so that a
// view that outlives its player simply draws black.
struct RenderBridge {
    mpv_render_context* context = nullptr;
    bool framesHandedOver = false; // libmpv has handed over a frame to draw
};

// Renders libmpv's current frame as "rgb0" pixels of `width` x `height`,
// `stride` bytes a line, at `pixels` (aligned to 64 bytes). False when the
// library had none to give. Unless `untilItsTime` is false, the call returns
// when the frame is due to show.
bool renderFrame(mpv_render_context* context, int width, int height, size_t stride, unsigned char* pixels,
                 bool untilItsTime = true)
{
    int size[2] = {width, height};
    char format[] = "rgb0";
    int blockForTargetTime = untilItsTime ? 1 : 0;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_SW_SIZE, size},
        {MPV_RENDER_PARAM_SW_FORMAT, format},
        {MPV_RENDER_PARAM_SW_STRIDE, &stride},
        {MPV_RENDER_PARAM_SW_POINTER, pixels},
        {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &blockForTargetTime},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    return libmpv().mpv_render_context_render(context, params) >= 0;
}

// How long a player let go of goes on taking its frames while its file stops
// (see releaseVideoOutput).
constexpr auto kStopVideoWait = std::chrono::milliseconds(250);

// libmpv's video output waits up to 200 ms for each frame it hands over to be
// drawn, and stopping the video waits for the output. A player let go of
// draws no more (at the program's end the event loop has stopped), so
// freeing its render context waited that long, at about every other end.
// A file still playing is stopped first, and the frames handed over
// meanwhile are taken into a few scratch pixels until libmpv is idle (its
// "idle-active" property turns true; the idle event is deprecated and not
// sent reliably), at most kStopVideoWait; then the frame still waiting, if
// any, is taken. Events read here are dropped: the player reports nothing
// more. `openEntry` is the file libmpv started last and has not ended (-1:
// none).
void releaseVideoOutput(mpv_handle* mpv, mpv_render_context* context, qint64 openEntry)
{
    alignas(64) unsigned char scratch[64 * 4];
    const auto takeWaitingFrame = [context, &scratch] {
        if (libmpv().mpv_render_context_update(context) & MPV_RENDER_UPDATE_FRAME)
            renderFrame(context, 4, 4, 64, scratch, false);
    };
    for (mpv_event* event = libmpv().mpv_wait_event(mpv, 0); event->event_id != MPV_EVENT_NONE;
         event = libmpv().mpv_wait_event(mpv, 0)) {
        if (event->event_id == MPV_EVENT_START_FILE)
            openEntry = static_cast<const mpv_event_start_file*>(event->data)->playlist_entry_id;
        else if (event->event_id == MPV_EVENT_END_FILE
                 && static_cast<const mpv_event_end_file*>(event->data)->playlist_entry_id == openEntry)
            openEntry = -1;
    }
    // Each change of the property is told with its value at the time it is
    // told; the first, at once, tells the value it has then.
    const auto becameIdle = [](const mpv_event* event) {
        if (event->event_id != MPV_EVENT_PROPERTY_CHANGE || event->reply_userdata != ObservedIdleActive)
            return false;
        const auto* property = static_cast<const mpv_event_property*>(event->data);
        return property->format == MPV_FORMAT_FLAG && *static_cast<const int*>(property->data) != 0;
    };
    const char* stop[] = {"stop", nullptr};
    if (openEntry >= 0
        && libmpv().mpv_observe_property(mpv, ObservedIdleActive, "idle-active", MPV_FORMAT_FLAG) >= 0
        && libmpv().mpv_command_async(mpv, 0, stop) >= 0) {
        const auto deadline = std::chrono::steady_clock::now() + kStopVideoWait;
        do {
            takeWaitingFrame();
        } while (!becameIdle(libmpv().mpv_wait_event(mpv, 0.002)) && std::chrono::steady_clock::now() < deadline);
    }
    takeWaitingFrame();
}

// The view the video is drawn in.
class MovieView : public ui::View, public Guarded {
public:
    explicit MovieView(std::shared_ptr<RenderBridge> bridge) : m_bridge(std::move(bridge))
    {
        setBackgroundColor(Qt::black);
        setUserInteractionEnabled(false);
    }

    void drawRect(QPainter& painter, const ui::Rect& rect) override
    {
        ui::View::drawRect(painter, rect);
        const int width = int(bounds().size.width);
        const int height = int(bounds().size.height);
        if (width <= 0 || height <= 0)
            return;
        // A paint of a part of the view (a control moving or fading over it)
        // draws the frame rendered last. Rendered anew for each such part,
        // the parts came out unlike the rest of the picture (black while a
        // seek had no frame to give), and a paused video kept them: a torn
        // picture. The whole frame is rendered when libmpv has a new one.
        const bool sized = m_frame.width() == width && m_frame.height() == height;
        if (!m_bridge || !m_bridge->context) {
            m_frame = QImage();
        } else if (m_renderDue || !sized) {
            m_renderDue = false;
            if (!render(width, height))
                m_frame = QImage();
        }
        if (!m_frame.isNull())
            painter.drawImage(QPointF(0, 0), m_frame);
    }

    // libmpv has a new frame: it is rendered at the next paint, which covers the whole view.
    void frameReady()
    {
        m_renderDue = true;
        setNeedsDisplay();
    }

private:
    // Renders libmpv's current frame into m_frame; false when there is none to render.
    bool render(int width, int height)
    {
        mpv_render_context* context = m_bridge ? m_bridge->context : nullptr;
        if (!context)
            return false;
        // Lines aligned to 64 bytes, as the software renderer prefers.
        const int stride = ((width * 4) + 63) / 64 * 64;
        if (m_frame.width() != width || m_frame.height() != height)
            m_frame = QImage(width, height, QImage::Format_RGBX8888);
        if (m_buffer.size() != size_t(stride) * height + 64)
            m_buffer.assign(size_t(stride) * height + 64, 0);
        auto* base = reinterpret_cast<unsigned char*>(
            (reinterpret_cast<uintptr_t>(m_buffer.data()) + 63) & ~uintptr_t(63));
        if (!renderFrame(context, width, height, size_t(stride), base))
            return false;
        // The renderer leaves the padding byte 0; Qt reads it as the alpha of
        // RGBX pixels, so it is set opaque or the picture would not show.
        for (int y = 0; y < height; ++y) {
            unsigned char* line = m_frame.scanLine(y);
            std::memcpy(line, base + size_t(stride) * y, size_t(width) * 4);
            for (int x = 0; x < width; ++x)
                line[x * 4 + 3] = 0xFF;
        }
        return true;
    }

    std::shared_ptr<RenderBridge> m_bridge;
    QImage m_frame;
    std::vector<unsigned char> m_buffer;
    bool m_renderDue = true;
};

} // namespace

MoviePlayerOutputs MoviePlayerOutputs::defaults()
{
    MoviePlayerOutputs outputs;
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) {
        outputs.video = false;
        outputs.audio = false;
    }
    return outputs;
}

// Wakes the player on the main thread when libmpv has events; called on
// libmpv's threads, so it touches nothing but the guard and an atomic flag.
struct WakeupBridge {
    GuardRef owner;
    MoviePlayer* player = nullptr;
    std::function<void()> handle;
    std::atomic<bool> posted{false};
};

struct MoviePlayer::Impl {
    mpv_handle* mpv = nullptr;
    std::shared_ptr<RenderBridge> render = std::make_shared<RenderBridge>();
    std::unique_ptr<WakeupBridge> wakeup;
    GuardedPtr<MovieView> view;
    unsigned viewAutoresizing = ui::AutoresizingNone; // given to every view made
    bool videoOutput = false;
    // The access log: one event per generation.
    QVector<MovieAccessLogEvent> log;
    double watchStart = -1; // clock time the current watching began, or -1
    bool adoptNextEntry = false;
    qint64 eventsEntry = -1; // entry of the last start event seen
    // The seek asked for last, until libmpv has taken it: a restart event
    // that comes before that belongs to an earlier seek or to the start of
    // the file (it may be waiting in libmpv's queue when the seek is asked).
    uint64_t seekReply = 0;
    uint64_t lastReply = 0;
    // Where playback starts again at the next restart: the start of the file
    // or the target of the seek asked for last.
    double restartFrom = 0;
    // Ends a load that has not opened in time.
    TimerId openTimer = 0;
    // The current generation is a stream without a fixed end (a live
    // playlist): libmpv cannot seek in it.
    bool liveStream = false;
    // Asks a live stream's source whether the stream ended (see
    // finishLiveEnd); made with the first such end, joined with the player.
    std::unique_ptr<WorkerThread> sourceCheck;
    std::atomic<bool> sourceCheckCancelled{false};

    void cancelOpenTimer()
    {
        if (openTimer)
            Scheduler::shared().cancel(openTimer);
        openTimer = 0;
    }
    void setOption(const char* name, const char* value) { libmpv().mpv_set_option_string(mpv, name, value); }
    MovieAccessLogEvent* currentEvent(bool loading) { return loading && !log.isEmpty() ? &log.last() : nullptr; }
};

static void wakeupFromLibmpv(void* context)
{
    auto* bridge = static_cast<WakeupBridge*>(context);
    if (bridge->posted.exchange(true))
        return;
    mainthread::async(bridge->owner, [bridge] {
        bridge->posted = false;
        bridge->handle();
    });
}

MoviePlayer::MoviePlayer(const QUrl& contentURL) : d(std::make_unique<Impl>())
{
    // Made with the first player, so that its shutdown step is in place
    // before any shutdown that destroys players runs.
    MpvHandleReaper::shared();
    d->mpv = libmpv().mpv_create();
    Q_ASSERT(d->mpv);
    const MoviePlayerOutputs outputs = configuredOutputs();
    d->videoOutput = outputs.video;
    d->setOption("vo", outputs.video ? "libmpv" : "null");
    if (outputs.audio) {
        // The machine's sound server or card, tried in turn (a PipeWire
        // desktop answers as PulseAudio); where none opens, the content plays
        // on without sound rather than ending with an error. libmpv's own
        // probing would go on to its SDL output, whose audio state is shared
        // by the whole process: two players probing it at once deadlocked
        // (one joining SDL's device thread while the other held it) or crashed.
        d->setOption("ao", "pulse,alsa");
        d->setOption("audio-fallback-to-null", "yes");
    } else {
        d->setOption("ao", "null");
    }
    if (!outputs.video)
        d->setOption("vid", "auto");
    d->setOption("idle", "yes");
    d->setOption("keep-open", "no");
    d->setOption("terminal", "no");
    d->setOption("input-default-bindings", "no");
    d->setOption("osc", "no");
    d->setOption("load-scripts", "no");
    // The library's built-in scripts each run a thread of their own in
    // every player; none of them serves here.
    d->setOption("load-stats-overlay", "no");
    d->setOption("load-osd-console", "no");
    d->setOption("load-auto-profiles", "no");
    d->setOption("ytdl", "no");
    d->setOption("config", "no");
    d->setOption("cache", "auto");
    d->setOption("volume-max", "100");
    d->setOption("hwdec", "no");
    // The on-device proxy names its segments "segment<n>", without ".ts";
    // FFmpeg's HLS demuxer refuses such names unless told not to be picky.
    d->setOption("demuxer-lavf-o", "extension_picky=0");
    libmpv().mpv_initialize(d->mpv);

    libmpv().mpv_observe_property(d->mpv, ObservedDuration, "duration", MPV_FORMAT_DOUBLE);
    libmpv().mpv_observe_property(d->mpv, ObservedCacheTime, "demuxer-cache-time", MPV_FORMAT_DOUBLE);
    libmpv().mpv_observe_property(d->mpv, ObservedPausedForCache, "paused-for-cache", MPV_FORMAT_FLAG);
    libmpv().mpv_observe_property(d->mpv, ObservedPosition, "time-pos", MPV_FORMAT_DOUBLE);

    d->wakeup = std::make_unique<WakeupBridge>();
    d->wakeup->owner = guard().ref();
    d->wakeup->player = this;
    d->wakeup->handle = [this] { handleEvents(); };
    libmpv().mpv_set_wakeup_callback(d->mpv, &wakeupFromLibmpv, d->wakeup.get());

    if (d->videoOutput) {
        char api[] = MPV_RENDER_API_TYPE_SW;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_API_TYPE, api},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        if (libmpv().mpv_render_context_create(&d->render->context, d->mpv, params) >= 0) {
            libmpv().mpv_render_context_set_update_callback(
                d->render->context,
                [](void* context) {
                    auto* bridge = static_cast<WakeupBridge*>(context);
                    mainthread::async(bridge->owner, [bridge] {
                        MoviePlayer* player = bridge->player;
                        if (player->d->render->context
                            && (libmpv().mpv_render_context_update(player->d->render->context)
                                & MPV_RENDER_UPDATE_FRAME)) {
                            player->d->render->framesHandedOver = true;
                            if (MovieView* view = player->d->view.get())
                                view->frameReady();
                        }
                    });
                },
                d->wakeup.get());
        }
    }

    livePlayers().insert(this);
    applyVolume();
    applyScalingMode();
    if (!contentURL.isEmpty())
        setContentURL(contentURL);
}

MoviePlayer::~MoviePlayer()
{
    livePlayers().erase(this);
    // From here on no posted wake-up reaches this player.
    const_cast<Guard&>(guard()).invalidate();
    if (d->render->context) {
        libmpv().mpv_render_context_set_update_callback(d->render->context, nullptr, nullptr);
        if (d->render->framesHandedOver)
            releaseVideoOutput(d->mpv, d->render->context, d->eventsEntry);
        libmpv().mpv_render_context_free(d->render->context);
        d->render->context = nullptr;
    }
    d->cancelOpenTimer();
    if (d->sourceCheck) {
        d->sourceCheckCancelled = true; // a check under way gives up within a fraction of a second
        d->sourceCheck->shutdown();
    }
    libmpv().mpv_set_wakeup_callback(d->mpv, nullptr, nullptr);
    // Stops playback and joins libmpv's threads, off the main thread.
    MpvHandleReaper::shared().destroy(d->mpv);
    d->mpv = nullptr;
    if (MovieView* view = d->view.get(); view && !view->superview())
        delete view;
}

void MoviePlayer::setOutputs(const MoviePlayerOutputs& outputs)
{
    configuredOutputs() = outputs;
}

MoviePlayerOutputs MoviePlayer::outputs()
{
    return configuredOutputs();
}

ui::View* MoviePlayer::view()
{
    if (!d->view) {
        auto* view = new MovieView(d->render);
        view->setAutoresizingMask(d->viewAutoresizing);
        d->view = GuardedPtr<MovieView>(view);
    }
    return d->view.get();
}

void MoviePlayer::setViewAutoresizingMask(unsigned mask)
{
    d->viewAutoresizing = mask;
    view()->setAutoresizingMask(mask);
}

// --- content and control ---

void MoviePlayer::setContentURL(const QUrl& url)
{
    m_owner.check("MoviePlayer::setContentURL");
    ++m_finishEpoch;
    m_endPending = false;
    if (m_loading)
        endGeneration();
    m_contentURL = url;
    if (url.isEmpty()) {
        m_lastPosition = -1;
        libmpv().mpv_command_string(d->mpv, "stop");
        updatePlaybackState();
        return;
    }
    startLoading();
}

void MoviePlayer::startLoading()
{
    ++m_generation;
    m_loading = true;
    m_fileLoaded = false;
    m_prepared = false;
    m_seeking = false;
    d->seekReply = 0;
    m_pausedForCache = false;
    m_duration = 0;
    m_cacheTime = 0;
    m_lastPosition = -1;
    m_wantsPlay = m_autoplay || m_wantsPlay;
    d->adoptNextEntry = false;
    d->restartFrom = 0;
    d->liveStream = false;
    libmpv().mpv_set_property_string(d->mpv, "pause", m_wantsPlay ? "no" : "yes");
    libmpv().mpv_set_property_string(d->mpv, "loop-file", m_repeatMode == MovieRepeatMode::One ? "inf" : "no");

    MovieAccessLogEvent event;
    event.uri = m_contentURL.toString();
    event.serverAddress = m_contentURL.host();
    event.playbackStartDate = Scheduler::shared().currentDate();
    d->log.append(event);
    d->watchStart = -1;

    const QByteArray address =
        m_contentURL.isLocalFile() ? m_contentURL.toLocalFile().toUtf8() : m_contentURL.toEncoded();
    const char* args[] = {"loadfile", address.constData(), "replace", nullptr};
    mpv_node result;
    m_entryId = -1;
    if (libmpv().mpv_command_ret(d->mpv, args, &result) >= 0) {
        if (result.format == MPV_FORMAT_NODE_MAP)
            for (int i = 0; i < result.u.list->num; ++i)
                if (qstrcmp(result.u.list->keys[i], "playlist_entry_id") == 0
                    && result.u.list->values[i].format == MPV_FORMAT_INT64)
                    m_entryId = result.u.list->values[i].u.int64;
        libmpv().mpv_free_node_contents(&result);
    }
    if (m_entryId < 0)
        d->adoptNextEntry = true; // the library did not say: take the next file it starts
    d->cancelOpenTimer();
    const quint64 generation = m_generation;
    d->openTimer = Scheduler::shared().schedule(kOpenTimeLimit, [this, generation] {
        d->openTimer = 0;
        if (m_loading && !m_fileLoaded && m_generation == generation)
            failToOpen();
    }, guard().ref());
    updatePlaybackState();
}

void MoviePlayer::failToOpen()
{
    finishLoad(MovieFinishReason::PlaybackError, QStringLiteral("timed out opening the content"), "none");
    // Asked without waiting: the library may be stuck inside the load.
    const char* args[] = {"stop", nullptr};
    libmpv().mpv_command_async(d->mpv, 0, args);
}

// Ends the current generation: nothing libmpv still says about it counts.
void MoviePlayer::endGeneration()
{
    d->cancelOpenTimer();
    if (MovieAccessLogEvent* event = d->currentEvent(m_loading)) {
        int64_t dropped = 0;
        if (libmpv().mpv_get_property(d->mpv, "frame-drop-count", MPV_FORMAT_INT64, &dropped) >= 0)
            event->numberOfDroppedVideoFrames = int(dropped);
    }
    m_loading = false;
    setPlaybackState(MoviePlaybackState::Stopped); // also stops the watch clock
    m_fileLoaded = false;
    m_prepared = false;
    m_seeking = false;
    d->seekReply = 0;
    m_pausedForCache = false;
    m_pendingSeek = -1;
    m_entryId = -1;
    d->adoptNextEntry = false;
    d->eventsEntry = -1;
    m_loadState = MovieLoadStateUnknown;
}

void MoviePlayer::prepareToPlay()
{
    m_owner.check("MoviePlayer::prepareToPlay");
    if (!m_loading && !m_contentURL.isEmpty() && !m_endPending) {
        ++m_finishEpoch;
        const bool autoplay = m_autoplay;
        m_autoplay = false;
        startLoading();
        m_autoplay = autoplay;
    }
}

void MoviePlayer::play()
{
    m_owner.check("MoviePlayer::play");
    if (m_endPending)
        return; // the load's end comes first (see the header)
    m_wantsPlay = true;
    if (!m_loading && !m_contentURL.isEmpty()) {
        ++m_finishEpoch;
        startLoading();
        return;
    }
    libmpv().mpv_set_property_string(d->mpv, "pause", "no");
    updatePlaybackState();
}

void MoviePlayer::pause()
{
    m_owner.check("MoviePlayer::pause");
    m_wantsPlay = false;
    libmpv().mpv_set_property_string(d->mpv, "pause", "yes");
    updatePlaybackState();
}

void MoviePlayer::stop()
{
    m_owner.check("MoviePlayer::stop");
    ++m_finishEpoch;
    m_endPending = false;
    m_lastPosition = -1;
    const bool wasLoading = m_loading;
    if (m_loading)
        endGeneration();
    m_wantsPlay = false;
    if (wasLoading)
        libmpv().mpv_command_string(d->mpv, "stop");
    updatePlaybackState();
}

double MoviePlayer::currentPlaybackTime() const
{
    if (!m_fileLoaded) {
        if (m_pendingSeek >= 0)
            return m_pendingSeek;
        return m_lastPosition >= 0 ? m_lastPosition : std::numeric_limits<double>::quiet_NaN();
    }
    double position = 0;
    if (libmpv().mpv_get_property(d->mpv, "time-pos", MPV_FORMAT_DOUBLE, &position) < 0)
        return m_lastPosition >= 0 ? m_lastPosition : std::numeric_limits<double>::quiet_NaN();
    return position;
}

QSize MoviePlayer::naturalSize() const
{
    if (!m_fileLoaded)
        return {};
    int64_t width = 0;
    int64_t height = 0;
    if (libmpv().mpv_get_property(d->mpv, "width", MPV_FORMAT_INT64, &width) < 0
        || libmpv().mpv_get_property(d->mpv, "height", MPV_FORMAT_INT64, &height) < 0 || width <= 0 || height <= 0)
        return {};
    return QSize(int(width), int(height));
}

void MoviePlayer::setCurrentPlaybackRate(double rate)
{
    m_owner.check("MoviePlayer::setCurrentPlaybackRate");
    if (std::isnan(rate) || rate <= 0)
        return;
    m_rate = rate;
    libmpv().mpv_set_property(d->mpv, "speed", MPV_FORMAT_DOUBLE, &m_rate);
}

void MoviePlayer::setCurrentPlaybackTime(double seconds)
{
    m_owner.check("MoviePlayer::setCurrentPlaybackTime");
    if (std::isnan(seconds) || !m_loading)
        return;
    seconds = std::max(0.0, seconds);
    m_lastPosition = seconds; // read back until playback tells otherwise
    if (!m_fileLoaded) {
        m_pendingSeek = seconds;
        return;
    }
    const double from = currentPlaybackTime();
    m_seekingBack = !std::isnan(from) && seconds < from;
    const QByteArray target = QByteArray::number(seconds, 'f', 3);
    const char* args[] = {"seek", target.constData(), "absolute+exact", nullptr};
    const uint64_t reply = ++d->lastReply;
    if (libmpv().mpv_command_async(d->mpv, reply, args) >= 0) {
        d->seekReply = reply;
        d->restartFrom = seconds;
        m_seeking = true;
        updatePlaybackState();
    }
}

double MoviePlayer::playableDuration() const
{
    if (!m_fileLoaded)
        return 0;
    return m_duration > 0 ? std::min(m_cacheTime, m_duration) : m_cacheTime;
}

QString MoviePlayer::audioOutputName() const
{
    char* name = nullptr;
    if (libmpv().mpv_get_property(d->mpv, "current-ao", MPV_FORMAT_STRING, &name) < 0 || !name)
        return {};
    const QString result = QString::fromUtf8(name);
    libmpv().mpv_free(name);
    return result;
}

double MoviePlayer::audioPosition() const
{
    double position = 0;
    if (!m_fileLoaded || libmpv().mpv_get_property(d->mpv, "audio-pts", MPV_FORMAT_DOUBLE, &position) < 0)
        return std::numeric_limits<double>::quiet_NaN();
    return position;
}

void MoviePlayer::setScalingMode(MovieScalingMode mode)
{
    m_owner.check("MoviePlayer::setScalingMode");
    m_scalingMode = mode;
    applyScalingMode();
}

void MoviePlayer::applyScalingMode()
{
    const bool stretch = m_scalingMode == MovieScalingMode::Fill;
    libmpv().mpv_set_property_string(d->mpv, "keepaspect", stretch ? "no" : "yes");
    libmpv().mpv_set_property_string(d->mpv, "panscan", m_scalingMode == MovieScalingMode::AspectFill ? "1.0" : "0.0");
    libmpv().mpv_set_property_string(d->mpv, "video-unscaled", m_scalingMode == MovieScalingMode::None ? "yes" : "no");
}

// --- volume ---

double MoviePlayer::applicationVolume()
{
    return volumeSetting();
}

void MoviePlayer::setApplicationVolume(double volume)
{
    volumeSetting() = std::clamp(std::isnan(volume) ? 0.0 : volume, 0.0, 1.0);
    for (MoviePlayer* player : livePlayers())
        player->applyVolume();
}

void MoviePlayer::applyVolume()
{
    double percent = volumeSetting() * 100.0;
    libmpv().mpv_set_property(d->mpv, "volume", MPV_FORMAT_DOUBLE, &percent);
}

// --- access log ---

MovieAccessLog MoviePlayer::accessLog() const
{
    MovieAccessLog log;
    log.events = d->log;
    if (m_loading && !log.events.isEmpty()) {
        MovieAccessLogEvent& current = log.events.last();
        if (d->watchStart >= 0)
            current.durationWatched += nowSeconds() - d->watchStart;
        int64_t dropped = 0;
        if (libmpv().mpv_get_property(d->mpv, "frame-drop-count", MPV_FORMAT_INT64, &dropped) >= 0)
            current.numberOfDroppedVideoFrames = int(dropped);
    }
    for (const MovieAccessLogEvent& event : log.events)
        log.extendedLogData += QStringLiteral("%1 %2 watched=%3 stalls=%4 bytes=%5 dropped=%6\n")
                                   .arg(event.playbackStartDate.toString(Qt::ISODate), event.uri)
                                   .arg(event.durationWatched, 0, 'f', 3)
                                   .arg(event.numberOfStalls)
                                   .arg(event.numberOfBytesTransferred)
                                   .arg(event.numberOfDroppedVideoFrames)
                                   .toUtf8();
    return log;
}

// --- events ---

void MoviePlayer::handleEvents()
{
    // A notification handler may destroy this player: stop when it is gone.
    const GuardRef alive = guard().ref();
    while (alive.alive()) {
        mpv_event* event = libmpv().mpv_wait_event(d->mpv, 0);
        if (!event || event->event_id == MPV_EVENT_NONE)
            break;
        handleEvent(*event);
    }
}

void MoviePlayer::handleEvent(const mpv_event& event)
{
    switch (event.event_id) {
    case MPV_EVENT_COMMAND_REPLY:
        if (event.reply_userdata != 0 && event.reply_userdata == d->seekReply) {
            d->seekReply = 0;
            if (event.error < 0) { // refused: no restart will follow
                m_seeking = false;
                updatePlaybackState();
            }
        }
        return;
    case MPV_EVENT_START_FILE: {
        const auto* start = static_cast<const mpv_event_start_file*>(event.data);
        if (m_loading && d->adoptNextEntry) {
            m_entryId = start->playlist_entry_id;
            d->adoptNextEntry = false;
        }
        d->eventsEntry = start->playlist_entry_id;
        return;
    }
    case MPV_EVENT_END_FILE: {
        const auto* end = static_cast<const mpv_event_end_file*>(event.data);
        const bool current = m_loading && end->playlist_entry_id == m_entryId;
        if (end->playlist_entry_id == d->eventsEntry)
            d->eventsEntry = -1;
        if (!current)
            return; // an older generation's end: never reported
        const QString description = QString::fromUtf8(libmpv().mpv_error_string(end->error));
        switch (end->reason) {
        case MPV_END_FILE_REASON_EOF:
            finishAtEnd("eof", QString());
            break;
        case MPV_END_FILE_REASON_ERROR:
            // An output that does not open only drops its track: the rest
            // plays on to the end, which libmpv then calls an error.
            if (end->error == MPV_ERROR_AO_INIT_FAILED || end->error == MPV_ERROR_VO_INIT_FAILED)
                finishAtEnd("error", description);
            else
                finishLoad(MovieFinishReason::PlaybackError, description, "error");
            break;
        case MPV_END_FILE_REASON_REDIRECT:
            // The address was a list: follow the entry that replaces it.
            d->adoptNextEntry = true;
            break;
        default:
            finishLoad(MovieFinishReason::PlaybackError, QStringLiteral("stopped"),
                       end->reason == MPV_END_FILE_REASON_QUIT ? "quit" : "stop");
            break;
        }
        return;
    }
    default:
        break;
    }
    // Everything else belongs to the file libmpv started last; it counts only
    // when that is the current generation.
    if (!m_loading || d->eventsEntry < 0 || d->eventsEntry != m_entryId)
        return;
    switch (event.event_id) {
    case MPV_EVENT_FILE_LOADED: {
        m_fileLoaded = true;
        d->cancelOpenTimer();
        // libmpv tells of a property only when it changes: a file as long as
        // the one before brings no duration event, so read it here.
        double duration = 0;
        if (libmpv().mpv_get_property(d->mpv, "duration", MPV_FORMAT_DOUBLE, &duration) >= 0)
            setDuration(duration);
        int seekable = 1;
        libmpv().mpv_get_property(d->mpv, "seekable", MPV_FORMAT_FLAG, &seekable);
        d->liveStream = !seekable && !m_contentURL.isLocalFile();
        if (m_pendingSeek >= 0) {
            const double target = m_pendingSeek;
            m_pendingSeek = -1;
            setCurrentPlaybackTime(target);
        }
        setLoadState(MovieLoadStatePlayable | (m_pausedForCache ? MovieLoadStateStalled : 0));
        if (!m_prepared) {
            m_prepared = true;
            post(MoviePlayerIsPreparedToPlayDidChangeNotification);
        }
        updatePlaybackState();
        break;
    }
    case MPV_EVENT_PLAYBACK_RESTART:
        if (d->seekReply == 0)
            m_seeking = false;
        if (m_fileLoaded && !m_pausedForCache && hasDataAhead())
            setLoadState(MovieLoadStatePlayable | MovieLoadStatePlaythroughOK);
        updatePlaybackState();
        break;
    case MPV_EVENT_PROPERTY_CHANGE:
        handlePropertyChange(*static_cast<const mpv_event_property*>(event.data));
        break;
    default:
        break;
    }
}

void MoviePlayer::handlePropertyChange(const mpv_event_property& property)
{
    if (property.format == MPV_FORMAT_NONE)
        return; // unavailable now (no file): keep the last values
    if (qstrcmp(property.name, "time-pos") == 0) {
        m_lastPosition = std::max(0.0, *static_cast<double*>(property.data));
    } else if (qstrcmp(property.name, "duration") == 0) {
        setDuration(*static_cast<double*>(property.data));
    } else if (qstrcmp(property.name, "demuxer-cache-time") == 0) {
        m_cacheTime = std::max(0.0, *static_cast<double*>(property.data));
        mpv_node state;
        if (libmpv().mpv_get_property(d->mpv, "demuxer-cache-state", MPV_FORMAT_NODE, &state) >= 0) {
            if (state.format == MPV_FORMAT_NODE_MAP)
                for (int i = 0; i < state.u.list->num; ++i)
                    if (qstrcmp(state.u.list->keys[i], "total-bytes") == 0
                        && state.u.list->values[i].format == MPV_FORMAT_INT64)
                        if (MovieAccessLogEvent* event = d->currentEvent(m_loading))
                            event->numberOfBytesTransferred =
                                std::max<qint64>(event->numberOfBytesTransferred, state.u.list->values[i].u.int64);
            libmpv().mpv_free_node_contents(&state);
        }
    } else if (qstrcmp(property.name, "paused-for-cache") == 0) {
        const bool stalled = *static_cast<int*>(property.data) != 0;
        if (stalled == m_pausedForCache)
            return;
        m_pausedForCache = stalled;
        if (stalled)
            if (MovieAccessLogEvent* event = d->currentEvent(m_loading))
                ++event->numberOfStalls;
        if (m_fileLoaded)
            setLoadState(stalled ? (MovieLoadStatePlayable | MovieLoadStateStalled)
                                 : (MovieLoadStatePlayable | MovieLoadStatePlaythroughOK));
    }
}

// Whether anything was buffered beyond where playback restarted. libmpv
// restarts playback even where the stream has nothing left (a seek into a
// part that cannot be loaded); that is no smooth playback. The restart is
// judged when the main thread drains it, which can be long after: by then
// the reader may have used up a short stream, so playback that has gone on
// further from the restart than libmpv's decoders hold had data ahead.
bool MoviePlayer::hasDataAhead() const
{
    constexpr double kMoreThanTheDecodersHold = 1.0;
    double position = 0;
    if (libmpv().mpv_get_property(d->mpv, "time-pos", MPV_FORMAT_DOUBLE, &position) >= 0
        && position - d->restartFrom > kMoreThanTheDecodersHold)
        return true;
    mpv_node state;
    if (libmpv().mpv_get_property(d->mpv, "demuxer-cache-state", MPV_FORMAT_NODE, &state) < 0)
        return true; // not a cached stream (a local file)
    bool eof = false;
    double ahead = 0;
    if (state.format == MPV_FORMAT_NODE_MAP)
        for (int i = 0; i < state.u.list->num; ++i) {
            const mpv_node& value = state.u.list->values[i];
            if (qstrcmp(state.u.list->keys[i], "eof") == 0 && value.format == MPV_FORMAT_FLAG)
                eof = value.u.flag != 0;
            else if (qstrcmp(state.u.list->keys[i], "cache-duration") == 0 && value.format == MPV_FORMAT_DOUBLE)
                ahead = value.u.double_;
        }
    libmpv().mpv_free_node_contents(&state);
    return !eof || ahead > 0.05;
}

// A file cut short (its index at the front, part of its media gone) ends
// well before the duration its index announces: that is no normal end. A
// live stream has no duration, and a few frames or a second short is still
// the end.
bool MoviePlayer::endedShortOfDuration() const
{
    if (m_duration <= 0)
        return false;
    const double missing = m_duration - std::max(0.0, m_lastPosition);
    return missing > std::max(1.0, 0.05 * m_duration);
}

void MoviePlayer::setDuration(double duration)
{
    const bool first = m_duration <= 0 && duration > 0;
    m_duration = std::max(0.0, duration);
    if (first)
        post(MoviePlayerDurationAvailableNotification);
}

// Played to the end of what there was. The position told last can lie well
// before it: libmpv has dropped the file by the time events drained late
// would read the position again. `outputError` tells of an output that did
// not open on the way.
void MoviePlayer::finishAtEnd(const char* endReason, const QString& outputError)
{
    m_lastPosition = std::max(m_lastPosition, playableDuration());
    if (d->liveStream) {
        finishLiveEnd(endReason);
        return;
    }
    if (endedShortOfDuration()) {
        finishLoad(MovieFinishReason::PlaybackError,
                   outputError.isEmpty() ? QStringLiteral("the content ended before its duration") : outputError,
                   endReason);
        return;
    }
    if (!outputError.isEmpty())
        qCWarning(lcMedia).noquote() << QStringLiteral("%1 played to its end, but %2 (end reason %3)")
                                            .arg(platform::loggedAddress(m_contentURL), outputError, QLatin1String(endReason));
    finishLoad(MovieFinishReason::PlaybackEnded, QString(), endReason);
}

void MoviePlayer::finishLoad(MovieFinishReason reason, const QString& error, const char* endReason)
{
    endLoad();
    postFinish(reason, error, endReason);
}

void MoviePlayer::endLoad()
{
    endGeneration();
    m_wantsPlay = false;
    post(MoviePlayerPlaybackStateDidChangeNotification);
    m_endPending = true;
}

void MoviePlayer::postFinish(MovieFinishReason reason, const QString& error, const char* endReason)
{
    if (reason == MovieFinishReason::PlaybackError)
        qCWarning(lcMedia).noquote() << QStringLiteral("%1 failed (end reason %2): %3")
                                            .arg(platform::loggedAddress(m_contentURL), QLatin1String(endReason), error);
    QVariantMap info{{MoviePlayerPlaybackDidFinishReasonUserInfoKey, int(reason)}};
    if (!error.isEmpty())
        info.insert(MoviePlayerPlaybackDidFinishErrorUserInfoKey, error);
    post(MoviePlayerPlaybackDidFinishNotification, info);
}

// A live stream comes to "the end" both when it really ended and when its
// source failed: FFmpeg's HLS reader, unable to load its playlist again,
// ends the stream as if it were over. Only the source can tell, so it is
// asked once, off the main thread: the stream ended when its playlist says
// so (or is no media playlist to say it); no answer, an error answer, or a
// playlist that goes on make the end a failure. The load ends now; its
// finish follows the answer, dropped as any finish is when the player
// stops or loads another address meanwhile.
void MoviePlayer::finishLiveEnd(const char* endReason)
{
    endLoad();
    if (!d->sourceCheck) {
        d->sourceCheck = std::make_unique<WorkerThread>("live-source-check");
        d->sourceCheck->start();
    }
    const quint64 epoch = m_finishEpoch;
    d->sourceCheck->post([this, alive = guard().ref(), url = m_contentURL, epoch, endReason,
                          cancelled = &d->sourceCheckCancelled] {
        const net::HttpFetchResult answer = net::fetchSynchronously(url, kSourceCheckTimeLimit, cancelled);
        QString failure;
        if (!answer.succeeded())
            failure = QStringLiteral("the live stream's source failed (%1)")
                          .arg(answer.error.isError() ? answer.error.message
                                                      : QStringLiteral("status %1").arg(answer.status));
        else if (answer.body.contains("#EXTINF") && !answer.body.contains("#EXT-X-ENDLIST"))
            failure = QStringLiteral("the live stream stopped while its playlist goes on");
        mainthread::async(alive, [this, epoch, endReason, failure] {
            if (epoch != m_finishEpoch)
                return; // stopped, or another address loaded, meanwhile
            postFinish(failure.isEmpty() ? MovieFinishReason::PlaybackEnded : MovieFinishReason::PlaybackError,
                       failure, endReason);
        });
    });
}

void MoviePlayer::setLoadState(int state)
{
    if (state == m_loadState)
        return;
    m_loadState = state;
    updatePlaybackState();
    post(MoviePlayerLoadStateDidChangeNotification);
}

void MoviePlayer::updatePlaybackState()
{
    MoviePlaybackState state = MoviePlaybackState::Stopped;
    if (m_loading) {
        if (m_seeking)
            state = m_seekingBack ? MoviePlaybackState::SeekingBackward : MoviePlaybackState::SeekingForward;
        else
            state = m_wantsPlay ? MoviePlaybackState::Playing : MoviePlaybackState::Paused;
    }
    if (state == m_playbackState) {
        setPlaybackState(state); // keeps the watch clock in step with the load state
        return;
    }
    setPlaybackState(state);
    post(MoviePlayerPlaybackStateDidChangeNotification);
}

void MoviePlayer::setPlaybackState(MoviePlaybackState state)
{
    m_playbackState = state;
    // Time watched: playing, opened and not stalled.
    const bool watching = m_loading && m_fileLoaded && state == MoviePlaybackState::Playing
                          && !(m_loadState & MovieLoadStateStalled);
    MovieAccessLogEvent* event = d->currentEvent(true);
    if (watching && d->watchStart < 0) {
        d->watchStart = nowSeconds();
    } else if (!watching && d->watchStart >= 0) {
        if (event)
            event->durationWatched += nowSeconds() - d->watchStart;
        d->watchStart = -1;
    }
}

void MoviePlayer::post(const QString& name, const QVariantMap& userInfo)
{
    // Delivered on a later pass of the main loop, never inside the call that
    // caused it. A finish is dropped when another load has begun since.
    const quint64 epoch = m_finishEpoch;
    const bool finish = name == MoviePlayerPlaybackDidFinishNotification;
    mainthread::async(guard().ref(), [this, name, userInfo, epoch, finish] {
        if (finish) {
            if (epoch != m_finishEpoch)
                return;
            m_endPending = false;
        }
        NotificationCenter::defaultCenter().post(name, this, userInfo);
    });
}

} // namespace platform::media
