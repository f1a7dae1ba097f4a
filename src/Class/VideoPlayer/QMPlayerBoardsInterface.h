#pragma once
// The boards around the tablet player's video, as the tablet player screen
// creates and drives them: the navigation bar of the full screen with its
// episode and related lists, and the singing-contest mode's board and cover
// (the music-album slideshow is the library screen's). The screen takes
// them from the services root, whose default makers are
// QMPlayerBoards::tabletBoards (Boards/QMPlayerBoardsPlug.h); the neutral
// contest mode below stands in when a maker makes none.
//
// Owned by the main thread.
#include <QtGlobal>

#include <functional>
#include <memory>

namespace platform::ui {
class View;
}
class QMVideoPlayerViewController_iPad;
class CVSingerItem;

// `QMVPControllerNavigationBar_iPad`: its view belongs to the overlay once added.
class QMPlayerNavigationBarInterface {
public:
    virtual ~QMPlayerNavigationBarInterface() = default;
    virtual platform::ui::View* view() = 0;
    // Title and list button of the current video.
    virtual void reloadData() = 0;
    // Whether the user wants the episode or related list open.
    virtual bool beVideoListShowing() const = 0;
    virtual void showVideoListViewController(bool show) = 0;
    virtual bool isNavigationBarActivating() const = 0;
    // Drops the lists and their buttons (a new video is about to load).
    virtual void resetRecommendedVideoListView() = 0;
    // Stores the list preference and takes the bar off the overlay.
    virtual void removeFromSuperview() = 0;
};

// The singing-contest mode of the screen (play type 0x100); every operation
// does nothing outside that mode.
class QMPlayerSingingContestMode {
public:
    virtual ~QMPlayerSingingContestMode() = default;
    virtual void showRurodAvuvuMask(bool show) { Q_UNUSED(show); }
    // Plays the contestant's song in the contest mode (the next song).
    virtual void playRurodAvuvuVideo(const std::shared_ptr<CVSingerItem>& item) { Q_UNUSED(item); }
    virtual void layoutSingerDetailBoard() {}
    virtual void showSingerDetailBoard(bool show) { Q_UNUSED(show); }
    virtual void showRurodAvuvuReplayLoadingView() {}
    virtual void removeRurodAvuvuView() {}
};

// Makers of the boards; empty makers make nothing (the contest mode then
// gets the neutral one).
struct QMPlayerBoardsFactory {
    std::function<std::unique_ptr<QMPlayerNavigationBarInterface>(QMVideoPlayerViewController_iPad*)> navigationBar;
    std::function<std::unique_ptr<QMPlayerSingingContestMode>(QMVideoPlayerViewController_iPad*)> singingContest;
    // The slot's default: the tablet screen's own boards.
    static std::shared_ptr<QMPlayerBoardsFactory> makeDefault();
};
