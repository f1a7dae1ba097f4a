#pragma once
// The timing side of the player's progress bar: every 0.1 s it reads the
// movie player's duration, position and buffer, and decides the automatic
// skipping of a video's head and tail and the prompts that offer or announce
// it (each prompt at most once per stay in its zone). The tablet bar draws
// the slider, the time label and the prompts. Also the time label.
//
// Owned by the main thread (its timer runs there).
#include "modules/VideoPlayer/Controls/QMColorRangeLabel.h"
#include "modules/VideoPlayer/QMMoviePlayerControl.h"
#include "platform/foundation/Scheduler.h"
#include "platform/ui/View.h"
#include "platform/ui/WeakRef.h"

class QMPlayerProgressBar;

class QMPlayerProgressBarDelegate {
public:
    virtual ~QMPlayerProgressBarDelegate() = default;
    virtual void playerProgressBarDidChangePlaybackTime(QMPlayerProgressBar* bar) { Q_UNUSED(bar); }
};

// Skip prompt events.
enum QMSkipVideoEvent : int {
    QMSkipVideoHeadSkipped = 0,
    QMSkipVideoEndNear = 1,
    QMSkipVideoOfferHead = 2,
    QMSkipVideoOfferTail = 3,
};

class QMPlayerProgressBar : public platform::ui::View {
    Q_OBJECT
public:
    // The movie player is required: a bar without one is a programming error.
    // `playerAlive` is the guard of the player's owner.
    QMPlayerProgressBar(QMMoviePlayerControl* player, platform::GuardRef playerAlive);
    ~QMPlayerProgressBar() override;

    // The movie player while its owner lives.
    QMMoviePlayerControl* videoPlayer() const;
    QMPlayerProgressBarDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(QMPlayerProgressBarDelegate* delegate, QObject* guard) { m_delegate.set(delegate, guard); }

    void sychroWithPlayer();
    void automatciSkipVideoHeadAndTail();
    virtual void tick() {}
    virtual void initialize();
    virtual void reset();
    virtual void showSkipVideoHeadAndTailPrompt(int event);
    virtual void removeSkipVideoHeadAndTailPrompt() {}
    virtual void setVideoPlayerPlaybackTime(float seconds);

    void setActivating(bool on) { m_activating = on; }
    virtual bool isProgressBarDragging() const { return m_activating; }
    float playbackTime() const { return m_playbackTime; }
    float duration() const { return m_duration; }
    float playableDuration() const { return m_playableDuration; }
    bool isSynchronising() const { return m_progressTimer.isValid(); }

    static platform::ui::Label* labelWithFrame(const platform::ui::Rect& frame);
    static QString stringFromTime(double seconds);

    void willMoveToSuperview(platform::ui::View* newSuperview) override;

    bool haveShownSkipVideoHeadPrompt = false;
    bool haveShownSkipVideoTailPrompt = false;
    bool hasAutoSkipedVideoHead = false;
    bool hasAutoSkipedVideoTail = false;

protected:
    void postSkipVideoTail(const void* object);
    // The next-video text of the end prompt.
    static QString endPromptText();

    float m_duration = -9999;
    float m_playableDuration = 0;
    float m_playbackTime = 0;
    bool m_activating = false;
    // The video the times above belong to. A bar outlives one video: the
    // next episode of the same length would otherwise inherit the end of
    // the one before and be ended at its start.
    std::weak_ptr<QMPlayerVideoItem> m_syncedItem;

private:
    QMMoviePlayerControl* m_player = nullptr;
    platform::GuardRef m_playerAlive;
    platform::ui::WeakRef<QMPlayerProgressBarDelegate> m_delegate;
    platform::RepeatingTimer m_progressTimer;
};

// The played time and the total time, "played / total", the total in grey.
class QMPlayerTimeLabel : public QMColorRangeLabel {
    Q_OBJECT
public:
    explicit QMPlayerTimeLabel(const platform::ui::Rect& frame = {});
    void setPlayerPlaybackTime(double seconds, double videoDuration);
};
