#pragma once
// The movie player: plays one content address (a file, an MP4 address or an
// HLS playlist) over libmpv and reports what happens as notifications on the
// main thread, with the player as the notification's object.
//
// Thread: the main thread owns a player; every call is made there and every
// notification is posted there, on a later pass of its loop (never inside
// the call that caused it). libmpv runs threads of its own; they only
// wake the player up (through a guard, so a wake-up for a player that is gone
// does nothing) and are joined when the player is destroyed.
//
// Opening: a load that has not opened within kOpenTimeLimit seconds ends
// with an error. The libmpv handle is destroyed on a thread of its own, as
// a handle stuck in a load may take minutes to let go.
//
// Generations: each content address loaded is one generation. A stop or a
// new address ends the generation at once, and whatever libmpv still reports
// about an older one (its end, its properties) is dropped, so no late
// "finished" ever arrives for an address that is no longer played.
//
// Ends: a load that played to the end of its content finishes as ended,
// unless the end came well before the duration the content announced, or
// the content is a live stream whose source failed (it also comes to "the
// end": the source is asked, see finishLiveEnd): those finish with an error.
//
// A load that ended by itself (played to its end, or failed) is reported
// with a finish on a later pass of the loop. A play() or prepareToPlay()
// that comes before that finish has been delivered does not load the
// address again: its owner, which did not know of the end yet, hears of it
// first and decides what follows. Loading it again would start the content
// over from its start and drop the finish, so the owner never heard of it.
#include "platform/foundation/Guard.h"
#include "platform/foundation/ThreadCheck.h"

#include <QDateTime>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QVector>

#include <chrono>
#include <memory>

struct mpv_event;
struct mpv_event_property;

namespace platform::ui {
class View;
}

namespace platform::media {

// Notification names (object: the player).
inline const QString MoviePlayerLoadStateDidChangeNotification =
    QStringLiteral("MoviePlayerLoadStateDidChangeNotification");
inline const QString MoviePlayerPlaybackStateDidChangeNotification =
    QStringLiteral("MoviePlayerPlaybackStateDidChangeNotification");
inline const QString MoviePlayerPlaybackDidFinishNotification =
    QStringLiteral("MoviePlayerPlaybackDidFinishNotification");
inline const QString MoviePlayerIsPreparedToPlayDidChangeNotification =
    QStringLiteral("MoviePlayerIsPreparedToPlayDidChangeNotification");
inline const QString MoviePlayerDurationAvailableNotification =
    QStringLiteral("MoviePlayerDurationAvailableNotification");
inline const QString MoviePlayerIsAirPlayVideoActiveDidChangeNotification =
    QStringLiteral("MoviePlayerIsAirPlayVideoActiveDidChangeNotification");
// User info of the finish notification: the reason (int, MovieFinishReason)
// and, for an error, libmpv's description of it.
inline const QString MoviePlayerPlaybackDidFinishReasonUserInfoKey =
    QStringLiteral("MoviePlayerPlaybackDidFinishReasonUserInfoKey");
inline const QString MoviePlayerPlaybackDidFinishErrorUserInfoKey =
    QStringLiteral("error");

// Bits of the load state.
enum MovieLoadState : int {
    MovieLoadStateUnknown = 0,
    MovieLoadStatePlayable = 1 << 0,
    MovieLoadStatePlaythroughOK = 1 << 1,
    MovieLoadStateStalled = 1 << 2,
};

enum class MoviePlaybackState : int {
    Stopped = 0,
    Playing = 1,
    Paused = 2,
    Interrupted = 3,
    SeekingForward = 4,
    SeekingBackward = 5,
};

enum class MovieFinishReason : int { PlaybackEnded = 0, PlaybackError = 1, UserExited = 2 };

enum class MovieScalingMode : int { None = 0, AspectFit = 1, AspectFill = 2, Fill = 3 };

enum class MovieSourceType : int { Unknown = 0, File = 1, Streaming = 2 };

enum class MovieControlStyle : int { None = 0, Embedded = 1, Fullscreen = 2, Default = 3 };

enum class MovieRepeatMode : int { None = 0, One = 1 };

// One load of one address, as far as libmpv tells it. Fields libmpv has no
// measure for stay at their empty values.
struct MovieAccessLogEvent {
    QString uri;
    QString serverAddress;
    int numberOfServerAddressChanges = 0;
    int numberOfSegmentsDownloaded = 0;
    double durationWatched = 0;
    int numberOfStalls = 0;
    QDateTime playbackStartDate;
    double playbackStartOffset = 0;
    double segmentsDownloadedDuration = 0;
    double indicatedBitrate = 0;
    qint64 numberOfBytesTransferred = 0;
    int numberOfDroppedVideoFrames = 0;
    double observedBitrate = 0;
};

struct MovieAccessLog {
    QVector<MovieAccessLogEvent> events;
    QByteArray extendedLogData; // text of the whole log, UTF-8
    bool isEmpty() const { return events.isEmpty(); }
};

// Where the player sends its pictures and sound. By default a player shows
// video in its view through libmpv's software renderer and plays sound,
// except on Qt's offscreen and minimal platforms, where both are off (tests).
// Sound goes to the machine's PulseAudio server (a PipeWire desktop answers
// as one) or else its ALSA card, in that order and no other; a machine where
// neither opens plays the content without sound, to its normal end.
struct MoviePlayerOutputs {
    bool video = true;
    bool audio = true;
    static MoviePlayerOutputs defaults();
};

class MoviePlayer : public Guarded {
public:
    explicit MoviePlayer(const QUrl& contentURL = QUrl());
    virtual ~MoviePlayer();
    MoviePlayer(const MoviePlayer&) = delete;
    MoviePlayer& operator=(const MoviePlayer&) = delete;

    // Outputs of players created from now on.
    static void setOutputs(const MoviePlayerOutputs& outputs);
    static MoviePlayerOutputs outputs();

    // --- the content ---
    // Setting an address starts loading it (and plays it when autoplay is
    // on); an empty address stops the player.
    void setContentURL(const QUrl& url);
    QUrl contentURL() const { return m_contentURL; }
    void setMovieSourceType(MovieSourceType type) { m_sourceType = type; }
    MovieSourceType movieSourceType() const { return m_sourceType; }
    void setShouldAutoplay(bool autoplay) { m_autoplay = autoplay; }
    bool shouldAutoplay() const { return m_autoplay; }

    // --- control ---
    void prepareToPlay();
    bool isPreparedToPlay() const { return m_prepared; }
    void play();
    void pause();
    void stop();

    // Seconds; NaN when nothing is loaded or libmpv cannot tell. After a load
    // ended by itself, the position where it ended.
    double currentPlaybackTime() const;
    // Before the address is loaded the position is kept and applied once it is.
    void setCurrentPlaybackTime(double seconds);
    // Playback speed, 1 normal; kept across loads.
    void setCurrentPlaybackRate(double rate);
    double currentPlaybackRate() const { return m_rate; }
    // 0 until known.
    double duration() const { return m_duration; }
    // The picture's size in pixels as the content gives it; empty until the
    // content is open (and for content without pictures).
    QSize naturalSize() const;
    // How far the content is buffered from the start, never past the duration.
    double playableDuration() const;
    // The sound output libmpv opened ("pulse", "alsa", "null", ...), empty
    // while none is open; and how far the sound has played, NaN without sound.
    QString audioOutputName() const;
    double audioPosition() const;

    int loadState() const { return m_loadState; }
    MoviePlaybackState playbackState() const { return m_playbackState; }

    void setScalingMode(MovieScalingMode mode);
    MovieScalingMode scalingMode() const { return m_scalingMode; }
    void setControlStyle(MovieControlStyle style) { m_controlStyle = style; }
    MovieControlStyle controlStyle() const { return m_controlStyle; }
    void setRepeatMode(MovieRepeatMode mode) { m_repeatMode = mode; }
    MovieRepeatMode repeatMode() const { return m_repeatMode; }

    // The view the video is shown in; owned by the player until someone
    // adds it to a view hierarchy. A hierarchy deleted with its page takes
    // the view with it: the next call makes a new one, which follows its
    // superview's size as the ones before it did.
    ui::View* view();
    // How the view follows its superview's size (ui::AutoresizingMask): set
    // on the view now and on every view the player makes after it.
    void setViewAutoresizingMask(unsigned mask);

    // --- the log of the loads of this player, newest last ---
    MovieAccessLog accessLog() const;

    // --- AirPlay: supported, never active, no routes ---
    void setAllowsAirPlay(bool allows) { m_allowsAirPlay = allows; }
    bool allowsAirPlay() const { return m_allowsAirPlay; }
    bool isAirPlayVideoActive() const { return false; }
    static bool isAirPlaySupported() { return true; }
    static QStringList airPlayRoutes() { return {}; }

    // --- one volume for the whole application, 0..1 ---
    static double applicationVolume();
    static void setApplicationVolume(double volume);

    // Seconds a load may take to open before it fails with an error.
    static constexpr double kOpenTimeLimit = 45.0;
    // How long a live stream's source is given to say whether the stream
    // ended, when it came to its end.
    static constexpr std::chrono::seconds kSourceCheckTimeLimit{10};

    // How many generations (loads) this player started; tests use it.
    quint64 generation() const { return m_generation; }

    struct Impl;

private:
    void startLoading();
    void endGeneration();
    void handleEvents();
    void handleEvent(const mpv_event& event);
    void handlePropertyChange(const mpv_event_property& property);
    void setLoadState(int state);
    void setPlaybackState(MoviePlaybackState state);
    void updatePlaybackState();
    void finishAtEnd(const char* endReason, const QString& outputError);
    void finishLiveEnd(const char* endReason);
    // `endReason` names libmpv's end reason ("eof", "error", ...) for the log
    // of a failure; "none" when the player itself ended the load.
    void finishLoad(MovieFinishReason reason, const QString& error, const char* endReason);
    // The two halves of finishLoad(): the load ends now, its finish is posted.
    void endLoad();
    void postFinish(MovieFinishReason reason, const QString& error, const char* endReason);
    void failToOpen();
    bool endedShortOfDuration() const;
    void setDuration(double duration);
    bool hasDataAhead() const;
    void post(const QString& name, const QVariantMap& userInfo = {});
    void applyVolume();
    void applyScalingMode();

    std::unique_ptr<Impl> d;
    ThreadOwner m_owner; // the thread that made the player (the main thread)
    QUrl m_contentURL;
    MovieSourceType m_sourceType = MovieSourceType::Unknown;
    MovieScalingMode m_scalingMode = MovieScalingMode::AspectFit;
    MovieControlStyle m_controlStyle = MovieControlStyle::Default;
    MovieRepeatMode m_repeatMode = MovieRepeatMode::None;
    bool m_autoplay = true;
    bool m_allowsAirPlay = true;
    bool m_prepared = false;
    bool m_loading = false;     // a generation is loaded or loading
    bool m_fileLoaded = false;  // libmpv opened the current generation
    bool m_wantsPlay = false;   // play (true) or pause (false) asked for
    bool m_seeking = false;
    bool m_seekingBack = false;
    bool m_pausedForCache = false;
    bool m_endPending = false; // a load ended by itself; its finish is not delivered yet
    double m_pendingSeek = -1;
    double m_lastPosition = -1; // the last position libmpv told of this load; kept after its end
    double m_rate = 1.0;
    double m_duration = 0;
    double m_cacheTime = 0;
    int m_loadState = MovieLoadStateUnknown;
    MoviePlaybackState m_playbackState = MoviePlaybackState::Stopped;
    quint64 m_generation = 0;
    quint64 m_finishEpoch = 0; // a finish posted under an older epoch is dropped
    qint64 m_entryId = -1; // libmpv's playlist entry of the current generation
};

} // namespace platform::media
