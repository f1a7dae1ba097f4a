#pragma once
// The stall notice band: a black rounded label that slides down from the
// player's top edge when playback keeps stalling and suggests pausing for a
// while (and a lower definition at the two highest ones). It waits 26 s of
// stall during the first two stalls of a video and 6 s from the third on,
// stays about 6 s and withdraws as soon as playback goes on. A controller
// attaches it; it reads the player through QMVPBufferNoticePlayer.
//
// Main thread only.
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Scheduler.h"
#include "platform/ui/ViewController.h"

#include <memory>

class QMVideoPlayerViewController;
namespace platform::ui {
class Label;
}

// What the band reads of the player screen, its movie player and the
// playback tracker.
class QMVPBufferNoticePlayer {
public:
    virtual ~QMVPBufferNoticePlayer() = default;
    virtual bool hasMoviePlayer() const = 0;
    virtual int playerLoadState() const = 0;
    virtual bool preLoadDidFinsih() const = 0;
    // The playing item's definition, or nullopt without an item.
    virtual std::optional<int> currentVideoDefinition() const = 0;
    virtual bool isPlayerShowing() const = 0;
    virtual bool isLivePlay() const = 0;
    virtual platform::ui::View* playerView() const = 0;
    virtual platform::ui::View* overlayView() const = 0;
    virtual void showOverlayView() = 0;
    virtual int curLifecycleEvent() const = 0;
    virtual int bufferCount() const = 0;

    // The library controller with the shared tracker.
    static std::unique_ptr<QMVPBufferNoticePlayer> forController(QMVideoPlayerViewController* controller);
};

enum QMVPBufferNoticeKind {
    QMVPBufferNoticeNone = 100200,
    QMVPBufferNoticeEarlyStall = 100201,
    QMVPBufferNoticeRepeatedStall = 100202,
};

inline constexpr int kPlayerLoadStateStalled = 4;

class QMVPBufferNoticeViewController : public platform::ui::ViewController {
    Q_OBJECT
public:
    explicit QMVPBufferNoticeViewController(std::unique_ptr<QMVPBufferNoticePlayer> player);
    ~QMVPBufferNoticeViewController() override;

    void registerTimer();
    void playerLoadStateDidChange();
    void tick();
    void showBoard();
    void removeBoard();
    void resetNoticeBoardState();
    bool getNoticeBoardIsShowing();
    bool getNoticeBoardIsActiving() const { return m_activing; }
    QString noticeText() const;

    int tickCount() const { return m_tickCount; }
    int noticeKind() const { return m_kind; }
    platform::ui::Label* noticeLabel() const { return m_noticeLabel; }

private:
    void layoutBoard();
    std::unique_ptr<QMVPBufferNoticePlayer> m_player;
    platform::ui::Label* m_noticeLabel = nullptr;
    platform::RepeatingTimer m_boardTimer;
    int m_tickCount = 0;
    bool m_activing = false;
    int m_kind = QMVPBufferNoticeNone;
    platform::ObserverToken m_loadStateObserver;
};
