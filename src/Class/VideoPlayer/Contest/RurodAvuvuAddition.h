#pragma once
// The singing-contest mode of the tablet player: contestants' songs play
// inline with the contest's play type bit 0x100; a board with the
// contestant sits below the video, the picture stays covered until the user
// has voted, and the end of a song offers a replay button instead of moving
// on. Every operation does nothing outside that play type.
//
// Main thread only.
#include "Class/VideoPlayer/Contest/CVSingerItem.h"
#include "modules/VideoPlayer/QMPlayerDataManager.h"
#include "modules/VideoPlayer/QMPlayerLoadingKind.h"
#include "platform/foundation/Guard.h"
#include "platform/ui/ImageView.h"

#include <QPointer>

#include <functional>
#include <memory>

class QMPlayerBoardsHost;

inline constexpr int kRurodAvuvuReplayButtonTag = 10000902;
inline constexpr int kRurodAvuvuPlayerType = 0x100;

// What the contest mode asks of the tablet player screen.
class RurodAvuvuPlayer {
public:
    virtual ~RurodAvuvuPlayer() = default;
    virtual bool isVideoPlayerType(int mask) const = 0;
    virtual CVSingerItemPtr singerItem() const = 0;
    virtual platform::ui::View* overlay() const = 0;
    virtual platform::ui::View* controlPanel() const = 0;
    virtual void resetViewTimerCount() = 0;
    virtual void replay() = 0;
    virtual void showLoadingView(QMPlayerLoadingKind state, const QString& tip, bool activityIndicator) = 0;
    virtual void playVideoWithManager(QMPlayerDataManagerPtr manager) = 0;

    // The tablet player screen through its boards' interface.
    static std::unique_ptr<RurodAvuvuPlayer> forHost(QMPlayerBoardsHost* host);
};

class RurodAvuvuAddition : public platform::Guarded {
public:
    explicit RurodAvuvuAddition(std::unique_ptr<RurodAvuvuPlayer> player);
    ~RurodAvuvuAddition();

    void playRurodAvuvuVideo(const CVSingerItemPtr& item);
    void showRurodAvuvuMask(bool show);
    void layoutSingerDetailBoard();
    void showSingerDetailBoard(bool show);
    void showRurodAvuvuReplayLoadingView();
    void removeRurodAvuvuView();

    CVSingerDetailBoard* singerDetailBoard() const { return m_singerDetailBoard.data(); }
    platform::ui::ImageView* rurodAvuvuPlayerMask() const { return m_mask.data(); }
    // Makes the contestant boards (the plain board by default).
    void setBoardFactory(std::function<CVSingerDetailBoard*(const CVSingerItemPtr&)> factory)
    {
        m_boardFactory = std::move(factory);
    }

private:
    bool active() const;
    std::unique_ptr<RurodAvuvuPlayer> m_player;
    QPointer<CVSingerDetailBoard> m_singerDetailBoard;
    QPointer<platform::ui::ImageView> m_mask;
    std::function<CVSingerDetailBoard*(const CVSingerItemPtr&)> m_boardFactory;
    // Counts the swaps of board and control panel asked for.
    quint64 m_boardSwaps = 0;
};
