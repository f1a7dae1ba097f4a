#pragma once
// What the player's boards and bars need of the tablet player screen beyond
// the library controller: its layout styles, its control panel, playing a
// related album and its toast. The tablet player screen implements it; the
// library controller answers everything else the boards ask.
//
// Main thread only.
#include "modules/VideoPlayer/QMPlayerVideoManager.h"
#include "platform/foundation/Guard.h"

#include <functional>

class QMVideoPlayerViewController;
namespace platform::ui {
class View;
}

class QMPlayerBoardsHost : public virtual platform::Guarded {
public:
    virtual ~QMPlayerBoardsHost() = default;
    // The library controller the boards serve.
    virtual QMVideoPlayerViewController* playerViewController() = 0;
    // The play request as a manager (null when the request is not one).
    virtual QMPlayerVideoManagerPtr playerVideoManager();
    // Lays the full-screen widgets out; style 3 opens the list board.
    virtual void layoutWidgetsForStyle(int style) = 0;
    // The control panel at the bottom of the overlay, or null.
    virtual platform::ui::View* controlPanel() const = 0;
    // Plays a related album in place of the current video.
    virtual void playRecommandCategoryVideo(const VideoAlbumPtr& album, std::function<void()> completion) = 0;
    // The player's toast (by default the shared toast, going with the page
    // the player shows on).
    virtual void showPlayerGrowlViewWithMessage(const QString& message);
};

namespace QMPlayerBoards {
// The manager behind a screen's play request, when the request is one.
QMPlayerVideoManagerPtr managerOf(const QMVideoPlayerViewController* player);
// The player toast of the boards: the host's when one is set, else the shared
// toast, going with the page the shown player is on.
void setToastHost(QMPlayerBoardsHost* host);
void showPlayerGrowlViewWithMessage(const QString& message);
} // namespace QMPlayerBoards
